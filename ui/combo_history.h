// A combo box as a history list: its items are the recent texts, most
// recent first, kept in an INI section as History0, History1, ... (the
// keys of ReadHistoryList / WriteHistoryList, ui/history_list.h).
#pragma once

#include <string>
#include <vector>

#include "ui/history_list.h"

class QComboBox;

namespace sv {

std::vector<std::string> ComboItems(const QComboBox& combo);
// Replaces the items, keeping the edit text.
void SetComboItems(QComboBox& combo, const std::vector<std::string>& items);
// Puts the text at the top (an entry equal ignoring case moves there with
// the new spelling); the oldest drops beyond max_count. The edit text stays.
void AddToComboHistory(QComboBox& combo, const std::string& text,
                       int max_count = HistoryMaxDefault);
// Nothing for an empty file name or section, or a file that cannot be
// read; the items are replaced by the section's entries.
void LoadComboHistory(QComboBox& combo, const std::string& ini_name, const std::string& section,
                      int max_count = HistoryMaxDefault);
// The section is rewritten with the items; errors are ignored (false).
bool SaveComboHistory(const QComboBox& combo, const std::string& ini_name,
                      const std::string& section, int max_count = HistoryMaxDefault);

}  // namespace sv
