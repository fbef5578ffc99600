/*
 * Shows and edits a TFtpParams record in a dialog with three stacked pages, switched by buttons,
 * plus a log option and test, OK and Cancel buttons below them. Prepare copies the record into the
 * controls, and Collect copies them back. The password, the proxy record and the secure mode live
 * in members (FtpPwd, FProxyPar, fSecureMode), so dialogs and signal handlers change those members
 * rather than the controls. Execute runs Prepare, exec and Collect in that order and then updates
 * the three history combos, which Init loads from a settings file and which must be set up before
 * that. TestConnection builds a fresh record from the controls and logs on in RunFtpWork, routing
 * password and certificate prompts back to the dialog's thread.
 */
#include "net/forms/ftp_settings_dialog.h"

#include <ctime>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/settings_location.h"
#include "foundation/translate.h"
#include "net/ext_ftp.h"
#include "net/forms/ftp_cert_dialog.h"
#include "net/forms/ftp_dir_browser.h"
#include "net/forms/ftp_proxy_dialog.h"
#include "net/forms/ftp_worker.h"
#include "net/ftp_connect.h"
#include "ui/edit_hist_list_dialog.h"
#include "ui/history_combo.h"
#include "ui/password_dialogs.h"
#include "ui/show_msg_dialog.h"
#include "ui/win_utils.h"

namespace sv {

namespace {

QString T(const char* text) { return QString::fromStdString(_(text)); }
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Trims before converting, so host, user, folder and fingerprint lose surrounding spaces; the
// password never goes through this.
std::string S(const QString& s) { return s.trimmed().toStdString(); }

// One black circle per character.
QString Bullets(const std::string& password) {
  // The count is the length of the decoded QString, so "abc" gives three bullets and the real
  // password never appears in the field.
  return QString(QString::fromStdString(password).size(), QChar(0x25CF));
}

// The tooltip doubles as the title of the list editor opened from HistoryMenu; each list keeps at
// most 15 entries.
THistoryCombo* History(const char* name, const char* hint) {
  auto* c = new THistoryCombo;
  c->setObjectName(name);
  c->setEditable(true);
  c->SetMaxItems(15);
  c->setToolTip(T(hint));
  c->setMinimumContentsLength(28);
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return c;
}

QToolButton* ToolButton(const char* name, const char* hint, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton;
  b->setObjectName(name);
  b->setToolTip(T(hint));
  b->setIcon(QApplication::style()->standardIcon(icon));
  return b;
}

QCheckBox* Check(const char* name, const char* text) {
  auto* c = new QCheckBox(T(text));
  c->setObjectName(name);
  return c;
}

QSpinBox* Spin(const char* name, int low, int high) {
  auto* s = new QSpinBox;
  s->setObjectName(name);
  s->setRange(low, high);
  return s;
}

QPushButton* Button(const char* name, const QString& text) {
  auto* b = new QPushButton(text);
  b->setObjectName(name);
  // With auto-default off, focusing a page or proxy button does not make it the default, so Enter
  // still goes to OK.
  b->setAutoDefault(false);
  return b;
}

// Whole hours of the local zone's current offset from UTC.
int LocalOffsetHours() { return static_cast<int>(UtcOffsetAt(std::time(nullptr)) / 3600); }

}  // namespace

TFtpDialog::TFtpDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FtpDialog");
  setWindowTitle(T("FTP connection settings"));
  auto* box = new QVBoxLayout(this);
  // Pages must be added in the order of the pg enum, because setCurrentIndex is called with
  // pgGeneral, pgAdvanced and pgCertificate as indices 0, 1 and 2.
  pcPages = new QStackedWidget;
  pcPages->setObjectName("pcPages");
  box->addWidget(pcPages, 1);

