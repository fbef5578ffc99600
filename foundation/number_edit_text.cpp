/*
 * Turns the values of integer and float edits into text and back, and decides which typed keys
 * each edit takes. Integer output goes through ModeText, once for the whole value or once per
 * byte. Integer input is cut at "_", each group is read by ReadGroup, and the groups are combined
 * as value * 256 + group. The prefix characters "$", "%" and "!" that the display writes are the
 * same ones that choose the mode when reading and when filtering keys. The range helpers treat min
 * == max as no range at all.
 */
#include "foundation/number_edit_text.h"

#include <cmath>

#include "foundation/exceptions.h"
#include "foundation/format.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace sv {

namespace {

// The text of one value (or one byte) in the mode, as step 4 of a number
// edit's display has it.
std::string ModeText(int64_t value, TNumMode mode, int digits, int group, bool prefix) {
  switch (mode) {
    // Hex formats the whole int64, while octal and binary first cast to uint32_t and so keep only
    // the low 32 bits.
    case nmHex: return (prefix ? "$" : "") + FormatHexGrouped(value, digits, group);
    case nmOctal:
      return (prefix ? "%" : "") + IntToOctGrouped(static_cast<uint32_t>(value), digits, group);
    case nmBin:
      return (prefix ? "!" : "") + IntToBinGrouped(static_cast<uint32_t>(value), digits, group);
    // Decimal modes never get a prefix; the flag passed tells FormatDecGrouped whether the mode is
    // nmZeroDec.
    default: return FormatDecGrouped(digits, group, mode == nmZeroDec, value);
  }
}

bool ReadGroup(std::string_view group, TNumMode mode, int64_t& v) {
  switch (mode) {
    case nmHex: return TryHexToInt64(group, v);
    case nmOctal: return TryOctToInt64(group, v);
    case nmBin: return TryBinToInt64(group, v);
    default: {
      const std::string digits = RemoveSpaces(group);
      // A decimal group must also fit in 32 bits, so "3000000000" fails and gives 0.
      if (!TryStrToInt64(digits, v) || v < INT32_MIN || v > INT32_MAX) {
        v = 0;
        return false;
      }
      return true;
    }
  }
}

// Bounds are shown unpadded and ungrouped, and octal and binary show the 32-bit pattern: -1 in
// octal is "%37777777777".
std::string BoundText(int32_t v, TNumMode mode) {
  const uint32_t u = static_cast<uint32_t>(v);
  switch (mode) {
    case nmHex: return "$" + FormatHexGrouped(v, 0, 0);
    case nmOctal: return "%" + IntToOctGrouped(u, 0, 0);
    case nmBin: return "!" + IntToBinGrouped(u, 0, 0);
    default: return std::to_string(v);
  }
}

}  // namespace

int NumEditDigitCount(TNumMode mode, int bits, int digits) {
  if (mode == nmDecimal || digits != 0) return digits;
  if (bits <= 0) bits = 32;
  // Bits are capped at 63. With 32 bits, hex gives 8 + 0.5, which rounds half to even down to 8,
  // and octal gives 10.67 + 0.5, which rounds to 11.
  const double n = std::log(std::pow(2.0, std::min(bits, 63))) / std::log(NumModeRadix(mode));
  return static_cast<int>(std::nearbyint(n + 0.5));  // halves to even
}

std::string NumEditValueToText(int64_t value, TNumMode mode, int bits, int digits,
                               int group_digits, bool prefix, bool bytes) {
  if (bits <= 0) bits = 32;
  if (bytes) {
    // 12 bits give 11 / 8 + 1 = 2 bytes; the count is capped at the 8 bytes an int64 holds.
    const int count = std::min((bits - 1) / 8 + 1, 8);
    std::string out;
    for (int i = count - 1; i >= 0; --i) {
      // The shift is done on uint64_t so that a negative value yields its own bytes rather than
      // sign-filled ones.
      const int64_t byte = (static_cast<uint64_t>(value) >> (8 * i)) & 0xFF;
      if (!out.empty()) out += "_";
      out += ModeText(byte, mode, NumModeByteDigits(mode), group_digits, prefix);
    }
    return out;
  }
  return ModeText(value, mode, NumEditDigitCount(mode, bits, digits), group_digits, prefix);
}

