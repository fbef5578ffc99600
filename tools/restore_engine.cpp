// The restore run: start, checks, scan, confirmation, restoring, links,
// synchronisation and the end.
#include "tools/restore_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/aes_encryption.h"
#include "engine/copy_result.h"
#include "engine/enc_threads.h"
#include "engine/gz_threads.h"
#include "engine/one_entry_zip.h"
#include "engine/zip_member_path.h"
#include "engine/zip_reader.h"
#include "foundation/destinations.h"
#include "foundation/error_texts.h"
#include "foundation/exceptions.h"
#include "foundation/file_attributes.h"
#include "foundation/file_links.h"
#include "foundation/file_search.h"
#include "foundation/file_security.h"
#include "foundation/file_times.h"
#include "foundation/format.h"
#include "foundation/log_names.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/volumes.h"
#include "platform/file_system.h"
#include "net/ext_ftp.h"
#include "tools/tool_task_common.h"
#include "tools/tool_workers.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// Compared with CopyReason(code) to spot a wrong password and ask again.
constexpr int kReasonWrongPassword = 11;
// Combined with 2, this is the code of a zip entry whose archive is not open.
constexpr int kCodeRestoreFailed = 0x0100;
// The code of a target that SafeTarget refused or that lies outside the target folder.
constexpr int kCodeRefused = 0x0100 | 123;

// An error or warning line of the restore (tag "R") with one detail line.
void LogRestoreError(TRunLog& log, int mode, const char* tag, const std::string& text,
                     const std::string& detail) {
  log.WriteErrorToLog(mode, tag, text, detail, std::string());
}

// FormatCount picks the zero, one or many text by n, e.g. 0 gives "No files restored" and 5 gives
// "5 files restored".
std::string RestoredCountText(int n) {
  return FormatCount(_("No files restored"), _("1 file restored"), _("%u files restored"), true, n);
}

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size check keeps the start offset of compare valid when tail is longer than s.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The part of `path` below `root` ("" when it is not below it).
std::string RelativeTo(const std::string& root, const std::string& path) {
  // Adding the delimiter first means "/t/ab/c" is not taken as lying below "/t/a". E.g. root "/r"
  // and path "/r/x/y" give "x/y". The root itself, with a delimiter, also gives "", the same as a
  // path not below it.
  const std::string r = AddPathDelimiter(root);
  if (path.compare(0, r.size(), r) != 0) return std::string();
  return path.substr(r.size());
}

// The place of `rel` below the target folder `root`, by the one rule of
// engine/zip_member_path.h: ".." refused, a leading root stripped, and the
// deepest existing folder on the way (links resolved) inside `root`. The
// missing folders are created. A '\' in these names (file names of the
// walk, names of gzip and encrypted headers, link names) is a character of
// the name, not a separator as in zip archives: it is kept.
int SafeTarget(const std::string& root, const std::string& rel, std::string& path,
               std::string& message) {
  constexpr char kBackslashStandIn = '\x01';
  std::string name = rel;
  // Backslashes are swapped for '\x01' before ZipMemberTarget, which treats '\' as a separator,
  // and swapped back in the result, so a name like "a\b" stays one file name.
  std::replace(name.begin(), name.end(), '\\', kBackslashStandIn);
  const int code = ZipMemberTarget(root, name, true, path, message);
  std::replace(path.begin(), path.end(), kBackslashStandIn, '\\');
  return code;
}

// The root of a file system or a mount, where deleting "everything not in
// the backup" would reach far beyond what was restored.
bool IsTargetRoot(const std::string& folder) {
  // An empty name after trimming, "/" and any mount root all count as roots.
  const std::string f = RemovePathDelimiters(folder);
  return f.empty() || f == "/" || IsMountRoot(f);
}

}  // namespace

// Caption is a default that the dialog replaces; BufferSize comes from the program's copy
// settings.
TRestoreEngine::TRestoreEngine(TRestoreTask& task, TToolRunContext& ctx) : task_(task), ctx_(ctx) {
  Caption = _("Restore files from backup");
  BufferSize = TSuiteGlobals::Current().ProgramSettings.CopySettings.BufferSize;
}

TRestoreEngine::~TRestoreEngine() = default;

// Pause, Cancel and Stopped forward to workers_. The loops below check Stopped() between entries.
void TRestoreEngine::Pause(bool pause) { workers_.Pause(pause); }

void TRestoreEngine::Cancel() { workers_.Cancel(); }

bool TRestoreEngine::Stopped() const { return workers_.Stopped(); }

// ---- Starting -------------------------------------------------------------------------

