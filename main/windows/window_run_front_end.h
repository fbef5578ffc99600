// SvMain's backup runs in the progress window: each run executes in a
// thread of its own while the window shows it and takes Pause and Cancel
// (the thread rule: backup/run/forms/window_run_interface.h).
#pragma once

#include <memory>

#include "main/backup_job_runner.h"

namespace sv {

class TZeigFortschritt;
class TWindowRunInterface;

class TWindowRunFrontEnd : public TRunFrontEnd {
 public:
  // A QApplication must exist.
  TWindowRunFrontEnd();
  ~TWindowRunFrontEnd() override;

  TRunInterface& Ui() override;
  // The window opens quietly (not shown while the run works) for the
  // quiet interactions; an automatic run (Nr > 0) may cancel all tasks,
  // a run whose caller lets the user choose (Nr < 0) shows the end actions.
  void BeforeRun(int Nr, TInteraction interaction, int wait_seconds) override;
  void AfterRun() override;
  void Execute(const std::function<void()>& run) override;
  bool CancelAll() const override;

  TZeigFortschritt& Window() { return *window_; }
  TWindowRunInterface& Interface() { return *ui_; }

 private:
  std::unique_ptr<TZeigFortschritt> window_;
  std::unique_ptr<TWindowRunInterface> ui_;
  bool position_read_ = false;
};

}  // namespace sv