  // ---- General page ------------------------------------------------------------
  auto* general = new QWidget;
  auto* gl = new QVBoxLayout(general);
  gl->setContentsMargins(0, 0, 0, 0);
  auto* account = new QGridLayout;
  cbServer = History("cbServer", "Server name");
  cbServer->lineEdit()->setPlaceholderText(T("Server name"));
  // The spin box accepts 0, but both the editingFinished handler and Collect turn 0 into 21.
  edPort = Spin("edPort", 0, 65535);
  edPort->setValue(21);
  edPort->setToolTip(T("Port"));
  cbUser = History("cbUser", "User name");
  edPassword = new QLineEdit;
  edPassword->setObjectName("edPassword");
  // The field only ever shows bullets for FtpPwd; the real value changes only through btnPassword
  // and EditPassword.
  edPassword->setReadOnly(true);
  edPassword->setToolTip(T("Click button to enter password"));
  btnPassword = ToolButton("btnPassword", "Specify password", QStyle::SP_DialogResetButton);
  cbDir = History("cbDir", "Remote directory");
  btnPlaceholder = ToolButton("btnPlaceholder", "Insert placeholder", QStyle::SP_FileDialogContentsView);
  btnDir = ToolButton("btnDir", "Select remote directory", QStyle::SP_DirOpenIcon);
  account->addWidget(new QLabel(T("Server name:")), 0, 0);
  account->addWidget(cbServer, 0, 1, 1, 3);
  account->addWidget(new QLabel(T("Port:")), 0, 4);
  account->addWidget(edPort, 0, 5);
  account->addWidget(new QLabel(T("User name: ")), 1, 0);
  account->addWidget(cbUser, 1, 1);
  account->addWidget(new QLabel(T("Password:")), 1, 2, Qt::AlignRight);
  auto* pwd_row = new QHBoxLayout;
  pwd_row->addWidget(edPassword, 1);
  pwd_row->addWidget(btnPassword);
  account->addLayout(pwd_row, 1, 3, 1, 3);
  account->addWidget(new QLabel(T("Remote directory:")), 2, 0);
  auto* dir_row = new QHBoxLayout;
  dir_row->addWidget(cbDir, 1);
  dir_row->addWidget(btnPlaceholder);
  dir_row->addWidget(btnDir);
  account->addLayout(dir_row, 2, 1, 1, 5);
  account->setColumnStretch(1, 1);
  account->setColumnStretch(3, 1);
  gl->addLayout(account);

  auto* secure = new QGroupBox(T("Use secure data connection"));
  auto* sl = new QHBoxLayout(secure);
  cbSecure = new QComboBox;
  cbSecure->setObjectName("cbSecure");
  // Each item's index is the secure mode itself (0 to 3); SecureModeChosen stores the index
  // directly in fSecureMode.
  cbSecure->addItems({T("None"), T("If available (explicit)"), T("Require (explicit)"),
                      T("Always (implicit)")});
  btnCert = ToolButton("btnCert", "Server certificate vericfiation", QStyle::SP_DialogApplyButton);
  sl->addWidget(cbSecure, 1);
  sl->addWidget(btnCert);
  gl->addWidget(secure);

  tcOptions = new QTabWidget;
  tcOptions->setObjectName("tcOptions");
  auto* options = new QWidget;
  auto* ol = new QVBoxLayout(options);
  cbPassive = Check("cbPassive", "Use passive mode");
  cbIPv6 = Check("cbIPv6", "Use IPv6");
  cbUtf8 = Check("cbUtf8", "Force UTF-8 encoding");
  for (QCheckBox* c : {cbPassive, cbIPv6, cbUtf8}) ol->addWidget(c);
  ol->addStretch();
  auto* more = new QWidget;
  auto* ml = new QVBoxLayout(more);
  cbHost = Check("cbHost", "Use HOST command");
  cbOpts = Check("cbOpts", "Send OPTS command for UTF-8");
  cbExts = Check("cbExts", "Force EPRT/EPSV for IPv6");
  for (QCheckBox* c : {cbHost, cbOpts, cbExts}) ml->addWidget(c);
  ml->addStretch();
  auto* zone = new QWidget;
  auto* zl = new QVBoxLayout(zone);
  cbTimeOffset = Check("cbTimeOffset", "Add offset to timestamps");
  // Whole hours from -12 to 12; TFtpParams keeps minutes, so Prepare divides by 60 and Collect
  // multiplies by 60.
  edHours = Spin("edHours", -12, 12);
  edHours->setToolTip(T("Number of hours"));
  laHours = new QLabel(T("hour(s)"));
  auto* hours_row = new QHBoxLayout;
  hours_row->addWidget(edHours);
  hours_row->addWidget(laHours);
  hours_row->addStretch();
  zl->addWidget(cbTimeOffset);
  zl->addLayout(hours_row);
  zl->addStretch();
  tcOptions->addTab(options, T("Options"));
  tcOptions->addTab(more, T("More options"));
  tcOptions->addTab(zone, T("Time zone"));
  gl->addWidget(tcOptions);
  btnAdvanced = Button("btnAdvanced", T("Advanced settings"));
  gl->addWidget(btnAdvanced, 0, Qt::AlignRight);
  gl->addStretch();
  pcPages->addWidget(general);

