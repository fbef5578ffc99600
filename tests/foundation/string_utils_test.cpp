/*
 * Exercises the string helpers: positions are 1-based with 0 for not found, case-insensitive
 * comparisons work on UTF-8 text, list helpers remove items from the front of the string passed by
 * reference, and the escape, grouping and count-text helpers keep their edge cases.
 */
#include "foundation/string_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/format.h"

namespace sv {
namespace {

TEST(StringUtils, SearchIgnoresCaseAcrossAlphabets) {
  // "B" is the second character of "abc"; 0 means no match, also for an empty needle.
  EXPECT_EQ(TextPos("B", "abc"), 2u);
  EXPECT_EQ(TextPos("x", "abc"), 0u);
  EXPECT_EQ(TextPos("", "abc"), 0u);
  // The result is a byte position: "ü" takes two bytes, so "Üb" starts at byte 3 of "grübe", and
  // the differing case of the two-byte letter still matches.
  EXPECT_EQ(TextPos("\xC3\x9C" "B", "gr\xC3\xBC" "be"), 3u);  // "ÜB" in "grübe"
  // The search starts at the given 1-based offset: from 2 the first "a" is skipped and the last
  // one at 4 is found, while an offset past the end gives 0.
  EXPECT_EQ(TextPosEx("a", "abca", 2), 4u);
  EXPECT_EQ(TextPosEx("a", "abca", 5), 0u);
  EXPECT_TRUE(ContainsAnyChar("Hello", "xyH"));
  // The match ignores case, so "L" is found in "Hello"; an empty set of characters finds nothing.
  EXPECT_TRUE(ContainsAnyChar("Hello", "L"));
  EXPECT_FALSE(ContainsAnyChar("Hello", ""));
  EXPECT_TRUE(StartsText("ABC", "abcdef"));
  EXPECT_TRUE(EndsText(".TXT", "a.txt"));
  // Every occurrence is replaced, whatever the case of the occurrence or of the pattern.
  EXPECT_EQ(ReplaceText("a%Temp%b%TEMP%", "%temp%", "/t"), "a/tb/t");
}

TEST(StringUtils, CountSubStr) {
  EXPECT_EQ(CountSubStr("/", "/a/b"), 1);
  // A match at the first character is not counted; overlapping ones are.
  EXPECT_EQ(CountSubStr("aa", "aaa"), 1);
  // In "aaaa" the matches start at 0, 1 and 2; dropping the one at 0 leaves 2, and for "a/b/c/"
  // the slashes at 1, 3 and 5 give 3.
  EXPECT_EQ(CountSubStr("aa", "aaaa"), 2);
  EXPECT_EQ(CountSubStr("/", "a/b/c/"), 3);
  EXPECT_EQ(CountSubStr(".", ".exe"), 0);
  EXPECT_EQ(CountSubStr("", "abc"), 0);
}

TEST(StringUtils, DigitsAndAbbreviations) {
  // The scan starts at the 1-based offset and returns the position of the first non-digit, "a" at
  // 4 here; it gives 0 when only digits remain or the offset lies past the end.
  EXPECT_EQ(FindNonDigit("123ab", 1), 4u);
  EXPECT_EQ(FindNonDigit("12345", 2), 0u);
  EXPECT_EQ(FindNonDigit("12", 5), 0u);
  // An empty text and any case-insensitive prefix count as abbreviations; a text longer than the
  // word does not.
  EXPECT_TRUE(IsAbbrevOf("", "lang"));
  EXPECT_TRUE(IsAbbrevOf("LA", "lang"));
  EXPECT_FALSE(IsAbbrevOf("language", "lang"));
  struct Case {
    const char* in;
    bool match;
    const char* left;
  } cases[] = {
      {"l:de", true, "de"},      {"la:de", true, "de"},  {"LANG:de", true, "de"},
      {"language:de", false, "language:de"}, {"x:de", false, "x:de"},
      {":de", true, "de"},       {"lang", false, "lang"},
  };
  // The part before the colon is removed only when it abbreviates "lang", an empty key included;
  // without a colon, or with another key, the string is left untouched.
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(MatchOptionKey(s, "lang"), c.match) << c.in;
    EXPECT_EQ(s, c.left);
  }
}

TEST(StringUtils, ChangingCharacters) {
  EXPECT_EQ(CapitalizeFirst("abc"), "Abc");
  // Only an ASCII first letter is capitalized, so "ä" stays, whereas ChangeCase also converts
  // non-ASCII letters such as "Ä".
  EXPECT_EQ(CapitalizeFirst("\xC3\xA4" "bc"), "\xC3\xA4" "bc");
  EXPECT_EQ(ChangeCase("Ab\xC3\x84", tcLower), "ab\xC3\xA4");
  EXPECT_EQ(ChangeCase("Ab", tcUpper), "AB");
  EXPECT_EQ(ChangeCase("Ab", tcNone), "Ab");
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(Spaces(-1), "");
  // Padding counts characters, not bytes: "äb" is 3 bytes but 2 characters, so 2 spaces bring it
  // to 4; longer text is not cut.
  EXPECT_EQ(PadRight("\xC3\xA4" "b", 4), "\xC3\xA4" "b  ");
  EXPECT_EQ(PadRight("abcde", 3), "abcde");
  EXPECT_EQ(RepeatChar('-', 3), "---");
  EXPECT_EQ(RepeatChar('-', 0), "");
  EXPECT_EQ(RemoveSpaces(" a b "), "ab");
  EXPECT_EQ(RemoveControlChars("a\tb\r\nc"), "abc");
  EXPECT_EQ(MakeSingleLine("a\r\nb\tc", ' '), "a bc");
  // CR LF becomes the replacement and the tab is dropped; with '\n' as replacement the line break
  // disappears entirely.
  EXPECT_EQ(MakeSingleLine("a\r\nb", '\n'), "ab");
  EXPECT_EQ(ReplaceChar("a\\b\\c", '\\', '/'), "a/b/c");
  EXPECT_EQ(RemoveChar("a-b-c", '-'), "abc");
  // Removal is case-sensitive, so the capitals A and B stay.
  EXPECT_EQ(RemoveChars("aAbBc", "ab"), "ABc");
  EXPECT_EQ(TrimLeftChar("//a/", '/'), "a/");
  EXPECT_EQ(TrimRightChar("/a//", '/'), "/a");
  // The result starts at the found character; without it the result is empty.
  EXPECT_EQ(CutBeforeChar("name.ext", '.'), ".ext");
  EXPECT_EQ(CutBeforeChar("name", '.'), "");
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
}

TEST(StringUtils, InsertDigitGroups) {
  struct Case {
    const char* in;
    char32_t sep;
    bool fraction_only;
    const char* out;
  } cases[] = {
      {"-1234.5678", ',', false, "-1,234.567,8"},
      {"1234", ',', true, "1234"},
      {"1234", 0, false, "1234"},
      {"0.123", ',', false, "0.123"},
      {"0.123456", ',', false, "0.123,456"},
      {"0.1234567", ',', false, "0.123,456,7"},
      {" 12345 ", ',', false, "12,345"},
      {"12345 KB", ',', false, "12,345 KB"},
      {"1234567", ',', false, "1,234,567"},
      {"123", ',', false, "123"},
      {"1234.56789", ',', true, "1234.567,89"},
      {"", ',', false, ""},
  };
  // The integer part is grouped in threes leftward from the decimal point and the fraction
  // rightward from it, so "0.1234567" becomes "0.123,456,7". Separator 0 changes nothing,
  // fraction_only leaves the integer part alone, surrounding spaces are trimmed and a trailing
  // unit such as " KB" is kept.
  for (const auto& c : cases) EXPECT_EQ(InsertDigitGroups(c.in, c.sep, c.fraction_only), c.out) << c.in;
  TFormatSettings german;
  german.DecimalSeparator = ",";
  // The decimal separator comes from the active format settings: with "," "1234,5678" splits at
  // the comma and '.' groups both parts.
  ScopedFormatSettings scope(german);
  EXPECT_EQ(InsertDigitGroups("1234,5678", '.', false), "1.234,567.8");
}

TEST(StringUtils, EscapeAndUnescape) {
  EXPECT_EQ(EscapeChars("a|b", "|"), "a%007Cb");
  // Each listed character is escaped in turn over the whole result, so a '%' listed after '|' also
  // hits the '%' of "%007C", giving "%0025007C"; listing '%' first avoids this.
  EXPECT_EQ(EscapeChars("a|b%", "|%"), "a%0025007Cb%0025");  // '%' listed after '|'
  EXPECT_EQ(EscapeChars("a|b%", "%|"), "a%007Cb%0025");
  // A '%' followed by four hex digits is decoded as a code point and written as UTF-8, so "%00E9"
  // gives "é"; a '%' without four hex digits after it is kept.
  EXPECT_EQ(UnescapeChars("a%007Cb"), "a|b");
  EXPECT_EQ(UnescapeChars("100% sure"), "100% sure");
  EXPECT_EQ(UnescapeChars("%00E"), "%00E");     // too short
  EXPECT_EQ(UnescapeChars("%00E9x"), "\xC3\xA9x");
  EXPECT_EQ(UnescapeChars(EscapeChars("\xC3\xA9|\xE2\x82\xAC", "\xC3\xA9|\xE2\x82\xAC")),
            "\xC3\xA9|\xE2\x82\xAC");
}

TEST(StringUtils, Integers) {
  int64_t v = 0;
  // Leading spaces are allowed, trailing ones are not; "$" marks hex, so "$ff" is 255; the int64
  // minimum parses while one above the maximum fails, as do an empty text and a lone "-".
  EXPECT_TRUE(TryStrToInt64(" -12", v));
  EXPECT_EQ(v, -12);
  EXPECT_TRUE(TryStrToInt64("$ff", v));
  EXPECT_EQ(v, 255);
  EXPECT_TRUE(TryStrToInt64("-9223372036854775808", v));
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", v));
  EXPECT_FALSE(TryStrToInt64("12 ", v));
  EXPECT_FALSE(TryStrToInt64("", v));
  EXPECT_FALSE(TryStrToInt64("-", v));
  EXPECT_EQ(StrToInt64Def("x", 7), 7);
}

TEST(StringUtils, ListItems) {
  std::string s = "a|b";
  // The text before the first separator is returned and removed together with the separator;
  // without a separator the whole string is taken, and an empty string gives an empty item.
  EXPECT_EQ(TakeItem(s, '|'), "a");
  EXPECT_EQ(s, "b");
  s = "abc";
  EXPECT_EQ(TakeItem(s, '|'), "abc");
  EXPECT_EQ(s, "");
  EXPECT_EQ(TakeItem(s, '|'), "");
  EXPECT_EQ(FirstItem("a;b", ';'), "a");
  EXPECT_EQ(FirstItemTrim(" a ;b", ';'), "a");
  // The item is trimmed before parsing, and the default -1 comes back when it is no number.
  EXPECT_EQ(FirstItemInt64(" 42 ;b", ';', -1), 42);
  EXPECT_EQ(FirstItemInt64("x;b", ';', -1), -1);

  struct Case {
    const char* in;
    int64_t value;
    const char* left;
    bool error;
  } cases[] = {
      {" 12,x", 12, "x", false},
      {"x,5", -1, "5", true},
      {"12 ,5", -1, "5", true},
      {",5", -1, "5", true},
      {"  ", -1, "", false},
      {"7", 7, "", false},
  };
  // The item is removed even when it fails; error is set for a non-empty item that does not parse,
  // such as "12 " with its trailing space, while a blank item gives the default without error.
  for (const auto& c : cases) {
    std::string t = c.in;
    bool error = false;
    EXPECT_EQ(TakeInt64Ex(t, ',', error, -1), c.value) << c.in;
    EXPECT_EQ(t, c.left) << c.in;
    EXPECT_EQ(error, c.error) << c.in;
  }
  std::string t = "1;2,3";
  bool error = true;
  // The item ends at whichever listed separator comes first; a success does not clear error, so
  // the true from before remains.
  EXPECT_EQ(TakeInt64AnySep(t, ";,", error, 0), 1);
  EXPECT_EQ(TakeInt64AnySep(t, ";,", error, 0), 2);
  EXPECT_TRUE(error);  // never cleared
  EXPECT_EQ(TakeInt64(t, ',', 0), 3);
}

TEST(StringUtils, QuotedItems) {
  struct Case {
    const char* in;
    const char* item;
    const char* left;
  } cases[] = {
      {"\"a,b\",c", "a,b", "c"},
      {"\"say \"\"hi\"\"\",x", "say \"hi\"", "x"},
      {"\"a\" x,b", "a", "b"},
      {"  plain , next", "plain ", " next"},
      {"\"open,b", "\"open,b", ""},
      {"\"\"", "", ""},
      {"\"\",x", "", "x"},
      {"\"a", "", ""},
      {"", "", ""},
  };
  // A leading quote opens a quoted item in which a doubled quote stands for one, and text after
  // the closing quote up to the separator is dropped; an unquoted item loses its leading spaces
  // but keeps its trailing ones, and the rest keeps its own leading space.
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(TakeQuotedItem(s, ',', '"'), c.item) << c.in;
    EXPECT_EQ(s, c.left) << c.in;
  }
  EXPECT_EQ(QuoteIfContains("", " "), "");
  EXPECT_EQ(QuoteIfContains("a b", " "), "\"a b\"");
  EXPECT_EQ(QuoteIfContains("ab", " "), "ab");
  // An embedded quote is doubled and forces quoting even with an empty set of characters.
  EXPECT_EQ(QuoteIfContains("a\"b", ""), "\"a\"\"b\"");
  EXPECT_EQ(QuoteIfSpace("x y"), "\"x y\"");
  int count = -1;
  EXPECT_EQ(SeparatedToLines(",b", ',', '"', count), "\r\nb");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(CommaTextToLinesCount("a,,b", count), "a\r\n\r\nb");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(CommaTextToLines("\"x,y\",z"), "x,y\r\nz");
  // Sorting ignores case and keeps only the first of items that differ only in case ("A" before
  // "a", "b" before "B"); an item with a space is quoted again.
  EXPECT_EQ(SortCommaText("b,A,\"c d\",a,B"), "A,b,\"c d\"");
}

