// The restore tool's window.
#include "tools/forms/restore_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QSpinBox>

#include "backup/tasks/forms/rest_bak_dialog.h"
#include "foundation/destinations.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "tools/tool_task_common.h"

namespace sv {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A line of "Take security copies into account".
std::string SecLine(bool enabled, const TSecSettings& sec) {
  // Three cases: switched off gives "Disabled", an empty selection gives "Ignore", otherwise one
  // line for directories and/or one for files, joined by a newline when both are selected.
  if (!enabled) return _("Disabled");
  if (sec.Selection.Empty()) return _("Ignore");
  std::string s;
  if (sec.Selection.Contains(ssDirs))
    s = Format(_("%s with prefix \"%s\""), {_("Directories"), sec.DirPrefix});
  if (sec.Selection.Contains(ssFiles))
    s += (s.empty() ? "" : "\n") + Format(_("Files with suffix \"%s\""), {sec.FileSuffix});
  return s;
}

}  // namespace

TRestoreWindow::TRestoreWindow(TRestoreDialog& core, QWidget* parent)
    : TToolWindowOf(core, parent, "rsj", "Load restore task", "Save restore task", "Restore tasks (*.%s)",
                  "Show selected files and start restore") {
  QVBoxLayout* layout = ControlsLayout();

  layout->addWidget(MakeSourceGroup(_("Restore from"), loc_));
  for (int m = 0; m < 3; ++m)
    connect(loc_.Modes[m], &QRadioButton::clicked, this, [this, m] { ModeClicked(m); });
  layout->addWidget(MakeTargetGroup(_("Restore to"), loc_));

  auto* middle = new QHBoxLayout;
  auto* overwrite_group = new QGroupBox(Q(_("Overwrite")));
  auto* og = new QGridLayout(overwrite_group);
  const char* overwrite_names[] = {"all existing files", "existing files when older",
                                   "no existing files"};
  // The radio index is the task's Overwrite value: ShowTask checks overwrite_[t.Overwrite] and
  // ReadControls stores the index of the checked one.
  for (int i = 0; i < 3; ++i) {
    overwrite_[i] = new QRadioButton(Q(_(overwrite_names[i])));
    og->addWidget(overwrite_[i], i, 0, 1, 2);
  }
  tolerance_ = new QSpinBox;
  // The tolerance runs from 1 second to 86400 (one day).
  tolerance_->setRange(1, 86400);
  tolerance_->setSuffix(" s");
  tolerance_->setToolTip(Q(_("Time-comparison settings")));
  ignore_dst_ = new QCheckBox(Q(_("Ignore one-hour differences")));
  og->addWidget(tolerance_, 3, 0);
  og->addWidget(ignore_dst_, 3, 1);
  middle->addWidget(overwrite_group, 1);

  auto* restore_group = new QGroupBox(Q(_("Restore of")));
  auto* rg = new QGridLayout(restore_group);
  creation_ = new QCheckBox(Q(_("Creation time")));
  permissions_ = new QCheckBox(Q(_("File permissions")));
  summary_ = new QCheckBox(Q(_("Document summaries")));
  junctions_ = new QCheckBox(Q(_("Junctions")));
  streams_ = new QCheckBox(Q(_("Alternate data streams")));
  empty_dirs_ = new QCheckBox(Q(_("Restore empty directories")));
  rg->addWidget(creation_, 0, 0);
  rg->addWidget(permissions_, 1, 0);
  rg->addWidget(summary_, 2, 0);
  rg->addWidget(junctions_, 0, 1);
  rg->addWidget(streams_, 1, 1);
  rg->addWidget(empty_dirs_, 2, 1);
  middle->addWidget(restore_group, 1);
  layout->addLayout(middle);

  auto* options = new QHBoxLayout;
  auto* option_group = new QGroupBox(Q(_("Options")));
  auto* opg = new QGridLayout(option_group);
  gz_ = new QCheckBox(Q(_("gz/gze")));
  zip_ = new QCheckBox(Q(_("zip files")));
  no_decrypt_ = new QCheckBox(Q(_("No decryption of *.enc files")));
  arch_bit_ = new QCheckBox(Q(_("Reset archive bit")));
  sync_ = new QCheckBox(Q(_("Synchronize")));
  sync_->setToolTip(Q(_("Delete files in the target directory that are not in the backup")));
  auto* uncompress = new QHBoxLayout;
  uncompress->addWidget(new QLabel(Q(_("Uncompress:"))));
  uncompress->addWidget(gz_);
  uncompress->addWidget(zip_);
  uncompress->addStretch(1);
  opg->addLayout(uncompress, 0, 0, 1, 2);
  opg->addWidget(no_decrypt_, 1, 0, 1, 2);
  opg->addWidget(arch_bit_, 2, 0);
  opg->addWidget(sync_, 2, 1);
  options->addWidget(option_group, 1);
  sec_group_ = new QGroupBox(Q(_("Take security copies into account")));
  // A checkable group disables its children while unchecked; its toggled signal redraws the two
  // summary lines.
  sec_group_->setCheckable(true);
  auto* scg = new QGridLayout(sec_group_);
  bak_label_ = new QLabel;
  sync_label_ = new QLabel;
  scg->addWidget(new QLabel(Q(_("from backup:"))), 0, 0, Qt::AlignTop);
  scg->addWidget(bak_label_, 0, 1);
  scg->addWidget(new QLabel(Q(_("from synchronization:"))), 1, 0, Qt::AlignTop);
  scg->addWidget(sync_label_, 1, 1);
  sec_button_ = SecCopiesButton(_("Take security copies into account on restore"));
  scg->addWidget(sec_button_, 2, 1, Qt::AlignRight);
  scg->setColumnStretch(1, 1);
  options->addWidget(sec_group_, 1);
  layout->addLayout(options);

  age_ = new TAgeSelector;
  layout->addWidget(age_);
  layout->addWidget(MakeFilterGroup(_("Filter for filenames"), filter_));

  connect(loc_.SourceButton, &QToolButton::clicked, this, &TRestoreWindow::PickSource);
  connect(loc_.FtpSource.Local, &QRadioButton::clicked, this, [this] { SourceKindClicked(false); });
  connect(loc_.FtpSource.Ftp, &QRadioButton::clicked, this, [this] { SourceKindClicked(true); });
  connect(loc_.Origin, &QRadioButton::toggled, this, [this] { UpdateOptions(); });
  // Toggling "when older" changes whether the tolerance controls are enabled, so the rules are
  // redrawn.
  connect(overwrite_[roOlder], &QRadioButton::toggled, this, [this] { UpdateOptions(); });
  connect(sec_group_, &QGroupBox::toggled, this, &TRestoreWindow::ShowSecLines);
  connect(sec_button_, &QPushButton::clicked, this, &TRestoreWindow::EditSecCopies);
  connect(loc_.Source, &QComboBox::currentTextChanged, this, [this] {
    // While ShowTask fills the combo this is skipped, since ShowTask ends with its own
    // UpdateOptions.
    if (!filling_) UpdateOptions();
  });
  WatchChanges(Controls());
  ShowTask();
  RefreshState();
}

