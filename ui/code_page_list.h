// The code pages the text viewer and the printing offer: every Windows code
// page whose text this system can convert (iconv knows its charset), named
// "<description> - (<number>)" and sorted by name; an optional first entry
// with the number 0 (the automatic choice by byte-order mark). Qt-free.
#pragma once

#include <string>
#include <vector>

namespace sv {

struct TCodePageEntry {
  int Number = 0;
  std::string Name;
};

// Whether iconv converts from the code page's charset (CodePageCharset).
bool IsValidCodePage(int code_page);

// Fills `list` with the supported code pages, each "name - (number)", sorted
// by name; a non-empty `first_text` comes first with the number 0. True when
// at least one code page is supported; `list` is left as it was otherwise.
bool GetCodePageList(std::vector<TCodePageEntry>& list, const std::string& first_text);

}  // namespace sv
