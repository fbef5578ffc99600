/*
 * Shows one backup task in a group box. Describe reads the task file into desc_ through
 * DescribeBackupTask and fills the controls from it; for a described task that is not an FTP
 * backup it also starts a destination query, whose result comes back through the query_ callback
 * as a queued call to ShowState on the window thread. ShowState keeps the state and its text so
 * that a palette change can repaint the line in colours for a light or dark look. The event filter
 * turns a double click on the note, and a click or Enter on the log line, into EditNote and
 * EditLog. Both write the task file and then call Refresh, so the panel shows what the file now
 * holds.
 */
#include "main/windows/backup_task_panel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "foundation/exceptions.h"
#include "foundation/ini_file.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "backup/tasks/forms/log_dialog.h"
#include "ui/msg_dialogs.h"
#include "ui/text_input_dialogs.h"

namespace sv {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString T(const char* text) { return Q(_(text)); }

// Qt lightness runs from 0 to 255, so a window colour below the middle counts as a dark look.
bool DarkPalette(const QWidget* w) {
  return w->palette().color(QPalette::Window).lightness() < 128;
}

// The colours of the states local, server, not available: plain ones on a
// light look, lighter ones that read on a dark panel.
QColor StateColour(int state, bool dark) {
  static const QColor kLight[] = {QColor(0x00, 0x80, 0x00), QColor(0x00, 0x00, 0xFF),
                                  QColor(0xFF, 0x00, 0x00)};
  static const QColor kDark[] = {QColor(0x90, 0xEE, 0x90), QColor(0xAD, 0xD8, 0xE6),
                                 QColor(0xFF, 0xA0, 0x7A)};
  // A state outside 0..2 falls back to the first colour rather than reading past the arrays.
  if (state < 0 || state > 2) return dark ? kDark[0] : kLight[0];
  return dark ? kDark[state] : kLight[state];
}

}  // namespace

// The query callback is built before the body runs. It captures only the query number and a copy
// of the state, and a late result is shown only while its number still equals query_.Current().
TBackupTaskPanel::TBackupTaskPanel(QWidget* parent)
    : QGroupBox(T("Selected backup task:"), parent),
      query_([this](uint64_t query, const TDestinationState& st) {
        // From the worker: the window thread shows it unless another task
        // was described meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, query, st] {
              if (query == query_.Current()) ShowState(st.State, Q(st.Text));
            },
            Qt::QueuedConnection);
      }) {
  auto* col = new QVBoxLayout(this);
  laBackupName = new QLabel(this);
  QFont bold = laBackupName->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  laBackupName->setFont(bold);
  laBackupName->setTextInteractionFlags(Qt::TextSelectableByMouse);
  col->addWidget(laBackupName);

  meBackupDesc = new QPlainTextEdit(this);
  meBackupDesc->setReadOnly(true);
  meBackupDesc->setToolTip(T("Task description"));
  // Caps the note at four text lines plus a margin: with a line spacing of 16 pixels that is 76.
  // Describe turns the scroll bar on from four note lines upward to match.
  meBackupDesc->setMaximumHeight(meBackupDesc->fontMetrics().lineSpacing() * 4 + 12);
  // Mouse events of a QPlainTextEdit reach its viewport, not the edit itself, so the filter
  // watches the viewport for the double click.
  meBackupDesc->viewport()->installEventFilter(this);
  col->addWidget(meBackupDesc);

  laFeatures = new QLabel(this);
  laFeatures->setWordWrap(true);
  col->addWidget(laFeatures);

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  edBuDest = new QLineEdit(this);
  edBuDest->setReadOnly(true);
  form->addRow(Q(_("Destination") + ":"), edBuDest);
  col->addLayout(form);
  pbInfo = new QLabel(this);
  pbInfo->setWordWrap(true);
  col->addWidget(pbInfo);
  laBuMethod = new QLabel(this);
  laBuMethod->setWordWrap(true);
  laBuSync = new QLabel(this);
  laBuSync->setWordWrap(true);
  paTaskLog = new QLabel(this);
  paTaskLog->setCursor(Qt::PointingHandCursor);
  // Reached with Tab too: Enter edits the log settings.
  paTaskLog->setFocusPolicy(Qt::StrongFocus);
  paTaskLog->setToolTip(T("Edit log settings ..."));
  paTaskLog->installEventFilter(this);
  laLastBuTime = new QLabel(this);
  for (QLabel* l : {laBuMethod, laBuSync, paTaskLog, laLastBuTime}) col->addWidget(l);
  lbTimeSched = new QListWidget(this);
  lbTimeSched->setMaximumHeight(lbTimeSched->fontMetrics().lineSpacing() * 4 + 8);
  col->addWidget(lbTimeSched);
  col->addStretch();
  // An empty file name gives a description that is not Described, so the panel starts blank and
  // the state line is empty.
  Describe({}, {});
}

TBackupTaskPanel::~TBackupTaskPanel() = default;

