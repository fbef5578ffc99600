// What a backup run asks of its user: progress, questions, media and
// password prompts, messages and the result window. The run talks only to
// this interface; the progress window implements it in the forms
// (backup/run/forms/window_run_interface.h), and THeadlessRunInterface
// implements it for runs without a display.
//
// Threads: every call comes from the one thread that executes the run
// (the caller of TBackupRun::DoBackupJob), never from a copy worker:
// workers report their bytes to the run, which passes them on from its
// own thread. The only exceptions are Stopped() and Paused(), which a
// worker held back by the speed limit may ask from its thread. An
// implementation that shows windows on another thread passes the calls
// over itself (progress without waiting, questions waiting for the
// answer).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "net/cert_info.h"

namespace sv {

// Modes of the result window.
enum TResultStatus { psOK, psCancel, psError, psWarning };

class TRunInterface {
 public:
  virtual ~TRunInterface() = default;

  // ---- Progress ------------------------------------------------------------
  virtual void ShowProgressWindow(const std::string& /*title*/) {}
  virtual void CloseProgressWindow() {}
  virtual void SetDestination(const std::string& /*dest*/) {}
  // What is being done (hint) and to what (text).
  virtual void SetPrompt(const std::string& /*hint*/, const std::string& /*text*/) {}
  // Status line 1 or 2 of the progress window.
  virtual void SetStatus(int /*line*/, const std::string& /*text*/) {}
  virtual void SetTotalProgress(int /*percent*/) {}
  virtual void SetStepProgress(int /*percent*/) {}
  // Size in bytes of the item the step bar belongs to (0: none).
  virtual void SetStepAmount(int64_t /*size*/) {}
  // A step of unknown length (a shadow copy, a scan): the step bar runs
  // without a position until the next SetStepProgress.
  virtual void SetStepRunning() {}
  // The run waits for an external program: a cancel then ends that wait
  // (CancelExecute) instead of asking to cancel the run.
  virtual void SetExternalWait(bool /*waiting*/) {}
  // The small status window of a scan before the progress window opens;
  // its Cancel stops the run like the progress window's.
  virtual void ShowScanStatus(const std::string& /*title*/) {}
  virtual void CloseScanStatus() {}

  // ---- Stop state ----------------------------------------------------------
  // The user (or a signal) asked to cancel the run. Also asked from the
  // thread of a worker held back by the speed limit.
  virtual bool Stopped() const = 0;
  // Marks the run as stopped (full destination, time-out policy, ...).
  virtual void Stop() = 0;
  // The cancel covers the following tasks too.
  virtual bool CancelAll() const { return false; }
  // The user paused the run.
  virtual bool Paused() const { return false; }

  // ---- Questions and messages ------------------------------------------------
  // Yes/No (or Yes/Cancel) question; true for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // Retry/Cancel (or Retry/Skip) while a medium is missing; true for Retry.
  // `skipped` is set when the user chose Skip rather than closing the prompt.
  virtual bool RetryMedium(const std::string& text, bool& skipped) = 0;
  // A password prompt; false when it was cancelled.
  virtual bool InputPassword(const std::string& title, const std::string& text,
                             std::string& password) = 0;
  virtual void ShowError(const std::string& text) = 0;
  // Whether the user trusts a server certificate that is new or not the
  // task's stored one. A run without a window cannot judge it: refused.
  virtual bool ConfirmCertificate(const TCerticateInfo& /*info*/) { return false; }
  // The folder picker titled `title`, opened at `folder`; true with the
  // chosen folder in `folder`, false when it was cancelled (and always
  // without a window).
  virtual bool SelectFolder(const std::string& /*title*/, std::string& /*folder*/) { return false; }

  // ---- End of the run -------------------------------------------------------
  // Shows the final state; returns the window's result code (see TBackupRun:
  // 1 none, 7 cancelled, 9-12 end actions, 13 repeat, +0x100 show the log).
  // `code` is the code the window starts with.
  virtual int ShowResult(TResultStatus mode, const std::string& title, int wait, int code,
                         const std::string& line2, const std::string& line1) = 0;
};

// The interface of a run without a display: it never blocks. Questions are
// answered No, missing media are skipped, password prompts it has no answer
// for are cancelled, the result window shows nothing. Progress is printed to
// standard output when that is a terminal. While an instance exists, SIGINT
// and SIGTERM cancel the run cleanly instead of ending the process: the run
// stops at its next check, and a wait for an external program ends.
class THeadlessRunInterface : public TRunInterface {
 public:
  THeadlessRunInterface();
  ~THeadlessRunInterface() override;
  THeadlessRunInterface(const THeadlessRunInterface&) = delete;
  THeadlessRunInterface& operator=(const THeadlessRunInterface&) = delete;

  void SetPrompt(const std::string& hint, const std::string& text) override;
  void SetStatus(int line, const std::string& text) override;

  bool Stopped() const override;
  void Stop() override { stopped_ = true; }
  bool CancelAll() const override;
  // Clears a stop of the previous task (not a signal: that ends all tasks).
  void Reset() { stopped_ = false; }

  bool Confirm(const std::string& text) override;
  bool RetryMedium(const std::string& text, bool& skipped) override;
  bool InputPassword(const std::string& title, const std::string& text,
                     std::string& password) override;
  void ShowError(const std::string& text) override;
  int ShowResult(TResultStatus mode, const std::string& title, int wait, int code,
                 const std::string& line2, const std::string& line1) override;

  // What the run told the user, for the caller and for tests.
  std::string LastError;
  std::string LastQuestion;
  // Printing to the terminal; on by default when stdout is a terminal.
  bool PrintProgress = false;

  // True once SIGINT or SIGTERM arrived while an instance existed.
  static bool SignalReceived();
  // For tests: behave as if the signal had arrived / clear it.
  static void RaiseCancelSignal();
  static void ClearCancelSignal();

 private:
  // Ends a wait for an external program once a signal arrived (the signal
  // handler itself may only set a flag).
  void WatchSignals();
  std::atomic<bool> stopped_{false};
  std::mutex watch_mutex_;
  std::condition_variable watch_cv_;
  bool watch_end_ = false;
  std::thread watcher_;
};

}  // namespace sv
