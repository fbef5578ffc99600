// TToolWorkers: the worker a tool run (verify, restore) is waiting for, and
// the archive whose entry worker runs, as the targets of the progress
// window's pause and cancel; the wait itself with the message pump; the
// progress of a file; and the password a run asks for. One per run, on the
// run's thread; only ShowProgress is called from a worker's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "tools/tool_run_context.h"

namespace sv {

class TCopyThread;
class TZipRead;

class TToolWorkers {
 public:
  // The context is borrowed and must outlive the object.
  explicit TToolWorkers(TToolRunContext& ctx) : ctx_(ctx) {}
  TToolWorkers(const TToolWorkers&) = delete;
  TToolWorkers& operator=(const TToolWorkers&) = delete;

  // The archive reader whose entry workers run now; null when none.
  TZipRead* Zip = nullptr;

  // The user (or Cancel) stopped the run.
  bool Stopped() const { return cancelled_ || ctx_.Ui().Stopped(); }
  bool Cancelled() const { return cancelled_; }
  void ResetCancel() { cancelled_ = false; }
  void Pause(bool pause);
  // Stops the run: the running worker and the archive's worker end after
  // their current buffer (with 128).
  void Cancel();

  // Starts `thread` and waits for it while the context processes messages,
  // forwarding pause and stop. Its result word; its message in sys_msg when
  // it failed.
  int Run(TCopyThread& thread, std::string& sys_msg);
  // Progress callback of workers and archive readers: a negative value
  // announces the size, others give the step progress. A stop asked for
  // meanwhile ends the worker before its next buffer.
  void ShowProgress(int64_t value);

  // A password for an encrypted file into crypt_pwd: 0 there is one (also
  // the task's fixed one, `fixed`), 1 the user skipped the file, 2 the user
  // cancelled (the run stops). `prompt` is the first question (a format
  // with %s for the shortened `shown`); `invalid` asks again after a wrong
  // one.
  int EnsurePassword(std::string& crypt_pwd, const std::string& fixed, const std::string& caption,
                     const std::string& prompt, const std::string& shown, bool invalid,
                     bool allow_skip);

 private:
  TToolRunContext& ctx_;
  TCopyThread* thread_ = nullptr;
  std::atomic<int64_t> size_{0};
  bool cancelled_ = false;
};

}  // namespace sv
