// TTransferBuffer: the data buffer of a worker. It grows to the size asked
// for and keeps its memory for the next transfer; its bytes are never
// cleared (every loop writes before it reads), so a large buffer costs only
// the pages a transfer really touches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sv {

class TTransferBuffer {
 public:
  // At least `size` bytes; the content is undefined after a growth.
  void Reserve(size_t size) {
    if (size <= size_) return;
    data_.reset(new uint8_t[size]);
    size_ = size;
  }
  uint8_t* data() { return data_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
};

// The buffer size for a transfer of `length` bytes (negative: unknown) with
// at most `limit` bytes per round: small files get small buffers.
inline uint32_t TransferBufferSize(uint32_t limit, int64_t length) {
  constexpr int64_t kMinimum = 64 * 1024;
  if (length < 0) return limit;
  const int64_t want = length < kMinimum ? kMinimum : (length + kMinimum - 1) / kMinimum * kMinimum;
  return want < static_cast<int64_t>(limit) ? static_cast<uint32_t>(want) : limit;
}

}  // namespace sv
