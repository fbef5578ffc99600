/*
 * Builds and drives the mail settings dialog of a task, and the dialog that reports the outcome of
 * a test mail. Prepare copies a TMailData record and send mode into the widgets, the user edits
 * them, and Collect reads them back. Execute ties the two around exec(), so the caller's record
 * changes only on OK. The two passwords live in members rather than in widgets, so Prepare must
 * run before Collect, or the record gets empty passwords. OK and Test both run the core's settings
 * check on a freshly collected record, and Test hands the result of SendTestMail to
 * TMailTestDialog.
 */
#include "net/forms/mail_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdio>

#include "foundation/format.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "net/mail_test.h"
#include "net/mailer.h"

namespace sv {

namespace {

// T wraps the translation call _() for Qt widgets. S trims surrounding white space, so a field
// holding only spaces gives an empty string to the settings check.
QString T(const char* text) { return QString::fromStdString(_(text)); }
std::string S(const QString& text) { return text.trimmed().toStdString(); }

// One black circle per character.
QString Bullets(const std::string& password) {
  // QString::size counts UTF-16 units, so a password of two accented letters (four UTF-8 bytes)
  // shows two bullets, not four; the real text is never put into a widget.
  return QString(QString::fromStdString(password).size(), QChar(0x25CF));
}

// autoDefault is off, so pressing Enter in a field goes to the dialog's default button instead of
// whichever of these buttons last had focus.
QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

// Editable combo boxes serve as text fields; a minimum contents length of 24 characters keeps them
// from shrinking to their empty item list.
QComboBox* EditCombo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(true);
  c->setMinimumContentsLength(24);
  return c;
}

// Tied to the mailer's own limit, so the dialog never lists more attachments than
// kMaxMailAttachments.
constexpr int kMaxAttachments = kMaxMailAttachments;

}  // namespace

