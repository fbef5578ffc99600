// The pages "Log file" and "Log settings" of the option list.
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/log_controls.h"
#include "backup/tasks/forms/other_options_page.h"
#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/log_options.h"
#include "foundation/bu_consts.h"
#include "foundation/path_utils.h"
#include "foundation/settings_location.h"
#include "foundation/unicode.h"

namespace sv {

using namespace view;

namespace {

// The bits "Log settings" shows: level, warnings, print, error summary.
constexpr int32_t kLogSettingsBits = 0x03 | 0x04 | 0x40 | 0x80;

// Bundles the page's log-file widgets in the order EnableOwnLog receives them, as TLogDialog does
// for its own.
TLogFileControls FileControls(const TOtherOptionsPage& p) {
  return {p.rbDefLog, p.rbTaskLog, p.edLogname, p.btLogPh, p.btLogReset, p.cbDelLog};
}

}  // namespace

QWidget* TOtherOptionsPage::BuildLogFilePage() {
  tsLogFile = new QWidget;
  tsLogFile->setObjectName("tsLogFile");
  auto* v = new QVBoxLayout(tsLogFile);
  // The callback moves focus to the name field only while it is visible, then reports the change.
  const TLogFileControls c = AddLogFileControls(*v, [this] {
    if (edLogname->isVisible()) edLogname->setFocus();
    OptionsChange();
  });
  rbDefLog = c.rbDefLog;
  rbTaskLog = c.rbTaskLog;
  edLogname = c.edLogname;
  btLogPh = c.btLogPh;
  btLogReset = c.btLogReset;
  cbDelLog = c.cbDelLog;
  lbLogDir = new QLabel;
  lbLogDir->setObjectName("lbLogDir");
  lbLogDir->setWordWrap(true);
  v->addWidget(lbLogDir);
  auto* show_row = new QHBoxLayout;
  ProtBtn = new QToolButton;
  ProtBtn->setObjectName("ProtBtn");
  ProtBtn->setText(Tr("Show log"));
  ProtBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ProtBtn->setPopupMode(QToolButton::MenuButtonPopup);
  show_row->addWidget(ProtBtn);
  show_row->addStretch(1);
  v->addLayout(show_row);
  v->addStretch(1);

  // Unlike TLogDialog, this page always uses the backup log kind for the name template.
  connect(rbDefLog, &QRadioButton::clicked, this, [this] { SetLogKind(false); });
  connect(rbTaskLog, &QRadioButton::clicked, this, [this] { SetLogKind(true); });
  connect(btLogReset, &QToolButton::clicked, this, [this] {
    SetLogKind(true);
    edLogname->setText(Q(TaskLogNameTemplate(lkBackup)));
    if (edLogname->isEnabled()) edLogname->setFocus();
    OptionsChange();
  });
  connect(edLogname, &QLineEdit::textEdited, this, [this] { OptionsChange(); });
  // Every edit on this page, the delete box included, reports through OptionsChange.
  connect(cbDelLog, &QCheckBox::clicked, this, [this] { OptionsChange(); });
  return tsLogFile;
}

// Choosing the default log empties the name and unticks the delete box. Choosing the own log keeps
// a typed name or fills the backup template. Both paths end in OptionsChange.
void TOtherOptionsPage::SetLogKind(bool own) {
  rbTaskLog->setChecked(own);
  rbDefLog->setChecked(!own);
  EnableOwnLog(FileControls(*this), own);
  if (!own) {
    edLogname->clear();
    cbDelLog->setChecked(false);
  } else if (edLogname->text().isEmpty()) {
    edLogname->setText(Q(TaskLogNameTemplate(lkBackup)));
  }
  OptionsChange();
}

// An empty TaskLogName means the default log. The delete box shows lmDeleteLog only with an own
// name. The folder line shows the folder part of an absolute own name, else the log folder.
void TOtherOptionsPage::ShowLogFilePage() {
  const TBackupTaskData& t = Task();
  const bool own = !t.TaskLogName.empty();
  rbTaskLog->setChecked(own);
  rbDefLog->setChecked(!own);
  edLogname->setText(Q(t.TaskLogName));
  EnableOwnLog(FileControls(*this), own);
  cbDelLog->setChecked(own && (t.TaskProtMode & lmDeleteLog) != 0);
  const std::string dir = own && IsAbsolutePath(t.TaskLogName)
                              ? ExtractFilePath(t.TaskLogName)
                              : GetLogDir();
  lbLogDir->setText(Tr("Folder:") + " " + Q(dir));
}

// A blank name after trimming counts as the default log even with the own-log button checked, and
// also clears lmDeleteLog. Otherwise the name is stored through StoredLogName and lmDeleteLog
// follows the box; other TaskProtMode bits are kept.
void TOtherOptionsPage::ApplyLogFilePage() {
  TBackupTaskData& t = Task();
  std::string name = Trim(S(edLogname->text()));
  if (rbDefLog->isChecked() || name.empty()) {
    t.TaskLogName.clear();
    t.TaskProtMode &= ~lmDeleteLog;
    return;
  }
  name = StoredLogName(name, GetLogDir());
  t.TaskLogName = name;
  if (cbDelLog->isChecked()) {
    t.TaskProtMode |= lmDeleteLog;
  } else {
    t.TaskProtMode &= ~lmDeleteLog;
  }
}

QWidget* TOtherOptionsPage::BuildLogSettingsPage() {
  tsLogSettings = new QWidget;
  tsLogSettings->setObjectName("tsLogSettings");
  auto* v = new QVBoxLayout(tsLogSettings);
  rgMode = new QGroupBox(Tr("Log level"));
  rgMode->setObjectName("rgMode");
  AddLogLevelButtons(*rgMode, rbLevel);
  for (int i = 0; i < 4; ++i) {
    // A level click passes mode 0, so only the clicked level goes into the view's mode, with
    // checks_from_mode false.
    connect(rbLevel[i], &QRadioButton::clicked, this, [this, i] {
      ShowLevel(i, false, 0);
      OptionsChange();
    });
  }
  v->addWidget(rgMode);
  gbLogOptions = new QGroupBox(Tr("Options"));
  gbLogOptions->setObjectName("gbLogOptions");
  auto* o = new QVBoxLayout(gbLogOptions);
  const TLogOptionBoxes boxes = AddLogOptionBoxes(*o, Tr("Print automatically after backup"));
  cbWarning = boxes.cbWarning;
  cbPrint = boxes.cbPrint;
  cbErrSummary = boxes.cbErrSummary;
  for (QCheckBox* b : {cbWarning, cbPrint, cbErrSummary})
    connect(b, &QCheckBox::clicked, this, [this] { OptionsChange(); });
  v->addWidget(gbLogOptions);
  auto* reset_row = new QHBoxLayout;
  bbLogReset = new QPushButton(Tr("Set values to global preferences"));
  bbLogReset->setObjectName("bbLogReset");
  reset_row->addWidget(bbLogReset);
  reset_row->addStretch(1);
  v->addLayout(reset_row);
  v->addStretch(1);
  connect(bbLogReset, &QPushButton::clicked, this, [this] {
    {
      // The guard is held only while the controls are redrawn from the global mode; the single
      // OptionsChange runs after its scope has ended.
      TBackupFormView::TFillGuard fill(view_);
      ShowLogOptions(TSuiteGlobals::Current().ProgramSettings.LogSettings.LogMode);
    }
    OptionsChange();
  });
  return tsLogSettings;
}

// The level replaces the lmLevelMask bits of mode, and every other bit of mode is kept for the
// view.
void TOtherOptionsPage::ShowLevel(int level, bool checks_from_mode, int mode) {
  ShowLogLevelView(LogLevelView((mode & ~lmLevelMask) | level, lkBackup, checks_from_mode), rbLevel,
                   *gbLogOptions, {cbWarning, cbPrint, cbErrSummary});
}

// The level comes from the low two bits; the whole mode is passed along with checks_from_mode
// true.
void TOtherOptionsPage::ShowLogOptions(int mode) { ShowLevel(mode & 3, true, mode); }

// The mode is rebuilt from the controls: the level index in the low bits, 0x40 for print, 0x04 for
// warnings and 0x80 for the error summary. Checked boxes count whether or not they are shown;
// level 1 with print and warnings gives 0x45.
void TOtherOptionsPage::ApplyLogSettingsPage() {
  int32_t level = 0;
  for (int i = 0; i < 4; ++i)
    if (rbLevel[i]->isChecked()) level = i;
  int32_t mode = level;
  if (cbPrint->isChecked()) mode |= 0x40;
  if (cbWarning->isChecked()) mode |= 0x04;
  if (cbErrSummary->isChecked()) mode |= 0x80;
  // Bits other pages set ("Delete previous log entries") stay as they are.
  TBackupTaskData& t = Task();
  // Example: an old mode of 0x1C3 with a new mode of 0x45 gives (0x1C3 & ~0xC7) | 0x45 = 0x145.
  t.TaskProtMode = (t.TaskProtMode & ~kLogSettingsBits) | mode;
}

}  // namespace sv
