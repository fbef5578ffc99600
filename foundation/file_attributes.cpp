#include "foundation/file_attributes.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

// Bits kept in the xattr rather than derived from the inode.
constexpr uint32_t kStoredBits =
    faSysFile | faArchive | faTemporary | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr uint32_t kAllWrite = S_IWUSR | S_IWGRP | S_IWOTH;

std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The stored bits of an entry, or the default when it has none (archive for
// files, nothing for folders).
uint32_t StoredBits(const std::string& path, const FileStat& st, bool follow) {
  const uint32_t fallback = st.IsDirectory() ? 0 : faArchive;
  if (st.IsSymlink()) return faArchive;  // links hold no user xattrs
  std::string value;
  if (FileSystem::Current().GetXattr(path, kAttribXattr, follow, &value) != 0) return fallback;
  char* end = nullptr;
  const unsigned long bits = std::strtoul(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0') return fallback;
  return static_cast<uint32_t>(bits) & kStoredBits;
}

uint32_t AttributesOf(const std::string& path, const FileStat& st, bool follow) {
  uint32_t attr = StoredBits(path, st, follow);
  if (st.IsDirectory()) attr |= faDirectory;
  if (st.IsSymlink()) {
    attr |= faSymLink;
    // A link to a folder is a folder too, as a junction is on Windows.
    FileStat target;
    if (FileSystem::Current().Stat(path, true, &target) == 0 && target.IsDirectory())
      attr |= faDirectory;
  }
  if (!st.IsSymlink() && (st.mode & kAllWrite) == 0) attr |= faReadOnly;
  const std::string name = BaseName(path);
  if (name.size() > 1 && name[0] == '.' && name != "..") attr |= faHidden;
  if (attr == 0) attr = faNormal;
  return attr;
}

// Stores the stored bits; the default value removes the xattr again so that
// files the suite never marked carry nothing.
int WriteStoredBits(const std::string& path, const FileStat& st, uint32_t bits, bool follow) {
  FileSystem& fs = FileSystem::Current();
  const uint32_t fallback = st.IsDirectory() ? 0 : faArchive;
  if (bits == fallback) {
    const int r = fs.RemoveXattr(path, kAttribXattr, follow);
    return (r == ERROR_FILE_NOT_FOUND || r == ERROR_NOT_SUPPORTED) ? 0 : r;
  }
  const int r = fs.SetXattr(path, kAttribXattr, std::to_string(bits), follow);
  // Without xattrs the archive bit reads as set anyway; other bits are lost,
  // as they would be on FAT.
  return r == ERROR_NOT_SUPPORTED ? 0 : r;
}

}  // namespace

int GetFileAttrData(const std::string& Path, TFileAttrData& AttrData, bool FollowLink) {
  AttrData = TFileAttrData{};
  FileStat st;
  if (const int r = FileSystem::Current().Stat(Path, FollowLink, &st)) return r;
  AttrData.dwFileAttributes = AttributesOf(Path, st, FollowLink);
  AttrData.ftCreationTime = st.has_btime ? TimespecToFileTime(st.btime) : 0;
  AttrData.ftLastAccessTime = TimespecToFileTime(st.atime);
  AttrData.ftLastWriteTime = TimespecToFileTime(st.mtime);
  // A folder or a link has no data of its own (lstat's size of a link is
  // the length of its target text).
  AttrData.FileSize = (st.IsDirectory() || st.IsSymlink()) ? 0 : static_cast<int64_t>(st.size);
  return 0;
}

void AttrDataToTimestamps(const TFileAttrData& AttrData, TFileTimestamps& Timestamps) {
  Timestamps.CreationTime = AttrData.ftCreationTime;
  Timestamps.LastAccessTime = AttrData.ftLastAccessTime;
  Timestamps.LastWriteTime = AttrData.ftLastWriteTime;
  Timestamps.Valid = true;
}

int64_t GetFileSize64(const std::string& Path) {
  TFileAttrData data;
  return GetFileAttrData(Path, data, true) == 0 ? data.FileSize : 0;
}

int32_t FileGetAttr(const std::string& Path, bool FollowLink) {
  FileStat st;
  if (FileSystem::Current().Stat(Path, FollowLink, &st) != 0) return -1;
  return static_cast<int32_t>(AttributesOf(Path, st, FollowLink));
}

int FileSetAttr(const std::string& Path, uint32_t Attr, bool FollowLink) {
  FileSystem& fs = FileSystem::Current();
  FileStat st;
  if (const int r = fs.Stat(Path, FollowLink, &st)) return r;
  if (st.IsSymlink()) return 0;
  Attr &= kSettableAttributes;
  const uint32_t bits = Attr & kStoredBits;
  const bool read_only = (Attr & faReadOnly) != 0;
  const bool was_read_only = (st.mode & kAllWrite) == 0;
  uint32_t mode = st.mode & 07777;
  if (read_only) mode &= ~kAllWrite;
  else if (was_read_only) mode |= S_IWUSR;

  // Writing an xattr needs write access: store the bits while the entry is
  // still writable, before a read-only mode takes that away.
  if (!was_read_only || !read_only) {
    if (!read_only && mode != (st.mode & 07777))
      if (const int r = fs.Chmod(Path, mode)) return r;
    if (StoredBits(Path, st, FollowLink) != bits)
      if (const int r = WriteStoredBits(Path, st, bits, FollowLink)) return r;
    if (read_only && mode != (st.mode & 07777))
      if (const int r = fs.Chmod(Path, mode)) return r;
    return 0;
  }
  // Read-only before and after: open it up for the xattr only when the bits change.
  if (StoredBits(Path, st, FollowLink) == bits) return 0;
  if (const int r = fs.Chmod(Path, (st.mode & 07777) | S_IWUSR)) return r;
  const int r = WriteStoredBits(Path, st, bits, FollowLink);
  const int back = fs.Chmod(Path, st.mode & 07777);
  return r != 0 ? r : back;
}

int ModifyFileAttr(const std::string& Path, uint32_t Bits, bool Clear, bool FollowLink) {
  const int32_t attr = FileGetAttr(Path, FollowLink);
  if (attr == -1) return ERROR_FILE_NOT_FOUND;
  const uint32_t old_attr = static_cast<uint32_t>(attr);
  const uint32_t new_attr = Clear ? (old_attr & ~Bits) : (old_attr | Bits);
  if (new_attr == old_attr) return 0;
  return FileSetAttr(Path, new_attr, FollowLink);
}

std::string AttrToLetters(int32_t Attr) {
  std::string s = "----";
  if (Attr == -1) return s;
  const uint32_t a = static_cast<uint32_t>(Attr);
  if (a & faReadOnly) s[0] = 'r';
  if (a & faArchive) s[1] = 'a';
  if (a & faHidden) s[2] = 'h';
  if (a & faSysFile) s[3] = 's';
  if (a & faSymLink) s += 'L';
  return s;
}

}  // namespace sv