// Adds four group boxes to the base class's vertical layout, then the Test button, then the
// OK/Cancel row from AddButtonRow, so that row ends up at the bottom; the handlers are connected
// last, once every widget exists.
TMailDialog::TMailDialog(QWidget* parent) : TOkCancelDialog(parent) {
  setWindowTitle(T("Mail settings"));
  auto* box = static_cast<QVBoxLayout*>(layout());
  laTask = new QLabel(this);
  laTask->setObjectName("laTask");
  QFont bold = laTask->font();
  bold.setBold(true);
  laTask->setFont(bold);
  box->addWidget(laTask);

  // When to send.
  auto* gbMode = new QGroupBox(T("Send mail"), this);
  gbMode->setObjectName("gbMailMode");
  auto* modes = new QHBoxLayout(gbMode);
  rbAlways = new QRadioButton(T("As specified in list of recipients"), gbMode);
  rbError = new QRadioButton(T("Only on errors"), gbMode);
  rbNever = new QRadioButton(T("Never"), gbMode);
  rbAlways->setObjectName("rbAlways");
  rbError->setObjectName("rbError");
  rbNever->setObjectName("rbNever");
  for (QRadioButton* r : {rbAlways, rbError, rbNever}) modes->addWidget(r);
  modes->addStretch();
  box->addWidget(gbMode);

  // Server.
  auto* gbServer = new QGroupBox(T("SMTP server"), this);
  auto* server = new QFormLayout(gbServer);
  cbSmtp = EditCombo(gbServer, "cbSmtp");
  edPort = new QSpinBox(gbServer);
  edPort->setObjectName("edPort");
  // Covers the whole TCP port range; SecurityChanged overwrites the value whenever the user picks
  // another security mode.
  edPort->setRange(1, 65535);
  cbSecure = new QComboBox(gbServer);
  cbSecure->setObjectName("cbSecure");
  // The item order is the order of TSecTransfer: Prepare, Collect and SecurityChanged cast between
  // the index and the enum without a table, so the list and the enum must change together.
  cbSecure->addItems({T("None"), T("If available (explicit)"), T("Require (explicit)"), T("Always (implicit)")});
  auto* port_row = new QHBoxLayout;
  port_row->addWidget(cbSmtp, 1);
  port_row->addWidget(new QLabel(T("Port:"), gbServer));
  port_row->addWidget(edPort);
  server->addRow(T("Server:"), port_row);
  server->addRow(T("Security:"), cbSecure);
  cbUser = EditCombo(gbServer, "cbUser");
  server->addRow(T("User name:"), cbUser);
  edPassword = new QLineEdit(gbServer);
  edPassword->setObjectName("edPassword");
  // Read-only, because the field only shows bullets; the password itself is kept in password_ and
  // changed through btnPassword.
  edPassword->setReadOnly(true);
  btnPassword = Button(gbServer, "btnPassword", T("Change ..."));
  auto* pwd_row = new QHBoxLayout;
  pwd_row->addWidget(edPassword, 1);
  pwd_row->addWidget(btnPassword);
  server->addRow(T("Password:"), pwd_row);
  box->addWidget(gbServer);

  // Addresses.
  auto* gbAddr = new QGroupBox(T("Addresses"), this);
  auto* addr = new QFormLayout(gbAddr);
  cbSender = EditCombo(gbAddr, "cbSender");
  cbReplyTo = EditCombo(gbAddr, "cbReplyTo");
  addr->addRow(T("Sender:"), cbSender);
  addr->addRow(T("Reply to:"), cbReplyTo);
  lbRecipients = new QListWidget(gbAddr);
  lbRecipients->setObjectName("lbRecipients");
  lbRecipients->setMinimumHeight(80);
  btnAddRecipient = Button(gbAddr, "btnAddRecipient", T("Add"));
  btnEditRecipient = Button(gbAddr, "btnEditRecipient", T("Edit"));
  btnRemoveRecipient = Button(gbAddr, "btnRemoveRecipient", T("Remove"));
  auto* rcpt_buttons = new QVBoxLayout;
  for (QPushButton* b : {btnAddRecipient, btnEditRecipient, btnRemoveRecipient}) rcpt_buttons->addWidget(b);
  rcpt_buttons->addStretch();
  auto* rcpt_row = new QHBoxLayout;
  rcpt_row->addWidget(lbRecipients, 1);
  rcpt_row->addLayout(rcpt_buttons);
  addr->addRow(T("Recipients:"), rcpt_row);
  // Explains the tri-state check boxes that AddRecipientItem and Collect map to and from the send
  // marks of each recipient.
  auto* hint = new QLabel(T("Checked: every report - grayed: only on errors - unchecked: none"), gbAddr);
  hint->setWordWrap(true);
  addr->addRow(QString(), hint);
  box->addWidget(gbAddr);

  // Content.
  auto* gbContent = new QGroupBox(T("Message"), this);
  auto* content = new QFormLayout(gbContent);
  cbSubject = EditCombo(gbContent, "cbSubject");
  content->addRow(T("Subject:"), cbSubject);
  auto* log_row = new QHBoxLayout;
  rbLogAlways = new QRadioButton(T("Always"), gbContent);
  rbLogError = new QRadioButton(T("Only on errors"), gbContent);
  rbLogNever = new QRadioButton(T("Never"), gbContent);
  rbLogAlways->setObjectName("rbLogAlways");
  rbLogError->setObjectName("rbLogError");
  rbLogNever->setObjectName("rbLogNever");
  // The button group gives one buttonClicked signal for the three log buttons; its handler enables
  // the zip choice only while a log is attached.
  auto* log_group = new QButtonGroup(this);
  for (QRadioButton* r : {rbLogAlways, rbLogError, rbLogNever}) {
    log_group->addButton(r);
    log_row->addWidget(r);
  }
  log_row->addStretch();
  content->addRow(T("Attach log:"), log_row);
  cbZip = new QComboBox(gbContent);
  cbZip->setObjectName("cbZip");
  cbZip->addItems({T("No"), T("Plain text"), T("Encrypted")});
  content->addRow(T("As zip file:"), cbZip);
  lbAttachments = new QListWidget(gbContent);
  lbAttachments->setObjectName("lbAttachments");
  // Several attachments can be selected at once, so one Remove deletes them all.
  lbAttachments->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbAttachments->setMinimumHeight(60);
  btnAddAttachment = Button(gbContent, "btnAddAttachment", T("Add ..."));
  btnRemoveAttachment = Button(gbContent, "btnRemoveAttachment", T("Remove"));
  auto* att_buttons = new QVBoxLayout;
  att_buttons->addWidget(btnAddAttachment);
  att_buttons->addWidget(btnRemoveAttachment);
  att_buttons->addStretch();
  auto* att_row = new QHBoxLayout;
  att_row->addWidget(lbAttachments, 1);
  att_row->addLayout(att_buttons);
  content->addRow(T("Attachments:"), att_row);
  box->addWidget(gbContent);

  btnTest = Button(this, "btnTest", T("Test"));
  btnTest->setToolTip(T("Send mail to check settings"));
  box->addWidget(btnTest, 0, Qt::AlignLeft);
  AddButtonRow();

  // activated fires only on a user choice, including reselecting the same item, so the
  // setCurrentIndex in Prepare does not reset the loaded port.
  connect(cbSecure, qOverload<int>(&QComboBox::activated), this, &TMailDialog::SecurityChanged);
  connect(log_group, &QButtonGroup::buttonClicked, this, [this] { cbZip->setEnabled(!rbLogNever->isChecked()); });
  connect(cbZip, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    // Only a user choice of encryption on a shown dialog asks for a key. A cancelled or empty
    // entry keeps an earlier key; with no earlier key the choice falls back to zmYes, so the
    // fields never say encrypted without a key.
    if (index != zmEncrypt || !isVisible()) return;
    bool ok = false;
    const QString key = QInputDialog::getText(this, T("File encryption"), T("Password:"), QLineEdit::Password,
                                              QString(), &ok);
    if (ok && !key.isEmpty()) zip_password_ = key.toStdString();
    else if (zip_password_.empty()) cbZip->setCurrentIndex(zmYes);
  });
  connect(btnPassword, &QPushButton::clicked, this, [this] {
    bool ok = false;
    // Cancel keeps the stored password; OK with an empty entry clears it, and the field then shows
    // no bullets.
    const QString pwd =
        QInputDialog::getText(this, windowTitle(), T("Password:"), QLineEdit::Password, QString(), &ok);
    if (!ok) return;
    password_ = pwd.toStdString();
    edPassword->setText(Bullets(password_));
  });
  connect(btnAddRecipient, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const QString text = QInputDialog::getText(this, T("New mail recipient"), T("Address:"), QLineEdit::Normal,
                                               QString(), &ok).trimmed();
    if (!ok || text.isEmpty()) return;
    if (!lbRecipients->findItems(text, Qt::MatchFixedString).isEmpty()) return;
    AddRecipientItem({text.toStdString(), rmAlways});
    lbRecipients->setCurrentRow(lbRecipients->count() - 1);
  });
  // Shared by the Edit button and a double click. Only the address text changes; the check state,
  // and with it the send mark, stays as it was.
  auto edit_recipient = [this] {
    QListWidgetItem* item = lbRecipients->currentItem();
    if (!item) return;
    bool ok = false;
    const QString text = QInputDialog::getText(this, T("Edit mail recipient"), T("Address:"), QLineEdit::Normal,
                                               item->text(), &ok).trimmed();
    if (ok && !text.isEmpty()) item->setText(text);
  };
  connect(btnEditRecipient, &QPushButton::clicked, this, edit_recipient);
  connect(lbRecipients, &QListWidget::itemDoubleClicked, this, edit_recipient);
  connect(btnRemoveRecipient, &QPushButton::clicked, this, [this] {
    const int row = lbRecipients->currentRow();
    if (row < 0) return;
    const QString question = QString::fromStdString(
        Format(_("Remove recipient:\r\n%s\r\nfrom list?"), {lbRecipients->item(row)->text().toStdString()}));
    if (QMessageBox::question(this, windowTitle(), question) != QMessageBox::Yes) return;
    // takeItem only detaches the item, so it is deleted here. The selection then moves to the row
    // that took its place or to the new last row: removing row 2 of 3 selects row 1, and removing
    // the only row gives -1, i.e. no selection.
    delete lbRecipients->takeItem(row);
    lbRecipients->setCurrentRow(std::min(row, lbRecipients->count() - 1));
  });
  connect(btnAddAttachment, &QPushButton::clicked, this, [this] {
    // The limit is checked before the file dialog opens and again for each chosen file: with one
    // free place, choosing three files adds only the first, and the rest are dropped without a
    // message.
    if (lbAttachments->count() >= kMaxAttachments) {
      QMessageBox::warning(this, windowTitle(),
                           QString::fromStdString(Format(_("The maximum number of attachments is %u!"),
                                                         {kMaxAttachments})));
      return;
    }
    const QStringList files = QFileDialog::getOpenFileNames(this, T("Select files to be attached"), QString(),
                                                            T("All files") + " (*)");
    for (const QString& f : files)
      if (lbAttachments->count() < kMaxAttachments) lbAttachments->addItem(f);
  });
  connect(btnRemoveAttachment, &QPushButton::clicked, this, [this] {
    const auto selected = lbAttachments->selectedItems();
    if (selected.isEmpty()) return;
    if (QMessageBox::question(this, windowTitle(), T("Remove selected attachments?")) != QMessageBox::Yes) return;
    // Deleting a QListWidgetItem removes it from its list, so no takeItem is needed here.
    for (QListWidgetItem* item : selected) delete item;
  });
  connect(btnTest, &QPushButton::clicked, this, &TMailDialog::TestMail);
}

