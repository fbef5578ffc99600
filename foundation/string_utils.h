// The suite's small string routines: case-insensitive search, trimming and
// removing characters, separated and quoted lists, %NAME% environment tokens,
// digit grouping, count texts and an in-place sort of fixed-size records.
//
// Texts are UTF-8. Positions (results of TextPos, FindNonDigit, the Pos of
// NextDelimitedToken) are 1-based byte offsets that always fall on a
// character boundary, 0 meaning "none", so they can be used with
// std::string directly. Lengths and counts of characters (PadRight, Spaces,
// IsAbbrevOf) are counted in code points. Characters given as arguments are
// code points; a "list of characters" is a UTF-8 text whose every code point
// is one listed character. Case-insensitive routines fold Unicode letters
// (foundation/unicode.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sv {

// Case change of names, in the order the task and list settings store it.
enum TTextChange { tcNone, tcLower, tcUpper };

// ---- Search and test ---------------------------------------------------------

// Position of SubStr in S ignoring case; 0 when absent or SubStr is empty.
size_t TextPos(std::string_view sub_str, std::string_view s);
// As TextPos, searching from byte position Offset (1-based) on.
size_t TextPosEx(std::string_view sub_str, std::string_view s, size_t offset);
// True when any listed character occurs in S, letters in either case.
bool ContainsAnyChar(std::string_view s, std::string_view chars);
// Matches of SubStr in S, searching from the second character on and one
// character after each match (overlaps count): ('aa','aaa') = 2,
// ('/', '/a/b') = 1.
int CountSubStr(std::string_view sub_str, std::string_view s);
bool IsDigitChar(char32_t c);
// First position at or after Start that is not a digit; 0 when only digits
// follow or Start lies beyond the end.
size_t FindNonDigit(std::string_view s, size_t start);
inline bool IsEmptyStr(std::string_view s) { return s.empty(); }
inline bool NotEmptyStr(std::string_view s) { return !s.empty(); }
// Lower-cased S equals the first characters of Key (which callers give in
// lower case). An empty S matches every Key; an S longer than Key none.
bool IsAbbrevOf(std::string_view s, std::string_view key);
// For "key:value": when the text before the first ':' abbreviates Key, the
// key and the ':' are removed from S and the result is true; S is unchanged
// otherwise.
bool MatchOptionKey(std::string& s, std::string_view key);

bool StartsText(std::string_view prefix, std::string_view s);  // ignoring case
bool EndsText(std::string_view suffix, std::string_view s);     // ignoring case
bool ContainsText(std::string_view s, std::string_view sub_str);
// Every occurrence of Old (ignoring case) replaced by New.
std::string ReplaceText(std::string_view s, std::string_view old_text, std::string_view new_text);
// Every occurrence of Old (exact) replaced by New.
std::string ReplaceStr(std::string_view s, std::string_view old_text, std::string_view new_text);

// ---- Changing characters -------------------------------------------------------

