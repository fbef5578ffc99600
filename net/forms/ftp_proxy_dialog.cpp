/*
 * Edits a TFtpProxyParams record in a modal dialog: six radio buttons pick the logon mode, and
 * four line edits hold server, user, password and port. Execute calls Prepare to copy the record
 * into the controls, runs exec, and only on acceptance calls Collect to copy them back. The done
 * override keeps OK from closing until PortValid accepts the port text, which is why Collect can
 * parse the port without checking it. Button ids 0 to 5 in rgMode map to Mode 1 to 6 in both
 * directions.
 */
#include "net/forms/ftp_proxy_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/format.h"
#include "foundation/translate.h"
#include "net/forms/dialog_buttons.h"
#include "ui/show_msg_dialog.h"

namespace sv {

namespace {

QString T(const char* text) { return QString::fromStdString(_(text)); }

// The translated placeholder serves as both the grey hint and the tooltip, so one string names the
// field twice.
QLineEdit* Edit(const char* name, const char* placeholder) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setPlaceholderText(T(placeholder));
  e->setToolTip(T(placeholder));
  return e;
}

}  // namespace

TFtpProxyDialog::TFtpProxyDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FtpProxyDialog");
  setWindowTitle(T("FTP proxy server options"));
  auto* box = new QVBoxLayout(this);
  auto* group = new QGroupBox(T("Connection method"));
  auto* modes = new QVBoxLayout(group);
  rgMode = new QButtonGroup(this);
  const char* texts[6] = {"Send command USER user@hostname",
                          "Send command SITE (with logon)",
                          "Send command OPEN",
                          "USER user@firewalluser@hostname",
                          "Transparent",
                          "USER hostuserID@hostname firewallUsername"};
  // Each button's id in rgMode is its array index, so checkedId returns 0 to 5 for rbMode[0] to
  // rbMode[5].
  for (int i = 0; i < 6; ++i) {
    rbMode[i] = new QRadioButton(T(texts[i]));
    rbMode[i]->setObjectName(QString("rbMode%1").arg(i + 1));
    rgMode->addButton(rbMode[i], i);
    modes->addWidget(rbMode[i]);
  }
  box->addWidget(group);

  auto* form = new QFormLayout;
  edServer = Edit("edServer", "Proxy server name");
  edUser = Edit("edUser", "Proxy user name");
  edPassword = Edit("edPassword", "Proxy password");
  edPort = Edit("edPort", "Proxy port");
  // Five characters allow at most 99999 to be typed, so PortValid still has to reject values such
  // as 70000.
  edPort->setMaxLength(5);
  cbShowPwd = new QCheckBox(T("Show password"));
  cbShowPwd->setObjectName("cbShowPwd");
  form->addRow(T("Server name:"), edServer);
  form->addRow(T("User name:"), edUser);
  form->addRow(T("Password:"), edPassword);
  form->addRow(QString(), cbShowPwd);
  form->addRow(T("Port:"), edPort);
  box->addLayout(form);

  box->addWidget(AcceptRejectButtons(*this, {T("OK"), "btnOk"}, {T("Cancel"), "btnCancel"}, btnOk,
                                     btnCancel));

  // The password is readable when the dialog opens; the box masks it.
  connect(cbShowPwd, &QCheckBox::clicked, this, [this](bool show) {
    edPassword->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
  });
}

void TFtpProxyDialog::Prepare(const TFtpProxyParams& AProxyPar, bool ShowPwd) {
  cbShowPwd->setVisible(ShowPwd);
  // setChecked does not emit clicked, so the echo mode is set directly here to match the checked
  // box; each run starts with the password readable.
  cbShowPwd->setChecked(true);
  edPassword->setEchoMode(QLineEdit::Normal);
  edServer->setText(QString::fromStdString(AProxyPar.Server));
  edUser->setText(QString::fromStdString(AProxyPar.Username));
  edPassword->setText(QString::fromStdString(AProxyPar.Password));
  edPort->setText(QString::number(AProxyPar.Port));
  // Out-of-range modes fall back to the first button: Mode 0 or 7 checks rbMode[0], and Mode 4
  // checks rbMode[3].
  const int mode = AProxyPar.Mode >= 1 && AProxyPar.Mode <= 6 ? AProxyPar.Mode : 1;
  rbMode[mode - 1]->setChecked(true);
  edServer->setFocus();
}

bool TFtpProxyDialog::PortValid() const {
  bool ok = false;
  // Surrounding spaces are ignored, so " 8080 " is valid; empty or non-numeric text leaves ok
  // false, and "-1" parses but fails the range test.
  const int port = edPort->text().trimmed().toInt(&ok);
  return ok && port >= 0 && port <= 65535;
}

void TFtpProxyDialog::Collect(TFtpProxyParams& AProxyPar) const {
  AProxyPar.Server = edServer->text().trimmed().toStdString();
  // An unparsable port would become 0 here, but done only lets the dialog accept after PortValid
  // has passed.
  AProxyPar.Port = edPort->text().trimmed().toInt();
  AProxyPar.Username = edUser->text().trimmed().toStdString();
  AProxyPar.Password = edPassword->text().toStdString();
  // Prepare always checks one of the exclusive buttons, so the stored mode is 1 to 6.
  AProxyPar.Mode = rgMode->checkedId() + 1;
}

void TFtpProxyDialog::done(int result) {
  // Both the OK button and Enter reach done; returning without calling the base keeps the dialog
  // open with the focus on the port.
  if (result == QDialog::Accepted && !PortValid()) {
    ErrorDialog(Format(_("Invalid port number (%s)"), {edPort->text().toStdString()}));
    edPort->setFocus();
    return;
  }
  QDialog::done(result);
}

bool TFtpProxyDialog::Execute(TFtpProxyParams& AProxyPar, bool ShowPwd) {
  Prepare(AProxyPar, ShowPwd);
  // On any result other than Accepted, Collect is skipped and AProxyPar keeps its values.
  if (exec() != QDialog::Accepted) return false;
  Collect(AProxyPar);
  return true;
}

bool EditFtpProxyParams(TFtpProxyParams& AProxyPar, bool ShowPwd, QWidget* parent) {
  TFtpProxyDialog dialog(parent);
  return dialog.Execute(AProxyPar, ShowPwd);
}

}  // namespace sv
