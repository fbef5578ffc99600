// The encrypted single file ("ZKE", extension ".enc"): a 10-byte header that
// keeps the source's last write time and attributes, then the AES stream of
// engine/aes_encryption.h over the unchanged content.
//
//   "ZKE" | flags = $43 + 8 x key mode | time (Unix seconds, 4) | attributes (2)
//   | salt | verifier (2) | encrypted data | authentication code (10)
//
// Older files have a 4-byte header (flag bit 0 clear) without time and
// attributes; files without the signature are bare AES streams that the
// encryption object's current key mode decrypts.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/stream.h"

namespace sv {

class TCrypt;

// The header as read. Time 0 and attributes $FFFF when the file has none.
struct TEncHeader {
  uint8_t Sign[4] = {0, 0, 0, 0};  // "ZKE" and the flag byte
  uint32_t Time = 0;
  uint16_t Attr = 0xFFFF;
};

constexpr int kEncHeaderSize = 10;
constexpr int kEncShortHeaderSize = 4;

// The 10 header bytes a writer puts in front of the AES stream.
std::vector<uint8_t> BuildEncHeader(int key_mode, uint32_t unix_time, uint16_t attributes);

// Reads the header at the stream's position. Accepted when the first three
// bytes are "ZKE" and flags AND $E6 is $42: key_mode = flag bits 3-4, the
// stream stands behind the header (10 or 4 bytes). Not accepted: key_mode 0,
// header zeroed, the stream back where it was (a bare stream). False only
// when the bytes cannot be read.
bool ReadEncHeader(TStream& stream, int& key_mode, TEncHeader& header);

// The header's length as found by ReadEncHeader: 10, 4 or 0 (bare stream).
int EncHeaderLength(const TEncHeader& header);

// Plain size of an encrypted file of `file_size` bytes; -1 when the file is
// too short to hold header, salt, verifier and code.
int64_t EncPlainSize(int64_t file_size, int header_length, int key_mode);

// ReadEncHeader, and the key mode read (when not 0) given to `crypt`.
// 0, or 4 when the header cannot be read.
int ReadCryptHeader(TStream& stream, TEncHeader& header, TCrypt* crypt);
int SkipCryptHeader(TStream& stream, TCrypt* crypt);

}  // namespace sv
