/*
 * A dialog that edits a history list with multiple selection: entries can be moved as a group,
 * removed, and, when allowed, edited in place with a case-insensitive duplicate check. Execute
 * runs Prepare and the modal loop, then copies the entries and a resulting index back. The text
 * remembered by Prepare lets that index follow its entry when the list is reordered without
 * editing.
 */
#include "ui/edit_hist_list_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "ui/dialog_support.h"
#include "ui/history_list.h"
#include "ui/input_text_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

TEditHistListDialog::TEditHistListDialog(QWidget* parent)
    : QDialog(parent), lbDesc(new QLabel(this)), lbxStringList(new QListWidget(this)) {
  setObjectName("EditHistListDialog");
  setWindowTitle(DlgText("Edit list entries"));
  lbDesc->setObjectName("lbDesc");
  lbxStringList->setObjectName("lbxStringList");
  lbxStringList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* glyphs = DialogGlyphs(this, {"ok", "cancel", "up", "down", "list", "remove"}, 16);
  // The glyph indexes match the order of the names above, from ok at 0 to remove at 5.
  auto make = [&](TZkButton*& b, const char* name, const char* caption, int glyph) {
    b = DialogButton(this, name, caption, glyphs, glyph);
  };
  make(btnOk, "btnOk", "OK", 0);
  make(btnCancel, "btnCancel", "Cancel", 1);
  make(btnUp, "btnUp", nullptr, 2);
  make(btnDown, "btnDown", nullptr, 3);
  make(btnEdit, "btnEdit", "Edit", 4);
  make(btnRemove, "btnRemove", "Remove", 5);
  btnUp->setToolTip(DlgText("Move item up"));
  btnDown->setToolTip(DlgText("Move item down"));
  btnOk->setDefault(true);
  auto* side = new QVBoxLayout;
  side->addWidget(btnUp);
  side->addWidget(btnDown);
  side->addSpacing(8);
  side->addWidget(btnEdit);
  side->addWidget(btnRemove);
  side->addStretch();
  side->addWidget(btnOk);
  side->addWidget(btnCancel);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->addWidget(lbDesc, 0, 0, 1, 2);
  grid->addWidget(lbxStringList, 1, 0);
  grid->addLayout(side, 1, 1);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnUp, &QPushButton::clicked, this, [this] { MoveSelected(true); });
  connect(btnDown, &QPushButton::clicked, this, [this] { MoveSelected(false); });
  connect(btnRemove, &QPushButton::clicked, this, &TEditHistListDialog::RemoveSelected);
  connect(btnEdit, &QPushButton::clicked, this, &TEditHistListDialog::EditFocused);
}

void TEditHistListDialog::Prepare(QPoint APos, const QString& Titel, const QString& Desc,
                                  const QStringList& HList, bool ADelete, bool AEdit,
                                  int AIndex) {
  if (!Titel.isEmpty()) setWindowTitle(Titel);
  lbDesc->setText(Desc);
  lbxStringList->clear();
  lbxStringList->addItems(HList);
  btnRemove->setVisible(ADelete);
  btnEdit->setVisible(AEdit);
  FEdit = AEdit;
  // The list gets room for its widest entry plus 30 pixels, between 200 and a third of the screen
  // width (600 without a screen); e.g. on a 1920-wide screen a 700-pixel entry gives 730, clamped
  // to 640. The upper bound is raised to 200 when needed because std::clamp requires the low bound
  // not to exceed the high one.
  const int widest = GetStringsWidth(HList, lbxStringList->font()) + 30;
  const int max_width = screen() ? screen()->availableGeometry().width() / 3 : 600;
  lbxStringList->setMinimumWidth(std::clamp(widest, 200, std::max(200, max_width)));
  FRemembered.clear();
  // Only a valid index makes an entry current and remembers its text; otherwise FRemembered stays
  // empty.
  if (AIndex >= 0 && AIndex < HList.size()) {
    lbxStringList->setCurrentRow(AIndex);
    FRemembered = HList[AIndex];
  }
  adjustSize();
  SetFormPosition(*this, APos);
}

