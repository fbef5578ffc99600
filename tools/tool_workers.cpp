// Waiting for the workers of a tool run.
#include "tools/tool_workers.h"

#include <chrono>
#include <cmath>

#include "engine/copy_thread.h"
#include "engine/zip_reader.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"

namespace sv {

void TToolWorkers::Pause(bool pause) {
  if (thread_) thread_->SetPaused(pause);
  if (Zip) pause ? Zip->Suspend() : Zip->Resume();
}

void TToolWorkers::Cancel() {
  cancelled_ = true;
  if (thread_) {
    thread_->SetPaused(false);
    if (!thread_->Done()) thread_->CancelThread();
  }
  if (Zip) Zip->Cancel();
}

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

}  // namespace sv
