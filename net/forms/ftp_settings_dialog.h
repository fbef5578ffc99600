// TFtpDialog: the FTP connection settings of a task (TFtpParams): server,
// account, remote folder, secure mode and connection options on the
// General page; file names, time-outs and proxy on the Advanced page;
// server-certificate verification on the Certificate page. The pages have
// no tabs; buttons switch them. "Test connection" logs on with the settings
// as shown, in a worker thread.
#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "net/cert_info.h"
#include "net/ftp_params.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPoint;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace sv {

class THistoryCombo;

class TFtpDialog : public QDialog {
  Q_OBJECT

 public:
  enum { pgGeneral = 0, pgAdvanced = 1, pgCertificate = 2 };

  explicit TFtpDialog(QWidget* parent = nullptr);

  // The settings file of the three history lists (servers, user names,
  // remote folders); they are loaded from it now and saved to it when the
  // dialog is freed. Once per dialog.
  void Init(const std::string& AIniName);
  // The controls from `AFtpPar`; `Backup` shows the placeholder button and
  // the case options; `APage` is the page shown first.
  void Prepare(const TFtpParams& AFtpPar, bool Backup, int APage);
  // The controls into `AFtpPar` (fields the dialog does not show are kept).
  void Collect(TFtpParams& AFtpPar) const;
  // Runs the dialog; on OK the controls go into `AFtpPar` and the result is
  // true. Cancel leaves it unchanged.
  bool Execute(TFtpParams& AFtpPar, bool Backup, int APage);
  // Logs on to the server with the settings as shown and reports the
  // outcome; a certificate the user accepts becomes the stored fingerprint.
  // True when the connection succeeded.
  bool TestConnection();

  // OK closes only with a server and a user name.
  void done(int result) override;

 protected:
  // F1: the help topic of the FTP settings; F11: the focused control's hint.
  void keyPressEvent(QKeyEvent* event) override;

 public:

  // Test hooks: the outcome messages (text, error) and the certificate
  // question; unset, the message dialogs and the confirmation dialog ask.
  std::function<void(const std::string& text, bool error)> MessageHook;
  std::function<bool(const TCerticateInfo& info)> CertHook;

  QStackedWidget* pcPages;
  // General page.
  THistoryCombo* cbServer;
  THistoryCombo* cbUser;
  QLineEdit* edPassword;
  QToolButton* btnPassword;
  THistoryCombo* cbDir;
  QToolButton* btnPlaceholder;
  QToolButton* btnDir;
  QSpinBox* edPort;
  QComboBox* cbSecure;
  QToolButton* btnCert;
  QTabWidget* tcOptions;
  QCheckBox *cbPassive, *cbIPv6, *cbUtf8;
  QCheckBox *cbHost, *cbOpts, *cbExts;
  QCheckBox* cbTimeOffset;
  QSpinBox* edHours;
  QLabel* laHours;
  QPushButton* btnAdvanced;
  // Advanced page.
  QLabel* laCase;
  QCheckBox *cbLower, *cbUpper;
  QLineEdit* edChars;
  QCheckBox* cbQuotes;
  QSpinBox* edConnTimeout;
  QSpinBox* edAttempts;
  QCheckBox* cbProxy;
  QLineEdit* edProxy;
  QPushButton* btnProxy;
  QSpinBox* edRespTimeout;
  QCheckBox* cbKeepAlive;
  QPushButton* btnGeneral;
  // Certificate page.
  QCheckBox* cbVerify;
  QRadioButton *rbInteractive, *rbCompare;
  QLineEdit* edFingerprint;
  QToolButton* btnPaste;
  QPushButton* btnCertGeneral;
  // Below the pages.
  QCheckBox* cbLog;
  QPushButton* btnTest;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  void ShowPassword();
  // The history combos' menu: "Edit list ..." opens the list editor.
  void HistoryMenu(THistoryCombo* combo, const QPoint& at);
  void SecureModeChosen(int index);
  void TimeOffsetClicked();
  void UpdateVerifyControls();
  void UpdateProxyControls();
  void EditProxy();
  void EditPassword();
  void InsertPlaceholder();
  void BrowseDir();
  void Message(const std::string& text, bool error);
  bool CheckFields();

  std::string FIniName;
  std::string FtpPwd;
  int fSecureMode = 0;
  TFtpProxyParams FProxyPar;
  bool backup_ = false;
};

// Runs the settings dialog on `AFtpPar` with the history lists of the
// program's settings file; true when the user left it with OK.
bool EditFtpParams(TFtpParams& AFtpPar, bool Backup, int APage, QWidget* parent = nullptr);

}  // namespace sv
