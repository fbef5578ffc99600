// Text encodings and case folding. The core holds every text as UTF-8 in a
// std::string; these routines convert at the edges (UTF-16LE files and name
// fields, Windows-1252 texts of old files) and give the letters a case.
//
// Decoding never fails: an invalid UTF-8 or UTF-16 sequence becomes U+FFFD,
// one replacement per bad unit, so nothing before or after it is lost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sv {

constexpr char32_t kReplacementChar = 0xFFFD;

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). The empty text is valid.
bool IsValidUtf8(std::string_view s);

// Decodes the code point that starts at byte `pos` and moves `pos` past it.
// An invalid sequence yields kReplacementChar and skips one byte. `pos` must
// be below s.size().
char32_t NextCodePoint(std::string_view s, size_t& pos);

// Appends the UTF-8 form of `c`; surrogates and values above U+10FFFF are
// written as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);
std::string CodePointToUtf8(char32_t c);

// Number of code points ("characters") of a UTF-8 text.
size_t Utf8Length(std::string_view s);
// Byte offset of code point number `index` (0-based); s.size() when the text
// has fewer code points.
size_t Utf8Offset(std::string_view s, size_t index);
// Up to `count` code points starting at code point `start` (0-based).
std::string Utf8Substr(std::string_view s, size_t start, size_t count = std::string::npos);

std::u16string Utf8ToUtf16(std::string_view s);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);

// UTF-16LE byte sequences (as stored in files and name fields). An odd last
// byte is decoded as U+FFFD. No byte-order mark is added or expected.
std::string Utf16LeToUtf8(std::string_view bytes);
std::string Utf8ToUtf16Le(std::string_view s);

// Windows-1252 (the undefined bytes 81, 8D, 8F, 90, 9D map to the C1 control
// code points of the same value, as Windows does).
std::string Windows1252ToUtf8(std::string_view bytes);
// Characters without a Windows-1252 byte become `replacement`.
std::string Utf8ToWindows1252(std::string_view s, char replacement = '?');

// Text bytes without a byte-order mark: UTF-8 when they decode as such, else
// Windows-1252.
std::string DecodeTextBytes(std::string_view bytes);

// Simple (one-to-one) case mapping of a code point. Covers ASCII, Latin-1,
// Latin Extended-A, the regular pairs of Latin Extended-B (Romanian Ș/Ț
// among them), Latin Extended Additional (Vietnamese), Greek, Cyrillic,
// Armenian and full-width Latin; other code points map to themselves.
char32_t UnicodeToUpper(char32_t c);
char32_t UnicodeToLower(char32_t c);
// The form two letters share when they are equal ignoring case.
char32_t UnicodeFold(char32_t c);
// The folded form of a whole UTF-8 text: two texts are equal ignoring case
// exactly when their folded forms are equal byte for byte (usable as a map
// key). Invalid bytes become U+FFFD.
std::string FoldCase(std::string_view s);

// Case conversion of a whole UTF-8 text (invalid bytes become U+FFFD).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Case conversion of 'a'..'z' / 'A'..'Z' only; every other byte unchanged.
std::string AsciiUpperCase(std::string_view s);
std::string AsciiLowerCase(std::string_view s);

// Case-insensitive comparison by folded code points: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Case-sensitive comparison by code point order (equal to byte order).
int CompareStr(std::string_view a, std::string_view b);

// The same routines under the names some callers know them by.
inline std::string AnsiUpperCase(std::string_view s) { return UpperCase(s); }
inline std::string AnsiLowerCase(std::string_view s) { return LowerCase(s); }
inline int AnsiCompareText(std::string_view a, std::string_view b) { return CompareText(a, b); }
inline bool AnsiSameText(std::string_view a, std::string_view b) { return SameText(a, b); }

}  // namespace sv
