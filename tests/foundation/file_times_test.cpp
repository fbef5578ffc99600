/*
 * Tests for reading and setting file and folder timestamps as FILETIME values (100 ns ticks),
 * clipping of future stamps, conversion from local and DOS times, and the handling of mount roots
 * and symlinks. FixedTimeSource with ScopedTimeSource fixes the clock, and ScopedTz fixes the
 * zone, so FileTimeNowUtc and local conversions give known values within each test.
 */
#include "foundation/file_times.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/file_system.h"
#include "platform/time_source.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// One hour in 100 ns ticks: 3600 s × 10,000,000.
constexpr FILETIME kHour = 36000000000ULL;

// A zone for one test; the old one comes back afterwards.
class ScopedTz {
 public:
  // Saves TZ, sets the new zone and calls tzset so the C library picks it up; the destructor
  // restores or unsets TZ and calls tzset again; had_ is kept apart from old_ so that an unset TZ
  // can be told from an empty one.
  explicit ScopedTz(const char* tz) {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTz() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(FileTimes, ClippingComparesUtcWithUtc) {
  // UTC+14: a local "now" read as UTC would let stamps fourteen hours too
  // far ahead through.
  ScopedTz zone("Pacific/Kiritimati");
  FixedTimeSource clock(std::chrono::system_clock::now());
  ScopedTimeSource use(clock);
  const FILETIME now = FileTimeNowUtc();
  // Stamps 23 hours ahead and past stamps pass unchanged, while 25 hours ahead and more, and the
  // largest value, are clipped to now, so the limit lies between 23 and 25 hours after now in UTC.
  struct Case { FILETIME in; FILETIME out; } cases[] = {
      {now + 23 * kHour, now + 23 * kHour},
      {now + 25 * kHour, now},
      {now + 30 * kHour, now},
      {now - 5000 * kHour, now - 5000 * kHour},
      {~0ULL, now},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, ClipFutureFileTime(c.in)) << c.in;
}

TEST(FileTimes, SetAndGetThroughTheFileSystem) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "x");
  const FILETIME stamp = FileTimeNowUtc() - 1000 * kHour;
  TFileTimestamps ts;
  ts.Valid = true;
  ts.CreationTime = stamp - kHour;  // cannot be set: ignored, no failure
  ts.LastAccessTime = stamp + kHour;
  ts.LastWriteTime = stamp;
  ASSERT_EQ(0, SetFileTimestamps(dir / "f", ts, true, true, true));
  TFileTimestamps back;
  GetFileTimestamps(dir / "f", false, true, back);
  ASSERT_TRUE(back.Valid);
  EXPECT_EQ(stamp, back.LastWriteTime);
  EXPECT_EQ(stamp + kHour, back.LastAccessTime);
  EXPECT_EQ(stamp, GetFileWriteTime(dir / "f"));

  // Only the last write time without All.
  ts.LastAccessTime = stamp - 10 * kHour;
  ts.LastWriteTime = stamp - 20 * kHour;
  ASSERT_EQ(0, SetFileTimestamps(dir / "f", ts, false, true, false));
  GetFileTimestamps(dir / "f", false, true, back);
  EXPECT_EQ(stamp - 20 * kHour, back.LastWriteTime);
  EXPECT_EQ(stamp + kHour, back.LastAccessTime);

  // The wrong kind, or nothing there: not valid.
  GetFileTimestamps(dir / "f", true, true, back);
  EXPECT_FALSE(back.Valid);
  GetDirTimestamps(dir / "none", true, back);
  EXPECT_FALSE(back.Valid);
  // A missing file reads as write time 0, and setting its write time gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(0u, GetFileWriteTime(dir / "none"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, SetFileWriteTime(dir / "none", stamp, false));
}

TEST(FileTimes, InvalidRecordSetsNowEvenWithoutClip) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "x");
  FixedTimeSource clock(std::chrono::system_clock::now() - std::chrono::hours(24 * 30));
  ScopedTimeSource use(clock);
  TFileTimestamps ts;
  // A cleared record is not valid, so SetFileTimestamps writes the fixed clock's now, 30 days back
  // here, to both the write and access time whatever the clip setting.
  ClearTimestamps(ts);
  ASSERT_EQ(0, SetFileTimestamps(dir / "f", ts, false, true, true));
  TFileTimestamps back;
  GetFileTimestamps(dir / "f", false, true, back);
  // Compares in whole microseconds (10 ticks each), so precision the file system drops below that
  // does not matter.
  EXPECT_EQ(FileTimeNowUtc() / 10, back.LastWriteTime / 10);
  EXPECT_EQ(FileTimeNowUtc() / 10, back.LastAccessTime / 10);
}