// Maps a task field name to its checkbox, and gives nullptr for any other name.
QCheckBox* TRestoreWindow::Box(const char* name) const {
  const std::string n = name;
  if (n == "CreationTime") return creation_;
  if (n == "CopyPermissions") return permissions_;
  if (n == "CopySummary") return summary_;
  if (n == "AllowJunctions") return junctions_;
  if (n == "CopyAltStreams") return streams_;
  if (n == "EmptyDirs") return empty_dirs_;
  if (n == "ArchBit") return arch_bit_;
  if (n == "SyncMode") return sync_;
  if (n == "NoDecrypt") return no_decrypt_;
  if (n == "Gz") return gz_;
  if (n == "Zip") return zip_;
  return nullptr;
}

void TRestoreWindow::ShowTask() {
  // filling_ goes to the guard for the whole fill, which is what the source combo's handler
  // checks.
  TFillGuard guard(filling_);
  const TRestoreTask& t = core_.Task;
  FillHistoryCombo(loc_.Source, core_.SourceHistory, t.Source);
  FillHistoryCombo(loc_.Dest, core_.DestHistory, t.DestDir);
  // An out-of-range mode falls back to mode 0 and an out-of-range Overwrite to roNone; for
  // example, Overwrite 5 checks the "no existing files" radio.
  loc_.Modes[t.RestMode < 0 || t.RestMode > 2 ? 0 : t.RestMode]->setChecked(true);
  (t.Origin ? loc_.Origin : loc_.Select)->setChecked(true);
  overwrite_[t.Overwrite < 0 || t.Overwrite > 2 ? roNone : t.Overwrite]->setChecked(true);
  tolerance_->setValue(t.DeltaTime);
  ignore_dst_->setChecked(t.DstIgnore);
  creation_->setChecked(t.CreationTime);
  permissions_->setChecked(t.CopyPermissions);
  summary_->setChecked(t.CopySummary);
  junctions_->setChecked(t.AllowJunctions);
  streams_->setChecked(t.CopyAltStreams);
  empty_dirs_->setChecked(t.EmptyDirs);
  gz_->setChecked(t.UnpackGz());
  zip_->setChecked(t.UnpackZip());
  no_decrypt_->setChecked(t.NoDecrypt);
  arch_bit_->setChecked(t.ArchBit);
  sync_->setChecked(t.SyncMode);
  sec_group_->setChecked(t.SecurityCopies);
  // Called directly because setChecked with an unchanged value emits no toggled, and the lines
  // must still match the task.
  ShowSecLines(t.SecurityCopies);
  age_->SetValues(t.AgeMode, t.TimeCount, t.Date);
  ShowFilter(filter_, t.FilterRegular, t.FilterMode, t.FilterText);
  // The FTP state is applied after the modes so it can disable modes 1 and 2, and UpdateOptions
  // runs last because it reads the finished controls.
  loc_.ShowFtp(t.RsFtp, t.FtpPar);
  UpdateOptions();
}