TEST(StringUtils, EnvironmentTokens) {
  setenv("SV_TEST_DIR", "/tmp/x", 1);
  unsetenv("SV_TEST_UNSET");
  size_t pos = 1;
  // The search starts at the 1-based pos and returns the token with both delimiters, moving pos
  // past the closing one: "%B%" spans 2 to 4, so pos becomes 5. Without a closing delimiter the
  // result is empty and pos is unchanged.
  EXPECT_EQ(NextDelimitedToken("a%B%c%D%", '%', pos), "%B%");
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(NextDelimitedToken("a%B%c%D%", '%', pos), "%D%");
  EXPECT_EQ(pos, 9u);
  EXPECT_EQ(NextDelimitedToken("a%B%c%D%", '%', pos), "");
  pos = 1;
  EXPECT_EQ(NextDelimitedToken("a%B", '%', pos), "");
  EXPECT_EQ(pos, 1u);
  // The token is matched without regard to case and replaced by the value of the variable named
  // inside it.
  EXPECT_EQ(ReplaceEnvToken("%sv_test_dir%/a and %SV_TEST_DIR%", "%SV_TEST_DIR%"),
            "/tmp/x/a and /tmp/x");
  EXPECT_EQ(ExpandEnvTokens("%SV_TEST_DIR%/backup"), "/tmp/x/backup");
  EXPECT_EQ(ExpandEnvTokens("%SV_TEST_UNSET%"), "%SV_TEST_UNSET%");
  // Tokens pair from the left: here the first pair is "% and %", no variable, and "SV_TEST_DIR%"
  // is left with one delimiter, so nothing expands. Unset variables stay as written, and scanning
  // goes on after a kept token's closing delimiter.
  EXPECT_EQ(ExpandEnvTokens("100% and %SV_TEST_DIR%"), "100% and %SV_TEST_DIR%");
  EXPECT_EQ(ExpandEnvTokens("%SV_TEST_UNSET%%SV_TEST_DIR%"), "%SV_TEST_UNSET%/tmp/x");
  EXPECT_EQ(ExpandEnvTokens("%SV_TEST_UNSET% %SV_TEST_DIR%"), "%SV_TEST_UNSET% /tmp/x");
  unsetenv("SV_TEST_DIR");
}

