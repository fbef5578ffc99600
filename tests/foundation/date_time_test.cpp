/*
 * Exercises TDateTime, a day count since 1899-12-30 with the time of day as its fraction, against
 * its calendar anchors and its conversions to time stamps, FILETIME, Unix seconds and DOS
 * date-time words. It also covers formatting and parsing of text. Local-time conversions read the
 * process time zone, which ScopedTimeZone switches through TZ and tzset; the tests that do not
 * switch it expect UTC. Now, UtcNow and Today take their instant from the installed time source,
 * so a FixedTimeSource pins them.
 */
#include "foundation/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/exceptions.h"
#include "platform/time_source.h"

namespace sv {
namespace {

// Sets TZ for one scope and restores the previous value.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // previous_ stays empty when TZ was unset, so the destructor unsets TZ instead of setting it
    // to an empty string.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    // tzset makes the C library reread TZ; without it, local-time conversions would keep using the
    // previous zone.
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) setenv("TZ", previous_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

TDateTime At(int y, int mo, int d, int h = 0, int n = 0, int s = 0) {
  // Milliseconds are always 0 here; hours, minutes and seconds default to midnight.
  return EncodeDateTime(y, mo, d, h, n, s, 0);
}

// Minutes are nn because mm means month here; milliseconds are not shown.
std::string Text(TDateTime dt) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", dt); }

TEST(DateTime, CalendarAnchors) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  // A time stamp counts days with 0001-01-01 as day 1, so its Date equals the TDateTime day plus
  // DateDelta (693594).
  EXPECT_EQ(DateTimeToTimeStamp(0).Date, DateDelta);
  EXPECT_EQ(DateTimeToTimeStamp(0).Date, 693594);
  EXPECT_EQ(DateTimeToTimeStamp(EncodeDate(1, 1, 1)).Date, 1);
  EXPECT_EQ(TimeStampToDateTime({0, 693594}), 0.0);
  EXPECT_EQ(EncodeDate(1970, 1, 1), UnixDateDelta);
  EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
  // DayOfWeek counts Sunday = 1 through Saturday = 7. This differs from the 1 = Monday numbering
  // that GetShortDayName uses.
  EXPECT_EQ(DayOfWeek(0), 7);  // 1899-12-30 was a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 6, 2)), 1);
  TDateTime dt = 0;
  // The Try functions return false for a date that does not exist, a year past 9999 or hour 24.
  // EncodeDate throws EConvertError instead.
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, dt));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, dt));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, dt));
  EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
}

TEST(DateTime, NegativeValuesKeepTheTimeOfDay) {
  int y, m, d, h, n, s, z;
  DecodeDateTime(-1.25, y, m, d, h, n, s, z);
  // For negative values the integer part counts days back and the fraction is still added forward
  // as the time of day. So -1.25 is day -1 at 06:00, not 18:00 of the day before.
  EXPECT_EQ(Text(-1.25), "1899-12-29 06:00:00");
  EXPECT_EQ(At(1899, 12, 29, 6), -1.25);
  EXPECT_EQ(Text(At(1601, 1, 1, 23, 59, 59)), "1601-01-01 23:59:59");
}

TEST(DateTime, FileTimeWithoutZone) {
  // FILETIME counts 100 ns ticks from 1601-01-01. Dates before 1601 clamp to 0 instead of failing.
  EXPECT_EQ(DateTimeToFileTime(UnixDateDelta), FileTimeUnixEpoch);
  EXPECT_EQ(DateTimeToFileTime(At(1601, 1, 1)), 0u);
  EXPECT_EQ(DateTimeToFileTime(At(1600, 12, 31)), 0u);
  EXPECT_EQ(FileTimeToDateTime(0), At(1601, 1, 1));
  // 90061 s is 1 day, 1 h, 1 min and 1 s, so the text lands on 01:01:01 of the day after the Unix
  // epoch.
  EXPECT_EQ(FileTimeToText(FileTimeUnixEpoch + 90061 * FileTimePerSecond), "1970-01-02 01:01:01");
  TDateTime dt = 0;
  // Values with the top bit set are rejected, and so is anything past the last second of year
  // 9999. The exact last second is still accepted.
  EXPECT_FALSE(TryFileTimeToDateTime(0x8000000000000000ULL, dt));
  EXPECT_FALSE(TryFileTimeToDateTime(DateTimeToFileTime(At(9999, 12, 31, 23, 59, 59)) + 10 * FileTimePerSecond, dt));
  EXPECT_TRUE(TryFileTimeToDateTime(DateTimeToFileTime(At(9999, 12, 31, 23, 59, 59)), dt));
  EXPECT_EQ(FileTimeToText(0xFFFFFFFFFFFFFFFFULL), "???");
  const FILETIME ft = DateTimeToFileTime(At(2024, 2, 29, 13, 14, 15));
  EXPECT_EQ(Text(FileTimeToDateTime(ft)), "2024-02-29 13:14:15");
}

