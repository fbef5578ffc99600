/*
 * Builds and runs a dialog with two groups of the same shape, one for copies made on backup and
 * one for copies made on synchronisation. Each group has Ignore/Include choices for directories
 * and files, plus prefix and suffix edits with placeholder buttons. Prepare sets the title and
 * hint, hides the choices for a verify and loads the two records. Execute runs the dialog modally
 * and writes the controls back through Store only on OK. Import asks for a task file, starting at
 * the task's own folder, and ImportFrom fills only the four edits from it.
 */
#include "backup/tasks/forms/rest_bak_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "backup/tasks/forms/naming_dialog_parts.h"
#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/security_copy_lookup.h"
#include "backup/tasks/security_copy_names.h"
#include "foundation/ini_file.h"
#include "foundation/settings_location.h"
#include "ui/dialog_support.h"
#include "ui/zk_buttons.h"

namespace sv {

using namespace view;

namespace {

// Both radios sit in the same box and are therefore mutually exclusive; they are handed back
// through the reference parameters.
QGroupBox* Choice(const char* name, const QString& title, QRadioButton*& ignore,
                  QRadioButton*& include) {
  auto* box = new QGroupBox(title);
  box->setObjectName(name);
  auto* row = new QHBoxLayout(box);
  ignore = new QRadioButton(Tr("Ignore"));
  include = new QRadioButton(Tr("Include"));
  row->addWidget(ignore);
  row->addWidget(include);
  row->addStretch(1);
  return box;
}

// Exactly one button of each pair is checked: Include when the selection holds the flag, otherwise
// Ignore, so an empty selection shows Ignore twice.
void ShowGroup(TRestBakDialog::TGroup& g, const TSecSettings& s) {
  (s.Selection.Contains(ssDirs) ? g.rbDirsInclude : g.rbDirsIgnore)->setChecked(true);
  (s.Selection.Contains(ssFiles) ? g.rbFilesInclude : g.rbFilesIgnore)->setChecked(true);
  g.edPrefix->setText(Q(s.DirPrefix));
  g.edSuffix->setText(Q(s.FileSuffix));
}

void StoreGroup(const TRestBakDialog::TGroup& g, TSecSettings& s) {
  // The selection is cleared first, so a flag whose Include is not checked ends up off instead of
  // keeping its old value; fields of s other than these three are left untouched.
  s.Selection = TSecSelections();
  if (g.rbDirsInclude->isChecked()) s.Selection.Include(ssDirs);
  if (g.rbFilesInclude->isChecked()) s.Selection.Include(ssFiles);
  s.DirPrefix = S(g.edPrefix->text());
  s.FileSuffix = S(g.edSuffix->text());
}

}  // namespace

// Only a group built with history true gets the "-#" button, and btnHistory is assigned only then;
// the constructor passes true for the backup group alone.
TRestBakDialog::TGroup TRestBakDialog::BuildGroup(const char* name, const QString& title,
                                                  bool history) {
  // Value-initialising sets every pointer to null before the controls are created.
  TGroup g{};
  g.Box = new QGroupBox(title);
  g.Box->setObjectName(name);
  auto* box = new QVBoxLayout(g.Box);
  g.gbDirs = Choice("gbDirs", Tr("Directories with matching prefix"), g.rbDirsIgnore,
                    g.rbDirsInclude);
  g.gbFiles = Choice("gbFiles", Tr("Files with matching suffix"), g.rbFilesIgnore,
                     g.rbFilesInclude);
  box->addWidget(g.gbDirs);
  box->addWidget(g.gbFiles);
  auto* edits = new QFormLayout;
  g.edPrefix = NamingEdit("edPrefix", Tr("Prefix"));
  g.edSuffix = NamingEdit("edSuffix", Tr("Suffix"));
  edits->addRow(Tr("Directory prefix"), g.edPrefix);
  edits->addRow(Tr("Filename suffix"), g.edSuffix);
  box->addLayout(edits);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // Every placeholder button inserts into the suffix edit; the prefix edit gets none.
  buttons->addWidget(PlaceholderButton("btnFDate", FDatePlaceholder,
                                       Tr("Insert placeholder for file timestamp"), g.edSuffix));
  buttons->addWidget(PlaceholderButton("btnBDate", BDatePlaceholder,
                                       Tr("Insert placeholder for backup date"), g.edSuffix));
  buttons->addWidget(PlaceholderButton("btnBTime", BTimePlaceholder,
                                       Tr("Insert placeholder for backup time"), g.edSuffix));
  if (history) {
    btnHistory = PlaceholderButton("btnHistory", "-#", Tr("Insert placeholder for history"),
                                   g.edSuffix);
    buttons->addWidget(btnHistory);
  }
  box->addLayout(buttons);
  box->addStretch(1);
  return g;
}

TRestBakDialog::TRestBakDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("RestBakDialog");
  setWindowTitle(Tr("Take security copies into account on restore"));
  auto* main = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  gbBak = BuildGroup("gbBak", Tr("Security copies created on backup"), true);
  gbSync = BuildGroup("gbSync", Tr("Security copies created on synchronization"), false);
  groups->addWidget(gbBak.Box, 1);
  groups->addWidget(gbSync.Box, 1);
  main->addLayout(groups);
  laHint = new QLabel;
  laHint->setObjectName("laHint");
  laHint->setWordWrap(true);
  main->addWidget(laHint);
  btnImport = new QPushButton(Tr("Import settings from backup task"));
  btnImport->setObjectName("btnImport");
  // With auto-default off, Enter in an edit does not trigger the import instead of the default OK
  // button.
  btnImport->setAutoDefault(false);
  auto* import = new QHBoxLayout;
  import->addWidget(btnImport);
  import->addStretch(1);
  main->addLayout(import);
  AddNamingButtons(*this, *main, OKBtn, CancelBtn);

