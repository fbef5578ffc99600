/*
 * Provides UTF-8 string helpers: case-insensitive search and replace, trimming and character
 * removal, integer parsing, separated-list splitting with quoting, environment token expansion,
 * count texts and a byte-wise record sort. Case-insensitive work goes through Fold, which decodes
 * text into folded code points with the byte offset of each, so matches are compared as code
 * points but reported and cut at byte positions of the original text. TextPosEx, FindNonDigit and
 * NextDelimitedToken use 1-based positions with 0 for not found, while internal helpers use
 * 0-based offsets and npos. The Take functions consume their item from the front of a string
 * passed by reference.
 */
#include "foundation/string_utils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/format.h"
#include "foundation/unicode.h"

namespace sv {

namespace {

// Folded code points of a text with the byte offset each one starts at.
struct Folded {
  // Parallel to offsets: cps[i] starts at byte offsets[i] of the source text.
  std::vector<char32_t> cps;
  std::vector<size_t> offsets;
};

Folded Fold(std::string_view s) {
  Folded f;
  f.cps.reserve(s.size());
  f.offsets.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    f.offsets.push_back(pos);
    // NextCodePoint moves pos past the decoded code point, so the next offset is where the next
    // one starts.
    f.cps.push_back(UnicodeFold(NextCodePoint(s, pos)));
  }
  return f;
}

// Byte offset of the first case-insensitive match of `sub` in `s` at or
// after byte `from`; npos when none.
size_t FindText(std::string_view sub, std::string_view s, size_t from) {
  if (sub.empty() || from >= s.size()) return std::string_view::npos;
  const Folded needle = Fold(sub);
  const Folded hay = Fold(s);
  const size_t n = needle.cps.size();
  for (size_t i = 0; i + n <= hay.cps.size(); ++i) {
    // from is a byte offset, compared against code point starts, so a match beginning at or after
    // from qualifies.
    if (hay.offsets[i] < from) continue;
    if (std::equal(needle.cps.begin(), needle.cps.end(), hay.cps.begin() + static_cast<long>(i)))
      return hay.offsets[i];
  }
  return std::string_view::npos;
}

std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) out.push_back(NextCodePoint(s, pos));
  return out;
}

template <typename Keep>
std::string Filter(std::string_view s, Keep keep) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t start = pos;
    const char32_t c = NextCodePoint(s, pos);
    // start..pos spans the original bytes of c, so kept characters are copied unchanged rather
    // than re-encoded.
    if (keep(c)) out.append(s.substr(start, pos - start));
  }
  return out;
}

// Bytes up to 0x20 (space and control bytes) count as whitespace; the unsigned cast keeps UTF-8
// bytes of 0x80 and above out of it.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

size_t FindChar(std::string_view s, char32_t c, size_t from = 0) {
  // ASCII is searched as a single byte, others as their UTF-8 byte sequence.
  if (c < 0x80) return s.find(static_cast<char>(c), from);
  return s.find(CodePointToUtf8(c), from);
}

size_t CharLen(char32_t c) { return c < 0x80 ? 1 : CodePointToUtf8(c).size(); }

}  // namespace

// ---- Search and test ---------------------------------------------------------

size_t TextPos(std::string_view sub_str, std::string_view s) { return TextPosEx(sub_str, s, 1); }