const TBackupTaskDescription& TBackupTaskPanel::Describe(const std::string& task_file,
                                                         const std::vector<TAutoTask>& auto_tasks) {
  // Kept so that Refresh can describe the same task again with the same schedules.
  auto_tasks_ = auto_tasks;
  // Cancelled before the new description is read, so the query of the previous task is not left as
  // the one whose result is shown.
  query_.Cancel();
  desc_ = DescribeBackupTask(task_file, auto_tasks);
  const TBackupTaskDescription& d = desc_;
  setToolTip(Q(d.TaskFile));
  laBackupName->setText(Q(d.Name));
  QStringList note;
  for (const std::string& line : d.NoteLines) note << Q(line);
  meBackupDesc->setPlainText(note.join('\n'));
  meBackupDesc->setVerticalScrollBarPolicy(d.NoteLines.size() >= 4 ? Qt::ScrollBarAlwaysOn
                                                                   : Qt::ScrollBarAlwaysOff);
  QStringList features;
  if (d.ModeImage >= 0) features << Q(d.ModeHint);
  if (d.SecImage) features << T("Security copies");
  if (d.MailImage) features << T("Send mail after backup");
  if (d.ExecImage) features << T("External programs");
  if (d.UserImage) features << T("Other user account");
  laFeatures->setText(features.join(QString::fromUtf8(" \u00b7 ")));
  laFeatures->setVisible(!features.isEmpty());
  edBuDest->setText(Q(d.Destination));
  edBuDest->setPlaceholderText(Q(d.DestTextHint));
  edBuDest->setToolTip(Q(d.SourcesHint));
  edBuDest->setCursorPosition(0);
  laBuMethod->setText(Q(d.Method));
  laBuMethod->setToolTip(Q(d.SourcesHint));
  laBuSync->setText(Q(d.BackupMode));
  paTaskLog->setText(Q(d.LogText));
  laLastBuTime->setText(Q(d.LastBackup));
  lbTimeSched->clear();
  for (const TScheduleLine& s : d.Schedules) {
    auto* item = new QListWidgetItem(Q(s.Text), lbTimeSched);
    item->setData(Qt::UserRole, s.Schedule);
  }
  lbTimeSched->setEnabled(d.SchedulesEnabled);
  // Selects the first schedule only while the list is enabled.
  if (d.SchedulesEnabled) lbTimeSched->setCurrentRow(0);

  // Three cases: nothing described clears the state line; an FTP backup gets its state text at
  // once with state 1; any other task shows the grey "looking" text (state -1) until the worker
  // answers.
  if (!d.Described) {
    ShowState(0, {});
  } else if (d.FtpBackup) {
    ShowState(1, Q(FtpStateText()));
  } else {
    ShowState(-1, T("Looking for the backup destination ..."));
    query_.Start(d.StateDestination);
  }
  return desc_;
}

void TBackupTaskPanel::Refresh() { Describe(desc_.TaskFile, auto_tasks_); }

void TBackupTaskPanel::ShowState(int state, const QString& text) {
  state_ = state;
  state_text_ = text;
  pbInfo->setText(text);
  QPalette p = pbInfo->palette();
  // State -1 takes the palette's placeholder colour, so the waiting text looks muted; other states
  // take their colour for the current look.
  p.setColor(QPalette::WindowText, state < 0 ? palette().color(QPalette::PlaceholderText)
                                             : StateColour(state, DarkPalette(this)));
  pbInfo->setPalette(p);
}

void TBackupTaskPanel::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  // A switch between light and dark palettes repaints the kept state, since StateColour depends on
  // the palette at the time it is called.
  if (event->type() == QEvent::PaletteChange) ShowState(state_, state_text_);
}

bool TBackupTaskPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == meBackupDesc->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    EditNote();
    // Returning true consumes the event, so the read-only edit does not also select a word.
    return true;
  }
  if (watched == paTaskLog && event->type() == QEvent::MouseButtonRelease) {
    EditLog();
    return true;
  }
  // The log line has a strong focus policy, so it can hold focus and receive Return or Enter.
  if (watched == paTaskLog && event->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(event)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      EditLog();
      return true;
    }
  }
  return QGroupBox::eventFilter(watched, event);
}

void TBackupTaskPanel::EditLog() {
  // A log mode below zero means the log is off, and then nothing is edited.
  if (!desc_.Described || desc_.LogMode < 0) return;
  int32_t mode = desc_.LogMode;
  std::string name = desc_.LogName;
  const QPoint at = paTaskLog->mapToGlobal(paTaskLog->rect().bottomLeft());
  const TLogKind kind = desc_.FtpBackup ? lkFtpBackup : lkBackup;
  // AskLogSettings replaces the dialog when set; mode and name are changed in place and written
  // only on OK.
  if (!(AskLogSettings ? AskLogSettings(at, kind, mode, name) : ShowLogDialog(at, kind, mode, name))) return;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(desc_.TaskFile, false);
    ini.WriteInteger("Global", "LogFile", mode);
    ini.WriteString("Global", "LogName", name);
    ini.Close();
  } catch (const Exception& e) {
    ErrorMessageBoxAt(at, "", e.what());
  }
  // Runs even after a failed write, so the log line shows what the file really holds.
  Refresh();
}

void TBackupTaskPanel::EditNote() {
  if (!desc_.Described) return;
  QString text = Q(desc_.Note);
  const QPoint at = mapToGlobal(rect().bottomLeft());
  if (!EditMemoCommaText(at, Q(_("Backup task") + ": " + desc_.Name), T("Description for backup task:"),
                         text))
    return;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(desc_.TaskFile, false);
    // Double quotes in the note are stored as '#'.
    ini.WriteString("Global", "Note", ReplaceStr(text.toStdString(), "\"", "#"));
    ini.Close();
  } catch (const Exception& e) {
    ErrorMessageBoxAt(at, "", e.what());
  }
  // Re-reads the file, so the note shown is the one just stored.
  Refresh();
}

}  // namespace sv
