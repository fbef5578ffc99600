// Destination folders, backup modes and zip names of the backup run are
// methods of TBackupRun (backup/run/backup_run.h), implemented in
// dest_folders.cpp: MakeZipName, ReplaceModePlaceholder,
// IsNotInEarlierSource, HoldsOnlyTimeStamp, the time-stamp file
// "$TimeStamp.svu" (8 bytes: the start time as a TDateTime), the folder of
// each source folder by the layout, clearing and the end-of-folder work.
#pragma once

#include <string>
#include <vector>

#include "backup/run/backup_run.h"

namespace sv {

// The time-stamp file of a backup destination.
inline constexpr const char* kTimeStampFile = "$TimeStamp.svu";

// The warnings of the log for copy options the source's file system cannot
// serve (streams, document summaries, permissions).
std::vector<std::string> SourceFileSystemWarnings(const TBackupTaskData& task, TFileSystem source);

// After a destination folder was cleared before the backup: the mail and
// log lines of the `Deleted` files gone from `Dir` (as shown); nothing when
// none went.
void ReportClearedContents(TBackupRun& Run, const std::string& Dir, int Deleted);

}  // namespace sv