  // ---- Advanced page ---------------------------------------------------------------
  auto* advanced = new QWidget;
  auto* al = new QVBoxLayout(advanced);
  al->setContentsMargins(0, 0, 0, 0);
  auto* names = new QGroupBox(T("Filenames"));
  auto* nl = new QGridLayout(names);
  laCase = new QLabel(T("Change to"));
  cbLower = Check("cbLower", "lower case");
  cbUpper = Check("cbUpper", "UPPER CASE");
  auto* case_row = new QHBoxLayout;
  case_row->addWidget(laCase);
  case_row->addWidget(cbLower);
  case_row->addWidget(cbUpper);
  case_row->addStretch();
  edChars = new QLineEdit;
  edChars->setObjectName("edChars");
  cbQuotes = Check("cbQuotes", "Allow filenames to be enclosed in quotes");
  nl->addLayout(case_row, 0, 0, 1, 2);
  nl->addWidget(new QLabel(T("Use encoding for these characters:")), 1, 0);
  nl->addWidget(edChars, 1, 1);
  nl->addWidget(cbQuotes, 2, 0, 1, 2);
  al->addWidget(names);

  auto* establish = new QGroupBox(T("Establishing the connection"));
  auto* el = new QGridLayout(establish);
  // Time-outs are edited in seconds (1 to 600) and stored in milliseconds.
  edConnTimeout = Spin("edConnTimeout", 1, 600);
  edAttempts = Spin("edAttempts", 1, 10);
  el->addWidget(new QLabel(T("Maximum waiting time to establish the connection:")), 0, 0);
  el->addWidget(edConnTimeout, 0, 1);
  el->addWidget(new QLabel(T("s")), 0, 2);
  el->addWidget(new QLabel(T("Maximum number of attempts to connect to server:")), 1, 0);
  el->addWidget(edAttempts, 1, 1);
  cbProxy = Check("cbProxy", "Use Proxy-Server");
  edProxy = new QLineEdit;
  edProxy->setObjectName("edProxy");
  edProxy->setReadOnly(true);
  btnProxy = Button("btnProxy", T("Proxy settings"));
  auto* proxy_row = new QHBoxLayout;
  proxy_row->addWidget(cbProxy);
  proxy_row->addWidget(edProxy, 1);
  proxy_row->addWidget(btnProxy);
  el->addLayout(proxy_row, 2, 0, 1, 3);
  el->setColumnStretch(0, 1);
  al->addWidget(establish);

  auto* control = new QGroupBox(T("Controlling the connection"));
  auto* cl = new QGridLayout(control);
  edRespTimeout = Spin("edRespTimeout", 1, 600);
  cbKeepAlive = Check("cbKeepAlive", "Send keep-alive command during data transfer");
  cl->addWidget(new QLabel(T("Maximum waiting time for server response:")), 0, 0);
  cl->addWidget(edRespTimeout, 0, 1);
  cl->addWidget(new QLabel(T("s")), 0, 2);
  cl->addWidget(cbKeepAlive, 1, 0, 1, 3);
  cl->setColumnStretch(0, 1);
  al->addWidget(control);
  btnGeneral = Button("btnGeneral", T("General settings"));
  al->addWidget(btnGeneral, 0, Qt::AlignRight);
  al->addStretch();
  pcPages->addWidget(advanced);

