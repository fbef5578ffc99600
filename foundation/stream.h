// TStream is the byte stream every reader and writer of the suite works on:
// files, memory buffers, compression and encryption filters, zip entries.
// Read and Write move up to `count` bytes and return how many moved; a failure
// of the medium raises an exception derived from Exception that carries the
// Windows error code. ReadBuffer and WriteBuffer demand the exact count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/exceptions.h"

namespace sv {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  TStream() = default;
  virtual ~TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Reads up to count bytes; returns the number read, 0 at the end.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes up to count bytes; returns the number written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; returns the new position. Streams that cannot seek
  // raise EStreamError.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  // Size by seeking to the end and back, unless a stream knows better.
  virtual int64_t GetSize();
  // Truncates or extends; streams that cannot raise EStreamError.
  virtual void SetSize(int64_t new_size);

  int64_t GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, soBeginning); }

  // Exactly count bytes or EReadError ("Stream read error").
  void ReadBuffer(void* buffer, int64_t count);
  // Exactly count bytes or EWriteError ("Stream write error").
  void WriteBuffer(const void* buffer, int64_t count);

  // Copies count bytes from source's current position; count 0 copies the
  // whole source from its beginning. Returns the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count, size_t buffer_size = 1 << 20);
};

// A stream over a growable buffer held in memory.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t new_size) override;

  void Clear();
  uint8_t* Memory() { return data_.data(); }
  const std::vector<uint8_t>& Bytes() const { return data_; }

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};

}  // namespace sv
