// Boundaries of the zip writer: entry counts around 65,535, sizes around the
// zip64 limit of the local header, files that changed between the scan and
// the copy, and (when fast enough) an entry of more than 4 GiB.
#include "engine/zip_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/zip_names.h"
#include "foundation/file_search.h"
#include "foundation/file_stream.h"
#include "foundation/long_path_files.h"
#include "tests/engine/zip_test_tools.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::Le16;
using test::Le32;
using test::Le64;

TWin32FindData FindDataWithSize(const std::string& path, int64_t size) {
  TWin32FindData fd;
  EXPECT_TRUE(XlGetFindData(path, fd));
  fd.nFileSizeHigh = static_cast<uint32_t>(static_cast<uint64_t>(size) >> 32);
  fd.nFileSizeLow = static_cast<uint32_t>(size);
  return fd;
}

// Two counts, two tests: they run side by side under ctest.
void CheckEntryCount(int count) {
  test::TempDir dir;
  test::WriteFile(dir / "one", "1");
  {
    const std::string zip_name = dir / "many.zip";
    fs::remove(zip_name);
    {
      TZipWrite zip(zip_name, 4096, 0, "", dir.path().string());
      const TWin32FindData fd = FindDataWithSize(dir / "one", 1);
      char name[32];
      int ratio = 0;
      for (int i = 0; i < count; ++i) {
        snprintf(name, sizeof name, "d%02d/f%05d", i / 1000, i);
        zip.AddFile(dir / "one", name, false, ratio, fd);
      }
      zip.WriteDirectory();
    }
    const std::string z = test::ReadFile(zip_name);
    const size_t end = z.size() - 22;
    ASSERT_EQ(Le32(z, end), kZipEndSig);
    // From 65,535 entries on the counts are in the zip64 end record only.
    EXPECT_EQ(Le16(z, end + 8), 0xFFFF);
    EXPECT_EQ(Le16(z, end + 10), 0xFFFF);
    EXPECT_EQ(Le32(z, end - 20), kZip64LocatorSig);
    const size_t z64 = static_cast<size_t>(Le64(z, end - 20 + 8));
    EXPECT_EQ(Le32(z, z64), kZip64EndSig);
    EXPECT_EQ(Le64(z, z64 + 32), static_cast<uint64_t>(count));
    {
      TExtFileStream s(zip_name, fmOpenRead);
      EXPECT_EQ(ReadZipEntryCount(s), count);
    }
    TGzFileInfo info;
    EXPECT_EQ(GetZipFileInfo(zip_name, info), 1);
    EXPECT_EQ(GetZipSegmentCount(zip_name), 0);
    if (test::HaveZipTools()) {
      EXPECT_EQ(test::UnzipTest(zip_name), 0);
      EXPECT_EQ(test::Sh("/usr/bin/python3 -c 'import sys,zipfile; "
                         "sys.exit(len(zipfile.ZipFile(sys.argv[1]).namelist())!=int(sys.argv[2]))' " +
                         test::Quote(zip_name) + " " + std::to_string(count)),
                0);
      EXPECT_EQ(test::BsdtarList(zip_name), 0);
    }
  }
}

TEST(ZipBoundary, ExactlyFFFFEntriesGetZip64EndRecords) { CheckEntryCount(65535); }
TEST(ZipBoundary, MoreThanFFFFEntries) { CheckEntryCount(65536); }

TEST(ZipBoundary, LocalZip64FieldFromSizesAboveFF000000) {
  test::TempDir dir;
  test::WriteFile(dir / "f", test::Pattern(1000, 3));
  const std::string zip_name = dir / "b.zip";
  {
    TZipWrite zip(zip_name, 4096, 0, "", dir.path().string());
    int ratio = 0;
    // The scan said these sizes; the planned header follows the scan.
    zip.AddFile(dir / "f", "at", true, ratio, FindDataWithSize(dir / "f", 0xFF000000));
    zip.AddFile(dir / "f", "above", true, ratio, FindDataWithSize(dir / "f", 0xFF000001));
    zip.WriteDirectory();
    zip.Verify();
    EXPECT_EQ(zip.Directory()[0].Header->PkVersion, 20);
    EXPECT_EQ(zip.Directory()[1].Header->PkVersion, 45);
    EXPECT_FALSE(zip.Directory()[1].Header->Zip64);
  }
  const std::string z = test::ReadFile(zip_name);
  // "at": version 20, no extra field.
  EXPECT_EQ(Le16(z, 4), 20);
  EXPECT_EQ(Le16(z, 28), 0);
  const size_t second = z.find("PK\x03\x04", 4);
  ASSERT_NE(second, std::string::npos);
  // "above": version 45, sizes $FFFFFFFF, the zip64 field holds them.
  EXPECT_EQ(Le16(z, second + 4), 45);
  EXPECT_EQ(Le32(z, second + 18), 0xFFFFFFFFu);
  EXPECT_EQ(Le32(z, second + 22), 0xFFFFFFFFu);
  EXPECT_EQ(Le16(z, second + 28), 20);
  EXPECT_EQ(Le16(z, second + 30 + 5), 1);
  EXPECT_EQ(Le64(z, second + 30 + 5 + 4), 1000u);
  // Its central header has no zip64 field, but version 45.
  const size_t central = z.find("PK\x01\x02" "\x2d");
  ASSERT_NE(central, std::string::npos);
  EXPECT_EQ(Le16(z, central + 30), 0);
  if (test::HaveZipTools()) {
    EXPECT_EQ(test::UnzipTest(zip_name), 0);
    EXPECT_EQ(test::SevenZipTest(zip_name), 0);
    EXPECT_EQ(test::BsdtarList(zip_name), 0);
    EXPECT_EQ(test::PythonZipTest(zip_name, "above|at"), 0);
  }
}

