/*
 * Shows a modal dialog that asks for a user name and a password, with an optional
 * repeated-password field and a toggle that reveals both password edits. Execute runs Prepare to
 * fill and configure the widgets and runs the dialog. On OK it copies the name out and takes the
 * password from its edit. When confirmation is on, accept refuses to close until RejectNewPassword
 * passes. The password edits are wiped again on destruction, so EditAccount's stack dialog leaves
 * no text behind.
 */
#include "ui/account_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/dialog_support.h"
#include "ui/password_dialogs.h"
#include "ui/zk_buttons.h"

namespace sv {

// edtRepPwd is a child of paConfirm, so hiding paConfirm hides the repeat field and its label
// together.
TAccountDialog::TAccountDialog(QWidget* parent)
    : TOkCancelDialog(parent),
      laHint(new QLabel(this)),
      edtName(new QLineEdit(this)),
      edtPwd(new QLineEdit(this)),
      paConfirm(new QWidget(this)),
      edtRepPwd(new QLineEdit(paConfirm)),
      btnShow(new TZkButton(DlgText("Show password"), this)) {
  setObjectName("AccountDialog");
  laHint->setObjectName("laHint");
  laHint->setWordWrap(true);
  edtName->setObjectName("edtName");
  edtName->setPlaceholderText(DlgText("User name"));
  edtPwd->setObjectName("edtPwd");
  edtPwd->setPlaceholderText(DlgText("Password"));
  edtPwd->setEchoMode(QLineEdit::Password);
  paConfirm->setObjectName("paConfirm");
  edtRepPwd->setObjectName("edtRepPwd");
  edtRepPwd->setPlaceholderText(DlgText("Confirm password"));
  edtRepPwd->setEchoMode(QLineEdit::Password);
  btnShow->setObjectName("btnShow");
  btnShow->setCheckable(true);
  btnShow->setAutoDefault(false);
  btnShow->setToolTip(DlgText("Show password"));

  auto* fields = new QFormLayout;
  fields->addRow(DlgText("Name:"), edtName);
  fields->addRow(DlgText("Password:"), edtPwd);
  auto* confirm = new QFormLayout(paConfirm);
  confirm->setContentsMargins(0, 0, 0, 0);
  confirm->addRow(DlgText("Repeat password:"), edtRepPwd);
  layout()->addWidget(laHint);
  // The cast relies on the base dialog's layout being a QVBoxLayout, since addLayout is not on
  // QLayout.
  static_cast<QVBoxLayout*>(layout())->addLayout(fields);
  layout()->addWidget(paConfirm);
  layout()->addWidget(btnShow);
  AddButtonRow();
  // A fixed size lets the dialog shrink when paConfirm or btnShow is hidden in Prepare.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // One toggle switches both password edits, so the repeat field is never shown while the first
  // one is masked.
  connect(btnShow, &QPushButton::toggled, this, [this](bool on) {
    const auto mode = on ? QLineEdit::Normal : QLineEdit::Password;
    edtPwd->setEchoMode(mode);
    edtRepPwd->setEchoMode(mode);
  });
  AddHintKey(*this);
}

TAccountDialog::~TAccountDialog() {
  WipeLineEdit(*edtPwd);
  WipeLineEdit(*edtRepPwd);
}

void TAccountDialog::Prepare(const QString& Title, const QString& Hint, int MinLength,
                             bool ShowPasswordButton, bool Confirm, const std::string& Password,
                             const std::string& User) {
  setWindowTitle(Title);
  laHint->setText(Hint);
  edtName->setText(QString::fromStdString(User));
  edtPwd->setText(QString::fromStdString(Password));
  // The repeat field starts with the same password, so confirming an unchanged password passes the
  // agreement check.
  edtRepPwd->setText(QString::fromStdString(Password));
  btnShow->setVisible(ShowPasswordButton);
  paConfirm->setVisible(Confirm);
  // Kept for accept, which runs after Prepare has returned.
  FConfirm = Confirm;
  FMinLength = MinLength;
  edtName->setFocus();
}

bool TAccountDialog::Execute(const QString& Title, const QString& Hint, int MinLength,
                             bool ShowPasswordButton, bool Confirm, std::string& Password,
                             std::string& User) {
  Prepare(Title, Hint, MinLength, ShowPasswordButton, Confirm, Password, User);
  if (exec() != QDialog::Accepted) return false;
  User = edtName->text().toStdString();
  Password = TakePassword(*edtPwd);
  // After OK only the repeat edit is wiped here; edtPwd was handled by TakePassword.
  WipeLineEdit(*edtRepPwd);
  return true;
}

void TAccountDialog::accept() {
  // An account's password may not stay empty when a length is asked for.
  if (FConfirm && RejectNewPassword(*edtPwd, *edtRepPwd, FMinLength, false)) return;
  TOkCancelDialog::accept();
}

bool EditAccount(const QString& Title, const QString& Hint, std::string& User, int MinLength,
                 bool ShowPasswordButton, bool Confirm, std::string& Password, QWidget* parent) {
  // Created on the stack, so its destructor wipes the password edits when this function returns.
  TAccountDialog dialog(parent);
  return dialog.Execute(Title, Hint, MinLength, ShowPasswordButton, Confirm, Password, User);
}

}  // namespace sv
