// The mail settings dialog: what it shows is what it gives back, the
// recipient marks as check states, the port that follows the security
// choice, and OK refused while the settings are incomplete.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "net/forms/mail_dialog.h"

namespace sv {
namespace {

// Every field gets a value other than its default, so a round trip that drops a field fails the
// equality check; the recipients carry no mark, '#' and '*' as prefixes.
TMailData Sample() {
  TMailData d;
  d.SMTP = "smtp.example.org";
  d.Port = 587;
  d.SecureMode = stRequired;
  d.Username = "anna";
  d.Password = "pw 1";
  d.Sender = "Anna";
  d.ReplyTo = "anna@example.org";
  d.Recipients = "a@x.org,#b@x.org,*c@x.org";
  d.Subject = "%taskname%";
  d.LogMode = mmError;
  d.ZipMode = zmEncrypt;
  d.CryptKey = "zip";
  d.Attachments = "/tmp/a.txt,\"/tmp/with blank.txt\"";
  return d;
}

// Prepare followed by Collect with no edits must give back the same record and mode, with the
// recipient prefixes shown as check states in between.
TEST(MailDialogTest, FieldsRoundTripWithMarks) {
  TMailDialog dialog;
  dialog.Prepare(nullptr, "Backup task: Docs", Sample(), mmError);
  ASSERT_EQ(dialog.lbRecipients->count(), 3);
  EXPECT_EQ(dialog.lbRecipients->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(dialog.lbRecipients->item(1)->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(dialog.lbRecipients->item(2)->checkState(), Qt::Unchecked);
  // The quoted path with a blank in it counts as one attachment, so the two entries give two list
  // items.
  EXPECT_EQ(dialog.lbAttachments->count(), 2);
  EXPECT_TRUE(dialog.rbError->isChecked());
  TMailData back;
  TMailMode mode = mmNone;
  dialog.Collect(back, mode);
  // Equality with Sample() shows the check states are turned back into the same prefixes and the
  // attachment quotes are restored.
  EXPECT_EQ(back, Sample());
  EXPECT_EQ(mode, mmError);
}

// The custom port 2525 is not kept: choosing implicit security gives 465, and going back to none
// gives 25.
TEST(MailDialogTest, SecurityChoiceSetsThePort) {
  TMailDialog dialog;
  TMailData d = Sample();
  d.SecureMode = stNone;
  d.Port = 2525;
  dialog.Prepare(nullptr, "Backup task: Docs", d, mmAlways);
  dialog.cbSecure->setCurrentIndex(stImplicit);
  // setCurrentIndex does not emit activated in Qt, so the signal is raised by hand to reach the
  // dialog's handler.
  emit dialog.cbSecure->activated(stImplicit);
  EXPECT_EQ(dialog.edPort->value(), 465);
  dialog.cbSecure->setCurrentIndex(stNone);
  emit dialog.cbSecure->activated(stNone);
  EXPECT_EQ(dialog.edPort->value(), 25);
}

TEST(MailDialogTest, OkIsRefusedWithoutServer) {
  TMailDialog dialog;
  TMailData d = Sample();
  d.SMTP.clear();
  dialog.Prepare(nullptr, "Backup task: Docs", d, mmAlways);
  dialog.show();
  // The error message box that OK raises is closed at once.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QMessageBox") && w->isVisible()) static_cast<QDialog*>(w)->reject();
  });
  // done(Accepted) is called directly; the dialog staying visible shows the completeness check
  // runs on that path.
  dialog.done(QDialog::Accepted);
  EXPECT_TRUE(dialog.isVisible()) << "OK must not close an incomplete dialog";
  dialog.cbSmtp->setEditText("smtp.example.org");
  dialog.done(QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace sv
