// A backup task started by hand (the editor's "Start", a named task file):
// the questions before the run, then the run in the interactive mode for
// as long as the user asks to repeat it.
#pragma once

#include <string>

#include "backup/run/backup_run.h"

namespace sv {

// Loads ATaskName into the run's form; for a task that writes one zip
// archive, asks whether to write to an FTP server's archive or to replace
// an archive of that name that is already there (unless security copies
// during the backup keep it). A No stops the start: brError, nothing run.
// Otherwise runs the task (schedule number -1: the user may choose an end
// action) until a result other than brRepeat.
TBuResult StartDirectBackup(TBackupRun& Run, const std::string& ATaskName);

}  // namespace sv
