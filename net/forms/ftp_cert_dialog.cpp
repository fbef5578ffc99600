/*
 * Shows a server certificate for the user to trust or reject. The constructor lays out read-only
 * fields, an expiry lamp, a copy button and Yes/No buttons. Prepare fills them from a
 * TCerticateInfo, Execute runs the dialog modally after Prepare, and ConfirmServerCertificate
 * wraps both in one call. WindowCertificatePrompt packages that call so a client on another thread
 * can get the answer from the window's thread.
 */
#include "net/forms/ftp_cert_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/date_time.h"
#include "foundation/translate.h"
#include "net/forms/ftp_worker.h"
#include "ui/indicators.h"

namespace sv {

namespace {

QString T(const char* text) { return QString::fromStdString(_(text)); }

QLineEdit* ReadOnlyEdit(const char* name) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setReadOnly(true);
  return e;
}

}  // namespace

// One leading slash is stripped before splitting, so "/C=DE/O=Example" becomes the two lines
// "C=DE" and "O=Example" with no empty first line; any other slash also starts a new line.
QString IssuerLines(const std::string& issuer) {
  QString text = QString::fromStdString(issuer);
  if (text.startsWith('/')) text.remove(0, 1);
  text.replace('/', '\n');
  return text;
}

TConfirmCertDialog::TConfirmCertDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ConfirmCertDialog");
  setWindowTitle(T("Accept server certificate"));
  auto* box = new QVBoxLayout(this);
  auto* question = new QLabel(T("Please confirm that you trust this certificate"));
  QFont bold = question->font();
  bold.setBold(true);
  question->setFont(bold);
  box->addWidget(question);

  auto* top = new QFormLayout;
  edServer = ReadOnlyEdit("edServer");
  top->addRow(T("Server"), edServer);
  box->addLayout(top);

  auto* group = new QGroupBox(T("Certitificate"));
  auto* form = new QFormLayout(group);
  edVersion = ReadOnlyEdit("edVersion");
  edSerial = ReadOnlyEdit("edSerial");
  edValidUntil = ReadOnlyEdit("edValidUntil");
  spExpired = new TSpotIndicator;
  spExpired->setObjectName("spExpired");
  // Off (green) means still valid and on (red) means expired; Prepare switches it.
  spExpired->SetColorOff(QColor(0, 176, 0));
  spExpired->SetColorOn(QColor(224, 0, 0));
  // A round lamp as high as the field beside it.
  const int lamp = edValidUntil->sizeHint().height();
  spExpired->setFixedSize(lamp, lamp);
  auto* valid_row = new QHBoxLayout;
  valid_row->addWidget(edValidUntil, 1);
  valid_row->addWidget(spExpired);
  edFingerprint = ReadOnlyEdit("edFingerprint");
  // Wide enough for 47 'D' characters plus 16 pixels.
  edFingerprint->setMinimumWidth(edFingerprint->fontMetrics().horizontalAdvance(
                                     QString(47, 'D')) + 16);
  btnCopy = new QToolButton;
  btnCopy->setObjectName("btnCopy");
  btnCopy->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  btnCopy->setToolTip(T("Copy fingerprint to clipboard"));
  auto* fp_row = new QHBoxLayout;
  fp_row->addWidget(edFingerprint, 1);
  fp_row->addWidget(btnCopy);
  meIssuer = new QPlainTextEdit;
  meIssuer->setObjectName("meIssuer");
  meIssuer->setReadOnly(true);
  // Caps the issuer box at six text lines, so longer issuers scroll.
  meIssuer->setMaximumHeight(meIssuer->fontMetrics().lineSpacing() * 6);
  form->addRow(T("Version"), edVersion);
  form->addRow(T("Serial number"), edSerial);
  form->addRow(T("Valid until"), valid_row);
  form->addRow(T("MD5 fingerprint"), fp_row);
  form->addRow(T("Issuer"), meIssuer);
  box->addWidget(group);

  auto* buttons = new QDialogButtonBox;
  btnYes = buttons->addButton(T("Yes"), QDialogButtonBox::AcceptRole);
  btnNo = buttons->addButton(T("No"), QDialogButtonBox::RejectRole);
  btnYes->setObjectName("btnYes");
  btnNo->setObjectName("btnNo");
  btnYes->setDefault(true);
  btnYes->setFocus();
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  box->addWidget(buttons);

  // The clipboard gets the whole fingerprint text, whatever the selection.
  connect(btnCopy, &QToolButton::clicked, this, [this] {
    edFingerprint->selectAll();
    QApplication::clipboard()->setText(edFingerprint->text());
    edFingerprint->deselect();
  });
}

void TConfirmCertDialog::Prepare(const TCerticateInfo& ACertInfo) {
  edServer->setText(QString::fromStdString(ACertInfo.Server));
  edVersion->setText(QString::number(ACertInfo.Version));
  edSerial->setText(QString::number(ACertInfo.SerialNumber));
  edValidUntil->setText(QString::fromStdString(DateTimeToStr(ACertInfo.ValidUntil)));
  edFingerprint->setText(QString::fromStdString(ACertInfo.Fingerprint));
  // Shows the start of a fingerprint that is too long for the field.
  edFingerprint->setCursorPosition(0);
  meIssuer->setPlainText(IssuerLines(ACertInfo.Issuer));
  // Lit only when the current time is past ValidUntil; a certificate that ends exactly now still
  // shows as valid.
  spExpired->SetIndicate(Now() > ACertInfo.ValidUntil);
}

bool TConfirmCertDialog::Execute(const TCerticateInfo& ACertInfo) {
  Prepare(ACertInfo);
  // Only Yes accepts; No, Escape or closing the window reject and give false.
  return exec() == QDialog::Accepted;
}

bool ConfirmServerCertificate(const TCerticateInfo& ACertInfo, QWidget* parent) {
  TConfirmCertDialog dialog(parent);
  return dialog.Execute(ACertInfo);
}

TConfirmPeerCert WindowCertificatePrompt(QWidget* window) {
  return [window](const TCerticateInfo& info) {
    // Each certificate question is sent to the thread of window, and the dialog's answer is
    // returned to the asking client.
    return OnWindowThread(window, [&] { return ConfirmServerCertificate(info, window); });
  };
}

}  // namespace sv
