// How strong a password looks: the score 0..100 behind the quality bar of
// the new-password dialog. The password is first stripped of blanks; then
// characters are counted by class (letters are only A-Z and a-z, digits
// 0-9, everything else a symbol), repeated characters, runs of one class
// and three-character sequences of the alphabet, the digits and the symbol
// row "!@#$%^&+-/*=?()[]{}~" (forwards or backwards) are found, and
// PasswordScore weighs the counts into a bounded score. Qt-free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

struct TPasswordAnalysis {
  int32_t Length = 0;
  int32_t Upper = 0, Lower = 0, Digits = 0, Symbols = 0;
  // Digits and symbols that are neither the first nor the last character.
  int32_t Middle = 0;
  // 1 for a length of 8 or more, plus 1 for each class present.
  int32_t Requirements = 0;
  int32_t LettersOnly = 0;  // the length when only letters occur
  int32_t DigitsOnly = 0;   // the length when only digits occur
  int32_t Unique = 0, Repeats = 0;
  double RepeatIncrement = 0;
  // How often a character follows one of its own class.
  int32_t ConsecUpper = 0, ConsecLower = 0, ConsecDigits = 0, ConsecSymbols = 0, ConsecAll = 0;
  // Three-character sequences found (each window counts once).
  int32_t SeqLetters = 0, SeqDigits = 0, SeqSymbols = 0, SeqAll = 0;
};

TPasswordAnalysis AnalyzePassword(std::string_view Pwd);
// 0..100; a raw score of 500 or more gives 99.
int PasswordScore(const TPasswordAnalysis& a);
// PasswordScore(AnalyzePassword(Pwd)); 0 for an empty text.
int GetPasswordStrength(std::string_view Pwd);
// The characters (code points) of Text in reverse order.
std::string ReverseText(std::string_view Text);

}  // namespace sv
