/*
 * Converts integers, byte sizes and floating-point values to text and parses such text back,
 * without the C locale: std::to_chars and std::from_chars do the raw conversions, and the decimal
 * separator comes from TFormatSettings::Current() or from an explicit code point. Float output
 * runs through DecimalDigits, whose 17 significant digits FixedDigits and ExponentText round half
 * up by hand. The prefix forms first scale by a power of 1000 in ScaleToPrefix and then round to
 * significant digits in FloatToSignificant. TryTextToFloat rewrites the separator as '.', and the
 * size and prefix parsers both build on it.
 */
#include "foundation/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/format.h"
#include "foundation/string_utils.h"
#include "foundation/unicode.h"

namespace sv {

namespace {

// Indexed by prefix index. Indices 0 and 6 are empty, which means no letter, and
// TryPrefixStrToFloat skips them when it matches a suffix.
constexpr std::array<std::string_view, 11> kPrefixChars = {
    "", "f", "p", "n", "\u00B5", "m", "", "k", "M", "G", "T"};

// The power of ten a prefix index multiplies by: 15 for "f" ... -12 for "T".
int PrefixExponent(int index) { return index <= 0 || index > 10 ? 0 : (6 - index) * 3; }

// Exponents 0..22 come from the table because every power of ten up to 1e22 is an exact double.
// Any other exponent falls back to std::pow.
double Pow10(int e) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (e >= 0 && e <= 22) return kPowers[e];
  return std::pow(10.0, e);
}

// x times 10^e, dividing for negative e so that exact decimals stay exact
// where they can ("2.5" with 10^3 is 2500, "3" with 10^-3 is 0.003).
double ScaleByPow10(double x, int e) { return e >= 0 ? x * Pow10(e) : x / Pow10(-e); }

// A dec_sep of 0 selects the current settings' separator. Any other code point is encoded as
// UTF-8, so the separator may be several bytes long, and callers compare and insert it as a
// string.
std::string DecSepText(char32_t dec_sep) {
  if (dec_sep == 0) return TFormatSettings::Current().DecimalSeparator;
  return CodePointToUtf8(dec_sep);
}

// 72 bytes hold the 64 binary digits of the largest value. to_chars writes lowercase letters, and
// the loop raises a to f, which covers the radixes 2, 8 and 16 used here.
std::string UnsignedText(uint64_t v, unsigned radix) {
  char buf[72];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, static_cast<int>(radix));
  (void)ec;
  std::string s(buf, end);
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Negates in unsigned arithmetic, so INT64_MIN gives 2^63 without signed overflow.
uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// Round to the nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4):
// the rounding of significant digits and of parsed sizes.
double RoundHalfEven(double x) { return std::nearbyint(x); }

// The whole number text of a rounded double, without exponent.
std::string WholeText(double x) {
  // The fixed form of the largest double has 309 digits plus a sign, so 400 bytes always fit. A
  // negative value that rounds to zero prints "-0", which is shown as "0".
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 0);
  if (ec != std::errc()) return "0";
  std::string s(buf, end);
  if (s == "-0") s = "0";
  return s;
}

// Decimal digits of |x| with 17 significant digits and the position of the
// decimal point within them (number of integer digits; may be <= 0 or > 17).
void DecimalDigits(double x, std::string& digits, int& point) {
  // Scientific format with 16 decimals yields "d.dddddddddddddddde±XX". The dot is dropped and
  // point is the exponent plus one: 1234.5 gives "1.2345000000000000e+03", so digits is
  // "12345000000000000" and point is 4.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(x),
                                 std::chars_format::scientific, 16);
  (void)ec;
  std::string_view s(buf, static_cast<size_t>(end - buf));
  const size_t e = s.find('e');
  digits.clear();
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  point = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;
}

