/*
 * Tests the gzip header code. BuildGzHeader writes a member header with a 20-byte size subfield,
 * an optional name and an optional "ZK" key-mode subfield, and ReadGzHeaderEx parses headers from
 * a memory stream into TGzHeader. Small helpers build raw headers byte by byte in little-endian
 * order. This lets the reader be fed the writer's own headers, the optional fields other gzip
 * tools write, and inconsistent headers it must refuse. The file probe GetGzFileInfo, the
 * extension checks and the chaining of UpdateCrc32 are tested at the end.
 */
#include "engine/gz_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backup_probes.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Writes low byte first, as gzip stores all of its multi-byte fields.
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put64(std::string& s, int64_t v) {
  // Going through uint64_t writes a negative value as its two's complement, which the
  // negative-size cases need.
  for (int i = 0; i < 8; ++i) s += static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}

// A member header with the given FLG and extra area, then `tail`.
std::string Header(uint8_t flg, const std::string& extra, const std::string& tail,
                   uint8_t os = 3) {
  // The fixed 10 bytes are the magic, method 8, FLG, mtime bytes 1 2 3 4 (read back as
  // 0x04030201), XFL 0 and OS.
  std::string s = {'\x1f', '\x8b', '\x08', static_cast<char>(flg), 1, 2, 3, 4, 0,
                   static_cast<char>(os)};
  // XLEN and the extra area are written only when FLG has bit 0x04; otherwise `extra` is ignored,
  // and a name or other fields must come in `tail`.
  if (flg & 0x04) {
    Put16(s, static_cast<uint16_t>(extra.size()));
    s += extra;
  }
  return s + tail;
}

std::string SizeField(int64_t csize, int64_t usize, uint16_t len = 16) {
  // Writes subfield ID 0x01 0x00, the declared length and two 64-bit sizes. Cutting to 4 + len
  // keeps only what the length declares, so len 8 leaves 12 bytes holding just the compressed
  // size.
  std::string s = "\x01";
  s += '\0';
  Put16(s, len);
  Put64(s, csize);
  Put64(s, usize);
  return s.substr(0, 4 + len);
}

int Read(const std::string& bytes, TGzHeader& h) {
  // Returns the reader's code, 0 on success.
  TMemoryStream m(Bytes(bytes));
  return ReadGzHeaderEx(m, h);
}

TEST(GzFormat, HeaderBytesOfTheWriter) {
  // Sizes: 10 fixed bytes, 2 for XLEN and the 20-byte size subfield make 32, and a name adds its
  // bytes and a NUL (a.txt gives 38). A key mode adds a 6-byte "ZK" subfield, so XLEN is 26 and
  // a.txt with mode 3 gives 44. FLG always has 0x04, has 0x08 with a name, and has 0x20 only where
  // a key mode is given.
  struct Case {
    std::string name;
    int key_mode;
    uint8_t flg;
    uint16_t xlen;
    uint8_t os;
    size_t size;
  } cases[] = {
      {"", -1, 0x04, 20, 0, 32},
      {"a.txt", -1, 0x0C, 20, 0, 38},
      {"a.txt", 3, 0x2C, 26, 0, 44},
      {"", 1, 0x24, 26, 0, 38},
      {"\xC3\xA9t\xC3\xA9.txt", -1, 0x0C, 20, 0, 32 + 7 + 1},   // "été.txt": single bytes
      {"\xCE\xA9.txt", -1, 0x0C, 20, 11, 32 + 6 + 1},            // "Ω.txt": UTF-8
  };
  // The 9 UTF-8 bytes of "été.txt" are stored as 7 single bytes plus a NUL with OS 0. "Ω.txt"
  // keeps its 6 UTF-8 bytes and gets OS 11.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.key_mode));
    std::vector<uint8_t> h = BuildGzHeader(c.name, c.key_mode, 0x01020304);
    ASSERT_EQ(h.size(), c.size);
    EXPECT_EQ(h[0], 0x1F);
    EXPECT_EQ(h[1], 0x8B);
    EXPECT_EQ(h[2], 8);
    EXPECT_EQ(h[3], c.flg);
    // The time 0x01020304 is stored low byte first: 0x04 at offset 4 and 0x01 at offset 7.
    EXPECT_EQ(h[4], 0x04);
    EXPECT_EQ(h[7], 0x01);
    EXPECT_EQ(h[9], c.os);
    EXPECT_EQ(h[10] | (h[11] << 8), c.xlen);
    // Offsets 12 to 15 hold the size subfield's ID and its length 16. The key mode sits at 36,
    // after "ZK" and its 2-byte length.
    EXPECT_EQ(h[12], 0x01);
    EXPECT_EQ(h[13], 0x00);
    EXPECT_EQ(h[14], 16);
    if (c.key_mode >= 0) {
      EXPECT_EQ(h[32], 'Z');
      EXPECT_EQ(h[33], 'K');
      EXPECT_EQ(h[36], c.key_mode);
    }
    // What the writer wrote, the reader reads back (with data and trailer).
    std::string file(h.begin(), h.end());
    // Ten zero bytes give two bytes of data and the 8-byte trailer, so the reader's CSize comes
    // out as 2.
    file += std::string(10, '\0');
    TGzHeader r;
    ASSERT_EQ(Read(file, r), 0);
    EXPECT_EQ(r.Name, c.name);
    EXPECT_EQ(r.UnixTime, 0x01020304u);
    EXPECT_EQ(r.KeyMode, c.key_mode);
    EXPECT_EQ(r.DataStart, static_cast<int64_t>(c.size));
    EXPECT_EQ(r.CSize, 2);  // sizes not yet patched: taken from the file
    EXPECT_FALSE(r.SizesKnown);
  }
}