size_t TextPosEx(std::string_view sub_str, std::string_view s, size_t offset) {
  if (offset < 1) offset = 1;
  // Converts the 1-based offset to 0-based and the found byte index back to 1-based, e.g.
  // TextPosEx("b", "aBc", 1) finds byte 1 and returns 2.
  const size_t at = FindText(sub_str, s, offset - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

bool ContainsAnyChar(std::string_view s, std::string_view chars) {
  size_t pos = 0;
  while (pos < chars.size()) {
    const size_t start = pos;
    NextCodePoint(chars, pos);
    // Each code point of chars is tested as a case-insensitive substring of s.
    if (TextPos(chars.substr(start, pos - start), s) > 0) return true;
  }
  return false;
}

int CountSubStr(std::string_view sub_str, std::string_view s) {
  if (sub_str.empty() || s.empty()) return 0;
  int count = 0;
  size_t from = Utf8Offset(s, 1);  // never counts a match at the first character
  while (from < s.size()) {
    // Case-sensitive byte search; after a match the scan moves on by one character only, so
    // overlapping matches count, e.g. "aa" in "xaaa" gives 2.
    const size_t at = s.find(sub_str, from);
    if (at == std::string_view::npos) break;
    ++count;
    from = at + Utf8Offset(s.substr(at), 1);
  }
  return count;
}

bool IsDigitChar(char32_t c) { return c >= '0' && c <= '9'; }

// start and the result are 1-based; returns 0 when every byte from start on is an ASCII digit.
size_t FindNonDigit(std::string_view s, size_t start) {
  if (start < 1) start = 1;
  for (size_t i = start - 1; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return i + 1;
  return 0;
}

bool IsAbbrevOf(std::string_view s, std::string_view key) {
  // Only s is lowercased, so key must be lowercase to match; an empty s is a prefix of every key,
  // e.g. "Ver" matches "version".
  const std::vector<char32_t> a = CodePoints(LowerCase(s));
  const std::vector<char32_t> k = CodePoints(key);
  if (a.size() > k.size()) return false;
  return std::equal(a.begin(), a.end(), k.begin());
}

// On a match the "key:" prefix is removed and s keeps only the value, e.g. "ver:3" becomes "3"; on
// a mismatch s is left untouched.
bool MatchOptionKey(std::string& s, std::string_view key) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos) return false;
  if (!IsAbbrevOf(std::string_view(s).substr(0, colon), key)) return false;
  s.erase(0, colon + 1);
  return true;
}

bool StartsText(std::string_view prefix, std::string_view s) {
  const Folded p = Fold(prefix);
  const Folded t = Fold(s);
  // An empty prefix always matches.
  return p.cps.size() <= t.cps.size() && std::equal(p.cps.begin(), p.cps.end(), t.cps.begin());
}

bool EndsText(std::string_view suffix, std::string_view s) {
  const Folded p = Fold(suffix);
  const Folded t = Fold(s);
  return p.cps.size() <= t.cps.size() && std::equal(p.cps.rbegin(), p.cps.rend(), t.cps.rbegin());
}

bool ContainsText(std::string_view s, std::string_view sub_str) {
  return TextPos(sub_str, s) > 0;
}

std::string ReplaceText(std::string_view s, std::string_view old_text, std::string_view new_text) {
  if (old_text.empty()) return std::string(s);
  const Folded needle = Fold(old_text);
  const Folded hay = Fold(s);
  const size_t n = needle.cps.size();
  std::string out;
  // Unmatched text is copied from s, not from the folded form, so its original case is kept.
  size_t copied = 0;  // bytes of s already handled
  size_t i = 0;
  while (i + n <= hay.cps.size()) {
    if (std::equal(needle.cps.begin(), needle.cps.end(), hay.cps.begin() + static_cast<long>(i))) {
      out.append(s.substr(copied, hay.offsets[i] - copied));
      out.append(new_text);
      // Matches do not overlap: the scan resumes right after the replaced code points.
      i += n;
      // When the match ends the text, offsets has no entry at i, so the end of s is used.
      copied = i < hay.offsets.size() ? hay.offsets[i] : s.size();
    } else {
      ++i;
    }
  }
  out.append(s.substr(copied));
  return out;
}

std::string ReplaceStr(std::string_view s, std::string_view old_text, std::string_view new_text) {
  if (old_text.empty()) return std::string(s);
  std::string out;
  size_t from = 0;
  while (true) {
    // Case-sensitive, byte-wise and non-overlapping, scanning left to right.
    const size_t at = s.find(old_text, from);
    if (at == std::string_view::npos) break;
    out.append(s.substr(from, at - from));
    out.append(new_text);
    from = at + old_text.size();
  }
  out.append(s.substr(from));
  return out;
}

// ---- Changing characters -------------------------------------------------------

std::string CapitalizeFirst(std::string_view s) {
  std::string out(s);
  // Only an ASCII a..z first byte changes; any other first character is kept as is.
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 32);
  return out;
}

