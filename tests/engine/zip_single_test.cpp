// One-entry zip files: what TWinCopyThread writes with coZipCompress, that
// the standard tools accept it, its verification and its restore.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/aes_encryption.h"
#include "engine/copy_dispatcher.h"
#include "engine/one_entry_zip.h"
#include "engine/zip_names.h"
#include "engine/zip_records.h"
#include "foundation/file_times.h"
#include "tests/engine/single_file_test_util.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::Quote;
using test::Sh;

// Reads a little-endian 16-bit field of the written archive at byte offset `at` through ZipGet16.
// Callers must keep `at + 2` within the string. U32 below does the same for 4 bytes.
uint16_t U16(const std::string& s, size_t at) {
  return ZipGet16(reinterpret_cast<const uint8_t*>(s.data()) + at);
}
uint32_t U32(const std::string& s, size_t at) {
  return ZipGet32(reinterpret_cast<const uint8_t*>(s.data()) + at);
}

// Every archive in these tests is written with coZipCompress, coOverwrite, coTimeStamp and
// coAttributes. `compress` adds deflating: without it, a plain entry is stored with method 0.
// `verify` adds coVerify.
TCopyOptions ZipOptions(bool compress, bool verify) {
  TCopyOptions o = CopyOptions({coZipCompress, coOverwrite, coTimeStamp, coAttributes});
  if (compress) o |= CopyOptionBit(coCompress);
  if (verify) o |= CopyOptionBit(coVerify);
  return o;
}