TEST(StringUtils, CountTexts) {
  // For 0 a non-empty zero text is used, for 1 the singular, otherwise the plural format with the
  // count, grouped in thousands when the flag is true; a format that does not take an unsigned
  // gives "Format error: " plus the format.
  EXPECT_EQ(FormatCount("", "one file", "%u files", true, 12345), "12,345 files");
  EXPECT_EQ(FormatCount("", "one file", "%u files", false, 12345), "12345 files");
  EXPECT_EQ(FormatCount("", "one file", "%u files", true, 1), "one file");
  EXPECT_EQ(FormatCount("no files", "one file", "%u files", true, 0), "no files");
  EXPECT_EQ(FormatCount("", "one file", "%u files", true, 0), "0 files");
  EXPECT_EQ(FormatCount("", "one", "%s files", true, 5), "Format error: %s files");
  EXPECT_EQ(FormatCountStr("", "one file in %s", "%u files in %s", true, "/a", 1), "one file in /a");
  EXPECT_EQ(FormatCountStr("", "x", "%u files in %s", true, "/a", 20000), "20,000 files in /a");
  EXPECT_EQ(FormatCountStr("none", "x", "%u files in %s", true, "/a", 0), "none");
  EXPECT_EQ(CountWithNoun("file", "files", 1, true), "1 file");
  EXPECT_EQ(CountWithNoun("file", "files", 0, true), "0 files");
  // Only exactly 1 takes the singular; 0 and negative counts take the plural.
  EXPECT_EQ(CountWithNoun("file", "files", -2, true), "-2 files");
  EXPECT_EQ(CountWithNoun("file", "files", 123456, true), "123,456 files");
  EXPECT_EQ(CountWithNoun("file", "files", 123456, false), "123456 files");
}

