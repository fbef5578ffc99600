// The run area of the tool windows and the context of a windowed run.
#include "tools/forms/tool_run_panel.h"

#include <thread>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "foundation/translate.h"
#include "net/forms/ftp_cert_dialog.h"
#include "tools/forms/confirm_files_dialog.h"
#include "ui/dialog_support.h"
#include "ui/show_msg_dialog.h"

namespace sv {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Runs `f` on the thread of `obj` and waits for its answer.
template <class F>
auto OnGuiThread(QObject* obj, F f) -> decltype(f()) {
  // Called on the object's own thread, f runs directly, because a blocking queued call from that
  // thread would wait on itself and never return.
  if (QThread::currentThread() == obj->thread()) return f();
  // The lambda writes `result` by reference; this is sound because BlockingQueuedConnection keeps
  // the calling thread waiting until f has run, so the return type must be default-constructible
  // and assignable.
  decltype(f()) result{};
  QMetaObject::invokeMethod(obj, [&] { result = f(); }, Qt::BlockingQueuedConnection);
  return result;
}

// The password prompt of a run: OK, Skip (this file only, when offered) or
// Cancel (the run).
TPasswordAnswer AskPasswordDialog(QWidget* parent, const std::string& title,
                                  const std::string& text, bool allow_skip,
                                  std::string& password) {
  QDialog dialog(parent);
  dialog.setWindowTitle(Q(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(Q(text));
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* edit = new QLineEdit;
  edit->setEchoMode(QLineEdit::Password);
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // Cancel and closing the dialog both leave paCancel; only the Skip button sets paSkip before
  // rejecting, so a rejected dialog alone cannot tell Skip from Cancel.
  TPasswordAnswer answer = paCancel;
  if (allow_skip) {
    QPushButton* skip = buttons->addButton(Q(_("Skip")), QDialogButtonBox::ActionRole);
    QObject::connect(skip, &QPushButton::clicked, &dialog, [&] {
      answer = paSkip;
      dialog.reject();
    });
  }
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() == QDialog::Accepted) {
    password = edit->text().toStdString();
    // The password is copied out first, then the edit is cleared.
    edit->clear();
    return paOK;
  }
  return answer;
}

}  // namespace

// What the run asks of the program, answered by the panel. Progress and
// messages are posted to the window; questions wait for the user.
class TToolRunPanel::Context : public TRunInterface {
 public:
  explicit Context(TToolRunPanel& panel) : panel_(panel) {}

  void ShowProgressWindow(const std::string& title) override { panel_.PostCaption(title); }
  void SetPrompt(const std::string& hint, const std::string& text) override {
    // An empty hint gives the text alone; otherwise hint and text are joined by one space.
    panel_.PostStatus(hint.empty() ? text : hint + " " + text);
  }
  void SetStatus(int /*line*/, const std::string& text) override {
    // The line index is ignored and empty texts post nothing, so they neither clear the status nor
    // add an empty log line.
    if (!text.empty()) panel_.PostStatus(text);
  }
  // Both percentages are kept so that each post sets both bars; they are atomic because the worker
  // thread writes them.
  void SetTotalProgress(int percent) override {
    total_ = percent;
    panel_.PostProgress(total_, step_);
  }
  void SetStepProgress(int percent) override {
    step_ = percent;
    panel_.PostProgress(total_, step_);
  }
  // The panel's atomic flag is set by Cancel on the window's thread and polled here by the worker.
  bool Stopped() const override { return panel_.cancel_requested_; }
  void Stop() override { panel_.cancel_requested_ = true; }
  bool Confirm(const std::string& text) override {
    return OnGuiThread(&panel_, [&] {
      return panel_.MessageHook ? panel_.MessageHook(text) : ConfirmDialog(text);
    });
  }
  bool RetryMedium(const std::string& text, bool& skipped) override {
    // `skipped` is always false here: the hook or the retry dialog only answers retry or not.
    skipped = false;
    return OnGuiThread(&panel_, [&] {
      return panel_.MessageHook ? panel_.MessageHook(text) : ConfirmRetryDialog(text);
    });
  }
  bool InputPassword(const std::string& title, const std::string& text,
                     std::string& password) override {
    return OnGuiThread(&panel_, [&] {
      // Skip is not offered, so only OK yields true; Cancel or closing the prompt yields false.
      return AskPasswordDialog(&panel_, title, text, false, password) == paOK;
    });
  }
  void ShowError(const std::string& text) override {
    panel_.PostStatus("*** " + text);
    // The error is logged before the question, so it is in Messages() even when MessageHook
    // answers; the int cast gives both branches one return type for OnGuiThread.
    OnGuiThread(&panel_, [&] {
      return panel_.MessageHook ? static_cast<int>(panel_.MessageHook(text)) : ErrorDialog(text);
    });
  }
  int ShowResult(TResultStatus /*mode*/, const std::string& title, int /*wait*/, int code,
                 const std::string& line2, const std::string& line1) override {
    // Logs title, line1 and line2 in that order, skipping empty ones; mode and wait are ignored
    // and `code` comes back unchanged.
    for (const std::string& s : {title, line1, line2})
      if (!s.empty()) panel_.PostStatus(s);
    return code;
  }

 private:
  TToolRunPanel& panel_;
  std::atomic<int> total_{0}, step_{0};
};

namespace {

class TWindowToolContext : public TToolRunContext {
 public:
  TWindowToolContext(TRunInterface& ui, TToolRunPanel& panel, QWidget* window)
      : TToolRunContext(ui), panel_(panel), window_(window) {}

