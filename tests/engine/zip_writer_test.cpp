// TZipWrite: archives of folders and files that the standard tools accept,
// AES entries, encrypted names, verification, ratios and failures.
#include "engine/zip_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/copy_result.h"
#include "engine/salt_source.h"
#include "engine/zip_names.h"
#include "engine/zip_reader.h"
#include "foundation/file_search.h"
#include "tests/engine/zip_test_tools.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::Le16;
using test::Le32;

// A small tree: text, binary, empty, names in code page 437 and in UTF-8.
void MakeTree(const test::TempDir& dir) {
  // The 200000-byte pattern is large enough to deflate. The tree also has an empty file, a name
  // with a code page 437 character, and a folder and a file whose names exist only in UTF-8.
  test::WriteFile(dir / "src/a.txt", test::Pattern(200000, 1));
  test::WriteFile(dir / "src/sub/b.bin", test::Pattern(3000, 2));
  test::WriteFile(dir / "src/sub/empty", "");
  test::WriteFile(dir / "src/sub/\xc3\xbc" "ber.txt", "umlaut");
  test::WriteFile(dir / "src/\xce\xa9mega/\xe2\x82\xac.txt", "euro");
}

// Folders are added before files, which gives two folder entries and five file entries. There is
// no entry for the root itself.
void AddTree(TZipWrite& zip, const std::string& root, bool compress) {
  zip.AddDir(root + "/sub");
  zip.AddDir(root + "/\xce\xa9mega");
  for (const char* f : {"a.txt", "sub/b.bin", "sub/empty", "sub/\xc3\xbc" "ber.txt",
                        "\xce\xa9mega/\xe2\x82\xac.txt"}) {
    zip.AddFile(root + "/" + f, compress);
  }
}

// Python's sorted order as PythonZipTest compares it: folder names carry a trailing slash, and the
// UTF-8-only names sort after the ASCII ones.
const char* kTreeNames =
    "a.txt|sub/|sub/b.bin|sub/empty|sub/\xc3\xbc" "ber.txt|\xce\xa9mega/|\xce\xa9mega/\xe2\x82\xac.txt";

TEST(ZipWriter, TreesPassTheStandardTools) {
  if (!test::HaveZipTools()) GTEST_SKIP() << "unzip, 7z, bsdtar or python3 missing";
  test::TempDir dir;
  MakeTree(dir);
  for (bool compress : {true, false}) {
    SCOPED_TRACE(compress);
    const std::string zip_name = dir / (compress ? "deflated.zip" : "stored.zip");
    {
      // Mode 0 with an empty password writes plain entries. Names are taken relative to dir/src,
      // as kTreeNames shows.
      TZipWrite zip(zip_name, 4096, 0, "", dir / "src");
      AddTree(zip, dir / "src", compress);
      EXPECT_EQ(zip.Directory().size(), 7u);
      // The directory is written before Verify. The writer is closed at the end of the scope,
      // before the tools read the file.
      zip.WriteDirectory();
      zip.Verify();
    }
    EXPECT_EQ(test::UnzipTest(zip_name), 0);
    EXPECT_EQ(test::SevenZipTest(zip_name), 0);
    EXPECT_EQ(test::BsdtarList(zip_name), 0);
    EXPECT_EQ(test::PythonZipTest(zip_name, kTreeNames), 0);
    // Unpacked by unzip, the files are the sources.
    const std::string out = dir / "out";
    fs::remove_all(out);
    // LC_ALL=C.UTF-8 lets unzip create the UTF-8 names as they are stored.
    ASSERT_EQ(test::Sh("LC_ALL=C.UTF-8 unzip -q " + test::Quote(zip_name) + " -d " + test::Quote(out)), 0);
    EXPECT_EQ(test::ReadFile(out + "/a.txt"), test::Pattern(200000, 1));
    EXPECT_EQ(test::ReadFile(out + "/sub/\xc3\xbc" "ber.txt"), "umlaut");
    EXPECT_TRUE(fs::is_directory(out + "/\xce\xa9mega"));
  }
}

