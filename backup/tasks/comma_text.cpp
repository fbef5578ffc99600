/*
 * Writes and reads comma text. An item is quoted only when it holds a blank, a control character,
 * a comma or a quote. The reader splits at commas, and at blanks outside quotes.
 */
#include "backup/tasks/comma_text.h"

namespace sv {

namespace {

// A NUL byte is not blank, so it stays part of an item.
bool IsBlank(char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; }

bool NeedsQuotes(std::string_view item) {
  for (char c : item) {
    if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') return true;
  }
  return false;
}

}  // namespace

std::string QuoteCommaItem(std::string_view item) {
  if (!NeedsQuotes(item)) return std::string(item);
  std::string out = "\"";
  for (char c : item) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string ListToCommaText(const std::vector<std::string>& items) {
  // A single empty item is written as "" so it does not read back as an empty list.
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += QuoteCommaItem(items[i]);
  }
  return out;
}

std::vector<std::string> CommaTextToList(std::string_view text) {
  std::vector<std::string> items;
  size_t p = 0;
  const size_t n = text.size();
  while (p < n && IsBlank(text[p])) ++p;
  while (p < n) {
    std::string item;
    if (text[p] == '"') {
      ++p;
      while (p < n) {
        // Inside quotes, a doubled quote yields one quote; an unclosed quote runs to the end of
        // the text.
        if (text[p] == '"') {
          if (p + 1 < n && text[p + 1] == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += text[p++];
      }
    } else {
      while (p < n && !IsBlank(text[p]) && text[p] != ',') item += text[p++];
    }
    items.push_back(std::move(item));
    while (p < n && IsBlank(text[p])) ++p;
    if (p < n && text[p] == ',') {
      ++p;
      // A trailing comma adds a final empty item: "a," reads as "a" and "".
      if (p == n) items.emplace_back();
      while (p < n && IsBlank(text[p])) ++p;
    }
  }
  return items;
}

}  // namespace sv
