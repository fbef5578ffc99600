/*
 * Builds and runs the three start-time windows: the start dialog, the start-now dialog and the
 * splash screen. The start dialog checks that the task file exists, fills its rows from
 * BuildStartDialogInfo and returns the code of the button pressed. The start-now dialog is placed
 * near a point through PlaceStartNowDialog and then kept inside the screen. Each dialog's Execute
 * calls Prepare before exec and turns a rejected exec into the cancel code, so callers only ever
 * see the k* results. The two wrappers make a dialog on the stack for each call.
 */
#include "main/windows/start_dialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>


#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "main/start_dialog_info.h"
#include "main/windows/main_tray.h"
#include "ui/show_msg_dialog.h"

namespace sv {
namespace {

// Converts through fromStdString, which reads the bytes as UTF-8; T translates the text first.
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString T(const char* text) { return Q(_(text)); }

// Word wrap lets long hints grow in height instead of widening the dialog.
QLabel* WrappedLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setWordWrap(true);
  return l;
}

}  // namespace

// ---- Start dialog --------------------------------------------------------------------

TStartDialog::TStartDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* col = new QVBoxLayout(this);
  auto* task_row = new QFormLayout;
  task_row->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  edTask = new QLineEdit(this);
  edTask->setReadOnly(true);
  // A bold copy of the edit's own font, so only the task name is bold and the label keeps the
  // normal font.
  QFont bold = edTask->font();
  bold.setBold(true);
  edTask->setFont(bold);
  task_row->addRow(T("Backup task:"), edTask);
  col->addLayout(task_row);
  laFeatures = WrappedLabel(this);
  laSchedule = WrappedLabel(this);
  col->addWidget(laFeatures);
  col->addWidget(laSchedule);
  meNote = new QPlainTextEdit(this);
  meNote->setReadOnly(true);
  col->addWidget(meNote);
  auto* dest_row = new QFormLayout;
  dest_row->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  edDest = new QLineEdit(this);
  edDest->setReadOnly(true);
  dest_row->addRow(T("Destination:"), edDest);
  col->addLayout(dest_row);
  laMethod = WrappedLabel(this);
  laMode = WrappedLabel(this);
  laLast = WrappedLabel(this);
  // The order of adding sets the order of the rows in the column.
  for (QLabel* l : {laMethod, laMode, laLast}) col->addWidget(l);

  auto* buttons = new QHBoxLayout;
  StartBtn = new QPushButton(T("Start backup"), this);
  EditBtn = new QPushButton(T("Edit"), this);
  PanelBtn = new QPushButton(T("Control Panel"), this);
  CancelBtn = new QPushButton(T("Cancel"), this);
  buttons->addWidget(StartBtn);
  buttons->addWidget(EditBtn);
  buttons->addWidget(PanelBtn);
  buttons->addStretch();
  buttons->addWidget(CancelBtn);
  col->addLayout(buttons);
  // Makes Enter start the backup.
  StartBtn->setDefault(true);
  // The value given to done becomes exec's result; kStartBackup is 1, the same value as
  // QDialog::Accepted.
  connect(StartBtn, &QPushButton::clicked, this, [this] { done(kStartBackup); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { done(kStartEdit); });
  connect(PanelBtn, &QPushButton::clicked, this, [this] { done(kStartPanel); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(kStartCancel); });
  // The minimum width is 64 average characters of the dialog font.
  setMinimumWidth(fontMetrics().averageCharWidth() * 64);
}

