/*
 * Builds small executable images byte by byte, writes them into a temporary folder and checks the
 * kind that GetExeType reads from their content. ELF images are told apart by the libraries their
 * dynamic section needs, and PE images by their subsystem field. Scripts, desktop entries, plain
 * text and empty files are told apart by what they hold. A real /bin/sh checks the ELF reader
 * against a system file.
 */
#include "foundation/exe_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "foundation/shell_services.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Writes v little-endian in width bytes at offset at, growing the buffer with zero bytes first, so
// fields can be written in any order.
void Put(std::string& b, size_t at, uint64_t v, size_t width) {
  if (b.size() < at + width) b.resize(at + width, '\0');
  for (size_t i = 0; i < width; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A little-endian ELF64 file with one PT_LOAD covering it all (vaddr 0) and
// a dynamic section that needs `libs`.
std::string MakeElf64(const std::vector<std::string>& libs) {
  // Offset 0 of the string table is an empty name, so each library's offset is 1 or more.
  std::string strtab(1, '\0');
  std::vector<uint64_t> offsets;
  for (const auto& l : libs) {
    offsets.push_back(strtab.size());
    strtab += l + '\0';
  }
  // The program headers follow the 64-byte ELF64 header, two of 56 bytes each. The dynamic section
  // has one 16-byte entry per library plus STRTAB, STRSZ and NULL. With two libraries, dyn_off =
  // 176, dyn_size = 80 and str_off = 256.
  const size_t phoff = 64, dyn_off = phoff + 2 * 56, dyn_size = (offsets.size() + 3) * 16;
  const size_t str_off = dyn_off + dyn_size;
  std::string b;
  b += "\x7f" "ELF";
  Put(b, 4, 2, 1);  // 64-bit
  Put(b, 5, 1, 1);  // little endian
  Put(b, 6, 1, 1);
  Put(b, 0x10, 3, 2);  // shared object / PIE
  // This is e_phoff; e_phentsize and e_phnum follow at 0x36 and 0x38.
  Put(b, 0x20, phoff, 8);
  Put(b, 0x36, 56, 2);
  Put(b, 0x38, 2, 2);
  const size_t total = str_off + strtab.size();
  // PT_LOAD
  Put(b, phoff, 1, 4);
  Put(b, phoff + 8, 0, 8);
  Put(b, phoff + 16, 0, 8);
  Put(b, phoff + 32, total, 8);
  // PT_DYNAMIC
  Put(b, phoff + 56, 2, 4);
  Put(b, phoff + 56 + 8, dyn_off, 8);
  Put(b, phoff + 56 + 16, dyn_off, 8);
  Put(b, phoff + 56 + 32, dyn_size, 8);
  size_t at = dyn_off;
  for (uint64_t off : offsets) {
    Put(b, at, 1, 8);  // DT_NEEDED
    Put(b, at + 8, off, 8);
    at += 16;
  }
  Put(b, at, 5, 8);  // DT_STRTAB (an address; vaddr = file offset here)
  Put(b, at + 8, str_off, 8);
  Put(b, at + 16, 10, 8);  // DT_STRSZ
  Put(b, at + 24, strtab.size(), 8);
  Put(b, at + 32, 0, 8);  // DT_NULL
  Put(b, at + 40, 0, 8);
  // The last dynamic entry ends exactly at str_off, so the appended string table lands where
  // DT_STRTAB points.
  b.resize(str_off);
  return b + strtab;
}

std::string MakePe(uint16_t subsystem) {
  std::string b = "MZ";
  Put(b, 0x3C, 0x80, 4);
  b.resize(0x80);
  b += std::string("PE\0\0", 4);
  // The PE signature and the 20-byte file header take 24 bytes, and Subsystem sits 68 bytes into
  // the optional header. The cases expect 2 to be a GUI program and 3 a console program.
  Put(b, 0x80 + 24 + 68, subsystem, 2);
  return b;
}

TEST(ExeType, KindsByContent) {
  test::TempDir tmp;
  std::string ne = "MZ";
  // e_lfanew points at an NE signature, which marks a 16-bit program. A bare MZ header without one
  // counts as MS-DOS.
  Put(ne, 0x3C, 0x40, 4);
  ne.resize(0x40);
  ne += "NE";
  const struct {
    const char* name;
    std::string bytes;
    int kind;
  } cases[] = {
      {"tool", MakeElf64({"libc.so.6", "libz.so.1"}), etConsole},
      {"viewer", MakeElf64({"libQt6Widgets.so.6", "libc.so.6"}), etGui},
      {"gtkapp", MakeElf64({"libgtk-3.so.0"}), etGui},
      {"script.sh", "#!/bin/sh\necho hi\n", etConsole},
      {"notes.txt", "plain text\n", etNone},
      {"empty", "", etNone},
      {"start.desktop", "[Desktop Entry]\nExec=x\n", etLink},
      {"gui.exe", MakePe(2), etGui},
      {"cons.exe", MakePe(3), etConsole},
      {"old.exe", ne, etWin16},
      {"dos.com", std::string("MZ\0\0", 4), etMsDos},
  };
  for (const auto& c : cases) {
    test::WriteFile(tmp / c.name, c.bytes);
    EXPECT_EQ(GetExeType(tmp / c.name), c.kind) << c.name;
  }
  EXPECT_TRUE(IsConsoleApp(tmp / "tool"));
  EXPECT_FALSE(IsConsoleApp(tmp / "viewer"));
  EXPECT_EQ(GetExeType(tmp / "missing"), etNone);
}

TEST(ExeType, ReadsTheLibrariesOfARealProgram) {
  std::vector<std::string> needed;
  ASSERT_TRUE(ReadElfNeeded("/bin/sh", &needed));
  bool libc = false;
  // rfind at position 0 tests for the prefix, so it matches any libc.so version.
  for (const auto& n : needed) libc = libc || n.rfind("libc.so", 0) == 0;
  EXPECT_TRUE(libc);
  EXPECT_EQ(GetExeType("/bin/sh"), etConsole);
}

}  // namespace
}  // namespace sv