TEST(ZipBoundary, FilesThatChangedSinceTheScanGetAFittingHeader) {
  test::TempDir dir;
  test::WriteFile(dir / "grew", test::Pattern(5000, 4));
  test::WriteFile(dir / "shrank", "");
  for (const char* password : {"", "pw"}) {
    SCOPED_TRACE(password);
    const std::string zip_name = dir / "c.zip";
    fs::remove(zip_name);
    {
      TZipWrite zip(zip_name, 4096, 1, password, dir.path().string());
      int ratio = 0;
      // Empty at the scan, 5,000 bytes now; 100 bytes at the scan, empty now.
      zip.AddFile(dir / "grew", "grew", true, ratio, FindDataWithSize(dir / "grew", 0));
      zip.AddFile(dir / "shrank", "shrank", true, ratio, FindDataWithSize(dir / "shrank", 100));
      const TPkHeader& grew = *zip.Directory()[0].Header;
      const TPkHeader& shrank = *zip.Directory()[1].Header;
      EXPECT_EQ(grew.USize, 5000);
      EXPECT_EQ(shrank.USize, 0);
      if (*password) {
        EXPECT_EQ(grew.EncMeth, 8);
        EXPECT_EQ(shrank.EncMeth, 0);
      } else {
        EXPECT_EQ(shrank.CompMethod, 0);
      }
      zip.WriteDirectory();
      zip.Verify();
    }
    if (test::HaveZipTools()) {
      EXPECT_EQ(test::SevenZipTest(zip_name, "pw"), 0);
      if (!*password) {
        EXPECT_EQ(test::UnzipTest(zip_name), 0);
      }
    }
  }
}

// A sparse file of more than 4 GiB that the scan saw as small: the entry
// still gets correct zip64 fields. Deflating 4 GiB takes a while, so this
// runs only when SV_SLOW_TESTS is set.
TEST(ZipBoundary, EntryOverFourGiBFromASparseFile) {
  if (!getenv("SV_SLOW_TESTS")) GTEST_SKIP() << "set SV_SLOW_TESTS=1 to run (about a minute)";
  test::TempDir dir;
  const std::string src = dir / "sparse";
  const int64_t size = (int64_t{1} << 32) + 12345;
  {
    const int fd = open(src.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "tail", 4, size - 4), 4);
    close(fd);
  }
  const std::string zip_name = dir / "big.zip";
  {
    TZipWrite zip(zip_name, 1 << 20, 0, "", dir.path().string());
    int ratio = 0;
    zip.AddFile(src, "sparse", true, ratio, FindDataWithSize(src, 1000));
    const TPkHeader& h = *zip.Directory()[0].Header;
    EXPECT_EQ(h.USize, size);
    EXPECT_TRUE(h.Zip64);
    zip.WriteDirectory();
    zip.Verify();
  }
  const std::string head = test::ReadFile(zip_name).substr(0, 64);
  EXPECT_EQ(Le16(head, 4), 45);
  EXPECT_EQ(Le16(head, 28), 20);
  EXPECT_EQ(Le64(head, 30 + 6 + 4), static_cast<uint64_t>(size));
  if (test::HaveZipTools()) {
    EXPECT_EQ(test::Sh("unzip -lv " + test::Quote(zip_name) + " | grep -q 4294979641"), 0);
    EXPECT_EQ(test::Sh("/usr/bin/python3 -c 'import sys,zipfile; "
                       "sys.exit(zipfile.ZipFile(sys.argv[1]).infolist()[0].file_size!=4294979641)' " +
                       test::Quote(zip_name)),
              0);
  }
}

}  // namespace
}  // namespace sv
