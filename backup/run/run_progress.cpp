// What the run does for the progress window while it waits for a worker:
// it passes the user's pause on to the workers and the bytes of the
// transfer on to the step bar. Both run on the run's own thread.
#include "backup/run/backup_run.h"

#include "platform/time_source.h"

namespace sv {

void TBackupRun::FollowPause() {
  // A cancel always reaches a held worker: it is let go to end.
  const bool paused = ui_.Paused() && !ui_.Stopped();
  const bool changed = paused != PauseApplied;
  if (!paused && !changed) return;
  PauseApplied = paused;
  // A held copy is not late: the time-out watch of every copy on its way
  // counts from the end of the pause, not only that of the oldest.
  const int64_t now = static_cast<int64_t>(TimeSource::Current().TickCount());
  for (TInFlightCopy& copy : InFlight) {
    copy.Tick->store(now);
    if (changed && copy.Worker) copy.Worker->SetPaused(paused);
  }
}

void TBackupRun::ReportStep(const TStepBytes& Bytes) {
  const int percent = Bytes.Percent();
  if (percent >= 0) ui_.SetStepProgress(percent);
}

}  // namespace sv
