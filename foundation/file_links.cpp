/*
 * Maps Windows link queries and junction creation onto symbolic links. Links are recognised with a
 * stat that does not follow them, and targets are resolved through RealPath. The link kind is read
 * from the reparse tag that FindFirst puts in dwReserved0. CreateJunction checks both the folder
 * and the target before it removes anything, and puts an emptied folder back if the link cannot be
 * made.
 */
#include "foundation/file_links.h"

#include <filesystem>

#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/file_utils.h"
#include "foundation/path_utils.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

// Stat without following, so a link counts even when its target is missing.
bool IsLink(const std::string& path) {
  FileStat st;
  return FileSystem::Current().Stat(path, false, &st) == 0 && st.IsSymlink();
}

}  // namespace

bool GetLinkTarget(const std::string& Path, std::string& Target) {
  const std::string path = RemovePathDelimiters(Path);
  if (!IsLink(path)) return false;
  std::string resolved;
  // RealPath resolves every link in the chain; a broken link fails here, and Target is left as it
  // was.
  if (FileSystem::Current().RealPath(path, &resolved) != 0) return false;
  Target = resolved;
  return true;
}

bool GetLinkTargetOrEmpty(const std::string& Path, std::string& Target) {
  if (GetLinkTarget(Path, Target)) return true;
  Target.clear();
  return false;
}

TReparseType GetReparseType(const std::string& Path) {
  TSearchRec rec;
  const int r = FindFirst(RemovePathDelimiters(Path), static_cast<int32_t>(faAnyFile), rec);
  FindClose(rec);
  if (r != 0 || !(rec.FindData.dwFileAttributes & faSymLink)) return rtNone;
  const uint32_t tag = rec.FindData.dwReserved0;
  if (tag == kJunctionReparseTag) return rtJunction;
  if (tag == kSymlinkReparseTag) return rtSymbolic;
  if ((tag & 0x9000001A) == 0x9000001A) return rtCloud;
  return rtOther;
}

bool GetReparseInfo(const std::string& Path, int32_t Attr, std::string& Target, TReparseType& Kind) {
  Target.clear();
  Kind = rtNone;
  // Kind and Target are reset first, so a false return never carries earlier values.
  if (!IsAttrReparsePoint(Attr)) return false;
  const std::string path = RemovePathDelimiters(Path);
  Kind = GetReparseType(path);
  GetLinkTargetOrEmpty(path, Target);
  // Target may be filled even when false is returned, for a link of another kind.
  return Kind == rtJunction || Kind == rtSymbolic;
}

bool IsDirLink(const std::string& Path, int32_t Attr, std::string& Target) {
  TReparseType kind;
  return GetReparseInfo(Path, Attr, Target, kind);
}

bool IsAttrReparsePoint(int32_t Attr) {
  return Attr != -1 && (static_cast<uint32_t>(Attr) & faSymLink) != 0;
}

bool IsReparsePoint(const std::string& Path) { return IsLink(RemovePathDelimiters(Path)); }

int CreateJunction(const std::string& Folder, const std::string& Target) {
  FileSystem& fs = FileSystem::Current();
  const std::string folder = RemovePathDelimiters(Folder);
  if (folder.empty()) return ERROR_PATH_NOT_FOUND;
  FileStat st;
  const bool exists = fs.Stat(folder, true, &st) == 0;
  // A link to a folder passes the following stat as a directory, hence the separate IsLink test.
  if (exists && (!st.IsDirectory() || IsLink(folder) || !IsDirEmpty(folder)))
    return ERROR_DIR_NOT_EMPTY;

  std::string target;
  if (Target.rfind("\\??\\", 0) == 0) {
    target = Target.substr(4);
  } else {
    std::error_code ec;
    if (!Target.empty()) target = std::filesystem::absolute(Target, ec).lexically_normal().string();
    if (ec) target.clear();
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    FileStat target_stat;
    // A junction to nothing is no junction: say so, rather than report
    // success and leave an empty folder behind.
    if (target.empty() || fs.Stat(target, true, &target_stat) != 0 || !target_stat.IsDirectory())
      return ERROR_PATH_NOT_FOUND;
  }
  if (target.empty()) return ERROR_PATH_NOT_FOUND;

  if (exists) {
    if (const int r = fs.RemoveDir(folder)) return r;
  } else {
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !ForceDirectories(folder.substr(0, slash)))
      return ERROR_PATH_NOT_FOUND;
  }
  const int r = fs.CreateSymlink(target, folder);
  // The restore's result is ignored, so the link error is what is returned.
  if (r != 0 && exists) fs.MakeDir(folder, st.mode & 07777);  // put the empty folder back
  return r;
}

}  // namespace sv
