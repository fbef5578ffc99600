// The statistics of source folders (files and bytes their selection takes,
// per file type) counted again before a run: for every ticked folder when
// the task asks to scan before each backup, otherwise for the folders whose
// counts are unknown (a task never run, a replaced source folder).
#pragma once

#include <functional>

#include "backup/run/source_scan.h"
#include "backup/tasks/backup_task_data.h"
#include "backup/tasks/extension_list.h"

namespace sv {

class TBackupForm;
class TBackupRun;

// Counts the folder's files as its selection, sub-folder selection and the
// task's link rules take them: TCount (files seen), ICount/IBytes (selected
// files of backed-up types), ECount/EBytes (selected files of left-out
// types) and the type lists with their counts (rebuilt from scratch when
// the type filter is on). True when done; a missing folder or a stop leaves
// the entry as it was and gives false.
bool ScanSourceDir(TExtensionList& Entry, const TBackupTaskData& Task, const TSelectionContext& Context,
                   const std::function<bool()>& Stopped);

// ScanSourceDir for every folder marked DoUpdate, and with All for every
// ticked one, in list order; a failed scan ends the loop. A scanned folder
// gets SyncCount 0 (its destination is counted again) and DoUpdate false.
void ScanSelectedDirs(TBackupForm& Form, bool All, const TSelectionContext& Context,
                      const std::function<bool()>& Stopped);

// The rescan a run does once its task is loaded.
void RescanBeforeRun(TBackupRun& Run);

}  // namespace sv