std::string ChangeCase(std::string_view s, TTextChange change) {
  switch (change) {
    case tcLower: return LowerCase(s);
    case tcUpper: return UpperCase(s);
    default: return std::string(s);
  }
}

std::string Spaces(int n) { return n <= 0 ? std::string() : std::string(static_cast<size_t>(n), ' '); }

std::string PadRight(std::string_view s, int n) {
  const size_t len = Utf8Length(s);
  std::string out(s);
  // Pads up to n characters as counted by Utf8Length, not bytes; text already at least n long is
  // returned unchanged.
  if (n > 0 && len < static_cast<size_t>(n)) out.append(static_cast<size_t>(n) - len, ' ');
  return out;
}

std::string RepeatChar(char32_t c, uint8_t n) {
  const std::string one = CodePointToUtf8(c);
  std::string out;
  out.reserve(one.size() * n);
  for (int i = 0; i < n; ++i) out += one;
  return out;
}

std::string RemoveSpaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

std::string RemoveControlChars(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 32) out += c;
  return out;
}

std::string MakeSingleLine(std::string_view s, char32_t c) {
  // Each CR becomes c, then LF and the other control bytes are dropped, e.g. "a\r\nb" with a space
  // gives "a b".
  const std::string replaced = ReplaceChar(s, '\r', c);
  return RemoveControlChars(replaced);
}

std::string ReplaceChar(std::string_view s, char32_t old_char, char32_t new_char) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t start = pos;
    const char32_t c = NextCodePoint(s, pos);
    if (c == old_char) AppendUtf8(out, new_char);
    else out.append(s.substr(start, pos - start));
  }
  return out;
}

std::string RemoveChar(std::string_view s, char32_t c) {
  return Filter(s, [c](char32_t x) { return x != c; });
}

std::string RemoveChars(std::string_view s, std::string_view chars) {
  const std::vector<char32_t> list = CodePoints(chars);
  return Filter(s, [&list](char32_t x) { return std::find(list.begin(), list.end(), x) == list.end(); });
}

std::string TrimLeftChar(std::string_view s, char32_t c) {
  const std::string one = CodePointToUtf8(c);
  size_t pos = 0;
  while (s.substr(pos, one.size()) == one) pos += one.size();
  return std::string(s.substr(pos));
}

std::string TrimRightChar(std::string_view s, char32_t c) {
  const std::string one = CodePointToUtf8(c);
  size_t end = s.size();
  while (end >= one.size() && s.substr(end - one.size(), one.size()) == one) end -= one.size();
  return std::string(s.substr(0, end));
}