// Maps a recipient's mark to the tri-state check box: rmAlways is checked, rmOnError is partly
// checked, and any other mark is unchecked; Collect maps the states back. The flags also let the
// address be edited in place.
void TMailDialog::AddRecipientItem(const TRecipient& r) {
  auto* item = new QListWidgetItem(QString::fromStdString(r.Address), lbRecipients);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate | Qt::ItemIsEditable);
  item->setCheckState(r.Mark == rmAlways ? Qt::Checked : r.Mark == rmOnError ? Qt::PartiallyChecked : Qt::Unchecked);
}

// Returns early when the mode did not change, so a port typed by hand survives reselecting the
// same security item. Otherwise the port becomes PortForSecurity's value for the new mode.
void TMailDialog::SecurityChanged(int index) {
  if (index == last_security_) return;
  last_security_ = index;
  edPort->setValue(PortForSecurity(static_cast<TSecTransfer>(index)));
}

// last_security_ is set to the loaded mode, so the record's port stays until the user picks
// another security mode. The account password and the zip key are kept in members, not in widgets.
void TMailDialog::Prepare(TmMailer* AMailer, const QString& ATask, const TMailData& d, TMailMode AMode) {
  mailer_ = AMailer;
  laTask->setText(ATask);
  (AMode == mmAlways ? rbAlways : AMode == mmError ? rbError : rbNever)->setChecked(true);
  cbSmtp->setEditText(QString::fromStdString(d.SMTP));
  edPort->setValue(d.Port);
  cbSecure->setCurrentIndex(static_cast<int>(d.SecureMode));
  last_security_ = static_cast<int>(d.SecureMode);
  cbUser->setEditText(QString::fromStdString(d.Username));
  password_ = d.Password;
  edPassword->setText(Bullets(password_));
  cbSender->setEditText(QString::fromStdString(d.Sender));
  cbReplyTo->setEditText(QString::fromStdString(d.ReplyTo));
  lbRecipients->clear();
  for (const TRecipient& r : ParseRecipients(d.Recipients)) AddRecipientItem(r);
  (d.LogMode == mmAlways ? rbLogAlways : d.LogMode == mmError ? rbLogError : rbLogNever)->setChecked(true);
  cbZip->setCurrentIndex(static_cast<int>(d.ZipMode));
  // The zip choice is disabled when no log is attached, matching the handler of the log button
  // group.
  cbZip->setEnabled(d.LogMode != mmNone);
  zip_password_ = d.CryptKey;
  cbSubject->setEditText(QString::fromStdString(d.Subject));
  lbAttachments->clear();
  // The stored comma text is turned into lines; each line loses its CR and blanks, and empty lines
  // are skipped, so either line-end style gives the same list.
  for (const QString& line : QString::fromStdString(CommaTextToLines(d.Attachments)).split('\n')) {
    const QString item = QString(line).remove('\r').trimmed();
    if (!item.isEmpty()) lbAttachments->addItem(item);
  }
}