// |x| with `decimals` decimals, rounded half away from zero on its
// 17-digit decimal form (so 0.125 gives "0.13", as users round), and
// whether the rounded value is zero. The separator is '.'.
std::string FixedDigits(double x, int decimals, bool& is_zero) {
  std::string digits;
  int point = 0;
  DecimalDigits(x, digits, point);
  // keep counts the digits that survive. For 0.125 with 2 decimals, point is 0 and keep is 2;
  // digits[2] is '5', so "12" becomes "13" and the result is "0.13". A negative keep means even
  // the first digit lies beyond the last decimal, so the value is zero.
  const int keep = point + decimals;
  if (keep < 0) {
    digits = "0";
    point = 1;
  } else if (keep < static_cast<int>(digits.size())) {
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
      // A carry through nines zeroes them. If the carry passes the first digit, a '1' is prepended
      // and the point moves right: 9.996 with 2 decimals gives "1000" with point 2, which is
      // "10.00". With keep 0, 0.006 at 2 decimals yields "1" at point -1, which is "0.01".
      int i = keep - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) ++digits[i];
      else {
        digits.insert(0, 1, '1');
        ++point;
      }
    }
    // keep 0 without a carry leaves no digits, for example 0.004 at 2 decimals. That case is reset
    // to a plain zero, and it prints "0.00".
    if (digits.empty()) {
      digits = "0";
      point = 1;
    }
  }
  std::string out;
  // A point at or below 0 means |x| < 1, so the whole part is "0". A point beyond the 17 digits
  // pads with zeros, as for 1e20.
  if (point <= 0) out = "0";
  else
    for (int i = 0; i < point; ++i) out += i < static_cast<int>(digits.size()) ? digits[i] : '0';
  if (decimals > 0) {
    out += '.';
    // Decimal positions before the first digit (i < 0) or past the last digit are filled with '0'.
    for (int i = point; i < point + decimals; ++i)
      out += i >= 0 && i < static_cast<int>(digits.size()) ? digits[i] : '0';
  }
  // Lets FixedText drop the minus sign of a value that rounds to zero, so -0.001 at 2 decimals
  // prints "0.00".
  is_zero = out.find_first_not_of("0.") == std::string::npos;
  return out;
}

// x in fixed notation with `decimals` decimals and `sep` as the decimal
// separator; `thousands` groups the whole part.
std::string FixedText(double x, int decimals, std::string_view sep, std::string_view thousands) {
  // NaN and infinities are answered before the digit path.
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  bool is_zero = false;
  std::string s = FixedDigits(x, decimals, is_zero);
  const size_t dot = s.find('.');
  std::string whole = s.substr(0, dot);
  // Only the whole part is grouped, and this happens before the sign is prepended, so no separator
  // ever follows the '-'.
  if (!thousands.empty()) whole = GroupThousands(whole, thousands);
  std::string out = (x < 0 && !is_zero) ? "-" : "";
  out += whole;
  if (dot != std::string::npos) {
    out += sep;
    out += s.substr(dot + 1);
  }
  return out;
}

// Scientific text: `precision` significant digits, "E", the exponent with
// at least `exp_digits` digits, its sign always (`plus`) or only when
// negative; `trim` drops trailing zeros of the mantissa.
std::string ExponentText(double x, int precision, int exp_digits, bool plus, bool trim,
                         std::string_view sep) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  std::string digits;
  int point = 0;
  DecimalDigits(x, digits, point);
  // The exponent puts one digit before the separator: 1234.5 has point 4 and exponent 3.
  int exponent = x == 0 ? 0 : point - 1;
  // Round half up at `precision` significant digits, like FixedDigits.
  if (precision < static_cast<int>(digits.size())) {
    // With precision 17 or more, nothing is rounded. On a full carry, pop_back keeps the precision
    // digits and the exponent grows: 9.96 at 2 digits gives "99", then "100", then "10", shown as
    // "1.0E1".
    const bool up = digits[precision] >= '5';
    digits.resize(precision);
    if (up) {
      int i = precision - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.insert(0, 1, '1');
        digits.pop_back();
        ++exponent;
      }
    }
  }
  std::string mantissa = digits.substr(0, 1);
  std::string fraction = digits.substr(1);
  // Trimming can empty the fraction, and then the separator is omitted too ("2E5").
  if (trim)
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) mantissa += std::string(sep) + fraction;
  // The exponent is zero-filled to exp_digits, so with 2 the value 1234.5 at precision 3 gives
  // "1.23E+03" when plus is set.
  std::string exp_text = std::to_string(std::abs(exponent));
  if (static_cast<int>(exp_text.size()) < exp_digits)
    exp_text.insert(0, static_cast<size_t>(exp_digits) - exp_text.size(), '0');
  std::string out = x < 0 ? "-" : "";
  out += mantissa + "E";
  if (exponent < 0) out += "-";
  else if (plus) out += "+";
  return out + exp_text;
}

