/*
 * Writes and parses the small header that marks an encrypted stream: four sign bytes, whose last
 * byte carries a long-header bit and a two-bit key mode, optionally followed by a little-endian
 * time and attributes. ReadEncHeader rewinds an unmarked stream to its start position and still
 * returns true with key mode 0. ReadCryptHeader passes a key mode it finds to the cipher.
 */
#include "engine/enc_format.h"

#include "engine/aes_encryption.h"
#include "engine/stream_read_all.h"

namespace sv {

namespace {

bool Accepted(const uint8_t* b) {
  // The mask leaves bits 0, 3 and 4 of the fourth byte free: 0x4B (key mode 1, long header)
  // passes, as 0x4B & 0xE6 is 0x42.
  return b[0] == 'Z' && b[1] == 'K' && b[2] == 'E' && (b[3] & 0xE6) == 0x42;
}

}  // namespace

std::vector<uint8_t> BuildEncHeader(int key_mode, uint32_t unix_time, uint16_t attributes) {
  std::vector<uint8_t> out = {'Z', 'K', 'E', static_cast<uint8_t>(0x43 + 8 * (key_mode & 3))};
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(unix_time >> (8 * i)));
  out.push_back(static_cast<uint8_t>(attributes));
  out.push_back(static_cast<uint8_t>(attributes >> 8));
  return out;
}

bool ReadEncHeader(TStream& stream, int& key_mode, TEncHeader& header) {
  header = TEncHeader();
  key_mode = 0;
  try {
    const int64_t start = stream.GetPosition();
    uint8_t b[kEncHeaderSize];
    if (!ReadAll(stream, b, kEncShortHeaderSize)) return false;
    if (!Accepted(b)) {
      stream.Seek(start, soBeginning);
      return true;
    }
    key_mode = (b[3] >> 3) & 3;
    for (int i = 0; i < 4; ++i) header.Sign[i] = b[i];
    if (b[3] & 0x01) {
      if (!ReadAll(stream, b + 4, kEncHeaderSize - 4)) return false;
      header.Time = static_cast<uint32_t>(b[4]) | (static_cast<uint32_t>(b[5]) << 8) |
                    (static_cast<uint32_t>(b[6]) << 16) | (static_cast<uint32_t>(b[7]) << 24);
      header.Attr = static_cast<uint16_t>(b[8] | (b[9] << 8));
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

int EncHeaderLength(const TEncHeader& header) {
  if (header.Sign[0] != 'Z') return 0;
  return (header.Sign[3] & 0x01) ? kEncHeaderSize : kEncShortHeaderSize;
}

int64_t EncPlainSize(int64_t file_size, int header_length, int key_mode) {
  // With a 10-byte header and key mode 1 the overhead is 10 + 8 + 2 + 10 = 30, so a 1000-byte file
  // holds 970; a file shorter than that gives -1.
  const int64_t overhead = header_length + (4 + 4 * key_mode) + 2 + 10;
  return file_size >= overhead ? file_size - overhead : -1;
}

int ReadCryptHeader(TStream& stream, TEncHeader& header, TCrypt* crypt) {
  int key_mode = 0;
  if (!ReadEncHeader(stream, key_mode, header)) return 4;
  if (key_mode != 0 && crypt) crypt->SetKeyMode(key_mode);
  return 0;
}

int SkipCryptHeader(TStream& stream, TCrypt* crypt) {
  TEncHeader header;
  return ReadCryptHeader(stream, header, crypt);
}

}  // namespace sv