bool TStartDialog::Prepare(const std::string& title, const std::string& task_file,
                           const std::vector<TAutoTask>* auto_tasks, const std::string& settings_file) {
  setWindowTitle(Q(title));
  // Checked before any task data is read; on false, Execute returns kStartCancel.
  if (!IsRegularFile(task_file)) {
    ErrorDialog("Savrin\r\n" + Format(_("File\r\n\"%s\"\r\nnot found!"), {task_file}));
    return false;
  }
  const TStartDialogInfo info = BuildStartDialogInfo(task_file, auto_tasks, settings_file);
  const TBackupTaskDescription& d = info.Task;
  // Shortened to 44 characters for display, with the full path in the tooltip. Cursor position 0
  // keeps the start of the path visible.
  edTask->setText(Q(ShortenPath(task_file, 44)));
  edTask->setCursorPosition(0);
  edTask->setToolTip(Q(task_file));
  QStringList features;
  // A negative ModeImage means the task has no mode hint to show.
  if (d.ModeImage >= 0) features << Q(d.ModeHint);
  if (d.SecImage) features << T("Security copies");
  if (d.MailImage) features << T("Send mail after backup");
  if (d.ExecImage) features << T("External programs");
  laFeatures->setText(features.join(QString::fromUtf8(" \u00b7 ")));
  // Hidden when empty, so no blank row takes up space.
  laFeatures->setVisible(!features.isEmpty());
  laSchedule->setText(Q(info.ScheduleHint));
  laSchedule->setVisible(info.Schedule);
  if (info.Schedule) {
    QPalette p = laSchedule->palette();
    // Link colour when the schedule is active, placeholder colour when it is not, both taken from
    // the label's own palette.
    p.setColor(QPalette::WindowText, info.ScheduleActive ? p.color(QPalette::Link)
                                                         : p.color(QPalette::PlaceholderText));
    laSchedule->setPalette(p);
  }
  QStringList note;
  for (const std::string& line : d.NoteLines) note << Q(line);
  // Visibility follows Note, while the shown text is built from NoteLines.
  const bool has_note = !d.Note.empty();
  meNote->setPlainText(note.join('\n'));
  meNote->setVisible(has_note);
  if (has_note) {
    // The height covers one to six lines plus 14 px. With a line spacing of 16, three lines give
    // 16*3+14 = 62 px, and ten lines are capped at 16*6+14 = 110 px.
    const int lines = std::max<int>(1, static_cast<int>(d.NoteLines.size()));
    meNote->setFixedHeight(meNote->fontMetrics().lineSpacing() * std::min(lines, 6) + 14);
  }
  edDest->setText(Q(d.Destination));
  edDest->setCursorPosition(0);
  edDest->setPlaceholderText(Q(d.DestTextHint));
  edDest->setToolTip(Q(d.SourcesHint));
  laMethod->setText(Q(d.Method));
  laMode->setText(Q(d.BackupMode));
  laLast->setText(Q(d.LastBackup));
  laLast->setVisible(!d.LastBackup.empty());
  // Refits the dialog after rows were shown or hidden.
  adjustSize();
  return true;
}

int TStartDialog::Execute(const std::string& title, const std::string& task_file,
                          const std::vector<TAutoTask>* auto_tasks, const std::string& settings_file) {
  if (!Prepare(title, task_file, auto_tasks, settings_file)) return kStartCancel;
  // Centred on the screen: the dialog comes before any other window.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  const int r = exec();
  // Escape or closing the window rejects with 0, which is mapped to kStartCancel; any code given
  // to done passes through unchanged.
  return r == QDialog::Rejected ? kStartCancel : r;
}

// ---- Start-now dialog ------------------------------------------------------------------

TStartImmDialog::TStartImmDialog(QWidget* parent) : QDialog(parent) {
  auto* col = new QVBoxLayout(this);
  bbBackup = new QPushButton(T("Perform backup"), this);
  // The translated text keeps its \r\n line break, which is turned into \n so the button shows two
  // lines.
  bbStandby = new QPushButton(Q(_("Perform backup,\r\nthen standby")).replace("\r\n", "\n"), this);
  bbHibernate = new QPushButton(Q(_("Perform backup,\r\nthen hibernate")).replace("\r\n", "\n"), this);
  bbCancel = new QPushButton(T("Cancel"), this);
  auto* row = new QHBoxLayout;
  for (QPushButton* b : {bbBackup, bbStandby, bbHibernate}) {
    // Tall enough for two lines of text plus 16 px of padding.
    b->setMinimumHeight(b->fontMetrics().lineSpacing() * 2 + 16);
    row->addWidget(b);
  }
  col->addLayout(row);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(bbCancel);
  col->addLayout(bottom);
  bbBackup->setDefault(true);
  connect(bbBackup, &QPushButton::clicked, this, [this] { done(kStartNowBackup); });
  connect(bbStandby, &QPushButton::clicked, this, [this] { done(kStartNowStandby); });
  connect(bbHibernate, &QPushButton::clicked, this, [this] { done(kStartNowHibernate); });
  connect(bbCancel, &QPushButton::clicked, this, [this] { done(kStartNowCancel); });
}

