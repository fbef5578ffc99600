/*
 * Rates a password: AnalyzePassword decodes the UTF-8 text into code points without blanks and
 * counts classes, same-class neighbours, repeated characters and three-character runs from fixed
 * letter, digit and symbol rows. PasswordScore weighs these counts into a score clamped to 0..500
 * and maps it onto a curve that ends up between 0 and 99. GetPasswordStrength chains the two, and
 * ReverseText reverses text by code points.
 */
#include "foundation/password_strength.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/unicode.h"

namespace sv {

namespace {

enum CharClass { kUpper, kLower, kDigit, kSymbol };

// Only ASCII letters and digits get their own class. Every other code point, including non-ASCII
// letters, counts as a symbol.
CharClass ClassOf(char32_t c) {
  if (c >= U'A' && c <= U'Z') return kUpper;
  if (c >= U'a' && c <= U'z') return kLower;
  if (c >= U'0' && c <= U'9') return kDigit;
  return kSymbol;
}

std::u32string Decode(std::string_view s, bool drop_blanks) {
  std::u32string out;
  for (size_t pos = 0; pos < s.size();) {
    const char32_t c = NextCodePoint(s, pos);
    if (!(drop_blanks && c == U' ')) out.push_back(c);
  }
  return out;
}

// The three-character windows of `row` found in `s` forwards or, failing
// that, backwards.
int32_t CountSequences(const std::u32string& s, std::u32string_view row) {
  // Each window counts at most once, whether it is found forwards or backwards: "xyz12" and "zyx"
  // both give 1 for the letter row.
  int32_t found = 0;
  for (size_t i = 0; i + 3 <= row.size(); ++i) {
    std::u32string window(row.substr(i, 3));
    std::u32string reversed(window.rbegin(), window.rend());
    if (s.find(window) != std::u32string::npos || s.find(reversed) != std::u32string::npos) ++found;
  }
  return found;
}

}  // namespace

TPasswordAnalysis AnalyzePassword(std::string_view Pwd) {
  TPasswordAnalysis a;
  const std::u32string s = Decode(Pwd, true);
  const int32_t n = static_cast<int32_t>(s.size());
  a.Length = n;
  int32_t* counts[] = {&a.Upper, &a.Lower, &a.Digits, &a.Symbols};
  int32_t* consec[] = {&a.ConsecUpper, &a.ConsecLower, &a.ConsecDigits, &a.ConsecSymbols};
  // ConsecAll counts every same-class neighbour pair. Middle counts digits and symbols that are
  // neither first nor last.
  for (int32_t i = 0; i < n; ++i) {
    const CharClass c = ClassOf(s[i]);
    if (i > 0 && ClassOf(s[i - 1]) == c) {
      ++*consec[c];
      ++a.ConsecAll;
    }
    ++*counts[c];
    if ((c == kDigit || c == kSymbol) && i > 0 && i < n - 1) ++a.Middle;
  }

  // Repeated characters weigh more the closer they stand; the increment is
  // spread over the unique characters after every repeated one.
  for (int32_t i = 0; i < n; ++i) {
    bool repeated = false;
    for (int32_t j = 0; j < n; ++j) {
      if (j == i || s[j] != s[i]) continue;
      repeated = true;
      a.RepeatIncrement += static_cast<double>(n) / std::abs(j - i);
    }
    if (!repeated) continue;
    ++a.Repeats;
    a.Unique = n - a.Repeats;
    a.RepeatIncrement = a.Unique != 0 ? std::ceil(a.RepeatIncrement / a.Unique)
                                      : std::ceil(a.RepeatIncrement);
  }

  // ASCII is lowered so that sequences match regardless of case.
  std::u32string lower = s;
  for (char32_t& c : lower)
    if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
  a.SeqLetters = CountSequences(lower, U"abcdefghijklmnopqrstuvwxyz");
  a.SeqDigits = CountSequences(lower, U"0123456789");
  a.SeqSymbols = CountSequences(lower, U"!@#$%^&+-/*=?()[]{}~");
  a.SeqAll = a.SeqLetters + a.SeqDigits + a.SeqSymbols;

  const int32_t letters = a.Upper + a.Lower;
  // A password with only letters or only digits carries its length as a penalty.
  if (letters > 0 && a.Digits == 0 && a.Symbols == 0) a.LettersOnly = n;
  if (a.Digits > 0 && letters == 0 && a.Symbols == 0) a.DigitsOnly = n;
  // Requirements counts length ≥ 8 and each class present, from 0 to 5.
  a.Requirements = (n >= 8 ? 1 : 0) + (a.Upper > 0) + (a.Lower > 0) + (a.Digits > 0) +
                   (a.Symbols > 0);
  return a;
}

int PasswordScore(const TPasswordAnalysis& a) {
  const int32_t n = a.Length;
  int64_t score = 4 * int64_t{n};
  if (a.Upper > 0 && a.Upper < n) score += 2 * (n - a.Upper);
  if (a.Lower > 0 && a.Lower < n) score += 2 * (n - a.Lower);
  if (a.Digits > 0 && a.Digits < n) score += 4 * a.Digits;
  score += 6 * a.Symbols;
  if (a.DigitsOnly == 0) score += 2 * a.Middle;
  if (a.Requirements >= 4) score += 2 * a.Requirements;
  score -= a.LettersOnly + a.DigitsOnly + static_cast<int64_t>(std::trunc(a.RepeatIncrement)) +
           2 * (a.ConsecUpper + a.ConsecLower + a.ConsecDigits) +
           3 * (a.SeqLetters + a.SeqDigits + a.SeqSymbols);
  // After clamping, score 0 maps to about -0.7, which rounds to -1 and is raised to 0. Score 500
  // maps to about 99.3, so 99 is the highest result.
  score = std::clamp<int64_t>(score, 0, 500);
  const double result = (1 - std::exp(-static_cast<double>(score) / 100) / 0.993) * 100;
  return std::max(0, static_cast<int>(std::lround(result)));
}

int GetPasswordStrength(std::string_view Pwd) { return PasswordScore(AnalyzePassword(Pwd)); }

std::string ReverseText(std::string_view Text) {
  // Reversal works on code points, so a multi-byte character stays intact. Blanks are kept here.
  const std::u32string s = Decode(Text, false);
  std::string out;
  for (auto it = s.rbegin(); it != s.rend(); ++it) AppendUtf8(out, *it);
  return out;
}

}  // namespace sv
