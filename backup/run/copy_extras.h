// What a copy of the backup run takes from its source besides data, mode
// and times, when the task asks for it: the named streams (the `user.*`
// xattrs), the document summary (none on Linux: nothing to do) and the
// access rights (the POSIX ACL xattrs and, as root, owner and group).
#pragma once

#include <string>

#include "backup/run/run_log.h"
#include "backup/tasks/backup_task_data.h"
#include "foundation/bu_consts.h"

namespace sv {

// Copies what the task's options ask for from `source` to `copy`. Each
// failure is a warning line (549 streams, 528 summary, 531 permissions)
// naming `copy`; the copied items are listed in the "Options:" line (level
// 3). True when nothing failed. Permissions and streams are taken only
// from a file system that can hold them (not FAT or exFAT).
bool CopyFileExtras(const TBackupTaskData& task, TFileSystem source_type, const std::string& source,
                    const std::string& copy, TRunLog& log);

// The access rights of a destination folder (its ACLs, default ACL too,
// and as root owner and group) from its source folder, when the task copies
// permissions; a failure is the warning 531 naming `dest`. True when
// nothing failed.
bool CopyFolderPermissions(const TBackupTaskData& task, TFileSystem source_type, const std::string& source,
                           const std::string& dest, TRunLog& log);

}  // namespace sv