// Parses an unsigned run of digits in `radix`, wrapping at 64 bits; blanks
// must be gone. False for any other character.
bool WrappingDigits(std::string_view s, unsigned radix, uint64_t& v) {
  v = 0;
  for (char c : s) {
    // Subtracting '0' in unsigned arithmetic turns every character outside the digits into a large
    // d. With d >= radix, that also rejects letters and the digits 8 and 9 in octal. The
    // multiplication wraps modulo 2^64.
    const unsigned d = static_cast<unsigned>(c - '0');
    if (c < '0' || d >= radix) return false;
    v = v * radix + d;
  }
  return true;
}

// The sign must be the first character, with the prefix right after it. Blanks are stripped only
// from what follows, so in "- %17" the '%' stays in the digits and fails. An empty digit run reads
// as 0. The negation wraps in unsigned arithmetic before the cast.
bool TryRadixToInt64(std::string_view text, char prefix, unsigned radix, int64_t& value) {
  value = 0;
  if (text.empty()) return false;
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (!text.empty() && text.front() == prefix) text.remove_prefix(1);
  uint64_t v = 0;
  if (!WrappingDigits(StripBlanks(text), radix, v)) return false;
  value = static_cast<int64_t>(negative ? 0 - v : v);
  return true;
}

}  // namespace

int NumModeRadix(TNumMode mode) {
  switch (mode) {
    case nmHex: return 16;
    case nmOctal: return 8;
    case nmBin: return 2;
    default: return 10;
  }
}

// Octal and decimal share 3, the digits of 255 in either ("377", "255").
int NumModeByteDigits(TNumMode mode) {
  switch (mode) {
    case nmHex: return 2;
    case nmBin: return 8;
    default: return 3;
  }
}

std::string_view NumberPrefixChars(int index) {
  return index < 0 || index > 10 ? std::string_view() : kPrefixChars[index];
}

// Indices outside 1..10 give exponent 0 and so multiplier 1.
double NumberPrefixMultiplier(int index) { return Pow10(PrefixExponent(index)); }

// ---- Integers to text -------------------------------------------------------------

std::string FormatIntWidth(int width, int64_t value) {
  std::string s = std::to_string(value);
  if (width == 0) return s;
  // A negative width also groups thousands with the current separator. The digits come from
  // Magnitude so that INT64_MIN has no sign to split, and the sign goes back in front before
  // padding to |width|.
  if (width < 0) {
    // Thousands separators go between the digits only, after the sign.
    const bool negative = value < 0;
    s = GroupThousands(std::to_string(Magnitude(value)),
                       TFormatSettings::Current().ThousandSeparator);
    if (negative) s.insert(0, 1, '-');
  }
  return PadLeftChar(s, ' ', std::abs(width));
}

std::string FormatIntZero(int digits, int64_t value) {
  // The sign is not counted in digits: (4, -42) fills "42" to "0042" and then prefixes '-'.
  std::string s = std::to_string(Magnitude(value));
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  return value < 0 ? "-" + s : s;
}

std::string InsertGroupSeparators(std::string_view s, int n, std::string_view sep) {
  if (n <= 0) return std::string(s);
  // Character boundaries, so that a group never splits a character.
  std::vector<size_t> starts;
  for (size_t pos = 0; pos < s.size();) {
    starts.push_back(pos);
    NextCodePoint(s, pos);
  }
  std::string out;
  const size_t count = starts.size();
  for (size_t i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % static_cast<size_t>(n) == 0) out += sep;
    const size_t end = i + 1 < count ? starts[i + 1] : s.size();
    out += s.substr(starts[i], end - starts[i]);
  }
  return out;
}

