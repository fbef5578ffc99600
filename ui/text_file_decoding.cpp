/*
 * Turns file bytes into UTF-8 for the viewer and searches the decoded text. DecodeTextFile settles
 * on a code page (byte-order mark, then UTF-8 validity, then Windows-1252) and strips that page's
 * mark. It then copies UTF-8, maps Windows-1252 directly, or converts other pages through iconv
 * under CodePageCharset's name. A failed conversion falls back to Windows-1252. SearchTextPos
 * works separately on UTF-16 code units.
 */
#include "ui/text_file_decoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "foundation/unicode.h"

namespace sv {

namespace {

// Converts with iconv; false when the bytes do not convert completely.
bool IconvToUtf8(std::string_view bytes, const std::string& charset, std::string& out) {
  // An iconv name the library does not know makes this return false, and DecodeTextFile then falls
  // back.
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // The guard closes the descriptor on every return path.
  std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);
  out.clear();
  // The copy gives iconv the mutable char pointer it wants.
  std::string in(bytes);
  char* in_ptr = in.data();
  size_t in_left = in.size();
  char buffer[4096];
  while (in_left > 0) {
    char* out_ptr = buffer;
    size_t out_left = sizeof buffer;
    const size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    // Output is appended before the error check. E2BIG only means the buffer filled, so the loop
    // continues with a fresh buffer. Any other error, such as an invalid or truncated sequence,
    // returns false.
    out.append(buffer, sizeof buffer - out_left);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
  }
  return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string WithoutZeroChars(std::string s) {
  std::erase(s, '\0');
  return s;
}

// A character counts as a letter when its upper and lower case differ.
bool IsWordUnit(char16_t c) {
  return c == u'_' || (c >= u'0' && c <= u'9') ||
         UnicodeToUpper(c) != UnicodeToLower(c);
}

}  // namespace

std::string CodePageCharset(int code_page) {
  switch (code_page) {
    case kCpAutomatic: return "";
    case kCpUtf8: return "UTF-8";
    case kCpUtf16Le: return "UTF-16LE";
    case kCpUtf16Be: return "UTF-16BE";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    default:
      // 28591..28605: ISO 8859-1 .. 8859-15.
      if (code_page > 28590 && code_page <= 28605)
        return "ISO-8859-" + std::to_string(code_page - 28590);
      // Any other number is passed through, e.g. 850 gives "CP850".
      return "CP" + std::to_string(code_page);
  }
}

TDecodedText DecodeTextFile(std::string_view bytes, int code_page) {
  static constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
  static constexpr std::string_view kBomUtf16Le = "\xFF\xFE";
  static constexpr std::string_view kBomUtf16Be = "\xFE\xFF";
  TDecodedText result;
  if (code_page == kCpAutomatic) {
    // The 3-byte UTF-8 mark is tested first.
    if (StartsWith(bytes, kBomUtf8)) code_page = kCpUtf8;
    else if (StartsWith(bytes, kBomUtf16Le)) code_page = kCpUtf16Le;
    else if (StartsWith(bytes, kBomUtf16Be)) code_page = kCpUtf16Be;
    else code_page = IsValidUtf8(bytes) ? kCpUtf8 : kCpWindows1252;
  }
  std::string_view body = bytes;
  // A mark is stripped only when it matches the page in use. A UTF-8 mark under a chosen UTF-16LE
  // is decoded as text.
  if (code_page == kCpUtf8 && StartsWith(body, kBomUtf8)) body.remove_prefix(3);
  if (code_page == kCpUtf16Le && StartsWith(body, kBomUtf16Le)) body.remove_prefix(2);
  if (code_page == kCpUtf16Be && StartsWith(body, kBomUtf16Be)) body.remove_prefix(2);
  std::string text;
  if (code_page == kCpWindows1252) {
    text = Windows1252ToUtf8(body);
  } else if (code_page == kCpUtf8 ? IsValidUtf8(body)
                                  : IconvToUtf8(body, CodePageCharset(code_page), text)) {
    if (code_page == kCpUtf8) text = std::string(body);
  } else {
    // CodePage then reports 1252, not the page that failed.
    result.Fallback = true;
    code_page = kCpWindows1252;
    text = Windows1252ToUtf8(body);
  }
  // Zeros are removed only now, because in UTF-16 input zero bytes belong to real characters.
  result.Text = WithoutZeroChars(std::move(text));
  result.CodePage = code_page;
  return result;
}

std::string EncodeTextFileUtf8Bom(std::string_view text) {
  return "\xEF\xBB\xBF" + std::string(text);
}

int SearchTextPos(std::u16string_view text, std::u16string_view pattern, int sel_start,
                  int sel_end, bool forward, bool match_case, bool whole_word) {
  const int n = static_cast<int>(text.size());
  const int m = static_cast<int>(pattern.size());
  if (n == 0 || m == 0 || m > n) return -1;
  auto fold = [match_case](char16_t c) {
    return match_case ? c : static_cast<char16_t>(UnicodeFold(c));
  };
  auto matches_at = [&](int pos) {
    for (int i = 0; i < m; ++i)
      if (fold(text[pos + i]) != fold(pattern[i])) return false;
    if (whole_word) {
      if (pos > 0 && IsWordUnit(text[pos - 1])) return false;
      if (pos + m < n && IsWordUnit(text[pos + m])) return false;
    }
    return true;
  };
  if (forward) {
    // Forward search starts at sel_end, clamped to 0. For "abcabc" with "abc" and sel_end 1 it
    // tries 1, 2 and 3 and returns 3.
    for (int pos = std::max(sel_end, 0); pos + m <= n; ++pos)
      if (matches_at(pos)) return pos;
  } else {
    // Backward search starts where a match would end at sel_start. For "abcabc" with "abc" and
    // sel_start 3 it tries 0 and returns 0.
    for (int pos = std::min(sel_start, n) - m; pos >= 0; --pos)
      if (matches_at(pos)) return pos;
  }
  return -1;
}

}  // namespace sv