TEST(GzFormat, AnsiNames) {
  EXPECT_TRUE(IsAnsiName("plain.txt"));
  EXPECT_TRUE(IsAnsiName("\xC3\xBC\xC3\x9F.doc"));  // üß
  EXPECT_FALSE(IsAnsiName("\xE2\x82\xAC.doc"));     // € is above U+00FF
  EXPECT_FALSE(IsAnsiName("\xC2\x85.doc"));         // U+0085 has no Windows-1252 byte
}

TEST(GzFormat, ReaderRefusesHostileHeaders) {
  const std::string data(10, '\0');  // some data and a trailer
  // Code 4 comes back where the bytes end inside a field (the fixed header, XLEN, the name, the
  // trailer), and code 8 for all other cases.
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"no gzip magic", "PK\x03\x04" + std::string(30, '\0'), 8},
      {"method other than deflate", std::string("\x1f\x8b\x07\x00", 4) + std::string(30, '\0'), 8},
      {"shorter than the fixed header", std::string("\x1f\x8b\x08", 3), 4},
      {"subfield reaching past XLEN", Header(0x04, std::string("AB\x20\x00", 4) + "xx", data), 8},
      {"XLEN beyond the file", Header(0x04, "", "") .substr(0, 10) + std::string("\xff\x00", 2), 4},
      {"compressed size beyond the file", Header(0x04, SizeField(1000, 5), data), 8},
      {"negative compressed size", Header(0x04, SizeField(-5, 5), data), 8},
      {"negative uncompressed size", Header(0x04, SizeField(2, -1), data), 8},
      {"name without bound", Header(0x08, "", std::string(5000, 'a') + '\0' + data), 8},
      {"name running into the end", Header(0x08, "", "abc"), 4},
      {"no room for the trailer", Header(0x00, "", "abc"), 4},
  };
  // "XLEN beyond the file" is the 10 fixed bytes plus an XLEN of 255 with nothing after it. "name
  // without bound" ends its 5000-byte name with a NUL and is still refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGzHeader h;
    EXPECT_EQ(Read(c.bytes, h), c.code);
  }
}

TEST(GzFormat, SubfieldsAreReadOnlyAtTheirDeclaredLength) {
  const std::string data(10, '\0');
  TGzHeader h;
  // A size subfield of 8 bytes is not ours: skipped, sizes from the file.
  ASSERT_EQ(Read(Header(0x04, SizeField(7, 7, 8), data), h), 0);
  EXPECT_FALSE(h.SizesKnown);
  EXPECT_EQ(h.CSize, 2);
  EXPECT_EQ(h.DataStart, 10 + 2 + 12);
  // Our size subfield among others, then a "ZK" subfield with an unknown
  // key mode, which leaves the choice to the password.
  std::string extra = std::string("XY\x02\x00zz", 6) + SizeField(2, 9) + "ZK" +
                      std::string("\x02\x00\x07\x00", 4);
  ASSERT_EQ(Read(Header(0x24, extra, data), h), 0);
  EXPECT_TRUE(h.SizesKnown);
  EXPECT_EQ(h.CSize, 2);
  EXPECT_EQ(h.USize, 9);
  EXPECT_EQ(h.KeyMode, 0);
  // Bytes after the last whole subfield stay inside XLEN.
  ASSERT_EQ(Read(Header(0x04, "abc", data), h), 0);
  EXPECT_EQ(h.DataStart, 15);
}

