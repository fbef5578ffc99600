/*
 * Converts between TDateTime (a double counting days from 1899-12-30, with the time of day as its
 * fraction), calendar fields, local and UTC time, FILETIME ticks, packed DOS times, Unix seconds
 * and text. Most conversions go through whole milliseconds. DateTimeToMs and MsToDateTime
 * translate the stored form, in which a negative day still carries a positive time of day, to and
 * from a plain signed count, and FloorDiv keeps the day and time splits correct below zero. Local
 * offsets come from localtime_r, and Now() reads TimeSource::Current(). Text goes out through
 * FormatDateTime's letter patterns and comes in through a fixed "yyyy-mm-dd hh:nn:ss" form first,
 * then the locale's strptime forms.
 */
#include "foundation/date_time.h"

#include <langinfo.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/exceptions.h"
#include "foundation/format.h"
#include "platform/time_source.h"

namespace sv {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// Days from 1601-01-01 to 1899-12-30.
constexpr int64_t kDays1601To1899 = 109205;
// TDateTime of 0001-01-01 and of the day after 9999-12-31.
constexpr int64_t kMinDay = -693593;
constexpr int64_t kEndDay = 2958466;

// Division that rounds toward minus infinity: FloorDiv(-1, 86400000) is -1 where plain '/' gives
// 0, so a millisecond before 1899-12-30 falls on the day before.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so February and its leap day come last in the year and the
  // day-of-year formula needs no leap test.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil; the final m <= 2 moves January and February from the March-based year
// into the calendar year they belong to.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// A value inside the range the calendar routines handle.
bool InRange(TDateTime dt) { return std::isfinite(dt) && dt > kMinDay - 1 && dt < kEndDay + 1; }

// Milliseconds since 1899-12-30 00:00 of a value in the stored form
// (negative days carry a positive time of day).
int64_t DateTimeToMs(TDateTime dt) {
  // Example: -1.25 splits into day -1 and fraction 0.25, giving -86,400,000 + 21,600,000 =
  // -64,800,000 ms, which is 06:00 on the day before 1899-12-30. Plain multiplication would give
  // -108,000,000, which is 18:00 two days before.
  const double day = std::trunc(dt);
  const double frac = std::fabs(dt - day);
  return static_cast<int64_t>(day) * kMsPerDay + std::llround(frac * kMsPerDay);
}

TDateTime MsToDateTime(int64_t ms) {
  const int64_t day = FloorDiv(ms, kMsPerDay);
  const double time = static_cast<double>(ms - day * kMsPerDay) / kMsPerDay;
  // Rebuilds the stored form: day -1 with time 0.25 gives -1.25, not -0.75.
  return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// The shift between Unix milliseconds and the millisecond count above. UtcNow adds it; UtcToLocal
// and LocalToUtc subtract it to get Unix seconds.
constexpr int64_t kUnixEpochMs = static_cast<int64_t>(UnixDateDelta) * kMsPerDay;

struct ZoneInfo {
  int64_t offset;
  bool dst;
};

ZoneInfo ZoneAt(int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  tm parts{};
  // tm_gmtoff is the offset east of UTC in seconds; a time localtime_r cannot convert counts as
  // UTC without summer time.
  if (!localtime_r(&t, &parts)) return {0, false};
  return {parts.tm_gmtoff, parts.tm_isdst > 0};
}

// The offset to subtract from local seconds to get UTC seconds. A local time
// in a gap or an overlap takes the standard-time offset.
int64_t OffsetForLocal(int64_t local_seconds) {
  // A local time is tried with the offsets in force a day before and a day after it. An offset
  // counts only when the UTC instant it produces has that same offset.
  const ZoneInfo before = ZoneAt(local_seconds - 86400);
  const ZoneInfo after = ZoneAt(local_seconds + 86400);
  const ZoneInfo candidates[2] = {before, after};
  int valid = 0;
  int64_t found[2] = {0, 0};
  bool found_dst[2] = {false, false};
  for (const ZoneInfo& c : candidates) {
    // When both days share one offset it is tested once, so an ordinary time ends with exactly one
    // match.
    if (valid == 1 && found[0] == c.offset) continue;
    const ZoneInfo actual = ZoneAt(local_seconds - c.offset);
    if (actual.offset == c.offset) {
      found[valid] = c.offset;
      found_dst[valid] = actual.dst;
      ++valid;
    }
  }
  // One match is the usual case. No match happens in the hour skipped when clocks go forward: with
  // +1 h standard and +2 h summer time, 02:30 read at +1 h gives a UTC instant already in summer
  // time, and read at +2 h one still in standard time, so the fallback below returns +1 h.
  if (valid == 1) return found[0];
  if (valid == 2) {  // the clocks went back: take standard time
    // Both offsets fit only in the hour repeated after the clocks go back; the one without summer
    // time wins, or the smaller one when the flags agree.
    if (found_dst[0] != found_dst[1]) return found_dst[0] ? found[1] : found[0];
    return std::min(found[0], found[1]);
  }
  // The clocks went forward over this time: read it in standard time.
  if (before.dst != after.dst) return before.dst ? after.offset : before.offset;
  return before.offset;
}

}  // namespace

// ---- Calendar ----------------------------------------------------------------

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  // Only years 1..9999 are accepted, so every encoded date lies inside InRange. Day 0, 31 April or
  // 29 February of a common year fail instead of rolling over.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  out = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                          static_cast<unsigned>(day)) +
                            static_cast<int64_t>(UnixDateDelta));
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999)
    return false;
  // Example: 08:00 is 28,800,000 ms, stored as 28,800,000 / 86,400,000 = 0.3333…
  out = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / kMsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime dt = 0;
  // Throws EConvertError naming the three numbers, where TryEncodeDate only answers false.
  if (!TryEncodeDate(year, month, day, dt))
    throw EConvertError(Format("Invalid date: %d-%d-%d", {year, month, day}));
  return dt;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime dt = 0;
  if (!TryEncodeTime(hour, min, sec, msec, dt))
    throw EConvertError(Format("Invalid time: %d:%d:%d.%d", {hour, min, sec, msec}));
  return dt;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  const TDateTime date = EncodeDate(year, month, day);
  const TDateTime time = EncodeTime(hour, min, sec, msec);
  // Keeps the stored form: a date before 1899-12-30 gets its time subtracted, so day -1 at 06:00
  // becomes -1.25.
  return date >= 0 ? date + time : date - time;
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min,
                    int& sec, int& msec) {
  // Out-of-range values, NaN and infinities decode to all zeros; FormatDateTime then prints no
  // month name.
  if (!InRange(dt)) {
    year = month = day = hour = min = sec = msec = 0;
    return;
  }
  const int64_t ms = DateTimeToMs(dt);
  const int64_t days = FloorDiv(ms, kMsPerDay);
  // rest stays in 0..86,399,999 because FloorDiv rounds down, so the hour stays in 0..23 even for
  // negative values.
  int64_t rest = ms - days * kMsPerDay;
  CivilFromDays(days - static_cast<int64_t>(UnixDateDelta), year, month, day);
  msec = static_cast<int>(rest % 1000);
  rest /= 1000;
  sec = static_cast<int>(rest % 60);
  rest /= 60;
  min = static_cast<int>(rest % 60);
  hour = static_cast<int>(rest / 60);
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  int h, n, s, z;
  DecodeDateTime(dt, year, month, day, h, n, s, z);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
  int y, m, d;
  DecodeDateTime(dt, y, m, d, hour, min, sec, msec);
}

