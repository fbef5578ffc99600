/*
 * Moves a combo box's items to and from a string vector so that the history-list helpers and the
 * INI file can work on them; every change rebuilds the items through SetComboItems.
 */
#include "ui/combo_history.h"

#include <QComboBox>

#include "foundation/long_path_files.h"
#include "foundation/mem_ini_file.h"

namespace sv {

std::vector<std::string> ComboItems(const QComboBox& combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i).toStdString());
  return items;
}

void SetComboItems(QComboBox& combo, const std::vector<std::string>& items) {
  // clear() also resets the current text, so it is saved first and put back for an editable combo.
  const QString text = combo.currentText();
  combo.clear();
  for (const std::string& item : items) combo.addItem(QString::fromStdString(item));
  if (combo.isEditable()) combo.setEditText(text);
}

void AddToComboHistory(QComboBox& combo, const std::string& text, int max_count) {
  std::vector<std::string> items = ComboItems(combo);
  AddToHistoryList(items, text, max_count);
  SetComboItems(combo, items);
}

void LoadComboHistory(QComboBox& combo, const std::string& ini_name, const std::string& section,
                      int max_count) {
  // A missing file leaves the items as they are; a read error thrown below is swallowed in the
  // same way.
  if (ini_name.empty() || section.empty() || !XlFileExists(ini_name)) return;
  try {
    TMemIniFile ini(ini_name);
    std::vector<std::string> items;
    ReadHistoryList(ini, section, "History", items, max_count);
    SetComboItems(combo, items);
  } catch (const std::exception&) {
  }
}

bool SaveComboHistory(const QComboBox& combo, const std::string& ini_name,
                      const std::string& section, int max_count) {
  if (ini_name.empty() || section.empty()) return false;
  try {
    TMemIniFile ini(ini_name);
    WriteHistoryList(ini, section, "History", true, ComboItems(combo), max_count);
    // True only once UpdateFile returns without throwing.
    ini.UpdateFile();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace sv