std::string CutBeforeChar(std::string_view s, char32_t c) {
  const size_t at = FindChar(s, c);
  // Keeps c itself and everything after its first occurrence; empty when c is absent.
  return at == std::string_view::npos ? std::string() : std::string(s.substr(at));
}

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsTrimmed(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsTrimmed(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string_view TrimView(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsTrimmed(s[b])) ++b;
  while (e > b && IsTrimmed(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string InsertDigitGroups(std::string_view text, char32_t sep, bool fraction_only) {
  // The sign is checked only after trimming, and trimmed keeps it for the early return.
  std::string s = Trim(text);
  if (s.empty() || sep == 0) return s;
  const std::string sep_text = CodePointToUtf8(sep);
  const std::string trimmed = s;
  const bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  const std::string& dec = TFormatSettings::Current().DecimalSeparator;
  const size_t dec_at = dec.empty() ? std::string::npos : s.find(dec);
  // With fraction_only and no decimal separator, nothing is grouped.
  if (dec_at == std::string::npos && fraction_only) return trimmed;

  size_t int_end;     // end of the integer part
  size_t frac_begin;  // start of the fraction digits
  size_t frac_end;    // end of the fraction digits
  if (dec_at != std::string::npos) {
    int_end = dec_at;
    frac_begin = dec_at + dec.size();
    // FindNonDigit is 1-based, so frac_begin + 1 starts at the first fraction byte and e - 1
    // converts back to a 0-based end.
    const size_t e = FindNonDigit(s, frac_begin + 1);
    frac_end = e == 0 ? s.size() : e - 1;
  } else {
    const size_t e = FindNonDigit(s, 1);
    int_end = e == 0 ? s.size() : e - 1;
    // Without a decimal separator the fraction is empty and any text after the digits is appended
    // verbatim below.
    frac_begin = frac_end = int_end;
  }

  std::string out;
  const std::string_view int_part = std::string_view(s).substr(0, int_end);
  if (fraction_only) {
    out.append(int_part);
  } else {
    for (size_t i = 0; i < int_part.size(); ++i) {
      // Integer digits are grouped from the right, e.g. "1234567" gives "1,234,567".
      if (i > 0 && (int_part.size() - i) % 3 == 0) out += sep_text;
      out += int_part[i];
    }
  }
  out.append(s, int_end, frac_begin - int_end);  // the decimal separator
  const std::string_view frac = std::string_view(s).substr(frac_begin, frac_end - frac_begin);
  for (size_t i = 0; i < frac.size(); ++i) {
    // Fraction digits are grouped from the left, e.g. "891234" gives "891,234".
    if (i > 0 && i % 3 == 0) out += sep_text;
    out += frac[i];
  }
  out.append(s, frac_end, std::string::npos);
  return negative ? "-" + out : out;
}

std::string EscapeChars(std::string_view s, std::string_view chars) {
  static const char kHex[] = "0123456789ABCDEF";
  std::u16string text = Utf8ToUtf16(s);
  // Works in UTF-16 units: each listed unit becomes % plus four upper-case hex digits, e.g. ','
  // becomes "%002C". Each pass runs over the previous pass's output, so a '%' in chars also
  // escapes the '%' signs written before it.
  for (char16_t c : Utf8ToUtf16(chars)) {
    std::u16string out;
    for (char16_t u : text) {
      if (u == c) {
        out += u'%';
        for (int shift = 12; shift >= 0; shift -= 4) out += static_cast<char16_t>(kHex[(u >> shift) & 15]);
      } else {
        out += u;
      }
    }
    text = std::move(out);
  }
  return Utf16ToUtf8(text);
}

std::string UnescapeChars(std::string_view s) {
  const std::u16string text = Utf8ToUtf16(s);
  std::u16string out;
  auto hex = [](char16_t c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  size_t i = 0;
  while (i < text.size()) {
    // Needs four units after the '%'; a '%' not followed by four hex digits of either case is kept
    // literally.
    if (text[i] == u'%' && i + 4 < text.size()) {
      int value = 0;
      bool ok = true;
      for (size_t k = 1; k <= 4 && ok; ++k) {
        const int h = hex(text[i + k]);
        ok = h >= 0;
        // A failed digit makes value meaningless, but ok is false and the value is discarded.
        value = value * 16 + h;
      }
      if (ok) {
        out += static_cast<char16_t>(value);
        i += 5;
        continue;
      }
    }
    out += text[i++];
  }
  return Utf16ToUtf8(out);
}

// ---- Numbers -------------------------------------------------------------------

bool TryStrToInt64(std::string_view s, int64_t& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  unsigned base = 10;
  // A sign may precede a '$' or "0x"/"0X" hex prefix; a prefix or sign with no digits after it
  // fails.
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  uint64_t v = 0;
  // A negative value may reach 2^63, so "-9223372036854775808" parses while the same digits
  // without a minus overflow.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    // Rejects the digit when v * base + d would exceed limit, before any overflow happens.
    if (v > (limit - d) / base) return false;
    v = v * base + d;
  }
  // Negation is done in unsigned arithmetic so that 2^63 maps to the minimum int64 value.
  value = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// ---- Lists -----------------------------------------------------------------------

std::string TakeItem(std::string& s, char32_t sep) {
  const size_t at = FindChar(s, sep);
  std::string item;
  if (at == std::string::npos) {
    item = std::move(s);
    s.clear();
  } else {
    item = s.substr(0, at);
    // The separator is removed with the item; without one the whole string is taken and s ends
    // empty.
    s.erase(0, at + CharLen(sep));
  }
  return item;
}

std::string FirstItem(std::string_view s, char32_t sep) {
  const size_t at = FindChar(s, sep);
  return std::string(at == std::string_view::npos ? s : s.substr(0, at));
}

std::string FirstItemTrim(std::string_view s, char32_t sep) { return Trim(FirstItem(s, sep)); }

int64_t FirstItemInt64(std::string_view s, char32_t sep, int64_t def) {
  return StrToInt64Def(FirstItemTrim(s, sep), def);
}

int64_t TakeInt64AnySep(std::string& s, std::string_view seps, bool& error, int64_t def) {
  // An empty or all-whitespace s gives def without setting error.
  s = TrimLeft(s);
  if (s.empty()) return def;
  // seps is a set of single bytes, and the first byte found splits the string.
  const size_t at = s.find_first_of(seps);
  std::string item;
  if (at == std::string::npos) {
    item = std::move(s);
    s.clear();
  } else {
    item = s.substr(0, at);
    s.erase(0, at + 1);
  }
  int64_t value;
  // The item is not trimmed on the right, so "12 ,3" fails; error is only ever set true, never
  // reset, so it can collect failures over several calls.
  if (!TryStrToInt64(item, value)) {
    error = true;
    return def;
  }
  return value;
}

int64_t TakeInt64Ex(std::string& s, char sep, bool& error, int64_t def) {
  // The one-byte view points at the parameter sep, which lives for the whole call.
  return TakeInt64AnySep(s, std::string_view(&sep, 1), error, def);
}

int64_t TakeInt64(std::string& s, char sep, int64_t def) {
  bool error = false;
  return TakeInt64Ex(s, sep, error, def);
}

std::string TakeQuotedItem(std::string& s, char32_t sep, char32_t quote) {
  s = TrimLeft(s);
  if (s.empty()) return std::string();
  const std::vector<char32_t> cps = CodePoints(s);
  // Without an opening quote the item runs to the next separator, taken untrimmed.
  if (cps[0] != quote) return TakeItem(s, sep);

  size_t i = 1;
  bool inside = true;
  for (; i < cps.size(); ++i) {
    // Each quote toggles the state, so a doubled quote leaves it unchanged and a separator inside
    // quotes does not end the item.
    if (cps[i] == quote) inside = !inside;
    else if (cps[i] == sep && !inside) break;
  }
  // Byte offset of code point i, the separator that ends the item or the end of s.
  const size_t end_byte = Utf8Offset(s, i);
  // Spaces between the closing quote and the separator are dropped.
  std::string raw = TrimRight(std::string_view(s).substr(0, end_byte));
  // Removes the item and its separator from s, e.g. "\"a,b\",c" leaves "c" and yields a,b.
  s.erase(0, i < cps.size() ? end_byte + CharLen(sep) : s.size());
  if (i <= 2) return std::string();  // '""', '"",' or '"x'

  // Dequote: the text up to the matching closing quote, doubled quotes single.
  const std::vector<char32_t> q = CodePoints(raw);
  std::string item;
  for (size_t k = 1; k < q.size(); ++k) {
    if (q[k] == quote) {
      // A doubled quote yields one quote, e.g. "\"a\"\"b\"" gives a"b.
      if (k + 1 < q.size() && q[k + 1] == quote) {
        AppendUtf8(item, quote);
        ++k;
        continue;
      }
      return item;  // closing quote: the rest is dropped
    }
    AppendUtf8(item, q[k]);
  }
  return raw;  // no closing quote: as written
}

std::string QuoteIfContains(std::string_view s, std::string_view chars) {
  if (s.empty()) return std::string();
  // An empty chars list quotes every non-empty s.
  bool quote = chars.empty();
  if (!quote) {
    const std::vector<char32_t> list = CodePoints(chars);
    size_t pos = 0;
    while (pos < s.size() && !quote) {
      const char32_t c = NextCodePoint(s, pos);
      quote = std::find(list.begin(), list.end(), c) != list.end();
    }
  }
  if (!quote) return std::string(s);
  return "\"" + ReplaceStr(s, "\"", "\"\"") + "\"";
}

std::string QuoteIfSpace(std::string_view s) { return QuoteIfContains(s, " "); }

std::string SeparatedToLines(std::string_view s, char32_t sep, char32_t quote, int& count) {
  std::string rest(s);
  std::string lines;
  count = 0;
  bool first = true;
  while (!rest.empty()) {
    const std::string item = TakeQuotedItem(rest, sep, quote);
    if (!first) lines += "\r\n";
    lines += item;
    // Every item is counted except an empty first one, e.g. ",a" gives count 1 and lines "\r\na";
    // a trailing separator adds no empty item.
    if (!(first && item.empty())) ++count;
    first = false;
  }
  return lines;
}

std::string CommaTextToLinesCount(std::string_view s, int& count) {
  return SeparatedToLines(s, ',', '"', count);
}

std::string CommaTextToLines(std::string_view s) {
  int count;
  return SeparatedToLines(s, ',', '"', count);
}

std::string SortCommaText(std::string_view s) {
  std::vector<std::string> items;
  std::string rest(s);
  while (!rest.empty()) items.push_back(TakeQuotedItem(rest, ',', '"'));
  // The sort is stable and unique keeps the first of each run, so for items SameText treats as
  // equal the one that came first in the input survives.
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  items.erase(std::unique(items.begin(), items.end(),
                          [](const std::string& a, const std::string& b) { return SameText(a, b); }),
              items.end());
  std::string out;
  for (const std::string& item : items) {
    // A comma precedes every item but the first, even when the first item is empty.
    if (!out.empty() || &item != &items.front()) out += ',';
    bool needs_quotes = item.find_first_of(" ,\"") != std::string::npos;
    for (char c : item)
      if (static_cast<unsigned char>(c) < 32) needs_quotes = true;
    out += needs_quotes ? "\"" + ReplaceStr(item, "\"", "\"\"") + "\"" : item;
  }
  return out;
}

// ---- Environment tokens -----------------------------------------------------------

std::string NextDelimitedToken(std::string_view s, char delim, size_t& pos) {
  // pos is 1-based; it is set to the 1-based position just after the closing delimiter, e.g.
  // "a%X%b" from 1 returns "%X%" and sets pos to 5.
  const size_t from = pos < 1 ? 0 : pos - 1;
  if (from >= s.size()) return std::string();
  const size_t open = s.find(delim, from);
  if (open == std::string_view::npos) return std::string();
  const size_t close = s.find(delim, open + 1);
  if (close == std::string_view::npos) return std::string();
  pos = close + 2;
  return std::string(s.substr(open, close - open + 1));
}

std::string ReplaceEnvToken(std::string_view s, std::string_view token) {
  // token includes both delimiters, which are stripped to get the variable name.
  if (token.size() < 2) return std::string(s);
  const std::string name(token.substr(1, token.size() - 2));
  if (name.empty()) return std::string(s);
  const char* value = std::getenv(name.c_str());
  // Unset or empty variables leave the token in place.
  if (!value || !*value) return std::string(s);
  // Replaces every case-insensitive occurrence of the token, not only the one found.
  return ReplaceText(s, token, value);
}

std::string ExpandEnvTokens(std::string_view s) {
  std::string result(s);
  size_t pos = 1;
  while (true) {
    // Tokens are scanned in the original s, so text inserted from a variable is never expanded
    // again.
    const std::string token = NextDelimitedToken(s, '%', pos);
    if (token.empty()) break;
    result = ReplaceEnvToken(result, token);
  }
  return result;
}

// ---- Count texts --------------------------------------------------------------------

namespace {

std::string CountFormat(std::string_view fmt, bool grouped) {
  // Swaps %u for %.0n, which is then fed the count as a double.
  return grouped ? ReplaceStr(fmt, "%u", "%.0n") : std::string(fmt);
}

}  // namespace

std::string FormatCount(std::string_view zero_text, std::string_view one_text,
                        std::string_view fmt, bool thousands, int64_t n) {
  // one_text is returned as written, with no formatting.
  if (n == 1) return std::string(one_text);
  if (n == 0 && !zero_text.empty()) return std::string(zero_text);
  // Counts up to 9999 keep the plain format even when thousands is set.
  const bool grouped = thousands && n > 9999;
  if (grouped) return Format(CountFormat(fmt, true), {static_cast<double>(n)});
  return Format(fmt, {n});
}

std::string FormatCountStr(std::string_view zero_text, std::string_view one_text,
                           std::string_view fmt, bool thousands, std::string_view s, int64_t n) {
  // Unlike FormatCount, the singular text is formatted with s.
  if (n == 1) return Format(one_text, {s});
  if (n == 0 && !zero_text.empty()) return std::string(zero_text);
  const bool grouped = thousands && n > 9999;
  if (grouped) return Format(CountFormat(fmt, true), {static_cast<double>(n), s});
  return Format(fmt, {n, s});
}

std::string CountWithNoun(std::string_view singular, std::string_view plural, int64_t n,
                          bool thousands) {
  // Only exactly 1 takes the singular; 0 and negative counts take the plural.
  if (n == 1) return "1 " + std::string(singular);
  const std::string number =
      thousands && n > 9999 ? Format("%.0n", {static_cast<double>(n)}) : std::to_string(n);
  return number + " " + std::string(plural);
}

// ---- Sorting -------------------------------------------------------------------------

namespace {

// Sorts fixed-size records in place by copying raw bytes, so records must be movable with memcpy.
// less is held by reference and must outlive the sort.
struct RecordSort {
  unsigned char* data;
  size_t size;
  const TRecordLess& less;
  std::unique_ptr<unsigned char[]> pivot;
  std::unique_ptr<unsigned char[]> swap;

  // Record i starts at byte i * size of data.
  unsigned char* At(int i) const { return data + static_cast<size_t>(i) * size; }

  void QuickSortRecords(int low, int high) {
    while (true) {
      int i = low;
      int j = high;
      // The pivot is copied out because swaps may move the record it came from.
      std::memcpy(pivot.get(), At(low + (high - low) / 2), size);
      do {
        while (less(At(i), pivot.get())) ++i;
        while (less(pivot.get(), At(j))) --j;
        // Records equal to the pivot stop both scans and are swapped too, which keeps the parts
        // balanced when many keys are equal.
        if (i <= j) {
          if (i != j) {
            std::memcpy(swap.get(), At(i), size);
            std::memcpy(At(i), At(j), size);
            std::memcpy(At(j), swap.get(), size);
          }
          ++i;
          --j;
        }
      } while (i <= j);
      // Recurse into the smaller part, loop on the larger: bounded depth.
      if (j - low < high - i) {
        if (low < j) QuickSortRecords(low, j);
        if (i >= high) return;
        low = i;
      } else {
        if (i < high) QuickSortRecords(i, high);
        if (low >= j) return;
        high = j;
      }
    }
  }
};

}  // namespace

void SortRecords(void* data, int count, size_t record_size, const TRecordLess& less) {
  // Fewer than two records, a zero record size or a null buffer leaves data unchanged.
  if (count < 2 || record_size == 0 || !data) return;
  RecordSort sort{static_cast<unsigned char*>(data), record_size, less,
                  std::make_unique<unsigned char[]>(record_size),
                  std::make_unique<unsigned char[]>(record_size)};
  // count is an int, so indices run from 0 to count - 1.
  sort.QuickSortRecords(0, count - 1);
}

std::string EscapeControlChars(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      const unsigned char d = static_cast<unsigned char>(s[++i]);
      out += "\\u00";
      out += kHex[d >> 4];
      out += kHex[d & 15];
    } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace sv