  // ---- Certificate page --------------------------------------------------------------
  auto* certificate = new QWidget;
  auto* cel = new QVBoxLayout(certificate);
  cel->setContentsMargins(0, 0, 0, 0);
  auto* integrity = new QGroupBox(T("Server integrity"));
  auto* il = new QGridLayout(integrity);
  auto* shield = new QLabel;
  const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
  shield->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(icon, icon));
  cbVerify = Check("cbVerify", "Verify server certificate");
  rbInteractive = new QRadioButton(T("Interactively by user"));
  rbInteractive->setObjectName("rbInteractive");
  rbCompare = new QRadioButton(T("Automatic comparison of fingerprints"));
  rbCompare->setObjectName("rbCompare");
  // Both radio buttons sit in the same group box and are therefore exclusive; interactive checking
  // is the default until Prepare chooses.
  rbInteractive->setChecked(true);
  edFingerprint = new QLineEdit;
  edFingerprint->setObjectName("edFingerprint");
  // The minimum width is 47 of the wide letter D plus 16 pixels, so a full fingerprint is not
  // clipped.
  edFingerprint->setMinimumWidth(edFingerprint->fontMetrics().horizontalAdvance(QString(47, 'D')) + 16);
  btnPaste = ToolButton("btnPaste", "Insert MD5 fingerprint of server certicate",
                        QStyle::SP_DialogOpenButton);
  btnPaste->setIcon(QIcon::fromTheme("edit-paste"));
  btnPaste->setText(T("Paste"));
  btnPaste->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  il->addWidget(shield, 0, 0, 3, 1, Qt::AlignTop);
  il->addWidget(cbVerify, 0, 1, 1, 3);
  il->addWidget(rbInteractive, 1, 1, 1, 3);
  il->addWidget(rbCompare, 2, 1, 1, 3);
  il->addWidget(new QLabel(T("MD5 fingerprint")), 3, 1);
  il->addWidget(edFingerprint, 3, 2);
  il->addWidget(btnPaste, 3, 3);
  il->setColumnStretch(2, 1);
  cel->addWidget(integrity);
  btnCertGeneral = Button("btnCertGeneral", T("General settings"));
  cel->addWidget(btnCertGeneral, 0, Qt::AlignRight);
  cel->addStretch();
  pcPages->addWidget(certificate);

  // ---- Below the pages -----------------------------------------------------------------
  cbLog = Check("cbLog", "Write communication log to file");
  cbLog->setToolTip(T("This option is only for debugging purposes"));
  box->addWidget(cbLog);
  auto* bottom = new QHBoxLayout;
  btnTest = new QPushButton(T("Test connection"));
  bottom->addWidget(btnTest);
  bottom->addStretch(1);
  auto* buttons = new QDialogButtonBox;
  btnOk = buttons->addButton(T("OK"), QDialogButtonBox::AcceptRole);
  btnCancel = buttons->addButton(T("Cancel"), QDialogButtonBox::RejectRole);
  btnTest->setObjectName("btnTest");
  btnTest->setAutoDefault(false);
  btnOk->setObjectName("btnOk");
  btnCancel->setObjectName("btnCancel");
  btnOk->setDefault(true);
  // accept and reject both go through the done override, so OK is held back by CheckFields.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  bottom->addWidget(buttons);
  box->addLayout(bottom);

  // ---- Reactions ---------------------------------------------------------------------
  connect(btnAdvanced, &QPushButton::clicked, this, [this] { pcPages->setCurrentIndex(pgAdvanced); });
  connect(btnCert, &QToolButton::clicked, this, [this] { pcPages->setCurrentIndex(pgCertificate); });
  connect(btnGeneral, &QPushButton::clicked, this, [this] { pcPages->setCurrentIndex(pgGeneral); });
  connect(btnCertGeneral, &QPushButton::clicked, this, [this] { pcPages->setCurrentIndex(pgGeneral); });
  // Zero is taken as "no port" and replaced with the standard FTP port once editing ends.
  connect(edPort, &QSpinBox::editingFinished, this, [this] {
    if (edPort->value() == 0) edPort->setValue(21);
  });
  // activated fires only on a user choice, not on setCurrentIndex in Prepare, so loading a record
  // never resets the port.
  connect(cbSecure, &QComboBox::activated, this, &TFtpDialog::SecureModeChosen);
  // clicked rather than toggled, so Prepare's setChecked does not overwrite the stored hours with
  // the local offset.
  connect(cbTimeOffset, &QCheckBox::clicked, this, &TFtpDialog::TimeOffsetClicked);
  // Lower and upper case exclude each other, but both may be left unchecked.
  connect(cbLower, &QCheckBox::clicked, this, [this](bool on) {
    if (on) cbUpper->setChecked(false);
  });
  connect(cbUpper, &QCheckBox::clicked, this, [this](bool on) {
    if (on) cbLower->setChecked(false);
  });
  // toggled also fires from Prepare when the state changes; Prepare still calls
  // UpdateVerifyControls itself for the case where it does not.
  connect(cbVerify, &QCheckBox::toggled, this, &TFtpDialog::UpdateVerifyControls);
  connect(rbCompare, &QRadioButton::toggled, this, &TFtpDialog::UpdateVerifyControls);
  connect(btnPaste, &QToolButton::clicked, this, [this] {
    edFingerprint->clear();
    edFingerprint->paste();
  });
  // Ticking the box while the dialog is shown opens the proxy editor at once; cancelling that
  // editor on a record with Mode 0 makes EditProxy untick the box again.
  connect(cbProxy, &QCheckBox::clicked, this, [this](bool on) {
    if (on && isVisible()) EditProxy();
    UpdateProxyControls();
  });
  connect(btnProxy, &QPushButton::clicked, this, &TFtpDialog::EditProxy);
  connect(btnPassword, &QToolButton::clicked, this, &TFtpDialog::EditPassword);
  connect(btnPlaceholder, &QToolButton::clicked, this, &TFtpDialog::InsertPlaceholder);
  connect(btnDir, &QToolButton::clicked, this, &TFtpDialog::BrowseDir);
  connect(btnTest, &QPushButton::clicked, this, &TFtpDialog::TestConnection);
  for (THistoryCombo* c : {cbServer, cbUser, cbDir}) {
    // Replaces the line edits' standard context menu with HistoryMenu for the combo concerned.
    c->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(c->lineEdit(), &QWidget::customContextMenuRequested, this,
            [this, c](const QPoint& at) { HistoryMenu(c, at); });
  }
}