int64_t NumEditTextToValue(std::string_view text, bool prefix, TNumMode input_mode,
                           bool& convert_error) {
  const std::string s = Trim(text);
  // This returns before convert_error is cleared, so the caller's flag keeps its old value.
  if (s.empty() || s == "+" || s == "-") return 0;
  TNumMode mode = input_mode;
  // With prefix on, a text that starts with no prefix character is read as decimal, whatever
  // input_mode says.
  if (prefix) {
    switch (s.front()) {
      case '$': mode = nmHex; break;
      case '%': mode = nmOctal; break;
      case '!': mode = nmBin; break;
      default: mode = nmDecimal;
    }
  }
  convert_error = false;
  uint64_t value = 0;
  std::string rest = s;
  for (;;) {
    const size_t cut = rest.find('_');
    const std::string group = rest.substr(0, cut);
    int64_t v = 0;
    if (!ReadGroup(group, mode, v)) {
      convert_error = true;
      v = 0;
    }
    // For "$1_2": 0 * 256 + 1 = 1, then 1 * 256 + 2 = 258.
    value = value * 256 + static_cast<uint64_t>(v);  // wraps as the stored words do
    if (cut == std::string::npos) break;
    rest.erase(0, cut + 1);
  }
  return static_cast<int64_t>(value);
}

bool IsValidNumEditChar(std::string_view text, bool all_selected, char32_t key, bool prefix,
                        TNumMode& input_mode) {
  if (prefix) {
    const std::string trimmed = Trim(text);
    char32_t mode_char = key;
    // When the whole text is selected, the key replaces it, so the key itself picks the mode.
    if (!trimmed.empty() && !all_selected) {
      size_t pos = 0;
      mode_char = NextCodePoint(trimmed, pos);
    }
    input_mode = mode_char == U'$' ? nmHex
                 : mode_char == U'%' ? nmOctal
                 : mode_char == U'!' ? nmBin
                                     : nmDecimal;
  }
  // Control keys and the blank always pass, whatever the mode.
  if (key < 33) return true;
  switch (input_mode) {
    case nmHex:
      return key == U'$' || (key >= U'0' && key <= U'9') || (key >= U'A' && key <= U'F') ||
             (key >= U'a' && key <= U'f');
    case nmOctal: return key == U'%' || (key >= U'0' && key <= U'7');
    case nmBin: return key == U'!' || key == U'0' || key == U'1';
    default: return key == U'+' || key == U'-' || (key >= U'0' && key <= U'9');
  }
}

std::string RangeErrorText(int32_t min_value, int32_t max_value, TNumMode mode) {
  return _("Range check error") + " (" + BoundText(min_value, mode) + " .. " +
         BoundText(max_value, mode) + ")";
}

int64_t ClampToRange(int64_t value, int64_t min_value, int64_t max_value) {
  // Equal bounds mean no range, so the value is returned unchanged.
  if (min_value == max_value) return value;
  if (value < min_value) return min_value;
  if (value > max_value) return max_value;
  return value;
}

bool InRange(int64_t value, int64_t min_value, int64_t max_value) {
  return min_value == max_value || (min_value <= value && value <= max_value);
}

double FloatEditTextToValue(std::string_view text, TNumFloatFormat format, double current,
                            char32_t thousands) {
  // Incomplete input keeps the edit's current value instead of raising.
  if (text.empty() || text == " " || text == "+" || text == "-") return current;
  std::string plain(text);
  const std::string sep = TFormatSettings::Current().DecimalSeparator;
  // A group character equal to the decimal separator is kept, or the fraction would be lost.
  if (thousands != 0 && CodePointToUtf8(thousands) != sep) plain = RemoveChar(plain, thousands);
  double x = 0;
  const bool ok = format == ffPrefix ? TryPrefixStrToFloat(plain, x, 0)
                                     : TryTextToFloat(RemoveSpaces(plain), x, 0);
  // The message quotes the text as typed, before any characters were removed.
  if (!ok) throw EConvertError(Format("'%s' is not a valid floating point value", {text}));
  return x;
}

std::string FloatEditValueToText(double value, TNumFloatFormat format, int digits, int decimals,
                                 char32_t thousands) {
  std::string s = NumFloatToStr(format, digits, decimals, value);
  if (thousands != 0) s = InsertDigitGroups(s, thousands, false);
  return s;
}

bool IsValidFloatEditChar(char32_t key, TNumFloatFormat format, char32_t thousands) {
  if (key < 33) return true;
  if (key == U'+' || key == U'-' || key == U'E' || key == U'e' || (key >= U'0' && key <= U'9'))
    return true;
  const std::string sep = TFormatSettings::Current().DecimalSeparator;
  size_t pos = 0;
  // Only the first code point of the separator is compared with the key.
  if (!sep.empty() && NextCodePoint(sep, pos) == key) return true;
  if (thousands != 0 && key == thousands) return true;
  if (format == ffPrefix) {
    if (key == U' ') return true;
    const std::string letter = CodePointToUtf8(key);
    // Prefix letters 1 to 10 are checked, and empty entries are skipped so that an empty letter
    // never matches.
    for (int i = 1; i <= 10; ++i)
      if (!NumberPrefixChars(i).empty() && NumberPrefixChars(i) == letter) return true;
  }
  return false;
}

}  // namespace sv