int DayOfWeek(TDateTime dt) {
  // Answers 1 for Sunday through 7 for Saturday: day 1 (a Monday) gives 1 % 7 + 1 = 2, and day 7
  // (a Sunday) gives 1.
  const TTimeStamp ts = DateTimeToTimeStamp(dt);
  return ts.Date % 7 + 1;  // day 1 (0001-01-01) was a Monday
}

TTimeStamp DateTimeToTimeStamp(TDateTime dt) {
  TTimeStamp ts;
  // An out-of-range value returns the timestamp as default-constructed.
  if (!InRange(dt)) return ts;
  const int64_t ms = DateTimeToMs(dt);
  const int64_t days = FloorDiv(ms, kMsPerDay);
  // DateDelta moves the day count from 1899-12-30 to the numbering with 0001-01-01 as day 1; Time
  // is milliseconds since midnight.
  ts.Date = static_cast<int>(days + DateDelta);
  ts.Time = static_cast<int>(ms - days * kMsPerDay);
  return ts;
}

TDateTime TimeStampToDateTime(const TTimeStamp& ts) {
  return MsToDateTime(static_cast<int64_t>(ts.Date - DateDelta) * kMsPerDay + ts.Time);
}

// ---- Local time --------------------------------------------------------------

int64_t UtcOffsetAt(int64_t unix_seconds) { return ZoneAt(unix_seconds).offset; }

