// Sub-folder filters of a source folder: the patterns of its DirMask tag
// every sub-folder whose name (or, for a pattern holding a path delimiter,
// whose whole path) matches. The tags go into SubDirList marked ByFilter,
// so that the walk of a backup, its synchronisation and the scans read one
// list; they are never stored in the task file and are made again from
// DirMask whenever the task is loaded.
#pragma once

#include <memory>
#include <string>

#include "backup/tasks/extension_list.h"
#include "foundation/text_filter.h"

namespace sv {

// The name filter of one sub-folder pattern: a pattern starting with "#"
// is a regular expression when it has at least two characters and the
// second is not "#" (the expression is the text after the "#"); "##..."
// is the plain pattern "#..."; anything else is a wildcard mask. Null for
// an empty pattern or one the filter refuses.
std::unique_ptr<TTextFilter> MakeDirMaskFilter(const std::string& Pattern);

// Tags (Apply) or untags the sub-folders of `Folder` (full path) that match
// `Filter`. A matched folder is not searched further; a folder that is a
// link is never searched. The filter sees the folder's name, or its whole
// path without the trailing '/' when `MatchPath` is set.
void ApplyDirMask(const std::string& Folder, TSubDirList& Tags, TTextFilter& Filter, bool MatchPath,
                  bool Apply);

// Every pattern of the entry's DirMask applied to (or removed from) its
// SubDirList; invalid patterns are skipped silently.
void ApplyDirMasks(TExtensionList& Entry, bool Apply);

}  // namespace sv