  // The start path is the folder alone when there is no name, otherwise folder/name. QFileDialog
  // returns an empty string on cancel, which Import treats as no choice.
  AskTaskFile = [this](const std::string& start_dir, const std::string& name) {
    const QString start = Q(name.empty() ? start_dir : start_dir + "/" + name);
    return S(QFileDialog::getOpenFileName(this, Tr("Import settings from backup task"), start,
                                          Tr("Backup tasks") + " (*.buj);;" + Tr("all") + " (*)"));
  };
  connect(btnImport, &QPushButton::clicked, this, &TRestBakDialog::Import);
  AddHintKey(*this);
}

void TRestBakDialog::Prepare(TAction Action, const QString& Title, const TSecSettings& BakSec,
                             const TSecSettings& SyncSec, const std::string& TaskName) {
  // An empty title falls back to the dialog's standard title.
  setWindowTitle(Title.isEmpty() ? Tr("Take security copies into account on restore") : Title);
  task_name_ = TaskName;
  // Any action other than restore or verify gets the clean-up hint.
  laHint->setText(Action == taRestore ? Tr("Specify the same settings used for the backup to be restored.")
                  : Action == taVerify
                      ? Tr("Specify the same settings used for the backup to be verified.")
                      : Tr("Specify the same settings used for the backup to be cleaned up."));
  // A verify only needs the names.
  for (TGroup* g : {&gbBak, &gbSync}) {
    // For a verify the radios are hidden but still hold what ShowGroup checked, so Store writes
    // the loaded selection back unchanged.
    g->gbDirs->setVisible(Action != taVerify);
    g->gbFiles->setVisible(Action != taVerify);
  }
  ShowGroup(gbBak, BakSec);
  ShowGroup(gbSync, SyncSec);
}

bool TRestBakDialog::Execute(TAction Action, const QString& Title, TSecSettings& BakSec,
                             TSecSettings& SyncSec, const std::string& TaskName) {
  Prepare(Action, Title, BakSec, SyncSec, TaskName);
  // Cancel or closing the window returns before Store, so both records keep their values.
  if (exec() != QDialog::Accepted) return false;
  Store(BakSec, SyncSec);
  return true;
}

void TRestBakDialog::Store(TSecSettings& BakSec, TSecSettings& SyncSec) const {
  StoreGroup(gbBak, BakSec);
  StoreGroup(gbSync, SyncSec);
}

void TRestBakDialog::ImportFrom(const std::string& TaskFile) {
  // Only prefix and suffix are copied from what ReadTaskSecSettings read; the Ignore/Include
  // choices stay as shown.
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(TaskFile);
  TSecSettings bak, sync;
  ReadTaskSecSettings(ini, bak, sync);
  gbBak.edPrefix->setText(Q(bak.DirPrefix));
  gbBak.edSuffix->setText(Q(bak.FileSuffix));
  gbSync.edPrefix->setText(Q(sync.DirPrefix));
  gbSync.edSuffix->setText(Q(sync.FileSuffix));
}

void TRestBakDialog::Import() {
  // Without a task name the search starts in the current task folder. A task name like
  // "C:/Tasks/daily.buj" gives the start folder "C:/Tasks" and the preselected name "daily.buj".
  std::string dir = TSuiteGlobals::Current().CurrentTaskDir, name;
  if (!task_name_.empty()) {
    const QFileInfo info(Q(task_name_));
    dir = S(info.absolutePath());
    name = S(info.fileName());
  }
  const std::string file = AskTaskFile(dir, name);
  if (!file.empty()) ImportFrom(file);
}

void TRestBakDialog::keyPressEvent(QKeyEvent* event) {
  // F1 is handled here and not passed on; every other key goes to QDialog, which keeps Esc and
  // Enter working.
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic("sv-restore.html#bak");
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ShowRestBakDialog(TAction Action, const std::string& Title, TSecSettings& BakSec,
                       TSecSettings& SyncSec, const std::string& TaskName, QWidget* parent) {
  // The dialog lives on the stack for this one call, and the title is converted to a QString for
  // Execute.
  TRestBakDialog dialog(parent);
  return dialog.Execute(Action, Q(Title), BakSec, SyncSec, TaskName);
}

}  // namespace sv
