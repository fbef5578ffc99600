// What the security-copy dialogs accept as parts of names. A prefix or a
// suffix ends up inside a path the run builds (a folder "<prefix><suffix>"
// in the destination, a file "<name>.<suffix>.<ext>"), so a part that holds
// a path delimiter, or a folder name that is "." or "..", would put copies
// outside the folder they belong in: such parts are refused, never
// silently changed.
#pragma once

#include <string_view>

#include "foundation/bu_consts.h"

namespace sv {

// True when `Name` can be a folder of its own: a non-empty IsValidFileName
// that is not "." or "..".
bool IsValidFolderName(std::string_view Name);

// The checks of "Security copies during synchronization" on OK: the file
// suffix (after an optional leading '+'), the folder suffix and the
// prefix must be valid name parts, and the folder the copies are moved
// into (prefix + the program's SyncSuffix; an empty prefix stands for the
// program's SyncPrefix) a valid folder name when they are moved (Moved).
enum TSyncSuffixCheck { scOk, scBadFileSuffix, scBadDirSuffix, scBadPrefix };
TSyncSuffixCheck CheckSyncSuffixEdits(std::string_view FileSuffix, std::string_view DirSuffix,
                                      std::string_view Prefix, bool Moved);

// The prefix of "Security copies during backups" on OK when the copies
// are moved: a valid name part whose folder (prefix + the program's
// BakSuffix) is a valid folder name.
bool IsValidBakPrefixEdit(std::string_view Prefix);

// Whether the names of a task's security copies as it stands (read from a
// task file that may have been edited by hand) keep every copy inside the
// destination: prefix, folder suffix and file suffix (after a leading '+'
// for synchronisation) are name parts, and a folder the copies move into
// (prefix + folder suffix, with the program's SyncSuffix for
// synchronisation) is a valid folder name.
bool AreSecCopyNamesSafe(const TSecSettings& Sec, bool IsSync);

}  // namespace sv
