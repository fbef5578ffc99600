/*
 * Wraps the file layer so that every path argument passes through MakeXlPath before
 * FileSystem::Current() or a plain routine sees it. Most wrappers return the plain routine's
 * result unchanged. A few add rules of their own: a linked folder is removed as a link, read-only
 * files are refused on delete, a move onto an existing name is refused, and drive and mount roots
 * are skipped when folder times are set. Existence tests share one Stat helper with a follow flag,
 * so any Stat failure reads as absent.
 */
#include "foundation/long_path_files.h"

#include <sys/stat.h>

#include "foundation/file_attributes.h"
#include "foundation/file_copy.h"
#include "foundation/file_links.h"
#include "foundation/file_security.h"
#include "foundation/file_utils.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

// True only when Stat returns 0; any error, not just a missing entry, counts as failure, and st is
// meaningful only on success.
bool StatOk(const std::string& path, bool follow, FileStat& st) {
  return FileSystem::Current().Stat(path, follow, &st) == 0;
}

}  // namespace

bool XlForceDirectories(const std::string& Path) { return ForceDirectories(MakeXlPath(Path)); }

int XlRemoveDirectory(const std::string& Path) {
  // Trailing delimiters are stripped so that "dir/" names the link itself and not the folder it
  // points to.
  const std::string path = RemovePathDelimiters(MakeXlPath(Path));
  FileStat st;
  // A link is checked twice: unfollowed to see that it is a link, then followed to see whether its
  // target is a folder. A link to a file or a dangling link yields ERROR_DIRECTORY. A link to a
  // folder is unlinked and the target is left in place.
  if (StatOk(path, false, st) && st.IsSymlink()) {
    FileStat target;
    if (!StatOk(path, true, target) || !target.IsDirectory()) return ERROR_DIRECTORY;
    return FileSystem::Current().RemoveFile(path);
  }
  return FileSystem::Current().RemoveDir(path);
}

int XlRemoveDirectoryEx(const std::string& Path, bool ClearReadOnly) {
  // The read-only bit is cleared on the entry itself, not through a link, because FollowLink is
  // false.
  if (ClearReadOnly)
    if (const int r = XlChangeFileAttr(Path, faReadOnly, true, false)) return r;
  return XlRemoveDirectory(Path);
}

bool XlDirectoryExists(const std::string& Path, bool FollowLink) {
  FileStat st;
  // Stripping delimiters keeps FollowLink false meaningful for a link given as "link/".
  return StatOk(RemovePathDelimiters(MakeXlPath(Path)), FollowLink, st) && st.IsDirectory();
}

bool XlIsEmptyDirectory(const std::string& Path) { return IsDirEmpty(MakeXlPath(Path)); }

bool XlFileExists(const std::string& Path, bool FollowLink) {
  FileStat st;
  // Anything that is not a folder counts, such as links, devices and sockets. With FollowLink
  // false, a link to a folder also counts as a file.
  return StatOk(MakeXlPath(Path), FollowLink, st) && !st.IsDirectory();
}

bool XlPathNotFound(const std::string& Path) { return PathNotFound(MakeXlPath(Path)); }

int XlDeleteFile(const std::string& Path, bool ClearReadOnly) {
  const std::string path = MakeXlPath(Path);
  if (ClearReadOnly) {
    if (const int r = XlChangeFileAttr(path, faReadOnly, true, false)) return r;
  } else {
    // Attributes are read without following links. A result of -1 means they could not be read,
    // and RemoveFile then decides. A read-only folder entry is not refused here.
    const int32_t attr = FileGetAttr(path, false);
    if (attr != -1 && (attr & static_cast<int32_t>(faReadOnly)) &&
        !(attr & static_cast<int32_t>(faDirectory)))
      return ERROR_ACCESS_DENIED;
  }
  return FileSystem::Current().RemoveFile(path);
}

int XlDeleteFileIfExists(const std::string& Path, bool ClearReadOnly) {
  FileStat st;
  // Absence is tested without following links, so a dangling link still counts as existing and is
  // deleted. Any Stat failure gives 0.
  if (!StatOk(MakeXlPath(Path), false, st)) return 0;
  return XlDeleteFile(Path, ClearReadOnly);
}

bool XlDeleteFileOk(const std::string& Path, bool ClearReadOnly) {
  return XlDeleteFile(Path, ClearReadOnly) == 0;
}

int XlMoveFile(const std::string& OldName, const std::string& NewName) {
  // Both names lose trailing delimiters so that Stat, the equality test and Rename all see the
  // same spelling.
  const std::string from = RemovePathDelimiters(MakeXlPath(OldName));
  const std::string to = RemovePathDelimiters(MakeXlPath(NewName));
  FileStat st;
  if (!StatOk(from, false, st)) return ERROR_FILE_NOT_FOUND;
  // Renaming a name to itself in other case is allowed on Windows; here an
  // exactly equal name is a no-op, anything else that exists is refused.
  if (from == to) return 0;
  // Tested without following links, so even a dangling link at NewName blocks the move.
  if (StatOk(to, false, st)) return ERROR_ALREADY_EXISTS;
  return FileSystem::Current().Rename(from, to);
}

