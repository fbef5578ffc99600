/*
 * Shows a TValuedList as a check list and writes the check marks back. Prepare adds one checkable
 * row per entry, stores the entry's index in Qt::UserRole, and checks the row when bit 0 of the
 * entry's value is set. The list widget sorts its rows by text, so row numbers stop matching list
 * positions. Finish uses the stored index to send each row's mark to the right entry.
 * SelectItemsFromList runs Prepare, exec and Finish in that order, and calls Finish only on OK.
 */
#include "ui/select_list_items_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "ui/dialog_support.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

TSelectListItemsDialog::TSelectListItemsDialog(QWidget* parent)
    : QDialog(parent),
      pnTop(new QWidget(this)),
      laDesc(new QLabel(pnTop)),
      laName(new QLabel(this)),
      clItems(new QListWidget(this)) {
  setObjectName("SelectListItemsDialog");
  setWindowTitle(DlgText("Select items"));
  pnTop->setObjectName("pnTop");
  laDesc->setObjectName("laDesc");
  laDesc->setWordWrap(true);
  laName->setObjectName("laName");
  laName->setBuddy(clItems);
  clItems->setObjectName("clItems");
  // Because of sorting, Finish cannot rely on the row number; the index stored in Qt::UserRole
  // maps each row back to its entry.
  clItems->setSortingEnabled(true);
  clItems->setMinimumSize(300, 200);
  auto* glyphs = DialogGlyphs(this, {"ok", "clear", "ok", "cancel"}, 16);
  btnAll = DialogButton(this, "btnAll", "Select all", glyphs, 0);
  btnNone = DialogButton(this, "btnNone", "Select none", glyphs, 1);
  OKBtn = DialogButton(this, "OKBtn", "OK", glyphs, 2);
  CancelBtn = DialogButton(this, "CancelBtn", "Cancel", glyphs, 3);
  OKBtn->setDefault(true);
  auto* top = new QVBoxLayout(pnTop);
  top->setContentsMargins(0, 0, 0, 6);
  top->addWidget(laDesc);
  auto* row = new QHBoxLayout;
  row->addWidget(btnAll);
  row->addWidget(btnNone);
  row->addStretch();
  row->addWidget(OKBtn);
  row->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(pnTop);
  layout->addWidget(laName);
  layout->addWidget(clItems, 1);
  layout->addLayout(row);
  connect(btnAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
  connect(btnNone, &QPushButton::clicked, this, [this] { CheckAll(false); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelectListItemsDialog::Prepare(QPoint APos, const QString& ATitle, const QString& ADesc,
                                     const TValuedList& SList, const QString& AName) {
  setWindowTitle(ATitle);
  laDesc->setText(ADesc);
  // The top panel holds only the description, so an empty description hides the panel and its
  // 6-pixel bottom margin.
  pnTop->setVisible(!ADesc.isEmpty());
  laName->setText(AName);
  clItems->setToolTip(AName);
  clItems->clear();
  for (int i = 0; i < SList.size(); ++i) {
    auto* item = new QListWidgetItem(SList[i].Text);
    // Example: for entries {"b",1} and {"a",0}, "a" shows first and carries index 1, while "b"
    // carries index 0 and starts checked.
    item->setData(Qt::UserRole, i);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState((SList[i].Value & 1) ? Qt::Checked : Qt::Unchecked);
    clItems->addItem(item);
  }
  adjustSize();
  SetFormPosition(*this, APos);
}

void TSelectListItemsDialog::Finish(TValuedList& SList) const {
  for (int row = 0; row < clItems->count(); ++row) {
    const QListWidgetItem* item = clItems->item(row);
    const int i = item->data(Qt::UserRole).toInt();
    // Skips any row whose stored index lies outside SList, for example when SList is shorter than
    // the list Prepare was given.
    if (i < 0 || i >= SList.size()) continue;
    // Only bit 0 changes: a checked row turns value 6 into 7, and an unchecked row turns 7 into 6.
    if (item->checkState() == Qt::Checked) SList[i].Value |= 1;
    else SList[i].Value &= ~1;
  }
}

void TSelectListItemsDialog::CheckAll(bool state) {
  for (int row = 0; row < clItems->count(); ++row)
    clItems->item(row)->setCheckState(state ? Qt::Checked : Qt::Unchecked);
}

bool SelectItemsFromList(QPoint APos, const QString& ATitle, const QString& ADesc,
                         TValuedList& SList, const QString& AName) {
  TSelectListItemsDialog dialog;
  dialog.Prepare(APos, ATitle, ADesc, SList, AName);
  // Cancel or closing the window returns false before Finish runs, so SList keeps its values.
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.Finish(SList);
  return true;
}

}  // namespace sv