void TMailDialog::Collect(TMailData& d, TMailMode& AMode) const {
  // Any state other than the two checked send buttons counts as mmNone, and the same holds for the
  // log mode below.
  AMode = rbAlways->isChecked() ? mmAlways : rbError->isChecked() ? mmError : mmNone;
  // The text fields are trimmed through S, while the subject below is taken exactly as typed.
  d.SMTP = S(cbSmtp->currentText());
  d.Port = edPort->value();
  d.Username = S(cbUser->currentText());
  d.Password = password_;
  d.Sender = S(cbSender->currentText());
  d.ReplyTo = S(cbReplyTo->currentText());
  std::vector<TRecipient> list;
  for (int i = 0; i < lbRecipients->count(); ++i) {
    const QListWidgetItem* item = lbRecipients->item(i);
    const Qt::CheckState s = item->checkState();
    list.push_back({S(item->text()), s == Qt::Checked ? rmAlways : s == Qt::PartiallyChecked ? rmOnError : rmNever});
  }
  d.Recipients = JoinRecipients(list);
  d.SecureMode = static_cast<TSecTransfer>(cbSecure->currentIndex());
  d.LogMode = rbLogAlways->isChecked() ? mmAlways : rbLogError->isChecked() ? mmError : mmNone;
  d.ZipMode = static_cast<TZipMode>(cbZip->currentIndex());
  // The key is stored only with zmEncrypt, so switching the zip choice away from encryption drops
  // it from the record.
  d.CryptKey = d.ZipMode == zmEncrypt ? zip_password_ : std::string();
  d.Subject = cbSubject->currentText().toStdString();
  std::string lines;
  // Each attachment ends with a newline before LinesToCommaText turns the lines into the stored
  // comma text.
  for (int i = 0; i < lbAttachments->count(); ++i) lines += lbAttachments->item(i)->text().toStdString() + "\n";
  d.Attachments = LinesToCommaText(lines);
}

