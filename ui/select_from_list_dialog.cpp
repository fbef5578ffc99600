/*
 * Shows a list of strings to pick from and, depending on the options, to edit, reorder or reset.
 * The constructor builds every widget and wires each button to a private helper. Execute runs
 * Prepare, which fills the list and shows only the parts Options ask for, then exec, then on
 * acceptance Finish, which writes the list and selection back. The result is 2 for cancel, 6 for
 * Prompt and QDialog::Accepted for OK. SelectFromList turns it into a bool.
 */
#include "ui/select_from_list_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "ui/dialog_support.h"
#include "ui/show_msg_dialog.h"
#include "ui/text_input_dialogs.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

TSelectFromListDialog::TSelectFromListDialog(QWidget* parent)
    : QDialog(parent),
      lbDesc(new QLabel(this)),
      lbxStringList(new QListWidget(this)),
      gbxEdit(new QGroupBox(DlgText("Edit items"), this)),
      gbxMove(new QGroupBox(DlgText("Move item"), this)),
      lbHint(new QLabel(this)) {
  setObjectName("SelectFromListDialog");
  setWindowTitle(DlgText("Select item from list"));
  lbDesc->setObjectName("lbDesc");
  lbxStringList->setObjectName("lbxStringList");
  gbxEdit->setObjectName("gbxEdit");
  gbxMove->setObjectName("gbxMove");
  lbHint->setObjectName("lbHint");
  lbHint->setWordWrap(true);
  auto* glyphs = DialogGlyphs(this, {"ok", "cancel", "add", "remove", "list", "refresh", "clear",
                                     "up", "down", "question"},
                              16);
  // The last argument indexes the glyph list above, 0 ok to 9 question. A null hint leaves the
  // button without a tooltip.
  auto make = [&](TZkButton*& b, QWidget* parent, const char* name, const char* caption,
                  const char* hint, int glyph) {
    b = DialogButton(parent, name, caption, glyphs, glyph);
    if (hint) b->setToolTip(DlgText(hint));
  };
  make(btnInsert, gbxEdit, "btnInsert", "Add", "Add item", 2);
  make(btnDelete, gbxEdit, "btnDelete", "Remove", "Remove selected items", 3);
  make(btnEdit, gbxEdit, "btnEdit", "Change", "Edit item", 4);
  make(btnDefault, gbxEdit, "btnDefault", "Default", "Reset to default values", 5);
  make(btnDelAll, gbxEdit, "btnDelAll", "Remove all", "Remove all items", 6);
  make(UpBtn, gbxMove, "UpBtn", nullptr, "Move item up", 7);
  make(DownBtn, gbxMove, "DownBtn", nullptr, "Move item down", 8);
  make(OKBtn, this, "OKBtn", "OK", nullptr, 0);
  make(btnPrompt, this, "btnPrompt", "Prompt", nullptr, 9);
  make(CancelBtn, this, "CancelBtn", "Cancel", nullptr, 1);
  // Enter triggers OK.
  OKBtn->setDefault(true);
  auto* edit = new QVBoxLayout(gbxEdit);
  for (TZkButton* b : {btnInsert, btnDelete, btnEdit, btnDefault, btnDelAll}) edit->addWidget(b);
  auto* move = new QHBoxLayout(gbxMove);
  move->addWidget(UpBtn);
  move->addWidget(DownBtn);
  auto* side = new QVBoxLayout;
  side->addWidget(gbxEdit);
  side->addWidget(gbxMove);
  side->addWidget(lbHint);
  side->addStretch();
  auto* list = new QVBoxLayout;
  list->addWidget(lbDesc);
  list->addWidget(lbxStringList, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(list, 1);
  top->addLayout(side);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(btnPrompt);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Prompt ends with 6, which Execute treats like OK: Finish still writes the list and selection
  // back.
  connect(btnPrompt, &QPushButton::clicked, this, [this] { done(6); });
  connect(btnInsert, &QPushButton::clicked, this, [this] {
    QString text;
    // The new item is added only when the input dialog is confirmed, and then only if the check
    // function accepts it.
    if (InputStringDlg(ControlBottomLeftOffset(*btnInsert, QPoint(-100, 10)),
                       DlgText("Add item"), lbDesc->text(), text))
      AddEntry(text);
  });
  connect(btnEdit, &QPushButton::clicked, this,
          [this] { EditSelected(true, ControlBottomLeftOffset(*btnEdit, QPoint(-100, 10))); });
  connect(btnDelete, &QPushButton::clicked, this, &TSelectFromListDialog::RemoveSelected);
  connect(btnDelAll, &QPushButton::clicked, this, [this] {
    if (Ask(DlgText("Clear whole list") + "?", *btnDelAll)) lbxStringList->clear();
  });
  connect(btnDefault, &QPushButton::clicked, this, [this] {
    if (Ask(DlgText("Reset to default values") + "?", *btnDefault)) RestoreDefaults();
  });
  connect(UpBtn, &QPushButton::clicked, this, [this] { MoveSelected(true); });
  connect(DownBtn, &QPushButton::clicked, this, [this] { MoveSelected(false); });
  connect(lbxStringList, &QListWidget::itemDoubleClicked, this, [this] {
    // With editing on, a double-click edits the item with check false, so FCheck is not consulted.
    // Otherwise the double-click picks the item and accepts.
    if (FOptions & soEdit) EditSelected(false, GetCursorPosition() + QPoint(-20, 20));
    else accept();
  });
}

void TSelectFromListDialog::Prepare(QPoint APos, const QString& Titel, const QString& Desc,
                                    const QString& Hint, TSelectOptions Options, int ACols,
                                    const QString& Default, const QStringList& SList,
                                    const QString& AText, bool ShowCancel,
                                    TCheckEntry CheckEntry) {
  setWindowTitle(Titel);
  CancelBtn->setVisible(ShowCancel);
  // Kept for AddEntry and EditSelected during this run.
  FCheck = std::move(CheckEntry);
  FOptions = Options;
  lbDesc->setText(Desc);
  lbxStringList->setToolTip(Desc);
  lbHint->setText(Hint);
  lbHint->setVisible(!Hint.isEmpty());
  // Each group shows only when its bit is in Options, and the Default button only when there are
  // defaults.
  gbxEdit->setVisible(Options & soEdit);
  btnPrompt->setVisible(Options & soPrompt);
  gbxMove->setVisible(Options & soOrder);
  btnDelAll->setVisible(Options & soDelAll);
  btnDefault->setVisible(!Default.isEmpty());
  FDefault = Default;
  lbxStringList->clear();
  lbxStringList->addItems(SList);
  // Any value above 1 lays the items out in columns that wrap at the list's height.
  if (ACols > 1) {
    lbxStringList->setFlow(QListView::TopToBottom);
    lbxStringList->setWrapping(true);
  }
  lbxStringList->setSelectionMode((Options & soMulti) ? QAbstractItemView::ExtendedSelection
                                                       : QAbstractItemView::SingleSelection);
  // The first item equal to AText becomes current; no match leaves no current row.
  const int index = SList.indexOf(AText);
  if (index >= 0) lbxStringList->setCurrentRow(index);
  // The extra 220 pixels leave room for the side buttons. For example, a widest string of 300
  // gives a window of 520 by 340.
  resize(std::max(420, GetStringsWidth(SList, lbxStringList->font()) + 220), 340);
  SetFormPosition(*this, APos);
}

void TSelectFromListDialog::Finish(TTextChange Convert, QStringList& SList, QString& AText) const {
  QStringList entries, selected;
  // Convert applies only to the texts written back, not to the items shown.
  for (int i = 0; i < lbxStringList->count(); ++i) {
    QString text = lbxStringList->item(i)->text();
    if (Convert != tcNone) text = QString::fromStdString(ChangeCase(text.toStdString(), Convert));
    entries << text;
    if (lbxStringList->item(i)->isSelected()) selected << text;
  }
  // Without soEdit the caller's list is left as it was.
  if (FOptions & soEdit) SList = entries;
  // The selection is read in list order, so with soMulti AText is, for example, b|d whatever order
  // the items were clicked in.
  if (selected.isEmpty()) AText.clear();
  else AText = (FOptions & soMulti) ? selected.join('|') : selected.first();
}

int TSelectFromListDialog::Execute(QPoint APos, const QString& Titel, const QString& Desc,
                                   const QString& Hint, TSelectOptions Options, int ACols,
                                   TTextChange Convert, const QString& Default,
                                   QStringList& SList, QString& AText, bool ShowCancel,
                                   TCheckEntry CheckEntry) {
  Prepare(APos, Titel, Desc, Hint, Options, ACols, Default, SList, AText, ShowCancel,
          std::move(CheckEntry));
  const int result = exec();
  // Cancel leaves SList and AText untouched.
  if (result == QDialog::Rejected) return 2;
  Finish(Convert, SList, AText);
  return result;
}

bool TSelectFromListDialog::Ask(const QString& question, const QWidget& at) const {
  // soNoConfirm skips the question; otherwise it is asked below the button that started the
  // action.
  return (FOptions & soNoConfirm) ||
         ConfirmDialogAt(ControlBottomLeft(at), question.toStdString(), TMsgDlgBtn::mbYes);
}

bool TSelectFromListDialog::AddEntry(const QString& text) {
  // With no check function every text is accepted. A refused text is reported at the mouse cursor
  // and not added.
  if (FCheck && !FCheck(text)) {
    ErrorDialogAt(GetCursorPosition(), DlgFormat("Invalid entry: \"%s\"", text).toStdString());
    return false;
  }
  lbxStringList->addItem(text);
  // The new item becomes current, so Change or Remove act on it next.
  lbxStringList->setCurrentRow(lbxStringList->count() - 1);
  return true;
}

void TSelectFromListDialog::EditSelected(bool check, QPoint at) {
  QListWidgetItem* item = lbxStringList->currentItem();
  // The item must be both current and selected, since in multi selection the current item can be
  // unselected.
  if (!item || !item->isSelected()) return;
  QString text = item->text();
  // The input dialog starts with the old text; cancelling leaves the item as it was.
  if (!InputStringDlg(at, DlgText("Edit item"), lbDesc->text(), text)) return;
  if (check && FCheck && !FCheck(text)) {
    ErrorDialogAt(GetCursorPosition(), DlgFormat("Invalid entry: \"%s\"", text).toStdString());
    return;
  }
  item->setText(text);
}

void TSelectFromListDialog::RemoveSelected() {
  // The row is read before anything is removed, so the cursor can be placed afterwards.
  const int row = lbxStringList->currentRow();
  if (FOptions & soMulti) {
    if (lbxStringList->selectedItems().isEmpty() ||
        !Ask(DlgText("Remove all selected items?"), *btnDelete))
      return;
    // The loop runs backwards so that takeItem does not shift rows not yet visited. takeItem hands
    // the item over, hence the delete.
    for (int i = lbxStringList->count() - 1; i >= 0; --i)
      if (lbxStringList->item(i)->isSelected()) delete lbxStringList->takeItem(i);
  } else {
    QListWidgetItem* item = lbxStringList->currentItem();
    if (!item || !Ask(DlgFormat("Remove item: \"%s\"?", item->text()), *btnDelete)) return;
    delete lbxStringList->takeItem(row);
  }
  // The current row is clamped into the list: removing row 4 of 5 leaves row 3, and a row of -1
  // becomes 0.
  if (lbxStringList->count() > 0)
    lbxStringList->setCurrentRow(std::min(std::max(row, 0), lbxStringList->count() - 1));
}

void TSelectFromListDialog::MoveSelected(bool up) { MoveCurrentItem(*lbxStringList, up); }

void TSelectFromListDialog::RestoreDefaults() {
  // No question here, because the button's handler already asked before calling.
  lbxStringList->clear();
  QString lines = QString::fromStdString(CommaTextToLines(FDefault.toStdString()));
  // Windows line ends are reduced to \n before the split, and empty lines are dropped.
  lines.replace("\r\n", "\n");
  for (const QString& line : lines.split('\n', Qt::SkipEmptyParts)) lbxStringList->addItem(line);
}

bool SelectFromList(QPoint APos, const QString& Titel, const QString& Desc, QString& AText,
                    QStringList& SList, const QString& Default, TTextChange Convert, int ACols,
                    TSelectOptions Options, const QString& Hint) {
  TSelectFromListDialog dialog;
  // The cancel button is shown and there is no entry check. Only cancelling gives false; Prompt
  // counts as true.
  return dialog.Execute(APos, Titel, Desc, Hint, Options, ACols, Convert, Default, SList, AText,
                        true, nullptr) != 2;
}

}  // namespace sv
