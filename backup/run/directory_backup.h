// The directory backup is TBackupRun::BackupDirectory (backup/run/
// backup_run.h), implemented in directory_backup.cpp: the walk of one
// source folder with the selection rules of source_scan.h, the decision
// whether each file needs a new copy, the pending copy worker and the link
// description files.
#pragma once

#include "backup/run/backup_run.h"

namespace sv {

// The name a source file's copy takes at the destination: the task's case
// change and character replacement applied.
std::string TargetName(const std::string& name, const TBackupTaskData& task);

}  // namespace sv