TDateTime UtcNow() {
  // The clock is TimeSource::Current(), so a test that installs its own source fixes Now, Today
  // and everything built on them.
  const auto now = TimeSource::Current().Now();
  const int64_t unix_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return MsToDateTime(unix_ms + kUnixEpochMs);
}

TDateTime Now() { return UtcToLocal(UtcNow()); }

TDateTime Today() { return std::floor(Now()); }

TDateTime UtcToLocal(TDateTime utc) {
  if (!InRange(utc)) return utc;
  const int64_t ms = DateTimeToMs(utc);
  // The offset is looked up at the UTC instant itself, which has exactly one answer; the reverse
  // direction needs OffsetForLocal.
  const int64_t offset = UtcOffsetAt(FloorDiv(ms - kUnixEpochMs, 1000));
  return MsToDateTime(ms + offset * 1000);
}

TDateTime LocalToUtc(TDateTime local) {
  if (!InRange(local)) return local;
  const int64_t ms = DateTimeToMs(local);
  // Ambiguous or skipped local times resolve as OffsetForLocal describes, so
  // LocalToUtc(UtcToLocal(x)) can differ from x during the repeated hour.
  const int64_t offset = OffsetForLocal(FloorDiv(ms - kUnixEpochMs, 1000));
  return MsToDateTime(ms - offset * 1000);
}

// ---- FILETIME ------------------------------------------------------------------

bool TryFileTimeToDateTime(FILETIME ft, TDateTime& dt) {
  // FILETIME values above the int64 range, and those at or after the end of year 9999, fail and
  // leave Now() in dt.
  if (ft > static_cast<FILETIME>(std::numeric_limits<int64_t>::max())) {
    dt = Now();
    return false;
  }
  // Dividing by 10,000 turns the 100 ns ticks into milliseconds since 1601-01-01; subtracting the
  // days up to 1899-12-30 rebases them on the TDateTime origin.
  const int64_t ms = static_cast<int64_t>(ft / 10000) - kDays1601To1899 * kMsPerDay;
  if (ms >= kEndDay * kMsPerDay) {
    dt = Now();
    return false;
  }
  dt = MsToDateTime(ms);
  return true;
}

TDateTime FileTimeToDateTime(FILETIME ft) {
  TDateTime dt;
  // The failure flag is ignored, so an unconvertible FILETIME reads as the current local time.
  TryFileTimeToDateTime(ft, dt);
  return dt;
}

bool TryFileTimeToLocalDateTime(FILETIME ft, TDateTime& dt) {
  TDateTime utc;
  if (!TryFileTimeToDateTime(ft, utc)) {
    // On failure dt holds the Now() from TryFileTimeToDateTime, which is already local, and it is
    // not shifted again.
    dt = utc;
    return false;
  }
  dt = UtcToLocal(utc);
  return true;
}

