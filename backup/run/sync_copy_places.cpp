/*
 * Works out the folder or path where a synchronisation puts its copy of a file or folder, chosen
 * by the security settings' DirMode. In sdNone the copy stays in the file's own folder (H). In
 * sdSubDir it goes to a SyncName folder inside H. In sdSepDir it goes to a separate tree under
 * DestRoot, at the relative path Rel. Every other mode uses a SyncName folder below BaseDir. Both
 * functions share Join and BelowBase; the folder variant also appends Name + Suffix, with
 * DirPrefix in front in sdNone.
 */
#include "backup/run/sync_copy_places.h"

#include "foundation/path_utils.h"

namespace sv {

namespace {

std::string Join(const std::string& a, const std::string& b) {
  // An empty `b` gives `a` alone without its trailing delimiter.
  if (b.empty()) return RemovePathDelimiters(a);
  return AddPathDelimiter(a) + b;
}

// H below BaseDir ("" for the base itself).
std::string BelowBase(const std::string& H, const std::string& BaseDir) {
  const std::string base = RemovePathDelimiters(BaseDir);
  // Assumes H begins with the base plus one delimiter. Example: base "/dst", H "/dst/a/b" gives
  // "a/b"; H equal to the base gives "".
  return H.size() > base.size() ? H.substr(base.size() + 1) : std::string();
}

}  // namespace

std::string SyncFileCopyFolder(const TSecSettings& Sec, const std::string& H,
                               const std::string& Rel, const std::string& DestRoot,
                               const std::string& BaseDir, const std::string& SyncName) {
  switch (Sec.DirMode) {
    case sdNone: return H;
    case sdSubDir: return Join(H, SyncName);
    case sdSepDir: return Join(Join(DestRoot, SyncName), Rel);
    default: break;
  }
  const std::string base = RemovePathDelimiters(BaseDir);
  const std::string below = BelowBase(H, BaseDir);
  if (Sec.DirMode == sdRootDrive) {
    // Example: base "/dst", H "/dst/a/b", SyncName "S" gives "/dst/a/S/b"; H "/dst/a" gives
    // "/dst/a/S".
    const size_t slash = below.find('/');
    return Join(Join(Join(base, below.substr(0, slash)), SyncName),
                slash == std::string::npos ? std::string() : below.substr(slash + 1));
  }
  // Example: base "/dst", H "/dst/a/b", SyncName "S" gives "/dst/S/a/b".
  return Join(Join(base, SyncName), below);
}

std::string SyncDirCopyPath(const TSecSettings& Sec, const std::string& H, const std::string& Rel,
                            const std::string& DestRoot, const std::string& BaseDir,
                            const std::string& SyncName, const std::string& Name,
                            const std::string& Suffix) {
  switch (Sec.DirMode) {
    case sdNone: return Join(H, Sec.DirPrefix + Name + Suffix);
    case sdSubDir: return Join(Join(H, SyncName), Name + Suffix);
    case sdSepDir: return Join(Join(Join(DestRoot, SyncName), Rel), Name + Suffix);
    default: break;
  }
  return Join(Join(Join(RemovePathDelimiters(BaseDir), SyncName), BelowBase(H, BaseDir)),
              Name + Suffix);
}

}  // namespace sv