void TFtpDialog::Init(const std::string& AIniName) {
  // Only the first non-empty name is taken; later calls, and calls with an empty name, leave the
  // histories as they are.
  if (!FIniName.empty() || AIniName.empty()) return;
  FIniName = AIniName;
  cbServer->LoadFromIni(Q(FIniName), "FtpServer");
  cbUser->LoadFromIni(Q(FIniName), "Usernames");
  cbDir->LoadFromIni(Q(FIniName), "FtpDirs");
}

void TFtpDialog::Prepare(const TFtpParams& AFtpPar, bool Backup, int APage) {
  backup_ = Backup;
  // An out-of-range page falls back to General, e.g. APage 5 shows pgGeneral.
  pcPages->setCurrentIndex(APage >= pgGeneral && APage <= pgCertificate ? APage : pgGeneral);
  // The Advanced page's way back to General is enabled only when the dialog starts on General;
  // opened on Advanced (APage 1), that button stays disabled.
  btnGeneral->setEnabled(APage == pgGeneral);
  tcOptions->setCurrentIndex(0);
  auto text_or_first = [](THistoryCombo* combo, const std::string& value) {
    // An empty value picks the first history entry; with an empty history the edit text is set to
    // empty.
    if (value.empty() && combo->count() > 0) combo->setCurrentIndex(0);
    else combo->setEditText(Q(value));
  };
  text_or_first(cbServer, AFtpPar.Host);
  text_or_first(cbUser, AFtpPar.Username);
  edPort->setValue(AFtpPar.Port);
  FtpPwd = AFtpPar.Password;
  ShowPassword();
  cbDir->setEditText(Q(AFtpPar.Directory));
  // Clamped to 0 to 3, e.g. 5 gives 3 and -1 gives 0; fSecureMode then lets SecureModeChosen tell
  // a real change from a repeated choice.
  fSecureMode = AFtpPar.SecureMode < 0 ? 0 : AFtpPar.SecureMode > 3 ? 3 : AFtpPar.SecureMode;
  cbSecure->setCurrentIndex(fSecureMode);
  btnCert->setEnabled(fSecureMode > 0);
  cbPassive->setChecked(AFtpPar.Passive);
  cbIPv6->setChecked(AFtpPar.UseIPv6);
  cbUtf8->setChecked(AFtpPar.ForceUtf8);
  cbHost->setChecked(AFtpPar.UseHost);
  cbOpts->setChecked(AFtpPar.UseOpts);
  cbExts->setChecked(AFtpPar.UseExts);
  cbTimeOffset->setChecked(AFtpPar.UseTimeOffset);
  // Minutes are divided into whole hours: 120 gives 2, and 90 gives 1, which Collect writes back
  // as 60.
  edHours->setValue(AFtpPar.TimeOffset / 60);
  edHours->setEnabled(AFtpPar.UseTimeOffset);
  laHours->setEnabled(AFtpPar.UseTimeOffset);
  // Milliseconds become seconds (30000 gives 30); values outside 1 to 600 are clamped by the spin
  // box.
  edConnTimeout->setValue(AFtpPar.ConnTimeout / 1000);
  edRespTimeout->setValue(AFtpPar.ResponseTimeOut / 1000);
  edAttempts->setValue(AFtpPar.ConnAttempts);
  cbKeepAlive->setChecked(AFtpPar.KeepAlive > 0);
  cbLower->setChecked(AFtpPar.CaseMode == tcLower);
  cbUpper->setChecked(AFtpPar.CaseMode == tcUpper);
  edChars->setText(Q(AFtpPar.InvalidChars));
  cbQuotes->setChecked(AFtpPar.Quotes);
  // The full proxy record is kept even when its Mode is 0, so the proxy editor opens with the
  // earlier server and port.
  FProxyPar = AFtpPar.Proxy;
  cbProxy->setChecked(FProxyPar.Mode != 0);
  UpdateProxyControls();
  cbVerify->setChecked(AFtpPar.CertVerify != 0);
  (AFtpPar.CertVerify == 0 || AFtpPar.CertVerify == 1 ? rbInteractive : rbCompare)->setChecked(true);
  edFingerprint->setText(Q(AFtpPar.Fingerprint));
  UpdateVerifyControls();
  cbLog->setChecked(AFtpPar.WriteLog);
  // The placeholder button and the case options exist only for backup tasks; Collect ignores the
  // case boxes otherwise.
  btnPlaceholder->setVisible(Backup);
  laCase->setVisible(Backup);
  cbLower->setVisible(Backup);
  cbUpper->setVisible(Backup);
}

