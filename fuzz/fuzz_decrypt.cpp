// DecryptStreamEx over hostile input. Two ways in, chosen by the first byte:
// the input as an encrypted stream as it stands (mostly stopped by the
// password verifier), or a real encrypted stream of the input's bytes that
// the input then damages (flipped bytes, a cut, a wrong claimed length), so
// that the data loop and the authentication are reached. A damaged stream
// must never decrypt as orOk; an untouched one always must.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/aes_encryption.h"
#include "engine/salt_source.h"

namespace {
const sv::FixedSaltSource kSalt({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  sv::ScopedSaltSource salt(kSalt);
  const int mode = 1 + data[0] % 3;
  const int buf = 1 + data[1] * 7;
  sv::TEncryption e("fuzz password", mode, buf);
  if (data[0] & 0x80) {
    sv::TMemoryStream src(std::vector<uint8_t>(data + 2, data + size));
    sv::TMemoryStream dst;
    e.DecryptStreamEx(src, &dst, static_cast<int64_t>(size - 2) - data[2] % 4, false);
    return 0;
  }
  // Plain bytes, then edits: pairs (position, xor value) after a 0xFF mark.
  size_t mark = 2;
  while (mark < size && data[mark] != 0xFF) ++mark;
  std::vector<uint8_t> plain(data + 2, data + mark);
  sv::TMemoryStream src(plain), packed;
  if (e.EncryptStreamEx(src, packed, false) != sv::orOk) __builtin_trap();
  std::vector<uint8_t> bytes = packed.Bytes();
  for (size_t i = mark + 1; i + 1 < size; i += 2) bytes[data[i] % bytes.size()] ^= data[i + 1];
  bool damaged = bytes != packed.Bytes();
  int64_t claimed = static_cast<int64_t>(bytes.size());
  if ((size - mark) % 2 == 0 && mark + 1 < size) {
    // An odd trailing byte cuts the stream.
    size_t cut = data[size - 1] % (bytes.size() + 1);
    if (cut < bytes.size()) {
      bytes.resize(cut);
      damaged = true;
    }
  }
  sv::TMemoryStream in(bytes), out;
  sv::TOpResult r = e.DecryptStreamEx(in, &out, claimed, false);
  if (!damaged && (r != sv::orOk || out.Bytes() != plain)) __builtin_trap();
  // A 1 in 2^80 forgery would pass; no fuzzer finds one.
  if (damaged && r == sv::orOk) __builtin_trap();
  return 0;
}