void TRestoreEngine::ReportStartFailure(const std::string& message, TInteraction IaMode) {
  // FailureText keeps the message for the caller. The report names the job and uses the task's
  // mail mode.
  FailureText = message;
  ReportToolStartFailure(ctx_, message, IaMode, 0, _("Restore task") + ": " + RJobName,
                         _("Restore on "), RJobName, task_.MailMode);
}

TBuResult TRestoreEngine::StartRestore(const std::string& tn, int PMode, int WtDel, int SelAction,
                                       TInteraction IaMode) {
  // The exit state and the cached password are reset before the task file is read, so nothing from
  // an earlier run carries over.
  ctx_.SetExitState(0);
  crypt_pwd_.clear();
  RsAction = SelAction;
  task_.ProtMode = PMode;
  RJobName = tn;
  // A task file that cannot be read is reported through the second callback, and the run ends with
  // brError.
  if (!ReadToolTaskForRun(
          ctx_, tn, PMode, _("Restore files from backup"),
          [&](const std::string& f) { ReadRestoreTask(f, task_); },
          [&](const std::string& message) { ReportStartFailure(message, IaMode); }))
    return brError;
  const TBuResult result = RunTask(IaMode, WtDel);
  // The key is never acted on; it does not outlive the run either.
  task_.ClearDest = false;
  return result;
}

TBuResult TRestoreEngine::RunTask(TInteraction IaMode, int wait) {
  // The log is opened before either path and closed with the exit state after both.
  const bool quiet = IsQuietInteraction(IaMode);
  OpenToolRunLog(ctx_, task_.ProtMode, ExpandLogName(task_.TaskLogName, RJobName), task_.MailMode,
                 task_.MailData, quiet, _("Restore files from backup"));
  TBuResult result = brError;
  // Only the local path catches exceptions here.
  if (task_.RsFtp) {
    result = RunFtpTask(IaMode, wait);
  } else {
    int kind = 0;
    try {
      result = DoRestoreLocal(IaMode, wait, kind);
    } catch (const std::exception& e) {
      // An archive that cannot be read any more, a failing file system:
      // the run ends here, reported, never with a crash.
      ctx_.Ui().CloseProgressWindow();
      ctx_.Log.WriteToLog(1, "  *** " + _("Unexpected error") + " (" + e.what() + ")");
      ctx_.SetExitState(4);
      StatusText = _("Unexpected error");
      result = brError;
    }
    // A cancel recorded as exit state 5 is logged as a cancel, not as a missing folder.
    if (result == brError && ctx_.ExitState() == 5) {
      FailureText = _("Canceled by user");
      ctx_.Log.WriteToLog(1, "  *** " + FailureText);
    } else if (result == brError && kind != 0) {
      std::string message;
      if (kind == 1 && task_.Source.empty())
        message = _("Please select the location from which to restore files!");
      else if (kind == 2 && task_.DestDir.empty())
        message = _("Please specify the directory you want to restore");
      else if (kind == 1)
        message = Format(_("Could not find directory: \"%s\""), {task_.Source}) + " (S)";
      else
        message = Format(_("Could not find directory: \"%s\""), {task_.DestDir}) + " (D)";
      ctx_.SetExitState(3);
      ReportStartFailure(message, IaMode);
    }
  }
  ctx_.Log.CloseLogFile(false, ctx_.ExitState());
  // The decryption object built from the password is dropped at the end of every run.
  decryption_.reset();
  return result;
}

