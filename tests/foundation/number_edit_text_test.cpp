/*
 * Tests the text side of numeric edit fields. It covers the digit counts per mode and bit width,
 * values written with prefix, grouping and byte splitting and read back, the keys a mode accepts,
 * range messages and clamping, and the floating point conversions under two format settings. As
 * the cases show, a leading $ means hex, % octal and ! binary, and the prefix overrides the mode
 * passed in.
 */
#include "foundation/number_edit_text.h"

#include <gtest/gtest.h>

#include "foundation/exceptions.h"
#include "foundation/format.h"

namespace sv {
namespace {

TEST(NumberEditText, DigitCounts) {
  // The digit count is the width the bit size needs: 32 bits give 8 hex, 11 octal, 32 binary and
  // 10 zero-padded decimal digits. Plain decimal pads nothing, 0 bits count as 32, and a non-zero
  // digits argument wins over the width.
  struct Case { TNumMode mode; int bits, digits, count; } cases[] = {
      {nmHex, 32, 0, 8}, {nmOctal, 32, 0, 11}, {nmBin, 32, 0, 32}, {nmZeroDec, 32, 0, 10},
      {nmDecimal, 32, 0, 0}, {nmHex, 16, 0, 4}, {nmHex, 0, 0, 8}, {nmHex, 64, 0, 16},
      {nmBin, 8, 0, 8}, {nmOctal, 16, 4, 4}, {nmDecimal, 32, 6, 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumEditDigitCount(c.mode, c.bits, c.digits), c.count) << c.mode << " " << c.bits;
}

TEST(NumberEditText, ShowAndReadBack) {
  struct Case {
    int64_t value;
    TNumMode mode;
    int bits, digits, group;
    bool prefix, bytes;
    const char* text;
  } cases[] = {
      {255, nmHex, 16, 0, 0, true, false, "$00FF"},
      {16909060, nmHex, 32, 0, 0, true, true, "$01_$02_$03_$04"},
      {1000, nmBin, 16, 0, 4, true, false, "!0000 0011 1110 1000"},
      {1023, nmOctal, 16, 0, 0, true, false, "%001777"},
      {1024, nmZeroDec, 32, 0, 3, false, false, "0 000 001 024"},
      {999, nmDecimal, 32, 0, 0, false, false, "999"},
      {-42, nmDecimal, 32, 0, 0, true, false, "-42"},
      {258, nmDecimal, 16, 0, 0, false, true, "  1_  2"},
  };
  // Each value is written, then read back with the same prefix flag and mode. Byte mode joins
  // bytes with _, each byte in the mode's own form: 16909060 is 0x01020304 and gives
  // $01_$02_$03_$04, while 258 gives bytes 1 and 2, each padded to three places.
  for (const auto& c : cases) {
    const std::string text =
        NumEditValueToText(c.value, c.mode, c.bits, c.digits, c.group, c.prefix, c.bytes);
    EXPECT_EQ(text, c.text) << c.value;
    // error is preset to true, so a read that never clears it fails the check.
    bool error = true;
    EXPECT_EQ(NumEditTextToValue(text, c.prefix, c.mode, error), c.value) << text;
    EXPECT_FALSE(error) << text;
  }
}

TEST(NumberEditText, ReadTexts) {
  // Byte groups combine 8 bits apart. "1_x_3" keeps 1 and 3, giving 65536 + 3, and flags the bad
  // group as an error while still returning the value.
  struct Case { const char* text; bool prefix; TNumMode mode; int64_t value; bool error; } cases[] = {
      {"$1_2", true, nmDecimal, 258, false},
      {"12a", true, nmDecimal, 0, true},
      {"1_x_3", false, nmDecimal, 65536 + 3, true},
      {" 1 000 ", false, nmDecimal, 1000, false},
      {"3000000000", false, nmDecimal, 0, true},  // decimal groups are 32-bit
      {"ff", false, nmHex, 255, false},
      {"%17", true, nmHex, 15, false},
      {"!101", true, nmDecimal, 5, false},
  };
  for (const auto& c : cases) {
    // error starts as the opposite of the expected result, so the read must set it either way.
    bool error = !c.error;
    EXPECT_EQ(NumEditTextToValue(c.text, c.prefix, c.mode, error), c.value) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // Texts with no digits give 0 and must not clear the preset error.
  for (const char* empty : {"", "  ", "+", " - "}) {
    bool error = true;
    EXPECT_EQ(NumEditTextToValue(empty, true, nmDecimal, error), 0);
    EXPECT_TRUE(error) << "left alone for '" << empty << "'";
  }
}

TEST(NumberEditText, TypedKeys) {
  TNumMode mode = nmDecimal;
  // Typing $ into an empty field switches the mode to hex.
  EXPECT_TRUE(IsValidNumEditChar("", false, U'$', true, mode));
  EXPECT_EQ(mode, nmHex);
  EXPECT_TRUE(IsValidNumEditChar("$1", false, U'c', true, mode));
  EXPECT_FALSE(IsValidNumEditChar("$1", false, U'g', true, mode));
  // With the second argument true the whole text is replaced, so the $ is gone, the mode falls
  // back to decimal and c is refused.
  EXPECT_FALSE(IsValidNumEditChar("$1", true, U'c', true, mode));  // replaces all: decimal
  EXPECT_EQ(mode, nmDecimal);
  EXPECT_TRUE(IsValidNumEditChar("!1", false, U'0', true, mode));
  EXPECT_FALSE(IsValidNumEditChar("!1", false, U'2', true, mode));
  // Backspace is accepted even under the octal prefix.
  EXPECT_TRUE(IsValidNumEditChar("%7", false, U'\b', true, mode));
  mode = nmOctal;
  // With plain text and the fourth argument false, the octal mode is kept and 8 is refused.
  EXPECT_FALSE(IsValidNumEditChar("7", false, U'8', false, mode));
  EXPECT_EQ(mode, nmOctal);
}

TEST(NumberEditText, Ranges) {
  // Bounds are shown in the mode's notation, and -1 in hex appears as its 32-bit pattern.
  EXPECT_EQ(RangeErrorText(1, 999, nmDecimal), "Range check error (1 .. 999)");
  EXPECT_EQ(RangeErrorText(0, 255, nmHex), "Range check error ($0 .. $FF)");
  EXPECT_EQ(RangeErrorText(0, 8, nmOctal), "Range check error (%0 .. %10)");
  EXPECT_EQ(RangeErrorText(1, 4, nmBin), "Range check error (!1 .. !100)");
  EXPECT_EQ(RangeErrorText(-1, 0, nmHex), "Range check error ($FFFFFFFF .. $0)");
  EXPECT_EQ(ClampToRange(5000, 1, 999), 999);
  EXPECT_EQ(ClampToRange(0, 1, 999), 1);
  // Equal bounds leave ClampToRange's value alone, and InRange accepts any value for them.
  EXPECT_EQ(ClampToRange(5000, 3, 3), 5000);
  EXPECT_FALSE(InRange(0, 1, 999));
  EXPECT_TRUE(InRange(0, 7, 7));
}

TEST(NumberEditText, FloatEdits) {
  // Texts with no number keep the given default.
  EXPECT_EQ(FloatEditTextToValue("-", ffFixed, 4.5), 4.5);
  EXPECT_EQ(FloatEditTextToValue("", ffFixed, 4.5), 4.5);
  EXPECT_EQ(FloatEditTextToValue("1 234.5", ffFixed, 0), 1234.5);
  // In ffPrefix mode the k after the number scales it by 1000.
  EXPECT_EQ(FloatEditTextToValue("2.5 k", ffPrefix, 0), 2500);
  try {
    FloatEditTextToValue("1.2.3", ffFixed, 0);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'1.2.3' is not a valid floating point value");
  }
  // Each value must survive a write and read in every format, with , as the thousands separator.
  for (double x : {999.0, 1000.0, 1023.0, 1024.0, 1234567.25, -0.5}) {
    for (TNumFloatFormat f : {ffFixed, ffNumber, ffGeneral}) {
      const std::string text = FloatEditValueToText(x, f, 10, 2, U',');
      EXPECT_DOUBLE_EQ(FloatEditTextToValue(text, f, 0, U','), x) << text;
    }
  }
  EXPECT_EQ(FloatEditValueToText(1234567.25, ffFixed, 10, 2, U','), "1,234,567.25");
  // Within this scope the thousands separator is . and the decimal separator is a comma, as the
  // expected texts show.
  ScopedFormatSettings german({".", ","});
  EXPECT_EQ(FloatEditValueToText(1234.5, ffFixed, 10, 2, U'.'), "1.234,50");
  EXPECT_EQ(FloatEditTextToValue("1.234,50", ffFixed, 0, U'.'), 1234.5);
}

TEST(NumberEditText, FloatKeys) {
  // ffFixed accepts digits, sign, exponent, the given separator and control keys such as tab.
  // ffPrefix also takes prefix letters and spaces, but not q.
  for (char32_t k : {U'1', U'-', U'e', U',', U'\t'}) EXPECT_TRUE(IsValidFloatEditChar(k, ffFixed, U',')) << static_cast<uint32_t>(k);
  for (char32_t k : {U'k', U'x', U'_'}) EXPECT_FALSE(IsValidFloatEditChar(k, ffFixed, 0)) << static_cast<uint32_t>(k);
  for (char32_t k : {U'k', U' ', U'\u00B5', U'M'}) EXPECT_TRUE(IsValidFloatEditChar(k, ffPrefix, 0)) << static_cast<uint32_t>(k);
  EXPECT_FALSE(IsValidFloatEditChar(U'q', ffPrefix, 0));
}

}  // namespace
}  // namespace sv