void TRestoreWindow::SourceKindClicked(bool ftp) {
  // The controls are read first because ShowTask below rewrites every control from the task, which
  // would drop unsaved edits.
  ReadControls();
  TRestoreTask& t = core_.Task;
  if (ftp) {
    // The server's settings come first; without them the folder stays.
    TFtpParams par = t.FtpPar;
    // The settings are edited on a copy; on Cancel the task keeps RsFtp false, and ShowTask checks
    // the Local radio again.
    if (EditFtpSettings(par)) {
      t.FtpPar = par;
      t.RsFtp = true;
      t.ArchBit = true;
      // FTP allows only separate files, so the mode is forced to 0.
      core_.SetRestoreMode(0);
    }
  } else if (t.RsFtp) {
    t.RsFtp = false;
    t.ArchBit = false;
  }
  // The option rules are applied to the task before ShowTask, so the controls show the adjusted
  // values.
  ApplyRestoreOptionRules(t, GetDestFileSystem(t.Source));
  ShowTask();
  Changed();
}

void TRestoreWindow::ReadControls() {
  TRestoreTask& t = core_.Task;
  t.Source = ComboText(loc_.Source);
  t.DestDir = ComboText(loc_.Dest);
  t.RestMode = loc_.Mode();
  // Origin is stored only when its radio is checked and the mode is below 2; with a single zip
  // archive (mode 2) it is always false.
  t.Origin = loc_.Origin->isChecked() && t.RestMode < 2;
  // With no overwrite radio checked, the task keeps its earlier Overwrite value.
  for (int i = 0; i < 3; ++i)
    if (overwrite_[i]->isChecked()) t.Overwrite = i;
  t.DeltaTime = tolerance_->value();
  t.DstIgnore = ignore_dst_->isChecked();
  t.CreationTime = creation_->isChecked();
  t.CopyPermissions = permissions_->isChecked();
  t.CopySummary = summary_->isChecked();
  t.AllowJunctions = junctions_->isChecked();
  t.CopyAltStreams = streams_->isChecked();
  t.EmptyDirs = empty_dirs_->isChecked();
  // UnCompress is a bit set, 1 for gz and 2 for zip; both ticks give 3.
  t.UnCompress = (gz_->isChecked() ? 1 : 0) | (zip_->isChecked() ? 2 : 0);
  t.NoDecrypt = no_decrypt_->isChecked();
  t.ArchBit = arch_bit_->isChecked();
  t.SyncMode = sync_->isChecked();
  t.SecurityCopies = sec_group_->isChecked();
  t.AgeMode = age_->AgeMode();
  t.TimeCount = age_->Count();
  t.Date = age_->Date();
  std::string error;
  // Any filter error written by ReadFilter is not used here.
  ReadFilter(filter_, t.FilterRegular, t.FilterMode, t.FilterText, error);
  ApplyRestoreOptionRules(t, GetDestFileSystem(t.Source));
}

