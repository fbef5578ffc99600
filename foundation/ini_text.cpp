#include "foundation/ini_text.h"

#include <langinfo.h>
#include <time.h>

#include <string>

#include "foundation/date_time.h"
#include "foundation/unicode.h"

namespace sv::ini_text {
namespace {

bool ReadDigits(std::string_view s, size_t& pos, size_t count, int* out) {
  if (pos + count > s.size()) return false;
  int v = 0;
  for (size_t i = 0; i < count; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  pos += count;
  *out = v;
  return true;
}

bool ValidDate(int y, int m, int d) {
  TDateTime unused;
  return TryEncodeDate(y, m, d, unused);
}

// "yyyy-mm-dd" exactly.
bool FixedDate(std::string_view s, double* out) {
  size_t pos = 0;
  int y, m, d;
  if (s.size() != 10 || !ReadDigits(s, pos, 4, &y) || s[pos++] != '-' ||
      !ReadDigits(s, pos, 2, &m) || s[pos++] != '-' || !ReadDigits(s, pos, 2, &d))
    return false;
  if (!ValidDate(y, m, d)) return false;
  *out = EncodeDate(y, m, d);
  return true;
}

// "hh:nn:ss" or "hh:nn" exactly (one-digit hours accepted).
bool FixedTime(std::string_view s, double* out) {
  size_t pos = 0;
  int h, n, sec = 0;
  size_t hour_digits = s.size() >= 2 && s[1] == ':' ? 1 : 2;
  if (!ReadDigits(s, pos, hour_digits, &h) || pos >= s.size() || s[pos++] != ':' ||
      !ReadDigits(s, pos, 2, &n))
    return false;
  if (pos < s.size() && (s[pos++] != ':' || !ReadDigits(s, pos, 2, &sec))) return false;
  if (pos != s.size() || h > 23 || n > 59 || sec > 59) return false;
  *out = (h * 3600 + n * 60 + sec) / 86400.0;
  return true;
}

// Reads `s` with a strptime pattern of the current locale; the whole text
// must be used.
bool LocaleForm(std::string_view s, nl_item item, struct tm* tm) {
  const char* fmt = nl_langinfo(item);
  if (fmt == nullptr || *fmt == '\0') return false;
  std::string text(s);
  *tm = {};
  tm->tm_mday = 1;
  const char* end = strptime(text.c_str(), fmt, tm);
  if (end == nullptr) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

double TmDate(const struct tm& tm) {
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}
double TmTime(const struct tm& tm) {
  return (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}
bool TmDateValid(const struct tm& tm) {
  return ValidDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace

std::string DecodeAnsi(std::string_view bytes) { return DecodeTextBytes(bytes); }

std::string DecodeUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  size_t pos = 0;
  while (pos < bytes.size()) AppendUtf8(out, NextCodePoint(bytes, pos));
  return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  if (!big_endian) return Utf16LeToUtf8(bytes);
  std::string swapped(bytes);
  for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  return Utf16LeToUtf8(swapped);
}

std::string Utf8ToUtf16(std::string_view text, bool big_endian) {
  std::string le = Utf8ToUtf16Le(text);
  if (big_endian)
    for (size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
  return le;
}

std::string Fold(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++pos;
    } else {
      AppendUtf8(out, UnicodeFold(NextCodePoint(s, pos)));
    }
  }
  return out;
}

std::string DateText(double dt) { return DateToStr(dt); }

std::string TimeText(double dt) { return TimeToStr(dt); }

bool ParseDate(std::string_view text, double* out) {
  if (FixedDate(text, out)) return true;
  struct tm tm;
  if (!LocaleForm(text, D_FMT, &tm) || !TmDateValid(tm)) return false;
  *out = TmDate(tm);
  return true;
}

bool ParseTime(std::string_view text, double* out) {
  if (FixedTime(text, out)) return true;
  struct tm tm;
  if (!LocaleForm(text, T_FMT, &tm) && !LocaleForm(text, T_FMT_AMPM, &tm)) return false;
  *out = TmTime(tm);
  return true;
}

bool ParseDateTime(std::string_view text, double* out) {
  size_t blank = text.find(' ');
  double date = 0;
  double time = 0;
  if (blank == std::string_view::npos) {
    if (FixedDate(text, &date)) {
      *out = date;
      return true;
    }
  } else if (FixedDate(text.substr(0, blank), &date) && FixedTime(text.substr(blank + 1), &time)) {
    *out = date + time;
    return true;
  }
  struct tm tm;
  if (LocaleForm(text, D_T_FMT, &tm) && TmDateValid(tm)) {
    *out = TmDate(tm) + TmTime(tm);
    return true;
  }
  // Older files: the locale's date, a blank and the locale's time.
  if (blank != std::string_view::npos && ParseDate(text.substr(0, blank), &date) &&
      ParseTime(text.substr(blank + 1), &time)) {
    *out = date + time;
    return true;
  }
  return ParseDate(text, out);
}

}  // namespace sv::ini_text
