// TWriteFileStream: the destination stream of every worker. It creates the
// file (replacing one that is there only with Overwrite, else failing with
// Windows error 80), and turns every failed write into EWriteFileStreamError
// with the Windows code, so that a full disk (112) can be told apart.
#pragma once

#include <cstdint>
#include <string>

#include "engine/write_file_stream_error.h"
#include "foundation/file_stream.h"

namespace sv {

// Write flags of the destination (kept as the callers pass them). Linux has
// no write-through open: a verifying worker flushes to the disk and drops
// the cache before it re-reads the file.
enum : uint32_t {
  FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000,
  FILE_FLAG_WRITE_THROUGH = 0x80000000,
};

class TWriteFileStream : public TExtFileStream {
 public:
  // Raises EWriteFileStreamError ("System error: ... (0x%.8x)") when the
  // file cannot be created.
  // Rights: the permission bits a created file starts with (before the umask).
  TWriteFileStream(const std::string& AFileName, bool Overwrite,
                   uint32_t WriteMode = FILE_FLAG_SEQUENTIAL_SCAN, uint16_t ShareMode = 0,
                   uint32_t Rights = 0666);

  // Writes all of count or raises EWriteFileStreamError; the bytes that
  // reached the file before a failure stay there.
  int64_t Write(const void* buffer, int64_t count) override;
  using TExtFileStream::Read;
  using TExtFileStream::Write;

  uint32_t WriteMode() const { return FWriteMode; }

 private:
  uint32_t FWriteMode;
};

// The archive file stream of the zip classes; writes as TWriteFileStream.
// An archive gathers many files, private ones among them: a created archive
// is readable by its owner only (0600).
class TZipStream : public TExtFileStream {
 public:
  TZipStream(const std::string& FileName, uint16_t Mode) : TExtFileStream(FileName, Mode, 0600) {}
  int64_t Write(const void* buffer, int64_t count) override;
  using TExtFileStream::Read;
  using TExtFileStream::Write;
};

}  // namespace sv
