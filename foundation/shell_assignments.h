// The KEY=value lines of shell-assignment files ("/etc/os-release",
// "user-dirs.dirs"). How a value is unquoted differs between those formats,
// so the raw value is handed over as written.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sv {

// Reads `file` and returns each assignment line as (key, raw value), both
// trimmed, in file order; blank lines, comment lines ('#') and lines without
// '=' are left out. False (and `out` empty) when the file cannot be opened.
bool ReadShellAssignments(const std::string& file,
                          std::vector<std::pair<std::string, std::string>>* out);

}  // namespace sv
