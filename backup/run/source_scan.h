// The selection rules of a backup: which files of a source folder pass its
// type list, name filter, attributes, size and date selection. The
// directory backup, the synchronisation and the editor's previews share
// them.
#pragma once

#include <string>

#include "backup/tasks/extension_list.h"
#include "foundation/file_search.h"
#include "foundation/time_period.h"

namespace sv {

// The run-wide inputs of the date test.
struct TSelectionContext {
  TTimePeriod CmdTmPeriod;  // from the command line; Mode tmOff when none
  TDateTime Heute = 0;      // today, taken at the start of the run
  TDateTime LastBackupTime = 0;
  TSelectionContext() { CmdTmPeriod.Mode = tmOff; }
};

// The type of a name: its extension in upper case without the dot, "<ohne>"
// for none; true when the folder's type selection takes it.
bool IsTypeSelected(const std::string& Name, TExtensionList& List, std::string& TypeText);

// Every amInclude attribute set and no amExclude attribute set (archive
// 0x20, read-only 0x01, hidden 0x02, system 0x04).
bool MatchesAttributes(const TAttributes& Mask, uint32_t Attr);

// The size limits of a folder.
bool MatchesSizeLimits(const TSizeLimits& Limits, int64_t Size);

// Name filter, attributes, size and date, in that order. A period given on
// the command line replaces every folder's own; an invalid one (tmError)
// selects nothing.
bool IsFileSelected(const TFileInfo& Info, TExtensionList& List, const TSelectionContext& Context);

// Directory rule: whether the directory `path` (with trailing '/') is
// included, given whether its parent was (IncludeDirs inherits downward).
bool IsDirIncluded(const TExtensionList& List, const std::string& path, bool is_root,
                   bool parent_included);

// What a folder passes to its sub-folders as their parent's inclusion: its
// own, except that the source root in "Tagged only" mode passes on only a
// tag of its own (the root is walked, but that selects nothing below it).
bool InclusionPassedDown(const TExtensionList& List, const std::string& path, bool is_root,
                         bool included);

}  // namespace sv
