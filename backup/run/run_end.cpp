// The last phase of a backup run.
#include "backup/run/run_end.h"

#include "foundation/format.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/win_api_services.h"
#include "platform/power.h"

namespace sv {

// Success (0) skips the program only when bit 2 is set and nothing was copied. States 2 and 5
// check bit 0, and every other state checks bit 1. For example, ErrorLevel 4, state 0 and 0 copied
// files give false.
bool PostCommandRuns(int ErrorLevel, int FinalState, int CopiedFiles) {
  if (FinalState == 0) return !((ErrorLevel & 4) && CopiedFiles == 0);
  if (FinalState == 2 || FinalState == 5) return (ErrorLevel & 1) == 0;
  return (ErrorLevel & 2) == 0;
}

void TBackupRun::RunCommandAfter(int final_state, TInteraction InterAct) {
  const TBackupTaskData& task = form_.Task;
  // Nothing runs unless the epEnabled bit of Wait is set and a command is given.
  if (!(task.BuPostCmd.Wait & epEnabled) || task.BuPostCmd.Command.empty()) return;
  const TCommandContext ctx = CommandContext();
  if (PostCommandRuns(task.BuPostCmd.ErrorLevel, final_state, Totals.CopiedFiles)) {
    // The prompt shows the command text built with state -1. The mail line at 175 uses the text
    // built with the real final state.
    ui_.SetPrompt(_("External program after backup"), GetCommandDisplayText(task.BuPostCmd.Command, -1, ctx));
    const TExtProgResult r = RunExternalProgram(task.BuPostCmd, InterAct, final_state, ctx, Log, ui_);
    const std::string shown = GetCommandDisplayText(task.BuPostCmd.Command, final_state, ctx);
    const std::string line = GetCommandResultLine(r, shown);
    if (!line.empty()) MailBody.push_back(line);
    // Results 0 and 1 count as success. Any other result sets ExternalProgramFailed, which
    // SummaryLines adds to the status line.
    if (r.Result != 1 && r.Result != 0) ExternalProgramFailed = true;
  } else {
    Log.WriteToLog("  ### " + _("External program after backup") + " " + _("was skipped") + " [" +
                   std::to_string(final_state) + "]");
  }
}

void TBackupRun::SendMailReport(const std::vector<std::string>& summary, bool failed) {
  const TBackupTaskData& task = form_.Task;
  const bool had_errors = Totals.Errors > 0 || failed;
  // mmAlways always mails. Any other mode except mmNone mails only when there were errors or the
  // run failed.
  if (task.MailMode == mmNone || (task.MailMode != mmAlways && !had_errors)) return;
  // Without a Mail object, the member no_mail_ receives the call.
  TRunMailReport& mail = Mail ? *Mail : no_mail_;
  std::string error;
  std::string joined;
  for (const std::string& s : summary) joined += (joined.empty() ? "" : "\r\n") + s;
  // Closing fMail flushes the mail copy of the log before SendMail runs.
  Log.CloseTempLog();
  // A failed send is logged only when it reported an error text.
  if (!mail.SendMail(_("Backup on "), LoadedTaskName, StartTime, EndTime, "  " + _("Status: ") + StatusText,
                     joined, MailBody, had_errors, error) &&
      !error.empty())
    Log.WriteToLog("  *** " + _("Sending mail") + " (" + error + ")");
}

TBuResult TBackupRun::EndOfRun(int Nr, int wait, bool sync_allowed, TInteraction InterAct) {
  (void)Nr;
  DeleteShadowCopy();
  // A log that cannot be written is an error of the run: nobody can read
  // what it did.
  if (!Log.CheckWritten()) ++Totals.Errors;
  EndTime = Now();
  // A stop noticed while BuStatus is still bsOK turns into a cancel of this task, or of all tasks
  // when CancelAll() is set.
  if (ui_.Stopped() && BuStatus == bsOK) BuStatus = ui_.CancelAll() ? bsCancelAll : bsCanceled;
  // This is computed before RunCommandAfter, because PostCommandRuns decides on it.
  const int final_state = FinalState();
  Mail1("  ==> " + _("End") + ": " + TimeStampToText(EndTime) + " - " + Title);
  RunCommandAfter(final_state, InterAct);
  // The run no longer keeps the machine awake.
  KeepAwake.reset();
  const std::string progress = GetCopyProgressText(Totals.CopiedFiles, Totals.SelectedFiles,
                                                   Totals.CopiedBytes, Totals.SelectedBytes);
  // The result window's answer; it starts as the end action the run was given.
  int code = (BuAction >= 1 && BuAction <= 4) ? BuAction + 8 : 1;
  // A cancelled run always counts as failed. A completed one counts as failed only when
  // RunErrorText was set. Both set StatusText, which SummaryLines and SendMailReport read later.
  const bool failed = BuStatus != bsOK ? ShowCancelledResult(wait, progress, code)
                                       : ShowCompletedResult(wait, sync_allowed, progress, code);
  // The connection made with the task's account ends.
  DisconnectNetworkDestination();
  const std::vector<std::string> summary = SummaryLines(progress, sync_allowed);
  for (const std::string& line : summary) Log.WriteToLog(1, line);
  LogEndAction(code);
  // A failed run leaves the counters of the previous run.
  if (failed) RestoreFolderCounters();
  SendMailReport(summary, failed);
  return ResultCodeToBuResult(code);
}

int TBackupRun::FinalState() const {
  // Any status other than bsOK gives kExitAborted. Errors, warnings, or an error text while the
  // state is still kExitOK give kExitErrors. Otherwise exit_state_ is returned as set during the
  // run.
  if (BuStatus != bsOK) return kExitAborted;
  if (Totals.Errors + Totals.Warnings > 0 || (exit_state_ == kExitOK && !RunErrorText.empty())) return kExitErrors;
  return exit_state_;
}

bool TBackupRun::ShowCancelledResult(int wait, const std::string& progress, int& code) {
  ui_.CloseProgressWindow();
  const std::string message = BuStatus == bsFull     ? _("Canceled because of full destination volume")
                              : BuStatus == bsBroken ? _("FTP connection lost!")
                                                     : _("Canceled by user");
  StatusText = message;
  Mail1("  *** " + message, 0);
  exit_state_ = kExitAborted;
  // With wait -1 no window appears; the message goes to the event log instead, and only if the
  // source is registered. The window starts from code 7.
  if (wait != -1)
    code = ui_.ShowResult(psCancel, _("Backup completed"), wait, 7, " ", message + " - " + progress);
  else if (EventSourceRegistered("Savrin"))
    WriteEventLog("Savrin", 1, 1, {message}, int(0xC0000011));
  return true;
}

bool TBackupRun::ShowCompletedResult(int wait, bool sync_allowed, const std::string& progress, int& code) {
  const std::string line2 = SyncErrors ? _("Warning: There were errors during synchronization!") : " ";
  // A run without error text, errors or warnings reports OK and never counts as failed.
  if (RunErrorText.empty() && Totals.Errors + Totals.Warnings == 0) {
    std::string line1 = progress;
    if (sync_allowed && Totals.SyncDeleted > 0)
      line1 += " (" + FormatCount("", _("1 file deleted"), _("%u files deleted"), true, Totals.SyncDeleted) + ")";
    StatusText = "OK";
    code = ui_.ShowResult(psOK, _("Backup completed"), wait, code, line2, line1);
    return false;
  }
  if (exit_state_ == kExitOK) exit_state_ = kExitErrors;
  // Errors or warnings of single files, or a failure of the destination or
  // archive (RunErrorText), which fails the run.
  const bool failed = !RunErrorText.empty();
  // A RunErrorText set during the run is kept as it is. Otherwise it is built from the counts, for
  // example "3 errors during backup" plus the failed size.
  if (!failed) {
    if (Totals.Errors > 0) {
      RunErrorText = FormatCount("", _("1 error"), _("%u errors"), true, Totals.Errors) + " " + _("during backup");
      if (Totals.FailedBytes > 0) RunErrorText += " (" + FormatSizeText(Totals.FailedBytes) + ")";
    } else {
      RunErrorText =
          FormatCount("", _("1 warning"), _("%u warnings"), true, Totals.Warnings) + " " + _("during backup");
    }
  }
  if (wait == -1) {
    if (EventSourceRegistered("Savrin")) WriteEventLog("Savrin", 1, 1, {RunErrorText}, int(0xC0000011));
  } else if (!failed) {
    code = ui_.ShowResult(Totals.Errors > 0 ? psError : psWarning, _("Backup completed"), wait, code, line2,
                          RunErrorText + " - " + progress);
  } else {
    // A run that failed because RunErrorText was set shows the error text alone, with starting
    // code 7.
    code = ui_.ShowResult(psError, _("Backup completed"), wait, 7, std::string(), RunErrorText);
  }
  StatusText = RunErrorText;
  return failed;
}

std::vector<std::string> TBackupRun::SummaryLines(const std::string& progress, bool sync_allowed) const {
  // The difference of the two times is in days, so ×86400 with +0.5 rounds to whole seconds. For
  // example, 0.5 days gives 43200 seconds, shown as 12:00:00.
  const int64_t elapsed = static_cast<int64_t>((EndTime - StartTime) * 86400.0 + 0.5);
  const std::string head = "  " + _("Status: ");
  // The other lines are indented to start under the status text.
  const std::string indent(head.size(), ' ');
  std::vector<std::string> summary;
  summary.push_back(head + StatusText + (ExternalProgramFailed ? " (" + _("External program failed") + ")" : "") +
                    " - " + _("Elapsed time: ") +
                    Format("%.2d:%.2d:%.2d", {elapsed / 3600, (elapsed / 60) % 60, elapsed % 60}));
  summary.push_back(indent + _("Backup: ") + progress);
  if (sync_allowed)
    summary.push_back(indent + _("Synchronization: ") +
                      FormatCount(_("No files deleted"), _("1 file deleted"), _("%u files deleted"), true,
                                  Totals.SyncDeleted));
  return summary;
}

void TBackupRun::LogEndAction(int code) {
  // An answer with the log to be shown (0x100) announces nothing.
  if ((code & 0x100) != 0 || code < 9 || code > 12) return;
  static const char* const kActions[] = {"The system will be shut down!", "The user will be logged off!",
                                         "The system will enter the standby state!",
                                         "The system will enter the hibernate state!"};
  Mail1("  ==> " + _(kActions[code - 9]));
}

void TBackupRun::RestoreFolderCounters() {
  for (int i = 0; i < form_.DirCount(); ++i) {
    TExtensionList& d = form_.Dir(i);
    d.ICount = d.SCount;
    d.IBytes = d.SBytes;
    d.SyncCount = d.SSyncCount;
  }
}

}  // namespace sv