TBuResult TRestoreEngine::DoRestoreLocal(TInteraction IaMode, int WtDel, int& error_kind) {
  // Every run starts with no cached password, key mode or decryptor, and with zero counters.
  decryption_.reset();
  workers_.ResetCancel();
  crypt_pwd_.clear();
  key_mode_ = 0;
  Restored = Warnings = Errors = Deleted = 0;
  const bool quiet = IsQuietInteraction(IaMode);
  const bool interactive = IaMode == iaPrompt;
  error_kind = 0;
  // An empty Source wins over an empty DestDir. DestDir matters only when the restore does not go
  // to the source folders.
  if (task_.Source.empty()) error_kind = 1;
  else if (!task_.Origin && task_.DestDir.empty()) error_kind = 2;
  if (error_kind != 0) return brError;

  // The source folder: the archive's folder in the zip modes.
  std::string location = Slashes(task_.Source);
  std::string label;
  // A result of 2 from ResolveVolumePath is treated like a missing source.
  if (ResolveVolumePath(location, label, interactive) == 2) {
    error_kind = 1;
    return brError;
  }
  // In the zip modes Source names an archive, e.g. "/b/set.zip" gives folder "/b/" and archive
  // "set.zip". In mode 0, Source is the folder itself.
  std::string folder = task_.RestMode > 0 ? ExtractFilePath(location) : AddPathDelimiter(location);
  const std::string archive = task_.RestMode > 0 ? ExtractFileName(location) : std::string();
  // A network share is connected with the task's account, and the share name it returns replaces
  // the folder.
  if (IsUncPath(folder)) {
    std::string share = folder;
    if (!ConnectDestination(_("Restore files"), task_.UserAccount, task_.UserPwd, quiet, share)) {
      error_kind = 1;
      return brError;
    }
    folder = AddPathDelimiter(share);
  }
  // Mode 2 needs the archive file to exist; the other modes need the folder.
  const bool found = task_.RestMode == 2 ? XlFileExists(folder + archive) : XlDirectoryExists(folder);
  if (!found) {
    error_kind = 1;
    return brError;
  }

  PrepareSelection();
  const int wait = quiet ? -1 : WtDel;
  if (!quiet) ctx_.ShowStatusWindow(task_.RestMode == 2 ? _("Scanning zip archive") : _("Scanning directories"));
  ScanBackup(folder, archive);
  // Empty target names from the scan are dropped, so an empty Targets means no entry named a
  // target.
  Targets.erase(std::remove(Targets.begin(), Targets.end(), std::string()), Targets.end());
  if (!quiet) ctx_.CloseStatusWindow();
  // A cancel during the scan ends with exit state 5, which RunTask logs as a cancel.
  if (Stopped()) {
    ctx_.SetExitState(5);
    return brError;
  }
  std::string targets_text;
  for (const std::string& t : Targets) targets_text += (targets_text.empty() ? "" : ", ") + t;
  const std::string dest_text = TargetText(0);
  TConfirmRequest req;
  req.Mode = task_.RestMode == 2 ? cmRestoreZip : cmRestore;
  req.Context = cmAll;
  req.Base = task_.RestMode == 1 ? folder : task_.Source;
  req.DestText = ShortenPath(dest_text, 80);
  req.CryptPwd = crypt_pwd_;
  req.KeyMode = key_mode_;
  // SyncMode is passed as go_without_files, so a synchronisation still runs when nothing needs
  // restoring.
  const bool go = DecideToRestore(interactive, req, task_.SyncMode);

  // The log header is written after the decision, so a refused or cancelled run still logs its
  // mode, folders and selection before StartRestoring adds its reason.
  start_time_ = Now();
  const std::string title = RJobName.empty() ? _("Restoring") : _("Restore task") + ": " + RJobName;
  ctx_.Log.BeginLog(start_time_, title);
  ctx_.Log.WriteToLog(1, "  " + _("Restore from") + " " +
                             (task_.RestMode == 1   ? _("Zip archives per directory")
                              : task_.RestMode == 2 ? _("Zip archive(s)")
                                                    : _("Separate files")));
  ctx_.Log.WriteToLog(1, "  " + _("From: ") + folder + " " + dest_text);
  const std::string selection = SelectionLine(age_.Text, task_.FilterMode, task_.FilterText);
  ctx_.Log.WriteToLog(1, selection);

  TBuResult ended = brOK;
  // When StartRestoring stops the run, its result is returned as it stands.
  if (!StartRestoring(go, interactive, title, wait, ended)) return ended;
  if (task_.ClearDest)
    ctx_.Log.WriteToLog(2, "      " + _("The task asks to empty the target folder first: ignored, "
                                        "nothing is deleted before the restore"));
  if (Selected > 0) RestoreFiles();
  bool synced = false;
  // Synchronisation needs mode 0, no restore errors and no cancel, and it runs only against a
  // single target folder that is not a source folder.
  if (task_.SyncMode && task_.RestMode == 0 && Errors == 0 && !Stopped()) {
    if (Restored == 0) ctx_.Log.WriteToLog(1, "  ->  " + _("No matching files for Restore found!"));
    ctx_.Log.WriteToLog(1, "  ->  " + _("Synchronize") + ": " + targets_text);
    if (Targets.size() != 1 || task_.Origin) {
      // Several drive folders, or the source folders themselves: each would
      // have to be compared with its own part of the backup.
      LogRestoreError(ctx_.Log, 6, "R", _("Synchronize") + ": " +
                                           _("not done for a restore to the source folders"), "");
      ++Warnings;
    } else {
      Synchronize(folder, Targets.front(), IaMode);
      synced = true;
    }
  }
  return FinishRun(wait, synced);
}

// ---- Restoring --------------------------------------------------------------------------