void TFtpDialog::Collect(TFtpParams& AFtpPar) const {
  AFtpPar.Host = S(cbServer->currentText());
  // A port of 0 is stored as 21, in case Collect runs before editingFinished has fired.
  AFtpPar.Port = edPort->value() == 0 ? 21 : edPort->value();
  AFtpPar.Username = S(cbUser->currentText());
  AFtpPar.Password = FtpPwd;
  AFtpPar.Directory = S(cbDir->currentText());
  // Backslashes become slashes, e.g. "backup\daily" is stored as "backup/daily".
  for (char& c : AFtpPar.Directory)
    if (c == '\\') c = '/';
  AFtpPar.SecureMode = fSecureMode;
  AFtpPar.Passive = cbPassive->isChecked();
  AFtpPar.UseIPv6 = cbIPv6->isChecked();
  AFtpPar.ForceUtf8 = cbUtf8->isChecked();
  AFtpPar.UseHost = cbHost->isChecked();
  AFtpPar.UseOpts = cbOpts->isChecked();
  AFtpPar.UseExts = cbExts->isChecked();
  AFtpPar.UseTimeOffset = cbTimeOffset->isChecked();
  AFtpPar.TimeOffset = edHours->value() * 60;
  AFtpPar.ConnTimeout = edConnTimeout->value() * 1000;
  AFtpPar.ConnAttempts = edAttempts->value();
  AFtpPar.ResponseTimeOut = edRespTimeout->value() * 1000;
  AFtpPar.KeepAlive = cbKeepAlive->isChecked() ? 1 : 0;
  // Outside backups the case is always tcNone; if both boxes were checked, upper case would win.
  AFtpPar.CaseMode = !backup_ ? tcNone
                     : cbUpper->isChecked() ? tcUpper
                     : cbLower->isChecked() ? tcLower
                                            : tcNone;
  AFtpPar.InvalidChars = edChars->text().toStdString();
  AFtpPar.Quotes = cbQuotes->isChecked();
  AFtpPar.Proxy = FProxyPar;
  // Unticking the proxy only zeroes Mode; server, port and account stay in the record.
  if (!cbProxy->isChecked()) AFtpPar.Proxy.Mode = 0;
  // Unchecked verification gives 0, interactive 1 and comparison 2.
  AFtpPar.CertVerify = !cbVerify->isChecked() ? 0 : rbInteractive->isChecked() ? 1 : 2;
  AFtpPar.Fingerprint = S(edFingerprint->text());
  AFtpPar.WriteLog = cbLog->isChecked();
}

bool TFtpDialog::Execute(TFtpParams& AFtpPar, bool Backup, int APage) {
  Prepare(AFtpPar, Backup, APage);
  if (exec() != QDialog::Accepted) return false;
  Collect(AFtpPar);
  // What was used goes on top of the histories (saved when freed), also
  // when it was typed and OK pressed without leaving the field.
  for (THistoryCombo* c : {cbServer, cbUser, cbDir}) {
    const QString text = c->currentText().trimmed();
    if (!text.isEmpty()) c->AddItem(text);
    // The trimmed text is put back in the edit so the field shows exactly what was stored.
    c->setEditText(text);
  }
  return true;
}

void TFtpDialog::HistoryMenu(THistoryCombo* combo, const QPoint& at) {
  QMenu menu(this);
  QAction* edit = menu.addAction(T("Edit list ..."));
  menu.addSeparator();
  menu.addAction(T("Cancel"));
  // Choosing Cancel or dismissing the menu both return here; only "Edit list ..." goes on.
  if (menu.exec(combo->lineEdit()->mapToGlobal(at)) != edit) return;
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  if (!EditHistList(ControlBottomLeft(*combo), combo->toolTip(), QString(), items)) return;
  // The typed text is saved before AssignList replaces the items and is set again afterwards, so
  // editing the list does not change the field.
  const QString text = combo->currentText();
  combo->AssignList(items);
  combo->setEditText(text);
}

