// The task editor's dialogs behind the options that protect data: the
// password dialogs for the fixed encryption password, the account dialog,
// the comparison settings and the confirmation of deleting the sources.
// TDialogProtectionPrompts answers the questions of protection_options.h
// with them, each opened next to the control that was clicked; a page
// connects a control in one line:
//
//   TDialogProtectionPrompts prompts(cbFixPwd, Form());
//   if (FixedPasswordClicked(Task(), on, prompts)) ...
#pragma once

#include <string>

#include <QPoint>

#include "backup/tasks/protection_options.h"

class QWidget;

namespace sv {

class TBackupForm;

class TDialogProtectionPrompts : public TProtectionPrompts {
 public:
  // `anchor` is the clicked control (dialogs open at it); nullptr centres
  // them.
  explicit TDialogProtectionPrompts(QWidget* anchor);

  bool Confirm(const std::string& question) override;
  void ShowError(const std::string& message) override;
  bool QueryPassword(const std::string& title, const std::string& prompt,
                     std::string& pwd) override;
  bool NewPassword(const std::string& title, int min_len, std::string& pwd) override;
  bool ConfirmSourceDelete(const std::string& title, int32_t& del_dirs) override;
  bool EditAccount(const std::string& title, const std::string& prompt, std::string& user,
                   std::string& pwd) override;
  bool CompareSettings(bool no_size_compare, int32_t& mode, int32_t& delta,
                       bool& ignore_hour) override;

 private:
  QPoint At() const;
  QWidget* anchor_;
};

// A new fixed password ("File encryption": typed twice, the program's
// minimum length, quality bar, "Show password") opened at `anchor`; true on
// OK. For the "Edit" answer of the fixed-password choice of "Save as".
bool NewFixedPassword(QWidget* anchor, std::string& pwd);

// The page handlers in one call each: the task changes through the rules
// of protection_options.h, true when it did.
bool FixedPasswordBoxClicked(QWidget* box, TBackupForm& form, bool checked);
bool CryptPasswordButtonClicked(QWidget* button, TBackupForm& form);
bool CompareButtonClicked(QWidget* button, TBackupForm& form);
bool UserAccountClicked(QWidget* anchor, TBackupForm& form);
// The caption of the editor's window is the confirmation's title.
bool SourceDeleteBoxClicked(QWidget* box, TBackupForm& form, bool checked);

}  // namespace sv
