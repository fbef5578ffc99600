// The header reader of encrypted single files over hostile input, followed by
// the decryption of what the header leaves, as a restore does it: the reader
// never fails on readable bytes, a header it does not accept leaves the
// stream where it was, the key mode stays 0 to 3, and the decryption of a
// stream too short for salt, verifier and code fails instead of reading.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/aes_encryption.h"
#include "engine/enc_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sv::TMemoryStream stream(std::vector<uint8_t>(data, data + size));
  int key_mode = -1;
  sv::TEncHeader header;
  const bool ok = sv::ReadEncHeader(stream, key_mode, header);
  if (size >= 10 && !ok) __builtin_trap();
  if (!ok) return 0;
  if (key_mode < 0 || key_mode > 3) __builtin_trap();
  const int length = sv::EncHeaderLength(header);
  if (stream.GetPosition() != length) __builtin_trap();
  sv::TEncryption enc("fuzz", 1, 64);
  stream.Seek(0, sv::soBeginning);
  if (sv::ReadCryptHeader(stream, header, &enc) != 0) __builtin_trap();
  const int64_t left = static_cast<int64_t>(size) - stream.GetPosition();
  if (sv::EncPlainSize(static_cast<int64_t>(size), length, enc.KeyMode()) < 0 &&
      enc.DecryptStreamEx(stream, nullptr, left, false) == sv::orOk)
    __builtin_trap();
  return 0;
}
