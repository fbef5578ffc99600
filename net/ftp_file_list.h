// The entries of a remote folder as the FTP client hands them out: a file
// list (every entry that is not a folder) and a folder list (folders without
// "." and ".."), each an unsorted list of names with their listing data,
// looked up case-sensitively.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/date_time.h"

namespace sv {

struct TFtpFileInfo {
  std::string FFileName;            // the name as the server lists it
  int64_t FSize = 0;
  TDateTime FModifiedDate = 0;      // local time; 0 when the listing gave none
  TDateTime FModifiedDateGMT = 0;   // UTC; 0 when the listing gave none
};

class TFtpEntryList {
 public:
  void Clear() { entries_.clear(); }
  void Add(const std::string& name, const TFtpFileInfo& info) { entries_.push_back({name, info}); }
  int Count() const { return static_cast<int>(entries_.size()); }
  // Index of `name` (exact), -1 when absent.
  int IndexOf(const std::string& name) const;
  const std::string& Names(int index) const { return entries_[static_cast<size_t>(index)].Name; }
  const TFtpFileInfo& Objects(int index) const { return entries_[static_cast<size_t>(index)].Info; }
  // Indices in byte-wise name order and the names in that order: a walk
  // goes through a folder the same way whatever order the server listed.
  std::vector<int> NameOrder() const;
  std::vector<std::string> SortedNames() const;

 private:
  struct TEntry {
    std::string Name;
    TFtpFileInfo Info;
  };
  std::vector<TEntry> entries_;
};

class TFileList : public TFtpEntryList {};
class TDirectoryList : public TFtpEntryList {};

inline int TFtpEntryList::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Name == name) return static_cast<int>(i);
  return -1;
}

inline std::vector<int> TFtpEntryList::NameOrder() const {
  std::vector<int> order(entries_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return Names(a) < Names(b); });
  return order;
}

inline std::vector<std::string> TFtpEntryList::SortedNames() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const TEntry& e : entries_) names.push_back(e.Name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace sv
