/*
 * Fills TFileData from a single-entry directory search; InitFileData runs first, so a failed
 * lookup leaves defaults rather than stale values.
 */
#include "foundation/file_data.h"

#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/stream.h"

namespace sv {

void ClearStreamData(TFileStreamData& StreamData) {
  StreamData.FileStream.reset();
  StreamData.BufferSize = 0;
}

void InitFileData(TFileData& Data) {
  Data.FileName.clear();
  Data.FullPath.clear();
  Data.FileSize = 0;
  Data.FileAttr = faArchive;
  ClearTimestamps(Data.TimeStamps);
  ClearStreamData(Data.StreamData);
}

bool GetFileData(const std::string& Path, TFileData& Data) {
  InitFileData(Data);
  const size_t slash = Path.rfind('/');
  // FileName is set before the lookup, so it holds the name part even when false is returned.
  Data.FileName = slash == std::string::npos ? Path : Path.substr(slash + 1);
  TSearchRec rec;
  // Mask 0xFF excludes no entry, so hidden, system and folder entries are found too.
  const int r = FindFirst(Path, 0xFF, rec);
  FindClose(rec);
  if (r != 0) return false;
  Data.FileSize = FindDataSize(rec.FindData);
  Data.FileAttr = rec.FindData.dwFileAttributes;
  Data.TimeStamps.CreationTime = rec.FindData.ftCreationTime;
  Data.TimeStamps.LastAccessTime = rec.FindData.ftLastAccessTime;
  Data.TimeStamps.LastWriteTime = rec.FindData.ftLastWriteTime;
  Data.TimeStamps.Valid = true;
  return true;
}

}  // namespace sv
