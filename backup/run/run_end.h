// The end of a backup run is TBackupRun::EndOfRun (backup/run/
// backup_run.h), implemented in run_end.cpp: releasing the shadow copy,
// the final state, the program after the backup with its conditions, the
// result window, the summary lines, the counters put back after a failed
// run, and the mail report (through TRunMailReport).
#pragma once

#include "backup/run/backup_run.h"

namespace sv {

// Whether the program after the backup runs for a final state: ErrorLevel
// bit 0 skips it after states 2 and 5, bit 1 after other failures, bit 2
// after a successful run that copied nothing.
bool PostCommandRuns(int ErrorLevel, int FinalState, int CopiedFiles);

}  // namespace sv
