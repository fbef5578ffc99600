#include "engine/gz_format.h"

#include <algorithm>
#include <cstring>

#include "engine/stream_read_all.h"
#include "foundation/unicode.h"

namespace sv {

namespace {

constexpr int kReadError = 4;
constexpr int kBadHeader = 8;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int64_t Get64(const uint8_t* p) {
  return static_cast<int64_t>(static_cast<uint64_t>(Get32(p)) |
                              (static_cast<uint64_t>(Get32(p + 4)) << 32));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Thrown inside the reader; turned into its code at the end.
struct HeaderFault {
  int code;
};

void ReadExact(TStream& s, void* buf, int64_t count) {
  if (!ReadAll(s, buf, count)) throw HeaderFault{kReadError};
}

// Reads a zero-terminated field of at most `bound` bytes (the 0 not counted)
// and leaves the stream behind the 0. Reads in small blocks and steps back
// over what followed the 0.
std::string ReadZeroTerminated(TStream& s, size_t bound, bool keep) {
  std::string text;
  uint8_t block[256];
  size_t seen = 0;
  for (;;) {
    int64_t n = s.Read(block, sizeof block);
    if (n <= 0) throw HeaderFault{kReadError};
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(block, 0, static_cast<size_t>(n)));
    const size_t used = zero ? static_cast<size_t>(zero - block) : static_cast<size_t>(n);
    if (seen + used > bound) throw HeaderFault{kBadHeader};
    if (keep) text.append(reinterpret_cast<const char*>(block), used);
    seen += used;
    if (zero) {
      s.Seek(static_cast<int64_t>(used + 1) - n, soCurrent);
      return text;
    }
  }
}

}  // namespace

bool IsAnsiName(std::string_view utf8_name) {
  if (!IsValidUtf8(utf8_name)) return false;
  for (char32_t c : Utf8ToUtf16(utf8_name)) {
    if (c >= 256) return false;
  }
  // U+0080 to U+009F have no Windows-1252 byte (except the five undefined
  // ones, which round-trip).
  return Windows1252ToUtf8(Utf8ToWindows1252(utf8_name)) == utf8_name;
}

std::vector<uint8_t> BuildGzHeader(const std::string& utf8_name, int key_mode,
                                   uint32_t unix_time) {
  std::string name_bytes;
  uint8_t os = kGzOsSingleByte;
  if (!utf8_name.empty()) {
    if (IsAnsiName(utf8_name)) {
      name_bytes = Utf8ToWindows1252(utf8_name);
    } else {
      name_bytes = utf8_name;
      os = kGzOsUtf8;
    }
    // A name can hold no 0 byte; cut there rather than end the field early.
    name_bytes = name_bytes.substr(0, name_bytes.find('\0'));
  }
  uint8_t flg = 0x04;
  if (!name_bytes.empty()) flg |= 0x08;
  if (key_mode >= 0) flg |= 0x20;
  std::vector<uint8_t> out = {0x1F, 0x8B, 8, flg};
  Put32(out, unix_time);
  out.push_back(0);  // XFL
  out.push_back(os);
  // 26 whenever the "ZK" subfield follows, so XLEN always covers it.
  Put16(out, key_mode >= 0 ? 26 : 20);
  out.push_back(0x01);
  out.push_back(0x00);
  Put16(out, 16);
  out.insert(out.end(), 16, 0);
  if (key_mode >= 0) {
    out.push_back('Z');
    out.push_back('K');
    Put16(out, 2);
    Put16(out, static_cast<uint16_t>(key_mode));
  }
  if (!name_bytes.empty()) {
    out.insert(out.end(), name_bytes.begin(), name_bytes.end());
    out.push_back(0);
  }
  return out;
}

int ReadGzHeaderEx(TStream& stream, TGzHeader& h) {
  h = TGzHeader();
  try {
    const int64_t file_size = stream.GetSize();
    uint8_t fixed[10];
    ReadExact(stream, fixed, 10);
    // Deflate is the only method a gzip file may use; anything else cannot
    // be restored, so it is refused here rather than while inflating.
    if (fixed[0] != 0x1F || fixed[1] != 0x8B || fixed[2] != 8) return kBadHeader;
    const uint8_t flg = fixed[3];
    h.UnixTime = Get32(fixed + 4);
    const uint8_t os = fixed[9];
    int found_mode = 0;
    int64_t csize = 0, usize = 0;
    bool has_sizes = false;
    if (flg & 0x04) {
      uint8_t xlen_bytes[2];
      ReadExact(stream, xlen_bytes, 2);
      const uint16_t xlen = Get16(xlen_bytes);
      std::vector<uint8_t> extra(xlen);
      if (xlen > 0) ReadExact(stream, extra.data(), xlen);
      size_t at = 0;
      // Each subfield: id (2), length (2), data; none may reach past XLEN.
      while (xlen - at >= 4) {
        const uint8_t* sub = extra.data() + at;
        const uint16_t len = Get16(sub + 2);
        if (len > xlen - at - 4) return kBadHeader;
        if (sub[0] == 0x01 && sub[1] == 0x00 && len == 16) {
          csize = Get64(sub + 4);
          usize = Get64(sub + 12);
          has_sizes = true;
        } else if (sub[0] == 'Z' && sub[1] == 'K' && len == 2) {
          const uint16_t mode = Get16(sub + 4);
          // A key mode we do not know lets the password length choose, as
          // for a file without the subfield; never an unknown salt length.
          found_mode = mode >= 1 && mode <= 3 ? mode : 0;
        }
        at += 4 + static_cast<size_t>(len);
      }
    }
    std::string raw_name;
    if (flg & 0x08) raw_name = ReadZeroTerminated(stream, kGzMaxNameBytes, true);
    if (flg & 0x10) ReadZeroTerminated(stream, kGzMaxCommentBytes, false);
    if (flg & 0x02) {
      uint8_t hcrc[2];
      ReadExact(stream, hcrc, 2);
    }
    h.DataStart = stream.GetPosition();
    h.KeyMode = (flg & 0x20) ? found_mode : -1;
    if (os != kGzOsSingleByte && IsValidUtf8(raw_name)) {
      h.Name = raw_name;
    } else {
      h.Name = Windows1252ToUtf8(raw_name);
    }
    // Data and the 8-byte trailer must fit into what is left of the file.
    const int64_t room = file_size - h.DataStart - 8;
    if (room < 0) return kReadError;
    if (has_sizes && (csize < 0 || usize < 0 || csize > room)) return kBadHeader;
    h.SizesKnown = has_sizes && csize > 0;
    h.CSize = csize > 0 ? csize : room;
    if (usize > 0) {
      h.USize = usize;
    } else {
      uint8_t isize[4];
      stream.Seek(file_size - 4, soBeginning);
      ReadExact(stream, isize, 4);
      stream.Seek(h.DataStart, soBeginning);
      h.USize = Get32(isize);
    }
  } catch (const HeaderFault& f) {
    return f.code;
  } catch (const std::exception&) {
    return kReadError;
  }
  return 0;
}

int ReadGzHeader(TStream& stream, std::string& name, uint32_t& unix_time, int64_t& usize,
                 int64_t& csize, int& key_mode) {
  TGzHeader h;
  int code = ReadGzHeaderEx(stream, h);
  name = h.Name;
  unix_time = h.UnixTime;
  usize = h.USize;
  csize = h.CSize;
  key_mode = h.KeyMode;
  return code;
}

bool ReadGzFileInfo(TStream& stream, TGzFileInfo& info) {
  info.Count = 1;
  info.Attr = 0xFFFF;
  TGzHeader h;
  if (ReadGzHeaderEx(stream, h) != 0) return false;
  info.Filename = h.Name;
  info.UnixTime = h.UnixTime;
  info.USize = h.USize;
  info.CSize = h.CSize;
  info.EncMode = h.KeyMode;
  info.Encrypted = h.KeyMode >= 0;
  return true;
}

}  // namespace sv
