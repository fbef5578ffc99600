// The verify run: start, dispatch, progress, passwords, the end.
#include "tools/verify_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "backup/tasks/security_copy_names.h"
#include "engine/aes_encryption.h"
#include "engine/backup_probes.h"
#include "engine/compare_threads.h"
#include "engine/copy_result.h"
#include "engine/zip_names.h"
#include "engine/zip_reader.h"
#include "foundation/destinations.h"
#include "foundation/error_texts.h"
#include "foundation/exceptions.h"
#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/format.h"
#include "foundation/log_names.h"
#include "foundation/settings_location.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/volumes.h"
#include "foundation/wildcards.h"
#include "net/ext_ftp.h"
#include "tools/backup_location.h"
#include "tools/tool_task_common.h"
#include "tools/tool_workers.h"

namespace sv {

namespace {

// Picks the zero, one or many text by n, e.g. 3 gives "3 files verified".
std::string VerifiedCountText(int n) {
  return FormatCount(_("No files verified"), _("1 file verified"), _("%u files verified"), true, n);
}

}  // namespace

TVerifyEngine::TVerifyEngine(TVerifyTask& task, TToolRunContext& ctx) : task_(task), ctx_(ctx) {
  Caption = _("Verify backed-up files");
  // The buffer size comes from the current program settings when the engine is built, not when a
  // run starts.
  BufferSize = TSuiteGlobals::Current().ProgramSettings.CopySettings.BufferSize;
}

TVerifyEngine::~TVerifyEngine() = default;

void TVerifyEngine::Pause(bool pause) { workers_.Pause(pause); }

void TVerifyEngine::Cancel() { workers_.Cancel(); }

bool TVerifyEngine::Stopped() const { return workers_.Stopped(); }

// ---- Starting --------------------------------------------------------------------------

void TVerifyEngine::ReportStartFailure(const std::string& message, TInteraction IaMode) {
  FailureText = message;
  // Before DoVerifyLocal has started the clock, start_time_ is still 0 here.
  ReportToolStartFailure(ctx_, message, IaMode, start_time_, _("Verify task") + ": " + VJobName,
                         _("Verified on "), VJobName, task_.MailMode);
}

TBuResult TVerifyEngine::StartVerify(const std::string& tn, int PMode, int WtDel, int SelAction,
                                     TInteraction IaMode) {
  // Exit state, password and start time are reset before the task file is read, so a failed read
  // reports from a clean state.
  ctx_.SetExitState(0);
  crypt_pwd_.clear();
  VfAction = SelAction;
  task_.ProtMode = PMode;
  VJobName = tn;
  start_time_ = 0;
  // A task file that cannot be read is reported through the failure callback and gives brError
  // without opening a log.
  if (!ReadToolTaskForRun(
          ctx_, tn, PMode, _("Verify backed-up files"),
          [&](const std::string& f) { ReadVerifyTask(f, task_); },
          [&](const std::string& message) { ReportStartFailure(message, IaMode); }))
    return brError;
  return RunTask(IaMode, WtDel);
}

TBuResult TVerifyEngine::RunTask(TInteraction IaMode, int wait) {
  const bool quiet = IsQuietInteraction(IaMode);
  OpenToolRunLog(ctx_, task_.ProtMode, ExpandLogName(task_.TaskLogName, VJobName), task_.MailMode,
                 task_.MailData, quiet, _("Verify backed-up files"));
  TBuResult result = brError;
  if (task_.VfFtp) {
    result = RunFtpTask(IaMode, wait);
  } else if (task_.Source.empty()) {
    ReportStartFailure(_("Please specify the directory to be verified!"), IaMode);
    ctx_.SetExitState(3);
  } else if (!task_.Origin && task_.DestDir.empty()) {
    ReportStartFailure(_("Please specify the directory used for verification!"), IaMode);
    ctx_.SetExitState(3);
  } else {
    int state = 0;
    result = DoVerifyLocal(IaMode, task_.VerifyMode, state, wait);
    // A nonzero state means DoVerifyLocal returned before the run. State 1 with an archive mode
    // names the archive file, state 1 otherwise the location (S), and state 2 the compare folder
    // (D).
    if (result == brError && state != 0) {
      std::string message;
      if (state == 1 && task_.VerifyMode > 0)
        message = Format(_("File\r\n\"%s\"\r\nnot found!"), {task_.Source});
      else if (state == 1)
        message = Format(_("Could not find directory: \"%s\""), {task_.Source}) + " (S)";
      else
        message = Format(_("Could not find directory: \"%s\""), {task_.DestDir}) + " (D)";
      ctx_.SetExitState(3);
      ReportStartFailure(message, IaMode);
    }
  }
  ctx_.Log.CloseLogFile(false, ctx_.ExitState());
  return result;
}

// ---- The run -----------------------------------------------------------------------------

std::string TVerifyEngine::FileExclusionMasks() const {
  // With the security-copy filter off there are no masks, so the result is an empty string.
  return ffilter_.Mode() == fmOff ? std::string() : ffilter_.Filter();
}

void TVerifyEngine::BuildSecCopyExclusions() {
  // The verify's selections name the kinds that are left out.
  sv::BuildSecCopyExclusions(task_.BakSec, task_.BakSec.Selection, task_.SyncSec,
                             task_.SyncSec.Selection, ffilter_, bak_dir_mask_, sync_dir_mask_);
}

std::string TVerifyEngine::FormatNotFoundAndErrors() const {
  // E.g. NotFound 2 and Errors 1 give "2 files not found - 1 error". Both zero give "".
  std::string a = NotFound > 0 ? FormatCount("", _("1 file not found"), _("%u files not found"), true, NotFound)
                               : std::string();
  const std::string b = Errors > 0 ? FormatCount("", _("1 error"), _("%u errors"), true, Errors) : std::string();
  if (!a.empty() && !b.empty()) a += " - ";
  return a + b;
}

TBuResult TVerifyEngine::DoVerifyLocal(TInteraction IaMode, int VerifyMode, int& state, int wait) {
  decryption_.reset();
  workers_.ResetCancel();
  const bool quiet = IsQuietInteraction(IaMode);
  state = 0;
  std::string location = Slashes(task_.Source);
  std::string label;
  // A result of 2 means the volume of the location cannot be resolved. The user may only be asked
  // about it with iaPrompt.
  if (ResolveVolumePath(location, label, IaMode == iaPrompt) == 2) {
    state = 1;
  } else if (!task_.Origin && !XlDirectoryExists(Slashes(task_.DestDir))) {
    state = 2;
  }
  std::string folder, archive;
  if (state == 0 && IsUncPath(location)) {
    // A share is reached through its mount, connected with the task's account.
    std::string share = VerifyMode > 0 ? ExtractFilePath(location) : location;
    if (ConnectDestination(_("Verify files"), task_.UserAccount, task_.UserPwd, quiet, share))
      location = VerifyMode > 0 ? AddPathDelimiter(share) + ExtractFileName(location) : share;
    else
      state = 1;
  }
  if (state == 0) {
    if (VerifyMode > 0) {
      folder = ExtractFilePath(location);
      archive = ExtractFileName(location);
      TSearchRec rec;
      // Mode 2 needs the exact file. Mode 1 searches for a non-directory entry, and only that
      // search opens rec, so only mode 1 closes it.
      const bool found = VerifyMode == 2 ? XlFileExists(location)
                                         : FindFirst(location, faAnyFile & ~faDirectory, rec) == 0;
      if (VerifyMode == 1) FindClose(rec);
      if (!found) state = 1;
    } else {
      // In mode 0 the location is a folder and gets a trailing delimiter, so names can be appended
      // to it.
      location = AddPathDelimiter(location);
      folder = location;
      if (!XlDirectoryExists(location)) state = 1;
    }
  }
  if (state != 0) return brError;

  age_ = GetAgeSelection(task_.AgeMode, task_.TimeCount, task_.Date, Today());
  // A quiet run never shows the result window (wait -1).
  if (quiet) wait = -1;
  BuildSecCopyExclusions();
  rfilter_.SetRegular(task_.FilterRegular);
  try {
    rfilter_.SetFilter(task_.FilterText);
  } catch (const EFilterError&) {
  }
  rfilter_.SetMode(task_.FilterMode);

  // The counters and the cached password are reset here, so each run counts from zero and asks for
  // the password again.
  Verified = NotFound = Errors = TotalFiles = 0;
  Compared = false;
  crypt_pwd_.clear();
  start_time_ = Now();
  const std::string title =
      VJobName.empty() ? _("Verifying") : _("Verify task") + ": " + VJobName;
  ctx_.Log.BeginLog(start_time_, title);
  ctx_.Log.WriteToLog(1, "  " + _("Directory") + ": " + location);
  if (age_.Kind != 0) ctx_.Log.WriteToLog(2, "  " + age_.Text);
  ctx_.Ui().ShowProgressWindow(title);

  Dispatch(VerifyMode, location, folder, archive);
  return FinishRun(wait);
}

void TVerifyEngine::Dispatch(int mode, const std::string& location, const std::string& folder,
                             const std::string& archive) {
  const std::string ident = CompleteDriveIdent(task_.DriveIdent);
  if (!task_.Origin) {
    const std::string reference = AddPathDelimiter(Slashes(task_.DestDir));
    // With an explicit compare folder, every mode compares with it directly. The shown name is the
    // folder in mode 0 and the archive file otherwise.
    VerifyPair(mode, folder, archive, reference, mode == 0 ? location : folder + archive);
    return;
  }
  // A drive folder on the way to the location names the drive the data came from.
  const std::vector<std::string> parts = SplitString(RemovePathDelimiters(location), '/');
  // The first component that names a drive gives the reference: that drive's root plus the
  // components after it. E.g. parts a, b, c, d where b names drive root R give R + "c/d/". In the
  // archive modes the last component is the archive, so it is dropped again.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    const std::string name = DriveNameFromFolder(parts[i], ident);
    const std::string root = name.empty() ? std::string() : DriveRootOfName(name);
    if (!root.empty() && i + 1 < parts.size()) {
      std::string rest;
      for (size_t j = i + 1; j < parts.size(); ++j) rest += parts[j] + "/";
      std::string reference = root + rest;
      if (mode > 0) reference = ExtractFilePath(RemovePathDelimiters(reference));
      VerifyPair(mode, folder, archive, reference, mode == 0 ? location : folder + archive);
      return;
    }
    // A drive folder as the last component of a mode 0 location compares the whole location with
    // the drive root.
    if (!root.empty() && mode == 0) {
      VerifyPair(mode, location, archive, root, location);
      return;
    }
  }
  // An archive location without a drive folder is never compared. Compared stays false, and
  // FinishRun reports a failure.
  if (mode != 0) return;  // nothing says which source the archives belong to
  TSearchRec rec;
  std::vector<std::pair<std::string, std::string>> drives;
  for (int r = FindFirst(location + "*", faDirectory, rec); r == 0; r = FindNext(rec)) {
    // Symbolic links are skipped. Each remaining sub-folder that names a drive is paired with that
    // drive's root.
    if (!(rec.Attr & faDirectory) || (rec.Attr & faSymLink)) continue;
    const std::string name = DriveNameFromFolder(rec.Name, ident);
    const std::string root = name.empty() ? std::string() : DriveRootOfName(name);
    if (!root.empty()) drives.emplace_back(location + rec.Name + "/", root);
  }
  FindClose(rec);
  // Sorting by backup folder gives a stable order. A cancel stops before the next pair.
  std::sort(drives.begin(), drives.end());
  for (const auto& [backup, root] : drives) {
    if (Stopped()) break;
    VerifyPair(0, backup, std::string(), root, backup);
  }
}

