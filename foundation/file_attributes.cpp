#include "foundation/file_attributes.h"

#include <sys/stat.h>

#include <cerrno>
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

// The file's state as the record keeps it: last-write time in nanoseconds
// since 1970, size and inode, "<mtime_ns>;<size>;<inode>". Empty when the
// time does not fit: the record then holds no stamp and the archive bit
// reads as set.
std::string FileStamp(const FileStat& st) {
  int64_t ns = 0;
  if (__builtin_mul_overflow(static_cast<int64_t>(st.mtime.tv_sec), int64_t{1000000000}, &ns) ||
      __builtin_add_overflow(ns, static_cast<int64_t>(st.mtime.tv_nsec), &ns))
    return std::string();
  return std::to_string(ns) + ';' + std::to_string(st.size) + ';' + std::to_string(st.ino);
}

// The record to store for Bits, or empty for the default (no record at all).
std::string RecordFor(const FileStat& st, uint32_t bits) {
  const uint32_t fallback = st.IsDirectory() ? 0 : faArchive;
  if (bits == fallback) return std::string();
  std::string record = std::to_string(bits);
  if (!st.IsDirectory() && (bits & faArchive) == 0) {
    const std::string stamp = FileStamp(st);
    // Without a stamp a cleared archive bit could never read as clear: store
    // the other bits and leave archive set rather than claim what we cannot
    // check.
    if (stamp.empty()) return bits == 0 ? std::string() : std::to_string(bits | faArchive);
    record += ';' + stamp;
  }
  return record;
}

// The stored bits of an entry, or the default when it has none (archive for
// files, nothing for folders). A file's cleared archive bit stands only while
// the record's stamp matches the file; a record without one, with one that
// does not parse, or from another file reads as archive set.
uint32_t StoredBits(const std::string& path, const FileStat& st, bool follow) {
  const uint32_t fallback = st.IsDirectory() ? 0 : faArchive;
  if (st.IsSymlink()) return faArchive;  // links hold no user xattrs
  std::string value;
  if (FileSystem::Current().GetXattr(path, kAttribXattr, follow, &value) != 0) return fallback;
  const size_t semi = value.find(';');
  const std::string word = value.substr(0, semi);
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return fallback;
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = std::strtoull(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return fallback;
  uint32_t bits = static_cast<uint32_t>(parsed) & kStoredBits;
  // Folders keep their bits as they stand: writing into a folder changes
  // its time without setting its archive bit, on Windows too.
  if (st.IsDirectory()) return bits;
  if ((bits & faArchive) == 0) {
    const std::string stamp = FileStamp(st);
    if (stamp.empty() || semi == std::string::npos || value.compare(semi + 1, std::string::npos, stamp) != 0)
      bits |= faArchive;
  }
  return bits;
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

// Stores the record of Bits; the default value removes the xattr again so
// that files the suite never marked carry nothing.
int WriteStoredBits(const std::string& path, const FileStat& st, uint32_t bits, bool follow) {
  FileSystem& fs = FileSystem::Current();
  const std::string record = RecordFor(st, bits);
  if (record.empty()) {
    const int r = fs.RemoveXattr(path, kAttribXattr, follow);
    return (r == ERROR_FILE_NOT_FOUND || r == ERROR_NOT_SUPPORTED) ? 0 : r;
  }
  const int r = fs.SetXattr(path, kAttribXattr, record, follow);
  // Without xattrs the archive bit reads as set anyway; other bits are lost,
  // as they would be on FAT.
  return r == ERROR_NOT_SUPPORTED ? 0 : r;
}

// Whether the stored record differs from the one Bits would store (a stale
// stamp counts: clearing the archive bit again renews it).
bool RecordDiffers(const std::string& path, const FileStat& st, uint32_t bits, bool follow) {
  std::string value;
  const bool present = FileSystem::Current().GetXattr(path, kAttribXattr, follow, &value) == 0;
  const std::string record = RecordFor(st, bits);
  return record.empty() ? present : (!present || value != record);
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

namespace {

// FileSetAttr on an entry already looked at: the record takes the state of
// st, so any change after that look reads as archive again.
int SetAttrOf(const std::string& Path, const FileStat& st, uint32_t Attr, bool FollowLink) {
  FileSystem& fs = FileSystem::Current();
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
    if (RecordDiffers(Path, st, bits, FollowLink))
      if (const int r = WriteStoredBits(Path, st, bits, FollowLink)) return r;
    if (read_only && mode != (st.mode & 07777))
      if (const int r = fs.Chmod(Path, mode)) return r;
    return 0;
  }
  // Read-only before and after: open it up for the xattr only when the bits change.
  if (!RecordDiffers(Path, st, bits, FollowLink)) return 0;
  if (const int r = fs.Chmod(Path, (st.mode & 07777) | S_IWUSR)) return r;
  const int r = WriteStoredBits(Path, st, bits, FollowLink);
  const int back = fs.Chmod(Path, st.mode & 07777);
  return r != 0 ? r : back;
}

}  // namespace

int FileSetAttr(const std::string& Path, uint32_t Attr, bool FollowLink) {
  FileStat st;
  if (const int r = FileSystem::Current().Stat(Path, FollowLink, &st)) return r;
  return SetAttrOf(Path, st, Attr, FollowLink);
}

int ClearArchiveIfUnchanged(const std::string& Path, FILETIME SeenWriteTime, int64_t SeenSize,
                            bool FollowLink) {
  FileStat st;
  if (const int r = FileSystem::Current().Stat(Path, FollowLink, &st)) return r;
  const uint32_t attr = AttributesOf(Path, st, FollowLink);
  if ((attr & faArchive) == 0) return 0;
  if (!st.IsDirectory() && !st.IsSymlink() &&
      (TimespecToFileTime(st.mtime) != SeenWriteTime || static_cast<int64_t>(st.size) != SeenSize))
    return 0;  // written since it was read: it must be copied again
  return SetAttrOf(Path, st, attr & ~faArchive, FollowLink);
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