void TRestoreEngine::RestoreFiles() {
  // total_files_ counts the selected file entries and is the base of the percentage in
  // UpdateProgress.
  decryption_.reset();
  created_dirs_.clear();
  total_files_ = 0;
  for (int i = 0; i < List.Count(); ++i)
    if (List.GetSelected(i) && IsFileEntry(List.GetFileType(i))) ++total_files_;
  std::unique_ptr<TZipRead> zip;
  std::string root;
  // Entries are handled in list order. An ftRoot entry sets the target folder, and an ftZipName
  // entry opens the archive, for the entries that follow.
  for (int i = 0; i < List.Count() && !Stopped(); ++i) {
    TFileTransferInfo& e = *List.Entry(i);
    switch (e.FType) {
      case ftRoot:
        root = e.FDest;
        break;
      case ftZipName: {
        // workers_.Zip is cleared before the old reader is destroyed.
        workers_.Zip = nullptr;
        zip.reset();
        std::string error;
        zip = OpenArchive(e.FSource, error);
        // An archive that cannot be opened throws; RunTask catches it and ends the run.
        if (!zip) throw Exception(error.empty() ? e.FSource : error);
        break;
      }
      case ftDir:
      case ftEmpty: {
        // Unselected folders are skipped; empty folders are also skipped while EmptyDirs is off.
        if (!e.IsSelected || (e.FType == ftEmpty && !task_.EmptyDirs)) break;
        const std::string rel = RelativeTo(root, e.FDest);
        // Folders the run creates get the backup folder's properties later;
        // folders that were there keep theirs.
        if (!XlDirectoryExists(e.FDest)) created_dirs_.insert(RemovePathDelimiters(e.FDest));
        // An empty relative part stands for the target folder itself or for a folder not below it;
        // in both cases only the root is created.
        if (rel.empty()) {
          XlForceDirectories(root);
          break;
        }
        std::string path, message;
        if (SafeTarget(root, rel, path, message) != 0) {
          ++Errors;
          LogRestoreError(ctx_.Log, 1, "R", GetCopyErrorText(kCodeRefused, e.FDest), message);
        } else {
          XlForceDirectories(path);
        }
        break;
      }
      case ftLink: {
        if (!e.IsSelected) break;
        ++Restored;
        // Drops the last seven characters of FDest to get the link's own path. A link always
        // counts as restored, and on failure also as an error.
        if (!RestoreLinkFile(e.FSource, e.FDest.substr(0, e.FDest.size() - 7), root)) ++Errors;
        break;
      }
      case ftFile: {
        if (!e.IsSelected) break;
        // The workers see the reader only while this entry is being restored.
        workers_.Zip = zip.get();
        RestoreOneFile(e, root, zip.get());
        workers_.Zip = nullptr;
        break;
      }
      default:
        break;
    }
  }
  // Folder permissions and times are set only for a local backup whose run was not cancelled.
  if (!Stopped() && !ftp_) FinishFolders();
  workers_.Zip = nullptr;
}

