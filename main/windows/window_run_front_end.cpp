/*
 * Adapts the progress window TZeigFortschritt to TRunFrontEnd. The window is created first and the
 * TWindowRunInterface built over it; teardown runs in reverse. BeforeRun resets the interface and
 * sets its options for each run, Execute runs the work away from the window thread, and AfterRun
 * closes a window left visible.
 */
#include "main/windows/window_run_front_end.h"

#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "foundation/bu_consts.h"
#include "ui/dialog_support.h"

namespace sv {

TWindowRunFrontEnd::TWindowRunFrontEnd()
    : window_(std::make_unique<TZeigFortschritt>(nullptr, DialogIcons())),
      ui_(std::make_unique<TWindowRunInterface>(*window_)) {}

// The interface refers to the window, so it is freed before the window.
TWindowRunFrontEnd::~TWindowRunFrontEnd() {
  ui_.reset();
  window_.reset();
}

TRunInterface& TWindowRunFrontEnd::Ui() { return *ui_; }

void TWindowRunFrontEnd::BeforeRun(int Nr, TInteraction interaction, int wait_seconds) {
  ui_->Reset();
  ui_->Quiet = interaction == iaQuiet || interaction == iaQuietError;
  // Every run offers backup, pause and minimize; Nr 0 adds neither the end actions nor the
  // automatic-task option.
  TProgressOptions options = ProgressOptionBit(poBackup) | ProgressOptionBit(poPause) |
                             ProgressOptionBit(poMinimize);
  if (Nr < 0) options |= ProgressOptionBit(poAction);
  if (Nr > 0) options |= ProgressOptionBit(poAutoTask);
  ui_->Options = options;
  window_->ProgramWait = wait_seconds;
  // The saved position is read once per front end; later runs keep wherever the window is now.
  if (!position_read_) {
    // Where the user left the window last time.
    window_->LoadFromIni(TSuiteGlobals::Current().SettingsFileName);
    position_read_ = true;
  }
}

void TWindowRunFrontEnd::AfterRun() {
  // A run without a result display (quiet) leaves the window to its caller.
  if (window_->isVisible()) window_->Terminate();
}

void TWindowRunFrontEnd::Execute(const std::function<void()>& run) { RunOffWindowThread(run); }

bool TWindowRunFrontEnd::CancelAll() const { return ui_->CancelAll(); }

}  // namespace sv