std::string FormatHexGrouped(int64_t value, int digits, int group) {
  // Negative values show the low 32 bits as two's complement. Padding comes before grouping so
  // that groups line up with the full width: (-1, 4, 4) gives "FFFFFFFF", then "FFFF FFFF". A
  // width below the digit count leaves the text as it is.
  std::string s = UnsignedText(static_cast<uint32_t>(value), 16);
  return InsertGroupSeparators(PadLeftChar(s, '0', digits), group, " ");
}

std::string IntToOctGrouped(uint32_t value, int digits, int group) {
  return InsertGroupSeparators(PadLeftChar(UnsignedText(value, 8), '0', digits), group, " ");
}

std::string IntToBinGrouped(uint32_t value, int digits, int group) {
  return InsertGroupSeparators(PadLeftChar(UnsignedText(value, 2), '0', digits), group, " ");
}

std::string FormatDecGrouped(int digits, int group, bool zero_pad, int64_t value) {
  // Grouping runs over the padded text, blanks and sign included, because InsertGroupSeparators
  // counts every character.
  const std::string s = zero_pad ? FormatIntZero(digits, value) : FormatIntWidth(digits, value);
  return InsertGroupSeparators(s, group, " ");
}

std::string PadLeftChar(std::string_view s, char32_t ch, int len) {
  // Lengths are counted in code points, so multi-byte text is padded to the right visible length.
  // A text already at or over len is returned unchanged.
  const int have = static_cast<int>(Utf8Length(s));
  if (have >= len) return std::string(s);
  std::string out;
  for (int i = have; i < len; ++i) AppendUtf8(out, ch);
  return out + std::string(s);
}

std::string StripBlanks(std::string_view s) { return RemoveChar(s, ' '); }

// ---- Text to integers ---------------------------------------------------------------

bool TryHexToInt64(std::string_view s, int64_t& value) {
  value = 0;
  if (s.empty()) return false;
  // The sign must be the first character. Blanks are stripped after it, and then a "$" may follow.
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  std::string rest = StripBlanks(s);
  if (!rest.empty() && rest.front() == '$') rest.erase(0, 1);
  if (rest.empty()) return false;
  // Up to 16 significant hex digits; a full 64-bit pattern reads as its
  // signed value ("$FFFFFFFFFFFFFFFF" is -1).
  const size_t first = rest.find_first_not_of('0');
  if (first != std::string::npos && rest.size() - first > 16) return false;
  uint64_t v = 0;
  for (char c : rest) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * 16 + static_cast<uint64_t>(d);
  }
  value = static_cast<int64_t>(negative ? 0 - v : v);
  return true;
}

bool TryOctToInt64(std::string_view s, int64_t& value) { return TryRadixToInt64(s, '%', 8, value); }
bool TryBinToInt64(std::string_view s, int64_t& value) { return TryRadixToInt64(s, '!', 2, value); }

int64_t HexToInt64(std::string_view s) {
  int64_t v = 0;
  if (!TryHexToInt64(s, v)) throw EConvertError(Format("%s is not a valid hex value", {s}));
  return v;
}

int64_t OctToInt64(std::string_view s) {
  int64_t v = 0;
  if (!TryOctToInt64(s, v)) throw EConvertError(Format("%s is not a valid octal value", {s}));
  return v;
}

int64_t BinToInt64(std::string_view s) {
  int64_t v = 0;
  if (!TryBinToInt64(s, v)) throw EConvertError(Format("%s is not a valid binary value", {s}));
  return v;
}

// ---- Sizes --------------------------------------------------------------------------

bool IsNearlyWhole(int decimals, double x) {
  // For 2 decimals, 3.996 is within 0.004 of 4 and counts as whole. For 1 decimal, 12.05 is within
  // 0.05 and counts as whole.
  if (decimals < 1) return true;
  if (decimals > 2) return false;
  const double diff = std::fabs(x - std::round(x));
  return decimals == 1 ? diff < 0.1 : diff < 0.01;
}