// Returns 0 for a restored file, 1 for a skipped one, crUserBreak for a cancel and a copy code
// otherwise. A failure counts in both Restored and Errors, because UpdateProgress and FinishRun
// subtract Errors from Restored.
int TRestoreEngine::RestoreOneFile(TFileTransferInfo& e, const std::string& root, TZipRead* zip) {
  std::string source = e.FSource;
  std::string dest = e.FDest;
  bool encrypted = e.Encrypted;
  bool compressed = e.Compressed;
  // One rule for every form: the target stays below the target folder.
  std::string checked, message;
  const std::string rel = RelativeTo(root, dest);
  // A target that is not below root, or that SafeTarget refuses, is never written.
  if (rel.empty() || SafeTarget(root, rel, checked, message) != 0) {
    ++Errors;
    ++Restored;
    LogRestoreError(ctx_.Log, 1, "R", GetCopyErrorText(kCodeRefused, dest),
                             message.empty() ? _("The target lies outside the target folder") : message);
    UpdateProgress(" - " + _("Error on restore!"), dest);
    return kCodeRefused;
  }
  // From here on the checked path is written, not the name from the list.
  dest = checked;
  int code = 0;
  std::string sys_msg;
  bool invalid = false;
  // Loops only to ask for another password after a wrong one; every other outcome breaks out.
  while (true) {
    // With NoDecrypt, a stored .enc file that is not a zip entry is copied unchanged and keeps its
    // .enc suffix.
    if (task_.NoDecrypt && !e.FromZip && EndsWith(source, ".enc")) {
      encrypted = false;
      if (!EndsWith(dest, ".enc")) dest += ".enc";
    }
    TEncryption* decryptor = nullptr;
    if (encrypted) {
      // Answer 2 cancels the whole run at once, with no progress or log line; answer 1 skips this
      // file.
      const int answer = EnsurePassword(source, invalid, true);
      if (answer == 2) return crUserBreak;
      if (answer == 1) {
        code = 1;
        break;
      }
      if (e.FromZip) {
        // Zip entries are decrypted by the reader itself, with the current password and key mode.
        if (zip) zip->InitEncryption(crypt_pwd_, key_mode_);
      } else if (crypt_pwd_.empty()) {
        // No password: the stored file as it is, under a name that says so.
        encrypted = false;
        // A gzip-compressed file gets ".gze" or ".gz" by its Encrypted flag, and an uncompressed
        // one gets ".enc". A zip-compressed file keeps its name. compressed is then cleared, so
        // the file is copied as stored.
        if (compressed && !e.ZipCompressed) dest += e.Encrypted ? ".gze" : ".gz";
        else if (!compressed) dest += ".enc";
        compressed = false;
      } else {
        const int mode = KeyModeOfPassword(crypt_pwd_);
        // One decryptor is reused for every file while the key mode of the password stays the
        // same, and rebuilt when it changes.
        if (!decryption_ || decryption_->KeyMode() != mode)
          decryption_ = std::make_unique<TEncryption>(crypt_pwd_, mode, BufferSize);
        decryptor = decryption_.get();
      }
    }
    ctx_.Ui().SetPrompt(_("is being restored"), source + " (" + FormatSizeText(e.USize) + ")");
    // The "source -> target" line is written only at a log level above 2, either of the current
    // log or of the task's ProtMode.
    if (ctx_.Log.CurrentLogMode() > 2 || (task_.ProtMode & 3) > 2) {
      ctx_.Log.WriteToLog(3, "      " + source + " -> " + dest);
    }
    if (Stopped()) {
      code = crUserBreak;
      break;
    }
    if (e.FromZip) {
      if (!zip) {
        code = kCodeRestoreFailed | 2;
        break;
      }
      try {
        zip->ExtractToFile(e.DirIndex, dest, task_.ArchBit);
        code = 0;
      } catch (const EZipError& z) {
        code = z.ZipError;
        sys_msg = z.SysErrorMsg.empty() ? z.what() : z.SysErrorMsg;
      }
      // A cancel during extraction overrides the result code.
      if (Stopped()) code = crUserBreak;
    } else if (ftp_) {
      code = DownloadFtpFile(e, dest, decryptor, compressed, sys_msg);
    } else {
      std::unique_ptr<TCopyThread> thread;
      // Zip-compressed single files, gzip files and plain or encrypted files each get their own
      // kind of worker, all given the same decryptor.
      if (compressed && e.ZipCompressed)
        thread = std::make_unique<TUnZipThread>(source, dest, decryptor, BufferSize);
      else if (compressed)
        thread = std::make_unique<TGUnZipThread>(source, dest, decryptor, BufferSize);
      else
        thread = std::make_unique<TDecryptThread>(source, dest, decryptor, BufferSize);
      thread->SetTempDir(GetWorkTempDir());
      thread->CopyCreationTime = task_.CreationTime;
      thread->CopyPermissions = task_.CopyPermissions;
      // Summaries and alternate streams are copied only for files that are not compressed.
      thread->CopyStorage = task_.CopySummary && !compressed;
      thread->CopyAltStreams = task_.CopyAltStreams && !compressed;
      thread->ResetArchiveBit = task_.ArchBit;
      // The worker always overwrites and does not compare times.
      thread->Overwrite = true;
      thread->CheckTime = false;
      code = WaitForCopyThread(*thread, sys_msg);
    }
    // A wrong password clears the cached password and the decryptor. With a fixed DefPwd the error
    // stands; otherwise the loop asks again and marks the last password as invalid.
    if (CopyReason(code) == kReasonWrongPassword && encrypted) {
      crypt_pwd_.clear();
      decryption_.reset();
      if (!task_.DefPwd.empty()) break;
      invalid = true;
      continue;
    }
    break;
  }
  // Only a zip-compressed single file with a stored time, restored locally, gets its write time
  // reset from the entry.
  if (code == 0 && e.ZipCompressed && compressed && e.FTimeStamp > 0 && !ftp_) {
    // The entry keeps the file's own time; the archive file's may be the
    // time it was written.
    const int64_t t = std::llround((e.FTimeStamp - 25569.0) * 86400.0);
    if (SetFileWriteTime(dest, UnixTimeToFileTime(t), false) != 0) code = cwTimeStamp;
  }
  if (code == 0) {
    ++Restored;
    ctx_.Ui().SetStepProgress(100);
    ctx_.Log.WriteToLog(2, "      " + _("Restored: ") + dest);
    UpdateProgress(_("was restored"), dest);
  } else if (code == 1) {
    ctx_.Log.WriteToLog(2, "      " + _("Skipped: ") + dest);
    UpdateProgress(_("was skipped"), dest);
  } else if (CopyReason(code) == crUserBreak) {
    // The worker removed its temporary file; the old target is untouched.
  } else {
    // Bit 0x200 marks the code as a warning. The text uses only the low 12 bits, so the flag does
    // not change the message.
    const bool warning = (code & 0x200) != 0;
    ++Restored;
    if (warning) ++Warnings;
    else ++Errors;
    LogRestoreError(ctx_.Log, warning ? 6 : 1, "R",
                             GetCopyErrorText(code & 0xFFF, source) + ": " + _("Restoring") + " " +
                                 source + " " + _("to") + " " + dest,
                             sys_msg);
    UpdateProgress(" - " + _("Error on restore!"), dest);
  }
  return code;
}

