/*
 * Builds the two windows of an update. TUpdateDialog offers a version and returns Yes, No or
 * Later, and ShowUpdateDialog writes the chosen options back. TDownloadWindow runs DownloadFile on
 * a worker thread while its own thread polls. The poll loop pumps events so the progress bar and
 * stop button keep working. The stop button only sets a flag, and Execute passes it on to the
 * transfer through an atomic that the transfer's cancel callback reads.
 */
#include "main/windows/update_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

#include "foundation/format.h"
#include "foundation/translate.h"
#include "net/update_check.h"
#include "ui/msg_dialog_rules.h"
#include "ui/win_utils.h"

namespace sv {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString T(const char* text) { return Q(_(text)); }
// The texts of the suite keep Windows line ends; a label takes '\n'.
QString Lines(const std::string& s) { return Q(s).replace("\r\n", "\n"); }

constexpr int kAutoCloseMs = 10000;

}  // namespace

TUpdateDialog::TUpdateDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("UpdateDialog");
  setWindowTitle(T("Savrin update"));
  auto* col = new QVBoxLayout(this);
  laVersion = new QLabel(this);
  col->addWidget(laVersion);
  col->addWidget(new QLabel(T("Download update from Internet?"), this));
  cbClean = new QCheckBox(T("Delete previous downloads"), this);
  col->addWidget(cbClean);
  auto* form = new QFormLayout;
  cbHash = new QComboBox(this);
  cbHash->addItems({T("No"), T("Using MD5"), T("Using SHA256")});
  form->addRow(T("Verify download"), cbHash);
  col->addLayout(form);
  auto* row = new QHBoxLayout;
  row->addStretch();
  btYes = new QPushButton(T("Yes"), this);
  btLater = new QPushButton(T("Later"), this);
  btNo = new QPushButton(T("No"), this);
  for (QPushButton* b : {btYes, btLater, btNo}) row->addWidget(b);
  col->addLayout(row);
  btYes->setDefault(true);
  // Each button closes the dialog with its own result, and "Later" counts as cancel.
  connect(btYes, &QPushButton::clicked, this, [this] { done(mrYes); });
  connect(btLater, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(btNo, &QPushButton::clicked, this, [this] { done(mrNo); });
  Timer = new QTimer(this);
  Timer->setSingleShot(true);
  Timer->setInterval(kAutoCloseMs);
  // The auto-close gives the same result as "Later".
  connect(Timer, &QTimer::timeout, this, [this] { done(mrCancel); });
}

void TUpdateDialog::Prepare(const std::string& version, bool show_neg, bool auto_close, bool clean,
                            int check_hash) {
  laVersion->setText(Lines(Format(_("There is an update available to\r\nSavrin Version %s"), {version})));
  cbClean->setChecked(clean);
  // Any index outside 0..2 selects SHA256; for example -1 and 3 both become 2.
  cbHash->setCurrentIndex(check_hash < 0 || check_hash > 2 ? 2 : check_hash);
  btNo->setVisible(show_neg);
  // The timer starts only when auto-close is asked for, so without it the dialog waits for the
  // user.
  if (auto_close) Timer->start();
  adjustSize();
  // It is centred on the main window only when that window is visible, and on the screen
  // otherwise.
  SetFormPosition(*this, parentWidget() && parentWidget()->isVisible() ? kCenterOnMainForm : kCenterOnScreen);
}

int ShowUpdateDialog(QWidget* parent, const std::string& version, bool show_neg, bool auto_close,
                     bool& clean, int& check_hash) {
  TUpdateDialog dialog(parent);
  dialog.Prepare(version, show_neg, auto_close, clean, check_hash);
  const int result = dialog.exec();
  if (result == mrYes) {
    clean = dialog.cbClean->isChecked();
    check_hash = dialog.cbHash->currentIndex();
  }
  // Every other result maps to mrCancel, such as closing the window or pressing Escape.
  return result == mrYes || result == mrNo ? result : mrCancel;
}

void BringUpdateDialogToFront() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<TUpdateDialog*>(w); d && d->isVisible() && d->isActiveWindow()) d->raise();
}

TDownloadWindow::TDownloadWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("DownloadWindow");
  setWindowTitle(T("Download file"));
  auto* col = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  edUrl = new QLineEdit(this);
  edFile = new QLineEdit(this);
  for (QLineEdit* e : {edUrl, edFile}) {
    e->setReadOnly(true);
    // About 72 average characters wide, so most of a URL or path fits.
    e->setMinimumWidth(fontMetrics().averageCharWidth() * 72);
  }
  form->addRow(T("Download from URL:"), edUrl);
  form->addRow(T("Save as:"), edFile);
  col->addLayout(form);
  pbDownload = new QProgressBar(this);
  pbDownload->setRange(0, 100);
  col->addWidget(pbDownload);
  auto* row = new QHBoxLayout;
  row->addStretch();
  btStop = new QPushButton(T("Stop"), this);
  row->addWidget(btStop);
  col->addLayout(row);
  // Only sets the flag; Execute's loop passes it on to the transfer.
  connect(btStop, &QPushButton::clicked, this, [this] { stopped_ = true; });
}

void TDownloadWindow::Prepare(const QString& title, const std::string& url, const std::string& file) {
  setWindowTitle(title);
  edUrl->setText(Q(url));
  edFile->setText(Q(file));
  // The beginning tells where: the host and the folder.
  edUrl->setCursorPosition(0);
  edFile->setCursorPosition(0);
  pbDownload->setValue(0);
  adjustSize();
  SetFormPosition(*this, parentWidget() && parentWidget()->isVisible() ? kCenterOnMainForm : kCenterOnScreen);
}

bool TDownloadWindow::Execute(const QString& title, const std::string& url, const std::string& file,
                              const THttpProxyParams& proxy, const THttpSSLParams& ssl, int check_hash,
                              std::string& error) {
  Prepare(title, url, file);
  // Shown modally with show rather than exec, because Execute runs its own loop until the transfer
  // ends.
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  // Clears any stop left over from an earlier run of the same window.
  stopped_ = false;
  // The transfer blocks in its own thread; this one keeps the window alive.
  std::atomic<int> percent{0};
  std::atomic<bool> stop{false}, finished{false};
  bool ok = false;
  // ok and error are written by this thread and read only after join.
  std::thread transfer([&] {
    ok = DownloadFile(
        url, file, proxy, ssl, check_hash, error,
        [&percent](int64_t done, int64_t total) {
          // An unknown total (0 or less) leaves the bar where it is; 512 of 2048 bytes gives 25.
          if (total > 0) percent = static_cast<int>(done * 100 / total);
        },
        [&stop] { return stop.load(); });
    finished = true;
  });
  while (!finished) {
    if (stopped_) stop = true;
    pbDownload->setValue(percent);
    // Pumping events lets the stop button and repaints work; the short sleep keeps the loop from
    // spinning at full speed.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  transfer.join();
  // A successful transfer fills the bar even when the last reported chunk fell short of 100.
  if (ok) pbDownload->setValue(100);
  hide();
  return ok;
}

}  // namespace sv