void TStartImmDialog::Prepare(const QPoint& pos, const std::string& task_name) {
  setWindowTitle(Q(_("Backup task: ") + task_name));
  adjustSize();
  QScreen* screen = QGuiApplication::screenAt(pos);
  if (!screen) screen = QGuiApplication::primaryScreen();
  // A fixed 1024x768 area is used when no screen is found.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // Takes the larger of the frame size and the size hint in each dimension.
  const QSize size = frameGeometry().size().expandedTo(sizeHint());
  int left = 0, top = 0;
  PlaceStartNowDialog(pos.x(), pos.y(), size.width(), size.height(),
                      {area.left(), area.top(), area.right() + 1, area.bottom() + 1}, left, top);
  // Kept inside the screen on the other sides too.
  left = std::min(left, area.right() + 1 - size.width());
  top = std::min(top, area.bottom() + 1 - size.height());
  move(left, top);
}

int TStartImmDialog::Execute(const QPoint& pos, const std::string& task_name) {
  Prepare(pos, task_name);
  const int r = exec();
  // Rejection maps to kStartNowCancel, as in the start dialog.
  return r == QDialog::Rejected ? kStartNowCancel : r;
}

// ---- Splash screen ---------------------------------------------------------------------

TStartScreen::TStartScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Without this the frameless window would not paint its palette background.
  setAutoFillBackground(true);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(32, 24, 32, 24);
  auto* logo = new QLabel(this);
  const QIcon icon = QApplication::windowIcon();
  // Falls back to the tray's style icon when the application has no window icon.
  logo->setPixmap((icon.isNull() ? TMainTray::StyleIcon(0, false) : icon).pixmap(64, 64));
  logo->setAlignment(Qt::AlignCenter);
  col->addWidget(logo);
  auto* name = new QLabel(QStringLiteral("Savrin"), this);
  QFont big = name->font();
  // The name is drawn at 2.6 times the default point size.
  big.setPointSizeF(big.pointSizeF() * 2.6);
  big.setBold(true);
  name->setFont(big);
  name->setAlignment(Qt::AlignCenter);
  col->addWidget(name);
  version_ = new QLabel(this);
  copyright_ = new QLabel(this);
  hint_ = new QLabel(this);
  for (QLabel* l : {version_, copyright_, hint_}) {
    l->setAlignment(Qt::AlignCenter);
    col->addWidget(l);
  }
  QFont f = version_->font();
  f.setBold(true);
  version_->setFont(f);
}

void TStartScreen::ShowMsg(const std::string& version, const std::string& copyright,
                           const std::string& hint) {
  version_->setText(Q(version));
  copyright_->setText(Q(copyright));
  hint_->setText(Q(hint));
  adjustSize();
  // Centred after adjustSize, so rect() already has the new size.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
  // raise brings the splash above windows that are already shown.
  raise();
}

// ---- Wrappers ---------------------------------------------------------------------------

int ShowStartDialog(const std::string& title, const std::string& task_file,
                    const std::vector<TAutoTask>* auto_tasks, const std::string& settings_file) {
  // Lives on the stack, so it is freed when the call returns.
  TStartDialog dialog;
  return dialog.Execute(title, task_file, auto_tasks, settings_file);
}

int ShowStartNowDialog(const QPoint& pos, const std::string& task_name) {
  TStartImmDialog dialog;
  return dialog.Execute(pos, task_name);
}

}  // namespace sv
