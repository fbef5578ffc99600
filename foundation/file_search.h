// Directory searches in the Windows manner (FindFirst / FindNext /
// FindClose) and the records built from them: TSearchRec, TFileInfo.
//
// A search path is a folder followed by a mask ("/data/*.buj") or the path
// of one entry. "*" and "?" are wildcards matched without case; "*.*" and
// "*" match every name. The attribute mask works as on Windows: plain files
// always match, folders, hidden and system entries only when their bit is
// in the mask. "." and ".." are never returned. A symbolic link is returned
// as itself (faSymLink, plus faDirectory when it points to a folder).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/file_times.h"

namespace sv {

// The find data of one entry (WIN32_FIND_DATA).
struct TWin32FindData {
  uint32_t dwFileAttributes = 0;
  FILETIME ftCreationTime = 0;
  FILETIME ftLastAccessTime = 0;
  FILETIME ftLastWriteTime = 0;
  uint32_t nFileSizeHigh = 0;
  uint32_t nFileSizeLow = 0;
  uint32_t dwReserved0 = 0;  // the reparse tag of a link, else 0
  std::string cFileName;
};

struct TSearchState;

// One search and its current entry.
struct TSearchRec {
  int32_t Time = 0;         // local DOS date-time of the last write
  int64_t Size = 0;
  int32_t Attr = 0;
  std::string Name;
  int32_t ExcludeAttr = 0;
  TDateTime TimeStamp = 0;  // local last-write time
  TWin32FindData FindData;
  std::shared_ptr<TSearchState> FindHandle;  // open search, empty when closed
};

// The reparse tag reported for symbolic links (IO_REPARSE_TAG_SYMLINK).
constexpr uint32_t kSymlinkReparseTag = 0xA000000C;
// The tag reported for links that count as junctions (absolute, to a folder).
constexpr uint32_t kJunctionReparseTag = 0xA0000003;

// Starts a search: 0 with the first entry in Rec, 2 when no name matches in
// an existing folder (18 when names match but none passes the attribute
// mask), 3 when
// the folder is missing, or another code. Close the search with FindClose.
int FindFirst(const std::string& Path, int32_t Attr, TSearchRec& Rec);
// The next entry: 0, or 18 (no more files).
int FindNext(TSearchRec& Rec);
void FindClose(TSearchRec& Rec);

// FindFirst and FindClose of Path; false when nothing is found or the entry
// is a folder.
bool GetFindData(const std::string& Path, TWin32FindData& FindData);
int64_t FindDataSize(const TWin32FindData& Data);

// What a directory search says about one file.
struct TFileInfo {
  std::string Name;          // without folder
  TDateTime CreationTime = 0;  // local
  TDateTime DateTime = 0;      // local last-write time
  FILETIME FileTime = 0;       // last write, UTC
  int64_t Size = 0;
  uint32_t Attr = 0;
  uint32_t Res = 0;  // the reparse tag of a link, else 0
};

// Fills Info from a search of Path (mask $FF); defaults first (times now,
// Attr $FFFFFFFF). False when nothing is found, or a folder when AllowFolder
// is false.
bool GetFileInfo(const std::string& Path, TFileInfo& Info, bool AllowFolder = false);
// GetFileInfo split into results.
bool GetFileInfoEx(const std::string& Path, int64_t& Size, TDateTime& WriteTime, bool AllowFolder,
                   uint32_t& ReparseTag, uint32_t& Attr);
void SearchRecToFileInfo(const TSearchRec& SearchRec, TFileInfo& Info);

}  // namespace sv
