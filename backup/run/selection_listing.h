// The list of what a source folder's selection takes (or leaves out), for
// the editor's previews. One line per folder and file:
//   "*<folder>"  a folder of the selection (Count: files listed in it)
//   "#<folder>"  a folder the sub-folder selection leaves out
//   " <name>|<yyyy-mm-dd hh:nn:ss>|<size>"  a file
// Folders are given relative to the source folder ("" for the folder
// itself, else with a trailing '/'), or in full with FullPaths.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backup/run/source_scan.h"
#include "backup/tasks/backup_task_data.h"
#include "backup/tasks/extension_list.h"

namespace sv {

struct TSelectionLine {
  std::string Text;
  int64_t Count = 0;
};

struct TSelectionListing {
  std::vector<TSelectionLine> Lines;
  int64_t Files = 0;  // files listed
  int64_t Bytes = 0;  // their size
};

// Walks the entry's folder as the scan does (sub-folder tags, walking mode,
// links by the task's rule). Excluded: the files of the taken folders that
// the type or file selection leaves out, instead of those it takes. False
// when the folder is missing or `Stopped` said so.
bool ListSelection(TExtensionList& Entry, const TBackupTaskData& Task,
                   const TSelectionContext& Context, bool Excluded, bool FullPaths,
                   TSelectionListing& Out, const std::function<bool()>& Stopped = nullptr);

// A second look at a file the selection takes: `RelDir` is its folder below
// the source folder ("" or with a trailing '/'), `Info` as the walk found
// it (a link's own data), `Type` its type text.
using TListingJudge = std::function<bool(const std::string& RelDir, const std::string& Path,
                                         const TFileInfo& Info, const std::string& Type)>;

// As above, but only the files the selection takes are looked at, and a
// file is listed when the judge says yes (with `Excluded`: says no).
bool ListJudgedSelection(TExtensionList& Entry, const TBackupTaskData& Task,
                         const TSelectionContext& Context, const TListingJudge& Judge,
                         bool Excluded, bool FullPaths, TSelectionListing& Out,
                         const std::function<bool()>& Stopped = nullptr);

}  // namespace sv