TEST(GzFormat, OptionalFieldsOfOtherTools) {
  // Name, comment and header CRC, as gzip may write them; OS 3 with a
  // UTF-8 name, ISIZE from the end.
  std::string tail = "\xCE\xA9.txt";
  tail += '\0';
  tail += "a comment";
  tail += '\0';
  tail += "\x12\x34";
  // Two data bytes follow, then the trailer: 4 CRC bytes and ISIZE 42, which becomes USize since
  // no size subfield is present.
  tail += std::string("\x03\x00", 2) + "crc." + std::string("\x2a\x00\x00\x00", 4);
  TGzHeader h;
  // FLG 0x1A sets FHCRC (0x02), FNAME (0x08) and FCOMMENT (0x10); the comment and the header CRC
  // are stepped over.
  ASSERT_EQ(Read(Header(0x1A, "", tail), h), 0);
  EXPECT_EQ(h.Name, "\xCE\xA9.txt");
  EXPECT_EQ(h.USize, 42);
  EXPECT_EQ(h.CSize, 2);
  // Without a "ZK" subfield the key mode is -1.
  EXPECT_EQ(h.KeyMode, -1);
  // OS 0: single-byte name.
  ASSERT_EQ(Read(Header(0x08, "", std::string("\xE9t\xE9", 3) + '\0' + std::string(10, '\0'), 0), h),
            0);
  // The single-byte name E9 't' E9 comes back converted to UTF-8.
  EXPECT_EQ(h.Name, "\xC3\xA9t\xC3\xA9");
}

TEST(GzFormat, ProbesAndExtensions) {
  test::TempDir dir;
  // The header is 44 bytes: 32, then "x.bin" with its NUL, then the 6-byte key-mode subfield. Its
  // sizes stay zero, so the probe takes CSize 40 from the data bytes and USize 16 from ISIZE.
  std::vector<uint8_t> h = BuildGzHeader("x.bin", 2, 77);
  std::string file(h.begin(), h.end());
  file += std::string(40, 'd') + std::string("\0\0\0\0\x10\0\0\0", 8);
  test::WriteFile(dir / "x.bin.gze", file);
  TGzFileInfo info;
  ASSERT_TRUE(GetGzFileInfo(dir / "x.bin.gze", info));
  EXPECT_EQ(info.Filename, "x.bin");
  EXPECT_EQ(info.UnixTime, 77u);
  EXPECT_EQ(info.Count, 1);
  EXPECT_EQ(info.CSize, 40);
  EXPECT_EQ(info.USize, 16);
  // Encrypted and EncMode come from the key-mode subfield.
  EXPECT_TRUE(info.Encrypted);
  EXPECT_EQ(info.EncMode, 2);
  EXPECT_NE(info.Attr, 0xFFFF);
  test::WriteFile(dir / "no.gz", "not gzip at all, really");
  // A file that is not gzip gives false, while a file that cannot be opened throws.
  EXPECT_FALSE(GetGzFileInfo(dir / "no.gz", info));
  EXPECT_ANY_THROW(GetGzFileInfo(dir / "missing.gz", info));

  // Extension checks ignore case and look only at the end of the path, so a directory named dir.gz
  // does not count, and .gze is not .gz.
  EXPECT_TRUE(IsGzFile("a/B.GZ"));
  EXPECT_TRUE(IsGzeFile("b.Gze"));
  EXPECT_TRUE(IsEncFile("c.enc"));
  EXPECT_TRUE(IsZipFile("A.ZIP"));
  EXPECT_FALSE(IsGzFile("a.gze"));
  EXPECT_FALSE(IsZipFile("zip"));
  EXPECT_FALSE(IsGzFile("dir.gz/file"));
  // CRC updates chain: "ab" then "c" from 0 equals "abc" in one call.
  EXPECT_EQ(UpdateCrc32(UpdateCrc32(0, "ab", 2), "c", 1), UpdateCrc32(0, "abc", 3));
}

}  // namespace
}  // namespace sv
