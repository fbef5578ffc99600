/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, maps case for a fixed set of scripts, and
 * compares strings. DecodeSequence is the strict UTF-8 decoder; NextCodePoint wraps it so decoding
 * loops always advance and turn malformed bytes into kReplacementChar. AppendUtf8 is the encoder
 * and replaces code points it cannot write. UpperCase, LowerCase, FoldCase and CompareText apply
 * the single-code-point case functions in sequence.
 */
#include "foundation/unicode.h"

#include <cstdint>

namespace sv {

namespace {

// Length of the well-formed sequence starting at s[pos] and its code point,
// or 0 when the bytes there do not form one.
size_t DecodeSequence(std::string_view s, size_t pos, char32_t& cp) {
  // Reads s[pos] unchecked, so callers must pass pos < s.size().
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  char32_t value;
  char32_t min;
  // C0 and C1 leads could only start overlong ASCII and F5 and above would exceed U+10FFFF, so
  // they fall to the rejecting branch.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2; value = b0 & 0x1F; min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3; value = b0 & 0x0F; min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4; value = b0 & 0x07; min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is malformed.
  if (pos + len > s.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    value = (value << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 gives 0, below 0x800), surrogates and values above U+10FFFF.
  // Example: C3 A9 gives (3 << 6) | 0x29 = U+00E9, length 2.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  cp = value;
  return len;
}

// Code points of Windows-1252 bytes 0x80..0x9F.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool InRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }
bool IsOdd(char32_t c) { return (c & 1) != 0; }

}  // namespace

// An empty string counts as valid.
bool IsValidUtf8(std::string_view s) {
  size_t pos = 0;
  char32_t cp;
  while (pos < s.size()) {
    const size_t len = DecodeSequence(s, pos, cp);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

char32_t NextCodePoint(std::string_view s, size_t& pos) {
  char32_t cp;
  const size_t len = DecodeSequence(s, pos, cp);
  // A malformed byte is consumed alone, so decoding resumes at the next byte and each bad byte
  // yields one replacement character.
  if (len == 0) {
    ++pos;
    return kReplacementChar;
  }
  pos += len;
  return cp;
}

void AppendUtf8(std::string& out, char32_t c) {
  // Values beyond U+10FFFF and surrogates cannot be written as UTF-8 and become the replacement
  // character.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementChar;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Example: U+20AC gives 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C, the bytes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string CodePointToUtf8(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

// Each malformed byte counts as one code point, matching how NextCodePoint steps.
size_t Utf8Length(std::string_view s) {
  size_t count = 0;
  size_t pos = 0;
  while (pos < s.size()) {
    NextCodePoint(s, pos);
    ++count;
  }
  return count;
}

// An index past the end gives s.size().
size_t Utf8Offset(std::string_view s, size_t index) {
  size_t pos = 0;
  while (index > 0 && pos < s.size()) {
    NextCodePoint(s, pos);
    --index;
  }
  return pos;
}

std::string Utf8Substr(std::string_view s, size_t start, size_t count) {
  const size_t from = Utf8Offset(s, start);
  if (count == std::string::npos) return std::string(s.substr(from));
  // count is in code points from `from` and stops at the end. Example: "aéb" with start 1, count 1
  // takes bytes 1 to 3, the two bytes of é.
  const size_t to = from + Utf8Offset(s.substr(from), count);
  return std::string(s.substr(from, to - from));
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const char32_t c = NextCodePoint(s, pos);
    // U+1F600 gives v = 0xF600, high 0xD800 + 0x3D = 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
    if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    // Only a high surrogate directly followed by a low one is combined.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD there
    }
  }
  return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  std::string out = Utf16ToUtf8(units);
  // An odd trailing byte cannot form a unit and adds one replacement character.
  if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacementChar);
  return out;
}

std::string Utf8ToUtf16Le(std::string_view s) {
  const std::u16string units = Utf8ToUtf16(s);
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Only 0x80 to 0x9F differ from Latin-1; every other byte is its own code point, so any input
    // converts.
    if (b >= 0x80 && b <= 0x9F) {
      AppendUtf8(out, kCp1252High[b - 0x80]);
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

std::string Utf8ToWindows1252(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const char32_t c = NextCodePoint(s, pos);
    // ASCII and U+00A0 to U+00FF keep their byte value; other code points are searched in
    // kCp1252High and otherwise become `replacement`.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = replacement;
    for (int i = 0; i < 32; ++i) {
      if (kCp1252High[i] == c) {
        mapped = static_cast<char>(0x80 + i);
        break;
      }
    }
    out += mapped;
  }
  return out;
}

std::string DecodeTextBytes(std::string_view bytes) {
  // The choice covers the whole input: one malformed sequence makes every byte be read as
  // Windows-1252, including valid UTF-8 sequences elsewhere.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Windows1252ToUtf8(bytes);
}

// One code point maps to one, so no expansion such as ß to SS is made; ranges not listed come back
// unchanged.
char32_t UnicodeToUpper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c < 0x100) {
    if (c == 0xB5) return 0x39C;
    if (c == 0xFF) return 0x178;
    // ß (0xDF) and the division sign (0xF7) stay; 0xB5 and 0xFF map outside Latin-1.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
  }
  if (c < 0x180) {
    // In these runs capitals are even: 0x101 gives 0x100. The next line's runs are reversed: 0x13A
    // gives 0x139.
    if (InRange(c, 0x100, 0x12F) || InRange(c, 0x132, 0x137) || InRange(c, 0x14A, 0x177))
      return IsOdd(c) ? c - 1 : c;
    if (InRange(c, 0x139, 0x148) || InRange(c, 0x179, 0x17E)) return IsOdd(c) ? c : c - 1;
    if (c == 0x131) return 'I';
    if (c == 0x17F) return 'S';
    return c;
  }
  if (c < 0x250) {  // the regular pairs of Latin Extended-B
    if (InRange(c, 0x1CD, 0x1DC)) return IsOdd(c) ? c : c - 1;
    if (InRange(c, 0x1DE, 0x1EF) || InRange(c, 0x1F8, 0x21F) || InRange(c, 0x222, 0x233))
      return IsOdd(c) ? c - 1 : c;
    return c;
  }
  if (InRange(c, 0x370, 0x3FF)) {
    if (c == 0x3AC) return 0x386;
    // Example: 0x3AD - 37 = 0x388. Both sigmas reach 0x3A3: final 0x3C2 by the line below, 0x3C3
    // by subtracting 32.
    if (InRange(c, 0x3AD, 0x3AF)) return c - 37;
    if (c == 0x3C2) return 0x3A3;
    if (InRange(c, 0x3B1, 0x3CB)) return c - 32;
    if (c == 0x3CC) return 0x38C;
    if (InRange(c, 0x3CD, 0x3CE)) return c - 63;
    return c;
  }
  if (InRange(c, 0x400, 0x52F)) {
    if (InRange(c, 0x430, 0x44F)) return c - 32;
    // 0x450 to 0x45F lie 80 above their capitals 0x400 to 0x40F.
    if (InRange(c, 0x450, 0x45F)) return c - 80;
    if (InRange(c, 0x460, 0x481) || InRange(c, 0x48A, 0x4BF) || InRange(c, 0x4D0, 0x52F))
      return IsOdd(c) ? c - 1 : c;
    if (InRange(c, 0x4C1, 0x4CE)) return IsOdd(c) ? c : c - 1;
    if (c == 0x4CF) return 0x4C0;
    return c;
  }
  if (InRange(c, 0x561, 0x586)) return c - 48;  // Armenian
  if (InRange(c, 0x1E00, 0x1E95) || InRange(c, 0x1EA0, 0x1EFF)) return IsOdd(c) ? c - 1 : c;
  if (InRange(c, 0xFF41, 0xFF5A)) return c - 32;  // full-width Latin
  return c;
}

char32_t UnicodeToLower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // 0xD7 sits among the capitals but has no small form.
  if (c < 0x100) return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 32 : c;
  if (c < 0x180) {
    if (InRange(c, 0x100, 0x12F) || InRange(c, 0x132, 0x137) || InRange(c, 0x14A, 0x177))
      return IsOdd(c) ? c : c + 1;
    if (InRange(c, 0x139, 0x148) || InRange(c, 0x179, 0x17E)) return IsOdd(c) ? c + 1 : c;
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    return c;
  }
  if (c < 0x250) {
    if (InRange(c, 0x1CD, 0x1DC)) return IsOdd(c) ? c + 1 : c;
    if (InRange(c, 0x1DE, 0x1EF) || InRange(c, 0x1F8, 0x21F) || InRange(c, 0x222, 0x233))
      return IsOdd(c) ? c : c + 1;
    return c;
  }
  if (InRange(c, 0x370, 0x3FF)) {
    if (c == 0x386) return 0x3AC;
    if (InRange(c, 0x388, 0x38A)) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (InRange(c, 0x38E, 0x38F)) return c + 63;
    // 0x3A2 is unassigned, so it is not mapped onto 0x3C2.
    if (InRange(c, 0x391, 0x3AB) && c != 0x3A2) return c + 32;
    return c;
  }
  if (InRange(c, 0x400, 0x52F)) {
    if (InRange(c, 0x400, 0x40F)) return c + 80;
    if (InRange(c, 0x410, 0x42F)) return c + 32;
    if (InRange(c, 0x460, 0x481) || InRange(c, 0x48A, 0x4BF) || InRange(c, 0x4D0, 0x52F))
      return IsOdd(c) ? c : c + 1;
    if (InRange(c, 0x4C1, 0x4CE)) return IsOdd(c) ? c + 1 : c;
    if (c == 0x4C0) return 0x4CF;
    return c;
  }
  if (InRange(c, 0x531, 0x556)) return c + 48;  // Armenian
  // Capital sharp s maps to 0xDF, while UnicodeToUpper leaves 0xDF unchanged, so the pair is no
  // round trip.
  if (c == 0x1E9E) return 0xDF;
  if (InRange(c, 0x1E00, 0x1E95) || InRange(c, 0x1EA0, 0x1EFF)) return IsOdd(c) ? c : c + 1;
  if (InRange(c, 0xFF21, 0xFF3A)) return c + 32;
  return c;
}

