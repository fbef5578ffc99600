// The directory backup is TBackupRun::BackupDirectory (backup/run/
// backup_run.h), implemented in directory_backup.cpp: the walk of one
// source folder with the selection rules of source_scan.h, the decision
// whether each file needs a new copy, the pending copy worker and the link
// description files.
#pragma once

#include <string>

#include "backup/run/backup_run.h"
#include "backup/run/copy_decision.h"
#include "backup/tasks/backup_task_data.h"
#include "foundation/file_search.h"

namespace sv {

// The name a source file's copy takes at the destination: the task's case
// change and character replacement applied.
std::string TargetName(const std::string& name, const TBackupTaskData& task);

// What the task says about comparing a file with its copy.
TCopyRules CopyRulesFor(const TBackupTaskData& task, bool use_arch, int dst_ignore, bool compress,
                        bool encrypt);

// What is known of a source file and of its copy `dest_name` (`dest` null
// when there is none).
TCopyFacts CopyFactsFor(const TBackupTaskData& task, const TFileInfo& source,
                        const std::string& dest_name, const TFileInfo* dest, bool compress,
                        bool encrypt);

// A link to a file stands for its target: `info` takes the target's size
// and time. False when the target is missing or no file.
bool FollowFileLink(const std::string& path, TFileInfo& info);

}  // namespace sv