// First character upper-cased when it is 'a'..'z'.
std::string CapitalizeFirst(std::string_view s);
std::string ChangeCase(std::string_view s, TTextChange change);
std::string Spaces(int n);
// S followed by blanks up to N characters.
std::string PadRight(std::string_view s, int n);
std::string RepeatChar(char32_t c, uint8_t n);
std::string RemoveSpaces(std::string_view s);
// Every character below #32 removed.
std::string RemoveControlChars(std::string_view s);
// Every CR replaced by C, then every remaining character below #32 removed
// (C too when it is one).
std::string MakeSingleLine(std::string_view s, char32_t c);
std::string ReplaceChar(std::string_view s, char32_t old_char, char32_t new_char);
std::string RemoveChar(std::string_view s, char32_t c);
// Every listed character removed (case-sensitive).
std::string RemoveChars(std::string_view s, std::string_view chars);
std::string TrimLeftChar(std::string_view s, char32_t c);
std::string TrimRightChar(std::string_view s, char32_t c);
// S from the first C on, C included; '' when C does not occur.
std::string CutBeforeChar(std::string_view s, char32_t c);
// Blanks and control characters (everything up to #32) removed at the ends.
std::string Trim(std::string_view s);
// The same cut as Trim, as a view into `s` (no copy).
std::string_view TrimView(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// Digit grouping of a number text with Sep (0: none) between groups of
// three; the decimal separator is the current TFormatSettings'. With
// FractionOnly only the fraction is grouped.
// ('-1234.5678', ',') = '-1,234.567,8'; ('12345 KB', ',') = '12,345 KB'.
std::string InsertDigitGroups(std::string_view s, char32_t sep, bool fraction_only);
// Each listed character replaced by '%' and its UTF-16 code as four
// upper-case hex digits, list worked in order (so a '%' listed after another
// character escapes the earlier escapes again).
std::string EscapeChars(std::string_view s, std::string_view chars);
// '%' followed by four hex digits becomes the character of that code; any
// other '%' stays.
std::string UnescapeChars(std::string_view s);
// A text made safe to stand on one line of a log: control characters (C0
// but the tab, DEL, C1) and the Unicode line and paragraph separators are
// shown as "\r", "\n" or "\x1B" / "\u2028"; everything else, invalid UTF-8
// included, stays. A file name can then neither end a log line nor forge
// the next one.
std::string EscapeControlChars(std::string_view s);

// ---- Numbers -------------------------------------------------------------------

// Leading blanks, an optional sign, then decimal digits or hex digits after
// '$' or '0x'; nothing may follow. False on overflow or anything else.
bool TryStrToInt64(std::string_view s, int64_t& value);
int64_t StrToInt64Def(std::string_view s, int64_t def);

// ---- Lists -----------------------------------------------------------------------

// The text before the first Sep, removed from S with the Sep (all of S when
// there is none). Not trimmed.
std::string TakeItem(std::string& s, char32_t sep);
std::string FirstItem(std::string_view s, char32_t sep);
std::string FirstItemTrim(std::string_view s, char32_t sep);
int64_t FirstItemInt64(std::string_view s, char32_t sep, int64_t def);
// Reads the next integer item of S up to the first character of Seps and
// removes item and separator. An item that is no integer (empty, or with a
// trailing blank) gives Def and sets Error (never clears it); an S that is
// empty after trimming gives Def and leaves Error alone.
int64_t TakeInt64AnySep(std::string& s, std::string_view seps, bool& error, int64_t def);
int64_t TakeInt64Ex(std::string& s, char sep, bool& error, int64_t def);
int64_t TakeInt64(std::string& s, char sep, int64_t def);
// The next item of a list whose items may be quoted with Quote (a doubled
// quote stands for one); the item and its Sep are removed from S.
std::string TakeQuotedItem(std::string& s, char32_t sep, char32_t quote);
// '' for an empty S; S in double quotes (inner ones doubled) when it holds a
// listed character or the list is empty; else S.
std::string QuoteIfContains(std::string_view s, std::string_view chars);
std::string QuoteIfSpace(std::string_view s);
// The items of S joined with CR LF; Count is the number of items, an empty
// first item not counted.
std::string SeparatedToLines(std::string_view s, char32_t sep, char32_t quote, int& count);
std::string CommaTextToLinesCount(std::string_view s, int& count);
std::string CommaTextToLines(std::string_view s);
// The comma list sorted ignoring case, duplicates (ignoring case) dropped,
// written back with items holding blanks, commas or quotes quoted.
std::string SortCommaText(std::string_view s);

// ---- Environment tokens -----------------------------------------------------------

// From Pos (1-based), the next text enclosed in Delim, delimiters included;
// Pos moves past the closing one. '' (Pos unchanged) when there is none.
std::string NextDelimitedToken(std::string_view s, char delim, size_t& pos);
// Every occurrence of Token (ignoring case) replaced by the value of the
// environment variable named by Token without its '%'; S unchanged when the
// variable is unset or empty.
std::string ReplaceEnvToken(std::string_view s, std::string_view token);
// Every %NAME% token with a non-empty environment value replaced.
std::string ExpandEnvTokens(std::string_view s);

// ---- Count texts --------------------------------------------------------------------

// N = 1: OneText; N = 0 and ZeroText not empty: ZeroText; otherwise Fmt
// formatted with N, thousands-grouped (every "%u" read as "%.0n") when
// Thousands is set and N > 9999. Never throws.
std::string FormatCount(std::string_view zero_text, std::string_view one_text,
                        std::string_view fmt, bool thousands, int64_t n);
// As FormatCount with a second argument S (N = 1: OneText formatted with S).
std::string FormatCountStr(std::string_view zero_text, std::string_view one_text,
                           std::string_view fmt, bool thousands, std::string_view s, int64_t n);
// "1 " + Singular, or N + " " + Plural.
std::string CountWithNoun(std::string_view singular, std::string_view plural, int64_t n,
                          bool thousands);

// ---- Sorting -------------------------------------------------------------------------

// Answers whether record A sorts before record B.
using TRecordLess = std::function<bool(const void* a, const void* b)>;
// Sorts Count records of RecordSize bytes in place (quicksort, not stable).
// Count 0 and 1 touch no record.
void SortRecords(void* data, int count, size_t record_size, const TRecordLess& less);

}  // namespace sv