std::string SizeToUnitStr(bool dec1000, bool drop_zero_decimals, char32_t dec_sep, int64_t size) {
  const double base = dec1000 ? 1000.0 : 1024.0;
  static constexpr std::string_view kDec[] = {"kB", "MB", "GB"};
  static constexpr std::string_view kBin[] = {"KiB", "MiB", "GiB"};
  const std::string_view* units = dec1000 ? kDec : kBin;
  // This also catches every negative size.
  if (size < static_cast<int64_t>(base)) return std::to_string(size) + " B";
  const std::string sep = DecSepText(dec_sep);
  double v = static_cast<double>(size) / base;
  int unit = 0;
  // Division stops at GB, so with 1000 as base 5e12 bytes show as "5000.00 GB".
  if (v >= base) {
    v /= base;
    unit = 1;
    if (v >= base) {
      v /= base;
      unit = 2;
    }
  }
  int decimals;
  // GB values always keep 2 decimals. Smaller units choose by magnitude: 1536 bytes give 1.5 KiB,
  // so "1.50 KiB". 2000000 bytes with base 1000 give 2 MB; drop_zero_decimals then finds 2.0
  // whole, so the result is "2 MB".
  if (unit == 2) decimals = 2;
  else decimals = v < 10 ? 2 : v < 100 ? 1 : 0;
  if (drop_zero_decimals && IsNearlyWhole(decimals, v)) decimals = 0;
  return FixedText(v, decimals, sep, "") + " " + std::string(units[unit]);
}

bool TryStrToByteSize(std::string_view text, int64_t& size, char32_t dec_sep) {
  size = 0;
  std::string s = Trim(text);
  // An empty text becomes "0" and reads as size 0 with success.
  if (s.empty()) s = "0";
  // "12.5 MiB" loses "B" and then "i", which sets base 1024, leaving "12.5 M". 'M' is at position
  // 1 of kLetters, so the multiplier is 1024^2 and the size is 13107200.
  if (s.back() == 'B' || s.back() == 'b') s.pop_back();
  double base = 1000;
  if (!s.empty() && (s.back() == 'I' || s.back() == 'i')) {
    s.pop_back();
    base = 1024;
  }
  s = Trim(s);
  if (s.empty()) return false;
  char c = s.back();
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Characters below '0', such as a trailing '.', are rejected here. Other non-digits must be one
  // of the four letters.
  if (static_cast<unsigned char>(c) < '0') return false;
  double multiplier = 1;
  std::string number = s;
  if (c < '0' || c > '9') {
    static constexpr std::string_view kLetters = "KMGT";
    const size_t power = kLetters.find(c);
    if (power == std::string_view::npos) return false;
    multiplier = std::pow(base, static_cast<double>(power + 1));
    const size_t blank = s.find(' ');
    // The number is the text before the first blank, or else everything but the letter ("2k" gives
    // "2").
    number = blank != std::string::npos ? s.substr(0, blank) : s.substr(0, s.size() - 1);
  }
  double value = 0;
  if (!TryTextToFloat(number, value, dec_sep)) return false;
  const double bytes = RoundHalfEven(value * multiplier);
  // Beyond what 64 bits hold there is no size to give.
  if (!(std::fabs(bytes) < 9223372036854775808.0)) return false;
  size = static_cast<int64_t>(bytes);
  return true;
}

// ---- Floating point -------------------------------------------------------------------

void ScaleToPrefix(double& x, double& multiplier, int& index) {
  const double ax = std::fabs(x);
  // Zero, NaN and magnitudes outside 1e-15..1e15 keep index 6 and stay unscaled. Otherwise each
  // threshold passed adds one index. 1234.5 starts at 2 and passes five thresholds, up to 999,
  // reaching 7. The exponent is then (6 - 7) * 3 = -3, so x becomes 1.2345 and the multiplier
  // 0.001.
  if (!(ax >= 1e-15 && ax <= 1e15)) {
    index = 6;
  } else {
    index = ax < 9.99e-14 ? 1 : 2;
    for (double t : {9.99e-11, 9.99e-8, 9.99e-5, 0.0999, 999.0, 999000.0, 9.99e8, 9.99e11})
      if (ax >= t) ++index;
  }
  const int e = PrefixExponent(index);
  multiplier = Pow10(e);
  x = ScaleByPow10(x, e);
}

