// The task routines' questions answered by the shared dialogs, for a task
// read, checked or written from a window.
#pragma once

#include "backup/tasks/task_prompts.h"

namespace sv {

class TDialogTaskPrompts : public TTaskPrompts {
 public:
  void ShowError(const std::string& message) override;
  bool Confirm(const std::string& question) override;
  bool ConfirmError(const std::string& message) override;
  bool RetryMedium(const std::string& message) override;
  bool SelectFolder(const std::string& title, const std::string& start,
                    std::string& folder) override;
  bool QueryPassword(const std::string& title, const std::string& text,
                     std::string& password) override;
  bool EditFtpParams(TFtpParams& params) override;
};

}  // namespace sv
