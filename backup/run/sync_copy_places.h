// Where a local synchronisation keeps what it would otherwise delete at the
// destination (the task's "Security copies during synchronization"):
//   sdNone      beside it, a folder as <prefix><name><suffix>
//   sdSubDir    H/<sync folder>/
//   sdSepDir    DestRoot/<sync folder>/<H below DestRoot>/
//   sdRootDir   BaseDir/<sync folder>/<H below BaseDir>/
//   sdRootDrive BaseDir/<first folder below BaseDir>/<sync folder>/<rest>/ (files;
//               folders are placed as with sdRootDir)
// <sync folder> is SyncName: the task's prefix followed by the program's
// SyncSuffix. H is the destination folder the removed item lies in, Rel
// that folder below DestRoot (the destination of the source folder) and
// BaseDir the run's base destination. Paths have no trailing '/'.
#pragma once

#include <string>

#include "foundation/bu_consts.h"

namespace sv {

// The folder that receives a kept file of H.
std::string SyncFileCopyFolder(const TSecSettings& Sec, const std::string& H,
                               const std::string& Rel, const std::string& DestRoot,
                               const std::string& BaseDir, const std::string& SyncName);

// The path a kept folder `Name` of H is moved to; `Suffix` is its
// expanded folder suffix (ExpandSyncDirSuffix).
std::string SyncDirCopyPath(const TSecSettings& Sec, const std::string& H, const std::string& Rel,
                            const std::string& DestRoot, const std::string& BaseDir,
                            const std::string& SyncName, const std::string& Name,
                            const std::string& Suffix);

}  // namespace sv
