/*
 * THistoryList keeps its entries newest first and never above max_len_, treating texts that differ
 * only in case as one entry. MenuCaptions and MenuCaptionIndex are inverse numberings, so a
 * clicked caption leads back to its entry. The free functions give plain vectors the same
 * insert-at-top rule and INI layout with a chosen key prefix, and MoveEntries keeps a parallel
 * selection vector in step.
 */
#include "ui/history_list.h"

#include <algorithm>
#include <cstdio>

#include "foundation/mem_ini_file.h"
#include "foundation/unicode.h"

namespace sv {

namespace {


std::string Replace(std::string s, char from, char to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

// Key("", 3) is "History3".
std::string Key(std::string_view prefix, int i) {
  return std::string(prefix.empty() ? "History" : prefix) + std::to_string(i);
}

}  // namespace

void THistoryList::SetMaxLen(int value) {
  if (value < 1 || value > 100) return;
  max_len_ = value;
  // Shrinking cuts the oldest entries at the end: 20 entries and a new maximum of 10 keep the
  // first 10.
  if (Count() > max_len_) items_.resize(max_len_);
}

int THistoryList::IndexOf(std::string_view s) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[i], s)) return i;
  return -1;
}

void THistoryList::AddString(std::string_view s) {
  if (s.empty()) return;
  // Removing the case-insensitive match first keeps one entry per text: adding "abc" to a list
  // holding "ABC" leaves a single "abc" at index 0.
  RemString(s);
  items_.insert(items_.begin(), std::string(s));
  if (Count() > max_len_) items_.resize(max_len_);
}

void THistoryList::RemString(std::string_view s) {
  const int i = IndexOf(s);
  if (i >= 0) items_.erase(items_.begin() + i);
}

void THistoryList::AssignList(const std::vector<std::string>& list) {
  items_.assign(list.begin(), list.begin() + std::min<size_t>(list.size(), max_len_));
}

void THistoryList::SaveToIni(TMemIniFile& ini, std::string_view section, bool erase) const {
  if (erase) ini.EraseSection(section);
  // LoadFromIni turns "?" back into one blank.
  for (int i = 0; i < Count(); ++i)
    ini.WriteString(section, Key("", i), items_[i] == " " ? "?" : items_[i]);
}

void THistoryList::SaveToIni(const std::string& ini_name, std::string_view section,
                             bool erase) const {
  TMemIniFile ini(ini_name);
  SaveToIni(ini, section, erase);
  ini.UpdateFile();
}

void THistoryList::LoadFromIni(const TMemIniFile& ini, std::string_view section) {
  items_.clear();
  // Exactly max_len_ keys are probed; empty values are skipped, so gaps in the numbering close up
  // and later keys are never read.
  for (int i = 0; i < max_len_; ++i) {
    const std::string value = ini.ReadString(section, Key("", i), "");
    if (!value.empty()) items_.push_back(value == "?" ? " " : value);
  }
}

void THistoryList::LoadFromIni(const std::string& ini_name, std::string_view section) {
  const TMemIniFile ini(ini_name);
  LoadFromIni(ini, section);
}

std::vector<std::string> THistoryList::MenuCaptions(bool show_hot_keys) const {
  std::vector<std::string> captions;
  for (int i = 0; i < Count(); ++i) {
    char number[16];
    // i = 0 gives "1 ", i = 14 gives "F ", i = 15 gives "10 " (16 in hex).
    std::snprintf(number, sizeof number, i < 15 ? "%1X " : "%2X ", i + 1);
    std::string entry = items_[i];
    if (!show_hot_keys) {
      std::string doubled;
      for (char c : entry) {
        doubled += c;
        // Qt reads a single "&" as a mnemonic marker; doubling shows it literally, so "R&D"
        // becomes "R&&D".
        if (c == '&') doubled += '&';
      }
      entry = doubled;
    }
    captions.push_back(number + entry);
  }
  return captions;
}

int THistoryList::MenuCaptionIndex(std::string_view caption) {
  // For "&1A text" the head is "1A" once its first "&" goes, read as hex 26, giving index 25.
  std::string head(caption.substr(0, caption.find(' ')));
  if (const size_t amp = head.find('&'); amp != std::string::npos) head.erase(amp, 1);
  if (head.empty()) return -1;
  int n = 0;
  for (char c : head) {
    const int d = c >= '0' && c <= '9' ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
    if (d < 0) return -1;
    n = n * 16 + d;
  }
  return n > 0 ? n - 1 : -1;
}

void AddToHistoryList(std::vector<std::string>& list, std::string_view text, int max_count) {
  if (text.empty()) return;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const std::string& s) { return SameText(s, text); });
  // A matching entry is moved, so nothing drops; otherwise a full list loses its last entry: max
  // 3, {a, b, c} plus "d" gives {d, a, b}, and plus "B" gives {B, a, c}. A max_count of 0 or less
  // sets no limit.
  if (it != list.end()) {
    list.erase(it);
  } else if (max_count > 0 && static_cast<int>(list.size()) >= max_count) {
    list.pop_back();
  }
  list.insert(list.begin(), std::string(text));
}

void RemoveFromHistory(std::vector<std::string>& list, std::string_view text) {
  if (text.empty()) return;
  // Unlike the adding, the match here is exact and case-sensitive.
  auto it = std::find(list.begin(), list.end(), text);
  if (it != list.end()) list.erase(it);
}

void ReadHistoryList(const TMemIniFile& ini, std::string_view section, std::string_view prefix,
                     std::vector<std::string>& list, int max_count, bool quote_exchange) {
  // A missing section leaves the list as it is, so values set before the call survive.
  if (!ini.SectionExists(section)) return;
  list.clear();
  for (int i = 0; i < max_count; ++i) {
    std::string value = ini.ReadString(section, Key(prefix, i), "");
    if (value.empty()) continue;
    if (quote_exchange) value = Replace(value, '#', '"');
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const std::string& s) { return SameText(s, value); });
    if (!known) list.push_back(value);
  }
}

void WriteHistoryList(TMemIniFile& ini, std::string_view section, std::string_view prefix,
                      bool erase, const std::vector<std::string>& list, int max_count,
                      bool quote_exchange) {
  if (erase) ini.EraseSection(section);
  const int n = std::min(max_count, static_cast<int>(list.size()));
  for (int i = 0; i < n; ++i)
    ini.WriteString(section, Key(prefix, i), quote_exchange ? Replace(list[i], '"', '#') : list[i]);
}

int MoveEntries(std::vector<std::string>& items, std::vector<bool>& selected, bool up) {
  const int n = static_cast<int>(items.size());
  if (up) {
    int block = 0;  // selected entries already at the top stay
    while (block < n && selected[block]) ++block;
    // The first selected entry after the top block has an unselected entry above it, so i - 1
    // never falls below zero. Items a b c d with b and c selected become b c a d with selection
    // {0, 1}, and 0 is returned.
    for (int i = block; i < n; ++i) {
      if (!selected[i]) continue;
      std::swap(items[i], items[i - 1]);
      selected[i] = false;
      selected[i - 1] = true;
    }
    for (int i = 0; i < n; ++i)
      if (selected[i]) return i;
  } else {
    int block = n - 1;
    while (block >= 0 && selected[block]) --block;
    for (int i = block; i >= 0; --i) {
      if (!selected[i]) continue;
      std::swap(items[i], items[i + 1]);
      selected[i] = false;
      selected[i + 1] = true;
    }
    for (int i = n - 1; i >= 0; --i)
      if (selected[i]) return i;
  }
  return -1;
}

}  // namespace sv