void TFtpDialog::Message(const std::string& text, bool error) {
  // With MessageHook set, no dialog is shown at all.
  if (MessageHook) MessageHook(text, error);
  else if (error) ErrorDialog(text);
  else InfoDialog(text);
}

bool TFtpDialog::CheckFields() {
  // The server is checked before the user name, and the General page is brought forward so the
  // focused field is visible.
  if (S(cbServer->currentText()).empty()) {
    Message(_("Please specify an FTP server!"), true);
    pcPages->setCurrentIndex(pgGeneral);
    cbServer->setFocus();
    return false;
  }
  if (S(cbUser->currentText()).empty()) {
    Message(_("Please specify a user name!"), true);
    pcPages->setCurrentIndex(pgGeneral);
    cbUser->setFocus();
    return false;
  }
  return true;
}

void TFtpDialog::done(int result) {
  if (result == QDialog::Accepted && !CheckFields()) return;
  QDialog::done(result);
}

void TFtpDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic("sv-task.html#ftp");
    return;
  }
  if (event->key() == Qt::Key_F11) {
    QWidget* w = focusWidget();
    while (w && w->toolTip().isEmpty() && w != this) w = w->parentWidget();
    if (w && !w->toolTip().isEmpty()) InfoDialog(w->toolTip().toStdString());
    return;
  }
  // All other keys, such as Escape, keep QDialog's handling.
  QDialog::keyPressEvent(event);
}

void TFtpDialog::ShowPassword() { edPassword->setText(Bullets(FtpPwd)); }

void TFtpDialog::SecureModeChosen(int index) {
  // The port is changed only when the mode really changes: None gives 21 and implicit gives 990,
  // while the explicit modes keep the current port, so going from implicit to explicit keeps 990.
  if (index != fSecureMode) {
    if (index == 0) edPort->setValue(21);
    else if (index == 3) edPort->setValue(990);
  }
  fSecureMode = index;
  btnCert->setEnabled(index > 0);
}

void TFtpDialog::TimeOffsetClicked() {
  const bool on = cbTimeOffset->isChecked();
  edHours->setEnabled(on);
  laHours->setEnabled(on);
  // The hours are reset to the local offset on every click, also when the box is being unticked.
  edHours->setValue(LocalOffsetHours());
}

void TFtpDialog::UpdateVerifyControls() {
  const bool verify = cbVerify->isChecked();
  rbInteractive->setEnabled(verify);
  rbCompare->setEnabled(verify);
  // The fingerprint field and the paste button are usable only for automatic comparison with
  // verification on.
  const bool compare = verify && rbCompare->isChecked();
  edFingerprint->setEnabled(compare);
  btnPaste->setEnabled(compare);
}

void TFtpDialog::UpdateProxyControls() {
  const bool on = cbProxy->isChecked();
  // Server "gw" with port 8080 shows "gw:8080"; a proxy without a server, or an unticked box,
  // shows an empty field.
  edProxy->setText(on && !FProxyPar.Server.empty()
                       ? Q(FProxyPar.Server + ":" + std::to_string(FProxyPar.Port))
                       : QString());
  edProxy->setEnabled(on);
  btnProxy->setEnabled(on);
}

void TFtpDialog::EditProxy() {
  // The proxy dialog's show-password option is hidden here; on cancel FProxyPar is untouched, and
  // the box then follows its Mode.
  EditFtpProxyParams(FProxyPar, false, this);
  cbProxy->setChecked(FProxyPar.Mode != 0);
  UpdateProxyControls();
}

void TFtpDialog::EditPassword() {
  std::string pwd;
  // Cancelling the password query keeps the old FtpPwd and the bullets.
  if (!QueryNewPassword(ControlBottomRight(*btnPassword), windowTitle(), pwd)) return;
  FtpPwd = pwd;
  ShowPassword();
}

void TFtpDialog::InsertPlaceholder() {
  QMenu menu(this);
  for (std::string_view p : TimePlaceholders) menu.addAction(Q(std::string(p)));
  QAction* chosen = menu.exec(btnPlaceholder->mapToGlobal(btnPlaceholder->rect().bottomRight()));
  if (!chosen) return;
  // The placeholder is appended to the end of the folder text, not inserted at the cursor.
  cbDir->setEditText(cbDir->currentText() + chosen->text());
}

