// Security copies of what a backup replaces: where a replaced destination
// file goes (renamed beside it or moved into a security folder), how a
// numbered history of copies shifts, how old copies are pruned by age, and
// the numbered versions of a single zip archive. The settings are the
// task's backup security-copy settings (TSecSettings, task key BakSuffix
// and the folder options); the names are those of
// backup/tasks/security_copy_names.h, so restore, verify, clean-up and the
// synchronisation recognise the copies made here.
//
// All routines write their own log lines through the run and never raise.
#pragma once

#include <string>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"

namespace sv {

class TBackupRun;

// The security folder of the destination folder DDir (no trailing '/').
// DestRoot is the destination folder of the source folder being backed
// up, BaseDir the run's base destination, Today the run's date.
//   sdNone      DDir
//   sdSubDir    DDir/<prefix><suffix>
//   sdSepDir    DestRoot/<prefix><suffix>/<DDir below DestRoot>
//   sdRootDir   BaseDir/<prefix><suffix>/<DDir below BaseDir>
//   sdRootDate  BaseDir/<first>/<prefix><suffix>-yyyy-mm-dd/<rest>
//   sdRootDrive BaseDir/<first>/<prefix><suffix>/<rest>
// (<first> is the first component of DDir below BaseDir, <rest> the others.)
std::string SecurityCopyDir(const TSecSettings& Sec, const std::string& DDir,
                            const std::string& DestRoot, const std::string& BaseDir,
                            TDateTime Today);

// The expanded file suffix of a copy: empty when the copies keep their
// names in a folder of their own (empty FileSuffix, DirMode not sdNone);
// the program's BakSuffix for an empty FileSuffix with sdNone; otherwise
// FileSuffix with its date placeholders filled ('#' stays).
std::string SecurityFileSuffix(const TSecSettings& Sec, FILETIME FileTime);

// Moves the destination file that a new copy is about to replace aside as a
// security copy. DName is the destination path without the form extension
// ("report.txt"), EName the file itself ("report.txt.gz"). The history is
// shifted and copies past the age limit removed first. Adds failures to
// Errors (and Warnings). True when the old file is gone from EName (moved,
// or it was not there); false when it still stands (the caller then stores
// the new version under another name).
bool KeepReplacedVersion(TBackupRun& Run, const std::string& DestRoot, const std::string& DName,
                         const std::string& EName, int& Warnings, int& Errors);

// For a destination file that stays up to date: removes its security
// copies that are past the age limit (only with AgeInWeeks > 0 and not for
// dated folders, which are removed as a whole).
void PruneSecurityCopies(TBackupRun& Run, const std::string& DestRoot, const std::string& DName,
                         const std::string& EName);

// Deletes every file of Dir whose name matches Mask and whose last write is
// before Date (local time). Returns the number of failures.
int DeleteOldFiles(TBackupRun& Run, const std::string& Dir, const std::string& Mask,
                   TDateTime Date);

// The folder that holds the dated security folders (sdRootDate) of the
// destination folder DestRoot: BaseDir/<first component of DestRoot below
// BaseDir>, BaseDir itself when DestRoot is the base.
std::string DatedSecurityDirsFolder(const std::string& DestRoot, const std::string& BaseDir);

// Removes the dated security folders "<prefix><suffix>-yyyy-mm-dd" of Folder
// whose date lies before today minus AgeInWeeks weeks; only for dated root
// folders (sdRootDate) with AgeInWeeks above 0. The date is the one right
// after the first '-' of the name; links, files and names without a valid
// date there stay. Returns the number of folders that could not be deleted.
int DeleteAgedSecurityDirs(TBackupRun& Run, const std::string& Folder);

// Version n (1 = the newest) of the kept archive ZipFile: "name.bak01.zip"
// for the suffix "bak#" in its folder, or in the security folder
// <prefix><suffix> beside it when the copies are moved. With MaxHist below
// 2 the one version carries the suffix without a number ("name.bak.zip").
std::string ZipVersionName(const TSecSettings& Sec, const std::string& ZipFile, int n);

// Keeps the existing archive ZipFile (with its parts) as version 01 of a
// numbered history: "name.zip" -> "name.bak01.zip" for the suffix "bak#",
// older versions one number up, those past MaxHist or the age limit
// removed. With MaxHist below 2 the one version carries the suffix without
// a number ("name.bak.zip"). Returns false when the archive could not be
// moved out of the way (it still stands).
bool RotateZipHistory(TBackupRun& Run, const std::string& ZipFile);

}  // namespace sv
