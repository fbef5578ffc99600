/*
 * Converts between a folder's '|'-joined filter text and its list of selected file names, and
 * merges new names into the list so that it can still be stored as one text.
 */
#include "backup/tasks/selected_files_list.h"

#include <algorithm>

namespace sv {

std::vector<std::string> SplitSelectedFiles(std::string_view FilterText) {
  std::vector<std::string> names;
  size_t start = 0;
  // The loop runs once after the last '|' so the text behind it is taken: "a||b|" gives {"a",
  // "b"}, "" gives none.
  while (start <= FilterText.size()) {
    const size_t bar = FilterText.find('|', start);
    const size_t end = bar == std::string_view::npos ? FilterText.size() : bar;
    if (end > start) names.emplace_back(FilterText.substr(start, end - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return names;
}

std::string JoinSelectedFiles(const std::vector<std::string>& Names) {
  std::string text;
  for (const std::string& n : Names) {
    if (!text.empty()) text += '|';
    text += n;
  }
  return text;
}

std::vector<std::string> AddSelectedFiles(std::vector<std::string>& Selected,
                                          const std::vector<std::string>& Add) {
  std::vector<std::string> refused;
  for (const std::string& n : Add) {
    // Empty names are skipped silently, not reported as refused.
    if (n.empty()) continue;
    if (n.find('|') != std::string::npos) {
      refused.push_back(n);
      continue;
    }
    // The linear search keeps the list's order and also drops names repeated within Add itself.
    if (std::find(Selected.begin(), Selected.end(), n) == Selected.end()) Selected.push_back(n);
  }
  return refused;
}

}  // namespace sv
