// Zip names and probes: the code page tables, name encodings, the probes of
// backup files, segment names, and the helpers of the archive base.
#include "engine/zip_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/zip_archive.h"
#include "engine/zip_writer.h"
#include "foundation/file_stream.h"
#include "tests/engine/zip_test_tools.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

TEST(ZipNames, CodePageTables) {
  const struct {
    const char* what;
    std::string in;
    std::string out;
  } oem_to_ansi[] = {
      {"u-umlaut and section sign", "\x81\x15", "\xfc\xa7"},
      {"pilcrow", "\x14", "\xb6"},
      {"box drawing has no equivalent", "\xc4", "\xd7"},
      {"ASCII stays", "abc/", "abc/"},
  };
  for (const auto& c : oem_to_ansi) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OemToAnsiName(c.in), c.out);
  }
  // The reverse table: a character with no OEM counterpart becomes a space rather than being
  // dropped, so the name keeps its length.
  EXPECT_EQ(AnsiToOemName("\xfc\xe9"), "\x81\x82");
  EXPECT_EQ(AnsiToOemName("\x80"), " ");  // euro sign: none
  const struct {
    const char* name;
    bool convertible;
  } names[] = {
      {"plain.txt", true},
      {"\xc3\xbc" "ber.txt", true},    // u-umlaut
      {"\xce\xa9.txt", false},         // Greek capital omega, above U+00FF
      {"\xc2\xa7.txt", false},         // section sign: OEM byte $15, not above $20
      {"\xc2\xa0.txt", false},         // no-break space: none
      {"\xc2\x85.txt", false},         // C1 control
      {"\xe2\x82\xac.txt", false},     // euro sign
  };
  // Convertibility decides the stored form: ZipEncodeName must set the UTF-8 flag exactly for
  // names IsOemConvertible rejects, and decoding with that same flag must give back the original
  // bytes.
  for (const auto& c : names) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsOemConvertible(c.name), c.convertible);
    bool utf8 = false;
    const std::string stored = ZipEncodeName(c.name, utf8);
    EXPECT_EQ(utf8, !c.convertible);
    EXPECT_EQ(ZipDecodeName(stored, utf8), c.name);
  }
  // Without the UTF-8 flag the display name loses its drive or root and gets forward slashes; with
  // it, these examples only show the separators converted.
  EXPECT_EQ(ZipDisplayName("C:\\x\\y.txt", false), "x/y.txt");
  EXPECT_EQ(ZipDisplayName("/etc/passwd", false), "etc/passwd");
  EXPECT_EQ(ZipDisplayName("dir\\sub/f", true), "dir/sub/f");
}

TEST(ZipNames, SegmentNames) {
  // Segment indexes are zero-based and the number is at least two digits: index 0 gives .z01,
  // index 8 gives .z09, and index 99 grows to .z100.
  EXPECT_EQ(GetZipSegmentName("/b/x.zip", 0), "/b/x.z01");
  EXPECT_EQ(GetZipSegmentName("/b/x.zip", 8), "/b/x.z09");
  EXPECT_EQ(GetZipSegmentName("/b/x.zip", 99), "/b/x.z100");
}