TEST(ZipWriter, AesArchivesPassSevenZipWithThePassword) {
  if (!test::HaveZipTools()) GTEST_SKIP() << "7z missing";
  test::TempDir dir;
  MakeTree(dir);
  test::WriteFile(dir / "src/sub/19", std::string(19, 'x'));
  test::WriteFile(dir / "src/sub/20", std::string(20, 'y'));
  for (int mode : {1, 2, 3}) {
    for (bool names : {false, true}) {
      SCOPED_TRACE(std::to_string(mode) + (names ? " encrypted names" : ""));
      const std::string zip_name = dir / "aes.zip";
      fs::remove(zip_name);
      {
        // Every entry is written with the password. The modes 1 to 3 are checked against EncMode
        // below.
        TZipWrite zip(zip_name, 4096, mode, "p@ss w0rd", dir / "src");
        zip.SetEncryptNames(names);
        EXPECT_EQ(zip.EncryptNames(), names);
        AddTree(zip, dir / "src", false);  // compression is forced on
        zip.AddFile(dir / "src/sub/19", true);
        zip.AddFile(dir / "src/sub/20", true);
        zip.WriteDirectory();
        zip.Verify();
        const auto& d = zip.Directory();
        // The last two entries are the 19- and 20-byte files. As in the single-entry archives,
        // data under 20 bytes gets AE-2 and 20 bytes gets AE-1.
        const TPkHeader& e19 = *d[d.size() - 2].Header;
        const TPkHeader& e20 = *d[d.size() - 1].Header;
        EXPECT_EQ(e19.EncVers, 2);
        EXPECT_EQ(e20.EncVers, 1);
        EXPECT_EQ(e19.CompMethod, 99);
        EXPECT_EQ(e19.EncMode, mode);
        EXPECT_NE(e19.CRC, 0u);  // kept in memory, written as 0
      }
      EXPECT_EQ(test::SevenZipTest(zip_name, "p@ss w0rd"), 0);
      EXPECT_NE(test::SevenZipTest(zip_name, "wrong"), 0);
      if (!names) {
        // The entry names stay readable without the password.
        EXPECT_EQ(test::Sh("unzip -l " + test::Quote(zip_name) + " | grep -q 'sub/b.bin'"), 0);
      } else {
        // With encrypted names, a listing without the password shows no stored name containing
        // b.bin.
        EXPECT_NE(test::Sh("unzip -l " + test::Quote(zip_name) + " | grep -q 'b.bin'"), 0);
      }
      // AE-2: CRC 0 in the local and in the central header.
      const std::string z = test::ReadFile(zip_name);
      // Walks each central header: the name length is at +28, the extra length at +30, the method
      // at +10 and the CRC at +16. Inside the extra data it steps field by field, using each
      // field's 2-byte size at +2. It counts AE-2 fields (ID 0x9901, version 2) on method-99
      // entries and checks that their CRC is 0.
      size_t at = 0, found = 0;
      while ((at = z.find("PK\x01\x02", at)) != std::string::npos) {
        const uint16_t extra_len = Le16(z, at + 30);
        const uint16_t name_len = Le16(z, at + 28);
        for (size_t x = at + 46 + name_len; x + 4 <= at + 46 + name_len + extra_len;) {
          if (Le16(z, x) == 0x9901 && Le16(z, x + 4) == 2 && Le16(z, at + 10) == 99) {
            EXPECT_EQ(Le32(z, at + 16), 0u);
            ++found;
          }
          x += 4 + Le16(z, x + 2);
        }
        at += 4;
      }
      // At least four entries are under 20 bytes: the 19-byte file and the umlaut, euro and empty
      // files.
      EXPECT_GE(found, 4u);  // 19 bytes, umlaut, euro, empty
    }
  }
}

