// Numbers as text and back, for the whole suite: integers padded or
// zero-filled, in decimal, hexadecimal, octal or binary with digit groups;
// byte sizes with decimal (1000) or binary (1024) units; floating-point
// values with a number of significant digits, either with a power-of-ten
// exponent in steps of three or with a prefix letter (k, M, µ ...); and the
// parsers of the "$" (hex), "%" (octal) and "!" (binary) forms.
//
// A decimal separator `dec_sep` of 0 means the current one
// (TFormatSettings::Current()). Blank means ' ' throughout. Nothing here
// depends on the C locale: the same input gives the same text everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

// How a number edit shows its value. nmZeroDec is decimal with leading
// zeros.
enum TNumMode { nmDecimal, nmHex, nmOctal, nmBin, nmZeroDec };
// 10, 16, 8, 2, 10.
int NumModeRadix(TNumMode mode);
// Digits one byte takes in the mode: 3, 2, 3, 8, 3.
int NumModeByteDigits(TNumMode mode);

// The float formats of number edits: the platform's five, then a
// power-of-ten exponent in steps of three, then a prefix letter.
enum TNumFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency, ffNormalized, ffPrefix };

// Prefix letters by index 0..10: "", "f", "p", "n", "µ", "m", "", "k", "M",
// "G", "T". A value shown with the letter of index i was multiplied by
// NumberPrefixMultiplier(i) (1e15 for "f" ... 1e-12 for "T"; 1 for 0 and 6).
std::string_view NumberPrefixChars(int index);
double NumberPrefixMultiplier(int index);

// ---- Integers to text -------------------------------------------------------------

// Width 0: the plain decimal text; otherwise right-aligned with blanks in
// |Width| characters (longer numbers are not cut).
std::string FormatIntWidth(int width, int64_t value);
// At least `digits` digits, zero-filled ("-0042" for (4, -42)).
std::string FormatIntZero(int digits, int64_t value);
// `sep` inserted every `n` characters counted from the right end, never at
// the very start; unchanged for n <= 0.
std::string InsertGroupSeparators(std::string_view s, int n, std::string_view sep);
// The low 32 bits as unsigned upper-case hex with at least `digits` digits,
// grouped by `group` with blanks: (-1, 4, 4) -> "FFFF FFFF".
std::string FormatHexGrouped(int64_t value, int digits, int group);
// Octal (binary) digits, at least one, left-padded with '0' to `digits`,
// grouped with blanks: IntToBinGrouped(5, 8, 4) -> "0000 0101".
std::string IntToOctGrouped(uint32_t value, int digits, int group);
std::string IntToBinGrouped(uint32_t value, int digits, int group);
// FormatIntZero(digits) when zero_pad, else FormatIntWidth(digits), then
// grouped with blanks.
std::string FormatDecGrouped(int digits, int group, bool zero_pad, int64_t value);
// `s` preceded by as many `ch` as make `len` characters (code points).
std::string PadLeftChar(std::string_view s, char32_t ch, int len);
// `s` without blanks.
std::string StripBlanks(std::string_view s);

// ---- Text to integers ---------------------------------------------------------------

// Hex text with an optional "-" and "$", blanks allowed anywhere; false for
// an empty text, a text that is no hex number or one beyond 64 bits
// (value 0 then).
bool TryHexToInt64(std::string_view s, int64_t& value);
// Octal ("%") and binary ("!") texts: optional "-", then the prefix, then
// digits (blanks ignored). False for an empty text or any other character;
// an empty digit string is 0. Digits beyond 64 bits wrap.
bool TryOctToInt64(std::string_view s, int64_t& value);
bool TryBinToInt64(std::string_view s, int64_t& value);
// As the Try forms; raise EConvertError "%s is not a valid hex value",
// "... octal value", "... binary value" (the text inserted).
int64_t HexToInt64(std::string_view s);
int64_t OctToInt64(std::string_view s);
int64_t BinToInt64(std::string_view s);

// ---- Sizes --------------------------------------------------------------------------

// A byte count with units: below the base (1000 or 1024) or negative
// "<n> B"; else "<v> kB"/"KiB", "MB"/"MiB", or "GB"/"GiB" (also for larger
// sizes), with 2 decimals below 10, 1 below 100, else none; with
// drop_zero_decimals a value that is nearly whole loses its decimals.
// (false, false, '.', 1536) -> "1.50 KiB"; (true, true, '.', 2000000) -> "2 MB".
std::string SizeToUnitStr(bool dec1000, bool drop_zero_decimals, char32_t dec_sep, int64_t size);
// Reads a size written as SizeToUnitStr writes it, or with a bare prefix
// letter: "12.5 MiB", "2k", "3 T", "1023 B", "". A trailing "B" is dropped,
// then an "i" selects base 1024 (else 1000); K, M, G, T (either case)
// multiply. False (size 0) for anything else, and for a size beyond 64 bits.
bool TryStrToByteSize(std::string_view s, int64_t& size, char32_t dec_sep);
// Whether x is whole at the shown number of decimals: always for fewer than
// 1, never for more than 2, else within 0.1 (1) or 0.01 (2) of a whole number.
bool IsNearlyWhole(int decimals, double x);

// ---- Floating point -------------------------------------------------------------------

// Scales x into [0.0999, 999) by a prefix step of 1000 and gives that
// step's index (1..10; 6 for no scaling, also for 0 and for |x| outside
// 1e-15 .. 1e15) and multiplier.
void ScaleToPrefix(double& x, double& multiplier, int& index);
// x with `digits` significant digits (2..8) after ScaleToPrefix, and the
// prefix index: (3, '.', 1234.5) -> "1.23", 7. A rounding that carries into
// one more whole digit moves the separator (0.999 at two digits is "1.0").
void FloatToSignificant(int digits, std::string& s, int& index, char32_t dec_sep, double x);
// "1.23E3" for (3, '.', 1234.5): the significant digits and, unless the
// index is 6, "E" + the power of ten. Digits 0: four significant digits with
// trailing zeros dropped; digits 1: the rounded whole number.
std::string FloatToNormalizedStr(int digits, char32_t dec_sep, double x);
// "1.23 k" for (3, " ", '.', 1234.5): the prefix letter after `sep`.
std::string FloatToPrefixStr(int digits, std::string_view sep, char32_t dec_sep, double x);
// Reads what FloatToPrefixStr writes: a number, optionally followed by
// blanks and one prefix letter ("2.5k" -> 2500, "3 m" -> 0.003). An empty
// text is 0. False for a text that does not read.
bool TryPrefixStrToFloat(std::string_view s, double& x, char32_t dec_sep);
// x in a float format: ffNormalized and ffPrefix as above (prefix with a
// blank), the others with `digits` as precision and `decimals` as digits,
// as the platform's float formatting has them (ffCurrency is ffNumber: no
// currency symbol). Uses the current separators.
std::string NumFloatToStr(TNumFloatFormat format, int digits, int decimals, double x);

// A decimal number in the current form (or with dec_sep): optional blanks,
// sign, digits with at most one decimal separator, optional exponent. False
// for anything else, also infinities and NaN.
bool TryTextToFloat(std::string_view s, double& x, char32_t dec_sep);

}  // namespace sv