  TPasswordAnswer AskPassword(const std::string& title, const std::string& text, bool allow_skip,
                              std::string& password) override {
    return OnGuiThread(&panel_, [&] {
      return AskPasswordDialog(window_, title, text, allow_skip, password);
    });
  }
  void ShowInfo(const std::string& text) override {
    panel_.PostStatus(text);
    OnGuiThread(&panel_, [&] {
      return panel_.MessageHook ? static_cast<int>(panel_.MessageHook(text)) : InfoDialog(text);
    });
  }
  bool ConfirmFiles(const TConfirmRequest& request, TFileTransferList& list) override {
    return OnGuiThread(&panel_, [&] {
      if (panel_.ConfirmHook) return panel_.ConfirmHook(request, list);
      return ShowConfirmFiles(window_, request, list, panel_.IniName);
    });
  }
  // This context always has a window to put the confirmation list to.
  bool CanConfirm() const override { return true; }
  bool ConfirmCertificate(const TCerticateInfo& info) override {
    return OnGuiThread(&panel_, [&] {
      if (panel_.CertHook) return panel_.CertHook(info);
      return ConfirmServerCertificate(info, window_);
    });
  }
  // The worker waits in its own thread; the window's thread keeps running.
  void ProcessMessages() override {
    // Only pumps events when called on the panel's thread; from the worker it does nothing, since
    // the window's thread already runs the event loop in Run().
    if (QThread::currentThread() == panel_.thread()) QCoreApplication::processEvents();
  }

 private:
  TToolRunPanel& panel_;
  QWidget* window_;
};

}  // namespace

TToolRunPanel::TToolRunPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  caption_ = new QLabel;
  status_ = new QLabel;
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  total_ = new QProgressBar;
  step_ = new QProgressBar;
  for (QProgressBar* bar : {total_, step_}) {
    bar->setRange(0, 100);
    bar->setValue(0);
  }
  log_ = new QPlainTextEdit;
  log_->setReadOnly(true);
  // Only the most recent 5000 lines stay in the log, and Messages() returns only those.
  log_->setMaximumBlockCount(5000);
  log_->setMinimumHeight(fontMetrics().height() * 8);
  caption_->hide();
  status_->hide();
  cancel_ = new QPushButton(Q(_("Cancel")));
  cancel_->setEnabled(false);
  connect(cancel_, &QPushButton::clicked, this, &TToolRunPanel::CancelRun);
  auto* row = new QHBoxLayout;
  row->addWidget(total_, 1);
  row->addWidget(cancel_);
  layout->addWidget(caption_);
  layout->addLayout(row);
  layout->addWidget(step_);
  layout->addWidget(status_);
  layout->addWidget(log_, 1);
}

TToolRunPanel::~TToolRunPanel() = default;

void TToolRunPanel::CancelRun() { cancel_requested_ = true; }

QString TToolRunPanel::Messages() const { return log_->toPlainText(); }

void TToolRunPanel::PostStatus(const std::string& text) {
  QString line = Q(text);
  // Each CRLF pair becomes a space so a message stays on one log line; a lone line feed is left as
  // it is.
  line.replace("\r\n", " ");
  // Queued even from the window's thread, so the widgets are only touched on that thread and the
  // update happens once the current event has returned.
  QMetaObject::invokeMethod(this, [this, line] {
    status_->setText(line);
    status_->show();
    log_->appendPlainText(line);
  }, Qt::QueuedConnection);
}

void TToolRunPanel::PostProgress(int total, int step) {
  QMetaObject::invokeMethod(this, [this, total, step] {
    total_->setValue(total);
    step_->setValue(step);
  }, Qt::QueuedConnection);
}

void TToolRunPanel::PostCaption(const std::string& text) {
  const QString caption = Q(text);
  QMetaObject::invokeMethod(this, [this, caption] {
    caption_->setText(caption);
    // An empty caption hides the label instead of leaving a blank line.
    caption_->setVisible(!caption.isEmpty());
  }, Qt::QueuedConnection);
}

TBuResult TToolRunPanel::Run(const std::function<TBuResult(TToolRunContext&)>& job,
                             QWidget* busy) {
  // A nested call, possible through the event loop while a run waits, returns brError at once
  // without touching the running job.
  if (running_) return brError;
  running_ = true;
  cancel_requested_ = false;
  log_->clear();
  status_->hide();
  total_->setValue(0);
  step_->setValue(0);
  if (busy) busy->setEnabled(false);
  cancel_->setEnabled(true);
  Context ui(*this);
  TWindowToolContext ctx(ui, *this, window());
  TBuResult result = brError;
  // A local event loop keeps the window answering Cancel, repaints and the worker's blocking
  // questions while the job runs.
  QEventLoop loop;
  // The worker captures `result`, `ctx` and `loop` by reference; all stay alive because join()
  // comes before Run() returns.
  std::thread worker([&] {
    try {
      result = job(ctx);
    } catch (const std::exception& e) {
      PostStatus(std::string("*** ") + e.what());
      // An escaping exception is logged, the exit state becomes 4 and `result` stays brError.
      ctx.SetExitState(4);
    }
    // Queued to the loop's thread; if the job ends before exec() starts, the quit waits in the
    // queue and still ends the loop.
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  // What the worker posted last comes before the run counts as ended.
  QCoreApplication::processEvents();
  // Copied out before `ctx` goes out of scope at the end of Run().
  last_exit_state_ = ctx.ExitState();
  last_accepted_fingerprint_ = ctx.AcceptedFingerprint;
  cancel_->setEnabled(false);
  if (busy) busy->setEnabled(true);
  running_ = false;
  return result;
}

}  // namespace sv