// Runs after all entries are written, so writing files into a folder no longer changes the times
// set here. Only folders this run created, lying below the target folder, in mode 0 and with a
// matching backup folder, get the backup folder's permissions and timestamps.
void TRestoreEngine::FinishFolders() {
  std::string root;
  for (int i = 0; i < List.Count(); ++i) {
    const TFileTransferInfo& e = List.GetFileTransferInfo(i);
    if (e.FType == ftRoot) root = e.FDest;
    if (!e.IsSelected || !IsDirEntry(e.FType, true) || e.FromZip) continue;
    const std::string target = RemovePathDelimiters(e.FDest);
    // Nothing of a backup folder is put on the root of a file system.
    if (!XlDirectoryExists(target) || XlIsReparsePoint(target) || IsTargetRoot(target)) continue;
    // A folder that was there before (a home folder, /tmp, the user's own
    // target) keeps its permissions and times.
    if (created_dirs_.count(target) == 0) continue;
    // Never set anything on a folder that lies outside the target folder.
    if (!root.empty() && target != RemovePathDelimiters(root) &&
        RelativeTo(root, AddPathDelimiter(target)).empty())
      continue;
    // The zip modes have no backup folder on disk to read from.
    if (task_.RestMode != 0 || !XlDirectoryExists(e.FSource)) continue;
    const std::string backup = RemovePathDelimiters(e.FSource);
    if (task_.CopyPermissions) {
      // A failing ACL copy or timestamp write is logged at mode 6, the level used for warnings
      // elsewhere, and the walk goes on.
      if (int c = CopyFileAcl(backup, target))
        LogRestoreError(ctx_.Log, 6, "R", Format(_("Error setting permissions of \"%s\""), {target}),
                                 SystemErrorText(c));
    }
    TFileTimestamps times;
    GetDirTimestamps(backup, false, times);
    if (times.Valid) {
      if (SetFileTimestamps(target, times, false, false, task_.CreationTime) != 0)
        LogRestoreError(ctx_.Log, 6, "R", Format(_("Error setting timestamps of \"%s\""), {target}), "");
    }
  }
}

