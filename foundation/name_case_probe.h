// Whether a folder's file system tells names apart only by case (vfat, exfat,
// a FUSE or network file system that folds case), found by trying it rather
// than by the file system's name: a probe file is created in the folder and
// looked up under its name in other case.
#pragma once

#include <string>

namespace sv {

// True when the folder folds case; false when it keeps case apart or when
// no probe file could be created there.
bool FolderFoldsCase(const std::string& folder);

}  // namespace sv
