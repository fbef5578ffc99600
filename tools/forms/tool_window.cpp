// The shared frame of the tool windows.
#include "tools/forms/tool_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QMessageBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "net/forms/ftp_settings_dialog.h"
#include "foundation/bu_consts.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "tools/forms/tool_run_panel.h"
#include "ui/show_msg_dialog.h"

namespace sv {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TToolWindow::TToolWindow(QWidget* parent, const char* kind, const char* load_title,
                         const char* save_title, const char* filter_name,
                         const char* start_caption)
    : QDialog(parent), kind_(kind), load_title_(load_title), save_title_(save_title),
      filter_name_(filter_name) {
  auto* layout = new QVBoxLayout(this);
  // The controls and the task buttons: none of them acts during a run.
  busy_ = new QWidget;
  auto* busy_layout = new QVBoxLayout(busy_);
  busy_layout->setContentsMargins(0, 0, 0, 0);
  controls_ = new QWidget;
  controls_layout_ = new QVBoxLayout(controls_);
  controls_layout_->setContentsMargins(0, 0, 0, 0);
  busy_layout->addWidget(controls_);
  layout->addWidget(busy_);
  auto* buttons = new QHBoxLayout;
  auto* load = new QPushButton(Q(_("Load")));
  save_ = new QPushButton(Q(_("Save")));
  auto* save_as = new QPushButton(Q(_("Save as")));
  start_ = new QPushButton(Q(_(start_caption)));
  auto* close = new QPushButton(Q(_("Close")));
  load->setToolTip(Q(_(load_title)));
  save_as->setToolTip(Q(_(save_title)));
  buttons->addWidget(load);
  buttons->addWidget(save_);
  buttons->addWidget(save_as);
  buttons->addStretch(1);
  buttons->addWidget(start_);
  buttons->addWidget(close);
  busy_layout->addLayout(buttons);
  // The run panel lies outside `busy_`, so its Cancel button stays usable while Run() disables the
  // controls and the task buttons.
  panel_ = new TToolRunPanel;
  layout->addWidget(panel_, 1);
  connect(load, &QPushButton::clicked, this, &TToolWindow::OpenTask);
  connect(save_, &QPushButton::clicked, this, &TToolWindow::SaveTask);
  connect(save_as, &QPushButton::clicked, this, &TToolWindow::SaveTaskAs);
  connect(start_, &QPushButton::clicked, this, [this] { StartRun(); });
  // Close goes through reject(), which calls close() and so passes through closeEvent and its
  // save-changes question.
  connect(close, &QPushButton::clicked, this, &TToolWindow::reject);
}

TToolWindow::~TToolWindow() = default;

void TToolWindow::Changed() {
  // While a TFillGuard holds `filling_`, signals raised by ShowTask filling the controls do not
  // mark the task as changed.
  if (filling_) return;
  CoreSetEditStatus(esChanged);
  RefreshState();
}

void TToolWindow::WatchChanges(QWidget* w) {
  // Only checkable buttons are wired; toggled fires both on check and uncheck, so switching a
  // radio group calls Changed() twice.
  for (auto* b : w->findChildren<QAbstractButton*>())
    if (b->isCheckable()) connect(b, &QAbstractButton::toggled, this, [this] { Changed(); });
  for (auto* c : w->findChildren<QComboBox*>()) {
    connect(c, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(c, &QComboBox::editTextChanged, this, [this] { Changed(); });
  }
  for (auto* e : w->findChildren<QLineEdit*>()) {
    // Line edits inside combo boxes or spin boxes are skipped because the signals of their owners
    // already report those edits.
    if (qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
      continue;
    // textEdited, unlike textChanged, ignores setText from code, so only user typing counts as a
    // change.
    connect(e, &QLineEdit::textEdited, this, [this] { Changed(); });
  }
  for (auto* s : w->findChildren<QSpinBox*>())
    connect(s, &QSpinBox::valueChanged, this, [this] { Changed(); });
  for (auto* d : w->findChildren<QDateEdit*>())
    connect(d, &QDateEdit::dateChanged, this, [this] { Changed(); });
}

void TToolWindow::RefreshState() {
  setWindowTitle(Q(CoreCaption()));
  // Save is enabled only while the core reports esChanged.
  save_->setEnabled(CoreEditStatus() == esChanged);
}

QString TToolWindow::Filter() const {
  return Q(Format(_(filter_name_), {kind_})) + ";;" + Q(_("all")) + " (*)";
}

std::string TToolWindow::AskSaveAsName() {
  // The dialog starts at the current task's name, or at TaskFolder when the task has none yet.
  const std::string start = CoreJobName().empty() ? TaskFolder : CoreJobName();
  QString name = QFileDialog::getSaveFileName(this, Q(_(save_title_)), Q(start), Filter());
  if (name.isEmpty()) return std::string();
  // A name without a suffix gets the kind: with kind "rsj", "monday" becomes "monday.rsj";
  // "monday.old" stays as it is.
  if (QFileInfo(name).suffix().isEmpty()) name += "." + QString(kind_);
  return name.toStdString();
}

// Maps Yes to 0, No to 1, and Cancel, Escape or closing the box to 2.
int TToolWindow::AskSaveChanges(const std::string& question) {
  QMessageBox box(QMessageBox::Question, windowTitle(), Q(question),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return 0;
    case QMessageBox::No:
      return 1;
    default:
      return 2;
  }
}

bool TToolWindow::LoadTaskFile(const std::string& file_name) {
  // On failure the error is shown and the controls are left as they were, without ShowTask.
  if (!CoreLoad(file_name)) {
    ErrorDialog(CoreLastError());
    return false;
  }
  ShowTask();
  RefreshState();
  return true;
}

bool TToolWindow::SaveTaskFile(const std::string& file_name) {
  // The controls go into the core first, so the file stores what the window shows.
  ReadControls();
  const bool ok = CoreSave(file_name);
  if (!ok) ErrorDialog(CoreLastError());
  // Refreshed on failure too, so title and Save button follow the core's state.
  RefreshState();
  return ok;
}

void TToolWindow::OpenTask() {
  // Reads the controls first so the core knows of unsaved edits before it asks whether to save
  // them.
  ReadControls();
  // An answer above 1 is Cancel: no file dialog is opened and the task stays loaded.
  if (CoreQuerySaveChanges() > 1) return;
  const std::string start = CoreJobName().empty() ? TaskFolder : ExtractFilePath(CoreJobName());
  const QString name = QFileDialog::getOpenFileName(this, Q(_(load_title_)), Q(start), Filter());
  if (!name.isEmpty()) LoadTaskFile(name.toStdString());
}

void TToolWindow::SaveTask() {
  if (CoreJobName().empty()) {
    SaveTaskAs();
    return;
  }
  SaveTaskFile(CoreJobName());
}

void TToolWindow::SaveTaskAs() {
  const std::string name = AskSaveAsName();
  if (!name.empty()) SaveTaskFile(name);
}

// The run uses the values shown in the window, not the last saved ones.
TBuResult TToolWindow::StartRun() {
  ReadControls();
  const TBuResult result =
      panel_->Run([this](TToolRunContext& ctx) { return CoreRun(ctx); }, busy_);
  // A certificate accepted during the run becomes the task's pin; CoreStorePin also marks the task
  // as changed.
  if (!panel_->LastAcceptedFingerprint().empty())
    CoreStorePin(panel_->LastAcceptedFingerprint());
  RefreshState();
  return result;
}

bool TToolWindow::EditFtpSettings(TFtpParams& par) {
  if (FtpSettingsHook) return FtpSettingsHook(par);
  return EditFtpParams(par, false, TFtpDialog::pgGeneral, this);
}

void TToolWindow::closeEvent(QCloseEvent* event) {
  // Closing during a run only requests cancel and keeps the window open; it can be closed once the
  // run has ended.
  if (panel_->Running()) {
    panel_->CancelRun();
    event->ignore();
    return;
  }
  ReadControls();
  // Answer 2 (Cancel) keeps the window open with its edits.
  if (CoreQuerySaveChanges() == 2) {
    event->ignore();
    return;
  }
  // Before the window goes, the core restores its options, counts as saved and the controls are
  // refilled, so the window shows that state when opened again.
  CoreRestoreOptions();
  CoreSetEditStatus(esSaved);
  ShowTask();
  RefreshState();
  event->accept();
}

void TToolWindow::reject() {
  // close() returns false when closeEvent ignored the event; the dialog then stays open and is not
  // rejected.
  if (!close()) return;
  QDialog::reject();
}

QGroupBox* MakeFilterGroup(const std::string& title, TFilterControls& controls) {
  auto* group = new QGroupBox(Q(title));
  auto* row = new QHBoxLayout(group);
  controls.Mode = new QComboBox;
  controls.Mode->addItems({Q(_("No filter")), Q(_("Only matching names")),
                           Q(_("All except matching names"))});
  controls.Text = new QLineEdit;
  controls.Text->setToolTip(Q(_("Masks separated by \"|\"")));
  controls.Regular = new QCheckBox(Q(_("Regular expression")));
  row->addWidget(controls.Mode);
  row->addWidget(controls.Text, 1);
  row->addWidget(controls.Regular);
  // `controls` is captured by value, a copy of the three pointers, so the connection does not
  // depend on the caller's struct staying alive.
  QObject::connect(controls.Mode, &QComboBox::currentIndexChanged, group, [controls](int mode) {
    controls.Text->setEnabled(mode != fmOff);
    controls.Regular->setEnabled(mode != fmOff);
  });
  return group;
}

void ShowFilter(const TFilterControls& controls, bool regular, TFilterMode mode,
                const std::string& text) {
  // The combo index is the mode itself, so the item order must follow the TFilterMode values;
  // ReadFilter relies on the same order.
  controls.Mode->setCurrentIndex(mode);
  controls.Text->setText(Q(text));
  controls.Regular->setChecked(regular);
  controls.Text->setEnabled(mode != fmOff);
  controls.Regular->setEnabled(mode != fmOff);
}

void ReadFilter(const TFilterControls& controls, bool& regular, TFilterMode& mode,
                std::string& text, std::string& error) {
  const bool new_regular = controls.Regular->isChecked();
  const std::string new_text = controls.Text->text().toStdString();
  // A probe filter tests the text first; on EFilterError only `error` is set and regular, mode and
  // text keep the task's values.
  TTextFilter probe(true, true);
  probe.SetRegular(new_regular);
  try {
    // An empty text stands for the probe's match-all pattern, both for this test and for what is
    // stored.
    probe.SetFilter(new_text.empty() ? probe.MatchAll() : new_text);
  } catch (const EFilterError& e) {
    error = e.what();
    return;
  }
  regular = new_regular;
  text = new_text.empty() ? probe.MatchAll() : new_text;
  mode = static_cast<TFilterMode>(controls.Mode->currentIndex());
}

void FillHistoryCombo(QComboBox* combo, const std::vector<std::string>& history,
                      const std::string& current) {
  combo->clear();
  for (const std::string& h : history) combo->addItem(Q(h));
  // Set after the items, since adding items to the cleared combo makes the first one current and
  // would replace the text.
  combo->setEditText(Q(current));
}

std::string ComboText(const QComboBox* combo) { return combo->currentText().toStdString(); }

QPushButton* SecCopiesButton(const std::string& hint) {
  auto* b = new QPushButton(QString::fromStdString(_("Settings")) + " ...");
  b->setObjectName("btnSecCopies");
  b->setToolTip(QString::fromStdString(hint));
  return b;
}

QToolButton* BrowseButton() {
  auto* b = new QToolButton;
  b->setText("...");
  return b;
}

void PickFolderInto(QWidget* parent, QComboBox* combo, const std::string& title) {
  const QString start = combo->currentText();
  const QString folder = QFileDialog::getExistingDirectory(parent, QString::fromStdString(title), start);
  // A cancelled folder dialog leaves the combo unchanged.
  if (folder.isEmpty()) return;
  const int at = combo->findText(folder);
  // Any existing entry with the same text is removed, so the folder appears once, at the top.
  if (at >= 0) combo->removeItem(at);
  combo->insertItem(0, folder);
  combo->setCurrentIndex(0);
}

}  // namespace sv