TDateTime FileTimeToLocalDateTime(FILETIME ft) {
  TDateTime dt;
  // Unlike FileTimeToDateTime, a failure here gives 1980-01-01 00:00 rather than the current time.
  if (!TryFileTimeToLocalDateTime(ft, dt)) return EncodeDate(1980, 1, 1);
  return dt;
}

FILETIME DateTimeToFileTime(TDateTime dt) {
  if (!InRange(dt)) return 0;
  const int64_t ms = DateTimeToMs(dt) + kDays1601To1899 * kMsPerDay;
  // Instants before 1601-01-01 have no FILETIME and give 0, as out-of-range values do.
  if (ms < 0) return 0;
  return static_cast<FILETIME>(ms) * 10000;
}

FILETIME LocalDateTimeToFileTime(TDateTime dt) { return DateTimeToFileTime(LocalToUtc(dt)); }

FILETIME LocalFileTimeToFileTime(FILETIME local) {
  // rel counts ticks since the Unix epoch, so FloorDiv by the ticks per second gives the Unix
  // second whose offset applies; results below 0 clamp to 0.
  const int64_t rel = static_cast<int64_t>(local) - static_cast<int64_t>(FileTimeUnixEpoch);
  const int64_t offset = OffsetForLocal(FloorDiv(rel, FileTimePerSecond));
  const int64_t utc = static_cast<int64_t>(local) - offset * static_cast<int64_t>(FileTimePerSecond);
  return utc < 0 ? 0 : static_cast<FILETIME>(utc);
}

FILETIME FileTimeToLocalFileTime(FILETIME utc) {
  const int64_t rel = static_cast<int64_t>(utc) - static_cast<int64_t>(FileTimeUnixEpoch);
  const int64_t offset = UtcOffsetAt(FloorDiv(rel, FileTimePerSecond));
  const int64_t local = static_cast<int64_t>(utc) + offset * static_cast<int64_t>(FileTimePerSecond);
  return local < 0 ? 0 : static_cast<FILETIME>(local);
}

void ClearFileTime(FILETIME& ft) { ft = 0; }

std::string FileTimeToText(FILETIME ft) {
  TDateTime dt;
  if (!TryFileTimeToDateTime(ft, dt)) return "???";
  return DateTimeToStr(dt);
}

FILETIME TimespecToFileTime(const timespec& ts) {
  const int64_t sec = static_cast<int64_t>(ts.tv_sec);
  // The Unix second at which FILETIME counts 0. Earlier times give 0, and the subtraction below
  // counts seconds from this point.
  constexpr int64_t kMinSec = -11644473600LL;
  if (sec < kMinSec) return 0;
  // The last second whose tick count still fits in int64; later times clamp to the int64 maximum
  // instead of overflowing.
  if (sec > (std::numeric_limits<int64_t>::max() / 10000000LL) + kMinSec - 1)
    return static_cast<FILETIME>(std::numeric_limits<int64_t>::max());
  return static_cast<FILETIME>((sec - kMinSec) * 10000000LL + ts.tv_nsec / 100);
}

timespec FileTimeToTimespec(FILETIME ft) {
  timespec ts{};
  const int64_t rel = static_cast<int64_t>(ft) - static_cast<int64_t>(FileTimeUnixEpoch);
  // FloorDiv keeps tv_nsec non-negative before 1970: one tick before the epoch gives tv_sec -1 and
  // tv_nsec 999,999,900.
  const int64_t sec = FloorDiv(rel, FileTimePerSecond);
  ts.tv_sec = static_cast<time_t>(sec);
  ts.tv_nsec = static_cast<long>((rel - sec * static_cast<int64_t>(FileTimePerSecond)) * 100);
  return ts;
}

// ---- DOS date-times ------------------------------------------------------------

