/*
 * Encrypts each write in chunks of at most 64 KiB through one reused buffer and passes them to the
 * target. Begin must come before the first Write and End after the last, since they frame the data
 * with salt, verifier and code.
 */
#include "engine/encrypting_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/aes_encryption.h"

namespace sv {

TEncryptingStream::TEncryptingStream(TEncryption& encryption, TStream& target)
    : encryption_(encryption), target_(target), buffer_(1 << 16) {}

bool TEncryptingStream::Begin() { return encryption_.WriteHeader(target_); }

bool TEncryptingStream::End() { return encryption_.WriteTrailer(target_); }

int64_t TEncryptingStream::Write(const void* buffer, int64_t count) {
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  int64_t left = count;
  while (left > 0) {
    // The data is copied first because EncryptBlock works in place and the input is const; 150000
    // bytes go out as 65536, 65536 and 18928.
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer_.size())));
    std::memcpy(buffer_.data(), in, n);
    encryption_.EncryptBlock(buffer_.data(), n);
    target_.WriteBuffer(buffer_.data(), static_cast<int64_t>(n));
    in += n;
    left -= static_cast<int64_t>(n);
    written_ += static_cast<int64_t>(n);
  }
  return count;
}

int64_t TEncryptingStream::Read(void*, int64_t) { throw EStreamError("Stream read error"); }

int64_t TEncryptingStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == soCurrent) return written_;
  throw EStreamError("Stream seek error");
}

}  // namespace sv
