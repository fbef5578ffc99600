/*
 * Checks Format, a printf-like formatter that takes a braced list of typed arguments, against
 * fixed expected strings. Output depends on each argument's stored type, on optional argument
 * indexes and on the separators in the current format settings. Any malformed specifier or
 * mismatched argument turns the whole result into the error text instead of a partial string.
 */
#include "foundation/format.h"

#include <gtest/gtest.h>

#include <limits>

namespace sv {
namespace {

// The argument's own width decides unsigned output: -1 stored as an int prints as 32-bit unsigned,
// stored as int64_t as 64-bit. %x prints uppercase digits.
TEST(Format, Specifiers) {
  struct Case {
    std::string expected;
    std::string actual;
  } cases[] = {
      {"5 files", Format("%d files", {5})},
      {"-42", Format("%d", {-42})},
      {"-0042", Format("%.4d", {-42})},
      {"4294967295", Format("%u", {-1})},
      {"18446744073709551615", Format("%u", {int64_t{-1}})},
      {"FF", Format("%x", {255})},
      {"0x00000050", Format("0x%.8x", {80})},
      {"FFFFFFFF", Format("%x", {-1})},
      {"$00001127", Format("$%.8x", {0x1127u})},
      {"1,234,567", Format("%.0n", {1234567.0})},
      {"12,345", Format("%.0n", {12345})},
      {"-1,234.50", Format("%n", {-1234.5})},
      {"3.14", Format("%f", {3.14159})},
      {"3.1416", Format("%.4f", {3.14159})},
      {"0.00", Format("%f", {-0.0001})},
      {"1.50000000000000E+003", Format("%e", {1500.0})},
      {"1.5", Format("%g", {1.5})},
      {"[  abc]", Format("[%5s]", {"abc"})},
      {"[abc  ]", Format("[%-5s]", {"abc"})},
      {"[ab]", Format("[%.2s]", {"abc"})},
      {"[   7]", Format("[%*d]", {4, 7})},
      {"b a b", Format("%1:s %0:s %s", {"a", "b"})},
      {"Win 10 (x64)", Format("%s %d (%6:s)", {"Win", 10, 0, 0, 0, 0, "x64"})},
      {"100%", Format("100%%", {})},
      {"no args", Format("no args")},
      {"\xC3\xA4\xC3\xB6  |", Format("%-4s|", {"\xC3\xA4\xC3\xB6"})},  // width counts characters
      {"x", Format("%S", {"x"})},
      {"9223372036854775807", Format("%d", {int64_t{9223372036854775807}})},
      {"-9223372036854775808", Format("%d", {std::numeric_limits<int64_t>::min()})},
      {"18446744073709551615", Format("%d", {uint64_t{18446744073709551615u}})},
  };
  // After %1:s and %0:s, a plain %s takes the argument after the last one used, so {"a","b"} gives
  // "b a b". %.0n accepts an int here, while %d rejects a double in the next test.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// Every malformed case yields "Format error: " plus the format string, never partly formatted
// text. TryFormat reports the same failures as false, given the argument array and its count.
TEST(Format, MalformedFormatsAndWrongArgumentsGiveTheErrorText) {
  const char* bad[] = {
      "%",          // ends in the specifier
      "%5",         // no type
      "abc %q",     // unknown type
      "%d %d",      // one argument short
      "%3:s",       // index past the arguments
      "%*d",        // '*' takes a string
      "%99999999999d",  // absurd width
      "%.",
      "%-",
  };
  for (const char* fmt : bad) {
    EXPECT_EQ(Format(fmt, {"x"}), std::string("Format error: ") + fmt) << fmt;
  }
  EXPECT_EQ(Format("%s", {5}), "Format error: %s");
  EXPECT_EQ(Format("%d", {"5"}), "Format error: %d");
  EXPECT_EQ(Format("%d", {1.5}), "Format error: %d");
  EXPECT_EQ(Format("%x", {2.0}), "Format error: %x");
  EXPECT_EQ(Format("%s and %s"), "Format error: %s and %s");
  EXPECT_EQ(SafeFormat("%u files", {}), "Format error: %u files");
  std::string out;
  const FormatArg one[] = {1};
  EXPECT_FALSE(TryFormat("%d%d", one, 1, out));
  EXPECT_TRUE(TryFormat("%d", one, 1, out));
  EXPECT_EQ(out, "1");
}

// ScopedFormatSettings swaps the separators only for its block. The exact half 2.25 comes out as
// 2,2, so this rounding does not push halves up.
TEST(Format, SeparatorsFollowTheCurrentSettings) {
  TFormatSettings german;
  german.ThousandSeparator = ".";
  german.DecimalSeparator = ",";
  {
    ScopedFormatSettings scope(german);
    EXPECT_EQ(Format("%n", {1234567.891}), "1.234.567,89");
    EXPECT_EQ(Format("%.1f", {2.25}), "2,2");
  }
  EXPECT_EQ(Format("%n", {1234567.891}), "1,234,567.89");
}

}  // namespace
}  // namespace sv
