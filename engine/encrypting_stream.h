// TEncryptingStream: a write-only stream that encrypts what is written to it
// on the way to its target, so that data meant for an encrypted file never
// reaches a disk in the clear (no staging of plain or merely deflated data).
// Layout written to the target: salt | verifier | encrypted data | code, as
// TEncryption::EncryptStreamEx writes it.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/stream.h"

namespace sv {

class TEncryption;

class TEncryptingStream : public TStream {
 public:
  // Both are borrowed and must outlive the stream.
  TEncryptingStream(TEncryption& encryption, TStream& target);

  // Writes salt and verifier; false when that fails.
  bool Begin();
  // Writes the authentication code; false when that fails.
  bool End();

  // Encrypts a copy of the data and writes it all to the target (a failed
  // write raises the target's exception).
  int64_t Write(const void* buffer, int64_t count) override;
  // Raises EStreamError: the stream only writes.
  int64_t Read(void* buffer, int64_t count) override;
  // Only the position query (0 from the current position) is known: the
  // number of plain bytes written so far.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return written_; }

 private:
  TEncryption& encryption_;
  TStream& target_;
  std::vector<uint8_t> buffer_;
  int64_t written_ = 0;
};

}  // namespace sv