TEST(DateTime, UnixTimeDoesNotStopAt2038) {
  struct Case {
    TDateTime dt;
    int64_t seconds;
  } cases[] = {
      {At(1970, 1, 1), 0},
      {At(2038, 1, 19, 3, 14, 7), 2147483647},
      {At(2038, 1, 19, 3, 14, 8), 2147483648LL},
      {At(2106, 2, 7, 6, 28, 16), 4294967296LL},
      {At(2200, 1, 1), 7258118400LL},
      {At(1969, 12, 31, 23, 59, 59), -1},
  };
  for (const auto& c : cases) {
    // Each case checks three paths: to Unix seconds, back to a date, and a round trip through
    // FILETIME. The seconds are 64-bit, so values above 2^31-1 and 2^32 survive.
    EXPECT_EQ(DateTimeToUnixTime(c.dt), c.seconds);
    EXPECT_EQ(Text(UnixTimeToDateTime(c.seconds)), Text(c.dt));
    EXPECT_EQ(FileTimeToUnixTime(UnixTimeToFileTime(c.seconds)), c.seconds);
  }
  // Exactly half a second rounds to the even second.
  EXPECT_EQ(DateTimeToUnixTime(UnixDateDelta + 1.0 / 256), 338);   // 337.5 s
  EXPECT_EQ(DateTimeToUnixTime(UnixDateDelta + 3.0 / 256), 1012);  // 1012.5 s
  EXPECT_EQ(UnixTimeToFileTime(0), FileTimeUnixEpoch);
  // A Unix time before 1601 clamps the FILETIME to 0.
  EXPECT_EQ(UnixTimeToFileTime(-20000000000LL), 0u);
}

TEST(DateTime, DosTimes) {
  // The high 16 bits hold (year-1980)<<9 | month<<5 | day, and the low 16 bits hold hour<<11 |
  // minute<<5 | seconds/2. A seconds field of 15 therefore reads as :30.
  const uint32_t dos = (((2024u - 1980) << 9 | 3u << 5 | 15u) << 16) | (13u << 11 | 45u << 5 | 15u);
  TDateTime dt = 0;
  ASSERT_TRUE(TryDosTimeToDateTime(dos, dt));
  EXPECT_EQ(Text(dt), "2024-03-15 13:45:30");
  uint32_t back = 0;
  ASSERT_TRUE(TryDateTimeToDosTime(dt, back));
  EXPECT_EQ(back, dos);
  // DOS words have a two-second resolution, so 31 s encodes to the same field value, 15, as 30 s.
  ASSERT_TRUE(TryDateTimeToDosTime(At(2024, 3, 15, 13, 45, 31), back));
  EXPECT_EQ(back, dos);  // two-second resolution
  // The last entry's seconds field, 30, would mean 60 s.
  const uint32_t invalid[] = {
      0,                                            // month 0, day 0
      ((44u << 9 | 2u << 5 | 30u) << 16),           // 30 February
      ((44u << 9 | 1u << 5 | 1u) << 16) | 24u << 11,  // hour 24
      ((44u << 9 | 1u << 5 | 1u) << 16) | 30u,      // second 60
  };
  for (uint32_t v : invalid) {
    EXPECT_FALSE(TryDosTimeToDateTime(v, dt)) << v;
    // Every invalid word converts to the DOS epoch 1980-01-01 through SafeFileDateToDateTime, and
    // to 0 through DosTimeToUnixTime.
    EXPECT_EQ(SafeFileDateToDateTime(static_cast<int32_t>(v)), At(1980, 1, 1));
    EXPECT_EQ(DosTimeToUnixTime(static_cast<int32_t>(v)), 0);
  }
  // The seven-bit year field limits DOS times to 1980 through 2107.
  EXPECT_FALSE(TryDateTimeToDosTime(At(1979, 12, 31, 23, 59, 59), back));
  EXPECT_FALSE(TryDateTimeToDosTime(At(2108, 1, 1), back));
  EXPECT_EQ(FileTimeToDosTime(DateTimeToFileTime(At(1979, 6, 1))), 0);
  // A FILETIME before 1980 gives 0 from FileTimeToDosTime but -1 from FileTimeToLocalDosTime.
  EXPECT_EQ(FileTimeToLocalDosTime(DateTimeToFileTime(At(1979, 6, 1))), -1);
  EXPECT_EQ(FileTimeToDosTime(DateTimeToFileTime(dt)), static_cast<int32_t>(dos));
  // DOS words are read as local time, so they match the UTC Unix time only under TZ=UTC.
  EXPECT_EQ(DosTimeToUnixTime(static_cast<int32_t>(dos)), DateTimeToUnixTime(dt));  // TZ=UTC
}

