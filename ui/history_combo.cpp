/*
 * Keeps the combo's items a copy of its THistoryList: every change to the list is followed by
 * UpdateList, which refills the items and decides whether showPopup may open. Focus-in records the
 * text, and focus-out compares against it and, with AutoUpdate, adds the text to the history. The
 * file-based LoadFromIni remembers the file and section so that the destructor writes the history
 * back there.
 */
#include "ui/history_combo.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>

#include "foundation/mem_ini_file.h"
#include "ui/combo_history.h"

namespace sv {

THistoryCombo::THistoryCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Enter adds nothing by itself, so the items only ever come from the history list.
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(15);
  UpdateList();
}

THistoryCombo::~THistoryCombo() {
  if (FIniFileName.isEmpty() || FIniSection.isEmpty()) return;
  try {
    FHistoryList.SaveToIni(FIniFileName.toStdString(), FIniSection.toStdString(), FEraseSection);
  } catch (...) {
    // A history that cannot be stored is not worth an error while a form
    // closes.
  }
}

void THistoryCombo::SetMaxItems(int value) {
  FHistoryList.SetMaxLen(value);
  UpdateList();
}

void THistoryCombo::SetReadOnly(bool value) {
  FReadOnly = value;
  if (lineEdit()) lineEdit()->setReadOnly(value);
  UpdateList();
}

void THistoryCombo::AddItem(const QString& s) {
  FHistoryList.AddString(s.toStdString());
  UpdateList();
}

void THistoryCombo::DeleteItem(const QString& s) {
  FHistoryList.RemString(s.toStdString());
  UpdateList();
}

void THistoryCombo::AssignList(const QStringList& list) {
  std::vector<std::string> items;
  for (const QString& s : list) items.push_back(s.toStdString());
  FHistoryList.AssignList(items);
  UpdateList();
}

int THistoryCombo::FindItem(const QString& text) const {
  const auto& items = FHistoryList.Items();
  for (size_t i = 0; i < items.size(); ++i)
    if (QString::fromStdString(items[i]).startsWith(text, Qt::CaseInsensitive)) return int(i);
  return -1;
}

void THistoryCombo::UpdateList() {
  // Refilling the items would otherwise signal index and text changes to listeners; the previous
  // blocking state is restored rather than cleared.
  const bool blocked = blockSignals(true);
  SetComboItems(*this, FHistoryList.Items());
  blockSignals(blocked);
  FDropDown = count() > 0 && !FReadOnly;
}

void THistoryCombo::LoadFromIni(const QString& ini_name, const QString& section) {
  FIniFileName = ini_name;
  FIniSection = section;
  // The names are kept even when nothing is loaded, so with a missing file the destructor still
  // writes the history there on close.
  if (section.isEmpty() || !QFileInfo::exists(ini_name)) return;
  FHistoryList.LoadFromIni(ini_name.toStdString(), section.toStdString());
  UpdateList();
}

void THistoryCombo::LoadFromIni(const TMemIniFile& ini, const QString& section) {
  FHistoryList.LoadFromIni(ini, section.toStdString());
  UpdateList();
}

void THistoryCombo::SaveToIni(TMemIniFile& ini, const QString& section, bool erase) const {
  FHistoryList.SaveToIni(ini, section.toStdString(), erase);
}

void THistoryCombo::showPopup() {
  if (FDropDown) QComboBox::showPopup();
}

void THistoryCombo::focusInEvent(QFocusEvent* event) {
  // While Modified stays set the older text is kept, so the next comparison is still against the
  // text from before the first change.
  if (!FModified) FSaveText = currentText();
  QComboBox::focusInEvent(event);
}

void THistoryCombo::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // A focus change to the combo's own popup is no leaving.
  if (event->reason() == Qt::PopupFocusReason) return;
  const QString text = currentText();
  FModified = text.compare(FSaveText, Qt::CaseInsensitive) != 0;
  if (FAutoUpdate) AddItem(text);
}

}  // namespace sv
