/*
 * Checks CopyFileWithTimestamp, which throws ECopyError, and CopyFileData, which returns a code,
 * in real temporary folders. A copy goes to a temporary file beside the destination, which the
 * fault filters match by svtmp, and replaces the destination only at the end. So every failure
 * case checks that the old content remains and, through Names, that no temporary file was left.
 * Fault file systems make reads, writes, opens, chmod, timestamps and rename fail at chosen
 * points. A fixed clock and a time zone far from UTC check that future stamps are clipped to now
 * in UTC.
 */
#include "foundation/file_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include "foundation/file_attributes.h"
#include "foundation/file_stream.h"
#include "foundation/file_times.h"
#include "platform/fault_file_system.h"
#include "platform/file_system.h"
#include "platform/time_source.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// FILETIME counts 100-nanosecond ticks, so one hour is 3600 s × 10,000,000 = 36,000,000,000.
constexpr FILETIME kHour = 36000000000ULL;

FILETIME MTime(const std::string& path) { return GetFileWriteTime(path); }

uint32_t Mode(const std::string& path) {
  FileStat st;
  EXPECT_EQ(0, FileSystem::Current().Stat(path, true, &st));
  return st.mode & 07777;
}

// Only the named files remain in the folder: no temporary file was left.
std::vector<std::string> Names(const test::TempDir& dir) {
  std::vector<DirEntry> entries;
  // ListDir's result is not checked, so a failure shows up as a wrong list.
  FileSystem::Current().ListDir(dir.path().string(), &entries);
  std::vector<std::string> names;
  for (auto& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Fails the test when f returns normally. Exceptions of other types are not caught here.
void ExpectCopyError(const std::function<void()>& f, int code, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no ECopyError";
  } catch (const ECopyError& e) {
    EXPECT_EQ(code, e.ErrorCode);
    EXPECT_EQ(message, e.Message());
  }
}

TEST(CopyFileWithTimestamp, CopiesDataTimeAndAttributes) {
  test::TempDir dir;
  const std::string data(300000, 'q');
  test::WriteFile(dir / "src.bin", data);
  const FILETIME stamp = FileTimeNowUtc() - 100 * kHour;
  ASSERT_EQ(0, SetFileWriteTime(dir / "src.bin", stamp, false));
  ASSERT_EQ(0, FileSetAttr(dir / "src.bin", faArchive | faReadOnly));

  // With -1 as attributes the destination takes the source's, as the check below shows. 300000
  // bytes through a 65536-byte buffer makes four full blocks and a partial one.
  CopyFileWithTimestamp(dir / "src.bin", dir / "dst.bin", -1, 65536);
  EXPECT_EQ(data, test::ReadFile(dir / "dst.bin"));
  EXPECT_EQ(stamp, MTime(dir / "dst.bin"));
  EXPECT_EQ(faArchive | faReadOnly, static_cast<uint32_t>(FileGetAttr(dir / "dst.bin")));
  EXPECT_EQ((std::vector<std::string>{"dst.bin", "src.bin"}), Names(dir));
}

TEST(CopyFileWithTimestamp, NamesDifferingInCaseAreTwoFiles) {
  test::TempDir dir;
  test::WriteFile(dir / "a.txt", "lower");
  test::WriteFile(dir / "A.txt", "upper");
  // On a case-sensitive file system a.txt and A.txt are separate files, so this copy must not be
  // treated as a copy onto itself.
  CopyFileWithTimestamp(dir / "a.txt", dir / "A.txt", -1, 4096);
  EXPECT_EQ("lower", test::ReadFile(dir / "A.txt"));

  test::WriteFile(dir / "b.txt", "b");
  CopyFileData(dir / "b.txt", dir / "B.txt", 4096);
  EXPECT_EQ("b", test::ReadFile(dir / "B.txt"));
}

TEST(CopyFileWithTimestamp, OntoItselfDoesNothing) {
  test::TempDir dir;
  test::WriteFile(dir / "same.txt", "keep me");
  ASSERT_EQ(0, FileSystem::Current().CreateSymlink(dir / "same.txt", dir / "alias.txt"));
  // Both the same path and a symlink to the source count as the same file. Nothing is replaced,
  // the link stays a link, and CopyFileData returns 0.
  CopyFileWithTimestamp(dir / "same.txt", dir / "same.txt", -1, 4096);
  CopyFileWithTimestamp(dir / "same.txt", dir / "alias.txt", -1, 4096);
  EXPECT_EQ(0, CopyFileData(dir / "same.txt", dir / "same.txt", 4096));
  EXPECT_EQ("keep me", test::ReadFile(dir / "same.txt"));
  EXPECT_EQ((std::vector<std::string>{"alias.txt", "same.txt"}), Names(dir));
}

TEST(CopyFileWithTimestamp, ReplacesReadOnlyDestination) {
  test::TempDir dir;
  test::WriteFile(dir / "src", "new");
  test::WriteFile(dir / "dst", "old");
  ASSERT_EQ(0, FileSetAttr(dir / "dst", faReadOnly | faSysFile));
  // The destination's read-only and system bits do not block the copy. The result takes the plain
  // source's attributes, which leaves the owner a write bit.
  CopyFileWithTimestamp(dir / "src", dir / "dst", -1, 4096);
  EXPECT_EQ("new", test::ReadFile(dir / "dst"));
  EXPECT_EQ(faArchive, static_cast<uint32_t>(FileGetAttr(dir / "dst")));
  EXPECT_NE(0u, Mode(dir / "dst") & S_IWUSR);
}

TEST(CopyFileWithTimestamp, ZeroByteSource) {
  test::TempDir dir;
  test::WriteFile(dir / "empty", "");
  const FILETIME stamp = FileTimeNowUtc() - 50 * kHour;
  ASSERT_EQ(0, SetFileWriteTime(dir / "empty", stamp, false));
  // Even with no data to copy, the stamp must still be set on the new file.
  CopyFileWithTimestamp(dir / "empty", dir / "copy", -1, 4096);
  EXPECT_EQ("", test::ReadFile(dir / "copy"));
  EXPECT_EQ(stamp, MTime(dir / "copy"));
}

TEST(CopyFileWithTimestamp, FutureTimesClippedToNowInUtc) {
  test::TempDir dir;
  // A zone far from UTC: clipping that compared a local "now" with UTC
  // stamps would move the limit by ten hours.
  const char* old_tz = getenv("TZ");
  // The pointer from getenv may not survive setenv, so the old value is copied first.
  const std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "Pacific/Honolulu", 1);  // UTC-10, no daylight saving
  tzset();
  const auto now = std::chrono::system_clock::now();
  // A fixed clock keeps utc_now the same for the copy code and for the expected values.
  FixedTimeSource clock(now);
  ScopedTimeSource use(clock);
  const FILETIME utc_now = FileTimeNowUtc();

  // Stamps 20 hours ahead are kept, those 25 hours or more ahead are clipped to now, and past
  // stamps are left as they are.
  struct Case { const char* name; FILETIME stamp; FILETIME expected; } cases[] = {
      {"two_days", utc_now + 48 * kHour, utc_now},
      {"twenty_hours", utc_now + 20 * kHour, utc_now + 20 * kHour},
      {"twenty_five_hours", utc_now + 25 * kHour, utc_now},
      {"past", utc_now - 1000 * kHour, utc_now - 1000 * kHour},
  };
  for (const Case& c : cases) {
    const std::string src = dir / (std::string(c.name) + ".src");
    test::WriteFile(src, c.name);
    ASSERT_EQ(0, SetFileWriteTime(src, c.stamp, false));
    CopyFileWithTimestamp(src, dir / (std::string(c.name) + ".dst"), -1, 4096);
    // File systems keep at least microseconds here; compare at that grain.
    EXPECT_EQ(c.expected / 10, MTime(dir / (std::string(c.name) + ".dst")) / 10) << c.name;
  }
  // Restores the caller's zone, removing TZ if it was not set before, so later tests see the usual
  // local time.
  if (old_tz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(CopyFileWithTimestamp, FailedReadKeepsOldDestination) {
  test::TempDir dir;
  test::WriteFile(dir / "src.bin", std::string(300000, 'n'));
  test::WriteFile(dir / "dst.bin", "old backup");
  FaultFileSystem faults;
  // Reads of src.bin fail with EIO once 100000 bytes are read, partway into the second 65536-byte
  // block. EIO maps to ERROR_IO_DEVICE.
  faults.FailReadsAfter(100000, EIO, "src.bin");
  ScopedFileSystem use(faults);
  ExpectCopyError([&] { CopyFileWithTimestamp(dir / "src.bin", dir / "dst.bin", -1, 65536); },
                  ERROR_IO_DEVICE, "Error reading from \"" + (dir / "src.bin") + "\"");
  EXPECT_EQ("old backup", test::ReadFile(dir / "dst.bin"));
  EXPECT_EQ((std::vector<std::string>{"dst.bin", "src.bin"}), Names(dir));
}

TEST(CopyFileWithTimestamp, DiskFullKeepsOldDestination) {
  test::TempDir dir;
  test::WriteFile(dir / "src.bin", std::string(300000, 'n'));
  test::WriteFile(dir / "dst.bin", "old backup");
  FaultFileSystem faults;
  // Writes fail with ENOSPC past 70000 bytes, within the second block.
  faults.FailWritesAfter(70000, ENOSPC);
  ScopedFileSystem use(faults);
  ExpectCopyError([&] { CopyFileWithTimestamp(dir / "src.bin", dir / "dst.bin", -1, 65536); },
                  ERROR_DISK_FULL, "Error writing to \"" + (dir / "dst.bin") + "\"");
  EXPECT_EQ("old backup", test::ReadFile(dir / "dst.bin"));
  EXPECT_EQ((std::vector<std::string>{"dst.bin", "src.bin"}), Names(dir));

  // The same failure through CopyFileData comes back as a code instead of an exception, and it
  // also leaves the destination as it was.
  EXPECT_EQ(ERROR_DISK_FULL, CopyFileData(dir / "src.bin", dir / "dst.bin", 65536));
  EXPECT_EQ("old backup", test::ReadFile(dir / "dst.bin"));
  EXPECT_EQ((std::vector<std::string>{"dst.bin", "src.bin"}), Names(dir));
}

TEST(CopyFileWithTimestamp, EachStepReportsItsFailure) {
  test::TempDir dir;
  test::WriteFile(dir / "src", "data");
  test::WriteFile(dir / "dst", "old");
  using Op = FaultFileSystem::Op;
  // Each case makes one step fail: opening the source, creating the temporary file, setting its
  // timestamps or its mode, or the final rename onto dst. A failed rename is reported as an error
  // creating dst, and EBUSY maps to ERROR_SHARING_VIOLATION.
  struct Case {
    const char* what;
    std::function<void(FaultFileSystem&)> arm;
    int code;
    std::string message;
  } cases[] = {
      {"missing source", [](FaultFileSystem&) {}, ERROR_FILE_NOT_FOUND,
       "File not found: \"" + (dir / "nothing") + "\""},
      {"open", [](FaultFileSystem& f) { f.FailOpen("/src", EACCES); }, ERROR_ACCESS_DENIED,
       "Error opening \"" + (dir / "src") + "\""},
      {"create", [](FaultFileSystem& f) { f.FailOpen("svtmp", EACCES, true); },
       ERROR_ACCESS_DENIED, "Error creating \"" + (dir / "dst") + "\""},
      {"times", [](FaultFileSystem& f) { f.FailOperation(Op::kSetTimes, "svtmp", EPERM); },
       ERROR_ACCESS_DENIED, "Error setting timestamps of \"" + (dir / "dst") + "\""},
      {"attributes", [](FaultFileSystem& f) { f.FailOperation(Op::kChmod, "svtmp", EPERM); },
       ERROR_ACCESS_DENIED, "Error setting attributes of \"" + (dir / "dst") + "\""},
      {"rename", [](FaultFileSystem& f) { f.FailOperation(Op::kRename, "dst", EBUSY); },
       ERROR_SHARING_VIOLATION, "Error creating \"" + (dir / "dst") + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fault file system for each case keeps earlier faults from carrying over.
    FaultFileSystem faults;
    c.arm(faults);
    ScopedFileSystem use(faults);
    const std::string src = std::string(c.what) == "missing source" ? dir / "nothing" : dir / "src";
    // Read-only forces a mode change, so the attribute step touches the file.
    ExpectCopyError([&] { CopyFileWithTimestamp(src, dir / "dst", faReadOnly, 4096); }, c.code,
                    c.message);
    // After each failure the old destination stays and the temporary file is gone.
    EXPECT_EQ("old", test::ReadFile(dir / "dst"));
    EXPECT_EQ((std::vector<std::string>{"dst", "src"}), Names(dir));
  }
}

TEST(CopyFileData, KeepsModeOfReplacedDestination) {
  test::TempDir dir;
  test::WriteFile(dir / "src", std::string(10000, 's'));
  test::WriteFile(dir / "dst", "old");
  ASSERT_EQ(0, FileSystem::Current().Chmod(dir / "dst", 0640));
  // CopyFileData keeps the replaced file's 0640 mode rather than taking the source's. 10000 bytes
  // through a 4096-byte buffer is three blocks.
  EXPECT_EQ(0, CopyFileData(dir / "src", dir / "dst", 4096));
  EXPECT_EQ(std::string(10000, 's'), test::ReadFile(dir / "dst"));
  EXPECT_EQ(0640u, Mode(dir / "dst"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, CopyFileData(dir / "none", dir / "dst", 4096));
}

}  // namespace
}  // namespace sv
