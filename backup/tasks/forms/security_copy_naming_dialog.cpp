/*
 * Edits the TSecSettings that decide how a file's older version is kept when a backup replaces it:
 * a name suffix, the folder it goes to, an age limit in weeks and a numbered history. Execute
 * calls Prepare, which corrects the caller's settings for the destination kind, stores them in
 * base_ and loads the controls. It then runs the dialog and, on OK, writes Edited back. Each
 * control's slot shows, hides or enables the controls that depend on it, then refreshes the
 * example line, which ExampleText builds from Edited(base_). accept keeps the dialog open while
 * the suffix or prefix is invalid.
 */
#include "backup/tasks/forms/security_copy_naming_dialog.h"

#include <algorithm>
#include <tuple>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "backup/run/security_copy_examples.h"
#include "backup/tasks/forms/naming_dialog_parts.h"
#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/security_copy_checks.h"
#include "backup/tasks/security_copy_names.h"
#include "foundation/settings_location.h"
#include "ui/dialog_support.h"
#include "ui/show_msg_dialog.h"
#include "ui/zk_buttons.h"

namespace sv {

using namespace view;

namespace {

// The program-wide default suffix, returned by reference. It refills the suffix edit whenever
// suffix copies are used again and the edit is empty.
const std::string& ProgramBakSuffix() {
  return TSuiteGlobals::Current().ProgramSettings.SecCopySettings.BakSuffix;
}

}  // namespace

TSuffixDialog::TSuffixDialog(QWidget* parent) : TNamingDialog(parent) {
  setObjectName("SuffixDialog");
  setWindowTitle(Tr("Security copies during backups"));
  auto* main = new QVBoxLayout(this);

  gbFiles = new QGroupBox(Tr("Rename older file versions"));
  gbFiles->setObjectName("gbFiles");
  auto* files = new QHBoxLayout(gbFiles);
  auto* suffix_label = new QLabel(Tr("Filename suffix:"));
  edtSuffix = NamingEdit("edtSuffix", Tr("Suffix"));
  suffix_label->setBuddy(edtSuffix);
  files->addWidget(suffix_label);
  files->addWidget(edtSuffix, 1);
  std::tie(btnFDate, btnBDate, btnBTime) =
      DateButtons("btn", Tr("Insert placeholder for file timestamp"), edtSuffix);
  for (QToolButton* b : {btnFDate, btnBDate, btnBTime}) files->addWidget(b);
  main->addWidget(gbFiles);

  // gbLocation and the location radio buttons are used after AddLocationGroup and AddPrefixRow, so
  // those calls must come before main->addWidget(gbLocation) and before the connects below.
  QVBoxLayout* location = AddLocationGroup(Tr("Location for older file versions"));
  AddPrefixRow(*location);
  auto* root_row = new QHBoxLayout;
  cbUseBuDate = new QCheckBox(Tr("Separated by backup date"));
  cbUseBuDate->setObjectName("cbUseBuDate");
  cbSepDrives = new QCheckBox(Tr("Separated by drive"));
  cbSepDrives->setObjectName("cbSepDrives");
  root_row->addWidget(cbUseBuDate);
  root_row->addWidget(cbSepDrives);
  root_row->addStretch(1);
  location->addLayout(root_row);
  main->addWidget(gbLocation);

  auto* numbers = new QHBoxLayout;
  gbAge = new QGroupBox(Tr("Maximum age of older versions"));
  gbAge->setObjectName("gbAge");
  auto* age = new QHBoxLayout(gbAge);
  // The range is 0 to 999 weeks, and 0 keeps every older version. Prepare clamps the stored value
  // into the same range.
  edAge = NamingSpin("edAge", 0, 999, Tr("Set to 0 to retain all older versions"));
  age->addWidget(edAge);
  age->addWidget(new QLabel(Tr("weeks")));
  age->addStretch(1);
  age->setAlignment(Qt::AlignTop);
  numbers->addWidget(gbAge, 1);
  gbHistory = new QGroupBox(Tr("History copies"));
  gbHistory->setObjectName("gbHistory");
  auto* history = new QFormLayout(gbHistory);
  lbMaxCounter = new QLabel(Tr("Maximum number:"));
  // The limits are 1 to 99. CounterChanged enables the date placeholder buttons only while this is
  // 1, and it caps edMinCounter's maximum at this value.
  edMaxCounter = NamingSpin("edMaxCounter", 1, 99, Tr("Number of legacy copies to be kept"));
  lbMinCounter = new QLabel(Tr("Minimum number:"));
  edMinCounter = NamingSpin("edMinCounter", 1, 99, Tr("Number of legacy copies to be kept"));
  history->addRow(lbMaxCounter, edMaxCounter);
  history->addRow(lbMinCounter, edMinCounter);
  auto* note = new QLabel(Tr("For automatic history copies no placeholders are allowed, use a fixed suffix."));
  note->setWordWrap(true);
  history->addRow(note);
  numbers->addWidget(gbHistory, 1);
  main->addLayout(numbers);

  lbExample = ExampleLabel(2);
  main->addWidget(lbExample);
  AddNamingButtons(*this, *main, OKBtn, CancelBtn);

  // Connected to clicked rather than toggled, so the setChecked calls in Prepare and CheckLocation
  // do not run LocationClicked.
  for (QRadioButton* b : {rbOrg, rbDir, rbSepDir, rbRoot})
    connect(b, &QRadioButton::clicked, this, &TSuffixDialog::LocationClicked);
  connect(cbUseBuDate, &QCheckBox::clicked, this, &TSuffixDialog::UseBuDateClicked);
  connect(cbSepDrives, &QCheckBox::toggled, this, &TSuffixDialog::UpdateExample);
  connect(edtSuffix, &QLineEdit::textChanged, this, &TSuffixDialog::SuffixChanged);
  connect(edPrefix, &QLineEdit::textChanged, this, &TSuffixDialog::UpdateExample);
  // Both the maximum count and the age go to CounterChanged, because whether the minimum count
  // applies depends on both of them.
  connect(edMaxCounter, &QSpinBox::valueChanged, this, &TSuffixDialog::CounterChanged);
  connect(edMinCounter, &QSpinBox::valueChanged, this, &TSuffixDialog::UpdateExample);
  connect(edAge, &QSpinBox::valueChanged, this, &TSuffixDialog::CounterChanged);
  AddHintKey(*this);
}

void TSuffixDialog::Prepare(TBakOptions Options, bool SepDrives, TSecSettings& BakSec) {
  options_ = Options;
  sep_drives_ = SepDrives;
  // The correction is made in the caller's BakSec before it is copied, so it stays in effect even
  // if the dialog is cancelled.
  CorrectBakSecSettings(BakSec, Options, SepDrives);
  base_ = BakSec;
  edtDir->setText(Q(BakSec.DirSuffix));
  gbAge->setVisible(Options != boFTP);
  // FTP and zip destinations offer neither a separate folder nor the root modes, and zip also
  // offers no date placeholders.
  const bool far = Options != boFTP && Options != boZip;
  rbSepDir->setVisible(far);
  rbRoot->setVisible(far);
  for (QToolButton* b : {btnFDate, btnBDate, btnBTime}) b->setVisible(Options != boZip);
  edPrefix->setText(Q(BakSec.DirPrefix));

  const bool root = BakSec.DirMode == sdRootDate || BakSec.DirMode == sdRootDrive;
  if (root) {
    rbRoot->setChecked(true);
    cbUseBuDate->setVisible(true);
    cbUseBuDate->setChecked(BakSec.DirMode == sdRootDate);
    cbSepDrives->setVisible(SepDrives);
    cbSepDrives->setEnabled(BakSec.DirMode == sdRootDrive);
    // Checked in both root modes. It can be changed only in sdRootDrive, because in sdRootDate
    // UseBuDateClicked(true) below keeps it checked and disabled.
    cbSepDrives->setChecked(true);
  } else {
    cbUseBuDate->setVisible(false);
    cbUseBuDate->setChecked(false);
    cbSepDrives->setVisible(false);
    cbSepDrives->setEnabled(true);
    cbSepDrives->setChecked(false);
    CheckLocation(BakSec.DirMode);
  }
  ShowPrefixRow(!rbOrg->isChecked());
  edtSuffix->setText(Q(BakSuffixEditText(BakSec)));
  // The maximum is clamped first, so the minimum can be limited to it. For example, MaxHist 150
  // and MinHist 120 give 99 and 99, and MaxHist 0 gives 1 and 1.
  edMaxCounter->setValue(std::clamp(BakSec.MaxHist, 1, 99));
  edMinCounter->setMaximum(edMaxCounter->value());
  edMinCounter->setValue(std::clamp(BakSec.MinHist, 1, edMaxCounter->value()));
  edAge->setValue(std::clamp(BakSec.AgeInWeeks, 0, 999));
  // Runs after the suffix text is loaded, so backup-date mode clears that text again and hides the
  // file and history groups.
  if (BakSec.DirMode == sdRootDate) UseBuDateClicked(true);
  // These two calls set the counter and button enablement from the loaded values and draw the
  // first example.
  SuffixChanged();
  CounterChanged();
}

bool TSuffixDialog::Execute(TBakOptions Options, bool SepDrives, TSecSettings& BakSec) {
  Prepare(Options, SepDrives, BakSec);
  if (exec() != QDialog::Accepted) return false;
  // BakSec already holds the corrections, so any fields the dialog does not show keep those
  // corrected values.
  BakSec = Edited(BakSec);
  return true;
}

TSecDirMode TSuffixDialog::SelectedMode() const {
  if (rbDir->isChecked()) return sdSubDir;
  if (rbSepDir->isChecked()) return sdSepDir;
  if (rbRoot->isChecked()) {
    if (cbUseBuDate->isChecked()) return sdRootDate;
    // cbUseBuDate is tested first. In date mode cbSepDrives is also checked, but the result is
    // sdRootDate.
    return cbSepDrives->isChecked() ? sdRootDrive : sdRootDir;
  }
  // Reached when rbOrg is checked, meaning the older versions stay in the original folder.
  return sdNone;
}

TSecSettings TSuffixDialog::Edited(const TSecSettings& base) const {
  TSecSettings s = base;
  s.MaxHist = edMaxCounter->value();
  // Capped again here in case the spin box's maximum has not caught up with a new maximum value
  // yet.
  s.MinHist = std::min(edMinCounter->value(), s.MaxHist);
  s.FileSuffix = BakFileSuffixFromEdit(S(edtSuffix->text()), s.MaxHist);
  s.AgeInWeeks = edAge->value();
  s.DirMode = SelectedMode();
  // In date mode older versions are told apart by folder, so no file suffix is stored.
  if (s.DirMode == sdRootDate) s.FileSuffix.clear();
  // The prefix conversion also gets the mode and the base's prefix.
  s.DirPrefix = BakDirPrefixFromEdit(S(edPrefix->text()), s.DirMode, base.DirPrefix);
  return s;
}

QString TSuffixDialog::ExampleText() const {
  const bool moved = !rbOrg->isChecked();
  const std::string suffix = S(edtSuffix->text());
  // The suffix is not checked in backup-date mode. The second argument is true when files stay in
  // their original folder. These are the same tests accept makes, shown as text instead of an
  // error box.
  if (!cbUseBuDate->isChecked() && !IsValidBakSuffixEdit(suffix, !moved))
    return Tr("Invalid suffix for backup copies!");
  if (moved && !IsValidBakPrefixEdit(S(edPrefix->text()))) return Tr("Invalid directory prefix!");
  const TSecSettings s = Edited(base_);
  const std::string example =
      options_ == boZip ? ZipCopyExample(s) : BakCopyExample(s, SampleFileTime());
  return Tr("Example:") + " " + Q(example);
}

void TSuffixDialog::UpdateExample() { lbExample->setText(ExampleText()); }

// A click on any location turns backup-date mode off. setChecked(false) does not emit clicked, so
// UseBuDateClicked(false) is called directly first, which brings back the suffix and history
// groups.
void TSuffixDialog::LocationClicked() {
  ShowPrefixRow(!rbOrg->isChecked());
  cbUseBuDate->setVisible(rbRoot->isChecked());
  if (cbUseBuDate->isChecked()) UseBuDateClicked(false);
  cbUseBuDate->setChecked(false);
  if (edtSuffix->text().isEmpty()) edtSuffix->setText(Q(ProgramBakSuffix()));
  // The drive option is offered only for a root location, and only when the destination allows
  // separate drive folders.
  cbSepDrives->setVisible(rbRoot->isChecked() && sep_drives_);
  cbSepDrives->setEnabled(rbRoot->isChecked());
  cbSepDrives->setChecked(false);
  CounterChanged();
}

void TSuffixDialog::UseBuDateClicked(bool on) {
  gbFiles->setVisible(!on);
  gbHistory->setVisible(!on);
  // In date mode cbSepDrives is kept checked and locked, which matches SelectedMode returning
  // sdRootDate.
  cbSepDrives->setEnabled(!on);
  cbSepDrives->setChecked(on);
  if (on) {
    edtSuffix->clear();
    gbAge->setTitle(Tr("Maximum age of backup"));
  } else {
    if (edtSuffix->text().isEmpty()) edtSuffix->setText(Q(ProgramBakSuffix()));
    gbAge->setTitle(Tr("Maximum age of older versions"));
  }
  UpdateExample();
}

void TSuffixDialog::SuffixChanged() {
  // A suffix with a placeholder disables the history count, because automatic history copies need
  // a fixed suffix.
  const bool fixed = !SuffixHasPlaceholder(S(edtSuffix->text()));
  lbMaxCounter->setEnabled(fixed);
  edMaxCounter->setEnabled(fixed);
  UpdateExample();
}

void TSuffixDialog::CounterChanged() {
  const int max = edMaxCounter->value();
  // isHidden is used instead of isVisible because CounterChanged also runs from Prepare before the
  // dialog is shown, when isVisible would be false for every widget.
  const bool files = !gbFiles->isHidden();
  const bool buttons = max == 1 && files;
  btnBDate->setEnabled(buttons);
  btnBTime->setEnabled(buttons);
  // The file-date button also needs the separate-folder option to be present, which Prepare hides
  // for FTP and zip.
  btnFDate->setEnabled(buttons && !rbSepDir->isHidden());
  // The minimum only counts for a history whose old copies age out.
  const bool min = max >= 2 && edAge->value() > 0;
  lbMinCounter->setEnabled(min);
  edMinCounter->setEnabled(min);
  if (!buttons && files && edtSuffix->text().isEmpty()) edtSuffix->setText(Q(ProgramBakSuffix()));
  // Lowering the maximum also lowers a larger current value, whose valueChanged signal then
  // refreshes the example.
  edMinCounter->setMaximum(max);
  UpdateExample();
}

// The checks match those in ExampleText. On a failure, focus moves to the field at fault and the
// dialog stays open.
void TSuffixDialog::accept() {
  const bool moved = !rbOrg->isChecked();
  if (!cbUseBuDate->isChecked() && !IsValidBakSuffixEdit(S(edtSuffix->text()), !moved)) {
    ErrorDialog(_("Invalid suffix for backup copies!"));
    edtSuffix->setFocus();
    return;
  }
  if (moved && !IsValidBakPrefixEdit(S(edPrefix->text()))) {
    ErrorDialog(_("Invalid directory prefix!"));
    edPrefix->setFocus();
    return;
  }
  QDialog::accept();
}

// F1 opens this dialog's help topic. Every other key, such as Escape or Enter, goes to QDialog.
void TSuffixDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic("sv-options.html#save");
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ShowSuffixDialog(TBakOptions Options, bool SepDrives, TSecSettings& Settings,
                      QWidget* parent) {
  TSuffixDialog dialog(parent);
  return dialog.Execute(Options, SepDrives, Settings);
}

bool EditBakSecSettings(TBackupTaskData& Task, QWidget* parent) {
  // FTP takes precedence over DestMode 4 (zip). Separate drive folders are allowed only for
  // DestMode 0. Task.BakSec is edited in place.
  const TBakOptions options = Task.BuFtp ? boFTP : Task.DestMode == 4 ? boZip : boDefault;
  return ShowSuffixDialog(options, Task.DestMode == 0, Task.BakSec, parent);
}

}  // namespace sv