void TVerifyEngine::VerifyPair(int mode, const std::string& backup_folder,
                               const std::string& archive, const std::string& reference,
                               const std::string& shown) {
  // Compared is set even when the reference folder is missing, so that case ends as an error and
  // not as "nothing to compare".
  Compared = true;
  LogComparePair(shown, reference, mode > 0);
  if (mode == 0) {
    // The count only scales the progress: it judges stored files by their
    // own names and times, so it may miss what the walk finds in headers.
    TotalFiles = CountFilesToVerify(backup_folder, std::string());
    if (CheckReferenceDir(reference)) VerifySeparatedFiles(backup_folder, reference, std::string());
    return;
  }
  // Mode 2 counts no files, so TotalFiles stays 0 and the total progress shows 0.
  if (mode == 2) {
    if (CheckReferenceDir(reference)) VerifySingleZipArchive(backup_folder, archive, reference);
    return;
  }
  // Only an answer of 1 from the password check lets the archives be counted and compared. Any
  // other answer compares nothing.
  const int answer = CheckZipArchivePassword(backup_folder, archive);
  if (answer == 1) {
    TotalFiles = CountZipArchiveFiles(backup_folder, archive, std::string());
    if (CheckReferenceDir(reference))
      VerifyZipArchivesPerDir(backup_folder, archive, std::string(), reference);
  } else {
    TotalFiles = 0;
  }
}

