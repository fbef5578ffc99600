// The parts every tool run (verify, restore, clean-up) goes through alike:
// the start of an unattended run of a task file, the run log, the report of
// a run that could not start.
//
// TToolWorkers: the worker a tool run (verify, restore) is waiting for, and
// the archive whose entry worker runs, as the targets of the progress
// window's pause and cancel; the wait itself with the message pump; the
// progress of a file; and the password a run asks for. One per run, on the
// run's thread; only ShowProgress is called from a worker's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "net/mail_data.h"
#include "foundation/date_time.h"
#include "tools/tool_run_context.h"

namespace sv {

// An unattended run of task file `tn`: `read` reads it (raising on a file it
// cannot read). When the file is missing (exit state 1) or unreadable (6) the
// run log is opened with `log_mode` and headed `title`, `report` writes the
// message, the log is closed with that state, and the answer is false.
bool ReadToolTaskForRun(TToolRunContext& ctx, const std::string& tn, int log_mode,
                        const std::string& title,
                        const std::function<void(const std::string&)>& read,
                        const std::function<void(const std::string&)>& report);

// Opens the run log (`log_name` already expanded), kept for the mail report
// when the task mails its log; a log that cannot be opened is shown unless
// the run is quiet. Then the log's heading `title`.
void OpenToolRunLog(TToolRunContext& ctx, int prot_mode, const std::string& log_name,
                    TMailMode mail_mode, const TMailData& mail, bool quiet,
                    const std::string& title);

// A run that could not start: the log's heading `heading` (started at
// `start`, now when 0) and the error line, the message for an interactive
// run, and the mail report `mail_subject` of task `job` when the task mails.
void ReportToolStartFailure(TToolRunContext& ctx, const std::string& message, TInteraction IaMode,
                            TDateTime start, const std::string& heading,
                            const std::string& mail_subject, const std::string& job,
                            TMailMode mail_mode);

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
