// Makes the entries of a folder durable: after a file was renamed into a
// folder, the rename itself survives a power loss only once the folder is
// on the disk too.
#pragma once

#include <string>

namespace sv {

// fsync of the folder; 0 or a Windows error code. File systems that cannot
// sync a folder (EINVAL) count as success.
int SyncFolder(const std::string& path);

}  // namespace sv
