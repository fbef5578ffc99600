// Waiting for the workers of a tool run.
#include "tools/tool_workers.h"

#include <chrono>
#include <cmath>

#include "engine/copy_thread.h"
#include "engine/zip_reader.h"
#include "foundation/exceptions.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"

namespace sv {

// Reaches whichever workers are current: thread_ only during Run, Zip as the caller sets it.
void TToolWorkers::Pause(bool pause) {
  if (thread_) thread_->SetPaused(pause);
  if (Zip) pause ? Zip->Suspend() : Zip->Resume();
}

// The worker is unpaused first so that a paused worker can reach its cancel check, and
// CancelThread is called only while it has not finished.
void TToolWorkers::Cancel() {
  cancelled_ = true;
  if (thread_) {
    thread_->SetPaused(false);
    if (!thread_->Done()) thread_->CancelThread();
  }
  if (Zip) Zip->Cancel();
}

// The progress callback and thread_ are set before Start so that progress, Pause and Cancel reach
// the worker from its first buffer. The loop polls every 10 ms and pumps messages. A stop triggers
// Cancel once, guarded by cancelled_, and the pause state is forwarded only when it changes.
// sys_msg is filled only for a nonzero result word.
int TToolWorkers::Run(TCopyThread& thread, std::string& sys_msg) {
  thread.SetOnProgress([this](TFileAction, int64_t count, bool) { ShowProgress(count); });
  thread_ = &thread;
  thread.Start();
  bool paused = false;
  while (!thread.WaitFor(std::chrono::milliseconds(10))) {
    ctx_.ProcessMessages();
    if (Stopped() && !cancelled_) Cancel();
    const bool want_pause = ctx_.Ui().Paused();
    if (want_pause != paused) {
      paused = want_pause;
      thread.SetPaused(paused);
    }
  }
  thread_ = nullptr;
  sys_msg = thread.ErrorCode() != 0 ? thread.SysErrorMsg() : std::string();
  return thread.ErrorCode();
}

// A negative value sets the size: -2000 gives size_ 2000 and step 0, then 500 gives lround(25.0) =
// 25%. Until a size is known, size_ is 0 and no percentage is computed, which avoids dividing by
// zero.
void TToolWorkers::ShowProgress(int64_t value) {
  if (value < 0) {
    size_ = -value;
    ctx_.Ui().SetStepProgress(0);
  } else if (size_ > 0) {
    ctx_.Ui().SetStepProgress(static_cast<int>(std::lround(100.0 * value / size_)));
  }
  // In the worker's thread: the flags it sets are atomic.
  if (ctx_.Ui().Stopped()) {
    if (thread_) thread_->CancelThread();
    if (Zip) Zip->Cancel();
  }
}

// A password already held is kept unless it proved invalid. The task's fixed password is used only
// for the first ask, so after a wrong one the user is prompted instead of the fixed one being
// retried.
int TToolWorkers::EnsurePassword(std::string& crypt_pwd, const std::string& fixed,
                                 const std::string& caption, const std::string& prompt,
                                 const std::string& shown, bool invalid, bool allow_skip) {
  if (!crypt_pwd.empty() && !invalid) return 0;
  if (!invalid && !fixed.empty()) {
    crypt_pwd = fixed;
    return 0;
  }
  const std::string text =
      invalid ? Format(_("The password entered for\r\n%s\r\nis invalid! Please try again!"), {ShortenPath(shown, 50)})
              : Format(prompt, {ShortenPath(shown, 50)});
  std::string pwd;
  // paOK stores even an empty password. Any answer other than OK or Skip counts as Cancel: it
  // marks the run cancelled and stops the interface.
  switch (ctx_.AskPassword(caption, text, allow_skip, pwd)) {
    case paOK:
      crypt_pwd = pwd;
      return 0;
    case paSkip:
      return 1;
    default:
      cancelled_ = true;
      ctx_.Ui().Stop();
      return 2;
  }
}

// A successful read returns without touching the log. Only a missing or unreadable file opens a
// log, with an empty name, sets exit state 1 or 6 and reports the message.
bool ReadToolTaskForRun(TToolRunContext& ctx, const std::string& tn, int log_mode,
                        const std::string& title,
                        const std::function<void(const std::string&)>& read,
                        const std::function<void(const std::string&)>& report) {
  int state = 0;
  std::string message;
  if (!XlFileExists(tn)) {
    state = 1;
    message = Format(_("File\r\n\"%s\"\r\nnot found!"), {tn});
  } else {
    try {
      read(tn);
      return true;
    } catch (const Exception& e) {
      state = 6;
      message = e.what();
    }
  }
  ctx.Log.OpenLogFile(log_mode, std::string(), false);
  ctx.Log.InitLog(title);
  ctx.SetExitState(state);
  report(message);
  ctx.Log.CloseLogFile(false, state);
  return false;
}

// The log is kept for mail only when the task mails, a mail report exists and is available, and
// the mail data's LogMode is not mmNone.
void OpenToolRunLog(TToolRunContext& ctx, int prot_mode, const std::string& log_name,
                    TMailMode mail_mode, const TMailData& mail, bool quiet,
                    const std::string& title) {
  const bool mail_log = mail_mode != mmNone && ctx.Mail && ctx.Mail->Available() &&
                        mail.LogMode != mmNone;
  const int open = ctx.Log.OpenLogFile(prot_mode, log_name, mail_log);
  if (!quiet) ctx.Log.CheckLogError(open, false);
  ctx.Log.InitLog(title);
}

void ReportToolStartFailure(TToolRunContext& ctx, const std::string& message, TInteraction IaMode,
                            TDateTime start, const std::string& heading,
                            const std::string& mail_subject, const std::string& job,
                            TMailMode mail_mode) {
  // A start of 0 means none was recorded, so the log and mail use the current time.
  if (start == 0) start = Now();
  ctx.Log.BeginLog(start, heading);
  ctx.Log.WriteToLog(1, "  *** " + message);
  if (IaMode == iaPrompt) ctx.ShowError(message);
  // The mail's error text is collected but not used, so a failed send leaves the run's result
  // unchanged.
  if (ctx.Mail && ctx.Mail->Available() && mail_mode != mmNone) {
    std::string error;
    ctx.Mail->SendMail(mail_subject, job, start, Now(), "  " + _("Status: ") + message,
                       "  *** " + message, {"  *** " + message}, true, error);
  }
}

}  // namespace sv
