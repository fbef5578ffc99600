// Moving file types of a source folder between its two type lists
// ("Include" and "Exclude") without scanning the disk again: each type
// carries the counts of its selected files, so the folder's totals
// (ICount/IBytes, ECount/EBytes) move with it.
#pragma once

#include <vector>

#include "backup/tasks/extension_list.h"

namespace sv {

// Deletes one type and renumbers the Index of the types after it.
void DeleteTypeEntry(TExtTypeList& List, int Position);

// Moves the types at `Positions` of one list to the end of the other
// (ToInclude: from Exclude to Include), highest position first, with their
// counts. Returns the position the last moved type got in its new list, -1
// when nothing moved (positions out of range are ignored).
int MoveTypes(TExtensionList& Entry, bool ToInclude, std::vector<int> Positions);

// Every type of one list into the other; the emptied list's totals are 0.
void MoveAllTypes(TExtensionList& Entry, bool ToInclude);

}  // namespace sv