void TVerifyEngine::LogComparePair(const std::string& backup, const std::string& reference,
                                   bool zip) {
  ctx_.Log.WriteToLog(1, "  " + _("Compare: ") + backup);
  ctx_.Log.WriteToLog(1, "  " + _("With: ") + reference);
  ctx_.Ui().SetDestination(reference);
  ctx_.Ui().SetPrompt(zip ? _("is being read") : _("is being scanned:"), backup);
}

bool TVerifyEngine::CheckReferenceDir(const std::string& reference) {
  // A missing reference folder counts as one error, and nothing below it is compared.
  if (XlDirectoryExists(reference)) return true;
  ctx_.Log.WriteToLog(2, "      => " + Format(_("Directory \"%s\" not found!"), {reference}));
  ++Errors;
  return false;
}

TBuResult TVerifyEngine::FinishRun(int wait) {
  ctx_.Ui().SetStatus(1, VerifiedCountText(Verified));
  ctx_.Ui().SetStatus(2, FormatNotFoundAndErrors());
  // VfAction 1 to 4 becomes code 9 to 12 (e.g. 2 gives 10), any other value becomes 1. The result
  // window's return value is the run's result.
  int code = (VfAction >= 1 && VfAction <= 4) ? VfAction + 8 : 1;
  bool had_errors = true;
  const std::string done = _("Verification completed");
  // The order matters. No pair is a failure before anything else, and errors are reported before a
  // cancel. A cancelled run with errors therefore still ends with exit state 4.
  if (!Compared) {
    // Nothing says what to compare with: a failure, never "OK".
    StatusText = _("Verification failed") + " - " +
                 _("No information found concerning with which source the files are to be compared!");
    ctx_.SetExitState(3);
    code = ctx_.Ui().ShowResult(psError, done, wait, code, std::string(), StatusText);
  } else if (Errors + NotFound > 0) {
    const std::string line2 = FormatNotFoundAndErrors();
    // Missing files are counted as errors in this line, e.g. Errors 1 and NotFound 2 give "3
    // errors".
    StatusText = Format(_("%s during verification"),
                        {FormatCount("", _("1 error"), _("%u errors"), true, Errors + NotFound)});
    ctx_.SetExitState(4);
    code = ctx_.Ui().ShowResult(psError, done, wait, code, line2, VerifiedCountText(Verified));
  } else if (Stopped()) {
    ctx_.Ui().CloseProgressWindow();
    StatusText = _("Canceled by user");
    ctx_.SetExitState(5);
    code = 1;
  } else if (Verified > 0) {
    StatusText = "OK";
    had_errors = false;
    code = ctx_.Ui().ShowResult(psOK, done, wait, code, _("No errors"), VerifiedCountText(Verified));
  } else {
    // A run that verified no file proves nothing about the backup.
    StatusText = _("No files found");
    ctx_.SetExitState(4);
    code = ctx_.Ui().ShowResult(psError, done, wait, code, std::string(), StatusText);
  }
  ctx_.Log.WriteErrorSummary();
  ctx_.Log.WriteToLog(1, "  ==> " + _("End") + ": " + TimeStampToText(Now()));
  const std::string status_line =
      "  " + _("Status: ") + StatusText + " (" + VerifiedCountText(Verified) + ")";
  ctx_.Log.WriteToLog(1, status_line);
  if (ctx_.Mail && ctx_.Mail->Available() && task_.MailMode != mmNone) {
    std::string error;
    // The temporary log is closed before sending. A sending failure is written to the log only
    // when it comes with an error text.
    ctx_.Log.CloseTempLog();
    if (!ctx_.Mail->SendMail(_("Verified on "), VJobName, start_time_, Now(),
                             "  " + _("Status: ") + StatusText, status_line, {}, had_errors, error) &&
        !error.empty())
      ctx_.Log.WriteToLog(1, "  *** " + _("Sending mail") + " (" + error + ")");
  }
  decryption_.reset();
  return ResultCodeToBuResult(code);
}

