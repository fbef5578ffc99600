// TFileData: what a copy learns about its source before it copies (name,
// size, attributes, the three times), and the device stream a source of a
// portable device is read from instead of a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/file_times.h"

namespace sv {

class TStream;

// Set when the source is a stream of a portable device rather than a file.
struct TFileStreamData {
  std::shared_ptr<TStream> FileStream;  // null for files
  uint32_t BufferSize = 0;              // the buffer size that stream asks for
};

struct TFileData {
  std::string FileName;  // name without folder
  std::string FullPath;  // left for the caller to set
  TFileStreamData StreamData;
  int64_t FileSize = 0;
  uint32_t FileAttr = 0;  // the attribute word, all bits kept
  TFileTimestamps TimeStamps;
};

// Releases the stream reference; BufferSize 0.
void ClearStreamData(TFileStreamData& StreamData);
// Names empty, size 0, FileAttr archive, times cleared, no stream.
void InitFileData(TFileData& Data);
// InitFileData, FileName = the name part of Path, then size, attributes and
// times of the entry (a link as itself); false when nothing is found.
bool GetFileData(const std::string& Path, TFileData& Data);

}  // namespace sv
