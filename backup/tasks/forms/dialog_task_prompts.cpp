/*
 * Answers each question of TTaskPrompts with a shared modal dialog. ShowError and ConfirmError
 * also keep the message in LastError. When the folder or password dialog is cancelled, the call
 * returns false and leaves the output string untouched.
 */
#include "backup/tasks/forms/dialog_task_prompts.h"

#include <QFileDialog>
#include <QLineEdit>

#include "net/forms/ftp_settings_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/text_input_dialogs.h"
#include "ui/win_utils.h"

namespace sv {

void TDialogTaskPrompts::ShowError(const std::string& message) {
  LastError = message;
  ErrorDialog(message);
}

bool TDialogTaskPrompts::Confirm(const std::string& question) { return ConfirmDialog(question); }

bool TDialogTaskPrompts::ConfirmError(const std::string& message) {
  LastError = message;
  return ConfirmErrorDialogAt(kCenterOnMainForm, message, TMsgDlgBtn::mbYes);
}

bool TDialogTaskPrompts::RetryMedium(const std::string& message) {
  return ConfirmRetryDialog(message);
}

bool TDialogTaskPrompts::SelectFolder(const std::string& title, const std::string& start,
                                      std::string& folder) {
  const QString chosen = QFileDialog::getExistingDirectory(
      nullptr, QString::fromStdString(title), QString::fromStdString(start));
  // The folder dialog reports Cancel as an empty string, so the caller's folder stays as it was.
  if (chosen.isEmpty()) return false;
  folder = chosen.toStdString();
  return true;
}

bool TDialogTaskPrompts::QueryPassword(const std::string& title, const std::string& text,
                                       std::string& password) {
  TInputStringDialog dialog;
  // Echo mode hides the typed characters. The field is cleared after its text is copied, so the
  // password does not stay in the widget.
  dialog.TextFeld->setEchoMode(QLineEdit::Password);
  dialog.Prepare(kCenterOnMainForm, QString::fromStdString(title), QString::fromStdString(text),
                 QString());
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.TextFeld->text().toStdString();
  dialog.TextFeld->clear();
  return true;
}

bool TDialogTaskPrompts::EditFtpParams(TFtpParams& params) {
  // Opens the FTP settings dialog on its general page. parent_ is a QPointer, so it reads as null
  // once the parent window has been deleted.
  return sv::EditFtpParams(params, true, TFtpDialog::pgGeneral, parent_);
}

}  // namespace sv
