// Synchronisation of a local backup destination with its source folder:
// removes what no longer corresponds to a selected source file, turning it
// into a synchronisation security copy, moving it to the Trash or deleting
// it, as the task says.
//
// Modes (task key SyncMode): 1 every destination file without a source
// goes; 2 only orphans among the files the selection takes; 3 orphans and
// files the name and type selection does not take. Files that still exist
// at the source and were only left out by the date, size or attribute
// selection of this run are never removed.
//
// Never touched: "$TimeStamp.svu", "VssBackupDoc.xml", "*.svlink" link
// descriptions, and the folders of backup and synchronisation security
// copies. A source sub-folder that exists but cannot be read (permission
// denied, lost share) is not a deleted folder: its backup stays.
#pragma once

#include <string>

namespace sv {

class TBackupRun;
class TExtensionList;

// The walk over DestRoot + RelDir. Examined and Removed grow by the files
// looked at and removed; Failures by the deletes, moves and renames that
// failed. AllOrphans: the source of this folder is gone. Included: the
// folder is selected (IncludeDirs). True when nothing failed.
bool SyncLocalDir(TBackupRun& Run, const std::string& SourceRoot, const std::string& DestRoot,
                  TExtensionList& List, int& Examined, int& Removed, int& Failures,
                  bool AllOrphans, bool Included, const std::string& RelDir);

// Whether the source folder of a synchronisation can be read. When not, the
// failure is reported (window when Interactive and the task does not skip
// such folders, mail, log), counts as an error of the run and sets
// SyncErrors: an unreadable source is no deleted source, nothing may go.
bool SyncSourceReadable(TBackupRun& Run, const std::string& SourceDir, bool Interactive);

// Synchronises one source folder's destination folder for the run: the
// "Synchronize" lines, the count of the folder, the walk, its status line.
// Every failure counts as an error of the run (Totals.Errors) and sets
// SyncErrors, so such a run never ends "OK". An unreachable source folder
// is an error and nothing is removed. Returns true when nothing failed.
bool RunLocalSync(TBackupRun& Run, TExtensionList& List, const std::string& SourceDir,
                  const std::string& DestDir, bool Interactive);

}  // namespace sv
