// The suite's gzip variant (RFC 1952 with two extra subfields) and the record
// that describes a backup single file without restoring it.
//
// Layout of a file we write (little-endian):
//   1F 8B 08 FLG MTIME(4) XFL=0 OS | XLEN | 01 00, 16, csize(8), usize(8)
//   | ["ZK", 2, key mode(2)] | [name, 0] | deflate data or its AES stream
//   | CRC32 (0 when encrypted) | ISIZE (size mod 2^32)
// FLG: $04 always, $08 with a name, $20 encrypted. OS 0: the name is single
// byte (Windows-1252), OS 11: UTF-8. Both 64-bit sizes are written as 0 and
// patched once the data is out. Files of other gzip tools (no subfield, more
// members) are read too.
//
// The readers never trust the file: every field is read only at its declared
// length and inside its declared area, the name has a bound, and the sizes
// must fit the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/stream.h"

namespace sv {

// What a backup single file (gzip, encrypted file, one-entry zip) says about
// itself.
struct TGzFileInfo {
  std::string Filename;    // name stored in the file (UTF-8)
  uint32_t UnixTime = 0;   // time stored in the file, Unix seconds
  uint16_t Attr = 0xFFFF;  // attributes of the backup file; $FFFF unknown
  int64_t Count = 0;       // files inside (1 for gzip)
  int64_t CSize = 0;       // stored (compressed) size
  int64_t USize = 0;       // size of the source
  bool Encrypted = false;
  int EncMode = -1;        // key mode, -1 when not encrypted
};

// Offsets and bounds of the format.
constexpr int64_t kGzSizesOffset = 16;    // csize, then usize (8 bytes each)
constexpr size_t kGzMaxNameBytes = 4096;  // a longer name field is refused
constexpr size_t kGzMaxCommentBytes = 65536;
constexpr uint8_t kGzOsSingleByte = 0;
constexpr uint8_t kGzOsUtf8 = 11;

// One member header as read.
struct TGzHeader {
  std::string Name;        // UTF-8
  uint32_t UnixTime = 0;
  int64_t USize = 0;       // the 64-bit size, else ISIZE of the file's end
  int64_t CSize = 0;       // bytes of data up to the trailer
  int KeyMode = -1;        // -1 not encrypted; 0 encrypted without "ZK"
  // The size subfield was there and patched: the file is one member of
  // exactly CSize data bytes that inflates to exactly USize bytes.
  bool SizesKnown = false;
  int64_t DataStart = 0;   // stream position of the first data byte
};

// Every code point is below 256 and has a Windows-1252 byte: the gzip writer
// then stores the name as single bytes.
bool IsAnsiName(std::string_view utf8_name);

// The header bytes of our variant: 32 bytes, 6 more with key_mode >= 0 (the
// "ZK" subfield), then the name and its 0 byte when the name is not empty.
// Sizes are 0; the trailer writer patches them.
std::vector<uint8_t> BuildGzHeader(const std::string& utf8_name, int key_mode,
                                   uint32_t unix_time);

// Reads the member header at the stream's position and leaves the stream on
// the first data byte. Returns 0; 8 when it is no gzip header or a field does
// not fit (sizes beyond the file, a subfield past XLEN, a name beyond the
// bound); 4 when the file ends inside the header or a read fails.
int ReadGzHeaderEx(TStream& stream, TGzHeader& header);
// The same with the fields as separate results.
int ReadGzHeader(TStream& stream, std::string& name, uint32_t& unix_time, int64_t& usize,
                 int64_t& csize, int& key_mode);

// Count 1, Attr $FFFF, the header's fields; false when the header is refused.
bool ReadGzFileInfo(TStream& stream, TGzFileInfo& info);

}  // namespace sv
