/*
 * A dialog that edits a list of file-name entries. The constructor lays out the list and buttons
 * and wires each button to one action. Prepare loads the entries and shows only the buttons the
 * options allow. The actions pick files through the replaceable ChooseFiles callback and store
 * them through FileListEntry. EditFileList runs Prepare and exec, and writes Entries back into the
 * caller's list only on OK.
 */
#include "ui/edit_file_list_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "foundation/path_utils.h"
#include "ui/dialog_support.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

std::string FileListEntry(const std::string& file, const std::string& dir) {
  // With no folder the name is kept whole, and an empty relative result also falls back to the
  // full name; a name holding a blank or comma, e.g. my file.txt, is stored with double quotes
  // around it.
  std::string entry = dir.empty() ? file : GetRelativePath(dir, file);
  if (entry.empty()) entry = file;
  if (entry.find_first_of(" ,") != std::string::npos) entry = '"' + entry + '"';
  return entry;
}

TEditFileListDialog::TEditFileListDialog(QWidget* parent)
    : QDialog(parent),
      lbDesc(new QLabel(this)),
      lbxStringList(new QListWidget(this)),
      gbxMove(new QGroupBox(DlgText("Move item"), this)) {
  setObjectName("EditFileListDialog");
  setWindowTitle(DlgText("Edit items from list"));
  lbDesc->setObjectName("lbDesc");
  lbDesc->setWordWrap(true);
  lbxStringList->setObjectName("lbxStringList");
  lbxStringList->setMinimumSize(320, 180);
  gbxMove->setObjectName("gbxMove");
  // The glyph indexes below follow this order: add 0, list 1, remove 2, up 3, down 4, ok 5, cancel
  // 6.
  auto* glyphs = DialogGlyphs(this, {"add", "list", "remove", "up", "down", "ok", "cancel"}, 16);
  btnAdd = DialogButton(this, "btnAdd", "Add", glyphs, 0);
  btnEdit = DialogButton(this, "btnEdit", "Edit", glyphs, 1);
  btnRemove = DialogButton(this, "btnRemove", "Remove", glyphs, 2);
  // Up and Down are children of the move group, so hiding the group in Prepare hides both.
  UpBtn = DialogButton(gbxMove, "UpBtn", nullptr, glyphs, 3);
  DownBtn = DialogButton(gbxMove, "DownBtn", nullptr, glyphs, 4);
  OKBtn = DialogButton(this, "OKBtn", "OK", glyphs, 5);
  CancelBtn = DialogButton(this, "CancelBtn", "Cancel", glyphs, 6);
  UpBtn->setToolTip(DlgText("Move file up"));
  DownBtn->setToolTip(DlgText("Move file down"));
  OKBtn->setDefault(true);
  auto* move = new QHBoxLayout(gbxMove);
  move->addWidget(UpBtn);
  move->addWidget(DownBtn);
  auto* side = new QVBoxLayout;
  side->addWidget(btnAdd);
  side->addWidget(btnEdit);
  side->addWidget(btnRemove);
  side->addWidget(gbxMove);
  side->addStretch();
  side->addWidget(OKBtn);
  side->addWidget(CancelBtn);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->addWidget(lbDesc, 0, 0, 1, 2);
  grid->addWidget(lbxStringList, 1, 0);
  grid->addLayout(side, 1, 1);
  // The default chooser; single mode wraps its one name, or returns an empty list on cancel, so
  // callers only test isEmpty.
  ChooseFiles = [this](const QString& title, const QString& folder, const QString& filter,
                       bool multi) {
    if (multi) return QFileDialog::getOpenFileNames(this, title, folder, filter);
    const QString one = QFileDialog::getOpenFileName(this, title, folder, filter);
    return one.isEmpty() ? QStringList() : QStringList{one};
  };
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnAdd, &QPushButton::clicked, this, &TEditFileListDialog::AddFiles);
  connect(btnEdit, &QPushButton::clicked, this, &TEditFileListDialog::ReplaceSelected);
  connect(btnRemove, &QPushButton::clicked, this, &TEditFileListDialog::RemoveSelected);
  connect(UpBtn, &QPushButton::clicked, this, [this] { MoveSelected(true); });
  connect(DownBtn, &QPushButton::clicked, this, [this] { MoveSelected(false); });
}

