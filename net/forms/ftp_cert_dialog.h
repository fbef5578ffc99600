// TConfirmCertDialog: asks whether the certificate an FTP server showed is
// to be trusted: the server, the certificate's version, serial number, end
// of validity, MD5 fingerprint and issuer, and a lamp that lights once the
// certificate has expired. "Yes" trusts it.
#pragma once

#include <QDialog>

#include "net/cert_info.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace sv {

class TSpotIndicator;

class TConfirmCertDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TConfirmCertDialog(QWidget* parent = nullptr);

  // Fills the fields from `ACertInfo`.
  void Prepare(const TCerticateInfo& ACertInfo);
  // Runs the dialog; true when the user answered "Yes".
  bool Execute(const TCerticateInfo& ACertInfo);

  QLineEdit* edServer;
  QLineEdit* edVersion;
  QLineEdit* edSerial;
  QLineEdit* edValidUntil;
  QLineEdit* edFingerprint;
  QToolButton* btnCopy;
  QPlainTextEdit* meIssuer;
  TSpotIndicator* spExpired;
  QPushButton* btnYes;
  QPushButton* btnNo;
};

// The issuer's one-line form ("/C=DE/O=Example") as the dialog shows it:
// one attribute per line, without the slashes.
QString IssuerLines(const std::string& issuer);

// Shows the confirmation dialog; true when the user trusts the
// certificate. Must run on the window thread.
bool ConfirmServerCertificate(const TCerticateInfo& ACertInfo, QWidget* parent = nullptr);

// A certificate question for a client working in another thread: it
// shows ConfirmServerCertificate on the thread of `window` and waits for
// the answer. `window` must outlive the client's connection.
TConfirmPeerCert WindowCertificatePrompt(QWidget* window);

}  // namespace sv