TEST(StringUtils, SortRecords) {
  struct Rec {
    int key;
    char tag[4];
  };
  std::vector<Rec> recs;
  for (int i = 0; i < 200; ++i) recs.push_back({(i * 37) % 101, {'a', 'b', 'c', 0}});
  auto less = [](const void* a, const void* b) {
    return static_cast<const Rec*>(a)->key < static_cast<const Rec*>(b)->key;
  };
  // Records of the given size are sorted through a less-than callback on void pointers; the keys
  // (i * 37) % 101 repeat, so only non-decreasing order is checked.
  SortRecords(recs.data(), static_cast<int>(recs.size()), sizeof(Rec), less);
  for (size_t i = 1; i < recs.size(); ++i) EXPECT_LE(recs[i - 1].key, recs[i].key);
  int calls = 0;
  auto counting = [&calls](const void*, const void*) { ++calls; return false; };
  SortRecords(nullptr, 0, 8, counting);
  Rec one{5, {}};
  SortRecords(&one, 1, sizeof one, counting);
  // With 0 or 1 records the comparator is never called, and a null base with count 0 is accepted.
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST(StringUtilsTest, EscapeControlCharsKeepsALogLineOneLine) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"x\n  Status: OK", "x\\n  Status: OK"},
      {"a\r\nb", "a\\r\\nb"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"esc\x1b[31mred", "esc\\x1B[31mred"},
      {"tab\tstays", "tab\tstays"},
      {"del\x7f", "del\\x7F"},
      {"next\xc2\x85line", "next\\u0085line"},       // NEL
      {"sep\xe2\x80\xa8par\xe2\x80\xa9", "sep\\u2028par\\u2029"},
      {"\xc3\xa4rger \xe2\x82\xac", "\xc3\xa4rger \xe2\x82\xac"},  // other UTF-8 stays
      {"bad \xff\xfe utf8", "bad \xff\xfe utf8"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControlChars(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace sv
