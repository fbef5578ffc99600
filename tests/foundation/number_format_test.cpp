/*
 * Checks the text conversions in foundation/number_format: byte sizes in binary or decimal units,
 * integers in several bases with digit groups, floats by significant digits or metric prefix, and
 * the parsers for each. Most tests run a table of cases through one function and stream the input,
 * so a failing row can be found. The round-trip tests feed each formatter's output back into its
 * parser and bound the error. Two tests install German settings with ScopedFormatSettings for the
 * rest of their body, so later cases see '.' as the thousands separator and ',' as the decimal
 * separator, as their expected texts show.
 */
#include "foundation/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/exceptions.h"
#include "foundation/format.h"

namespace sv {
namespace {

TEST(NumberFormat, SizesAtTheUnitEdges) {
  // Each case is (decimal units, drop trailing zeros, size, text). Below the base the size stays
  // in whole bytes, so 1023 is "1023 B" in binary but 1000 is already "1.00 kB" in decimal. Above
  // the base, fewer decimals show as the value grows: 1.50, 10.0, 100. 1048575 / 1024 = 1023.999,
  // which rounds to "1024 KiB" and does not move up to MiB. GiB is the top binary unit here: 5 <<
  // 40 bytes is 5120 GiB, still with two decimals.
  struct Case { bool dec; bool drop; int64_t size; const char* text; } cases[] = {
      {false, false, 999, "999 B"},
      {false, false, 1000, "1000 B"},
      {false, false, 1023, "1023 B"},
      {false, false, 1024, "1.00 KiB"},
      {false, true, 1024, "1 KiB"},
      {false, false, 1536, "1.50 KiB"},
      {false, false, 1152, "1.13 KiB"},  // 1.125: halves round up
      {false, false, 10240, "10.0 KiB"},
      {false, false, 102400, "100 KiB"},
      {false, false, 1048575, "1024 KiB"},
      {false, false, 1048576, "1.00 MiB"},
      {false, false, 1073741824, "1.00 GiB"},
      {false, false, 5LL << 40, "5120.00 GiB"},
      {true, false, 999, "999 B"},
      {true, false, 1000, "1.00 kB"},
      {true, false, 1023, "1.02 kB"},
      {true, false, 1024, "1.02 kB"},
      {true, true, 1000, "1 kB"},
      {true, true, 1023, "1.02 kB"},
      {true, false, 1500000, "1.50 MB"},
      {true, true, 2000000, "2 MB"},
      {true, true, 1500000000, "1.50 GB"},
      {true, true, 2000000000, "2 GB"},
      {true, false, 0, "0 B"},
      {true, false, -5000, "-5000 B"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SizeToUnitStr(c.dec, c.drop, '.', c.size), c.text) << c.size;
  // A separator of 0 takes the current settings, '.' by default here; after the German settings
  // below, the same call gives ','.
  EXPECT_EQ(SizeToUnitStr(false, false, 0, 1023), "1023 B");
  EXPECT_EQ(SizeToUnitStr(false, false, ',', 1536), "1,50 KiB");
  ScopedFormatSettings german({".", ","});
  EXPECT_EQ(SizeToUnitStr(true, false, 0, 1500), "1,50 kB");
}

TEST(NumberFormat, ReadSizes) {
  // Each case is (text, decimal separator, success, size). "k", "T" and "kB" are decimal and
  // "MiB", "KiB" and "gib" are binary: "12.5 MiB" is 12.5 * 1048576 = 13107200, and "3 T" is 3 *
  // 10^12. An empty text reads as 0. A separator must have a digit after it ("12." fails) and must
  // match the one passed ("1.5 kB" with ',' fails).
  struct Case { const char* text; char32_t sep; bool ok; int64_t size; } cases[] = {
      {"12.5 MiB", '.', true, 13107200},
      {"2k", '.', true, 2000},
      {"3 T", '.', true, 3000000000000LL},
      {"7 Q", '.', false, 0},
      {"", '.', true, 0},
      {"1023 B", '.', true, 1023},
      {"1.00 KiB", '.', true, 1024},
      {"1,5 kB", ',', true, 1500},
      {"1.5 kB", ',', false, 0},
      {"4 gib", '.', true, 4294967296LL},
      {"12.", '.', false, 0},
      {"B", '.', false, 0},
      {"x", '.', false, 0},
      {"99999999999 T", '.', false, 0},  // beyond 64 bits
      {"2.5", '.', true, 2},              // halves to even
  };
  for (const auto& c : cases) {
    // Starting at -1 shows that a failed read writes 0, because every failing row expects 0.
    int64_t size = -1;
    EXPECT_EQ(TryStrToByteSize(c.text, size, c.sep), c.ok) << c.text;
    EXPECT_EQ(size, c.size) << c.text;
  }
}

TEST(NumberFormat, SizeRoundTrips) {
  // Exact below the base; otherwise within half a unit of the last shown
  // decimal.
  for (bool dec : {false, true}) {
    const double base = dec ? 1000 : 1024;
    for (int64_t size : {0LL, 1LL, 999LL, 1000LL, 1023LL, 1024LL, 1536LL, 9999LL, 123456LL,
                         1048576LL, 99999999LL, 1073741824LL, 1500000000LL, 987654321012LL}) {
      for (char32_t sep : {U'.', U','}) {
        const std::string text = SizeToUnitStr(dec, false, sep, size);
        int64_t back = -1;
        ASSERT_TRUE(TryStrToByteSize(text, back, sep)) << text;
        if (size < base) {
          EXPECT_EQ(back, size) << text;
          continue;
        }
        // Recomputes the unit and decimal count the formatter picks. The unit climbs until
        // size/unit drops below the base or the third power is reached, and that top unit keeps
        // two decimals. Example: 123456 in binary is 120.56 KiB, which is 100 or more, so 0
        // decimals and a tolerance of 0.5 * 1024 + 1 = 513 bytes. 987654321012 in decimal is
        // 987.65 GB with two decimals, so the tolerance is 5000001.
        double unit = base;
        while (size / unit >= base && unit < base * base * base) unit *= base;
        const double v = size / unit;
        const int decimals = unit >= base * base * base ? 2 : v < 10 ? 2 : v < 100 ? 1 : 0;
        // The +1 covers the parser rounding to whole bytes.
        EXPECT_LE(std::fabs(static_cast<double>(back - size)),
                  0.5 * unit * std::pow(10.0, -decimals) + 1)
            << text;
      }
    }
  }
}

TEST(NumberFormat, IntegerTexts) {
  // A positive width pads with blanks. A negative width also inserts thousands separators and
  // counts them in the width: "-1,234,567" is 10 characters, more than 8, so nothing is added,
  // while 1234567 fills 12 with three blanks.
  EXPECT_EQ(FormatIntWidth(0, -42), "-42");
  EXPECT_EQ(FormatIntWidth(6, -42), "   -42");
  EXPECT_EQ(FormatIntWidth(2, 12345), "12345");
  EXPECT_EQ(FormatIntWidth(-8, -1234567), "-1,234,567");
  EXPECT_EQ(FormatIntWidth(-12, 1234567), "   1,234,567");
  EXPECT_EQ(FormatIntZero(4, 42), "0042");
  EXPECT_EQ(FormatIntZero(4, -42), "-0042");
  EXPECT_EQ(FormatIntZero(0, std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(InsertGroupSeparators("1234567", 3, " "), "1 234 567");
  EXPECT_EQ(InsertGroupSeparators("123456", 3, " "), "123 456");
  EXPECT_EQ(InsertGroupSeparators("123", 0, " "), "123");
  // At least the given digit count is shown, taken from the low 32 bits: -1 gives eight F, and
  // 0x1234567890 loses its leading "12". A group size of 0 inserts no blanks.
  EXPECT_EQ(FormatHexGrouped(-1, 4, 4), "FFFF FFFF");
  EXPECT_EQ(FormatHexGrouped(255, 4, 0), "00FF");
  EXPECT_EQ(FormatHexGrouped(0x1234567890LL, 0, 0), "34567890");
  EXPECT_EQ(IntToBinGrouped(5, 8, 4), "0000 0101");
  EXPECT_EQ(IntToBinGrouped(0, 0, 0), "0");
  EXPECT_EQ(IntToOctGrouped(8, 6, 3), "000 010");
  // With the zero flag the digits are first padded to 7 and then grouped by 3 from the right.
  EXPECT_EQ(FormatDecGrouped(7, 3, true, 1234), "0 001 234");
  EXPECT_EQ(FormatDecGrouped(0, 3, false, 1234567), "1 234 567");
  // Width counts characters, not bytes: two U+00B7 signs, each two bytes in UTF-8, plus "7" make
  // 3. A longer text is not cut.
  EXPECT_EQ(PadLeftChar("7", U'\u00B7', 3), "\u00B7\u00B77");
  EXPECT_EQ(PadLeftChar("1234", '0', 3), "1234");
  EXPECT_EQ(StripBlanks(" 1 2 "), "12");
}

TEST(NumberFormat, ReadIntegers) {
  // Each case is (text, base, success, value). '$', '%' and '!' are optional prefixes for hex,
  // octal and binary. A '-' may come before them, and blanks inside the digits are skipped.
  // Sixteen hex digits wrap into the sign ("FFFFFFFFFFFFFFFF" is -1), while seventeen fail. An
  // empty text fails here, unlike in the byte-size reader.
  struct Case { const char* text; int kind; bool ok; int64_t value; } cases[] = {
      {"-ff", 16, true, -255},
      {"$FF", 16, true, 255},
      {"-$1 0", 16, true, -16},
      {"FFFFFFFFFFFFFFFF", 16, true, -1},
      {"1FFFFFFFFFFFFFFFF", 16, false, 0},
      {"$", 16, false, 0},
      {"", 16, false, 0},
      {"fg", 16, false, 0},
      {"%17", 8, true, 15},
      {"-%17", 8, true, -15},
      {"18", 8, false, 0},
      {"%", 8, true, 0},
      {"!1 01", 2, true, 5},
      {"102", 2, false, 0},
      {"", 2, false, 0},
  };
  for (const auto& c : cases) {
    // Starting at 99 shows that failures write 0.
    int64_t v = 99;
    bool ok = c.kind == 16 ? TryHexToInt64(c.text, v)
              : c.kind == 8 ? TryOctToInt64(c.text, v)
                            : TryBinToInt64(c.text, v);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  EXPECT_EQ(HexToInt64("7fffffff"), 0x7fffffff);
  // This form checks the message text; the EXPECT_THROW lines below check only the type.
  try {
    BinToInt64("12");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "12 is not a valid binary value");
  }
  EXPECT_THROW(HexToInt64("xyz"), EConvertError);
  EXPECT_THROW(OctToInt64("9"), EConvertError);
}

TEST(NumberFormat, IntegerRoundTrips) {
  // Hex output parses back as it is, while octal and binary output needs '%' or '!' put in front.
  // The group blanks parse back because the readers skip them. 0xffffffff needs all 11 octal and
  // 32 binary digits.
  for (int64_t v : {0LL, 1LL, 999LL, 1000LL, 1023LL, 1024LL, 65535LL, 0x7fffffffLL, 0xffffffffLL}) {
    int64_t back = -1;
    ASSERT_TRUE(TryHexToInt64(FormatHexGrouped(v, 8, 4), back));
    EXPECT_EQ(back, v);
    ASSERT_TRUE(TryOctToInt64("%" + IntToOctGrouped(static_cast<uint32_t>(v), 11, 3), back));
    EXPECT_EQ(back, v);
    ASSERT_TRUE(TryBinToInt64("!" + IntToBinGrouped(static_cast<uint32_t>(v), 32, 8), back));
    EXPECT_EQ(back, v);
  }
}

TEST(NumberFormat, SignificantDigitsAndPrefixes) {
  std::string s;
  int index = 0;
  // 1234.5 becomes "1.23" scaled by 1000, while 0.05 below is scaled up by 1000. Their indexes, 7
  // and 5, are two steps apart, one step per factor of 1000.
  FloatToSignificant(3, s, index, '.', 1234.5);
  EXPECT_EQ(s, "1.23");
  EXPECT_EQ(index, 7);
  // A digit count of 0 makes the normalized text as short as needed ("50E-3"), while the prefix
  // column is given 4 instead ("50.00 m"). When a value rounds into 1 to 1000, there is no
  // exponent or prefix: 0.99998 at 4 digits is "1.000". Micro uses the sign U+00B5.
  struct Case { int digits; double x; const char* normalized; const char* prefixed; } cases[] = {
      {3, 1234.5, "1.23E3", "1.23 k"},
      {0, 0.05, "50E-3", "50.00 m"},
      {0, 0.5, "0.5", "0.5000"},
      {0, 12, "12", "12.00"},
      {3, 999, "0.999E3", "0.999 k"},
      {2, 999, "1.0E3", "1.0 k"},  // the rounding carries into the whole digit
      {4, 0.99998, "1.000", "1.000"},
      {2, 99.96, "100", "100"},
      {3, 998.9, "999", "999"},
      {4, -0.000002, "-2.000E-6", "-2.000 \u00B5"},
      {3, 0, "0.000", "0.000"},
      {1, 2.5, "2", "2"},
      {5, 1.5e9, "1.5000E9", "1.5000 G"},
      {3, 2.2e-13, "0.220E-12", "0.220 p"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToNormalizedStr(c.digits, '.', c.x), c.normalized) << c.x;
    EXPECT_EQ(FloatToPrefixStr(c.digits == 0 ? 4 : c.digits, " ", '.', c.x), c.prefixed) << c.x;
  }
  double m = 0;
  double x = 0.05;
  // x is multiplied by m in place, so 0.05 * 1000 = 50.
  ScaleToPrefix(x, m, index);
  EXPECT_EQ(index, 5);
  EXPECT_EQ(m, 1000);
  EXPECT_DOUBLE_EQ(x, 50);
}

TEST(NumberFormat, ReadPrefixedFloats) {
  // Prefix letters are case sensitive: "M" is mega and "m" is milli, and "K" is rejected. A bare
  // prefix, a trailing separator or a doubled separator fails. An exponent is accepted, and an
  // empty text reads as 0.
  struct Case { const char* text; bool ok; double x; } cases[] = {
      {"2.5k", true, 2500}, {"3 m", true, 0.003}, {"", true, 0}, {"1.23 k", true, 1230},
      {"4 \u00B5", true, 4e-6}, {"7 M", true, 7e6}, {"7 K", false, 0}, {"k", false, 0},
      {"5.", false, 0}, {"-2 G", true, -2e9}, {"1e3", true, 1000}, {"1..2", false, 0},
  };
  for (const auto& c : cases) {
    double x = -1;
    EXPECT_EQ(TryPrefixStrToFloat(c.text, x, '.'), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(x, c.x) << c.text;
  }
}

TEST(NumberFormat, PrefixRoundTrips) {
  for (double x : {999.0, 1000.0, 1023.0, 1024.0, 0.001, 0.5, 12.75, 3.3e-7, 4.56e11, -8.25e4}) {
    for (int digits = 2; digits <= 8; ++digits) {
      const std::string text = FloatToPrefixStr(digits, " ", ',', x);
      double back = 0;
      ASSERT_TRUE(TryPrefixStrToFloat(text, back, ',')) << text;
      // The allowed error is relative to the digits shown: at 2 digits it is 10% of |x|, and at 8
      // digits it is 10^-7 of |x|.
      EXPECT_NEAR(back, x, std::fabs(x) * std::pow(10.0, 1 - digits)) << text;
    }
  }
}

TEST(NumberFormat, FloatFormats) {
  // Each case is (format, precision, decimals, value). ffFixed rounds the stored binary value half
  // up, so exact 0.125 becomes 0.13. A value that rounds to zero loses its minus sign. If there
  // are more whole digits than the precision, the output falls back to exponent form. In
  // ffExponent, decimals sets the minimum exponent digits ("E+03" for 2, "E-3" for 0). ffGeneral
  // writes exponents without '+' or leading zeros.
  struct Case { TNumFloatFormat f; int digits, decimals; double x; const char* text; } cases[] = {
      {ffFixed, 10, 2, 1.005, "1.00"},  // the binary value lies below 1.005
      {ffFixed, 10, 2, 0.125, "0.13"},
      {ffFixed, 10, 2, -0.001, "0.00"},
      {ffFixed, 10, 0, 1234567.5, "1234568"},
      {ffNumber, 10, 2, 1234567.891, "1,234,567.89"},
      {ffFixed, 3, 2, 12345.0, "1.23E+4"},  // more whole digits than precision
      {ffExponent, 4, 2, 1234.5, "1.235E+03"},
      {ffExponent, 3, 0, -0.00123, "-1.23E-3"},
      {ffGeneral, 15, 0, 0.5, "0.5"},
      {ffGeneral, 15, 0, 1e20, "1E20"},
      {ffGeneral, 15, 0, 1e-7, "1E-7"},
      {ffGeneral, 15, 0, 1234.25, "1234.25"},
      {ffGeneral, 15, 0, 0, "0"},
      {ffNormalized, 3, 0, 1234.5, "1.23E3"},
      {ffPrefix, 3, 0, 1234.5, "1.23 k"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumFloatToStr(c.f, c.digits, c.decimals, c.x), c.text) << c.x;
  ScopedFormatSettings german({".", ","});
  EXPECT_EQ(NumFloatToStr(ffNumber, 10, 1, -9876.54), "-9.876,5");
}

TEST(NumberFormat, ReadFloatTexts) {
  // Blanks around the number are trimmed. A sign and a leading separator are accepted. "inf",
  // "nan", an exponent with no digits and a value out of double range ("1e999") fail, as does a
  // separator that differs from the one passed.
  struct Case { const char* text; char32_t sep; bool ok; double x; } cases[] = {
      {" 1.5 ", '.', true, 1.5}, {"+2", '.', true, 2}, {"-.5", '.', true, -0.5},
      {"1,5", ',', true, 1.5}, {"1.5", ',', false, 0}, {"1e", '.', false, 0},
      {"inf", '.', false, 0}, {"nan", '.', false, 0}, {"1e999", '.', false, 0},
      {"", '.', false, 0}, {"-", '.', false, 0}, {"2E-3", '.', true, 0.002},
  };
  for (const auto& c : cases) {
    double x = -1;
    EXPECT_EQ(TryTextToFloat(c.text, x, c.sep), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(x, c.x) << c.text;
  }
}

}  // namespace
}  // namespace sv