// Checks a collected copy, so the fields themselves stay untouched. On failure it shows the core's
// message and moves focus to the field the core names. For recipients it clicks Add, which opens
// the address prompt directly; any other field puts focus on Reply to.
bool TMailDialog::CheckSettings() {
  TMailData d;
  TMailMode mode;
  Collect(d, mode);
  std::string message;
  const TMailField field = CheckMailSettings(d, message);
  if (field == TMailField::None) return true;
  QMessageBox::critical(this, windowTitle(), QString::fromStdString(message));
  switch (field) {
    case TMailField::Server: cbSmtp->setFocus(); break;
    case TMailField::User: cbUser->setFocus(); break;
    case TMailField::Recipients: btnAddRecipient->click(); break;
    default: cbReplyTo->setFocus(); break;
  }
  return false;
}

void TMailDialog::done(int result) {
  // Only OK is checked; Cancel and closing the window always close the dialog.
  if (result == QDialog::Accepted && !CheckSettings()) return;
  QDialog::done(result);
}

void TMailDialog::TestMail() {
  // Without a mailer from Prepare, Test does nothing. The dialog is disabled and the wait cursor
  // shown while SendTestMail runs within this call, so the fields take no input during the send.
  if (!mailer_ || !CheckSettings()) return;
  TMailData d;
  TMailMode mode;
  Collect(d, mode);
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string text;
  const bool ok = SendTestMail(*mailer_, d, LogFolder.toStdString(), text);
  QApplication::restoreOverrideCursor();
  setEnabled(true);
  // The log is always SvSmtp.log directly inside LogFolder, which must end with a separator. A
  // failed send shows the error icon.
  ShowMailDeliveryStatus(QString::fromStdString(text), LogFolder + "SvSmtp.log", !ok, this);
}