int XlMoveFileSetAttr(const std::string& OldName, const std::string& NewName, uint32_t Attr) {
  // A failed move returns its positive code. A failed attribute step returns its code negated, for
  // example 5 becomes -5, so a negative result means the entry already sits at NewName.
  if (const int r = XlMoveFile(OldName, NewName)) return r;
  if (const int r = XlFileSetAttr(NewName, Attr, true)) return -r;
  return 0;
}

bool XlGetFileInfo(const std::string& Path, TFileInfo& Info) {
  return GetFileInfo(MakeXlPath(Path), Info, false);
}

bool XlGetFindData(const std::string& Path, TWin32FindData& FindData) {
  return GetFindData(MakeXlPath(Path), FindData);
}

int64_t XlGetFileSize(const std::string& Path) { return GetFileSize64(MakeXlPath(Path)); }

int32_t XlFileGetAttr(const std::string& Path, bool FollowLink) {
  return FileGetAttr(MakeXlPath(Path), FollowLink);
}

int XlFileSetAttr(const std::string& Path, uint32_t Attr, bool FollowLink) {
  // Masking with kSettableAttributes drops the folder and link bits before the call.
  return FileSetAttr(MakeXlPath(Path), Attr & kSettableAttributes, FollowLink);
}

int XlChangeFileAttr(const std::string& Path, uint32_t Bits, bool Clear, bool FollowLink) {
  return ModifyFileAttr(MakeXlPath(Path), Bits, Clear, FollowLink);
}

FILETIME XlGetFileTime(const std::string& Path) { return GetFileWriteTime(MakeXlPath(Path)); }

TDateTime XlFileAge(const std::string& Path, bool FollowLink) {
  return GetFileAge(MakeXlPath(Path), FollowLink);
}

TDateTime XlFileAgeDef(const std::string& Path, TDateTime Default) {
  FileStat st;
  // Default is returned when the entry cannot be stat'ed or when its modification time cannot be
  // converted to a local date.
  if (!StatOk(MakeXlPath(Path), false, st)) return Default;
  TDateTime t = 0;
  return TryFileTimeToLocalDateTime(TimespecToFileTime(st.mtime), t) ? t : Default;
}

int XlSetFileDosTime(const std::string& Path, int32_t DosTime, bool FollowLink) {
  return SetFileDosTime(MakeXlPath(Path), DosTime, FollowLink);
}

int XlSetFileTime(const std::string& Path, FILETIME LocalTime, bool FollowLink) {
  return SetFileLocalTime(MakeXlPath(Path), LocalTime, FollowLink);
}

TDateTime XlDirectoryAge(const std::string& Path, bool FollowLink) {
  return GetDirDateTime(MakeXlPath(Path), FollowLink);
}

void XlGetDirTimestamps(const std::string& Path, bool FollowLink, TFileTimestamps& Timestamps) {
  GetDirTimestamps(MakeXlPath(Path), FollowLink, Timestamps);
}

int XlSetFileTimestamps(const std::string& Path, const TFileTimestamps& Timestamps, bool Clip,
                        bool FollowLink, bool All) {
  return SetFileTimestamps(MakeXlPath(Path), Timestamps, Clip, FollowLink, All);
}

int XlSetDirTimestamps(const std::string& Path, const TFileTimestamps& Timestamps, bool Clip,
                       bool All) {
  const std::string path = MakeXlPath(Path);
  // Drive and mount roots return 0 without any change. Folders are stamped with FollowLink false.
  if (IsDriveRoot(path) || IsMountRoot(path)) return 0;
  return SetFileTimestamps(path, Timestamps, Clip, false, All);
}

bool XlIsReparsePoint(const std::string& Path) { return IsReparsePoint(MakeXlPath(Path)); }

int XlCreateJunction(const std::string& Junction, const std::string& Target) {
  return CreateJunction(MakeXlPath(Junction), MakeXlPath(Target));
}

void XlCopyFile(const std::string& Source, const std::string& Dest, int32_t Attr,
                uint32_t BufferSize) {
  // Failures surface as exceptions from CopyFileWithTimestamp; nothing is returned.
  CopyFileWithTimestamp(MakeXlPath(Source), MakeXlPath(Dest), Attr, BufferSize);
}

int XlCopySecurity(const std::string& Source, const std::string& Dest) {
  return CopyFileAcl(MakeXlPath(Source), MakeXlPath(Dest));
}

int XlCopyAltStreams(const std::string& Source, const std::string& Dest) {
  return CopyAltStreams(MakeXlPath(Source), MakeXlPath(Dest));
}

int32_t XlDeleteOlderFiles(const std::string& Folder, const std::string& Mask, TDateTime Limit) {
  // Only Folder passes through MakeXlPath, because Mask is a name pattern and not a path.
  return DeleteOlderFiles(MakeXlPath(Folder), Mask, Limit);
}

bool XlCanListDirectory(const std::string& Folder, int& Result) {
  return CanListDirectory(MakeXlPath(Folder), Result);
}

int XlFindFirst(const std::string& Path, int32_t Attr, TSearchRec& Rec) {
  return FindFirst(MakeXlPath(Path), Attr, Rec);
}

}  // namespace sv
