/*
 * Implements the core's prompt and output interfaces with the shared dialogs: each method opens
 * one modal dialog and hands back what the user entered or whether they confirmed.
 */
#include "ui/dialog_prompts.h"

#include <QLineEdit>

#include "ui/dialog_support.h"
#include "ui/show_msg_dialog.h"
#include "ui/text_input_dialogs.h"
#include "ui/win_utils.h"

namespace sv {

bool TDialogDestinationPrompts::ConfirmRetry(const std::string& message) {
  return ConfirmRetryDialog(message);
}

void TDialogDestinationPrompts::ShowError(const std::string& message) {
  ErrorDialogAt(GetCursorPosition(), message);
}

bool TDialogDestinationPrompts::QueryPassword(const std::string& caption,
                                              const std::string& prompt, std::string& password) {
  TInputStringDialog dialog;
  // Masked entry; on cancel `password` is left unchanged and false is returned.
  dialog.TextFeld->setEchoMode(QLineEdit::Password);
  dialog.Prepare(kCenterOnMainForm, QString::fromStdString(caption),
                 QString::fromStdString(prompt), QString());
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.TextFeld->text().toStdString();
  dialog.TextFeld->clear();
  return true;
}

bool TDialogCredentialPrompt::AskCredentials(const std::string& remote_name, std::string& user,
                                             std::string& password) {
  TTextEingabe dialog;
  dialog.Textfeld2->setEchoMode(QLineEdit::Password);
  // The user name is prefilled from `user`; both outputs are written only when the dialog is
  // confirmed.
  QString name = QString::fromStdString(user), secret;
  TSwitchMode sw = TSwitchMode::tsNotVis;
  if (!dialog.Execute(kCenterOnMainForm, QString::fromStdString(remote_name),
                      DlgText("User name:"), DlgText("Password:"), QString(), name, secret, sw))
    return false;
  user = name.toStdString();
  password = secret.toStdString();
  return true;
}

void TDialogOutputViewer::ShowText(const std::string& title, const std::string& text, int delay) {
  // Empty text shows nothing; otherwise title and text are joined by '|', and a positive delay
  // chooses the custom dialog type instead of the information one.
  if (text.empty()) return;
  ExecuteMsgDialog(kCenterOnMainForm, title + "|" + text, delay,
                   delay > 0 ? TMsgDialogType::mdtCustom : TMsgDialogType::mdtInformation,
                   TMsgDlgBtn::mbOK);
}

// Title and message are joined by '|' in the same way as in ShowText.
void TDialogOutputViewer::ShowError(const std::string& title, const std::string& message) {
  ErrorDialog(title + "|" + message);
}

}  // namespace sv