// Berlin is UTC+1 in winter and UTC+2 in summer, and both switches happen at 01:00 UTC. The cases
// sit on either side of each switch.
TEST(DateTime, BerlinAcrossBothSwitches) {
  ScopedTimeZone tz("Europe/Berlin");
  struct Case {
    TDateTime utc;
    const char* local;
  } cases[] = {
      {At(2024, 1, 15, 12), "2024-01-15 13:00:00"},
      {At(2024, 3, 31, 0, 59, 59), "2024-03-31 01:59:59"},  // last second of winter time
      {At(2024, 3, 31, 1), "2024-03-31 03:00:00"},          // clocks jump forward
      {At(2024, 7, 1, 12), "2024-07-01 14:00:00"},
      {At(2024, 10, 27, 0, 59, 59), "2024-10-27 02:59:59"},  // last second of summer time
      {At(2024, 10, 27, 1), "2024-10-27 02:00:00"},          // clocks go back
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(UtcToLocal(c.utc)), c.local);
    // The same local text must come from the FILETIME path.
    EXPECT_EQ(Text(FileTimeToLocalDateTime(DateTimeToFileTime(c.utc))), c.local);
  }
  EXPECT_EQ(Text(LocalToUtc(At(2024, 1, 15, 13))), "2024-01-15 12:00:00");
  EXPECT_EQ(Text(LocalToUtc(At(2024, 7, 1, 14))), "2024-07-01 12:00:00");
  // 02:30 does not exist on 31 March and exists twice on 27 October: both
  // are read in standard time (UTC+1).
  EXPECT_EQ(Text(LocalToUtc(At(2024, 3, 31, 2, 30))), "2024-03-31 01:30:00");
  EXPECT_EQ(Text(LocalToUtc(At(2024, 10, 27, 2, 30))), "2024-10-27 01:30:00");
  // 01:59:59 comes before the repeated hour and is read in summer time, UTC+2, which lands on the
  // previous day.
  EXPECT_EQ(Text(LocalToUtc(At(2024, 10, 27, 1, 59, 59))), "2024-10-26 23:59:59");
  // 03:00 comes after the repeated hour, so only standard time, UTC+1, applies.
  EXPECT_EQ(Text(LocalToUtc(At(2024, 10, 27, 3))), "2024-10-27 02:00:00");
  // DOS times are local: summer noon is 10:00 UTC.
  uint32_t dos = 0;
  // Local summer noon encoded as DOS decodes back through Berlin time to 10:00 UTC.
  ASSERT_TRUE(TryDateTimeToDosTime(At(2024, 7, 1, 12), dos));
  EXPECT_EQ(DosTimeToUnixTime(static_cast<int32_t>(dos)), DateTimeToUnixTime(At(2024, 7, 1, 10)));
  EXPECT_EQ(FileTimeToLocalDosTime(DateTimeToFileTime(At(2024, 7, 1, 10))), static_cast<int32_t>(dos));
  EXPECT_EQ(LocalDateTimeToFileTime(At(2024, 7, 1, 12)), DateTimeToFileTime(At(2024, 7, 1, 10)));
  EXPECT_EQ(LocalFileTimeToFileTime(DateTimeToFileTime(At(2024, 1, 1, 12))),
            DateTimeToFileTime(At(2024, 1, 1, 11)));
  EXPECT_EQ(FileTimeToLocalFileTime(DateTimeToFileTime(At(2024, 7, 1, 10))),
            DateTimeToFileTime(At(2024, 7, 1, 12)));
}

