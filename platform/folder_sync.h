// Makes the entries of a folder durable: after a file was renamed into a
// folder, the rename itself survives a power loss only once the folder is
// on the disk too.
#pragma once

#include <string>

namespace sv {

// fsync of the folder; 0 or a Windows error code. File systems that cannot
// sync a folder (EINVAL) count as success.
int SyncFolder(const std::string& path);

// True when a sync of the whole file system holding `path` (syncfs) puts the
// data of every file written there on the disk: the local disk file systems.
// A FUSE or network file system may answer it without writing anything, so
// there each file is synced on its own.
bool FileSystemSyncCoversFiles(const std::string& path);

}  // namespace sv