TEST(ZipWriter, EncryptedNamePaddingLengths) {
  test::TempDir dir;
  // A fixed 16-byte salt is used while `use` is alive, so the blob layout is the same on every
  // run.
  FixedSaltSource salt({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  ScopedSaltSource use(salt);
  TZipWrite zip(dir / "n.zip", 4096, 3, "pw", dir.path().string());
  const struct {
    size_t name_len;
    size_t plain_len;  // length word + name + padding
  } cases[] = {{1, 33}, {5, 33}, {30, 33}, {31, 33}, {32, 34}, {40, 42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name_len);
    const std::string name(c.name_len, 'n');
    std::vector<uint8_t> blob;
    ASSERT_TRUE(zip.EncryptName(name, blob));
    // salt 16 (AES-256), verifier 2, the block, code 10
    EXPECT_EQ(blob.size(), 16 + 2 + c.plain_len + 10);
    std::string back;
    ASSERT_TRUE(zip.DecryptName(blob.data(), blob.size(), back));
    EXPECT_EQ(back, name);
    // Byte 20 lies inside the encrypted block, after the 18 bytes of salt and verifier, so
    // changing it must make decryption fail.
    blob[20] ^= 1;
    EXPECT_FALSE(zip.DecryptName(blob.data(), blob.size(), back));
  }
  std::vector<uint8_t> blob;
  // An empty name is refused.
  EXPECT_FALSE(zip.EncryptName("", blob));
}

TEST(ZipWriter, HeadersOfFilesAndFolders) {
  test::TempDir dir;
  test::WriteFile(dir / "src/d/x.txt", test::Pattern(5000, 5));
  test::WriteFile(dir / "src/\xc3\xbc.txt", "u");
  test::WriteFile(dir / "src/\xce\xa9.txt", "o");
  const std::string zip_name = dir / "h.zip";
  int ratio = 0;
  {
    TZipWrite zip(zip_name, 4096, 0, "", dir / "src");
    // With the archive bit reset, a folder's attributes keep bit 0x10 and lose 0x20, which is what
    // the check below masks with 0x30.
    zip.SetResetArchiveBit(true);
    zip.AddDir(dir / "src/d");
    zip.AddDir(dir / "src");  // the base folder itself gives no entry
    // This overload also reports the deflate ratio for x.txt.
    zip.AddFile(dir / "src/d/x.txt", ratio, true);
    zip.AddFile(dir / "src/\xc3\xbc.txt", true);
    // This entry is stored under a name other than its path, in a folder that has no entry of its
    // own.
    zip.AddFile(dir / "src/\xce\xa9.txt", "renamed/\xce\xa9.txt", false);
    // The directory keeps the folder name without a slash, while the header written to the file
    // says "d/".
    EXPECT_EQ(zip.Directory()[0].Name, "d");
    EXPECT_TRUE(zip.Directory()[0].Header->IsDir);
    EXPECT_EQ(zip.Directory()[0].Header->Attr & 0x30, 0x10);  // folder, no archive bit
    zip.WriteDirectory();
  }
  EXPECT_GT(ratio, 0);
  EXPECT_LT(ratio, 1000);
  const std::string z = test::ReadFile(zip_name);
  // Folder entry: "d/", stored, version 20, sizes 0.
  EXPECT_EQ(z.substr(30, Le16(z, 26)), "d/");
  EXPECT_EQ(Le16(z, 8), 0);
  // Code page 437 name without bit 11, UTF-8 name with it.
  EXPECT_NE(z.find("\x81.txt"), std::string::npos);
  // The first match is in the local header, which comes before the central directory. The flags
  // lie 30 − 6 bytes before the name.
  const size_t omega = z.find("renamed/\xce\xa9.txt");
  ASSERT_NE(omega, std::string::npos);
  EXPECT_EQ(Le16(z, omega - 30 + 6) & 0x0800, 0x0800);
  // The end record: 4 entries, no comment.
  const size_t end = z.size() - 22;
  EXPECT_EQ(Le32(z, end), kZipEndSig);
  EXPECT_EQ(Le16(z, end + 10), 4);
  EXPECT_EQ(Le16(z, end + 20), 0);
}

TEST(ZipWriter, RatiosAndEmptyFiles) {
  test::TempDir dir;
  test::WriteFile(dir / "empty", "");
  test::WriteFile(dir / "text", std::string(10000, 'a'));
  std::string random(5000, '\0');
  uint32_t x = 7;
  // A linear congruential generator whose top byte gives data that deflate does not shrink.
  for (char& c : random) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  test::WriteFile(dir / "random", random);
  TZipWrite zip(dir / "r.zip", 4096, 0, "", dir.path().string());
  const struct {
    const char* name;
    bool compress;
    bool expect_minus_one;
  } cases[] = {{"empty", true, true}, {"text", true, false}, {"text", false, true},
               {"random", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int ratio = 0;
    // A suffix of 1 or 2 gives the text file's two entries distinct names.
    zip.AddFile(dir / c.name, std::string(c.name) + (c.compress ? "1" : "2"), c.compress, ratio);
    EXPECT_EQ(ratio == -1, c.expect_minus_one);
  }
  // An empty file is stored even with compression.
  EXPECT_EQ(zip.Directory()[0].Header->CompMethod, 0);
  // The deflated text has method 8 and flag bit 1 set. The same text stored has method 0.
  EXPECT_EQ(zip.Directory()[1].Header->CompMethod, 8);
  EXPECT_EQ(zip.Directory()[1].Header->GpFlag & 2, 2);
  EXPECT_EQ(zip.Directory()[2].Header->CompMethod, 0);
}

TEST(ZipWriter, FailuresAndRemovingEmptyFolders) {
  test::TempDir dir;
  test::WriteFile(dir / "src/f", "data");
  test::WriteFile(dir / "src/e", "");
  fs::create_directories(dir / "src/empty");
  const std::string zip_name = dir / "f.zip";
  TZipWrite zip(zip_name, 4096, 0, "", dir / "src");
  zip.AddFile(dir / "src/f", true);
  const int64_t size = fs::file_size(zip_name);
  try {
    // A missing source throws 0x4000 | 270, with a message that names the archive. ErrorFlag stays
    // false, the archive keeps its size and the directory keeps one entry, so writing can go on.
    zip.AddFile(dir / "src/vanished", true);
    FAIL() << "no exception";
  } catch (const EZipError& e) {
    EXPECT_EQ(e.ZipError, 0x4000 | 270);
    EXPECT_FALSE(zip.ErrorFlag());
    EXPECT_NE(std::string(e.what()).find("f.zip"), std::string::npos);
  }
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(zip_name)), size);
  EXPECT_EQ(zip.Directory().size(), 1u);

  std::string name;
  // RemLastDir takes back only a trailing folder entry. After a file entry, whether empty or not,
  // it leaves everything and returns an empty name.
  zip.RemLastDir(name);  // after a file: nothing
  EXPECT_EQ(name, "");
  zip.AddFile(dir / "src/e", true);
  zip.RemLastDir(name);  // an empty file has sizes 0 too, but is no folder
  EXPECT_EQ(name, "");
  EXPECT_EQ(zip.Directory().size(), 2u);
  const int64_t before_dir = fs::file_size(zip_name);
  zip.AddDir(dir / "src/empty");
  EXPECT_GT(static_cast<int64_t>(fs::file_size(zip_name)), before_dir);
  // Removing the folder entry cuts the archive back to the size it had before AddDir.
  zip.RemLastDir(name);
  EXPECT_EQ(name, "empty");
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(zip_name)), before_dir);
  EXPECT_FALSE(zip.CheckSegment(1 << 30));
  EXPECT_EQ(zip.NewSegment(), 0);
  zip.WriteDirectory();
  // Nothing is added after the directory.
  EXPECT_THROW(zip.AddFile(dir / "src/f", true), EZipError);
  if (test::HaveZipTools()) {
    EXPECT_EQ(test::UnzipTest(zip_name), 0);
  }
}

