/*
 * Dialog that sets how files and directories removed by synchronization are renamed or moved: a
 * directory prefix, suffixes for directories and files, and a location mode. Execute runs Prepare,
 * which corrects the given settings, keeps them as base_ and fills the controls. It then shows the
 * dialog modally, and on acceptance writes Edited(SyncSec) back to the caller. Every edit
 * refreshes a live example, or shows the message from CheckSyncSuffixEdits instead, and accept
 * keeps the dialog open while that check fails. EditSyncSecSettings opens it for a task's SyncSec.
 */
#include "backup/tasks/forms/sync_naming_dialog.h"

#include <tuple>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "backup/run/security_copy_examples.h"
#include "backup/tasks/forms/naming_dialog_parts.h"
#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/security_copy_checks.h"
#include "backup/tasks/security_copy_names.h"
#include "backup/tasks/security_copy_settings.h"
#include "foundation/settings_location.h"
#include "ui/dialog_support.h"
#include "ui/show_msg_dialog.h"
#include "ui/zk_buttons.h"

namespace sv {

using namespace view;

namespace {

const TSvSecCopySettings& Program() {
  // The program-wide security copy settings supply the default sync suffix used when the file
  // suffix is empty.
  return TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
}

// The message for an edit the run could not use; "" when all are fine.
std::string CheckText(TSyncSuffixCheck check) {
  switch (check) {
    case scOk: return std::string();
    case scBadFileSuffix: return _("Invalid suffix for files to be deleted!");
    case scBadDirSuffix: return _("Invalid suffix for directories to be deleted!");
    case scBadPrefix: return _("Invalid directory prefix!");
  }
  // The switch covers every named check; this return handles any other value.
  return std::string();
}

}  // namespace

TSyncSuffixDialog::TSyncSuffixDialog(QWidget* parent) : TNamingDialog(parent) {
  setObjectName("SyncSuffixDialog");
  setWindowTitle(Tr("Security copies during synchronization"));
  auto* main = new QVBoxLayout(this);

  gbDirs = new QGroupBox(Tr("Rename directories to be deleted"));
  gbDirs->setObjectName("gbDirs");
  auto* dirs = new QVBoxLayout(gbDirs);
  lbPrefix1 = new QLabel(Tr("Prefix"));
  edPrefix1 = NamingEdit("edPrefix1", Tr("Prefix"));
  lbPrefix1->setBuddy(edPrefix1);
  edDirSuffix = NamingEdit("edDirSuffix", Tr("Suffix"));
  // Each of the three buttons is created for edDirSuffix, with the shared tooltip.
  std::tie(btnDirFDate, btnDirBDate, btnDirBTime) =
      DateButtons("btnDir", Tr("Insert placeholder for directory timestamp"), edDirSuffix);
  auto* names = new QHBoxLayout;
  names->addWidget(lbPrefix1);
  names->addWidget(edPrefix1, 1);
  names->addWidget(new QLabel(Tr("Suffix")));
  names->addWidget(edDirSuffix, 2);
  dirs->addLayout(names);
  auto* dir_buttons = new QHBoxLayout;
  dir_buttons->addStretch(1);
  for (QToolButton* b : {btnDirFDate, btnDirBDate, btnDirBTime}) dir_buttons->addWidget(b);
  dirs->addLayout(dir_buttons);
  main->addWidget(gbDirs);

  gbFiles = new QGroupBox(Tr("Rename files to be deleted"));
  gbFiles->setObjectName("gbFiles");
  auto* files = new QHBoxLayout(gbFiles);
  edtSuffix = NamingEdit("edtSuffix", Tr("Suffix"));
  edtSuffix->setToolTip(Tr("A suffix beginning with \"+\" is appended to the whole filename"));
  std::tie(btnFDate, btnBDate, btnBTime) =
      DateButtons("btn", Tr("Insert placeholder for file timestamp"), edtSuffix);
  files->addWidget(new QLabel(Tr("Suffix")));
  files->addWidget(edtSuffix, 1);
  for (QToolButton* b : {btnFDate, btnBDate, btnBTime}) files->addWidget(b);
  main->addWidget(gbFiles);

  QVBoxLayout* location =
      AddLocationGroup(Tr("Location for files and directories to be deleted"));
  cbSepDrives = new QCheckBox(Tr("Separated by drive"));
  cbSepDrives->setObjectName("cbSepDrives");
  location->addWidget(cbSepDrives);
  AddPrefixRow(*location);
  main->addWidget(gbLocation);

  lbExample = ExampleLabel(4);
  main->addWidget(lbExample);
  AddNamingButtons(*this, *main, OKBtn, CancelBtn);

  // A click on a location passes true, so "Separated by drive" starts unchecked for the new
  // location.
  for (QRadioButton* b : {rbOrg, rbDir, rbSepDir, rbRoot})
    connect(b, &QRadioButton::clicked, this, [this] { UpdateView(true); });
  // The two prefix edits are one value shown in two places.
  connect(edPrefix, &QLineEdit::textEdited, edPrefix1, &QLineEdit::setText);
  // setText does not emit textEdited, so the mirroring does not bounce back and forth between the
  // two edits.
  connect(edPrefix1, &QLineEdit::textEdited, edPrefix, &QLineEdit::setText);
  // textChanged also fires on setText, so the fills done in Prepare refresh the example too.
  for (QLineEdit* e : {edPrefix, edPrefix1, edDirSuffix, edtSuffix})
    connect(e, &QLineEdit::textChanged, this, &TSyncSuffixDialog::UpdateExample);
  connect(cbSepDrives, &QCheckBox::toggled, this, &TSyncSuffixDialog::UpdateExample);
  AddHintKey(*this);
}

void TSyncSuffixDialog::Prepare(bool IsFtp, bool SepDrives, TSecSettings& SyncSec) {
  sep_drives_ = SepDrives;
  CorrectSyncSecSettings(SyncSec, IsFtp, SepDrives);
  base_ = SyncSec;
  edtDir->setText(Q(Program().SyncSuffix));
  // For FTP, the two location modes and the file-date buttons are hidden or disabled.
  rbSepDir->setVisible(!IsFtp);
  rbRoot->setVisible(!IsFtp);
  btnFDate->setEnabled(!IsFtp);
  btnDirFDate->setEnabled(!IsFtp);
  // sdRootDrive is shown as the root location with "Separated by drive" ticked; any other mode
  // leaves that box unticked.
  if (SyncSec.DirMode == sdRootDrive) {
    rbRoot->setChecked(true);
    cbSepDrives->setChecked(true);
  } else {
    cbSepDrives->setChecked(false);
    CheckLocation(SyncSec.DirMode);
  }
  edPrefix->setText(Q(SyncSec.DirPrefix));
  edPrefix1->setText(Q(SyncSec.DirPrefix));
  edDirSuffix->setText(Q(SyncSec.DirSuffix));
  edtSuffix->setText(Q(SyncSec.FileSuffix));
  // Opening keeps "Separated by drive" as stored; a click on a location
  // starts it unchecked.
  UpdateView(false);
}

bool TSyncSuffixDialog::Execute(bool IsFtp, bool SepDrives, TSecSettings& SyncSec) {
  Prepare(IsFtp, SepDrives, SyncSec);
  if (exec() != QDialog::Accepted) return false;
  SyncSec = Edited(SyncSec);
  return true;
}

void TSyncSuffixDialog::UpdateView(bool clicked) {
  // Any location other than the original one shows the prefix row and hides the prefix edit inside
  // the directory group; the text is the same either way.
  const bool moved = !rbOrg->isChecked();
  ShowPrefixRow(moved);
  lbPrefix1->setVisible(!moved);
  edPrefix1->setVisible(!moved);
  // With the original location and an empty file suffix, the program's default suffix is filled
  // in.
  if (!moved && edtSuffix->text().isEmpty()) edtSuffix->setText(Q(Program().SyncSuffix));
  // The drive box shows only for the root location and only when Prepare was told drives may be
  // separated.
  cbSepDrives->setVisible(rbRoot->isChecked() && sep_drives_);
  if (clicked) cbSepDrives->setChecked(false);
  UpdateExample();
}

TSecDirMode TSyncSuffixDialog::SelectedMode() const {
  if (rbDir->isChecked()) return sdSubDir;
  if (rbSepDir->isChecked()) return sdSepDir;
  // Root location gives sdRootDrive when the drive box is ticked, and sdRootDir otherwise.
  if (rbRoot->isChecked()) return cbSepDrives->isChecked() ? sdRootDrive : sdRootDir;
  return sdNone;
}

TSecSettings TSyncSuffixDialog::Edited(const TSecSettings& base) const {
  // The copy keeps every field the dialog does not edit. The file suffix is converted with the
  // selected mode, and the prefix is always taken from edPrefix.
  TSecSettings s = base;
  s.DirMode = SelectedMode();
  s.FileSuffix = SyncFileSuffixFromEdit(S(edtSuffix->text()), s.DirMode);
  s.DirPrefix = SyncDirPrefixFromEdit(S(edPrefix->text()));
  s.DirSuffix = S(edDirSuffix->text());
  return s;
}

QString TSyncSuffixDialog::ExampleText() const {
  const std::string error = CheckText(CheckSyncSuffixEdits(
      S(edtSuffix->text()), S(edDirSuffix->text()), S(edPrefix->text()), !rbOrg->isChecked()));
  // An invalid edit shows its message in place of the example.
  if (!error.empty()) return Q(error);
  const TSecSettings s = Edited(base_);
  // The first line is the file example; the second is the directory example, with "/" appended.
  return Tr("Example:") + " " + Q(SyncFileCopyExample(s, SampleFileTime())) + "\n" +
         Tr("Example:") + " " + Q(SyncDirCopyExample(s, SampleFileTime()) + "/");
}

void TSyncSuffixDialog::UpdateExample() { lbExample->setText(ExampleText()); }

void TSyncSuffixDialog::accept() {
  const TSyncSuffixCheck check = CheckSyncSuffixEdits(
      S(edtSuffix->text()), S(edDirSuffix->text()), S(edPrefix->text()), !rbOrg->isChecked());
  if (check != scOk) {
    ErrorDialog(CheckText(check));
    // Focus goes to the edit that failed; a bad prefix focuses whichever of the two prefix edits
    // is visible.
    QLineEdit* edit = check == scBadFileSuffix  ? edtSuffix
                      : check == scBadDirSuffix ? edDirSuffix
                      : edPrefix->isVisible()   ? edPrefix
                                                : edPrefix1;
    edit->setFocus();
    return;
  }
  QDialog::accept();
}

void TSyncSuffixDialog::keyPressEvent(QKeyEvent* event) {
  // F1 opens this dialog's help topic; every other key gets the default dialog handling.
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic("sv-options.html#savesync");
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ShowSyncSuffixDialog(bool IsFtp, bool SepDrives, TSecSettings& Settings, QWidget* parent) {
  TSyncSuffixDialog dialog(parent);
  return dialog.Execute(IsFtp, SepDrives, Settings);
}

bool EditSyncSecSettings(TBackupTaskData& Task, QWidget* parent) {
  // Drives may be separated only when the task's DestMode is 0.
  return ShowSyncSuffixDialog(Task.BuFtp, Task.DestMode == 0, Task.SyncSec, parent);
}

}  // namespace sv