QStringList TEditHistListDialog::Entries() const {
  QStringList entries;
  for (int i = 0; i < lbxStringList->count(); ++i) entries << lbxStringList->item(i)->text();
  return entries;
}

void TEditHistListDialog::MoveSelected(bool up) {
  // The list is copied out as texts and selection flags, rearranged by MoveEntries and written
  // back into the same items; a negative focus leaves everything unchanged.
  std::vector<std::string> items;
  std::vector<bool> selected;
  for (int i = 0; i < lbxStringList->count(); ++i) {
    items.push_back(lbxStringList->item(i)->text().toStdString());
    selected.push_back(lbxStringList->item(i)->isSelected());
  }
  const int focus = MoveEntries(items, selected, up);
  if (focus < 0) return;
  for (int i = 0; i < lbxStringList->count(); ++i)
    lbxStringList->item(i)->setText(QString::fromStdString(items[i]));
  // NoUpdate moves the focus without touching the selection, which is then set again from the
  // flags row by row.
  lbxStringList->setCurrentRow(focus, QItemSelectionModel::NoUpdate);
  for (int i = 0; i < lbxStringList->count(); ++i)
    lbxStringList->item(i)->setSelected(selected[i]);
}

void TEditHistListDialog::RemoveSelected() {
  const int focused = lbxStringList->currentRow();
  bool removed = false;
  // Going from the end keeps the indexes of the rows not yet visited valid while items are taken
  // out.
  for (int i = lbxStringList->count() - 1; i >= 0; --i)
    if (lbxStringList->item(i)->isSelected()) {
      delete lbxStringList->takeItem(i);
      removed = true;
    }
  if (!removed || lbxStringList->count() == 0) return;
  // The focus stays on the old row number, or on the last row if fewer rows remain.
  lbxStringList->setCurrentRow(std::min(focused, lbxStringList->count() - 1));
}

void TEditHistListDialog::EditFocused() {
  QListWidgetItem* item = lbxStringList->currentItem();
  if (!item) return;
  QString text = item->text();
  if (!InputText(ControlBottomRight(*btnEdit), DlgText("Edit item"), lbDesc->text(), text))
    return;
  for (int i = 0; i < lbxStringList->count(); ++i) {
    QListWidgetItem* other = lbxStringList->item(i);
    // The edited entry itself is skipped, so changing only its case is allowed; any other entry
    // that matches ignoring case rejects the edit with an error at the Edit button's top-left
    // corner.
    if (other != item && other->text().compare(text, Qt::CaseInsensitive) == 0) {
      ErrorDialogAt(ControlTopLeft(*btnEdit),
                    DlgFormat("Item \"%s\" already exists!", text).toStdString());
      return;
    }
  }
  item->setText(text);
}

bool TEditHistListDialog::Execute(QPoint APos, const QString& Titel, const QString& Desc,
                                  QStringList& HList, bool ADelete, bool AEdit, int& AIndex) {
  Prepare(APos, Titel, Desc, HList, ADelete, AEdit, AIndex);
  if (exec() != QDialog::Accepted) return false;
  HList = Entries();
  // With editing, the index is the final current row. Otherwise it is the new position of the
  // remembered text, -1 if that entry was removed, and left as passed when nothing was remembered.
  if (FEdit) AIndex = lbxStringList->currentRow();
  else if (!FRemembered.isEmpty()) AIndex = HList.indexOf(FRemembered);
  return true;
}

bool EditHistListEx(QPoint APos, const QString& Titel, const QString& Desc, QStringList& HList,
                    bool ADelete, bool AEdit, int& AIndex) {
  TEditHistListDialog dialog;
  return dialog.Execute(APos, Titel, Desc, HList, ADelete, AEdit, AIndex);
}

bool EditHistList(QPoint APos, const QString& Titel, const QString& Desc, QStringList& HList) {
  // Deleting is allowed, editing is off and no entry starts current; the index result is dropped.
  int index = -1;
  return EditHistListEx(APos, Titel, Desc, HList, true, false, index);
}

}  // namespace sv
