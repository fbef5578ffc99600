// The suite's text formatter. Every text with arguments, translated or not,
// is filled by Format; no format string ever reaches printf.
//
// Format string rules:  %[index:][-][width][.precision]type
//   index      0-based argument number; the next plain specifier takes the
//              argument after it ("%1:s %0:s" swaps two arguments)
//   -          left-justify within width (default: right-justify)
//   width      minimum length in characters, padded with blanks
//   precision  d, u, x: minimum digit count (zero padded)
//              f, n, m: decimals (default 2); e, g: significant digits (default 15)
//              s: maximum characters taken from the argument
//   index, width and precision may be '*', taking an integer argument
//   type       d signed, u unsigned, x upper-case hexadecimal, p pointer-like
//              hexadecimal, f fixed, n fixed with thousands separators,
//              m as n, e scientific, g general, s string (case-insensitive)
//   %%         a literal '%'
// Widths and precisions count characters (code points), not bytes.
//
// A specifier that cannot be read, an argument that is missing or of a kind
// the type does not take (a number for %s, a string or a float for %d) is a
// format error: Format then returns "Format error: " followed by the format
// string, and TryFormat returns false. Integers are accepted by the floating
// types. Negative 32-bit arguments print as their 32-bit pattern under %u and
// %x, negative 64-bit ones as their 64-bit pattern.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// One argument of Format: a signed or unsigned integer, a double or a text.
class FormatArg {
 public:
  enum class Kind { kInt32, kInt64, kUInt64, kDouble, kString };

  FormatArg(int v) : kind_(Kind::kInt32), i_(v) {}
  FormatArg(long v) : kind_(Kind::kInt64), i_(v) {}
  FormatArg(long long v) : kind_(Kind::kInt64), i_(v) {}
  FormatArg(unsigned v) : kind_(Kind::kUInt64), u_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::kUInt64), u_(v) {}
  FormatArg(unsigned long long v) : kind_(Kind::kUInt64), u_(v) {}
  FormatArg(double v) : kind_(Kind::kDouble), d_(v) {}
  FormatArg(char c) : kind_(Kind::kString), s_(1, c) {}
  FormatArg(const char* s) : kind_(Kind::kString), s_(s ? s : "") {}
  FormatArg(std::string_view s) : kind_(Kind::kString), s_(s) {}
  FormatArg(const std::string& s) : kind_(Kind::kString), s_(s) {}

  Kind kind() const { return kind_; }
  bool IsInteger() const { return kind_ != Kind::kDouble && kind_ != Kind::kString; }
  int64_t AsInt64() const { return kind_ == Kind::kUInt64 ? static_cast<int64_t>(u_) : i_; }
  uint64_t AsUInt64() const;  // the bit pattern %u and %x print
  double AsDouble() const;
  const std::string& AsString() const { return s_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double d_ = 0;
  std::string s_;
};

// Separators the number types use. The process default is ',' and '.';
// the language set-up replaces it, tests override it for one scope.
struct TFormatSettings {
  std::string ThousandSeparator = ",";
  std::string DecimalSeparator = ".";

  static const TFormatSettings& Current();
  // Replaces the process default (called once at start-up, not concurrently
  // with formatting).
  static void SetDefault(const TFormatSettings& settings);
};

// Installs `settings` as the current separators for this object's lifetime.
class ScopedFormatSettings {
 public:
  explicit ScopedFormatSettings(const TFormatSettings& settings);
  ~ScopedFormatSettings();
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

 private:
  const TFormatSettings* previous_;
  TFormatSettings settings_;
};

// Fills `fmt`; false (and `out` unspecified) on a format error.
bool TryFormat(std::string_view fmt, const FormatArg* args, size_t count, std::string& out);

// Fills `fmt`; never throws on a bad format or argument: returns
// "Format error: " + fmt instead.
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args = {});
std::string Format(std::string_view fmt, const std::vector<FormatArg>& args);

// The same never-failing formatter under the names some callers know it by.
inline std::string SafeFormat(std::string_view fmt, std::initializer_list<FormatArg> args = {}) {
  return Format(fmt, args);
}
inline std::string SafeFormatStr(std::string_view fmt, std::initializer_list<FormatArg> args = {}) {
  return Format(fmt, args);
}

// The text Format returns for a format it cannot fill.
std::string FormatErrorText(std::string_view fmt);

// Groups the digits of an unsigned decimal digit string by three with `sep`.
std::string GroupThousands(std::string_view digits, std::string_view sep);

}  // namespace sv