void FloatToSignificant(int digits, std::string& s, int& index, char32_t dec_sep, double x) {
  const std::string sep = DecSepText(dec_sep);
  double multiplier = 1;
  ScaleToPrefix(x, multiplier, index);
  digits = std::clamp(digits, 2, 8);
  const double b = std::fabs(x);
  // whole is the number of integer digits, 0..3. The bounds sit just below 1, 10 and 100 so that
  // values about to round up already count the new digit. For 1.2345 at 3 digits, whole is 1 and n
  // is 123.
  int whole = (b >= 0.99999) + (b >= 9.9999) + (b >= 99.999);
  double n;
  if (digits >= whole) n = RoundHalfEven(ScaleByPow10(b, digits - whole));
  else n = RoundHalfEven(ScaleByPow10(b, digits - whole)) * Pow10(whole - digits);
  // A rounding that carries into one more digit (0.999 at two digits) moves
  // the separator by one place instead of showing "0.100".
  if (digits >= whole && n >= Pow10(digits)) {
    // The carry case: 0.999 at 2 digits gives n = 100 ≥ 10^2. It becomes 10 with whole 1, which
    // prints "1.0".
    n = RoundHalfEven(n / 10);
    ++whole;
    if (whole > digits) n *= Pow10(whole - digits);
  }
  if (n == 0 || !std::isfinite(n)) {
    // A result of zero or a non-finite one prints "0", the separator and digits zeros ("0.00" for
    // 2 digits).
    s = "0" + sep + std::string(static_cast<size_t>(digits), '0');
    return;
  }
  s = WholeText(n);
  // 0.1234 at 3 digits has whole 0, so "123" becomes "0.123". With 1.2345, "123" takes the
  // separator after one digit: "1.23".
  if (whole < 1) s = "0" + sep + s;
  else if (whole < digits) s.insert(static_cast<size_t>(whole), sep);
  if (x < 0) s.insert(0, 1, '-');
}

std::string FloatToNormalizedStr(int digits, char32_t dec_sep, double x) {
  // Digit count 1 skips prefix scaling and rounds x itself, half to even.
  if (digits == 1) return WholeText(RoundHalfEven(x));
  std::string s;
  int index = 6;
  if (digits != 0) {
    FloatToSignificant(digits, s, index, dec_sep, x);
  } else {
    FloatToSignificant(4, s, index, dec_sep, x);
    const std::string sep = DecSepText(dec_sep);
    // Digit count 0 strips trailing zeros and then a bare separator: "1.500" becomes "1.5", and
    // "2.000" becomes "2".
    if (s.find(sep) != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (s.size() >= sep.size() && s.compare(s.size() - sep.size(), sep.size(), sep) == 0)
        s.erase(s.size() - sep.size());
    }
  }
  if (index == 6) return s;
  // 3 * index - 18 is the negated PrefixExponent: index 7 gives "E3" and index 1 gives "E-15".
  return s + "E" + std::to_string(3 * index - 18);
}

std::string FloatToPrefixStr(int digits, std::string_view sep, char32_t dec_sep, double x) {
  if (digits == 1) return WholeText(RoundHalfEven(x));
  std::string s;
  int index = 6;
  FloatToSignificant(digits, s, index, dec_sep, x);
  if (index == 6) return s;
  return s + std::string(sep) + std::string(NumberPrefixChars(index));
}

bool TryPrefixStrToFloat(std::string_view text, double& x, char32_t dec_sep) {
  x = 0;
  std::string s = Trim(text);
  if (s.empty()) return true;
  int index = 0;
  // A non-digit end must match a prefix letter. Indices are tried in order and the first match
  // wins. "µ" is matched by its UTF-8 bytes.
  if (s.back() < '0' || s.back() > '9') {
    for (int i = 1; i <= 10; ++i) {
      const std::string_view letter = kPrefixChars[i];
      if (!letter.empty() && s.size() >= letter.size() &&
          s.compare(s.size() - letter.size(), letter.size(), letter) == 0) {
        index = i;
        break;
      }
    }
    if (index == 0) return false;
    s.erase(s.size() - kPrefixChars[index].size());
    while (!s.empty() && s.back() == ' ') s.pop_back();
  }
  double value = 0;
  if (!TryTextToFloat(s, value, dec_sep)) return false;
  // Undoes the prefix: "k" has exponent -3, so the value is multiplied by 10^3, and "2.5k" gives
  // 2500. "m" has exponent 3, so the value is divided by 10^3, and "3 m" gives 0.003.
  x = ScaleByPow10(value, -PrefixExponent(index));
  return true;
}

