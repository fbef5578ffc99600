// The progress window of the runs: while a large file is copied, paused,
// and its result displays after a run with success and after a cancel.
#include <QTimer>

#include "backup/run/forms/progress_window.h"
#include "tests/ui/screenshots/renders.h"
#include "ui/zk_buttons.h"

namespace sv::shots {

namespace {

// FillRunning shows a running backup with a prompt for a file of 3 << 30 = 3,221,225,472 bytes (3
// GiB). The step bar is at 42 and the total bar at 17, and 754 seconds have elapsed. Events are
// processed before UpdateView.
void FillRunning(TZeigFortschritt& w, TProgressOptions options) {
  w.ShowProgress("Backup task: Documents (S)", "Destination:", "/media/anna/Backup/Documents",
                 options, 0, false, false);
  w.SetDestination("/media/anna/Backup 2024/Documents/Photos/2023 Holiday");
  w.UpdatePrompt(ssFile, "is being copied",
                 "/home/anna/Videos/Family/2023 Summer holiday in Norway (full length, 4K).mkv",
                 int64_t(3) << 30);
  w.SetStepProgress(42);
  w.SetTotalProgress(17);
  w.SetTotalAmount("12.4 GiB");
  w.WriteStatus(1, "1,204 files copied");
  w.SetSpeed("48.2 MiB/s");
  w.SetElapsedSeconds(754);
  w.WriteVersion("Savrin 6.0.1", "anna");
  QCoreApplication::processEvents();
  w.UpdateView();
}

// Saves the result display while it waits, then ends the wait.
void SaveResult(Shot& shot, TZeigFortschritt& w, const QString& name, TResultStatus mode,
                const std::string& line1, int wait) {
  // name is copied into the lambda, while shot and w are captured by reference. The timer must be
  // armed before ShowStatus, because ShowStatus is the call that waits.
  QTimer::singleShot(300, [&shot, &w, name] {
    shot.Save(w, name);
    w.CloseStatus();
  });
  // The fifth argument is true for every mode except psOK.
  w.ShowStatus(mode, "Backup completed", line1, " ", mode != psOK, wait);
}

}  // namespace

void RenderProgressWindow(Shot& shot, const TImageLoader& icons) {
  TZeigFortschritt w(nullptr, &icons);
  // Three option bits are combined. poAction is added only for the run saved as
  // "progress-running-actions".
  const TProgressOptions options = ProgressOptionBit(poBackup) | ProgressOptionBit(poPause) |
                                   ProgressOptionBit(poMinimize);
  FillRunning(w, options);
  shot.Save(w, "progress-running");
  // Pause is clicked once for the paused shot and once more to resume before the first result is
  // shown.
  w.btnPause->click();
  w.UpdateView();
  shot.Save(w, "progress-paused");
  w.btnPause->click();
  SaveResult(shot, w, "progress-result-ok", psOK, "1,322 of 1,322 files copied (12.4 GiB of 12.4 GiB)", 0);
  // FillRunning is called again before each later result, so every result display follows a
  // freshly filled running state.
  FillRunning(w, options | ProgressOptionBit(poAction));
  shot.Save(w, "progress-running-actions");
  SaveResult(shot, w, "progress-result-cancel", psCancel,
             "Canceled by user - 204 of 1,322 files copied (3.1 GiB of 12.4 GiB)", 0);
  FillRunning(w, options);
  // Only this result gets a wait of 30; the other two pass 0.
  SaveResult(shot, w, "progress-result-countdown", psWarning,
             "2 warnings during backup - 1,322 of 1,322 files copied (12.4 GiB of 12.4 GiB)", 30);
  w.hide();
}

}  // namespace sv::shots
