/*
 * Builds and runs the log-settings dialog: four level buttons, the warning, print and
 * error-summary boxes, and, when a file may be chosen, the task's own log name with a line showing
 * the log folder. Execute calls Prepare, which stores the log kind and whether a file may be
 * chosen, then loads the mode into the level view and the name into the file controls. After OK,
 * ResultMode rebuilds the mode from the controls and ResultName turns the typed name into its
 * stored form. ShowName, SetOwnLog, the reset button and name edits all end in ShowFolderLine, so
 * the folder line follows every change of the name or its radio buttons.
 */
#include "backup/tasks/forms/log_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "backup/tasks/forms/log_controls.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/bu_consts.h"
#include "foundation/settings_location.h"
#include "ui/show_msg_dialog.h"
#include "ui/win_utils.h"
#include "ui/zk_buttons.h"

namespace sv {

using namespace view;

TLogDialog::TLogDialog(QWidget* parent) : TOkCancelDialog(parent) {
  setObjectName("LogDialog");
  setWindowTitle(Tr("Settings for log"));
  // The static_cast requires that TOkCancelDialog has already installed a QVBoxLayout on the
  // dialog; the groups and the button row are appended to it in the order shown.
  auto* box = static_cast<QVBoxLayout*>(layout());

  auto* gbMode = new QGroupBox(Tr("Mode:"));
  gbMode->setObjectName("rgMode");
  AddLogLevelButtons(*gbMode, rbLevel);
  // A level click passes the clicked index itself as the mode with checks_from_mode false, unlike
  // Prepare and the Global button, which pass a full mode with true.
  for (int i = 0; i < 4; ++i)
    connect(rbLevel[i], &QRadioButton::clicked, this, [this, i] { ShowLevel(i, false); });
  box->addWidget(gbMode);

  gbOptions = new QGroupBox(Tr("Options:"));
  gbOptions->setObjectName("gbOptions");
  auto* options = new QVBoxLayout(gbOptions);
  const TLogOptionBoxes boxes = AddLogOptionBoxes(*options, Tr("Print automatically after action"));
  cbWarning = boxes.cbWarning;
  cbPrint = boxes.cbPrint;
  cbErrSummary = boxes.cbErrSummary;
  box->addWidget(gbOptions);
  // Asking for warnings asks for a log.
  connect(cbWarning, &QCheckBox::clicked, this, [this](bool on) {
    // With level 0 checked, ticking Warnings moves the dialog to level 1. The box is then set
    // again, so the click stays in effect whatever ShowLevel did to the boxes.
    if (on && rbLevel[0]->isChecked()) {
      ShowLevel(1, false);
      cbWarning->setChecked(true);
    }
  });

  gbLogFile = new QGroupBox(Tr("Log file"));
  gbLogFile->setObjectName("gbLogFile");
  auto* file = new QVBoxLayout(gbLogFile);
  const TLogFileControls c = AddLogFileControls(*file, [this] {
    edLogname->setFocus();
    ShowFolderLine();
  });
  rbDefLog = c.rbDefLog;
  rbTaskLog = c.rbTaskLog;
  edLogname = c.edLogname;
  // The minimum width is the advance of 40 'x' glyphs in the field's own font, so it grows with
  // the font.
  edLogname->setMinimumWidth(edLogname->fontMetrics().horizontalAdvance(QString(40, 'x')));
  btLogPh = c.btLogPh;
  btLogReset = c.btLogReset;
  cbDelLog = c.cbDelLog;
  box->addWidget(gbLogFile);

  auto* dir_row = new QHBoxLayout;
  laDirLabel = new QLabel(Tr("Directory:"));
  laDirLabel->setObjectName("laDirLabel");
  laLogDir = new QLabel;
  laLogDir->setObjectName("laLogDir");
  dir_row->addWidget(laDirLabel);
  dir_row->addWidget(laLogDir, 1);
  box->addLayout(dir_row);

  connect(rbDefLog, &QRadioButton::clicked, this, [this] { SetOwnLog(false); });
  connect(rbTaskLog, &QRadioButton::clicked, this, [this] { SetOwnLog(true); });
  // SetOwnLog(true) runs first so the radio buttons agree and the field is enabled before the
  // template is written. The template follows the dialog's current log kind lk_.
  connect(btLogReset, &QToolButton::clicked, this, [this] {
    SetOwnLog(true);
    edLogname->setText(Q(TaskLogNameTemplate(lk_)));
    if (edLogname->isEnabled()) edLogname->setFocus();
    ShowFolderLine();
  });
  connect(edLogname, &QLineEdit::textEdited, this, [this] { ShowFolderLine(); });

  // The button row: the global preferences on the left.
  auto* buttons = new QHBoxLayout;
  bbPrefs = new QPushButton(Tr("Global"));
  bbPrefs->setObjectName("bbPrefs");
  bbPrefs->setToolTip(Tr("Set values to global preferences"));
  bbPrefs->setAutoDefault(false);
  buttons->addWidget(bbPrefs);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  box->addSpacing(6);
  box->addLayout(buttons);
  // The dialog takes the size of what it shows (the log-file group comes
  // and goes).
  box->setSizeConstraint(QLayout::SetFixedSize);
  // Global loads the program-wide mode with checks_from_mode true. The name then follows bit
  // 0x200: set gives the backup task template, clear gives the default log. delete_log is passed
  // false, so the delete box ends unchecked.
  connect(bbPrefs, &QPushButton::clicked, this, [this] {
    const int32_t mode = TSuiteGlobals::Current().ProgramSettings.LogSettings.LogMode;
    ShowLevel(mode, true);
    // The program's own-log bit stands for a log named after the task.
    ShowName((mode & 0x200) != 0 ? TaskLogNameTemplate(lkBackup) : std::string(), false);
  });
}

// Builds the level view for the mode and the current log kind lk_, then applies it to the four
// level buttons, the options group and its three boxes.
void TLogDialog::ShowLevel(int32_t mode, bool checks_from_mode) {
  ShowLogLevelView(LogLevelView(mode, lk_, checks_from_mode), rbLevel, *gbOptions,
                   {cbWarning, cbPrint, cbErrSummary});
}

TLogFileControls TLogDialog::FileControls() const {
  return {rbDefLog, rbTaskLog, edLogname, btLogPh, btLogReset, cbDelLog};
}

// An empty name stands for the default log; the radio buttons, the enabled state of the file
// controls and the delete box all follow from that. The delete box is only ticked with an own
// name, so ShowName("", true) leaves it unchecked.
void TLogDialog::ShowName(const std::string& name, bool delete_log) {
  const bool own = !name.empty();
  rbTaskLog->setChecked(own);
  rbDefLog->setChecked(!own);
  edLogname->setText(Q(name));
  EnableOwnLog(FileControls(), own);
  cbDelLog->setChecked(own && delete_log);
  ShowFolderLine();
}

// Choosing the default log clears the name through ShowName. Choosing the own log keeps a typed
// name and writes the template for lk_ only when the field is empty.
void TLogDialog::SetOwnLog(bool own) {
  if (!own) {
    ShowName(std::string(), false);
    return;
  }
  rbTaskLog->setChecked(true);
  EnableOwnLog(FileControls(), true);
  if (edLogname->text().isEmpty()) edLogname->setText(Q(TaskLogNameTemplate(lk_)));
  ShowFolderLine();
}

void TLogDialog::ShowFolderLine() {
  const std::string name = rbTaskLog->isChecked() ? S(edLogname->text()) : std::string();
  // Without the file group there is no name: the line shows where the
  // default log goes.
  const QString dir = name.empty() || LogNameInLogDir(name) ? Q(GetLogDir()) : QString();
  const bool shown = !dir.isEmpty();
  laDirLabel->setVisible(shown);
  laLogDir->setVisible(shown);
  // The elision width is the log-file group's width minus the label width and a 10-pixel gap, but
  // never below 100; a 300-pixel group with a 60-pixel label gives 230.
  const int width = std::max(100, gbLogFile->width() - laDirLabel->sizeHint().width() - 10);
  const QString shortened = laLogDir->fontMetrics().elidedText(dir, Qt::ElideMiddle, width);
  laLogDir->setText(shortened);
  // The tooltip carries the full path only when the text was shortened.
  laLogDir->setToolTip(shortened != dir ? dir : QString());
}

// lk_ and file_select_ are set first because ShowLevel, ShowName and ResultMode read them. Without
// file selection the name is passed empty, so the controls show the default log. The delete flag
// comes from bit 0x100 of the mode. adjustSize runs before positioning so the dialog is placed at
// its final size.
void TLogDialog::Prepare(QPoint APos, TLogKind LogKind, bool FileSelect, int32_t LogMode,
                         const std::string& LogName) {
  lk_ = LogKind;
  file_select_ = FileSelect;
  setWindowTitle(Q(LogDialogCaption(LogKind)));
  gbLogFile->setVisible(FileSelect);
  ShowLevel(LogMode, true);
  ShowName(FileSelect ? LogName : std::string(), (LogMode & 0x100) != 0);
  adjustSize();
  SetFormPosition(*this, APos);
}

// The level is the index of the last checked button, 0 when none is checked. Hidden warning and
// error-summary boxes count as unchecked even when ticked. Bit 0x100 is added only with file
// selection, the own-log button, a non-empty stored name and a ticked delete box.
int32_t TLogDialog::ResultMode() const {
  int level = 0;
  for (int i = 0; i < 4; ++i)
    if (rbLevel[i]->isChecked()) level = i;
  int32_t mode = LogModeFromControls(level, !cbWarning->isHidden() && cbWarning->isChecked(),
                                     cbPrint->isChecked(),
                                     !cbErrSummary->isHidden() && cbErrSummary->isChecked());
  if (file_select_ && rbTaskLog->isChecked() && !ResultName().empty() && cbDelLog->isChecked())
    mode |= 0x100;
  return mode;
}

// Empty for the default log; otherwise the typed text goes through StoredLogName with the log
// folder.
std::string TLogDialog::ResultName() const {
  if (!rbTaskLog->isChecked()) return std::string();
  return StoredLogName(S(edLogname->text()), GetLogDir());
}

// On Cancel neither value changes. LogName is written only with FileSelect, so callers without the
// file group keep their name.
bool TLogDialog::Execute(QPoint APos, TLogKind LogKind, bool FileSelect, int32_t& LogMode,
                         std::string& LogName) {
  Prepare(APos, LogKind, FileSelect, LogMode, LogName);
  if (exec() != QDialog::Accepted) return false;
  LogMode = ResultMode();
  if (FileSelect) LogName = ResultName();
  return true;
}

// Only F1 and F11 are handled here; F11 shows a message only when the focused widget has a
// tooltip. Every other key goes to TOkCancelDialog.
void TLogDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic("sv-log.html");
    return;
  }
  if (event->key() == Qt::Key_F11) {
    if (QWidget* w = focusWidget(); w && !w->toolTip().isEmpty()) InfoDialog(S(w->toolTip()));
    return;
  }
  TOkCancelDialog::keyPressEvent(event);
}

bool ShowLogDialog(QPoint APos, TLogKind LogKind, int32_t& LogMode, std::string& LogName) {
  TLogDialog dialog;
  return dialog.Execute(APos, LogKind, true, LogMode, LogName);
}

bool ShowLogModeDialog(QPoint APos, TLogKind LogKind, int32_t& LogMode) {
  TLogDialog dialog;
  std::string unused;
  // The string only fills Execute's parameter; with FileSelect false it is never written.
  return dialog.Execute(APos, LogKind, false, LogMode, unused);
}

}  // namespace sv
