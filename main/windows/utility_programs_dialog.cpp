/*
 * Lets the user edit a list of programs with captions in a modal dialog, and builds the matching
 * entries at the end of a menu. The dialog works on its own copy, AppList. Every button action
 * changes the copy and then calls Fill with the index to select. Execute writes the copy back only
 * when the dialog is accepted. The file chooser, the caption prompt and the confirmation are
 * function members that the actions call through. UpdateAppMenu drops the entries after the fixed
 * part of a menu and adds one entry for each program.
 */
#include "main/windows/utility_programs_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "foundation/translate.h"
#include "ui/dialog_support.h"
#include "ui/input_text_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/win_utils.h"

namespace sv {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QString FolderOf(const std::string& path) {
  // "/usr/bin/tool" gives "/usr/bin"; a bare file name gives an empty folder.
  return Q(std::filesystem::path(path).parent_path().string());
}

QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

TAppListDialog::TAppListDialog(QWidget* parent) : TOkCancelDialog(parent) {
  setObjectName("AppListDialog");
  setWindowTitle(DlgText("Edit application list"));
  // Relies on the base dialog having set up a vertical layout for the content to go into.
  auto* box = static_cast<QVBoxLayout*>(layout());
  auto* row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  lbxStringList = new QListWidget(this);
  lbxStringList->setObjectName("lbxStringList");
  lbxStringList->setMinimumSize(fontMetrics().averageCharWidth() * 40, fontMetrics().height() * 10);
  left->addWidget(lbxStringList, 1);
  auto* path_row = new QHBoxLayout;
  auto* path_label = new QLabel(DlgText("Path:"), this);
  edAppPath = new QLineEdit(this);
  edAppPath->setObjectName("edAppPath");
  edAppPath->setReadOnly(true);
  path_label->setBuddy(edAppPath);
  path_row->addWidget(path_label);
  path_row->addWidget(edAppPath, 1);
  left->addLayout(path_row);
  row->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  auto* gbApp = new QGroupBox(DlgText("Application"), this);
  auto* app_col = new QVBoxLayout(gbApp);
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(DlgText(caption), gbApp);
    b->setObjectName(name);
    // Without auto-default, Enter does not go to these buttons.
    b->setAutoDefault(false);
    app_col->addWidget(b);
    return b;
  };
  btnAdd = button("btnAdd", "Add");
  btnRemove = button("btnRemove", "Remove");
  btnChange = button("btnChange", "Change");
  btnRename = button("btnRename", "Rename");
  right->addWidget(gbApp);
  auto* gbOrder = new QGroupBox(DlgText("Change order"), this);
  auto* order_row = new QHBoxLayout(gbOrder);
  UpBtn = new QToolButton(gbOrder);
  DownBtn = new QToolButton(gbOrder);
  UpBtn->setObjectName("UpBtn");
  DownBtn->setObjectName("DownBtn");
  UpBtn->setArrowType(Qt::UpArrow);
  DownBtn->setArrowType(Qt::DownArrow);
  UpBtn->setToolTip(DlgText("Move item up"));
  DownBtn->setToolTip(DlgText("Move item down"));
  order_row->addWidget(UpBtn);
  order_row->addWidget(DownBtn);
  order_row->addStretch();
  right->addWidget(gbOrder);
  right->addStretch();
  row->addLayout(right);
  box->addLayout(row, 1);
  AddButtonRow();
  AddHintKey(*this);

  // Returns false when the chooser is cancelled or nothing is chosen; `file` is set only on
  // success.
  ChooseProgram = [this](const QString& dir, const QString& preset, QString& file) {
    QFileDialog dialog(this, DlgText("Select application"), dir);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Keeps a symbolic link as the path that was chosen instead of its target.
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    // Both filters match every file, because a program here is not known by its extension.
    dialog.setNameFilters({DlgText("Programs") + " (*)", DlgText("all") + " (*)"});
    if (!preset.isEmpty()) dialog.selectFile(preset);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    file = dialog.selectedFiles().first();
    return true;
  };
  AskCaption = [this](const QString& title, QString& caption) {
    // The prompt opens near the Add button, even when it is used to rename or change an entry.
    return InputText(ButtonPos(btnAdd), title, DlgText("Description:"), caption);
  };
  Confirm = [this](const QString& question) {
    // Yes is the default answer.
    return ConfirmDialogAt(ButtonPos(btnRemove), S(question), TMsgDlgBtn::mbYes);
  };

  connect(lbxStringList, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 (no selection) clears the path field.
    edAppPath->setText(AppList.Valid(row) ? Q(AppList.Items[row].AppPath) : QString());
  });
  connect(btnAdd, &QPushButton::clicked, this, [this] { AddApp(); });
  connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveApp(); });
  connect(btnChange, &QPushButton::clicked, this, [this] { ChangeApp(); });
  connect(btnRename, &QPushButton::clicked, this, [this] { RenameApp(); });
  connect(UpBtn, &QToolButton::clicked, this, [this] { MoveApp(true); });
  connect(DownBtn, &QToolButton::clicked, this, [this] { MoveApp(false); });
}

QPoint TAppListDialog::ButtonPos(const QWidget* button) const {
  // A point 100 pixels left of the button's bottom-left corner and 10 pixels below it.
  return ControlBottomLeftOffset(*button, QPoint(-100, 10));
}

int TAppListDialog::Current() const { return lbxStringList->currentRow(); }