std::string NumFloatToStr(TNumFloatFormat format, int digits, int decimals, double x) {
  const TFormatSettings& fs = TFormatSettings::Current();
  const std::string& sep = fs.DecimalSeparator;
  const int precision = std::clamp(digits, 1, 17);
  switch (format) {
    case ffNormalized: return FloatToNormalizedStr(digits, 0, x);
    case ffPrefix: return FloatToPrefixStr(digits, " ", 0, x);
    case ffExponent:
      // The ffExponent form uses decimals as the minimum exponent digits, always signs the
      // exponent and keeps trailing zeros: (3, 2, 1234.5) gives "1.23E+03".
      return ExponentText(x, precision, std::clamp(decimals, 0, 4), true, false, sep);
    case ffGeneral: {
      if (std::isfinite(x) && x != 0) {
        // The ffGeneral form is fixed when the exponent is below the precision and |x| ≥ 1e-5,
        // with decimals so that precision digits are significant. At precision 5, 1234.5 has
        // exponent 3, gets 1 decimal and prints "1234.5". At precision 3 it falls to the trimmed,
        // unsigned exponent form "1.23E3".
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(x))));
        if (exponent < precision && std::fabs(x) >= 0.00001) {
          std::string s = FixedText(x, std::max(0, precision - 1 - exponent), sep, "");
          if (s.find(sep) != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.compare(s.size() - sep.size(), sep.size(), sep) == 0) s.erase(s.size() - sep.size());
          }
          return s;
        }
      }
      if (x == 0) return "0";
      return ExponentText(x, precision, std::clamp(decimals, 0, 4), false, true, sep);
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency:
    default: {
      // When the integer digits exceed the precision, the value goes exponential with a signed
      // exponent: 1234.5 at precision 3 gives "1.23E+3". Otherwise it is fixed, with decimals
      // clamped to 0..18, and only ffNumber and ffCurrency group thousands.
      if (std::isfinite(x) && x != 0 &&
          std::floor(std::log10(std::fabs(x))) + 1 > precision)
        return ExponentText(x, precision, 0, true, false, sep);
      return FixedText(x, std::clamp(decimals, 0, 18), sep,
                       format == ffFixed ? std::string_view() : fs.ThousandSeparator);
    }
  }
}

bool TryTextToFloat(std::string_view text, double& x, char32_t dec_sep) {
  x = 0;
  const std::string sep = DecSepText(dec_sep);
  std::string s = Trim(text);
  // Only the active separator counts as a decimal point. With ',' a '.' ends the digit loop, and
  // the leftover text then fails the check for unread text.
  std::string plain;  // the text with '.' as its decimal separator
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
  bool digits = false, point = false;
  while (i < s.size()) {
    if (s[i] >= '0' && s[i] <= '9') {
      plain += s[i++];
      digits = true;
    } else if (!point && !sep.empty() && s.compare(i, sep.size(), sep) == 0) {
      plain += '.';
      i += sep.size();
      point = true;
    } else {
      break;
    }
  }
  // At least one digit is required, so "-" or a lone separator fails. An 'e' must be followed by
  // exponent digits, so "1e" fails.
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    bool exp_digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      plain += s[i++];
      exp_digits = true;
    }
    if (!exp_digits) return false;
  }
  if (i != s.size()) return false;
  const char* begin = plain.data();
  // std::from_chars does not accept a leading '+', so it is skipped. Out-of-range and non-finite
  // results are rejected.
  if (*begin == '+') ++begin;
  double v = 0;
  auto [end, ec] = std::from_chars(begin, plain.data() + plain.size(), v);
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v)) return false;
  x = v;
  return true;
}

}  // namespace sv
