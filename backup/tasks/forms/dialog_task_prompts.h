// The task routines' questions answered by the shared dialogs, for a task
// read, checked or written from a window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "backup/tasks/task_prompts.h"

namespace sv {

class TDialogTaskPrompts : public TTaskPrompts {
 public:
  // The window the FTP settings dialog belongs to (the task editor's);
  // none for prompts that serve no window of their own.
  explicit TDialogTaskPrompts(QWidget* parent = nullptr) : parent_(parent) {}

  void ShowError(const std::string& message) override;
  bool Confirm(const std::string& question) override;
  bool ConfirmError(const std::string& message) override;
  bool RetryMedium(const std::string& message) override;
  bool SelectFolder(const std::string& title, const std::string& start,
                    std::string& folder) override;
  bool QueryPassword(const std::string& title, const std::string& text,
                     std::string& password) override;
  bool EditFtpParams(TFtpParams& params) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace sv
