// Long paths. Windows needs an extended-length prefix on paths of 248 or
// more characters; Linux takes any path up to PATH_MAX (4096 bytes) with
// names up to NAME_MAX (255 bytes) as it is. MakeXlPath is therefore the
// identity: every caller that touches a file by name still passes the name
// through it (directly or through the Xl wrappers of
// foundation/long_path_files.h), so the one place where a name is prepared
// for the system stays one place.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// The path as the system takes it: unchanged (also when empty, relative,
// or already carrying a Windows "\\?\" prefix from stored text).
std::string MakeXlPath(std::string_view path);

// True when the system would refuse the path for its length: PATH_MAX bytes
// or more in all, or a component longer than NAME_MAX bytes. Callers report
// such a path as "Path too long" instead of trying it.
bool PathExceedsLimits(std::string_view path);

}  // namespace sv
