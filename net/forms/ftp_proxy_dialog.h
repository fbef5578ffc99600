// TFtpProxyDialog: the FTP proxy of a task's FTP settings: the logon
// method (the six proxy modes), server, user, password and port.
#pragma once

#include <QDialog>

#include "net/ftp_params.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sv {

class TFtpProxyDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFtpProxyDialog(QWidget* parent = nullptr);

  // The fields from `AProxyPar`; "Show password" only with `ShowPwd`.
  void Prepare(const TFtpProxyParams& AProxyPar, bool ShowPwd);
  // The fields into `AProxyPar` (the port must be valid, see PortValid).
  void Collect(TFtpProxyParams& AProxyPar) const;
  // The port text is a whole number from 0 to 65535.
  bool PortValid() const;
  // Runs the dialog; on OK the fields go into `AProxyPar` and the result
  // is true. Cancel leaves it unchanged.
  bool Execute(TFtpProxyParams& AProxyPar, bool ShowPwd);

  // OK closes only with a valid port.
  void done(int result) override;

  QRadioButton* rbMode[6];
  QButtonGroup* rgMode;
  QLineEdit* edServer;
  QLineEdit* edUser;
  QLineEdit* edPassword;
  QLineEdit* edPort;
  QCheckBox* cbShowPwd;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

// Shows the proxy dialog on `AProxyPar`; true on OK.
bool EditFtpProxyParams(TFtpProxyParams& AProxyPar, bool ShowPwd, QWidget* parent = nullptr);

}  // namespace sv
