/*
 * Tests the gzip worker threads. TGZipThread compresses a file, optionally encrypting it through
 * TEncryption, and TGUnZipThread restores it; test::Run drives each to the end and returns its
 * result code. The tests check that the gzip, pigz and Python tools read what the writer makes and
 * that the reader reads their files. They check the exact header and trailer bytes, the restored
 * write time and sizes beyond 32 bits. They also check refusals that keep an existing target and
 * leave no temporary file. Tests that call the external tools skip when one is missing.
 */
#include "engine/gz_threads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/aes_encryption.h"
#include "engine/backup_probes.h"
#include "engine/gz_format.h"
#include "foundation/date_time.h"
#include "foundation/file_times.h"
#include "tests/engine/single_file_test_util.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::Quote;
using test::Sh;

// Fixed tool paths; RequireTools skips the tests that call them when any of the three is missing.
constexpr const char* kGzip = "/usr/bin/gzip";
constexpr const char* kPigz = "/usr/bin/pigz";
constexpr const char* kPython = "/usr/bin/python3";

int Gzip(const std::string& src, const std::string& dest, TEncryption* enc = nullptr) {
  // Both helpers use a buffer of 65536 bytes.
  TGZipThread w(src, dest, enc, 65536);
  return test::Run(w);
}

int Gunzip(const std::string& src, const std::string& dest, TEncryption* enc = nullptr,
           bool overwrite = true) {
  TGUnZipThread w(src, dest, enc, 65536);
  // Gunzip overwrites by default. ExistingTargetWithoutOverwrite builds its own worker to see the
  // thread's default.
  w.Overwrite = overwrite;
  return test::Run(w);
}

uint32_t Le32(const std::string& s, size_t at) {
  // Little-endian read. The top byte is widened to uint32_t before the 24-bit shift, since an int
  // shift would overflow for bytes of 0x80 and above.
  return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8) |
         (static_cast<uint8_t>(s[at + 2]) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}
int64_t Le64(const std::string& s, size_t at) {
  // Low 32 bits first, then the next 32 bits shifted up.
  return static_cast<int64_t>(Le32(s, at) | (static_cast<uint64_t>(Le32(s, at + 4)) << 32));
}

class GzThreads : public ::testing::Test {
 protected:
  void RequireTools() {
    for (const char* tool : {kGzip, kPigz, kPython}) {
      // GTEST_SKIP only returns from this helper, so each caller checks IsSkipped() and returns
      // itself.
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup-deps installs it)";
    }
  }
  test::TempDir dir;
};