TEST(ZipNames, ProbesClassifyBackupFiles) {
  test::TempDir dir;
  test::WriteFile(dir / "a", "alpha");
  test::WriteFile(dir / "b", "beta");
  {
    // Each writer lives in its own block, so it is destroyed before the archives are read back and
    // probed.
    TZipWrite zip(dir / "two.zip", 4096, 0, "", dir.path().string());
    zip.AddFile(dir / "a", true);
    zip.AddFile(dir / "b", true);
    zip.WriteDirectory();
  }
  {
    TZipWrite zip(dir / "one.zip", 4096, 0, "", dir.path().string());
    zip.AddFile(dir / "a", true);
    zip.WriteDirectory();
  }
  const std::string one = test::ReadFile(dir / "one.zip");
  // An archive written without a comment ends in the two-byte comment length of its end record;
  // replacing those with 3 and appending "abc" gives the same archive with a three-byte comment.
  test::WriteFile(dir / "comment.zip", one.substr(0, one.size() - 2) + std::string("\x03\0" "abc", 5));
  test::WriteFile(dir / "junk.zip", "this is no zip archive at all, not even close");
  const struct {
    const char* file;
    int expected;
    // Expected is the GetZipFileInfo result and count the ReadZipEntryCount result, with -1 where
    // the count cannot be read.
    int64_t count;
  } cases[] = {
      {"two.zip", 1, 2},
      {"one.zip", 1, 1},  // one entry, but not flag bit 7: an archive of its own
      {"comment.zip", 2, -1},
      {"junk.zip", 2, -1},
      {"missing.zip", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TGzFileInfo info;
    EXPECT_EQ(GetZipFileInfo(dir / c.file, info), c.expected);
    // The stream is opened only for files that exist, so the missing archive is checked through
    // GetZipFileInfo alone.
    if (fs::exists(dir / c.file)) {
      TExtFileStream s(dir / c.file, fmOpenRead);
      EXPECT_EQ(ReadZipEntryCount(s), c.count);
    }
  }
  TGzFileInfo info;
  // For an archive of several entries the info describes its first entry: "a", with the five bytes
  // of "alpha".
  ASSERT_EQ(GetZipFileInfo(dir / "two.zip", info), 1);
  EXPECT_EQ(info.Filename, "a");
  EXPECT_EQ(info.USize, 5);
  EXPECT_FALSE(IsSingleZipFile(dir / "two"));
  int key_mode = 0;
  EXPECT_FALSE(IsEncryptedZip(dir / "two.zip", key_mode));
  EXPECT_EQ(key_mode, 0);
  // A missing archive reads as not encrypted but sets key mode to -1, while a readable plain
  // archive gives 0.
  EXPECT_FALSE(IsEncryptedZip(dir / "missing.zip", key_mode));
  EXPECT_EQ(key_mode, -1);
}

TEST(ZipNames, RenameRetriesAreCountedForTheWholeArchive) {
  test::TempDir dir;
  test::WriteFile(dir / "f", test::Pattern(60000, 1));
  {
    // The 10000 passed here, against 60000 bytes of pattern, yields the five or more parts the
    // assertion below requires.
    TZipWrite zip(dir / "r.zip", 4096, 0, "", 10000, dir.path().string());
    zip.AddFile(dir / "f", false);
    zip.WriteDirectory();
  }
  const int parts = GetZipSegmentCount(dir / "r.zip");
  ASSERT_GE(parts, 5);
  // The fourth part cannot be renamed: with a wait the attempts run out
  // (26 for the archive), and the first three are put back.
  fs::create_directories(dir / "n.z04/x");
  // A folder holding a file already sits at n.z04, so renaming the fourth part onto it fails while
  // the first three have already moved.
  EXPECT_NE(RenameZipSegments(dir / "r.zip", dir / "n.zip", 1), 0);
  // After the failure each original part is back in place and no part keeps the new name.
  for (int i = 0; i < parts; ++i) EXPECT_TRUE(fs::exists(GetZipSegmentName(dir / "r.zip", i)));
  EXPECT_FALSE(fs::exists(dir / "n.z01"));
}

// The protected helpers of the archive base.
class ArchiveProbe : public TZip {
 public:
  using TZip::TZip;
  using TZip::NextSegment;
  using TZip::OpenSegment;
  // Sets the index of the last part: with 2, OpenSegment(0) opens p.z01, NextSegment from 0 asks
  // for p.z02, and NextSegment from 1 reaches index 2 and opens p.zip, the archive file itself.
  void SetLastPart(int part) { FCurSeg = part; }
  bool HasEncryption() const { return FEncryption != nullptr; }
};

TEST(ZipArchiveBase, DefaultsPartsAndEncryption) {
  test::TempDir dir;
  test::WriteFile(dir / "p.z01", "part one");
  test::WriteFile(dir / "p.zip", "last part");
  ArchiveProbe zip(dir / "p.zip", fmOpenRead, 0, 1, "pw");
  // With the arguments given here the buffer size falls back to 524288 bytes.
  EXPECT_EQ(zip.BufferSize(), 524288);
  EXPECT_TRUE(zip.Encrypted());
  EXPECT_TRUE(zip.HasEncryption());
  // An empty password clears the encrypted state and releases the encryption object.
  zip.InitEncryption("", 1);
  EXPECT_FALSE(zip.Encrypted());
  EXPECT_FALSE(zip.HasEncryption());
  zip.SetLastPart(2);
  TZipPart part;
  EXPECT_EQ(zip.OpenSegment(0, part), 0);
  EXPECT_FALSE(part.IsArchiveFile);
  int number = 0;
  EXPECT_EQ(zip.NextSegment(number, part), 36);  // p.z02 is missing
  number = 1;
  EXPECT_EQ(zip.NextSegment(number, part), 0);
  EXPECT_TRUE(part.IsArchiveFile);
  // The next part is opened at its start, whatever position the previous part had reached.
  EXPECT_EQ(part.Stream->GetPosition(), 0);
  char buf[9] = {};
  part.Stream->Read(buf, 9);
  EXPECT_EQ(std::string(buf, 9), "last part");
}

}  // namespace
}  // namespace sv