char32_t UnicodeFold(char32_t c) { return UnicodeToLower(UnicodeToUpper(c)); }

namespace {

template <typename Map>
std::string MapCodePoints(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const auto b = static_cast<unsigned char>(s[pos]);
    // The map functions keep ASCII within ASCII, so the cast to char loses nothing.
    if (b < 0x80) {  // fast path for ASCII
      out += static_cast<char>(map(b));
      ++pos;
      continue;
    }
    // Malformed bytes come out as the replacement character, so case mapping also replaces invalid
    // UTF-8.
    AppendUtf8(out, map(NextCodePoint(s, pos)));
  }
  return out;
}

}  // namespace

std::string UpperCase(std::string_view s) { return MapCodePoints(s, UnicodeToUpper); }
std::string LowerCase(std::string_view s) { return MapCodePoints(s, UnicodeToLower); }
std::string FoldCase(std::string_view s) { return MapCodePoints(s, UnicodeFold); }

// Bytes from 0x80 up are left alone, so UTF-8 sequences stay intact.
std::string AsciiUpperCase(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return out;
}

std::string AsciiLowerCase(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  return out;
}

int CompareText(std::string_view a, std::string_view b) {
  size_t pa = 0, pb = 0;
  while (pa < a.size() && pb < b.size()) {
    // Orders by folded code point value, not by locale; malformed bytes compare as the replacement
    // character.
    const char32_t ca = UnicodeFold(NextCodePoint(a, pa));
    const char32_t cb = UnicodeFold(NextCodePoint(b, pb));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When one string is a prefix of the other after folding, the shorter sorts first.
  if (pa < a.size()) return 1;
  if (pb < b.size()) return -1;
  return 0;
}

bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

int CompareStr(std::string_view a, std::string_view b) {
  // string_view::compare orders bytes as unsigned char, so bytes 0x80 and up sort after ASCII; the
  // result is narrowed to -1, 0 or 1.
  const int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace sv
