// The examples the security-copy dialogs show while the user edits them:
// where a run would keep the older version of a sample file, or a file and
// a folder that synchronisation removes, computed with the routines the
// run names and places its copies with (security_copies.h,
// sync_copy_places.h, sync_copy_names.h). The sample is the file
// "report 2020.docx" and the folder "Old letters" in the destination
// folder "Documents/Letters" of a task whose source folder is backed up to
// "Documents"; paths are given below the destination.
#pragma once

#include <string>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"

namespace sv {

inline constexpr const char* kSampleCopyFolder = "Documents/Letters";
inline constexpr const char* kSampleCopyFile = "report 2020.docx";
inline constexpr const char* kSampleCopyDir = "Old letters";

// The newest backup copy of the sample file (copy number 1 of a history),
// its time stamp FileTime; "%bdate%" and "%btime%" from the suite's clock.
std::string BakCopyExample(const TSecSettings& BakSec, FILETIME FileTime);
// The newest kept version of the archive "Backup.zip" of a task that
// writes one zip archive into the destination.
std::string ZipCopyExample(const TSecSettings& BakSec);
// The copy synchronisation keeps of the sample file.
std::string SyncFileCopyExample(const TSecSettings& SyncSec, FILETIME FileTime);
// The copy synchronisation keeps of the sample folder.
std::string SyncDirCopyExample(const TSecSettings& SyncSec, FILETIME FileTime);

}  // namespace sv