void TFtpDialog::BrowseDir() {
  TFtpDirRequest r;
  r.Host = S(cbServer->currentText());
  r.Username = S(cbUser->currentText());
  // The folder browser needs a server and a user name; the password may be empty.
  if (r.Host.empty() || r.Username.empty()) {
    Message(_("Please specify FTP server and username"), true);
    return;
  }
  r.Password = FtpPwd;
  // The same 0-to-21 rule as in Collect, because edPort may still hold 0.
  r.Port = edPort->value() == 0 ? 21 : edPort->value();
  InitCertInfos(r.CertInfos);
  r.SecureMode = fSecureMode;
  // The log is written only when the log box is ticked, to SvFtp.log in the log folder.
  if (cbLog->isChecked()) r.LogName = AddPathDelimiter(GetLogDir()) + "SvFtp.log";
  r.Passive = cbPassive->isChecked();
  r.Utf8 = cbUtf8->isChecked();
  r.UseIPv6 = cbIPv6->isChecked();
  r.Directory = S(cbDir->currentText());
  std::string chosen;
  if (SelectFtpDirectory(r, chosen, this)) cbDir->setEditText(Q(chosen));
}

bool TFtpDialog::TestConnection() {
  if (!CheckFields()) return false;
  TFtpParams par;
  // Defaults first, then the controls, so fields the dialog does not show take default values
  // rather than the caller's.
  InitFtpParams(par);
  Collect(par);
  // The remote folder is looked at, not created, and a certificate that
  // is not the stored one is put to the user, also for the comparison
  // mode: accepting it is how its fingerprint gets here.
  const std::string dir = par.Directory;
  par.Directory.clear();
  if (par.CertVerify == 2) par.CertVerify = 1;
  std::string accepted;
  const TFtpPasswordPrompt prompt = [this](const std::string& title, const std::string& text,
                                           std::string& password) {
    // The prompt is called from the worker, so the password query is handed to the dialog's thread
    // and its answer returned.
    return OnWindowThread(this, [&] {
      return QueryPassword(kCenterOnMainForm, Q(title), Q(text), password);
    });
  };
  const TConfirmPeerCert confirm = [this, &accepted](const TCerticateInfo& info) {
    const bool yes = OnWindowThread(this, [&] {
      return CertHook ? CertHook(info) : ConfirmServerCertificate(info, this);
    });
    // Only a certificate the user accepts is remembered, and it is copied into the fingerprint
    // field after the work ends.
    if (yes) accepted = info.Fingerprint;
    return yes;
  };
  std::string error, server;
  bool connected = false, secure = false, dir_found = true;
  // An empty folder, or one containing '%', is not looked up; dir_found then stays true and adds
  // no line to the report.
  const bool check_dir = !dir.empty() && dir.find('%') == std::string::npos;
  // connected, server, secure, dir_found and accepted are written inside the work and read only
  // after RunFtpWork returns.
  RunFtpWork([&] {
    std::unique_ptr<TExtFtp> ftp = ConnectToFtpServer(par, prompt, error, confirm);
    if (!ftp) return;
    connected = true;
    server = ftp->ServerName();
    secure = ftp->TlsUse() != tuNoTls;
    // The folder is only changed into and never created; the connection is closed whether or not
    // it exists.
    if (check_dir) dir_found = ftp->ChangeToDir(dir);
    ftp->Disconnect();
  });
  if (!accepted.empty()) edFingerprint->setText(Q(accepted));
  if (!connected) {
    // The connection error text, when there is one, is added on a second line.
    Message(_("Connection to FTP server failed") + (error.empty() ? "" : "\n" + error), true);
    return false;
  }
  std::string text = _("Connection to FTP server established") + ":\n" + server;
  // The TLS line appears only when a secure mode was asked for, saying whether TLS is really in
  // use.
  if (par.SecureMode > 0)
    text += "\n" + (secure ? _("Using secure connection (TLS)")
                           : _("Requested secure connection is not available"));
  if (!dir_found)
    text += "\n" + _("The remote directory does not exist yet; a backup creates it.");
  Message(text, false);
  return true;
}

bool EditFtpParams(TFtpParams& AFtpPar, bool Backup, int APage, QWidget* parent) {
  TFtpDialog dialog(parent);
  // The dialog lives on the stack, so its histories are saved from the settings file loaded here
  // when this function returns.
  dialog.Init(TSuiteGlobals::Current().SettingsFileName);
  return dialog.Execute(AFtpPar, Backup, APage);
}

}  // namespace sv