bool TryDateTimeToDosTime(TDateTime dt, uint32_t& dos) {
  if (!InRange(dt)) return false;
  int y, m, d, h, n, s, z;
  DecodeDateTime(dt, y, m, d, h, n, s, z);
  // The seven year bits hold 0..127, so only years 1980 to 2107 fit.
  if (y < 1980 || y > 2107) return false;
  // The date word holds year-1980 in bits 9-15, month in 5-8 and day in 0-4. The time word holds
  // hour in 11-15, minute in 5-10 and seconds/2 in 0-4, so odd seconds drop to the even second
  // below. Example: 13:45:31 packs as (13 << 11) | (45 << 5) | 15 = 0x6DAF.
  const uint32_t date = (static_cast<uint32_t>(y - 1980) << 9) | (static_cast<uint32_t>(m) << 5) |
                        static_cast<uint32_t>(d);
  const uint32_t time = (static_cast<uint32_t>(h) << 11) | (static_cast<uint32_t>(n) << 5) |
                        static_cast<uint32_t>(s / 2);
  dos = (date << 16) | time;
  return true;
}

bool TryDosTimeToDateTime(uint32_t dos, TDateTime& dt) {
  const uint32_t date = dos >> 16;
  const uint32_t time = dos & 0xFFFF;
  const int year = static_cast<int>(date >> 9) + 1980;
  const int month = static_cast<int>((date >> 5) & 15);
  const int day = static_cast<int>(date & 31);
  const int hour = static_cast<int>(time >> 11);
  const int min = static_cast<int>((time >> 5) & 63);
  const int sec = static_cast<int>(time & 31) * 2;
  TDateTime d, t;
  // Fields a DOS word can hold but a calendar cannot fail here: month 0 or 13-15, day 0, hour
  // 24-31, minute 60-63, seconds 60-62. A word of 0 fails on its month 0.
  if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, 0, t)) return false;
  dt = d + t;
  return true;
}

TDateTime SafeFileDateToDateTime(int32_t dos) {
  TDateTime dt;
  // Invalid words, 0 among them, read as 1980-01-01 00:00.
  if (!TryDosTimeToDateTime(static_cast<uint32_t>(dos), dt)) return EncodeDate(1980, 1, 1);
  return dt;
}

int32_t FileTimeToLocalDosTime(FILETIME ft) {
  TDateTime dt;
  uint32_t dos;
  // Failure gives -1 here but 0 in FileTimeToDosTime below, so callers must test for the matching
  // value.
  if (!TryFileTimeToLocalDateTime(ft, dt) || !TryDateTimeToDosTime(dt, dos)) return -1;
  return static_cast<int32_t>(dos);
}

int32_t FileTimeToDosTime(FILETIME ft) {
  TDateTime dt;
  uint32_t dos;
  if (!TryFileTimeToDateTime(ft, dt) || !TryDateTimeToDosTime(dt, dos)) return 0;
  return static_cast<int32_t>(dos);
}

bool TryLocalDosTimeToFileTime(int32_t dos, FILETIME& ft) {
  TDateTime dt;
  if (!TryDosTimeToDateTime(static_cast<uint32_t>(dos), dt)) return false;
  // The DOS word is read as local time and converted to UTC ticks.
  ft = LocalDateTimeToFileTime(dt);
  return true;
}

// ---- Unix seconds ----------------------------------------------------------------

int64_t DateTimeToUnixTime(TDateTime dt) {
  if (!InRange(dt)) return 0;
  // nearbyint rounds halves to even in the default rounding mode
  return static_cast<int64_t>(std::nearbyint((dt - UnixDateDelta) * 86400.0));
}

TDateTime UnixTimeToDateTime(int64_t seconds) {
  return static_cast<double>(seconds) / 86400.0 + UnixDateDelta;
}

int64_t FileTimeToUnixTime(FILETIME ft) {
  TDateTime dt;
  // The result is ignored, so an unconvertible FILETIME yields the current moment's seconds
  // through the Now() left in dt.
  TryFileTimeToDateTime(ft, dt);
  return DateTimeToUnixTime(dt);
}

