/*
 * Checks the counters that AnalyzePassword collects, the scores that GetPasswordStrength and
 * PasswordScore derive from them, and ReverseText on multibyte text. In the first table the
 * columns follow the struct order, and SeqAll is checked as the sum of the three sequence counts
 * rather than as a column of its own.
 */
#include "foundation/password_strength.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(PasswordStrengthTest, AnalysisCountsClassesRunsRepeatsAndSequences) {
  // The seq columns count each window of three following characters, so "abcd" has 2 and
  // "12345678" has 6. consec_all counts adjacent pairs of one class, so "abcd" has 3. middle
  // counts digits and symbols that are not first or last: "12345678" gives 6, and "Tr0ub4dor&3"
  // gives 3 because its final "3" is excluded.
  const struct {
    const char* pwd;
    int length, upper, lower, digits, symbols, middle, requirements, letters_only, digits_only,
        repeats, seq_letters, seq_digits, seq_symbols, consec_all;
  } cases[] = {
      {"", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"abc", 3, 0, 3, 0, 0, 0, 1, 3, 0, 0, 1, 0, 0, 2},
      {"cba", 3, 0, 3, 0, 0, 0, 1, 3, 0, 0, 1, 0, 0, 2},
      {"abcd", 4, 0, 4, 0, 0, 0, 1, 4, 0, 0, 2, 0, 0, 3},
      {"12345678", 8, 0, 0, 8, 0, 6, 2, 0, 8, 0, 0, 6, 0, 7},
      // Blanks are not counted; "XYZ" runs backwards in lower case.
      {"Z y x 9!", 5, 1, 2, 1, 1, 1, 4, 0, 0, 0, 1, 0, 0, 1},
      {"Tr0ub4dor&3", 11, 1, 6, 3, 1, 3, 5, 0, 0, 2, 0, 0, 0, 3},
      {"a!@#b", 5, 0, 2, 0, 3, 3, 2, 0, 0, 0, 0, 0, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pwd);
    const TPasswordAnalysis a = AnalyzePassword(c.pwd);
    EXPECT_EQ(a.Length, c.length);
    EXPECT_EQ(a.Upper, c.upper);
    EXPECT_EQ(a.Lower, c.lower);
    EXPECT_EQ(a.Digits, c.digits);
    EXPECT_EQ(a.Symbols, c.symbols);
    EXPECT_EQ(a.Middle, c.middle);
    EXPECT_EQ(a.Requirements, c.requirements);
    EXPECT_EQ(a.LettersOnly, c.letters_only);
    EXPECT_EQ(a.DigitsOnly, c.digits_only);
    EXPECT_EQ(a.Repeats, c.repeats);
    EXPECT_EQ(a.SeqLetters, c.seq_letters);
    EXPECT_EQ(a.SeqDigits, c.seq_digits);
    EXPECT_EQ(a.SeqSymbols, c.seq_symbols);
    EXPECT_EQ(a.SeqAll, c.seq_letters + c.seq_digits + c.seq_symbols);
    EXPECT_EQ(a.ConsecAll, c.consec_all);
  }
}

TEST(PasswordStrengthTest, RepeatsWeighByDistanceAndAreSpreadOverTheUniqueCharacters) {
  // r at positions 2 and 9 of 11: 11/7 each, ceiling over 10, then 9 unique.
  TPasswordAnalysis a = AnalyzePassword("Tr0ub4dor&3");
  EXPECT_EQ(a.Unique, 9);
  EXPECT_EQ(a.RepeatIncrement, 1);
  // Only repeats: the last step divides by no unique character.
  a = AnalyzePassword("aaa");
  EXPECT_EQ(a.Repeats, 3);
  EXPECT_EQ(a.Unique, 0);
  EXPECT_EQ(a.RepeatIncrement, 14);
}

TEST(PasswordStrengthTest, ScoresAreBoundedAndFollowTheWeights) {
  const struct {
    const char* pwd;
    int score;
  } cases[] = {
      {"", 0},
      {"aaa", 0},
      {"12345678", 0},     // only digits: no middle bonus, length lost once
      {"abc", 1},          // 12 - 3 letters only - 4 run - 3 sequence = 2
      {"Tr0ub4dor&3", 63}, // raw 101
  };
  for (const auto& c : cases) EXPECT_EQ(GetPasswordStrength(c.pwd), c.score) << c.pwd;
  // Only Length and Symbols are set, and the analysis goes straight to PasswordScore without
  // AnalyzePassword, so the clamp is reached without a 200-character text.
  TPasswordAnalysis strong;
  strong.Length = 200;
  strong.Symbols = 200;
  EXPECT_EQ(PasswordScore(strong), 99);  // raw score clamped at 500
}

TEST(PasswordStrengthTest, ReverseTextKeepsCharactersWhole) {
  EXPECT_EQ(ReverseText("abc"), "cba");
  // "ü" and "ß" are two bytes each and move as whole characters, so the reversed UTF-8 stays
  // valid.
  EXPECT_EQ(ReverseText("Grüße"), "eßürG");
  EXPECT_EQ(ReverseText(""), "");
}

}  // namespace
}  // namespace sv