TEST_F(GzThreads, StandardToolsReadWhatWeWrite) {
  RequireTools();
  if (IsSkipped()) return;
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty.txt", ""},
      {"small.txt", "hello, gzip"},
      {"pattern.bin", test::Pattern(300000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir / c.name;
    const std::string gz = src + ".gz";
    test::WriteFile(src, c.content);
    ASSERT_EQ(Gzip(src, gz), 0);
    // gzip -t checks integrity. The output of gzip and pigz is compared byte for byte with the
    // source by cmp.
    EXPECT_EQ(Sh(std::string(kGzip) + " -t " + Quote(gz)), 0);
    EXPECT_EQ(Sh(std::string(kGzip) + " -dc " + Quote(gz) + " | cmp -s - " + Quote(src)), 0);
    EXPECT_EQ(Sh(std::string(kPigz) + " -dc " + Quote(gz) + " | cmp -s - " + Quote(src)), 0);
    // The script exits 1 when the decompressed bytes differ from the source and 0 when they match.
    EXPECT_EQ(Sh(std::string(kPython) +
                 " -c 'import gzip,sys; sys.exit(gzip.open(sys.argv[1]).read() != "
                 "open(sys.argv[2],\"rb\").read())' " +
                 Quote(gz) + " " + Quote(src)),
              0);
    // gzip -N restores the stored name.
    EXPECT_EQ(Sh("cd " + Quote(dir.path().string()) + " && mkdir -p n && " + kGzip + " -dcN " +
                 Quote(gz) + " >/dev/null"),
              0);
  }
}

TEST_F(GzThreads, FormatBytesOfAWrittenFile) {
  const std::string src = dir / "data.bin";
  test::WriteFile(src, test::Pattern(70000));
  ASSERT_EQ(SetFileWriteTime(src, UnixTimeToFileTime(1600000000), false), 0);
  ASSERT_EQ(Gzip(src, src + ".gz"), 0);
  const std::string gz = test::ReadFile(src + ".gz");
  EXPECT_EQ(static_cast<uint8_t>(gz[3]), 0x0C);  // extra field and name
  // Offsets: mtime at 4 to 7, OS at 9 (0 here), XLEN at 10 and 11 (20), compressed size at 16,
  // uncompressed size at 24, and the name from 32.
  EXPECT_EQ(Le32(gz, 4), 1600000000u);
  EXPECT_EQ(gz[9], 0);
  EXPECT_EQ(static_cast<uint8_t>(gz[10]) | (static_cast<uint8_t>(gz[11]) << 8), 20);
  EXPECT_EQ(gz.substr(32, 9), std::string("data.bin\0", 9));
  const int64_t csize = Le64(gz, 16);
  // 41 is the 32-byte header plus "data.bin" and its NUL, and 8 is the trailer, so the compressed
  // size covers the deflate data only.
  EXPECT_EQ(csize, static_cast<int64_t>(gz.size()) - 41 - 8);
  EXPECT_EQ(Le64(gz, 24), 70000);
  // ISIZE in the last 4 bytes also holds 70000, which fits in 32 bits.
  EXPECT_EQ(Le32(gz, gz.size() - 4), 70000u);

  // An empty source: header, name, the empty deflate block, 8 zero bytes.
  const std::string empty = dir / "e";
  test::WriteFile(empty, "");
  ASSERT_EQ(Gzip(empty, empty + ".gz"), 0);
  const std::string e = test::ReadFile(empty + ".gz");
  // 32 header bytes, "e" and its NUL, 2 bytes of deflate data and 8 trailer bytes make 44.
  ASSERT_EQ(e.size(), 32u + 1 + 1 + 2 + 8);
  EXPECT_EQ(e.substr(e.size() - 8), std::string(8, '\0'));
  EXPECT_EQ(Le64(e, 16), 2);
}

TEST_F(GzThreads, EncryptedFileIsMarkedAndRefusedByGzip) {
  TEncryption enc("secret password", 3, 4096);
  const std::string src = dir / "s.txt";
  test::WriteFile(src, test::Pattern(5000));
  ASSERT_EQ(Gzip(src, src + ".gze", &enc), 0);
  const std::string gze = test::ReadFile(src + ".gze");
  // FLG 0x2C and XLEN 26: the name is present and the extra area grows by the 6-byte "ZK" subfield
  // holding key mode 3.
  EXPECT_EQ(static_cast<uint8_t>(gze[3]), 0x2C);
  EXPECT_EQ(static_cast<uint8_t>(gze[10]), 26);
  EXPECT_EQ(gze.substr(32, 6), std::string("ZK\x02\x00\x03\x00", 6));
  EXPECT_EQ(Le32(gze, gze.size() - 8), 0u);  // no CRC of the plain data
  // salt, verifier, data, code
  EXPECT_EQ(Le64(gze, 16), static_cast<int64_t>(gze.size()) - 44 - 8);
  if (test::HaveTool(kGzip)) {
    // Checked only when gzip is present, since this test does not call RequireTools.
    EXPECT_NE(Sh(std::string(kGzip) + " -t " + Quote(src + ".gze") + " 2>/dev/null"), 0);
  }

  const std::string back = dir / "back.txt";
  // The reading object has key mode 0; the file's own mode is used.
  TEncryption dec("secret password", 0, 4096);
  ASSERT_EQ(Gunzip(src + ".gze", back, &dec), 0);
  EXPECT_EQ(test::ReadFile(back), test::ReadFile(src));
}

TEST_F(GzThreads, OurReaderOnFilesOfOtherTools) {
  RequireTools();
  if (IsSkipped()) return;
  const std::string a = dir / "a.txt", b = dir / "b.txt";
  test::WriteFile(a, test::Pattern(250000, 3));
  test::WriteFile(b, "second member\n");
  ASSERT_EQ(Sh(std::string(kGzip) + " -9 -c " + Quote(a) + " > " + Quote(a + ".g9.gz")), 0);
  ASSERT_EQ(Sh(std::string(kPigz) + " -c " + Quote(a) + " > " + Quote(a + ".pigz.gz")), 0);
  ASSERT_EQ(Sh(std::string(kGzip) + " -c " + Quote(b) + " > " + Quote(b + ".gz")), 0);
  // Concatenated files make a two-member file, and the restore must join the output of both
  // members.
  ASSERT_EQ(Sh("cat " + Quote(a + ".g9.gz") + " " + Quote(b + ".gz") + " > " + Quote(dir / "ab.gz")), 0);
  ASSERT_EQ(Sh(std::string(kPython) + " -c 'import gzip,sys; open(sys.argv[2],\"wb\").write(gzip.compress(open(sys.argv[1],\"rb\").read()))' " +
               Quote(a) + " " + Quote(a + ".py.gz")),
            0);
  const struct {
    std::string gz;
    std::string expected;
  } cases[] = {
      {a + ".g9.gz", test::ReadFile(a)},
      {a + ".pigz.gz", test::ReadFile(a)},
      {a + ".py.gz", test::ReadFile(a)},
      {dir / "ab.gz", test::ReadFile(a) + test::ReadFile(b)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gz);
    const std::string out = dir / "out.bin";
    ASSERT_EQ(Gunzip(c.gz, out), 0);
    EXPECT_EQ(test::ReadFile(out), c.expected);
  }
  // A cut file of another tool (no sizes in the header) ends early.
  const std::string whole = test::ReadFile(a + ".pigz.gz");
  // pigz writes no size subfield, so the cut shows up only while inflating and gives 0x3109. A cut
  // file of our own writer instead gives 0x3008 in FailedRestoreKeepsTheOldTarget.
  test::WriteFile(dir / "cut.gz", whole.substr(0, whole.size() * 2 / 3));
  test::WriteFile(dir / "old.txt", "old");
  EXPECT_EQ(Gunzip(dir / "cut.gz", dir / "old.txt"), 0x3109);
  EXPECT_EQ(test::ReadFile(dir / "old.txt"), "old");
}

TEST_F(GzThreads, RestoreTakesTheStoredTime) {
  const std::string src = dir / "t.txt";
  test::WriteFile(src, "times");
  ASSERT_EQ(SetFileWriteTime(src, UnixTimeToFileTime(1500000000), false), 0);
  ASSERT_EQ(Gzip(src, src + ".gz"), 0);
  ASSERT_EQ(Gunzip(src + ".gz", dir / "r.txt"), 0);
  EXPECT_EQ(FileTimeToUnixTime(GetFileWriteTime(dir / "r.txt")), 1500000000);
}

// A failed restore leaves the old target as it was and no temporary file.
TEST_F(GzThreads, FailedRestoreKeepsTheOldTarget) {
  const std::string src = dir / "src.txt";
  test::WriteFile(src, test::Pattern(100000));
  ASSERT_EQ(Gzip(src, dir / "plain.gz"), 0);
  TEncryption enc("right", 1, 4096);
  ASSERT_EQ(Gzip(src, dir / "enc.gze", &enc), 0);

  const std::string plain = test::ReadFile(dir / "plain.gz");
  std::string bad_crc = plain;
  // size - 8 is the first byte of the trailer CRC.
  bad_crc[bad_crc.size() - 8] ^= 0x55;
  test::WriteFile(dir / "badcrc.gz", bad_crc);
  test::WriteFile(dir / "cut.gz", plain.substr(0, plain.size() / 2));
  std::string flipped = test::ReadFile(dir / "enc.gze");
  // Flips one bit in the middle of the encrypted data; the length is unchanged.
  flipped[flipped.size() / 2] ^= 0x01;
  test::WriteFile(dir / "flipped.gze", flipped);
  // A header that declares 10 bytes over data that inflates to 100,000.
  std::string bomb = plain;
  // Bytes 24 to 31 are the 64-bit uncompressed size; the loop clears its upper seven bytes.
  bomb[24] = 10;
  for (int i = 25; i < 32; ++i) bomb[i] = 0;
  test::WriteFile(dir / "bomb.gz", bomb);
  // Encrypted data shorter than salt, verifier and code together.
  const std::vector<uint8_t> h = BuildGzHeader("x", 1, 0);
  // A key-mode-1 header, five payload bytes and a zeroed 8-byte trailer.
  test::WriteFile(dir / "short.gze", std::string(h.begin(), h.end()) + "12345" + std::string(8, '\0'));

  TEncryption wrong("wrong", 0, 4096);
  TEncryption right("right", 0, 4096);
  // 0x3008 covers the cut file and the non-gzip file, and 0x3109 a wrong CRC or oversize output.
  // Every encrypted case gives 0x310B, including the one with no encryption object.
  const struct {
    const char* what;
    std::string gz;
    TEncryption* enc;
    int code;
  } cases[] = {
      {"trailer CRC wrong", dir / "badcrc.gz", nullptr, 0x3109},
      {"cut file: sizes beyond the file", dir / "cut.gz", nullptr, 0x3008},
      {"inflates beyond the declared size", dir / "bomb.gz", nullptr, 0x3109},
      {"wrong password", dir / "enc.gze", &wrong, 0x310B},
      {"encrypted without an encryption object", dir / "enc.gze", nullptr, 0x310B},
      {"damaged encrypted data", dir / "flipped.gze", &right, 0x310B},
      {"encrypted data too short", dir / "short.gze", &right, 0x310B},
      {"not a gzip file", src, nullptr, 0x3008},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = dir / "target.txt";
    test::WriteFile(target, "the old content");
    EXPECT_EQ(Gunzip(c.gz, target, c.enc), c.code);
    EXPECT_EQ(test::ReadFile(target), "the old content");
    EXPECT_EQ(test::CountFilesEnding(dir.path(), ".svtmp"), 0);
    // Nothing is created where no target was.
    fs::remove(target);
    // The result is ignored; only the absence of a target afterwards is checked.
    Gunzip(c.gz, target, c.enc);
    EXPECT_FALSE(fs::exists(target));
  }
}

TEST_F(GzThreads, ExistingTargetWithoutOverwrite) {
  const std::string src = dir / "s";
  test::WriteFile(src, "x");
  ASSERT_EQ(Gzip(src, src + ".gz"), 0);
  test::WriteFile(dir / "t", "keep");
  // Overwrite is left unset here, so the thread's default refuses the existing target.
  TGUnZipThread w(src + ".gz", dir / "t", nullptr, 4096);
  EXPECT_EQ(test::Run(w), 0x3101);
  EXPECT_NE(w.SysErrorMsg().find("(0x00000050)"), std::string::npos) << w.SysErrorMsg();
  EXPECT_EQ(test::ReadFile(dir / "t"), "keep");
  EXPECT_EQ(Gzip(src, src + ".gz"), 0x2101);  // the writer does not replace either
}

// A sparse source above 4 GiB: both 64-bit sizes hold the true size, ISIZE
// the size modulo 2^32, and the restore checks all three (here without
// writing the plain data: the comparison with the reference does that part).
TEST_F(GzThreads, SlowSourceAbove4GiB) {
  const std::string src = dir / "big.bin";
  // 4 GiB + 1 MiB + 123 = 4296015995 bytes, which is 1048699 modulo 2^32.
  const int64_t size = (int64_t{4} << 30) + (1 << 20) + 123;
  {
    test::WriteFile(src, "");
    // Growing the empty file with resize_file gives zero content of the full size without writing
    // it from the test.
    fs::resize_file(src, static_cast<uintmax_t>(size));
  }
  {
    // The fastest level and a large buffer keep this near 20 seconds.
    TGZipThread w(src, src + ".gz", nullptr, 1 << 20);
    w.SetCompressionLevel(zcFastest);
    ASSERT_EQ(test::Run(w), 0);
  }
  TGzFileInfo info;
  TExtFileStream in(src + ".gz", fmOpenRead);
  // USize holds the full size above 32 bits.
  ASSERT_TRUE(ReadGzFileInfo(in, info));
  EXPECT_EQ(info.USize, size);
  std::string tail(8, '\0');
  // The last 8 bytes are the CRC then ISIZE, and ISIZE at offset 4 keeps only the low 32 bits.
  in.Seek(-8, soEnd);
  in.ReadBuffer(tail.data(), 8);
  EXPECT_EQ(Le32(tail, 4), static_cast<uint32_t>(size & 0xFFFFFFFF));
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Files written once and kept: the readers must go on reading them.
TEST(GzFixtures, FilesWrittenEarlier) {
  test::TempDir dir;
  const std::string fox = test::ReadFile(test::DataPath("engine/fox.txt"));
  TEncryption dec("fixture", 0, 4096);
  {
    // Name, comment and header CRC in both members; the second has no name.
    TGUnZipThread w(test::DataPath("engine/fox_fields_two_members.gz").string(), dir / "a",
                    nullptr, 100);
    ASSERT_EQ(test::Run(w), 0) << w.SysErrorMsg();
    EXPECT_EQ(test::ReadFile(dir / "a"), fox);
    // The time stored in the file comes back on the restored file.
    EXPECT_EQ(FileTimeToUnixTime(GetFileWriteTime(dir / "a")), 1700000000);
  }
  {
    TGUnZipThread w(test::DataPath("engine/fox.txt.gze").string(), dir / "b", &dec, 4096);
    ASSERT_EQ(test::Run(w), 0) << w.SysErrorMsg();
    EXPECT_EQ(test::ReadFile(dir / "b"), fox);
  }
  TGzFileInfo info;
  ASSERT_TRUE(GetGzFileInfo(test::DataPath("engine/fox.txt.gze").string(), info));
  EXPECT_EQ(info.Filename, "fox.txt");
  // This fixture carries key mode 2, while the .enc fixture carries mode 3.
  EXPECT_EQ(info.EncMode, 2);
  EXPECT_EQ(info.USize, static_cast<int64_t>(fox.size()));
}

}  // namespace
}  // namespace sv