void TRestoreWindow::ModeClicked(int mode) {
  ReadControls();
  // The mode goes through the core's SetRestoreMode rather than straight into the task; ShowTask
  // then shows whatever that leaves.
  core_.SetRestoreMode(mode);
  ShowTask();
  Changed();
  // Choosing a zip mode while the source is not a .zip file opens the picker at once; for example,
  // mode 1 with a folder as the source asks for an archive.
  if (mode > 0 && !HasExt(core_.Task.Source, ".zip")) PickSource();
}

void TRestoreWindow::UpdateOptions() {
  // The rules are worked out on a copy with the combo's current text and mode, so this preview
  // leaves the task itself unchanged.
  TRestoreTask probe = core_.Task;
  probe.Source = ComboText(loc_.Source);
  probe.RestMode = loc_.Mode();
  const TRestoreOptionRules r = RestoreOptionRules(probe, GetDestFileSystem(probe.Source));
  loc_.ShowTargetChoice(r.TargetChoice);
  gz_->setVisible(r.Uncompress);
  zip_->setVisible(r.Uncompress);
  sync_->setVisible(r.Synchronize);
  const std::pair<QCheckBox*, bool> rules[] = {
      {creation_, r.CreationTime}, {permissions_, r.Permissions}, {streams_, r.AltStreams},
      {summary_, r.Summary},       {junctions_, r.Junctions},     {no_decrypt_, r.NoDecrypt}};
  for (const auto& [box, enabled] : rules) {
    box->setEnabled(enabled);
    // A disabled option is also unticked, so the next ReadControls stores false for it.
    if (!enabled) box->setChecked(false);
  }
  sec_group_->setVisible(r.SecurityCopies);
  // The tolerance and the one-hour setting are used only by "when older", so they are enabled only
  // while it is checked.
  const bool older = overwrite_[roOlder]->isChecked();
  tolerance_->setEnabled(older);
  ignore_dst_->setEnabled(older);
}

void TRestoreWindow::EditSecCopies() {
  TRestoreTask& t = core_.Task;
  // The dialog edits BakSec and SyncSec in the task directly; a false answer returns before the
  // labels or the changed state are touched.
  if (!ShowRestBakDialog(taRestore, std::string(), t.BakSec, t.SyncSec, core_.BuJobName, this))
    return;
  ShowSecLines(sec_group_->isChecked());
  Changed();
}

void TRestoreWindow::ShowSecLines(bool enabled) {
  bak_label_->setText(Q(SecLine(enabled, core_.Task.BakSec)));
  sync_label_->setText(Q(SecLine(enabled, core_.Task.SyncSec)));
}

void TRestoreWindow::PickSource() {
  // For an FTP source the button edits the server's settings on a copy, and only OK stores them
  // and redraws.
  if (core_.Task.RsFtp) {
    TFtpParams par = core_.Task.FtpPar;
    if (!EditFtpSettings(par)) return;
    core_.Task.FtpPar = par;
    ShowTask();
    Changed();
    return;
  }
  const std::string current = ComboText(loc_.Source);
  // The picker starts at the current text in folder mode; in the zip modes it starts at the last
  // source when the field is empty, else at the current archive's folder.
  const std::string start = loc_.Mode() == 0 ? current
                            : current.empty() ? core_.LastSource
                                              : ExtractFilePath(current);
  const QString chosen = loc_.PickSource(this, _("Select directory from which to restore files"),
                                         _("Select zip archive in root folder for restore"),
                                         _("Select zip archive for restore"), start);
  // An empty result means the picker was cancelled, and nothing changes.
  if (chosen.isEmpty()) return;
  // The choice goes into the history and to the top of the combo before the window is marked
  // changed.
  AddToToolHistory(core_.SourceHistory, chosen.toStdString());
  loc_.PutSource(chosen);
  Changed();
}

}  // namespace sv
