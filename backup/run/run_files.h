// Small whole-file and folder helpers of the backup run, all through the
// platform file system (platform/file_system.h), so tests can make each of
// them fail.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace sv {

// Writes `content` as the whole file `path` (created or truncated; a link of
// that name is refused, never written through). 0 or the Windows code.
int WriteWholeFile(const std::string& path, const std::string& content);

// Reads at most `limit` bytes of `path` into `content`. 0 or the Windows code.
int ReadFileStart(const std::string& path, size_t limit, std::string& content);

// The entries of a folder of the given kind (links are of their own kind,
// never followed). 0 or the Windows code.
int ListFolder(const std::string& path, DirEntry::Kind kind, std::vector<std::string>& names);

}  // namespace sv
