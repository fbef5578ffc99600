// The long-path wrappers (the Xl routines): each passes its path arguments
// through MakeXlPath and calls the plain routine of the file layer, returning
// its result unchanged. On Linux MakeXlPath is the identity (PATH_MAX 4096),
// so the wrappers exist for the callers' sake and as the one place where a
// caller's file access by name goes through.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/file_search.h"
#include "foundation/file_times.h"

namespace sv {

// The folder and all missing parents; true when it exists afterwards.
bool XlForceDirectories(const std::string& Path);
// Removes an empty folder (a link to a folder is removed as a link).
int XlRemoveDirectory(const std::string& Path);
// With ClearReadOnly, the read-only bit is cleared first; when that fails its
// code is returned and the folder stays.
int XlRemoveDirectoryEx(const std::string& Path, bool ClearReadOnly);
bool XlDirectoryExists(const std::string& Path, bool FollowLink = true);
bool XlIsEmptyDirectory(const std::string& Path);
// An entry that is no folder exists.
bool XlFileExists(const std::string& Path, bool FollowLink = true);
bool XlPathNotFound(const std::string& Path);
// Deletes a file (a link as a link). A read-only file is refused with 5, as
// Windows refuses it, unless ClearReadOnly clears the bit first.
int XlDeleteFile(const std::string& Path, bool ClearReadOnly);
// The same, 0 also when the file does not exist.
int XlDeleteFileIfExists(const std::string& Path, bool ClearReadOnly);
bool XlDeleteFileOk(const std::string& Path, bool ClearReadOnly);
// Renames a file or folder; 183 when NewName exists (MoveFile never
// replaces), 17 across file systems.
int XlMoveFile(const std::string& OldName, const std::string& NewName);
// XlMoveFile, then the attributes (following links): the move's code, else
// the attribute code negated, else 0.
int XlMoveFileSetAttr(const std::string& OldName, const std::string& NewName, uint32_t Attr);
// GetFileInfo with folders refused.
bool XlGetFileInfo(const std::string& Path, TFileInfo& Info);
bool XlGetFindData(const std::string& Path, TWin32FindData& FindData);
int64_t XlGetFileSize(const std::string& Path);
int32_t XlFileGetAttr(const std::string& Path, bool FollowLink = true);
// The attributes masked with $31A7 (no folder or link bit passes).
int XlFileSetAttr(const std::string& Path, uint32_t Attr, bool FollowLink = true);
int XlChangeFileAttr(const std::string& Path, uint32_t Bits, bool Clear, bool FollowLink = true);
FILETIME XlGetFileTime(const std::string& Path);
TDateTime XlFileAge(const std::string& Path, bool FollowLink = true);
// Local last-write time (links not followed), Default when unavailable.
TDateTime XlFileAgeDef(const std::string& Path, TDateTime Default);
int XlSetFileDosTime(const std::string& Path, int32_t DosTime, bool FollowLink = true);
int XlSetFileTime(const std::string& Path, FILETIME LocalTime, bool FollowLink = true);
TDateTime XlDirectoryAge(const std::string& Path, bool FollowLink = true);
void XlGetDirTimestamps(const std::string& Path, bool FollowLink, TFileTimestamps& Timestamps);
int XlSetFileTimestamps(const std::string& Path, const TFileTimestamps& Timestamps, bool Clip,
                        bool FollowLink, bool All);
// Never follows links; a mount root is left alone and yields 0.
int XlSetDirTimestamps(const std::string& Path, const TFileTimestamps& Timestamps, bool Clip,
                       bool All);
bool XlIsReparsePoint(const std::string& Path);
int XlCreateJunction(const std::string& Junction, const std::string& Target);
// CopyFileWithTimestamp; raises ECopyError.
void XlCopyFile(const std::string& Source, const std::string& Dest, int32_t Attr = -1,
                uint32_t BufferSize = 262144);
int XlCopySecurity(const std::string& Source, const std::string& Dest);
int XlCopyAltStreams(const std::string& Source, const std::string& Dest);
// The folder is converted, the mask is not.
int32_t XlDeleteOlderFiles(const std::string& Folder, const std::string& Mask, TDateTime Limit);
bool XlCanListDirectory(const std::string& Folder, int& Result);
// First entry of a search; continue with FindNext and close with FindClose.
int XlFindFirst(const std::string& Path, int32_t Attr, TSearchRec& Rec);

}  // namespace sv