TEST(FileTimes, LocalAndDosTimes) {
  ScopedTz zone("Europe/Berlin");
  test::TempDir dir;
  test::WriteFile(dir / "f", "x");
  // 2021-06-15 12:30:00 local (CEST, UTC+2) = 10:30:00 UTC.
  const FILETIME utc = UnixTimeToFileTime(1623753000);
  // SetFileLocalTime takes a local FILETIME; Berlin in June is UTC+2, so the stored UTC write time
  // is two hours earlier.
  const FILETIME local = utc + 2 * kHour;
  ASSERT_EQ(0, SetFileLocalTime(dir / "f", local, true));
  EXPECT_EQ(utc, GetFileWriteTime(dir / "f"));
  // GetFileAge gives the local TDateTime, and GetFileWriteTimeUtc gives the UTC one.
  EXPECT_DOUBLE_EQ(EncodeDateTime(2021, 6, 15, 12, 30, 0, 0), GetFileAge(dir / "f"));
  EXPECT_DOUBLE_EQ(EncodeDateTime(2021, 6, 15, 10, 30, 0, 0), GetFileWriteTimeUtc(dir / "f"));

  // DOS date and time packs years since 1980 from bit 25 (41 gives 2021), month from bit 21, day
  // from bit 16, hour from bit 11, minute from bit 5, and seconds/2 in the low bits; subtracting 1
  // << 5 gives 12:29, which is 600000000 ticks (60 s) earlier.
  const int32_t dos = (41 << 25) | (6 << 21) | (15 << 16) | (12 << 11) | (30 << 5);
  ASSERT_EQ(0, SetFileDosTime(dir / "f", dos - (1 << 5), true));  // 12:29
  EXPECT_EQ(utc - 600000000ULL, GetFileWriteTime(dir / "f"));
  // Month 13 is rejected with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, SetFileDosTime(dir / "f", (41 << 25) | (13 << 21) | (1 << 16), true));

  ASSERT_EQ(0, FileSystem::Current().MakeDir(dir / "d", 0755));
  ASSERT_EQ(0, SetDirFileTime(dir / "d", local, true));
  // GetDirAge returns the folder's local time in the same DOS form, and -1 for a path that is a
  // file.
  EXPECT_EQ(dos, GetDirAge(dir / "d", true));
  EXPECT_DOUBLE_EQ(EncodeDateTime(2021, 6, 15, 12, 30, 0, 0), GetDirDateTime(dir / "d", true));
  EXPECT_EQ(-1, GetDirAge(dir / "f", true));
  TDateTime t = 0;
  EXPECT_FALSE(TryGetDirAge(dir / "none", true, t));

  TFileTimestamps ts;
  // The dates are local: 11:30 becomes the creation time, an hour before utc, and 12:30 becomes
  // both the write and the access time.
  SetTimestampsFromDates(ts, EncodeDateTime(2021, 6, 15, 11, 30, 0, 0), EncodeDateTime(2021, 6, 15, 12, 30, 0, 0));
  EXPECT_TRUE(ts.Valid);
  EXPECT_EQ(utc, ts.LastWriteTime);
  EXPECT_EQ(utc, ts.LastAccessTime);
  EXPECT_EQ(utc - kHour, ts.CreationTime);
}

TEST(FileTimes, MountRootIsLeftAlone) {
  EXPECT_TRUE(IsMountRoot("/"));
  // "/" counts as a mount root, and SetDirFileTime returns 0 for it.
  EXPECT_EQ(0, SetDirFileTime("/", 0, true));
  test::TempDir dir;
  EXPECT_FALSE(IsMountRoot(dir.path().string()));
}

TEST(FileTimes, LinkTimesWithoutFollowing) {
  test::TempDir dir;
  test::WriteFile(dir / "target", "x");
  ASSERT_EQ(0, FileSystem::Current().CreateSymlink(dir / "target", dir / "link"));
  const FILETIME target_time = GetFileWriteTime(dir / "target");
  TFileTimestamps ts;
  ts.Valid = true;
  ts.LastAccessTime = ts.LastWriteTime = FileTimeNowUtc() - 100 * kHour;
  // The link's own times change while the target's write time stays as it was.
  ASSERT_EQ(0, SetFileTimestamps(dir / "link", ts, false, false, true));
  EXPECT_EQ(target_time, GetFileWriteTime(dir / "target"));
  TFileTimestamps link;
  GetFileTimestamps(dir / "link", false, false, link);
  EXPECT_EQ(ts.LastWriteTime, link.LastWriteTime);
}

}  // namespace
}  // namespace sv