TEST(DateTime, KiritimatiAndHonolulu) {
  {
    ScopedTimeZone tz("Pacific/Kiritimati");  // UTC+14 since the day the island skipped
    EXPECT_EQ(Text(UtcToLocal(At(2024, 6, 1, 12))), "2024-06-02 02:00:00");
    EXPECT_EQ(Text(LocalToUtc(At(2024, 6, 2, 2))), "2024-06-01 12:00:00");
    // The two UTC seconds around 10:00 straddle the change from UTC-10 to UTC+14. Local time jumps
    // from the 30th straight to New Year, so 31 December never occurs locally.
    EXPECT_EQ(Text(UtcToLocal(At(1994, 12, 31, 9, 59, 59))), "1994-12-30 23:59:59");
    EXPECT_EQ(Text(UtcToLocal(At(1994, 12, 31, 10))), "1995-01-01 00:00:00");
    EXPECT_EQ(Text(LocalToUtc(At(1995, 1, 1))), "1994-12-31 10:00:00");
    // The +14 offset still applies at the turn of the next century, reached through the FILETIME
    // path.
    EXPECT_EQ(Text(FileTimeToLocalDateTime(DateTimeToFileTime(At(2099, 12, 31, 12)))),
              "2100-01-01 02:00:00");
  }
  {
    ScopedTimeZone tz("Pacific/Honolulu");  // UTC-10, no daylight saving
    // Honolulu has the same offset in January and July.
    EXPECT_EQ(Text(UtcToLocal(At(2024, 1, 1, 5))), "2023-12-31 19:00:00");
    EXPECT_EQ(Text(UtcToLocal(At(2024, 7, 1, 5))), "2024-06-30 19:00:00");
    EXPECT_EQ(Text(LocalToUtc(At(2023, 12, 31, 19))), "2024-01-01 05:00:00");
    uint32_t dos = 0;
    ASSERT_TRUE(TryDateTimeToDosTime(At(2024, 1, 1, 0), dos));
    // Local midnight encoded as DOS reads back as 10:00 UTC.
    EXPECT_EQ(DosTimeToUnixTime(static_cast<int32_t>(dos)), DateTimeToUnixTime(At(2024, 1, 1, 10)));
  }
}

TEST(DateTime, NowComesFromTheTimeSource) {
  ScopedTimeZone tz("Europe/Berlin");
  FixedTimeSource clock(std::chrono::system_clock::from_time_t(1719835200));  // 2024-07-01 12:00 UTC
  ScopedTimeSource scope(clock);
  EXPECT_EQ(Text(UtcNow()), "2024-07-01 12:00:00");
  EXPECT_EQ(Text(Now()), "2024-07-01 14:00:00");
  // Today is the local date with no time part.
  EXPECT_EQ(Today(), EncodeDate(2024, 7, 1));
  TDateTime dt = 0;
  EXPECT_FALSE(TryFileTimeToDateTime(0xFFFFFFFFFFFFFFFFULL, dt));
  // A failed conversion writes Now into dt rather than leaving dt unchanged.
  EXPECT_EQ(Text(dt), "2024-07-01 14:00:00");  // failure gives Now
}

