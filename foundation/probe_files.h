// Probe files: what a destination's file system does is found by trying it
// with a small hidden file that is removed at once, rather than by the file
// system's name (FUSE and network mounts do not say what they hold).
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace sv {

// Creates `path` exclusively (mode 0600, never through a link) for writing.
// 0 or a Windows error code.
int CreateProbeFile(const std::string& path, std::unique_ptr<FileHandle>* out);
// A fresh name (without folder) for a probe file: ".<stem>.svtmp-" and 8
// random letters or digits, the pattern of the backup run's temporary
// copies, so that the next run removes a probe a killed run left behind.
std::string ProbeFileName(const std::string& stem);

// True when the folder tells names apart only by case (vfat, exfat, a
// case-folding FUSE or network file system): a probe file is looked up under
// its name in other case. False when it keeps case apart or when no probe
// file could be created there.
bool FolderFoldsCase(const std::string& folder);

}  // namespace sv
