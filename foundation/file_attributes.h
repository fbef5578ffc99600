// The Windows attribute word of files and folders, built from what Linux
// keeps: directory $10 and symbolic link $400 from the entry's type,
// read-only $01 when no write bit is set (setting it clears the write bits,
// clearing it gives the owner write access), hidden $02 for names beginning
// with "." (cannot be set or cleared), and the bits Linux has no place for
// (archive $20, system $04, temporary, offline, not-indexed) in the xattr
// "user.savrin.attrib". Where a file system keeps no xattrs, or a file never
// had them set, the archive bit reads as set: incremental and differential
// runs then copy more, never less.
//
// Windows sets a file's archive bit whenever the file is written; Linux
// leaves the xattr alone. So the record of a file whose archive bit is clear
// also holds the file's state at the moment the bit was cleared:
//   "<attr>"                             archive set, or a folder's bits
//   "<attr>;<mtime_ns>;<size>;<inode>"   a file with archive clear
// <attr> is the decimal word of the stored bits, <mtime_ns> the last-write
// time in nanoseconds since 1970 (signed), <size> the size in bytes, <inode>
// the inode number. A file's archive bit reads as set again as soon as its
// last-write time, size or inode differs from the record (rewritten,
// appended, touched, replaced by a renamed copy, or the record copied along
// to another file), and also when a cleared record holds no such fields
// (older records such as "0", or records written elsewhere): in doubt, the
// file counts as changed. Setting the archive bit drops the fields again.
// The status-change time is not used: writing the xattr changes it. Folders
// keep "<attr>" as it stands: writing into a folder changes its time without
// setting its archive bit, on Windows too. A reader that knows only the
// plain "<attr>" form takes the longer form as no record: archive set.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/file_times.h"

namespace sv {

constexpr uint32_t faReadOnly = 0x01;
constexpr uint32_t faHidden = 0x02;
constexpr uint32_t faSysFile = 0x04;
constexpr uint32_t faVolumeID = 0x08;
constexpr uint32_t faDirectory = 0x10;
constexpr uint32_t faArchive = 0x20;
constexpr uint32_t faNormal = 0x80;
constexpr uint32_t faTemporary = 0x100;
constexpr uint32_t faSymLink = 0x400;
constexpr uint32_t faCompressed = 0x800;
constexpr uint32_t faEncrypted = 0x4000;
constexpr uint32_t faAnyFile = 0x1FF;
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr uint32_t FILE_ATTRIBUTE_OFFLINE = 0x1000;
constexpr uint32_t FILE_ATTRIBUTE_NOT_CONTENT_INDEXED = 0x2000;

// The bits FileSetAttr can store: read-only, hidden, system, archive,
// normal, temporary, offline, not-content-indexed.
constexpr uint32_t kSettableAttributes = 0x31A7;
// The xattr that holds archive, system and the other stored bits.
inline constexpr const char* kAttribXattr = "user.savrin.attrib";

// What Windows' extended attribute query gives: attributes, times, size.
struct TFileAttrData {
  uint32_t dwFileAttributes = 0;
  FILETIME ftCreationTime = 0;
  FILETIME ftLastAccessTime = 0;
  FILETIME ftLastWriteTime = 0;
  int64_t FileSize = 0;
};

// The attribute record of Path (of the link's target with FollowLink).
// 0 or the Windows code (2 missing, 3 a parent missing ...).
int GetFileAttrData(const std::string& Path, TFileAttrData& AttrData, bool FollowLink);
// Copies the three times; Valid true.
void AttrDataToTimestamps(const TFileAttrData& AttrData, TFileTimestamps& Timestamps);
// Size following links; 0 on failure.
int64_t GetFileSize64(const std::string& Path);

// The attribute word, or -1 when the entry cannot be read.
int32_t FileGetAttr(const std::string& Path, bool FollowLink = true);
// Sets the settable bits of Attr (others are ignored). Without FollowLink a
// symbolic link itself carries no attributes on Linux: 0, nothing changes.
// 0 or the Windows code.
int FileSetAttr(const std::string& Path, uint32_t Attr, bool FollowLink = true);
// Reads the attributes (2 when that fails), clears or sets Bits and writes
// only when the value changed.
int ModifyFileAttr(const std::string& Path, uint32_t Bits, bool Clear, bool FollowLink = true);
// Clears the archive bit of a file that was copied, but only while the file
// still has the last-write time and size seen before the copy
// (SeenWriteTime, SeenSize): a file written during the copy keeps its
// archive bit, so the next incremental run copies it again. Folders and
// links are cleared as ModifyFileAttr does. 0 (also when the bit is left
// set because the file changed) or the Windows code.
int ClearArchiveIfUnchanged(const std::string& Path, FILETIME SeenWriteTime, int64_t SeenSize,
                            bool FollowLink = true);

// "rahs" with "-" for each missing bit, "L" appended for a link: ra--, -a--L.
std::string AttrToLetters(int32_t Attr);

}  // namespace sv
