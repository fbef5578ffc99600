// History lists: the texts a field remembers, most recent first.
// THistoryList holds at most MaxLen entries (1..100, 15 at first), compares
// them ignoring case, numbers them for a menu ("1 text" .. "F text", "10
// text", ...) and keeps itself in an INI section as History0, History1, ...
// (an entry of one blank is stored as "?"). The ListUtils routines do the
// same for any list with a free key prefix and at most 50 entries by
// default. MoveEntries is the reordering of the list editor. All Qt-free.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sv {

class TMemIniFile;

inline constexpr int HistoryMaxDefault = 50;

class THistoryList {
 public:
  const std::vector<std::string>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  int MaxLen() const { return max_len_; }
  // Values outside 1..100 are ignored; surplus entries drop off the end.
  void SetMaxLen(int value);

  // Ignored for an empty text; the entry equal to it (ignoring case) goes,
  // the text comes first, the oldest entry drops beyond MaxLen.
  void AddString(std::string_view s);
  void RemString(std::string_view s);
  void ClearAll() { items_.clear(); }
  // The first min(MaxLen, count) entries of `list`.
  void AssignList(const std::vector<std::string>& list);
  // -1 when absent.
  int IndexOf(std::string_view s) const;

  void SaveToIni(TMemIniFile& ini, std::string_view section, bool erase) const;
  void SaveToIni(const std::string& ini_name, std::string_view section, bool erase) const;
  void LoadFromIni(const TMemIniFile& ini, std::string_view section);
  void LoadFromIni(const std::string& ini_name, std::string_view section);

  // The menu captions: "%1x %s" for the first 15 entries, "%2x %s" after
  // them (upper-case hex numbers from 1); without hot keys "&" is doubled.
  std::vector<std::string> MenuCaptions(bool show_hot_keys) const;
  // The entry index of a menu caption (its leading hex number - 1, a "&"
  // dropped); -1 for a caption without a number.
  static int MenuCaptionIndex(std::string_view caption);

 private:
  std::vector<std::string> items_;
  int max_len_ = 15;
};

// Inserts Text at the top, or moves its entry there with Text's spelling;
// the last entry drops when the list is full. Ignored for an empty Text.
void AddToHistoryList(std::vector<std::string>& list, std::string_view text,
                      int max_count = HistoryMaxDefault);
void RemoveFromHistory(std::vector<std::string>& list, std::string_view text);
// Nothing when the section does not exist; else the list is replaced by
// the keys Prefix0 .. Prefix<max-1> (empty and repeated values skipped; with
// quote_exchange "#" reads as a double quote). An empty prefix is "History".
void ReadHistoryList(const TMemIniFile& ini, std::string_view section, std::string_view prefix,
                     std::vector<std::string>& list, int max_count = HistoryMaxDefault,
                     bool quote_exchange = false);
void WriteHistoryList(TMemIniFile& ini, std::string_view section, std::string_view prefix,
                      bool erase, const std::vector<std::string>& list,
                      int max_count = HistoryMaxDefault, bool quote_exchange = false);

// Moves the selected entries one place up (or down) unless they belong to
// the block already at that end; entries and selection move together.
// Returns the index that gets the focus (-1 when nothing is selected).
int MoveEntries(std::vector<std::string>& items, std::vector<bool>& selected, bool up);

}  // namespace sv
