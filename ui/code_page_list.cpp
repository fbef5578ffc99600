/*
 * Offers the code pages of a fixed table that this system can actually decode. IsValidCodePage
 * maps a number to a charset with CodePageCharset and asks iconv for a converter from it to UTF-8.
 * GetCodePageList keeps the table entries that pass, labels and sorts them, and can put an entry 0
 * in front.
 */
#include "ui/code_page_list.h"

#include <iconv.h>

#include <algorithm>

#include "foundation/unicode.h"
#include "ui/text_file_decoding.h"

namespace sv {

namespace {

// The code pages a text file of the suite's users may be in, with the
// descriptions Windows gives them.
struct TKnownCodePage {
  int Number;
  const char* Name;
};
// Kept in numeric order; the order the user sees comes from the sort by name in GetCodePageList.
constexpr TKnownCodePage kKnownCodePages[] = {
    {437, "OEM - United States"},
    {737, "OEM - Greek 437G"},
    {775, "OEM - Baltic"},
    {850, "OEM - Multilingual Latin I"},
    {852, "OEM - Latin II"},
    {855, "OEM - Cyrillic"},
    {857, "OEM - Turkish"},
    {858, "OEM - Multilingual Latin I + Euro"},
    {860, "OEM - Portuguese"},
    {861, "OEM - Icelandic"},
    {862, "OEM - Hebrew"},
    {863, "OEM - Canadian French"},
    {865, "OEM - Nordic"},
    {866, "OEM - Russian"},
    {869, "OEM - Modern Greek"},
    {874, "ANSI/OEM - Thai"},
    {932, "ANSI/OEM - Japanese Shift-JIS"},
    {936, "ANSI/OEM - Simplified Chinese GBK"},
    {949, "ANSI/OEM - Korean"},
    {950, "ANSI/OEM - Traditional Chinese Big5"},
    {1200, "Unicode UTF-16LE"},
    {1201, "Unicode UTF-16BE"},
    {1250, "ANSI - Central Europe"},
    {1251, "ANSI - Cyrillic"},
    {1252, "ANSI - Latin I"},
    {1253, "ANSI - Greek"},
    {1254, "ANSI - Turkish"},
    {1255, "ANSI - Hebrew"},
    {1256, "ANSI - Arabic"},
    {1257, "ANSI - Baltic"},
    {1258, "ANSI/OEM - Viet Nam"},
    {20866, "Russian - KOI8-R"},
    {21866, "Ukrainian - KOI8-U"},
    {28591, "ISO 8859-1 Latin I"},
    {28592, "ISO 8859-2 Central Europe"},
    {28595, "ISO 8859-5 Cyrillic"},
    {28597, "ISO 8859-7 Greek"},
    {28599, "ISO 8859-9 Latin 5"},
    {28605, "ISO 8859-15 Latin 9"},
    {65001, "Unicode UTF-8"},
};

}  // namespace

bool IsValidCodePage(int code_page) {
  const std::string charset = CodePageCharset(code_page);
  if (charset.empty()) return false;
  // The converter is opened only as a test and closed at once; iconv_open reports an unknown
  // charset with (iconv_t)-1.
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

bool GetCodePageList(std::vector<TCodePageEntry>& list, const std::string& first_text) {
  std::vector<TCodePageEntry> pages;
  // Each label is the description plus the number, e.g. 1252 gives "ANSI - Latin I - (1252)".
  for (const TKnownCodePage& page : kKnownCodePages)
    if (IsValidCodePage(page.Number))
      pages.push_back({page.Number, std::string(page.Name) + " - (" +
                                        std::to_string(page.Number) + ")"});
  if (pages.empty()) return false;
  std::sort(pages.begin(), pages.end(), [](const TCodePageEntry& a, const TCodePageEntry& b) {
    return CompareText(a.Name, b.Name) < 0;
  });
  // Inserted after sorting so entry 0 stays first whatever its text; `list` is only replaced here,
  // after the early false return.
  if (!first_text.empty()) pages.insert(pages.begin(), {0, first_text});
  list = std::move(pages);
  return true;
}

}  // namespace sv