FILETIME UnixTimeToFileTime(int64_t seconds) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds);
  return TimespecToFileTime(ts);
}

int64_t DosTimeToUnixTime(int32_t dos) {
  TDateTime dt;
  if (!TryDosTimeToDateTime(static_cast<uint32_t>(dos), dt)) return 0;
  // DOS words are local time, so they are shifted to UTC before the seconds are counted; invalid
  // words give 0.
  return DateTimeToUnixTime(LocalToUtc(dt));
}

// ---- Text ----------------------------------------------------------------------------

namespace {

const char* const kMonthShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[12] = {"January", "February", "March",     "April",
                                    "May",     "June",     "July",      "August",
                                    "September", "October", "November", "December"};
const char* const kDayShort[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDayLong[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Zero-pads on the left to `digits` and keeps longer numbers whole, so Pad(12345, 4) is "12345".
std::string Pad(int v, int digits) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  return s;
}

// ASCII-only lower-casing, so pattern letters match in either case whatever the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// `word` must already be lower case; only `s` is folded.
bool StartsWithNoCase(std::string_view s, size_t pos, std::string_view word) {
  if (pos + word.size() > s.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(s[pos + i]) != word[i]) return false;
  return true;
}

}  // namespace

std::string FormatDateTime(std::string_view fmt, TDateTime dt) {
  int y = 0, mo = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
  DecodeDateTime(dt, y, mo, d, h, n, s, z);
  // dow indexes kDayShort and kDayLong with 0 for Sunday, matching DayOfWeek's 1 for Sunday.
  const int dow = InRange(dt) ? DayOfWeek(dt) - 1 : 0;
  bool twelve_hour = false;
  // An am/pm marker anywhere in the pattern turns every h token into a 12-hour value, including an
  // h that comes before the marker.
  for (size_t i = 0; i < fmt.size(); ++i)
    if (StartsWithNoCase(fmt, i, "am/pm") || StartsWithNoCase(fmt, i, "a/p") ||
        StartsWithNoCase(fmt, i, "ampm"))
      twelve_hour = true;

  std::string out;
  bool after_hour = false;
  size_t i = 0;
  while (i < fmt.size()) {
    const char c = fmt[i];
    // Text in single or double quotes is copied without its quotes; an unclosed quote copies the
    // rest of the pattern.
    if (c == '\'' || c == '"') {
      const size_t end = fmt.find(c, i + 1);
      const size_t stop = end == std::string_view::npos ? fmt.size() : end;
      out.append(fmt.substr(i + 1, stop - i - 1));
      i = end == std::string_view::npos ? fmt.size() : end + 1;
      continue;
    }
    const char lc = Lower(c);
    // An 'a' that starts none of the three markers falls through and is copied literally by the
    // default case.
    if (lc == 'a') {
      const bool pm = h >= 12;
      if (StartsWithNoCase(fmt, i, "am/pm")) {
        const bool upper = c == 'A';
        out += pm ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
        i += 5;
        continue;
      }
      if (StartsWithNoCase(fmt, i, "a/p")) {
        // "a/p" keeps the case of its first letter ("A/P" gives 'A' or 'P'), while "ampm" is
        // always upper case.
        out += pm ? (c == 'A' ? 'P' : 'p') : (c == 'A' ? 'A' : 'a');
        i += 3;
        continue;
      }
      if (StartsWithNoCase(fmt, i, "ampm")) {
        out += pm ? "PM" : "AM";
        i += 4;
        continue;
      }
    }
    // A run of one letter in any case is a single token: "yyyy" is run 4 and "Mm" is run 2.
    size_t run = 1;
    while (i + run < fmt.size() && Lower(fmt[i + run]) == lc) ++run;
    bool token = true;
    switch (lc) {
      case 'y':
        out += run <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
        break;
      case 'm':
        // After an h token, 'm' or 'mm' means minutes. In "hh:mm" the ':' is no token and leaves
        // after_hour set, so "mm" prints minutes; "mmm" and longer stay month names.
        if (after_hour && run <= 2) {
          out += run == 1 ? std::to_string(n) : Pad(n, 2);
        } else if (mo >= 1) {
          out += run == 1 ? std::to_string(mo)
                 : run == 2 ? Pad(mo, 2)
                 : run == 3 ? kMonthShort[mo - 1]
                            : kMonthLong[mo - 1];
        }
        break;
      case 'd':
        if (run == 1) out += std::to_string(d);
        else if (run == 2) out += Pad(d, 2);
        else if (run == 3) out += kDayShort[dow];
        else if (run == 4) out += kDayLong[dow];
        else out += Pad(y, 4) + "-" + Pad(mo, 2) + "-" + Pad(d, 2);
        break;
      case 'h': {
        int hh = h;
        // Example: hour 0 prints 12 and hour 13 prints 1.
        if (twelve_hour) hh = h % 12 == 0 ? 12 : h % 12;
        out += run == 1 ? std::to_string(hh) : Pad(hh, 2);
        break;
      }
      case 'n':
        out += run == 1 ? std::to_string(n) : Pad(n, 2);
        break;
      case 's':
        out += run == 1 ? std::to_string(s) : Pad(s, 2);
        break;
      case 'z':
        out += run == 1 ? std::to_string(z) : Pad(z, 3);
        break;
      case 't':
        out += Pad(h, 2) + ":" + Pad(n, 2);
        if (run >= 2) out += ":" + Pad(s, 2);
        break;
      case 'c':
        out += Pad(y, 4) + "-" + Pad(mo, 2) + "-" + Pad(d, 2);
        if (h != 0 || n != 0 || s != 0) out += " " + Pad(h, 2) + ":" + Pad(n, 2) + ":" + Pad(s, 2);
        // Each 'c' is a token of its own, so "cc" prints the date twice; the time is left out at
        // exactly midnight.
        run = 1;
        break;
      default:
        token = false;
        out.append(fmt.substr(i, run));
        break;
    }
    // Only real tokens reset after_hour, so literals between h and m keep the minutes rule, while
    // any other token ends it.
    if (token) after_hour = lc == 'h';
    i += run;
  }
  return out;
}

// Fixed English patterns, independent of the locale display formats kept in TSuiteGlobals.
std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", dt); }
std::string DateToStr(TDateTime dt) { return FormatDateTime("yyyy-mm-dd", dt); }
std::string TimeToStr(TDateTime dt) { return FormatDateTime("hh:nn:ss", dt); }

// ---- Reading text -------------------------------------------------------------

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Reads `min`..`max` digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t min, size_t max, int& value) {
  size_t n = 0;
  value = 0;
  // Stops at `max` digits even when more follow, so reading "123" with max 2 leaves pos on the '3'
  // and the caller's end check fails.
  while (pos < s.size() && n < max && s[pos] >= '0' && s[pos] <= '9') {
    value = value * 10 + (s[pos] - '0');
    ++pos;
    ++n;
  }
  return n >= min;
}

