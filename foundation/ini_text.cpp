/*
 * Converts INI file bytes between UTF-8 and UTF-16 in either byte order; the big-endian forms are
 * handled by swapping byte pairs around the little-endian converters.
 */
#include "foundation/ini_text.h"

#include <utility>

#include "foundation/unicode.h"

namespace sv::ini_text {
namespace {

void SwapBytePairs(std::string& bytes) {
  // An odd trailing byte has no partner and stays where it is.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
}

}  // namespace

std::string DecodeUtf8(std::string_view bytes) {
  // Valid input is returned unchanged; otherwise it is rebuilt one code point at a time, with
  // NextCodePoint advancing pos.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  size_t pos = 0;
  while (pos < bytes.size()) AppendUtf8(out, NextCodePoint(bytes, pos));
  return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  if (!big_endian) return Utf16LeToUtf8(bytes);
  std::string swapped(bytes);
  SwapBytePairs(swapped);
  return Utf16LeToUtf8(swapped);
}

std::string Utf8ToUtf16(std::string_view text, bool big_endian) {
  std::string bytes = Utf8ToUtf16Le(text);
  if (big_endian) SwapBytePairs(bytes);
  return bytes;
}

}  // namespace sv::ini_text