TEST(ZipWriter, StreamsAndFileMasks) {
  test::TempDir dir;
  test::WriteFile(dir / "in/a.txt", "a");
  test::WriteFile(dir / "in/b.log", "b");
  test::WriteFile(dir / "in/c.dat", "c");
  fs::create_directories(dir / "in/d.txt");
  const struct {
    const char* filter;
    int count;
  } cases[] = {{"*.txt;*.log", 2}, {"*.txt;;*.log", 1}, {"*", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    const std::string zip_name = dir / "m.zip";
    fs::remove(zip_name);
    TZipWrite zip(zip_name, 4096, 0, "", dir.path().string());
    int count = 0;
    std::vector<std::string> errors;
    // Every entry name gets the prefix "logs/", as the check below shows.
    zip.AddFiles(dir / "in", c.filter, &errors, count, "logs");
    EXPECT_EQ(count, c.count);
    EXPECT_TRUE(errors.empty());
    if (count > 0) {
      EXPECT_EQ(zip.Directory()[0].Name.substr(0, 5), "logs/");
    }
    // The writer takes ownership of the stream. The seek back to 0 is needed because writing its
    // 23 bytes left the position at the end.
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer("report text report text", 23);
    stream->Seek(0, soBeginning);
    zip.AddStream(std::move(stream), "report.txt", true);
    zip.WriteDirectory();
    zip.Verify();
    if (test::HaveZipTools()) {
      EXPECT_EQ(test::PythonZipTest(zip_name), 0);
    }
  }
}

TEST(ZipWriter, VerifyFindsDamagedEntries) {
  test::TempDir dir;
  test::WriteFile(dir / "f", test::Pattern(30000, 9));
  for (const char* password : {"", "pw"}) {
    SCOPED_TRACE(password);
    const std::string zip_name = dir / "v.zip";
    fs::remove(zip_name);
    // Mode 1 with an empty password writes plain entries. With "pw" the entry is encrypted.
    TZipWrite zip(zip_name, 4096, 1, password, dir.path().string());
    zip.AddFile(dir / "f", true);
    zip.WriteDirectory();
    {
      // Damage the entry data in place (the writer keeps its file open).
      std::fstream f(zip_name, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(200);
      f.put('\x55');
    }
    try {
      zip.Verify();
      FAIL() << "no exception";
    } catch (const EZipError& e) {
      EXPECT_EQ(e.ZipError & 0xFFF, crVerify) << e.SysErrorMsg;
    }
  }
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Entries are marked as made on Unix with the st_mode bits in the high half
// of the external attributes (the low half keeps the attributes), so that
// unzip and our own reader give a file back its permissions.
TEST(ZipWriter, UnixModesGoWithTheEntriesAndComeBack) {
  test::TempDir dir;
  test::WriteFile(dir / "src/private.txt", "secret");
  test::WriteFile(dir / "src/tool.sh", "#!/bin/sh\necho tool\n");
  fs::create_directories(dir / "src/d");
  fs::permissions(dir / "src/private.txt", fs::perms(0600));
  fs::permissions(dir / "src/tool.sh", fs::perms(0755));
  fs::permissions(dir / "src/d", fs::perms(0750));
  const std::string zip_name = dir / "modes.zip";
  {
    TZipWrite zip(zip_name, 4096, 0, "", dir / "src");
    zip.AddDir(dir / "src/d");
    zip.AddFile(dir / "src/private.txt", true);
    zip.AddFile(dir / "src/tool.sh", false);
    zip.WriteDirectory();
    zip.Verify();
  }
  const std::string z = test::ReadFile(zip_name);
  const struct {
    const char* name;
    uint32_t mode;
    uint16_t dos;  // attribute bits that must stay in the low half
  } cases[] = {{"d/", 040750, 0x10}, {"private.txt", 0100600, 0}, {"tool.sh", 0100755, 0}};
  for (const auto& c : cases) {
    // The central header of the entry: its name follows the 46 fixed bytes.
    size_t at = z.find(std::string("PK\x01\x02", 4));
    // Steps from one central header signature to the next until the name after the 46 fixed bytes
    // matches.
    while (at != std::string::npos && z.compare(at + 46, std::strlen(c.name), c.name) != 0)
      at = z.find(std::string("PK\x01\x02", 4), at + 4);
    ASSERT_NE(at, std::string::npos) << c.name;
    EXPECT_EQ(Le16(z, at + 4) >> 8, kZipHostUnix) << c.name;
    EXPECT_EQ(Le32(z, at + 38) >> 16, c.mode) << c.name;
    EXPECT_EQ(Le32(z, at + 38) & c.dos, c.dos) << c.name;
  }
  if (test::HaveZipTools()) {
    EXPECT_EQ(test::UnzipTest(zip_name), 0);
    EXPECT_EQ(test::SevenZipTest(zip_name), 0);
    EXPECT_EQ(test::PythonZipTest(zip_name, "d/|private.txt|tool.sh"), 0);
  }
  // Our reader restores the permission bits.
  TZipRead read(zip_name, 0, 0, std::string());
  read.ReadDirectory();
  const std::string out = dir / "out";
  for (size_t i = 0; i < read.Directory().size(); ++i)
    read.ExtractToFolder(static_cast<int>(i), out, false);
  EXPECT_EQ(fs::status(out + "/private.txt").permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(out + "/tool.sh").permissions(), fs::perms(0755));
  EXPECT_EQ(test::ReadFile(out + "/tool.sh"), "#!/bin/sh\necho tool\n");
}

}  // namespace
}  // namespace sv