bool Expect(std::string_view s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

bool FixedDate(std::string_view s, size_t& pos, TDateTime& dt) {
  int y, m, d;
  // Needs a four-digit year; month and day may have one or two digits, and the date must exist.
  return Digits(s, pos, 4, 4, y) && Expect(s, pos, '-') && Digits(s, pos, 1, 2, m) &&
         Expect(s, pos, '-') && Digits(s, pos, 1, 2, d) && TryEncodeDate(y, m, d, dt);
}

bool FixedTime(std::string_view s, size_t& pos, TDateTime& dt) {
  int h, n, sec = 0, ms = 0;
  // The hour has one or two digits and the minutes exactly two; seconds and a 1-3 digit fraction
  // are optional.
  if (!Digits(s, pos, 1, 2, h) || !Expect(s, pos, ':') || !Digits(s, pos, 2, 2, n)) return false;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!Digits(s, pos, 2, 2, sec)) return false;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      const size_t start = pos;
      if (!Digits(s, pos, 1, 3, ms)) return false;
      for (size_t k = pos - start; k < 3; ++k) ms *= 10;  // ".7" is 700 ms
    }
  }
  return TryEncodeTime(h, n, sec, ms, dt);
}

// The whole text read with strptime in the current locale's form `item`.
bool LocaleForm(std::string_view text, nl_item item, bool want_date, bool want_time,
                TDateTime& dt) {
  const char* fmt = nl_langinfo(item);
  if (!fmt || !*fmt) return false;
  const std::string copy(text);
  tm parts{};
  parts.tm_mday = 1;
  parts.tm_year = 0;  // 1900 unless the form holds a year
  const char* end = strptime(copy.c_str(), fmt, &parts);
  if (!end) return false;
  // Only blanks may follow what strptime consumed; anything else rejects the text.
  if (!TrimBlanks(end).empty()) return false;
  TDateTime date = 0, time = 0;
  if (want_date && !TryEncodeDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, date))
    return false;
  // Seconds are clamped to 59 because strptime's %S can accept 60 while TryEncodeTime cannot.
  if (want_time && !TryEncodeTime(parts.tm_hour, parts.tm_min, std::min(parts.tm_sec, 59), 0, time))
    return false;
  // A time-only form leaves date at 0, so the result is the bare fraction of a day.
  dt = date + time;
  return true;
}

}  // namespace