// ---- Progress ----------------------------------------------------------------------------

void TVerifyEngine::UpdateProgress(const std::string& result_text, const std::string& name) {
  TRunInterface& ui = ctx_.Ui();
  if (!result_text.empty()) ui.SetPrompt(result_text, name);
  ui.SetStatus(1, VerifiedCountText(Verified));
  ui.SetStatus(2, FormatNotFoundAndErrors());
  ui.SetStepProgress(0);
  // E.g. Verified 3 of TotalFiles 8 gives lround(37.5) = 38. The cap at 100 covers a walk that
  // finds more files than were counted. With no count the percent is 0.
  const int percent = TotalFiles > 0 ? std::min(100, static_cast<int>(std::lround(100.0 * Verified / TotalFiles))) : 0;
  ui.SetTotalProgress(percent);
  ctx_.SetProgressInfo(_("Verify files"), ExtractFileName(VJobName), percent);
  ctx_.ProcessMessages();
}

void TVerifyEngine::ShowCompareProgress(int64_t value) { workers_.ShowProgress(value); }

int TVerifyEngine::WaitForCompareThread(TCopyThread& thread, std::string& sys_msg) {
  return workers_.Run(thread, sys_msg);
}

// ---- Passwords ----------------------------------------------------------------------------

int TVerifyEngine::EnsurePassword(const std::string& shown, bool invalid) {
  // The entered password is kept in crypt_pwd_ for the later encrypted files of the run. The
  // task's DefPwd is the default.
  return workers_.EnsurePassword(crypt_pwd_, task_.DefPwd, Caption,
                                 _("To verify encrypted file:\r\n%s\r\nrequires a password!"), shown,
                                 invalid, true);
}

void TVerifyEngine::ReportSkipped(const std::string& rel, bool counted) {
  // Only a counted skip raises NotFound. The skip line is always logged.
  if (counted) ++NotFound;
  ctx_.Log.WriteToLog(2, "      " + _("Skipped: ") + rel);
}

bool TVerifyEngine::PassesFilters(const std::string& ref_name, const std::string& stored_name,
                                  int64_t time) {
  // The age check comes first. The user's filter then judges the reference name, and the
  // security-copy filter only a nonempty stored name. A filter error excludes the file.
  if (!MatchesVerifyAge(age_.Kind, time, age_.Limit)) return false;
  try {
    if (!rfilter_.MatchesFilter(ref_name)) return false;
    return stored_name.empty() || ffilter_.MatchesFilter(stored_name);
  } catch (const EFilterError&) {
    return false;
  }
}

}  // namespace sv
