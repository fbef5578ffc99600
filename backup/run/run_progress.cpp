// What the run does for the progress window while it waits for a worker:
// it passes the user's pause on to the workers and the bytes of the
// transfer on to the step bar. Both run on the run's own thread.
#include "backup/run/backup_run.h"

namespace sv {

void TBackupRun::FollowPause() {
  // A cancel always reaches a held worker: it is let go to end.
  const bool paused = ui_.Paused() && !ui_.Stopped();
  if (paused == PauseApplied) return;
  PauseApplied = paused;
  for (TInFlightCopy& copy : InFlight)
    if (copy.Worker) copy.Worker->SetPaused(paused);
}

void TBackupRun::ReportStep(const TStepBytes& Bytes) {
  const int percent = Bytes.Percent();
  if (percent >= 0) ui_.SetStepProgress(percent);
}

}  // namespace sv