TEST(DateTime, FormatPatterns) {
  // 45 ms is added as a fraction of a day, which holds 86,400,000 ms.
  const TDateTime dt = At(2024, 5, 31, 20, 15, 7) + 45.0 / 86400000;
  struct Case {
    const char* fmt;
    const char* text;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-05-31 20:15:07.045"},
      {" yy-mm-dd hh-nn-ss", " 24-05-31 20-15-07"},
      {"h:mm", "20:15"},
      {"d/m/yy", "31/5/24"},
      {"dddd, mmmm d", "Friday, May 31"},
      {"ddd mmm", "Fri May"},
      {"hh:nn am/pm", "08:15 pm"},
      {"c", "2024-05-31 20:15:07"},
      {"'at' t", "at 20:15"},
      {"\"yyyy\" yyyy", "yyyy 2024"},
  };
  // In these patterns, m right after h means minutes (h:mm gives 20:15), while in d/m/yy it means
  // the month. am/pm switches hh to the 12-hour clock, giving 08. The c pattern gives full date
  // and time, t gives the short time, and quoted text is copied literally.
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, dt), c.text) << c.fmt;
  // c leaves out the time when the time part is zero.
  EXPECT_EQ(FormatDateTime("c", At(2024, 5, 31)), "2024-05-31");
  // 3/24 + 5/1440 of a day is 03:05, and a single h is not zero-padded.
  EXPECT_EQ(FormatDateTime("h:nn:ss", 1.0 / 24 * 3 + 1.0 / 1440 * 5), "3:05:00");
  EXPECT_EQ(DateToStr(0), "1899-12-30");
}

TEST(DateTime, ReadingText) {
  struct Case {
    const char* text;
    bool ok;
    const char* value;
  } dates[] = {
      {"2024-02-29", true, "2024-02-29 00:00:00"},
      {" 2024-3-5 ", true, "2024-03-05 00:00:00"},
      {"2023-02-29", false, ""},
      {"24-01-01", false, ""},
      {"2024-01-01x", false, ""},
      {"01/02/24", true, "2024-01-02 00:00:00"},  // the C locale's form
      {"", false, ""},
  };
  for (const auto& c : dates) {
    // Seeding with -7 lets each failing case check that dt is left untouched.
    TDateTime dt = -7;
    EXPECT_EQ(TryStrToDate(c.text, dt), c.ok) << c.text;
    // Surrounding blanks and one-digit months and days are accepted. A two-digit year is rejected
    // in the dash form but read in the C locale's month/day/year slash form.
    if (c.ok) EXPECT_EQ(Text(dt), c.value) << c.text;
    else EXPECT_EQ(dt, -7) << c.text;
  }
  TDateTime dt = 0;
  ASSERT_TRUE(TryStrToTime("12:34", dt));
  EXPECT_EQ(TimeToStr(dt), "12:34:00");
  ASSERT_TRUE(TryStrToTime("23:59:58.7", dt));
  // Fractional seconds are kept to the millisecond.
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", dt), "23:59:58.700");
  EXPECT_FALSE(TryStrToTime("25:00", dt));
  // The minutes need two digits, so 12:5 fails, and so does hour 25.
  EXPECT_FALSE(TryStrToTime("12:5", dt));
  ASSERT_TRUE(TryStrToDateTime("2024-05-31 20:15:07", dt));
  EXPECT_EQ(Text(dt), "2024-05-31 20:15:07");
  // Both a blank and T separate date and time, and a date alone gives midnight. An invalid time
  // part makes the whole text fail.
  ASSERT_TRUE(TryStrToDateTime("2024-05-31T20:15", dt));
  EXPECT_EQ(Text(dt), "2024-05-31 20:15:00");
  ASSERT_TRUE(TryStrToDateTime("2024-05-31", dt));
  EXPECT_EQ(Text(dt), "2024-05-31 00:00:00");
  EXPECT_FALSE(TryStrToDateTime("2024-05-31 25:00", dt));
  EXPECT_FALSE(TryStrToDateTime("yesterday", dt));
}

}  // namespace
}  // namespace sv