bool TryStrToDate(std::string_view text, TDateTime& dt) {
  const std::string_view s = TrimBlanks(text);
  size_t pos = 0;
  TDateTime value;
  // The fixed form must cover the whole trimmed text; otherwise the locale's D_FMT is tried on all
  // of it.
  if (FixedDate(s, pos, value) && pos == s.size()) {
    dt = value;
    return true;
  }
  return LocaleForm(s, D_FMT, true, false, dt);
}

bool TryStrToTime(std::string_view text, TDateTime& dt) {
  const std::string_view s = TrimBlanks(text);
  size_t pos = 0;
  TDateTime value;
  if (FixedTime(s, pos, value) && pos == s.size()) {
    dt = value;
    return true;
  }
  // The locale's 24-hour form is tried before its am/pm form.
  return LocaleForm(s, T_FMT, false, true, dt) || LocaleForm(s, T_FMT_AMPM, false, true, dt);
}

bool TryStrToDateTime(std::string_view text, TDateTime& dt) {
  const std::string_view s = TrimBlanks(text);
  size_t pos = 0;
  TDateTime date;
  if (FixedDate(s, pos, date)) {
    if (pos == s.size()) {
      dt = date;
      return true;
    }
    TDateTime time;
    // A blank or 'T' may join the fixed date and time; pos moves past it only when one is present.
    if ((s[pos] == ' ' || s[pos] == 'T') && FixedTime(s, ++pos, time) && pos == s.size()) {
      dt = date + time;
      return true;
    }
  }
  // Next comes the locale's full date-and-time form.
  if (LocaleForm(s, D_T_FMT, true, true, dt)) return true;
  // Older files: the locale's date, a blank and the locale's time.
  const size_t blank = s.find(' ');
  TDateTime date_part, time_part;
  // Splits at the first blank, so a locale date that itself contains a blank cannot take this
  // path.
  if (blank != std::string_view::npos && TryStrToDate(s.substr(0, blank), date_part) &&
      TryStrToTime(s.substr(blank + 1), time_part)) {
    dt = date_part + time_part;
    return true;
  }
  // Last, the whole text is read as a date alone, in the fixed or the locale form.
  return TryStrToDate(s, dt);
}

}  // namespace sv
