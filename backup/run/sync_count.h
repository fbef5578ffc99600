// How many files the synchronisation of a destination folder will look at:
// the measure of its progress bar, counted once per source folder (while
// its SyncCount is 0) before the first synchronisation walk.
#pragma once

#include <string>

namespace sv {

class TBackupRun;
class TExtensionList;

// Walks DestRoot + RelDir as the synchronisation does (into folders whose
// source exists and, with modes 2 and 3, that the sub-folder selection
// takes) and adds to List.SyncCount the files it would examine: every file
// with mode 1, else those whose source name passes the type test and the
// name filter. Stops with the run.
void CountSyncFiles(TBackupRun& Run, const std::string& SourceRoot, const std::string& DestRoot,
                    TExtensionList& List, const std::string& RelDir);

// Counts a folder that has no count yet and shows the count in the
// progress window ("Found: ...").
void CountSyncFilesOnce(TBackupRun& Run, const std::string& SourceRoot, const std::string& DestRoot,
                        TExtensionList& List);

}  // namespace sv
