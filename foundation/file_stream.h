// TExtFileStream: the file stream of the suite. It opens a file through the
// current platform file system (platform/file_system.h), raises
// EExtFileStreamError with the Windows error code when it cannot, and offers
// besides the TStream interface a plain Read/Write pair that returns the code
// instead of raising, for loops that turn failures into result words.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/exceptions.h"
#include "foundation/stream.h"

namespace sv {

class FileHandle;

// Open modes: the low nibble is the access, bits 4-7 the sharing (kept for the
// callers' sake; Linux does not enforce share modes). A high byte of $FF
// creates the file, replacing one that is there.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;
constexpr uint16_t fmCreate = 0xFF00;
// Creates the file only when no entry of that name exists (O_EXCL): the
// temporary files of a copy never clobber anything.
constexpr uint16_t fmCreateNew = 0xFE00;

// A failure to open, read or write a file; ErrorCode holds the Windows code.
class EExtFileStreamError : public EInOutError {
 public:
  EExtFileStreamError(const std::string& msg, int error) : EInOutError(msg, error) {}
  // The message is `res`, translated, filled with the arguments by the
  // suite's formatter (foundation/format.h).
  static EExtFileStreamError CreateResFmt(std::string_view res, int error,
                                          std::initializer_list<std::string> args);
};

// Raised by CopyFileWithTimestamp only.
class ECopyError : public EExtFileStreamError {
 public:
  using EExtFileStreamError::EExtFileStreamError;
};

class TExtFileStream : public TStream {
 public:
  // Opens or creates FileName. Raises EExtFileStreamError ("Cannot create
  // file \"%s\". %s" or "Cannot open file \"%s\". %s", absolute name and the
  // system's text) with the Windows code on failure. Rights are the
  // permission bits of a created file (before the umask).
  TExtFileStream(const std::string& FileName, uint16_t Mode, uint32_t Rights = 0666);
  ~TExtFileStream() override;

  const std::string& FileName() const { return FFileName; }

  // One read or write of the file: 0 or the Windows code; done_count gets
  // what moved. A write that fails part-way reports the bytes it stored.
  int Read(void* buffer, int64_t count, int64_t& done_count);
  int Write(const void* buffer, int64_t count, int64_t& done_count);

  // TStream: failures raise EExtFileStreamError with the code.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;
  void SetSize(int64_t new_size) override;

  // Moves up to count bytes from this file to dest inside the kernel
  // (FileHandle::CopyTo): 0 or the Windows code, done_count gets what moved.
  int CopyTo(TExtFileStream& dest, int64_t count, int64_t& done_count);
  // Read from start to end (a hint to the system).
  void AdviseSequential();

  // Write-through before a verify: the data reaches the disk (fdatasync) and
  // leaves the cache, so that reading it back reads the medium. 0 or code.
  int FlushToDisk();
  // Closes the file and reports what the close said (a network file system
  // may report a failed write only here). 0 or code; the destructor closes
  // silently when this was not called.
  int Close();

  // The platform handle, for routines that set times on the open file.
  FileHandle* Handle() { return handle_.get(); }

 private:
  std::string FFileName;
  std::unique_ptr<FileHandle> handle_;
};

}  // namespace sv