bool TRestoreEngine::RestoreLinkFile(const std::string& description, const std::string& link_path,
                                     const std::string& root) {
  std::string text;
  bool read = false;
  if (ftp_) {
    read = ReadFtpLinkFile(description, text);
  } else if (std::ifstream in(description, std::ios::binary); in) {
    std::ostringstream buf;
    buf << in.rdbuf();
    text = buf.str();
    read = true;
  }
  if (!read) {
    LogRestoreError(ctx_.Log, 1, "R", Format(_("File not found: \"%s\""), {link_path}), "");
    return false;
  }
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text = text.substr(3);
  std::vector<std::string> lines;
  std::istringstream ls(text);
  for (std::string line; std::getline(ls, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  const std::string target = lines.size() > 1 ? Trim(lines[1]) : std::string();
  int type = 2;
  if (lines.size() > 2 && !Trim(lines[2]).empty() && std::isdigit(static_cast<unsigned char>(Trim(lines[2])[0])))
    type = std::atoi(Trim(lines[2]).c_str());
  // The link itself must lie below the target folder and must not replace
  // anything that is there.
  std::string path, message;
  const std::string rel = RelativeTo(root, link_path);
  // A link outside root, an existing path or an empty target each give a nonzero code, and nothing
  // is created.
  int code = rel.empty() ? 123 : SafeTarget(root, rel, path, message);
  FileStat st;
  if (code == 0 && FileSystem::Current().Stat(path, false, &st) == 0) code = ERROR_ALREADY_EXISTS;
  if (code == 0 && target.empty()) code = ERROR_PATH_NOT_FOUND;
  if (code == 0) {
    code = type == 1 ? CreateJunction(path, target) : FileSystem::Current().CreateSymlink(target, path);
  }
  if (code != 0) {
    // The detail is SafeTarget's message when there is one, else the system text of the code.
    const std::string detail = message.empty() ? SystemErrorText(code) : message;
    LogRestoreError(ctx_.Log, 1, "R",
                             Format(type == 1 ? _("Error creating junction: \"%s\" (%s)")
                                              : _("Error creating symbolic link: \"%s\" (%s)"),
                                    {link_path, detail}),
                             "");
    return false;
  }
  ctx_.Log.WriteToLog(2, "      " + _("Restored: ") + link_path + " => " + target);
  return true;
}

// ---- Synchronisation --------------------------------------------------------------------

void TRestoreEngine::Synchronize(const std::string& backup_root, const std::string& target,
                                 TInteraction IaMode) {
  // A root is refused and counts as an error.
  if (IsTargetRoot(target)) {
    ++Errors;
    LogRestoreError(ctx_.Log, 1, "R", Format(_("Synchronize") + ": \"%s\"", {target}),
                             _("The root of a drive is never synchronized"));
    return;
  }
  // Clears the restore list and reuses List for the files to delete.
  List.Clear();
  ctx_.Ui().SetPrompt(_("Scanning directories for synchronizing"), std::string());
  ScanSyncTarget(backup_root, target, std::string());
  int found = 0;
  for (int i = 0; i < List.Count(); ++i)
    if (List.GetFileType(i) == ftFile) ++found;
  // Nothing to delete, or a cancel, ends here without asking.
  if (found == 0 || Stopped()) return;
  if (IaMode == iaPrompt) {
    TConfirmRequest req;
    req.Mode = cmCleanupFiles;
    req.Context = cmView;
    req.Title = RJobName;
    req.Base = target;
    req.DestText = Format(_("will be synchronized with \"%s\""), {ShortenPath(backup_root, 40)});
    req.Notes = {Format(_("Filter: %s"), {task_.FilterText})};
    req.Selected = found;
    // Refusing deletes nothing; afterwards only entries that are still selected are deleted.
    if (!ctx_.ConfirmFiles(req, List)) return;
  }
  ctx_.Ui().SetPrompt(_("Deleting files"), std::string());
  for (int i = 0; i < List.Count() && !Stopped(); ++i) {
    const TFileTransferInfo& e = List.GetFileTransferInfo(i);
    if (e.FType != ftFile || !e.IsSelected) continue;
    const std::string rel = RelativeTo(target, e.FDest);
    ctx_.Ui().SetPrompt(_("is being deleted"), rel);
    if (int c = XlDeleteFile(e.FDest, true)) {
      ++Errors;
      LogRestoreError(ctx_.Log, 1, "R", Format(_("Error deleting file: \"%s\""), {rel}), SystemErrorText(c));
    } else {
      ++Deleted;
      ctx_.Log.WriteToLog(2, "      " + Format(_("File was deleted: \"%s\""), {rel}));
    }
  }
  // Empty folders left in the target are removed only when EmptyDirs is off.
  if (!task_.EmptyDirs) DeleteEmptyDirs(target, std::string());
}

// Returns true when the folder was removed or counts as removed. A folder is removed only when it
// holds no files, no symlinked folders, and every subfolder could be removed. A missing folder or
// a reparse point counts as removed, so it does not keep its parent, yet it is never entered or
// deleted.
bool TRestoreEngine::DeleteEmptyDirs(const std::string& root, const std::string& rel) {
  const std::string folder = RemovePathDelimiters(rel.empty() ? root : AddPathDelimiter(root) + rel);
  if (!XlDirectoryExists(folder) || XlIsReparsePoint(folder)) return true;
  int count = 0;
  TSearchRec rec;
  std::vector<std::string> dirs;
  for (int r = FindFirst(folder + "/*", faAnyFile, rec); r == 0; r = FindNext(rec)) {
    if ((rec.Attr & faDirectory) && !(rec.Attr & faSymLink)) dirs.push_back(rec.Name);
    else ++count;
  }
  FindClose(rec);
  for (const std::string& d : dirs)
    if (!DeleteEmptyDirs(root, rel.empty() ? d : rel + "/" + d)) ++count;
  // After a cancel no folder is removed, and each parent keeps its own folders too.
  if (Stopped()) return false;
  if (count == 0) return FileSystem::Current().RemoveDir(folder) == 0;
  return false;
}

// ---- Waiting, progress, passwords ---------------------------------------------------

int TRestoreEngine::WaitForCopyThread(TCopyThread& thread, std::string& sys_msg) {
  return workers_.Run(thread, sys_msg);
}

void TRestoreEngine::ShowCopyProgress(int64_t value) { workers_.ShowProgress(value); }

// Errors are counted inside Restored, so the status shows the difference: Restored 10 with Errors
// 2 reads "8 files restored - 2 errors". The total percentage is Restored over total_files_,
// capped at 100, e.g. 3 of 8 gives 38.
void TRestoreEngine::UpdateProgress(const std::string& state_text, const std::string& name) {
  TRunInterface& ui = ctx_.Ui();
  if (!state_text.empty()) ui.SetPrompt(state_text, name);
  if (Errors > 0)
    ui.SetStatus(1, RestoredCountText(Restored - Errors) + " - " +
                        FormatCount("", _("1 error"), _("%u errors"), true, Errors));
  else if (Warnings > 0)
    ui.SetStatus(1, RestoredCountText(Restored) + " - " +
                        FormatCount("", _("1 warning"), _("%u warnings"), true, Warnings));
  else
    ui.SetStatus(1, RestoredCountText(Restored));
  ui.SetStepProgress(0);
  const int percent =
      total_files_ > 0 ? std::min(100, static_cast<int>(std::lround(100.0 * Restored / total_files_))) : 0;
  ui.SetTotalProgress(percent);
  ctx_.SetProgressInfo(_("Restore files"), ExtractFileName(RJobName), percent);
  // Lets the interface handle pending events between files.
  ctx_.ProcessMessages();
}

// As RestoreOneFile reads the answer, 2 cancels, 1 skips the file, and any other value goes on
// with crypt_pwd_.
int TRestoreEngine::EnsurePassword(const std::string& shown, bool invalid, bool allow_skip) {
  return workers_.EnsurePassword(crypt_pwd_, task_.DefPwd, Caption,
                                 _("To restore encrypted file:\r\n%s\r\nrequires a password!"), shown,
                                 invalid, allow_skip);
}

// ---- The end ------------------------------------------------------------------------------

TBuResult TRestoreEngine::FinishRun(int wait, bool synced) {
  const std::string done = _("Restore finished");
  // D reports deletions only after a synchronisation that deleted something.
  const std::string D = synced && Deleted != 0
                            ? FormatCount(_("No files deleted"), _("1 file deleted"), _("%u files deleted"), true, Deleted)
                            : std::string();
  // RsAction 1 to 4 is passed on as 9 to 12, e.g. 2 gives 10; any other value gives 1.
  int code = (RsAction >= 1 && RsAction <= 4) ? RsAction + 8 : 1;
  bool had_errors = true;
  TRunInterface& ui = ctx_.Ui();
  if (Targets.empty() || ScanFailed) {
    code = ui.ShowResult(psError, done, wait, code, std::string(), StatusText);
  } else if (Errors > 0) {
    // Failed files were counted in Restored, so from here on the count covers only files restored
    // without error.
    Restored -= Errors;
    StatusText = Format(_("%u error(s) during restore"), {std::to_string(Errors)});
    ctx_.SetExitState(4);
    code = ui.ShowResult(psError, done, wait, code,
                         FormatCount("", _("1 error"), _("%u errors"), true, Errors),
                         RestoredCountText(Restored));
  } else if (Warnings > 0) {
    StatusText = Format(_("%u warning(s) during restore"), {std::to_string(Warnings)});
    ctx_.SetExitState(4);
    code = ui.ShowResult(psError, done, wait, code, StatusText, RestoredCountText(Restored));
  } else if (Stopped()) {
    StatusText = _("Canceled by user");
    ctx_.SetExitState(5);
    ui.CloseProgressWindow();
    code = 1;
  } else {
    ui.SetTotalProgress(100);
    StatusText = "OK";
    had_errors = false;
    code = ui.ShowResult(psOK, done, wait, code, D, RestoredCountText(Restored));
  }
  ctx_.Log.WriteErrorSummary();
  ctx_.Log.WriteToLog(1, "  ==> " + _("End") + ": " + TimeStampToText(Now()));
  const std::string status_line = "  " + _("Status: ") + StatusText + " (" + RestoredCountText(Restored) +
                                  (D.empty() ? std::string() : " - " + D) + ")";
  ctx_.Log.WriteToLog(1, status_line);
  // Mail goes out only when the context has a sender, the sender is available and the task asks
  // for mail. A failure that comes with a message is logged.
  if (ctx_.Mail && ctx_.Mail->Available() && task_.MailMode != mmNone) {
    std::string error;
    ctx_.Log.CloseTempLog();
    if (!ctx_.Mail->SendMail(_("Restore on "), RJobName, start_time_, Now(),
                             "  " + _("Status: ") + StatusText, status_line, {}, had_errors, error) &&
        !error.empty())
      ctx_.Log.WriteToLog(1, "  *** " + _("Sending mail") + " (" + error + ")");
  }
  decryption_.reset();
  return ResultCodeToBuResult(code);
}

}  // namespace sv
