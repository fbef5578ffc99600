// THistoryCombo: an editable combo box that remembers what was typed in it,
// most recent first, in a THistoryList (ui/history_list.h). Leaving the
// field records its text (AutoUpdate); the history is loaded from and saved
// to an INI section by itself when IniFileName and IniSection are set. With
// no entries, or read-only, the box has no drop-down list.
#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

#include "ui/history_list.h"

namespace sv {

class TMemIniFile;

class THistoryCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit THistoryCombo(QWidget* parent = nullptr);
  // Saves the history to IniFileName / IniSection when both are set.
  ~THistoryCombo() override;

  THistoryList& HistoryList() { return FHistoryList; }
  const THistoryList& HistoryList() const { return FHistoryList; }
  int MaxItems() const { return FHistoryList.MaxLen(); }
  void SetMaxItems(int value);
  bool AutoUpdate() const { return FAutoUpdate; }
  void SetAutoUpdate(bool value) { FAutoUpdate = value; }
  bool EraseSection() const { return FEraseSection; }
  void SetEraseSection(bool value) { FEraseSection = value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  // The text changed (ignoring case) between entering and leaving the field.
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  // Whether the box offers its list now.
  bool DropDown() const { return FDropDown; }

  void AddItem(const QString& s);
  void DeleteItem(const QString& s);
  void AssignList(const QStringList& list);
  // The entry that starts with `text` (ignoring case); -1 when none.
  int FindItem(const QString& text) const;
  // The combo items become the history entries; the text stays.
  void UpdateList();

  QString IniFileName() const { return FIniFileName; }
  QString IniSection() const { return FIniSection; }
  // Remembers both; when the file exists and the section is named, loads
  // the history from it.
  void LoadFromIni(const QString& ini_name, const QString& section);
  void LoadFromIni(const TMemIniFile& ini, const QString& section);
  void SaveToIni(TMemIniFile& ini, const QString& section, bool erase) const;

  void showPopup() override;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  THistoryList FHistoryList;
  QString FSaveText;
  QString FIniFileName;
  QString FIniSection;
  bool FReadOnly = false;
  bool FModified = false;
  bool FAutoUpdate = true;
  bool FEraseSection = false;
  bool FDropDown = false;
};

}  // namespace sv