void TEditFileListDialog::Prepare(QPoint APos, const QString& Titel, const QString& Desc,
                                  TEditOptions Options, const QStringList& SList,
                                  const QString& Ext, const QString& Dir, const QString& Prompt) {
  if (!Titel.isEmpty()) setWindowTitle(Titel);
  lbDesc->setText(Desc);
  FPrompt = Prompt;
  FPath = Dir;
  FExt = Ext;
  // Each option bit shows one button; eoOrder shows the whole move group.
  btnAdd->setVisible(Options & eoAdd);
  btnEdit->setVisible(Options & eoEdit);
  btnRemove->setVisible(Options & eoDelete);
  gbxMove->setVisible(Options & eoOrder);
  lbxStringList->clear();
  lbxStringList->addItems(SList);
  // Making the first row current gives Edit and the move buttons something to act on from the
  // start.
  if (!SList.isEmpty()) lbxStringList->setCurrentRow(0);
  // Sized before positioning so SetFormPosition works with the final size.
  adjustSize();
  SetFormPosition(*this, APos);
}

QStringList TEditFileListDialog::Entries() const {
  QStringList entries;
  for (int i = 0; i < lbxStringList->count(); ++i) entries << lbxStringList->item(i)->text();
  return entries;
}

QString TEditFileListDialog::StartFolder() const {
  const QListWidgetItem* item = lbxStringList->currentItem();
  if (item) {
    std::string name = item->text().toStdString();
    // Quotes added by FileListEntry are stripped first; a relative entry, or no current entry,
    // falls back to the list folder FPath.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
      name = name.substr(1, name.size() - 2);
    if (IsAbsolutePath(name)) return QString::fromStdString(ExtractFilePath(name));
  }
  return FPath;
}

void TEditFileListDialog::AddFiles() {
  const QStringList files =
      ChooseFiles(DlgFormat("Add %s", FPrompt), StartFolder(), FExt, true);
  // Every chosen file is appended in the chooser's order, and the last one added becomes current.
  for (const QString& f : files)
    lbxStringList->addItem(
        QString::fromStdString(FileListEntry(f.toStdString(), FPath.toStdString())));
  if (!files.isEmpty()) lbxStringList->setCurrentRow(lbxStringList->count() - 1);
}

void TEditFileListDialog::ReplaceSelected() {
  QListWidgetItem* item = lbxStringList->currentItem();
  if (!item) return;
  const QStringList files =
      ChooseFiles(DlgFormat("Replace %s", FPrompt), StartFolder(), FExt, false);
  // Cancel in the chooser leaves the entry untouched.
  if (files.isEmpty()) return;
  item->setText(
      QString::fromStdString(FileListEntry(files.front().toStdString(), FPath.toStdString())));
}

void TEditFileListDialog::RemoveSelected() {
  const int row = lbxStringList->currentRow();
  if (row < 0) return;
  delete lbxStringList->takeItem(row);
  if (lbxStringList->count() == 0) return;
  // The same row stays current, or the new last row when the last one was removed; e.g. removing
  // row 2 of 3 leaves row 1 current.
  lbxStringList->setCurrentRow(std::min(row, lbxStringList->count() - 1));
}

void TEditFileListDialog::MoveSelected(bool up) { MoveCurrentItem(*lbxStringList, up); }

bool EditFileList(QPoint APos, const QString& Titel, const QString& Desc, TEditOptions Options,
                  QStringList& SList, const QString& Ext, const QString& Dir,
                  const QString& Prompt) {
  TEditFileListDialog dialog;
  dialog.Prepare(APos, Titel, Desc, Options, SList, Ext, Dir, Prompt);
  // On cancel `SList` stays as the caller passed it.
  if (dialog.exec() != QDialog::Accepted) return false;
  SList = dialog.Entries();
  return true;
}

}  // namespace sv
