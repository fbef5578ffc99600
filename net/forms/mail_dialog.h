// The mail settings of a task (TMailDialog) and the outcome of its test mail
// (TMailTestDialog). The dialog edits a copy of the task's TMailData and
// send mode; the settings check and the test mail are the core's
// (net/mail_test.h).
#pragma once

#include <QDialog>
#include <QString>

#include "net/mail_data.h"
#include "ui/text_input_dialogs.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sv {

class TmMailer;

class TMailDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TMailDialog(QWidget* parent = nullptr);

  // Fills the fields; ATask is the line above them ("Backup task: Docs").
  void Prepare(TmMailer* AMailer, const QString& ATask, const TMailData& AMailDat, TMailMode AMode);
  // The record and send mode as the fields say.
  void Collect(TMailData& AMailDat, TMailMode& AMode) const;
  // Runs the dialog; true on OK (after the settings check passed).
  bool Execute(TmMailer* AMailer, const QString& ATask, TMailData& AMailDat, TMailMode& AMode);
  // The folder of the protocol log of the test mail (with trailing "/").
  QString LogFolder;

  QLabel* laTask;
  QRadioButton *rbAlways, *rbError, *rbNever;
  QComboBox* cbSmtp;
  QSpinBox* edPort;
  QComboBox* cbSecure;
  QComboBox* cbUser;
  QLineEdit* edPassword;
  QPushButton* btnPassword;
  QComboBox *cbSender, *cbReplyTo;
  QListWidget* lbRecipients;
  QPushButton *btnAddRecipient, *btnEditRecipient, *btnRemoveRecipient;
  QRadioButton *rbLogAlways, *rbLogError, *rbLogNever;
  QComboBox* cbZip;
  QComboBox* cbSubject;
  QListWidget* lbAttachments;
  QPushButton *btnAddAttachment, *btnRemoveAttachment;
  QPushButton* btnTest;

  // OK closes the dialog only when the settings check passes.
  void done(int result) override;

 private:
  bool CheckSettings();
  void AddRecipientItem(const TRecipient& r);
  void SecurityChanged(int index);
  void TestMail();
  TmMailer* mailer_ = nullptr;
  std::string password_;
  std::string zip_password_;
  int last_security_ = 0;
};

// Shows the mail settings of a task; true on OK.
bool EditMailSettings(TmMailer* AMailer, const QString& ATask, TMailData& AMailDat, TMailMode& AMode,
                      QWidget* parent = nullptr);

class TMailTestDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TMailTestDialog(QWidget* parent = nullptr);
  // The text, an icon by `error`, and the protocol log for its buttons.
  void Prepare(const QString& ACaption, const QString& ALogFile, bool error);

  QLabel* imgIcon;
  QLabel* laText;
  QGroupBox* gbLog;
  QPushButton *btnShow, *btnDelete, *btnOk;

 private:
  QString log_file_;
};

// Shows the outcome of a test mail, modal; true.
bool ShowMailDeliveryStatus(const QString& ACaption, const QString& ALogFile, bool error,
                            QWidget* parent = nullptr);

}  // namespace sv
