/*
 * Puts the task editor's protection questions on screen: TDialogProtectionPrompts implements each
 * TProtectionPrompts call with a dialog placed at the clicked control. The free handlers below
 * each build one such object on that control and pass the form's task to the matching rule
 * function, returning its result. The prompts object holds only the anchor pointer, so it is
 * created per click and never outlives the handler.
 */
#include "backup/tasks/forms/encryption_options.h"

#include <QWidget>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/forms/editor_confirm_dialogs.h"
#include "backup/tasks/forms/view_support.h"
#include "ui/account_dialog.h"
#include "ui/password_dialogs.h"
#include "ui/show_msg_dialog.h"
#include "ui/time_compare_dialog.h"
#include "ui/win_utils.h"

namespace sv {

using namespace view;

TDialogProtectionPrompts::TDialogProtectionPrompts(QWidget* anchor) : anchor_(anchor) {}

// Dialogs that take a position open under the anchor's bottom-left corner; with no anchor they
// fall back to kCenterOnMainForm.
QPoint TDialogProtectionPrompts::At() const {
  return anchor_ ? ControlBottomLeft(*anchor_) : kCenterOnMainForm;
}

bool TDialogProtectionPrompts::Confirm(const std::string& question) {
  return ConfirmDialogAt(At(), question, TMsgDlgBtn::mbYes);
}

void TDialogProtectionPrompts::ShowError(const std::string& message) {
  ErrorDialogAt(At(), message);
}

bool TDialogProtectionPrompts::QueryPassword(const std::string& title, const std::string& prompt,
                                             std::string& pwd) {
  return sv::QueryPassword(At(), Q(title), Q(prompt), pwd);
}

bool TDialogProtectionPrompts::NewPassword(const std::string& title, int min_len,
                                           std::string& pwd) {
  return NewPasswordAt(At(), Q(title), pwd, true, true, min_len);
}

// This dialog and the account dialog take a parent window rather than a position; a null anchor
// passes no parent.
bool TDialogProtectionPrompts::ConfirmSourceDelete(const std::string& title, int32_t& del_dirs) {
  return sv::ConfirmSourceDelete(title, del_dirs, anchor_ ? anchor_->window() : nullptr);
}

bool TDialogProtectionPrompts::EditAccount(const std::string& title, const std::string& prompt,
                                           std::string& user, std::string& pwd) {
  return sv::EditAccount(Q(title), Q(prompt), user, 0, true, false, pwd,
                         anchor_ ? anchor_->window() : nullptr);
}

bool TDialogProtectionPrompts::CompareSettings(bool no_size_compare, int32_t& mode,
                                               int32_t& delta, bool& ignore_hour) {
  // The dialog works on int, so mode and delta are copied out and written back only on OK; on
  // cancel the caller's values stay untouched. This one opens at the anchor's top-left, not its
  // bottom-left.
  int m = mode, d = delta;
  if (!ShowFileCompareDialog(anchor_ ? ControlTopLeft(*anchor_) : kCenterOnMainForm, false, true,
                             no_size_compare, m, d, ignore_hour))
    return false;
  mode = m;
  delta = d;
  return true;
}

bool NewFixedPassword(QWidget* anchor, std::string& pwd) {
  TDialogProtectionPrompts prompts(anchor);
  return prompts.NewPassword(
      _("File encryption"), TSuiteGlobals::Current().ProgramSettings.OtherSettings.MinPwdLength,
      pwd);
}

bool FixedPasswordBoxClicked(QWidget* box, TBackupForm& form, bool checked) {
  TDialogProtectionPrompts prompts(box);
  return FixedPasswordClicked(form.Task, checked, prompts);
}

bool CryptPasswordButtonClicked(QWidget* button, TBackupForm& form) {
  TDialogProtectionPrompts prompts(button);
  return CryptPasswordClicked(form.Task, prompts);
}

bool CompareButtonClicked(QWidget* button, TBackupForm& form) {
  TDialogProtectionPrompts prompts(button);
  return CompareSettingsClicked(form.Task, form.SourceType, form.TargetType, prompts);
}

bool UserAccountClicked(QWidget* anchor, TBackupForm& form) {
  TDialogProtectionPrompts prompts(anchor);
  return EditUserAccountClicked(form.Task, form.Task.Destination, prompts);
}

bool SourceDeleteBoxClicked(QWidget* box, TBackupForm& form, bool checked) {
  TDialogProtectionPrompts prompts(box);
  // The caption comes from the box's top-level window; a null box gives an empty title.
  const std::string title = box ? S(box->window()->windowTitle()) : std::string();
  return SourceDeleteClicked(form.Task, checked, title, prompts);
}

}  // namespace sv
