// The clean-up run: start, confirmation and result. The scan is in
// cleanup_scan.cpp, the deletion in cleanup_delete.cpp.
#include "tools/cleanup_engine.h"

#include <cmath>

#include "backup/run/mail_report.h"
#include "foundation/destinations.h"
#include "foundation/exceptions.h"
#include "foundation/format.h"
#include "foundation/log_names.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "net/ext_ftp.h"
#include "platform/file_system.h"
#include "tools/confirm_list.h"
#include "tools/tool_task_common.h"
#include "tools/tool_workers.h"

namespace sv {

namespace {

std::string FilesText(int n) {
  return FormatCount(_("No files deleted"), _("1 file deleted"), _("%u files deleted"), true, n);
}
std::string DirsText(int n) {
  return FormatCount(_("No directory deleted"), _("1 directory deleted"),
                     _("%u directories deleted"), true, n);
}
// The zero text is empty. FinishRun only uses this text when Errors > 0.
std::string ErrorsText(int n) { return FormatCount("", _("1 error"), _("%u errors"), true, n); }

// The real path of an existing folder with a trailing '/'; "" when it
// cannot be resolved.
std::string RealFolder(const std::string& path) {
  std::string real;
  if (path.empty() || FileSystem::Current().RealPath(path, &real) != 0) return std::string();
  // The trailing '/' lets Inside compare by prefix without "/data/bc/" counting as inside
  // "/data/b/". A nonzero RealPath result, meaning failure, gives "".
  return AddPathDelimiter(real);
}

// `inner` is `outer` or lies inside it.
bool Inside(const std::string& inner, const std::string& outer) {
  // If either side is empty, the result is false. Example: inner "/data/b/old/" and outer
  // "/data/b/" share the first 8 bytes, so the result is true.
  return !inner.empty() && !outer.empty() && inner.compare(0, outer.size(), outer) == 0;
}

}  // namespace

TCleanupEngine::TCleanupEngine(TCleanupTask& task, TToolRunContext& ctx)
    : task_(task), ctx_(ctx), name_filter_(true, true) {}

bool TCleanupEngine::Stopped() const { return ctx_.Ui().Stopped(); }

void TCleanupEngine::SendMail(const std::string& status, const std::string& line, bool error) {
  // Mail goes out only when the context has a sender, that sender is available and the task's mail
  // mode is not mmNone.
  if (!ctx_.Mail || !ctx_.Mail->Available() || task_.MailMode == mmNone) return;
  std::string failure;
  ctx_.Log.CloseTempLog();
  // Before CollectAndDelete has begun the log, start_time_ is 0, so the current time stands in as
  // the start. A failure is logged only when sending failed and gave a reason.
  if (!ctx_.Mail->SendMail(_("Cleanup on "), CJobName, start_time_ != 0 ? start_time_ : Now(),
                           Now(), "  " + _("Status: ") + status, line, {}, error, failure) &&
      !failure.empty())
    ctx_.Log.WriteToLog(1, "  *** " + _("Sending mail") + " (" + failure + ")");
}

void TCleanupEngine::ReportStartFailure(const std::string& message, TInteraction IaMode) {
  // FailureText being non-empty is what stops RunTask from reporting the same run a second time.
  FailureText = message;
  StatusText = message;
  ctx_.Log.BeginLog(start_time_ != 0 ? start_time_ : Now(),
                    _("Cleanup task") + ": " + ExtractFileName(CJobName));
  ctx_.Log.WriteToLog(1, "  *** " + message);
  // Only a prompting run shows the message box. The log and the mail get the message in every
  // mode.
  if (IaMode == iaPrompt) ctx_.ShowError(message);
  SendMail(message, "  *** " + message, true);
}

TBuResult TCleanupEngine::StartClean(const std::string& tn, int PMode, int WtDel, int SelAction,
                                     TInteraction IaMode) {
  ctx_.SetExitState(0);
  CuAction = SelAction;
  CJobName = tn;
  // RunTask later opens the log with task_.ProtMode.
  task_.ProtMode = PMode;
  // When the file cannot be read, the callback has already logged and mailed the failure, so the
  // run is not attempted.
  if (!ReadToolTaskForRun(
          ctx_, tn, PMode, _("Clean up backup directory"),
          [&](const std::string& f) { ReadCleanupTask(f, task_); },
          [&](const std::string& message) { ReportStartFailure(message, IaMode); }))
    return brError;
  return RunTask(IaMode, WtDel);
}

TBuResult TCleanupEngine::RunTask(TInteraction IaMode, int wait) {
  const bool quiet = IsQuietInteraction(IaMode);
  OpenToolRunLog(ctx_, task_.ProtMode, ExpandLogName(task_.TaskLogName, CJobName), task_.MailMode,
                 task_.MailData, quiet, _("Clean up backup directory"));
  // This stays 0 until the run begins its log after confirmation, so failures before that time are
  // stamped with Now().
  start_time_ = 0;
  TBuResult result = brError;
  if (task_.FtpBackup) {
    result = RunFtpTask(IaMode, wait);
    // Nothing is added when a failure was already reported, for example by a failed FTP
    // connection.
    if (result == brError && FailureText.empty()) {
      if (ctx_.ExitState() == 5) ReportStartFailure(_("Canceled by user"), IaMode);
      else if (ctx_.ExitState() == 6) ReportStartFailure(_("Invalid task configuration"), IaMode);
    }
  } else {
    result = DoCleanLocal(IaMode, wait);
    if (result == brError && FailureText.empty()) {
      switch (ctx_.ExitState()) {
        case 5: ReportStartFailure(_("Canceled by user"), IaMode); break;
        case 6: ReportStartFailure(_("Invalid task configuration"), IaMode); break;
        // Every other refusal lands here: an empty Directory, a failed connection or a missing
        // folder. Example: an empty Directory returns brError with exit state 0, which becomes
        // state 3 and "Could not find directory".
        default:
          ctx_.SetExitState(3);
          ReportStartFailure(Format(_("Could not find directory: \"%s\""), {task_.Directory}),
                             IaMode);
          break;
      }
    }
  }
  // The log is closed on every path, carrying the final exit state.
  ctx_.Log.CloseLogFile(false, ctx_.ExitState());
  return result;
}

TBuResult TCleanupEngine::DoCleanLocal(TInteraction IaMode, int wait) {
  const bool quiet = IsQuietInteraction(IaMode);
  // The results are reset so that an engine run twice does not add to the previous counts.
  FailureText.clear();
  SourceMissing = false;
  List.Clear();
  Found = FilesDeleted = DirsDeleted = Errors = 0;
  if (task_.Directory.empty()) return brError;
  // The change is written into the borrowed task, so synchronisation switches off the free-space
  // rule for the caller too.
  if (task_.SyncMode != syOff) task_.FreeSpace = false;
  // A free-space target of zero or less would select nothing meaningful, so it is refused with
  // exit state 6.
  if (task_.FreeSpace && task_.SpaceSize <= 0) {
    if (IaMode == iaPrompt) ctx_.ShowError(_("Invalid size value!"));
    ctx_.SetExitState(6);
    return brError;
  }
  std::string folder = task_.Directory;
  // ConnectDestination may rewrite `folder`. Failure here returns brError with the exit state
  // untouched, and RunTask reports that as a missing directory.
  if (!ConnectDestination(_("Delete files"), task_.UserAccount, task_.UserPwd, quiet, folder) ||
      !XlDirectoryExists(folder))
    return brError;
  folder_ = AddPathDelimiter(folder);
  real_folder_ = RealFolder(folder_);
  // A folder that cannot be resolved, or that resolves to the filesystem root, is never cleaned.
  if (real_folder_.empty() || real_folder_ == "/") {
    ctx_.SetExitState(6);
    return brError;
  }
  if (task_.SyncMode == sySelect) {
    // A folder compared with itself or with a part of itself would find its
    // own files missing and delete them.
    const std::string sync = RealFolder(task_.SyncDir);
    // An empty SyncDir is refused. Example: a cleaned folder "/backup/" with sync folder
    // "/backup/old" resolves to "/backup/old/", which starts with "/backup/", so the run is
    // refused.
    if (task_.SyncDir.empty() || Inside(sync, real_folder_)) {
      ctx_.SetExitState(6);
      ReportStartFailure(Format(_("Cannot synchronize \"%s\" with \"%s\"!"),
                                {task_.Directory, task_.SyncDir}),
                         IaMode);
      return brError;
    }
  }

  return CollectAndDelete(IaMode, wait, task_.Directory);
}

TBuResult TCleanupEngine::CollectAndDelete(TInteraction IaMode, int wait, const std::string& shown) {
  const bool quiet = IsQuietInteraction(IaMode);
  // A nonzero Today replaces the current day, so age limits can be fixed.
  const TDateTime today = Today != 0 ? Today : sv::Today();
  limits_ = GetCleanupLimits(task_, today);
  types_ = ParseTypeList(task_.TypeList);
  name_filter_.SetRegular(task_.FilterRegular);
  try {
    name_filter_.SetFilter(task_.FilterText);
  } catch (const EFilterError&) {
    // An invalid filter text falls back to matching everything. The task's filter mode is still
    // applied afterwards.
    name_filter_.SetFilter(name_filter_.MatchAll());
  }
  name_filter_.SetMode(task_.FilterMode);
  // A quiet run never waits on the result window.
  if (quiet) wait = -1;

  if (!quiet) ctx_.ShowStatusWindow(_("Scanning directories"));
  Scan(folder_);
  if (!quiet) ctx_.CloseStatusWindow();
  // Stopping during the scan ends the run before any log is begun, so RunTask reports "Canceled by
  // user".
  if (Stopped()) {
    ctx_.SetExitState(5);
    return brError;
  }
  // The free-space rule runs before counting, so Found covers only what it leaves.
  if (task_.FreeSpace) ApplyFreeSpaceRule(List, task_.SpaceSize);

  const bool dirs = task_.Subject == csRootDirs;
  int candidates = 0;
  for (int i = 0; i < List.Count(); ++i)
    if (List.GetFileType(i) == (dirs ? ftDir : ftFile)) ++candidates;
  Found = candidates;
  bool confirmed = false;
  std::string reason;
  if (candidates == 0) {
    if (SourceMissing) reason = _("Source directory not found");
    else if (task_.Subject == csFiles && task_.SyncMode == syOrigin && List.Count() == 0)
      reason = _("No info found for synchronizing with origin!");
    else reason = dirs ? _("No matching directories found!") : _("No matching files for Cleanup found!");
    // A missing source is not shown as information. It is logged and ends with exit state 3.
    if (IaMode == iaPrompt && !SourceMissing) ctx_.ShowInfo(reason);
  } else if (IaMode == iaPrompt && ctx_.CanConfirm()) {
    confirmed = ctx_.ConfirmFiles(ConfirmRequest(folder_), List);
    if (!confirmed) reason = _("Canceled by user");
  } else if (!(confirmed = TConfirmList::AnswerUnattended(IaMode, List))) {
    reason = _("No one to confirm the deletion: nothing was deleted");
    ctx_.SetExitState(5);
  }

  start_time_ = Now();
  const std::string title = CJobName.empty() ? _("Cleanup")
                                             : _("Cleanup task") + ": " + ExtractFileName(CJobName);
  // The log is begun even when nothing will be deleted, so each run leaves its selection and
  // reason behind.
  ctx_.Log.BeginLog(start_time_, title);
  std::string mode_text = dirs ? _("Delete root directories")
                               : task_.Subject == csSecCopies ? _("Delete security backups")
                                                              : _("Delete files");
  ctx_.Log.WriteToLog(1, "  " + Format(_("Mode: %s"), {mode_text}));
  std::string selection = SelectionLine(limits_.Text, task_.FilterMode, task_.FilterText);
  if (task_.TypesMode != 0) selection += " " + CleanupTypesText(task_);
  ctx_.Log.WriteToLog(1, selection);
  ctx_.Log.WriteToLog(1, "  " + _("Directory") + ": " + shown);
  if (task_.SyncMode == syOrigin)
    ctx_.Log.WriteToLog(1, "    " + _("will be synchronized with source directory"));
  else if (task_.SyncMode == sySelect)
    ctx_.Log.WriteToLog(1, "    " + Format(_("will be synchronized with \"%s\""),
                                           {ShortenPath(task_.SyncDir, 40)}));
  for (const std::string& note : notes_) ctx_.Log.WriteToLog(1, "  *** " + note);
  // An unconfirmed or empty run returns brOK, not brError, so RunTask adds no start failure. Its
  // status is "OK" unless the source was missing or the run was cancelled.
  if (!confirmed) {
    ctx_.Log.WriteToLog(1, "  ==> " + reason);
    if (SourceMissing) ctx_.SetExitState(3);
    StatusText = SourceMissing ? reason : (ctx_.ExitState() == 5 ? reason : std::string("OK"));
    SendMail(StatusText, "  ==> " + reason, ctx_.ExitState() != 0);
    return brOK;
  }

  ctx_.Ui().ShowProgressWindow(title);
  ctx_.Ui().SetDestination(shown);
  try {
    DeleteSelected(folder_);
  } catch (const std::exception& e) {
    ctx_.Ui().CloseProgressWindow();
    StatusText = _("Unexpected error");
    ctx_.Log.WriteToLog(1, "  *** " + _("Unexpected error") + " (" + e.what() + ")");
    ctx_.SetExitState(4);
    SendMail(StatusText, "  *** " + StatusText, true);
    return brOK;
  }
  return FinishRun(wait);
}

TConfirmRequest TCleanupEngine::ConfirmRequest(const std::string& folder) const {
  TConfirmRequest r;
  const bool dirs = task_.Subject == csRootDirs;
  // A folder-deletion list gets no view context.
  r.Mode = dirs ? cmCleanUpDirs : cmCleanupFiles;
  r.Context = dirs ? cmNone : cmView;
  r.Title = ExtractFileName(CJobName);
  r.Base = folder;
  if (task_.SyncMode == syOrigin) r.DestText = _("will be synchronized with source directory");
  else if (task_.SyncMode == sySelect)
    r.DestText = Format(_("will be synchronized with \"%s\""), {ShortenPath(task_.SyncDir, 40)});
  const std::string filter = task_.FilterMode == fmOff ? _("none") : task_.FilterText;
  if (dirs) r.Notes.push_back(_("Directories only"));
  else r.Notes.push_back(Format(_("Mode: %s"), {CleanupTypesText(task_)}));
  r.Notes.push_back(Format(_("Age: %s"), {limits_.Text}));
  r.Notes.push_back(Format(_("Filter: %s"), {filter}));
  r.EmptyDirs = false;
  // This reads Found, so it must be called after CollectAndDelete has counted the candidates.
  r.Selected = Found;
  return r;
}

TBuResult TCleanupEngine::FinishRun(int wait) {
  const bool dirs = task_.Subject == csRootDirs;
  const std::string counts = dirs ? DirsText(DirsDeleted) + " (" + FilesText(FilesDeleted) + ")"
                                  : FilesText(FilesDeleted);
  // End actions 1 to 4 preselect result codes 9 to 12. Example: CuAction 2 gives 10. Anything else
  // gives 1.
  int code = (CuAction >= 1 && CuAction <= 4) ? CuAction + 8 : 1;
  const std::string done = _("Cleanup completed");
  // This stays true for errors and for a stop, so both mail as errors.
  bool had_errors = true;
  // Deletion errors take precedence over a stop.
  if (Errors > 0) {
    const std::string line = dirs ? DirsText(DirsDeleted) + " - " + ErrorsText(Errors) + " (" +
                                        FilesText(FilesDeleted) + ")"
                                  : FilesText(FilesDeleted) + " - " + ErrorsText(Errors);
    StatusText = Format(_("%u error(s) on deleting"), {Errors});
    ctx_.SetExitState(4);
    code = ctx_.Ui().ShowResult(psError, done, wait, code, std::string(), line);
  } else if (Stopped()) {
    ctx_.Ui().CloseProgressWindow();
    StatusText = _("Canceled by user");
    ctx_.SetExitState(5);
    // A stopped run shows no result window and returns code 1.
    code = 1;
  } else {
    StatusText = "OK";
    // A clean run still counts as an error in the mail when a source was missing, and the result
    // window shows a warning.
    had_errors = SourceMissing;
    if (SourceMissing) ctx_.SetExitState(3);
    code = ctx_.Ui().ShowResult(SourceMissing ? psWarning : psOK, done, wait, code, std::string(),
                                counts);
  }
  ctx_.Log.WriteErrorSummary();
  ctx_.Log.WriteToLog(1, "  ==> " + _("End") + ": " + TimeStampToText(Now()));
  const std::string status_line = "  " + _("Status: ") + StatusText + " (" +
                                  (dirs ? DirsText(DirsDeleted) + " - " + FilesText(FilesDeleted)
                                        : FilesText(FilesDeleted)) +
                                  ")";
  ctx_.Log.WriteToLog(1, status_line);
  SendMail(StatusText, status_line, had_errors);
  // The code the result window returned decides the result.
  return ResultCodeToBuResult(code);
}

TBuResult StartCleanupTask(const std::string& task_file, int log_mode, int wait, int end_action,
                           TInteraction interaction, int& exit_state) {
  // The context has no display. Its exit state is copied to `exit_state` after the run.
  THeadlessToolContext ctx;
  TCleanupTask task = DefaultCleanupTask();
  TProgramMailReport mail(ctx.Log, task.MailData, task.MailMode, interaction);
  ctx.Mail = &mail.Sender();
  TCleanupEngine engine(task, ctx);
  const TBuResult result = engine.StartClean(task_file, log_mode, wait, end_action, interaction);
  exit_state = ctx.ExitState();
  return result;
}

}  // namespace sv
