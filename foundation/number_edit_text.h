// The text side of the suite's number edits, without the controls: how an
// integer edit shows its value in decimal, hex, octal or binary (optionally
// byte by byte) and reads its text back, which keys it takes, the range
// error it raises, and how a float edit reads and shows its value. The Qt
// edits call these, so a typed text means the same wherever it is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/number_format.h"

namespace sv {

// Digits an integer edit shows: `digits` in nmDecimal; in the other modes
// `digits` when not 0, else as many radix digits as `bits` bits need (0
// bits means 32): hex 8, octal 11, binary 32, zero-padded decimal 10 for 32.
int NumEditDigitCount(TNumMode mode, int bits, int digits);

// The text of an integer edit: with `bytes` the value byte by byte ((bits -
// 1) / 8 + 1 bytes, most significant first, joined by "_", each with the
// mode's digits per byte); otherwise hex, octal or binary of the low 32 bits
// with "$", "%" or "!" in front when `prefix`, or decimal (never prefixed),
// each grouped by `group_digits` with blanks.
// (255, nmHex, 16 bits, prefix) -> "$00FF";
// (16909060, nmHex, 32 bits, prefix, bytes) -> "$01_$02_$03_$04".
std::string NumEditValueToText(int64_t value, TNumMode mode, int bits, int digits,
                               int group_digits, bool prefix, bool bytes);

// The value of an integer edit's text. The trimmed text, when empty or a
// lone "+" or "-", is 0 and `convert_error` is left alone. Otherwise the
// mode comes from the first character when `prefix` ("$" hex, "%" octal,
// "!" binary, else decimal), else it is `input_mode`; the text is cut at "_"
// and the groups are combined as value * 256 + group. A group that does
// not read in the mode (decimal groups: blanks removed, 32-bit) counts as 0
// and sets `convert_error`, which is cleared first.
// ("$1_2", prefix) -> 258; ("12a") -> 0 with convert_error.
int64_t NumEditTextToValue(std::string_view text, bool prefix, TNumMode input_mode,
                           bool& convert_error);

// Whether an integer edit takes the typed `key`. With `prefix` the input
// mode follows the first character of the trimmed text (or `key` when the
// text is empty or wholly selected): "$" hex, "%" octal, "!" binary, else
// decimal; `input_mode` is updated. Keys below 33 always pass; otherwise
// hex takes "$", 0-9, A-F, a-f; octal "%", 0-7; binary "!", 0, 1; decimal
// blank, "+", "-", 0-9.
bool IsValidNumEditChar(std::string_view text, bool all_selected, char32_t key, bool prefix,
                        TNumMode& input_mode);

// "Range check error (1 .. 999)": the translated "Range check error" and
// the range in the mode: "$" hex, "%" octal, "!" binary bounds (upper-case,
// unpadded, of the 32-bit pattern), decimal otherwise.
std::string RangeErrorText(int32_t min_value, int32_t max_value, TNumMode mode);
// A range edit's value: clamped into min..max unless min == max.
int64_t ClampToRange(int64_t value, int64_t min_value, int64_t max_value);
// True when min == max or min <= value <= max.
bool InRange(int64_t value, int64_t min_value, int64_t max_value);

// The value of a float edit's text. An empty text and a lone blank, "+" or
// "-" give `current`. ffPrefix reads prefix letters (TryPrefixStrToFloat),
// the other formats read the text without blanks; the current decimal
// separator either way. The edit's own digit-group character `thousands`
// (0: none) is dropped first, so the edit reads back what it shows. Raises
// EConvertError "'%s' is not a valid floating point value" for a text that
// does not read.
double FloatEditTextToValue(std::string_view text, TNumFloatFormat format, double current,
                            char32_t thousands = 0);
// The text of a float edit: NumFloatToStr(format, digits, decimals), then,
// when `thousands` is not 0, digit groups with it in whole part and
// fraction.
std::string FloatEditValueToText(double value, TNumFloatFormat format, int digits, int decimals,
                                 char32_t thousands);
// Whether a float edit takes the typed `key`: keys below 33, "+", "-",
// 0-9, "E", "e" and the decimal separator; for ffPrefix also the blank and
// the prefix letters, and `thousands` when set, since the edit shows them
// itself and must take back what it shows.
bool IsValidFloatEditChar(char32_t key, TNumFloatFormat format, char32_t thousands);

}  // namespace sv
