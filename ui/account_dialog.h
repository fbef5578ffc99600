// TAccountDialog: a user name and a password for a network connection,
// with an optional repetition of the password and a "Show password"
// toggle. EditAccount makes the dialog, runs it and frees it.
//
// Secrets: the password edits are overwritten and emptied when the dialog
// has handed the password over or goes away.
#pragma once

#include <string>

#include <QString>

#include "ui/text_input_dialogs.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace sv {

class TZkButton;

class TAccountDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TAccountDialog(QWidget* parent = nullptr);
  ~TAccountDialog() override;

  // Prepares the dialog as Execute does without running it.
  void Prepare(const QString& Title, const QString& Hint, int MinLength, bool ShowPasswordButton,
               bool Confirm, const std::string& Password, const std::string& User);
  // True on OK with name and password.
  bool Execute(const QString& Title, const QString& Hint, int MinLength, bool ShowPasswordButton,
               bool Confirm, std::string& Password, std::string& User);
  // With Confirm: closes only when the passwords agree and the password
  // has at least MinLength characters (when MinLength is above 0).
  void accept() override;

  QLabel* laHint;
  QLineEdit* edtName;
  QLineEdit* edtPwd;
  QWidget* paConfirm;
  QLineEdit* edtRepPwd;
  TZkButton* btnShow;

 private:
  bool FConfirm = false;
  int FMinLength = 0;
};

bool EditAccount(const QString& Title, const QString& Hint, std::string& User, int MinLength,
                 bool ShowPasswordButton, bool Confirm, std::string& Password,
                 QWidget* parent = nullptr);

}  // namespace sv
