// TToolRunPanel: the part of a tool window that shows a run: what is being
// done, the total and the step progress, the run's messages and a Cancel
// button. Run() executes a run in a worker thread while the window keeps
// answering (Cancel, repaints); the run's questions (confirm, password,
// confirmation list) are put to the user on the window's thread while the
// worker waits for the answer.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "foundation/bu_consts.h"
#include "tools/tool_run_context.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace sv {

class TToolRunPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TToolRunPanel(QWidget* parent = nullptr);
  ~TToolRunPanel() override;

  // Runs `job` in a worker thread with a context whose questions come to
  // this window, and returns its result once it ended. The controls of
  // `busy` (the rest of the window) are disabled meanwhile.
  TBuResult Run(const std::function<TBuResult(TToolRunContext&)>& job, QWidget* busy = nullptr);
  bool Running() const { return running_; }
  // The exit state of the last run (0 success, 3, 4, 5, see TToolRunContext).
  int LastExitState() const { return last_exit_state_; }
  // Cancel of the running run (the button).
  void CancelRun();

  // The answer to the confirmation list of the next runs; unset: the
  // confirmation dialog asks the user. Tests and the screenshots set it.
  std::function<bool(const TConfirmRequest&, TFileTransferList&)> ConfirmHook;
  // The answer to the run's messages and questions (errors, information,
  // yes/no, retry); unset: the message dialogs ask the user. Gets the text,
  // answers yes/retry with true.
  std::function<bool(const std::string&)> MessageHook;
  // The answer to a server certificate that is new or not the task's pin;
  // unset: the certificate dialog asks the user.
  std::function<bool(const TCerticateInfo&)> CertHook;
  // The fingerprint of the certificate the user accepted in the last run
  // ("" when none was asked for or it was refused).
  const std::string& LastAcceptedFingerprint() const { return last_accepted_fingerprint_; }
  // The settings file of the confirmation list's external programs.
  std::string IniName;

  // The messages of the run so far (one per line).
  QString Messages() const;

  // Called by the run's context (any thread).
  void PostStatus(const std::string& text);
  void PostProgress(int total, int step);
  void PostCaption(const std::string& text);

 private:
  class Context;
  QLabel* caption_;
  QLabel* status_;
  QProgressBar* total_;
  QProgressBar* step_;
  QPlainTextEdit* log_;
  QPushButton* cancel_;
  bool running_ = false;
  int last_exit_state_ = 0;
  std::string last_accepted_fingerprint_;
  std::atomic<bool> cancel_requested_{false};
  friend class Context;
};

}  // namespace sv
