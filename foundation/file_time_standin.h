// Private to the file layer: the time conversions it needs until
// foundation/date_time.h offers them (the names there are the same without
// the namespace). FILETIME counts 100 ns since 1601-01-01 UTC; TDateTime
// counts days since 1899-12-30, the fraction being the time of day.
#pragma once

#include <time.h>

#include <cmath>
#include <cstdint>

namespace sv::file_time_standin {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kUnixEpochSeconds = 11644473600;  // 1601-01-01 to 1970-01-01
constexpr double kUnixEpochDays = 25569.0;          // 1899-12-30 to 1970-01-01

// Calendar days and seconds of a TDateTime without zone conversion.
inline double SecondsToDateTime(double seconds) { return seconds / 86400.0 + kUnixEpochDays; }

// FILETIME to calendar value, no zone conversion. False for values beyond
// year 9999.
inline bool TryFileTimeToDateTime(uint64_t ft, double& dt) {
  if (ft >= 2650467743999999999ull) return false;  // 9999-12-31 23:59:59.9999999
  const double seconds = static_cast<double>(static_cast<int64_t>(ft / kTicksPerSecond) - kUnixEpochSeconds) +
                         static_cast<double>(ft % kTicksPerSecond) / kTicksPerSecond;
  dt = SecondsToDateTime(seconds);
  return true;
}

// Calendar value to FILETIME, no zone conversion; 0 before 1601.
inline uint64_t DateTimeToFileTime(double dt) {
  const double ticks = std::round(((dt - kUnixEpochDays) * 86400.0 + kUnixEpochSeconds) * 1000.0) *
                       (kTicksPerSecond / 1000);
  return ticks <= 0 ? 0 : static_cast<uint64_t>(ticks);
}

// Seconds east of UTC in force at the Unix time t.
inline long UtcOffsetAt(time_t t) {
  tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

// UTC FILETIME to local calendar value.
inline bool TryFileTimeToLocalDateTime(uint64_t ft, double& dt) {
  if (!TryFileTimeToDateTime(ft, dt)) return false;
  const time_t t = static_cast<time_t>(static_cast<int64_t>(ft / kTicksPerSecond) - kUnixEpochSeconds);
  dt += static_cast<double>(UtcOffsetAt(t)) / 86400.0;
  return true;
}

// Local calendar value to UTC FILETIME (the offset of that local moment).
inline uint64_t LocalDateTimeToFileTime(double local) {
  const double local_seconds = (local - kUnixEpochDays) * 86400.0;
  time_t guess = static_cast<time_t>(std::floor(local_seconds));
  // Two rounds settle the offset also next to a change of daylight saving.
  long offset = UtcOffsetAt(guess);
  offset = UtcOffsetAt(guess - offset);
  return DateTimeToFileTime(local - static_cast<double>(offset) / 86400.0);
}

// Local DOS date-time (date in the high word) to a local calendar value.
inline bool TryDosTimeToDateTime(int32_t dos, double& dt) {
  const uint32_t v = static_cast<uint32_t>(dos);
  const int year = static_cast<int>((v >> 25) & 0x7F) + 1980, month = static_cast<int>((v >> 21) & 0x0F),
            day = static_cast<int>((v >> 16) & 0x1F), hour = static_cast<int>((v >> 11) & 0x1F),
            minute = static_cast<int>((v >> 5) & 0x3F), second = static_cast<int>(v & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    return false;
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  const time_t days = timegm(&t) / 86400;
  tm check{};
  const time_t back = days * 86400;
  gmtime_r(&back, &check);
  if (check.tm_mday != day) return false;  // 31 February and the like
  dt = static_cast<double>(days) + kUnixEpochDays + (hour * 3600 + minute * 60 + second) / 86400.0;
  return true;
}

// Local calendar value to DOS date-time; -1 outside 1980..2107.
inline int32_t DateTimeToDosTime(double dt) {
  const int64_t secs = static_cast<int64_t>(std::llround((dt - kUnixEpochDays) * 86400.0));
  const time_t t = static_cast<time_t>(secs);
  tm c{};
  gmtime_r(&t, &c);
  const int year = c.tm_year + 1900;
  if (year < 1980 || year > 2107) return -1;
  const uint32_t v = (static_cast<uint32_t>(year - 1980) << 25) | (static_cast<uint32_t>(c.tm_mon + 1) << 21) |
                     (static_cast<uint32_t>(c.tm_mday) << 16) | (static_cast<uint32_t>(c.tm_hour) << 11) |
                     (static_cast<uint32_t>(c.tm_min) << 5) | static_cast<uint32_t>(c.tm_sec / 2);
  return static_cast<int32_t>(v);
}

}  // namespace sv::file_time_standin
