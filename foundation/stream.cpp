/*
 * Builds the generic TStream helpers on the three virtual primitives Read, Write and Seek. It also
 * implements a TMemoryStream that keeps its bytes in a vector with a separate position. The loops
 * in ReadBuffer, WriteBuffer and CopyFrom retry partial transfers and throw on a zero or negative
 * result.
 */
#include "foundation/stream.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace sv {

int64_t TStream::GetSize() {
  // Seek must return the resulting position; the original position is restored, so callers see no
  // move.
  const int64_t pos = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream does not support SetSize"); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // Read may move fewer bytes than asked, so the loop continues; a result of 0 means the data
    // ended early.
    const int64_t n = Read(p, count);
    if (n <= 0) throw EReadError("Stream read error");
    p += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const int64_t n = Write(p, count);
    if (n <= 0) throw EWriteError("Stream write error");
    p += n;
    count -= n;
  }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count, size_t buffer_size) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  // The buffer is min(buffer_size, count) but at least 1 byte, e.g. 300 bytes for count 300 with
  // the default size; an empty source gives count 0, the loop never runs and 0 is returned.
  const size_t size = std::max<size_t>(1, std::min<int64_t>(buffer_size, std::max<int64_t>(count, 1)));
  std::unique_ptr<uint8_t[]> buf(new uint8_t[size]);
  int64_t done = 0;
  while (done < count) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(size), count - done);
    source.ReadBuffer(buf.get(), want);
    WriteBuffer(buf.get(), want);
    done += want;
  }
  return done;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || pos_ >= GetSize()) return 0;
  const int64_t n = std::min(count, GetSize() - pos_);
  std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Writing past the end grows the vector; resize zero-fills any gap left by an earlier seek
  // beyond the end.
  if (pos_ + count > GetSize()) data_.resize(static_cast<size_t>(pos_ + count));
  std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
  pos_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == soCurrent) base = pos_;
  if (origin == soEnd) base = GetSize();
  const int64_t target = base + offset;
  // Targets past the end are accepted; Read there returns 0 and Write extends the buffer.
  if (target < 0) throw EStreamError("Invalid stream position");
  pos_ = target;
  return pos_;
}

void TMemoryStream::SetSize(int64_t new_size) {
  if (new_size < 0) throw EStreamError("Invalid stream size");
  data_.resize(static_cast<size_t>(new_size));
  // Keeps the position inside the shortened buffer.
  pos_ = std::min(pos_, new_size);
}

void TMemoryStream::Clear() {
  data_.clear();
  pos_ = 0;
}

}  // namespace sv
