// Calendar values and every conversion between the time forms the suite
// meets: TDateTime (days since 1899-12-30 in local time, the fraction being
// the time of day), FILETIME (100 ns units since 1601-01-01 UTC), DOS
// date-times (local, date in the high word) and Unix seconds (UTC).
//
// Local time is the process's time zone (TZ); a local time that falls into
// the gap of a daylight-saving switch, or that occurs twice when the clocks
// go back, is read with the zone's standard-time offset, so every local value
// has exactly one UTC instant.
//
// Unix seconds are 64-bit throughout: nothing stops at 2038. Stored formats
// with a 32-bit field (gzip MTIME, zip extra fields) truncate at their edge.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <time.h>

namespace sv {

using TDateTime = double;
using FILETIME = uint64_t;

// 1970-01-01 as a TDateTime.
constexpr TDateTime UnixDateDelta = 25569;
// Day number of 1899-12-30 when 0001-01-01 is day 1 (TTimeStamp.Date of
// TDateTime 0).
constexpr int DateDelta = 693594;
// FILETIME of 1970-01-01 00:00 UTC.
constexpr FILETIME FileTimeUnixEpoch = 116444736000000000ULL;
constexpr FILETIME FileTimePerSecond = 10000000ULL;
constexpr FILETIME FileTimePerDay = 864000000000ULL;

// ---- Calendar --------------------------------------------------------------

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

// Dates from 0001-01-01 to 9999-12-31; false (and `out` untouched) otherwise.
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
// As above; throw EConvertError for an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);

// Parts of a value; the time is rounded to the millisecond. Negative values
// keep the stored form: the integer part is the day, the magnitude of the
// fraction the time of day (-1.25 is 1899-12-29 06:00).
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min,
                    int& sec, int& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime dt);

// Whole days and milliseconds of the day; Date counts 0001-01-01 as day 1.
struct TTimeStamp {
  int Time = 0;  // milliseconds since midnight
  int Date = 0;
};
TTimeStamp DateTimeToTimeStamp(TDateTime dt);
TDateTime TimeStampToDateTime(const TTimeStamp& ts);

// ---- Local time ------------------------------------------------------------

// The current local time and the current UTC time, from TimeSource::Current().
TDateTime Now();
TDateTime UtcNow();
TDateTime Today();

// A calendar value read in UTC converted to local time and back.
TDateTime UtcToLocal(TDateTime utc);
TDateTime LocalToUtc(TDateTime local);
// Offset of local time from UTC, in seconds, at a UTC instant.
int64_t UtcOffsetAt(int64_t unix_seconds);

// ---- FILETIME ----------------------------------------------------------------

// FILETIME to a calendar value without zone conversion. Fails for values
// beyond year 9999 or above 2^63; then `dt` = Now() and the result is false.
bool TryFileTimeToDateTime(FILETIME ft, TDateTime& dt);
TDateTime FileTimeToDateTime(FILETIME ft);  // Now() when invalid
// UTC FILETIME to local calendar value.
bool TryFileTimeToLocalDateTime(FILETIME ft, TDateTime& dt);
TDateTime FileTimeToLocalDateTime(FILETIME ft);  // 1980-01-01 when invalid
// Calendar value to FILETIME without zone conversion; values before 1601
// (and NaN) give 0.
FILETIME DateTimeToFileTime(TDateTime dt);
// Local calendar value to UTC FILETIME.
FILETIME LocalDateTimeToFileTime(TDateTime dt);
// A local FILETIME to UTC and back.
FILETIME LocalFileTimeToFileTime(FILETIME local);
FILETIME FileTimeToLocalFileTime(FILETIME utc);
void ClearFileTime(FILETIME& ft);
// The calendar value (no zone conversion) as "yyyy-mm-dd hh:nn:ss";
// "???" when it cannot be converted.
std::string FileTimeToText(FILETIME ft);

// The FILETIME of a POSIX time stamp and back; instants before 1601 give 0.
FILETIME TimespecToFileTime(const timespec& ts);
timespec FileTimeToTimespec(FILETIME ft);

// ---- DOS date-times ----------------------------------------------------------

// Packs a calendar value (no zone conversion) into a DOS date-time;
// false for years outside 1980..2107.
bool TryDateTimeToDosTime(TDateTime dt, uint32_t& dos);
// Unpacks a DOS date-time; false for an invalid field (month 0, day 31 of a
// 30-day month, hour 24, ...).
bool TryDosTimeToDateTime(uint32_t dos, TDateTime& dt);
// A DOS date-time (local) to a local value; 1980-01-01 when invalid.
TDateTime SafeFileDateToDateTime(int32_t dos);
// UTC FILETIME to a local DOS date-time; -1 on failure.
int32_t FileTimeToLocalDosTime(FILETIME ft);
// FILETIME to DOS date-time without zone conversion; 0 on failure.
int32_t FileTimeToDosTime(FILETIME ft);
// A local DOS date-time to UTC FILETIME; false when invalid.
bool TryLocalDosTimeToFileTime(int32_t dos, FILETIME& ft);

// ---- Unix seconds -------------------------------------------------------------

// (dt - 25569) * 86400 rounded to the nearest second, halves to even.
int64_t DateTimeToUnixTime(TDateTime dt);
TDateTime UnixTimeToDateTime(int64_t seconds);
// UTC FILETIME to Unix seconds (UTC stays UTC).
int64_t FileTimeToUnixTime(FILETIME ft);
FILETIME UnixTimeToFileTime(int64_t seconds);
// A local DOS date-time to Unix seconds (UTC); 0 on failure.
int64_t DosTimeToUnixTime(int32_t dos);

// ---- Text ------------------------------------------------------------------------

// Date and time text by pattern: yyyy yy m mm mmm mmmm d dd ddd dddd
// h hh n nn s ss z zzz am/pm ampm, "c" (yyyy-mm-dd hh:nn:ss, time left out
// at midnight), "ddddd" (yyyy-mm-dd), "t" (hh:nn), "tt" (hh:nn:ss); an 'm'
// right after an hour means minutes; text in '...' or "..." is literal;
// every other character is copied. Month and day names are English.
std::string FormatDateTime(std::string_view fmt, TDateTime dt);
// "yyyy-mm-dd hh:nn:ss"; "yyyy-mm-dd"; "hh:nn:ss".
std::string DateTimeToStr(TDateTime dt);
std::string DateToStr(TDateTime dt);
std::string TimeToStr(TDateTime dt);

// Reading dates and times that files hold as text: first the fixed form
// ("yyyy-mm-dd"; "hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz"; date and time
// separated by a blank or 'T'), then the form of the current LC_TIME locale,
// so a file means the same under every locale. Surrounding blanks are
// ignored; false (and `dt` untouched) when neither form reads.
bool TryStrToDate(std::string_view text, TDateTime& dt);
// Also reads the locale's 12-hour form (T_FMT_AMPM).
bool TryStrToTime(std::string_view text, TDateTime& dt);
// Also reads the locale's date, a blank and the locale's time (older files);
// a date alone reads as midnight.
bool TryStrToDateTime(std::string_view text, TDateTime& dt);

}  // namespace sv