bool TMailDialog::Execute(TmMailer* AMailer, const QString& ATask, TMailData& AMailDat, TMailMode& AMode) {
  Prepare(AMailer, ATask, AMailDat, AMode);
  // Collect runs only on OK, so a cancelled dialog leaves the caller's record and mode unchanged.
  if (exec() != QDialog::Accepted) return false;
  Collect(AMailDat, AMode);
  return true;
}

bool EditMailSettings(TmMailer* AMailer, const QString& ATask, TMailData& AMailDat, TMailMode& AMode,
                      QWidget* parent) {
  TMailDialog dialog(parent);
  return dialog.Execute(AMailer, ATask, AMailDat, AMode);
}

// The text is selectable, so an error message can be copied. Show reads the whole log as UTF-8
// into the detailed text of a message box and does nothing when the file cannot be opened. Delete
// asks first and does nothing when the file does not exist.
TMailTestDialog::TMailTestDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T("Mail delivery status"));
  auto* box = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  imgIcon = new QLabel(this);
  imgIcon->setObjectName("imgIcon");
  laText = new QLabel(this);
  laText->setObjectName("laText");
  laText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  top->addWidget(imgIcon, 0, Qt::AlignTop);
  top->addWidget(laText, 1);
  box->addLayout(top);
  gbLog = new QGroupBox(T("SMTP communication log"), this);
  auto* log_row = new QHBoxLayout(gbLog);
  btnShow = Button(gbLog, "btnShow", T("Show"));
  btnDelete = Button(gbLog, "btnDelete", T("Delete"));
  log_row->addWidget(btnShow);
  log_row->addWidget(btnDelete);
  log_row->addStretch();
  box->addWidget(gbLog);
  btnOk = Button(this, "btnOk", T("OK"));
  btnOk->setDefault(true);
  box->addWidget(btnOk, 0, Qt::AlignRight);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnShow, &QPushButton::clicked, this, [this] {
    QFile f(log_file_);
    if (!f.open(QIODevice::ReadOnly)) return;
    QMessageBox viewer(QMessageBox::NoIcon, T("SMTP communication log"), log_file_, QMessageBox::Ok, this);
    viewer.setDetailedText(QString::fromUtf8(f.readAll()));
    viewer.exec();
  });
  connect(btnDelete, &QPushButton::clicked, this, [this] {
    if (!QFileInfo::exists(log_file_)) return;
    const QString question = QString::fromStdString(Format(_("Delete log file \"%s\"?"), {log_file_.toStdString()}));
    if (QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes) QFile::remove(log_file_);
  });
}

void TMailTestDialog::Prepare(const QString& ACaption, const QString& ALogFile, bool error) {
  log_file_ = ALogFile;
  QString text = ACaption;
  // CRLF pairs become LF so the label shows single line breaks. The icon is sized from the style's
  // message-box metric, and adjustSize fits the dialog to the new text.
  text.replace("\r\n", "\n");
  laText->setText(text);
  const QIcon icon = style()->standardIcon(error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation);
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  imgIcon->setPixmap(icon.pixmap(size, size));
  adjustSize();
}

// Always returns true; the dialog's own result is not used.
bool ShowMailDeliveryStatus(const QString& ACaption, const QString& ALogFile, bool error, QWidget* parent) {
  TMailTestDialog dialog(parent);
  dialog.Prepare(ACaption, ALogFile, error);
  dialog.exec();
  return true;
}

}  // namespace sv
