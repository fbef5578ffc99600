// Links in a destination tree. A backup writes below its destination folder
// only through folders it made: a symbolic link planted there (to /etc, to
// another user's files) must not lead its copies, clearing or
// synchronisation elsewhere. The destination folder itself, as the task
// names it, may be a link: the user chose it.
#pragma once

#include <string>

namespace sv {

// The first folder of `path` strictly below `base` (compared as text, both
// absolute) that is a symbolic link; "" when there is none, when a part does
// not exist yet, or when `path` does not lie below `base`.
std::string FindDestinationLink(const std::string& base, const std::string& path);

// The entry itself is a symbolic link (not followed).
bool IsSymbolicLink(const std::string& path);

// The error line for a destination folder that is a link.
std::string DestinationLinkText(const std::string& link);

}  // namespace sv
