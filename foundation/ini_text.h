// The text forms of INI files and their values, shared by the INI classes and
// the settings records: encodings at the file edge, key folding, and dates
// and times in the fixed form the files hold ("yyyy-mm-dd", "hh:nn:ss").
// Internal to the foundation's INI code.
#pragma once

#include <string>
#include <string_view>

namespace sv::ini_text {

// Bytes without a byte-order mark: UTF-8 when they decode, else Windows-1252.
std::string DecodeAnsi(std::string_view bytes);
// UTF-8 bytes after a byte-order mark; invalid sequences become U+FFFD.
std::string DecodeUtf8(std::string_view bytes);
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian);
std::string Utf8ToUtf16(std::string_view text, bool big_endian);
// The case-folded form under which section names and keys compare.
std::string Fold(std::string_view s);

// "yyyy-mm-dd" and "hh:nn:ss" of a TDateTime.
std::string DateText(double dt);
std::string TimeText(double dt);

// Reads a date ("yyyy-mm-dd"), a time ("hh:nn:ss" or "hh:nn") or both
// separated by a blank: first in the fixed form, then in the current
// locale's form (nl_langinfo D_FMT, T_FMT, D_T_FMT). False when neither reads.
bool ParseDate(std::string_view text, double* out);
bool ParseTime(std::string_view text, double* out);
bool ParseDateTime(std::string_view text, double* out);

}  // namespace sv::ini_text