// Reads the local header at fixed offsets: version 4, flags 6, method 8, CRC 14, compressed size
// 18, name length 26, extra length 28 and the name at 30. Bit 0x0080 is set in every case. Bit
// 0x0800 is added for the UTF-8 name, 0x0002 for deflating and 0x0001 for encryption. Encrypted
// entries use method 99 and version 51.
TEST(OneEntryZip, HeaderFieldsByCase) {
  test::TempDir dir;
  // Mode 3 shows up below as the key-strength byte 3 and as the 16-byte salt counted for an empty
  // encrypted entry.
  TEncryption enc("secret", 3, 4096);
  const struct {
    const char* what;
    std::string name;
    size_t size;
    bool compress;
    bool encrypt;
    uint16_t flags, method, version;
    uint16_t aes_version;  // 0 without AES field
    bool crc_zero;
  } cases[] = {
      {"empty, plain", "e.txt", 0, true, false, 0x0080, 0, 20, 0, true},
      {"empty, UTF-8 name", "\xce\xa9.txt", 0, true, false, 0x0880, 0, 20, 0, true},
      {"deflated", "d.txt", 5000, true, false, 0x0082, 8, 20, 0, false},
      {"stored", "s.txt", 5000, false, false, 0x0080, 0, 20, 0, false},
      {"empty, encrypted", "x.txt", 0, false, true, 0x0081, 99, 51, 2, true},
      {"19 bytes, encrypted: AE-2", "a.txt", 19, false, true, 0x0081, 99, 51, 2, true},
      {"20 bytes, encrypted: AE-1", "b.txt", 20, false, true, 0x0081, 99, 51, 1, false},
      {"u-umlaut in code page 437", "\xc3\xbc.txt", 10, true, false, 0x0082, 8, 20, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string src = dir / c.name;
    const std::string dst = src + ".zip";
    test::WriteFile(src, test::Pattern(c.size));
    // A null encryption pointer writes a plain entry. Every case here also sets coVerify.
    TWinCopyThread w(src, dst, c.encrypt ? &enc : nullptr, ZipOptions(c.compress, true), 4096);
    ASSERT_EQ(test::Run(w), 0) << w.SysErrorMsg();
    const std::string z = test::ReadFile(dst);
    EXPECT_EQ(U32(z, 0), kZipLocalSig);
    EXPECT_EQ(U16(z, 4), c.version);
    EXPECT_EQ(U16(z, 6), c.flags);
    EXPECT_EQ(U16(z, 8), c.method);
    // Empty entries have CRC 0 anyway. Among the encrypted ones, the 19-byte AE-2 entry is written
    // with CRC 0, while the 20-byte one is AE-1 and keeps its CRC.
    EXPECT_EQ(U32(z, 14) == 0, c.crc_zero);
    const uint16_t name_len = U16(z, 26);
    // This name is not stored as UTF-8 in the local header but as the single code page 437 byte,
    // and its flags (0x0082) carry no bit 11.
    if (c.name == "\xc3\xbc.txt") {
      EXPECT_EQ(z.substr(30, name_len), "\x81.txt");
    }
    // AES field, and the Unicode path field for names that are not ASCII.
    bool ascii = true;
    for (char ch : c.name) ascii = ascii && static_cast<uint8_t>(ch) < 0x80;
    // The AES field is 11 bytes: a 4-byte ID and size, then 7 bytes of data. The Unicode path
    // field is 4 + 1 + 4 bytes plus the name. Both non-ASCII names are 6 bytes long, so each gets
    // 9 + 6 = 15. An encrypted ASCII name gets 11.
    EXPECT_EQ(U16(z, 28), (c.aes_version ? 11 : 0) + (ascii ? 0 : 9 + c.name.size()));
    if (c.aes_version) {
      // The AES field follows the name. Its version is at +4, the strength at +8 and the actual
      // method at +9. The method is 8 for any non-empty entry, even with compress false, and 0 for
      // an empty one.
      EXPECT_EQ(U16(z, 30 + name_len + 4), c.aes_version);
      EXPECT_EQ(static_cast<uint8_t>(z[30 + name_len + 8]), 3);  // key strength
      EXPECT_EQ(U16(z, 30 + name_len + 9), c.size > 0 ? 8 : 0);
    }
    if (c.encrypt && c.size == 0) {
      // salt (16 for AES-256), verifier, code: nothing else
      EXPECT_EQ(U32(z, 18), 16u + 2 + 10);
    }
    // Reading the archive back gives the name as it was given, including the code page 437 case,
    // along with the uncompressed size and whether the entry is encrypted.
    TGzFileInfo info;
    EXPECT_EQ(GetZipFileInfo(dst, info), 0);
    EXPECT_EQ(info.Filename, c.name);
    EXPECT_EQ(info.USize, static_cast<int64_t>(c.size));
    EXPECT_EQ(info.Encrypted, c.encrypt);
    EXPECT_TRUE(IsSingleZipFile(src));
  }
}

// 7z tests every case, including the encrypted ones, with the password given. unzip, bsdtar and
// Python's zipfile are run only on the plain archives.
TEST(OneEntryZip, StandardToolsAcceptIt) {
  if (!test::HaveTool("/usr/bin/unzip") || !test::HaveTool("/usr/bin/7z"))
    GTEST_SKIP() << "unzip or 7z missing";
  test::TempDir dir;
  TEncryption enc("pass word", 3, 4096);
  const struct {
    const char* what;
    std::string name;
    size_t size;
    bool compress;
    bool encrypt;
  } cases[] = {
      {"deflated", "text.txt", 300000, true, false},
      {"stored", "stored.bin", 70000, false, false},
      {"empty", "empty", 0, true, false},
      {"UTF-8 name", "\xce\xa9mega \xe2\x82\xac.txt", 1000, true, false},
      {"AES-256 AE-1", "secret.txt", 300000, true, true},
      {"AES AE-2", "tiny.txt", 5, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string src = dir / c.name;
    const std::string dst = dir / "out.zip";
    // All cases share one archive name, so each case starts without the previous case's archive.
    fs::remove(dst);
    test::WriteFile(src, test::Pattern(c.size, 7));
    TWinCopyThread w(src, dst, c.encrypt ? &enc : nullptr, ZipOptions(c.compress, false), 4096);
    ASSERT_EQ(test::Run(w), 0) << w.SysErrorMsg();
    // The password contains a space, so it is passed inside single quotes.
    EXPECT_EQ(Sh("7z t -p'pass word' " + Quote(dst) + " >/dev/null 2>&1"), 0);
    if (!c.encrypt) {
      EXPECT_EQ(Sh("unzip -tq " + Quote(dst) + " >/dev/null 2>&1"), 0);
      EXPECT_EQ(Sh("LC_ALL=C.UTF-8 bsdtar -tvf " + Quote(dst) + " >/dev/null 2>&1"), 0);
      // sys.exit of a boolean exits with 1 when true. The check passes only when testzip finds no
      // bad entry and the single name equals the source name.
      EXPECT_EQ(Sh("/usr/bin/python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                   "sys.exit(z.testzip() is not None or z.namelist()!=[sys.argv[2]])' " +
                   Quote(dst) + " " + Quote(c.name)),
                0);
    }
    // Our own restore gives the bytes back.
    const std::string back = dir / "back";
    // The same TEncryption that wrote the entry restores it. Overwrite is needed because `back` is
    // left from the previous case.
    TUnZipThread r(dst, back, c.encrypt ? &enc : nullptr, 4096);
    r.Overwrite = true;
    ASSERT_EQ(test::Run(r), 0) << r.SysErrorMsg();
    EXPECT_EQ(test::ReadFile(back), test::Pattern(c.size, 7));
  }
}

// The entry says it was made on Unix and carries the source's mode, so
// unzip gives the file back as private as it was.
TEST(OneEntryZip, UnzipRestoresTheMode) {
  if (!test::HaveTool("/usr/bin/unzip")) GTEST_SKIP() << "unzip missing";
  test::TempDir dir;
  // The modes include one without write permission for anyone (0444) and an executable one (0755).
  for (const unsigned mode : {0600u, 0640u, 0755u, 0444u}) {
    SCOPED_TRACE(mode);
    const std::string src = dir / "in/private data.txt";
    const std::string dst = dir / "private data.txt.zip";
    fs::remove(dst);
    fs::remove_all(dir / "out");
    test::WriteFile(src, test::Pattern(5000, 3));
    fs::permissions(src, static_cast<fs::perms>(mode));
    // Both passes write the same archive name, so the second pass needs Overwrite to replace the
    // first archive.
    for (const bool compress : {true, false}) {
      TWinCopyThread w(src, dst, nullptr, ZipOptions(compress, false), 4096);
      w.Overwrite = true;
      ASSERT_EQ(test::Run(w), 0) << w.SysErrorMsg();
      const std::string z = test::ReadFile(dst);
      // There is only one entry, so the last central header signature is that entry's. The high
      // byte of "version made by" at +4 is the host. The high half of the external attributes at
      // +38 holds st_mode, so mode 0640 gives 0100640 with the regular-file bits.
      const size_t central = z.rfind(std::string("PK\x01\x02", 4));
      ASSERT_NE(central, std::string::npos);
      EXPECT_EQ(U16(z, central + 4) >> 8, kZipHostUnix);
      EXPECT_EQ(U32(z, central + 38) >> 16, 0100000u | mode);
      fs::remove_all(dir / "out");
      ASSERT_EQ(Sh("unzip -qo " + Quote(dst) + " -d " + Quote(dir / "out")), 0);
      struct stat st {};
      ASSERT_EQ(::stat((dir / "out/private data.txt").c_str(), &st), 0);
      // Compares the permission and special bits only, leaving out the file type bits.
      EXPECT_EQ(st.st_mode & 07777, mode);
      EXPECT_EQ(test::ReadFile(dir / "out/private data.txt"), test::Pattern(5000, 3));
    }
  }
}

// Flips one bit in the middle of the archive. The high nibble of the result is the error type and
// the low 12 bits are the reason. Plain entries report crRead and encrypted ones crDecrypt.
TEST(OneEntryZip, VerificationAndRestoreFindDamage) {
  test::TempDir dir;
  TEncryption enc("pw", 1, 4096);
  for (bool encrypt : {false, true}) {
    SCOPED_TRACE(encrypt);
    const std::string src = dir / "s.txt";
    const std::string dst = dir / "s.txt.zip";
    test::WriteFile(src, test::Pattern(50000, 3));
    TWinCopyThread w(src, dst, encrypt ? &enc : nullptr, ZipOptions(true, true), 4096);
    ASSERT_EQ(test::Run(w), 0) << w.SysErrorMsg();
    std::string z = test::ReadFile(dst);
    z[z.size() / 2] ^= 0x10;
    test::WriteFile(dst, z);
    // A file already stands at the restore target, so the test can show that it is kept after the
    // failure.
    test::WriteFile(dir / "old", "keep me");
    TUnZipThread r(dst, dir / "old", encrypt ? &enc : nullptr, 4096);
    r.Overwrite = true;
    const int code = test::Run(r);
    EXPECT_EQ(code & 0xF000, etGunzip);
    EXPECT_EQ(code & 0xFFF, encrypt ? crDecrypt : crRead);
    // A failed restore leaves the file it would have replaced alone.
    EXPECT_EQ(test::ReadFile(dir / "old"), "keep me");
  }
  // A wrong password is refused before the target is created.
  const std::string dst = dir / "s.txt.zip";
  // coOverwrite replaces the damaged archive left by the loop with a fresh encrypted one.
  TWinCopyThread w(dir / "s.txt", dst, &enc, ZipOptions(true, false), 4096);
  ASSERT_EQ(test::Run(w), 0);
  TEncryption wrong("other", 1, 4096);
  TUnZipThread r(dst, dir / "new", &wrong, 4096);
  EXPECT_EQ(test::Run(r), crDecrypt | etGunzip);
  EXPECT_FALSE(fs::exists(dir / "new"));
  // A missing password fails the same way as a wrong one.
  TUnZipThread none(dst, dir / "new", nullptr, 4096);
  EXPECT_EQ(test::Run(none), crDecrypt | etGunzip);
  // No zip at all.
  test::WriteFile(dir / "no.zip", "not a zip file at all");
  TUnZipThread bad(dir / "no.zip", dir / "new", nullptr, 4096);
  // Bytes that are not a zip at all give crBadHeader.
  EXPECT_EQ(test::Run(bad), crBadHeader | etGunzip);
}

TEST(OneEntryZip, RestoreKeepsTheTimeOfTheArchive) {
  test::TempDir dir;
  const std::string src = dir / "t.txt";
  test::WriteFile(src, "timed");
  // The source's write time is set to a known Unix time, so the restored file's time can be
  // compared with it below.
  ASSERT_EQ(SetFileWriteTime(src, UnixTimeToFileTime(1234567890), false), 0);
  TWinCopyThread w(src, dir / "t.zip", nullptr, ZipOptions(true, true), 4096);
  ASSERT_EQ(test::Run(w), 0);
  TUnZipThread r(dir / "t.zip", dir / "back", nullptr, 4096);
  ASSERT_EQ(test::Run(r), 0) << r.SysErrorMsg();
  EXPECT_EQ(FileTimeToUnixTime(GetFileWriteTime(dir / "back")), 1234567890);
  EXPECT_EQ(test::ReadFile(dir / "back"), "timed");
}

}  // namespace
}  // namespace sv