void TAppListDialog::Fill(int index) {
  // Signals are blocked so that clearing and refilling does not fire currentRowChanged, and the
  // path is set directly below.
  QSignalBlocker block(lbxStringList);
  lbxStringList->clear();
  for (const TAppDesc& d : AppList.Items) lbxStringList->addItem(Q(d.Caption));
  // An index outside the list, such as 0 for an empty list, leaves no row selected and the path
  // empty.
  if (AppList.Valid(index)) {
    lbxStringList->setCurrentRow(index);
    edAppPath->setText(Q(AppList.Items[index].AppPath));
  } else {
    edAppPath->clear();
  }
}

void TAppListDialog::AddApp() {
  const int cur = Current();
  // The chooser starts in the folder of the selected program, or in prog_path_ when nothing is
  // selected.
  const QString dir = AppList.Valid(cur) ? FolderOf(AppList.Items[cur].AppPath) : Q(prog_path_);
  QString file;
  if (!ChooseProgram(dir, QString(), file)) return;
  // The default caption is the file name without its last suffix, so "my.tool.sh" gives "my.tool".
  QString caption = QFileInfo(file).completeBaseName();
  // Cancelling either the chooser or the caption prompt leaves the list as it was.
  if (!AskCaption(DlgFormat("Application (%s)", FileNameOf(file)), caption)) return;
  // AddApp returns the index of the new entry, and Fill selects it.
  Fill(AppList.AddApp(S(caption), S(file)));
}

void TAppListDialog::RemoveApp() {
  const int cur = Current();
  if (!AppList.Valid(cur)) return;
  if (!Confirm(DlgFormat("Remove application: \"%s\"?", Q(AppList.Items[cur].Caption)))) return;
  // Remove returns the index to select next.
  Fill(AppList.Remove(cur));
}

void TAppListDialog::RenameApp() {
  const int cur = Current();
  if (!AppList.Valid(cur)) return;
  QString caption = Q(AppList.Items[cur].Caption);
  const QString file = FileNameOf(Q(AppList.Items[cur].AppPath));
  if (!AskCaption(DlgFormat("Application (%s)", file), caption)) return;
  // Only the caption changes; the program path stays.
  AppList.Items[cur].Caption = AppCaptionText(S(caption));
  Fill(cur);
}

void TAppListDialog::ChangeApp() {
  const int cur = Current();
  if (!AppList.Valid(cur)) return;
  const std::string& old = AppList.Items[cur].AppPath;
  QString file;
  // Opens in the old program's folder with that file selected.
  if (!ChooseProgram(FolderOf(old), FileNameOf(Q(old)), file)) return;
  QString caption = QFileInfo(file).completeBaseName();
  if (!AskCaption(DlgFormat("Application (%s)", FileNameOf(file)), caption)) return;
  // Both the caption and the path are replaced, and the default caption comes from the new file,
  // not from the old caption.
  AppList.Items[cur] = {AppCaptionText(S(caption)), S(file)};
  Fill(cur);
}

void TAppListDialog::MoveApp(bool up) {
  const int cur = Current();
  if (!AppList.Valid(cur)) return;
  // Move returns the entry's new index, so the moved entry stays selected.
  Fill(AppList.Move(cur, up));
}

void TAppListDialog::Prepare(QPoint pos, const QString& title, const TAppList& list,
                             const std::string& prog_path) {
  // An empty title keeps the default one.
  if (!title.isEmpty()) setWindowTitle(title);
  prog_path_ = prog_path;
  AppList = list;
  // Selects the first entry, if there is one.
  Fill(0);
  adjustSize();
  SetFormPosition(*this, pos);
}

bool TAppListDialog::Execute(QPoint pos, const QString& title, TAppList& list,
                             const std::string& prog_path) {
  Prepare(pos, title, list, prog_path);
  if (exec() != QDialog::Accepted) return false;
  // The caller's list changes only when the dialog is accepted.
  list = AppList;
  return true;
}

bool EditAppList(QPoint pos, const QString& title, const std::string& prog_path, TAppList& list,
                 QWidget* parent) {
  TAppListDialog dialog(parent);
  return dialog.Execute(pos, title, list, prog_path);
}

void UpdateAppMenu(QMenu& menu, int fixed_count, const TAppList& list,
                   const std::function<void(const std::string& path)>& on_click) {
  // Removes from the end until only the fixed entries are left, the separator added last time
  // included. With 3 fixed entries and 2 programs there were 6 actions before, so 3 are removed.
  while (menu.actions().size() > fixed_count) {
    QAction* last = menu.actions().last();
    menu.removeAction(last);
    // Only actions the menu owns are deleted; any others are only taken off the menu.
    if (last->parent() == &menu) delete last;
  }
  menu.addSeparator();
  for (int i = 0; i < list.Count(); ++i) {
    QAction* a = menu.addAction(Q(list.Items[i].Caption));
    a->setObjectName(Q(AppEntryName(i)));
    // The entry carries its program: the list may change before the menu
    // is built again, the entry's name only tells that it is one of ours.
    a->setProperty("appPath", Q(list.Items[i].AppPath));
    // The menu is the connection's context, so the connection ends when the menu is destroyed.
    QObject::connect(a, &QAction::triggered, &menu, [a, on_click] {
      // Only an entry whose object name marks it as a program entry calls on_click, and only when
      // a handler was given.
      if (AppEntryIndex(S(a->objectName())) >= 0 && on_click)
        on_click(S(a->property("appPath").toString()));
    });
  }
}

}  // namespace sv
