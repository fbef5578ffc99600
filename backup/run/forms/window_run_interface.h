// TWindowRunInterface: a run's TRunInterface on the progress window.
//
// The thread rule of windowed runs, in one place:
// - The run executes in a thread of its own (RunOffWindowThread), so the
//   window thread stays free for repaints, Pause and Cancel whatever the
//   run does (a large file, a slow folder).
// - The run calls this interface only from its own thread (see
//   run_interface.h). Progress (texts, percentages, sizes) is passed to the
//   window as queued calls and the run does not wait for them; questions,
//   messages, the opening and closing of the window and the result display
//   are blocking queued calls: the run waits for the user's answer.
// - The window's buttons reach the run through TProgressOwner, which this
//   class implements with atomic flags (paused, stopped, cancel all); the
//   run reads them between buffers and files and its workers follow.
// - Stopped() and Paused() may be asked from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "backup/run/forms/progress_window.h"
#include "backup/run/progress_rules.h"
#include "backup/run/run_interface.h"
#include "foundation/bu_consts.h"

namespace sv {

class TStatusWindow;

class TWindowRunInterface : public TRunInterface, public TProgressOwner {
 public:
  // The window must outlive this object; both live on the window thread.
  explicit TWindowRunInterface(TZeigFortschritt& window);
  ~TWindowRunInterface() override;

  // How the next runs open the window (set before a run).
  TProgressOptions Options = ProgressOptionBit(poBackup) | ProgressOptionBit(poPause) |
                             ProgressOptionBit(poMinimize);
  int SelectedAction = 0;  // preselected end action (0 none, 1-4)
  bool Quiet = false;      // the window is not shown while the run works
  std::string Description;  // caption of the destination line ("Destination")

  // Clears the stop and pause of the previous task (a cancel of all tasks
  // stays).
  void Reset();

  // TRunInterface (the run's thread).
  void ShowProgressWindow(const std::string& title) override;
  void CloseProgressWindow() override;
  void SetDestination(const std::string& dest) override;
  void SetPrompt(const std::string& hint, const std::string& text) override;
  void SetStatus(int line, const std::string& text) override;
  void SetTotalProgress(int percent) override;
  void SetStepProgress(int percent) override;
  void SetStepAmount(int64_t size) override;
  void SetStepRunning() override;
  void SetExternalWait(bool waiting) override;
  void ShowScanStatus(const std::string& title) override;
  void CloseScanStatus() override;
  bool Stopped() const override;
  void Stop() override { stopped_ = true; }
  bool CancelAll() const override;
  bool Paused() const override { return paused_; }
  bool Confirm(const std::string& text) override;
  bool RetryMedium(const std::string& text, bool& skipped) override;
  bool ConfirmCertificate(const TCerticateInfo& info) override;
  bool SelectFolder(const std::string& title, std::string& folder) override;
  bool InputPassword(const std::string& title, const std::string& text,
                     std::string& password) override;
  void ShowError(const std::string& text) override;
  int ShowResult(TResultStatus mode, const std::string& title, int wait, int code,
                 const std::string& line2, const std::string& line1) override;

  // TProgressOwner (the window's thread).
  void PauseRun(bool pause) override;
  void CancelRun(bool all) override;
  void MinimizeProgram(bool paused) override;
  void StopExternalWait() override;

  TZeigFortschritt& Window() { return window_; }

  // The name the run's progress is reported under (the task's file name
  // without extension); '' takes the progress window's title.
  std::string TaskName;
  // The run's window closed: the listener hears Ended (once).
  void ReportEnd() { ReportProgress(-1); }

 private:
  // Tells the installed progress listener (window thread).
  void ReportProgress(int percent);

  // Runs `f` on the window's thread and waits for it; first waits while the
  // window asks the user whether to cancel (a question of the run must not
  // open over that one).
  void OnWindowThread(const std::function<void()>& f);
  // Runs `f` on the window's thread without waiting.
  void Post(std::function<void()> f);

  TZeigFortschritt& window_;
  std::unique_ptr<TStatusWindow> scan_status_;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> cancel_all_{false};
  std::atomic<bool> paused_{false};
  std::string dest_;
  int last_step_ = -1;
  std::string title_;
  bool reported_ = false;
};

// Hears the total progress of every windowed run of this process (the main
// window puts it into its tray tip, whichever window started the run):
// Progress on the window thread with the run's name and percent, Ended when
// the run's window closes. Installed for this object's lifetime; the
// previous listener hears again afterwards.
class ScopedRunProgressListener {
 public:
  ScopedRunProgressListener(std::function<void(const std::string& name, int percent)> progress,
                            std::function<void()> ended);
  ~ScopedRunProgressListener();
  ScopedRunProgressListener(const ScopedRunProgressListener&) = delete;
  ScopedRunProgressListener& operator=(const ScopedRunProgressListener&) = delete;

  std::function<void(const std::string& name, int percent)> Progress;
  std::function<void()> Ended;
};

// Runs `job` in a thread of its own and returns once it ended; meanwhile
// the calling (window) thread handles its events, so the blocking calls of
// TWindowRunInterface are answered. An exception of `job` is raised again
// here.
void RunOffWindowThread(const std::function<void()>& job);

// Starts the saved task `task_path` by hand in the progress window (the
// editor's "Start"): its questions in the window's dialogs, the run in a
// thread of its own, again while the user ticks "Repeat"; the end actions
// are offered. brError also when the user stopped the start.
TBuResult StartDirectBackupInWindow(TWindowRunInterface& ui, const std::string& task_path);

}  // namespace sv
