/*
 * Checks the UTF-8 helpers against tables of byte strings: validity, conversion to and from UTF-16
 * (both native units and little-endian bytes), Windows-1252 conversion and detection, code-point
 * counting and slicing, and case mapping, folding and comparison. Broken input is expected to
 * become U+FFFD characters rather than make a call fail. One test walks every code point below
 * 0x20000 to check that UnicodeToUpper, UnicodeToLower and UnicodeFold agree with each other.
 */
#include "foundation/unicode.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace sv {
namespace {

TEST(Unicode, Utf8Validity) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii", true},
      {"Gr\xC3\xBC\xC3\x9F" "e", true},              // Grüße
      {"\xF0\x9F\x98\x80", true},                     // U+1F600
      {"\xC3", false},                                // truncated
      {"\xC0\xAF", false},                            // overlong '/'
      {"\xED\xA0\x80", false},                        // surrogate D800
      {"\xF4\x90\x80\x80", false},                    // above U+10FFFF
      {"\xE9t\xE9", false},                           // Windows-1252 "été"
  };
  // The bytes are streamed into the failure message so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Unicode, Utf16RoundTripKeepsSupplementaryCharacters) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
  const std::u16string units = Utf8ToUtf16(text);
  // Five units: one each for the first four characters in the comment, except the last, which
  // becomes a surrogate pair at indexes 3 and 4.
  ASSERT_EQ(units.size(), 5u);
  EXPECT_EQ(units[3], 0xD83D);
  EXPECT_EQ(units[4], 0xDE00);
  EXPECT_EQ(Utf16ToUtf8(units), text);
  const std::string le = Utf8ToUtf16Le(text);
  // The little-endian form takes two bytes per unit, so 5 units give 10 bytes, with 'a' stored as
  // its own byte followed by a zero byte.
  EXPECT_EQ(le.size(), 10u);
  EXPECT_EQ(le.substr(0, 2), std::string("a\0", 2));
  EXPECT_EQ(Utf16LeToUtf8(le), text);
}

TEST(Unicode, BrokenInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");
  // The trailing odd byte cannot form a whole unit, so it becomes one replacement character.
  EXPECT_EQ(Utf16LeToUtf8(std::string("a\0b", 3)), "a\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("x\xFFy"), u"x\xFFFDy");
  // Each invalid byte counts as one code point, so x, the bad byte and y give 3.
  EXPECT_EQ(Utf8Length("x\xFFy"), 3u);
}

TEST(Unicode, Windows1252) {
  EXPECT_EQ(Windows1252ToUtf8("\x80 \xE9t\xE9 \x9F"), "\xE2\x82\xAC \xC3\xA9t\xC3\xA9 \xC5\xB8");
  // A character with no Windows-1252 byte becomes '?'.
  EXPECT_EQ(Utf8ToWindows1252("\xE2\x82\xAC \xC3\xA9 \xE2\x98\x83"), "\x80 \xE9 ?");
  // DecodeTextBytes keeps valid UTF-8 as it is and reads any other input as Windows-1252.
  EXPECT_EQ(DecodeTextBytes("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(DecodeTextBytes("\xE9"), "\xC3\xA9");
}

TEST(Unicode, CodePointCounting) {
  const std::string s = "\xC3\xA4" "bc\xE2\x82\xAC";  // äbc€
  EXPECT_EQ(Utf8Length(s), 4u);
  // Code point 1 starts at byte 2, because the first letter takes two bytes.
  EXPECT_EQ(Utf8Offset(s, 1), 2u);
  EXPECT_EQ(Utf8Substr(s, 1, 2), "bc");
  EXPECT_EQ(Utf8Substr(s, 3), "\xE2\x82\xAC");
  // A start past the end gives an empty string rather than an error.
  EXPECT_EQ(Utf8Substr(s, 9), "");
}

TEST(Unicode, CaseConversion) {
  struct Case {
    const char* lower;
    const char* upper;
  } cases[] = {
      {"abc xyz 09", "ABC XYZ 09"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xBF", "\xC3\x84\xC3\x96\xC3\x9C\xC5\xB8"},    // äöüÿ
      {"\xC5\x82\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\x93" "D\xC5\xB9"},               // łódź
      {"\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xAC", "\xCE\x91\xCE\x92\xCE\x93\xCE\x86"},    // αβγά
      {"\xD0\xBF\xD1\x80\xD0\xB8\xD1\x91\xD0\xBC", "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x81\xD0\x9C"},  // приём
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperCase(c.lower), c.upper);
    EXPECT_EQ(LowerCase(c.upper), c.lower);
    // Each lower/upper pair must also compare equal under SameText.
    EXPECT_TRUE(SameText(c.lower, c.upper));
  }
  EXPECT_EQ(UpperCase("\xC8\x99\xC8\x9B"), "\xC8\x98\xC8\x9A");           // șț
  EXPECT_EQ(LowerCase("\xE1\xBB\x86"), "\xE1\xBB\x87");                   // Ệ -> ệ
  EXPECT_EQ(UpperCase("\xEF\xBD\x81"), "\xEF\xBC\xA1");                   // full-width a
  EXPECT_EQ(UpperCase("stra\xC3\x9F" "e"), "STRA\xC3\x9F" "E");  // ß has no one-letter capital
  // AsciiUpperCase changes only ASCII letters and leaves multi-byte sequences untouched.
  EXPECT_EQ(AsciiUpperCase("\xC3\xA4" "a"), "\xC3\xA4" "A");
}

TEST(Unicode, CaseMappingsAgreeWithFolding) {
  // Upper and lower case of a letter fold to the same letter, and a mapped
  // letter maps back (with the known one-way exceptions).
  for (char32_t c = 0; c < 0x20000; ++c) {
    // ASSERT rather than EXPECT stops at the first mismatch, so one bad mapping does not flood the
    // log across this range.
    const char32_t up = UnicodeToUpper(c);
    const char32_t low = UnicodeToLower(c);
    const auto code = static_cast<uint32_t>(c);
    ASSERT_EQ(uint32_t{UnicodeFold(up)}, uint32_t{UnicodeFold(c)}) << std::hex << code;
    ASSERT_EQ(uint32_t{UnicodeFold(low)}, uint32_t{UnicodeFold(c)}) << std::hex << code;
    // These code points map in one direction only, so the check that a mapped letter maps back is
    // skipped for them; the fold checks above still apply.
    const bool one_way = c == 0xB5 || c == 0x131 || c == 0x17F || c == 0x3C2 || c == 0x130 ||
                         c == 0x1E9E;
    if (up != c && !one_way) {
      ASSERT_EQ(uint32_t{UnicodeToLower(up)}, code) << std::hex << code;
    }
    if (low != c && !one_way) {
      ASSERT_EQ(uint32_t{UnicodeToUpper(low)}, code) << std::hex << code;
    }
  }
}

TEST(Unicode, CompareTextFoldsLetterVariants) {
  EXPECT_TRUE(SameText("\xCF\x82", "\xCF\x83"));   // final sigma = sigma
  EXPECT_TRUE(SameText("\xC2\xB5", "\xCE\xBC"));   // micro sign = mu
  EXPECT_FALSE(SameText("abc", "abd"));
  // CompareText ignores case, so "abc" sorts before "ABD" by the third letter, and a longer string
  // with an equal prefix sorts after the shorter one.
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
  EXPECT_EQ(CompareText("", ""), 0);
  // CompareStr is case-sensitive, and "B" sorts before "a", as in byte order.
  EXPECT_LT(CompareStr("B", "a"), 0);
}

}  // namespace
}  // namespace sv
