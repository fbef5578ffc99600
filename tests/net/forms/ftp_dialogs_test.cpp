// The FTP settings, proxy and certificate dialogs: what they show is what
// they give back (a table of records, OK and Cancel), the rules between
// their controls, and OK refused while the settings are incomplete.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "foundation/date_time.h"
#include "net/forms/ftp_cert_dialog.h"
#include "net/forms/ftp_proxy_dialog.h"
#include "net/forms/ftp_settings_dialog.h"
#include "foundation/mem_ini_file.h"
#include "tests/support/test_support.h"
#include "ui/history_combo.h"
#include "ui/indicators.h"

namespace sv {
namespace {

// A record with nearly every field set, so that a round trip through the dialog would show a lost
// or changed field.
TFtpParams Sample() {
  TFtpParams p;
  InitFtpParams(p);
  p.Host = "ftp.example.org";
  p.Username = "anna";
  p.Password = "pw ä 1";
  p.Directory = "/backup/%date%";
  p.Port = 2121;
  p.SecureMode = 2;
  p.Passive = false;
  p.UseIPv6 = true;
  p.ForceUtf8 = true;
  p.UseHost = true;
  p.UseOpts = true;
  p.UseExts = true;
  p.UseTimeOffset = true;
  p.TimeOffset = 120;
  p.ConnTimeout = 30000;
  p.ConnAttempts = 3;
  p.ResponseTimeOut = 90000;
  p.KeepAlive = 1;
  p.CaseMode = tcUpper;
  p.InvalidChars = ": *";
  p.Quotes = true;
  // The field order is host, user, password, port and mode; mode 4 means the proxy is in use.
  p.Proxy = {"proxy.example.org", "proxyuser", "proxypw", 3128, 4};
  p.CertVerify = 2;
  p.Fingerprint = "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF";
  p.WriteLog = true;
  return p;
}

// Runs the dialog on `par`; `act` sees it shown and ends it.
bool RunDialog(TFtpDialog& dialog, TFtpParams& par, bool backup,
               const std::function<void(TFtpDialog&)>& act) {
  // The zero-delay timer runs once Execute's event loop is running, so act sees the dialog shown.
  // act must end the dialog with OK or Cancel, or Execute does not return.
  QTimer::singleShot(0, [&] { act(dialog); });
  return dialog.Execute(par, backup, TFtpDialog::pgGeneral);
}

// For each row, OK after the edit must give back the input with exactly the changes that expect
// makes. Cancel after the same edits, plus a changed server, must return false and leave the
// record as it was. For example, an offset of 330 comes back as 300, the multiple of 60 below it.
// A tool record (backup false) loses its case mode, and switching the proxy off only zeroes Mode.
TEST(FtpDialogTest, RecordsComeBackAsTheDialogShowsThem) {
  struct Case {
    const char* name;
    TFtpParams in;
    bool backup;
    std::function<void(TFtpDialog&)> edit;  // before OK
    std::function<void(TFtpParams&)> expect;  // `in` changed to what OK gives
  } cases[] = {
      {"unchanged backup record", Sample(), true, [](TFtpDialog&) {}, [](TFtpParams&) {}},
      {"tool record loses the case mode", Sample(), false, [](TFtpDialog&) {},
       [](TFtpParams& p) { p.CaseMode = tcNone; }},
      {"offset in whole hours",
       [] { TFtpParams p = Sample(); p.TimeOffset = 330; return p; }(), true,
       [](TFtpDialog&) {}, [](TFtpParams& p) { p.TimeOffset = 300; }},
      {"proxy off keeps its data",
       Sample(), true, [](TFtpDialog& d) { d.cbProxy->setChecked(false); },
       [](TFtpParams& p) { p.Proxy.Mode = 0; }},
      {"backslashes become slashes", Sample(), true,
       [](TFtpDialog& d) { d.cbDir->setEditText("\\data\\photos 2020\\"); },
       [](TFtpParams& p) { p.Directory = "/data/photos 2020/"; }},
      {"interactive verification", Sample(), true,
       [](TFtpDialog& d) { d.rbInteractive->setChecked(true); },
       [](TFtpParams& p) { p.CertVerify = 1; }},
      {"no verification", Sample(), true, [](TFtpDialog& d) { d.cbVerify->setChecked(false); },
       [](TFtpParams& p) { p.CertVerify = 0; }},
      {"lower case", Sample(), true, [](TFtpDialog& d) { d.cbLower->click(); },
       [](TFtpParams& p) { p.CaseMode = tcLower; }},
      {"defaults", [] { TFtpParams p; InitFtpParams(p); p.Host = "h"; p.Username = "u";
                        p.TimeOffset = 0; return p; }(),
       true, [](TFtpDialog&) {}, [](TFtpParams&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFtpDialog dialog;
    TFtpParams par = c.in;
    // The edit is applied before OK, inside the running dialog.
    ASSERT_TRUE(RunDialog(dialog, par, c.backup, [&](TFtpDialog& d) {
      c.edit(d);
      d.btnOk->click();
    }));
    TFtpParams expected = c.in;
    c.expect(expected);
    EXPECT_EQ(par, expected);

    // Cancel after the same edits leaves the record alone.
    TFtpDialog again;
    TFtpParams kept = c.in;
    EXPECT_FALSE(RunDialog(again, kept, c.backup, [&](TFtpDialog& d) {
      c.edit(d);
      // The server text is changed too, so Cancel is tested against a real difference.
      d.cbServer->setEditText("other.example.org");
      d.btnCancel->click();
    }));
    EXPECT_EQ(kept, c.in);
  }
}

// Prepare fills the controls without running the dialog. activated is emitted by hand because
// setCurrentIndex does not emit it in Qt. Index 3 sets port 990 and enables the certificate
// button, index 1 keeps 990, and index 0 gives 21 and disables the button.
TEST(FtpDialogTest, SecureModeChoiceSetsThePort) {
  TFtpDialog dialog;
  TFtpParams p = Sample();
  p.SecureMode = 0;
  dialog.Prepare(p, true, TFtpDialog::pgGeneral);
  EXPECT_FALSE(dialog.btnCert->isEnabled());
  dialog.cbSecure->setCurrentIndex(3);
  emit dialog.cbSecure->activated(3);
  EXPECT_EQ(dialog.edPort->value(), 990);
  EXPECT_TRUE(dialog.btnCert->isEnabled());
  dialog.cbSecure->setCurrentIndex(1);
  emit dialog.cbSecure->activated(1);
  EXPECT_EQ(dialog.edPort->value(), 990) << "explicit modes leave the port";
  dialog.cbSecure->setCurrentIndex(0);
  emit dialog.cbSecure->activated(0);
  EXPECT_EQ(dialog.edPort->value(), 21);
  EXPECT_FALSE(dialog.btnCert->isEnabled());
}

// A tool record opened on the Advanced page, with interactive verification and no time offset, is
// used to check which controls enable, hide or exclude each other.
TEST(FtpDialogTest, ControlsFollowTheirSwitches) {
  TFtpDialog dialog;
  TFtpParams p = Sample();
  p.CertVerify = 1;
  p.UseTimeOffset = false;
  dialog.Prepare(p, false, TFtpDialog::pgAdvanced);
  EXPECT_EQ(dialog.pcPages->currentIndex(), TFtpDialog::pgAdvanced);
  EXPECT_FALSE(dialog.btnGeneral->isEnabled());
  EXPECT_TRUE(dialog.btnPlaceholder->isHidden());
  EXPECT_TRUE(dialog.cbUpper->isHidden());
  // One bullet per character: the six characters of the sample password show as six bullets.
  EXPECT_EQ(dialog.edPassword->text(), QString(6, QChar(0x25CF)));
  // Fingerprint only with the comparison.
  EXPECT_TRUE(dialog.rbInteractive->isEnabled());
  EXPECT_FALSE(dialog.edFingerprint->isEnabled());
  dialog.rbCompare->setChecked(true);
  EXPECT_TRUE(dialog.edFingerprint->isEnabled());
  dialog.cbVerify->setChecked(false);
  EXPECT_FALSE(dialog.rbCompare->isEnabled());
  EXPECT_FALSE(dialog.edFingerprint->isEnabled());
  // The hours follow the time-zone switch.
  EXPECT_FALSE(dialog.edHours->isEnabled());
  dialog.cbTimeOffset->click();
  EXPECT_TRUE(dialog.edHours->isEnabled());
  // Case boxes exclude each other.
  dialog.cbLower->click();
  dialog.cbUpper->click();
  EXPECT_FALSE(dialog.cbLower->isChecked());
  // The proxy text.
  EXPECT_EQ(dialog.edProxy->text(), "proxy.example.org:3128");
  dialog.cbProxy->setChecked(false);
  // clicked is emitted by hand because setChecked does not emit it. The handler then clears the
  // proxy text and disables its button.
  emit dialog.cbProxy->clicked(false);
  EXPECT_EQ(dialog.edProxy->text(), "");
  EXPECT_FALSE(dialog.btnProxy->isEnabled());
}

// done(Accepted) is refused while the server or the user is empty. Each refusal reports one error
// through MessageHook, and the page switches to General. The server is checked first, so the user
// message comes only after a server has been entered.
TEST(FtpDialogTest, OkIsRefusedWithoutServerOrUser) {
  TFtpDialog dialog;
  std::vector<std::string> messages;
  dialog.MessageHook = [&](const std::string& text, bool error) {
    EXPECT_TRUE(error);
    messages.push_back(text);
  };
  TFtpParams p = Sample();
  p.Host.clear();
  p.Username.clear();
  dialog.Prepare(p, true, TFtpDialog::pgAdvanced);
  dialog.show();
  // The dialog is shown first, so isVisible can tell a refused accept from a closed dialog.
  dialog.done(QDialog::Accepted);
  EXPECT_TRUE(dialog.isVisible());
  dialog.cbServer->setEditText("ftp.example.org");
  dialog.done(QDialog::Accepted);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Please specify an FTP server!");
  EXPECT_EQ(messages[1], "Please specify a user name!");
  EXPECT_EQ(dialog.pcPages->currentIndex(), TFtpDialog::pgGeneral);
  dialog.cbUser->setEditText("anna");
  dialog.done(QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
}

// Init reads the histories from the settings file. After OK, the values used are stored with the
// newest server in front of the old one, and the user and folder histories get one entry each.
TEST(FtpDialogTest, UsedValuesGoIntoTheHistoriesOfTheSettingsFile) {
  test::TempDir tmp;
  const std::string ini = (tmp.path() / "SvMain.ini").string();
  {
    TMemIniFile file(ini);
    file.WriteString("FtpServer", "History0", "old.example.org");
    file.UpdateFile();
  }
  {
    TFtpDialog dialog;
    dialog.Init(ini);
    TFtpParams par = Sample();
    par.Host.clear();
    ASSERT_TRUE(RunDialog(dialog, par, true, [](TFtpDialog& d) {
      // An empty host takes the first history entry.
      EXPECT_EQ(d.cbServer->currentText(), "old.example.org") << "the first entry for an empty host";
      d.cbServer->setEditText("new.example.org");
      d.btnOk->click();
    }));
    EXPECT_EQ(par.Host, "new.example.org");
  }
  TFtpDialog again;
  again.Init(ini);
  ASSERT_EQ(again.cbServer->count(), 2);
  EXPECT_EQ(again.cbServer->itemText(0), "new.example.org");
  EXPECT_EQ(again.cbServer->itemText(1), "old.example.org");
  ASSERT_EQ(again.cbUser->count(), 1);
  EXPECT_EQ(again.cbUser->itemText(0), "anna");
  ASSERT_EQ(again.cbDir->count(), 1);
  EXPECT_EQ(again.cbDir->itemText(0), "/backup/%date%");
}

TEST(FtpDialogTest, EmptyHostTakesTheFirstHistoryEntry) {
  TFtpDialog dialog;
  // "latest" is added last, ends up first, and is the entry an empty host takes.
  dialog.cbServer->AddItem("recent.example.org");
  dialog.cbServer->AddItem("latest.example.org");
  TFtpParams p = Sample();
  p.Host.clear();
  dialog.Prepare(p, true, 0);
  TFtpParams back;
  dialog.Collect(back);
  EXPECT_EQ(back.Host, "latest.example.org");
}

// For each mode from 0 to 6 the proxy dialog returns what it was given, except that mode 0 comes
// back as 1. With the second Prepare argument false, the password is shown in plain text and the
// show-password box is hidden.
TEST(FtpProxyDialogTest, ModesAndFieldsRoundTrip) {
  for (int mode = 0; mode <= 6; ++mode) {
    SCOPED_TRACE(mode);
    TFtpProxyDialog dialog;
    const TFtpProxyParams in{"proxy", "user", "pw", 8021, mode};
    dialog.Prepare(in, false);
    EXPECT_TRUE(dialog.cbShowPwd->isHidden());
    EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Normal);
    TFtpProxyParams out;
    dialog.Collect(out);
    TFtpProxyParams expected = in;
    expected.Mode = mode == 0 ? 1 : mode;  // mode 0 shows the first method
    EXPECT_EQ(out, expected);
  }
}

TEST(FtpProxyDialogTest, InvalidPortKeepsTheDialogOpen) {
  struct Case {
    const char* port;
    bool valid;
  } cases[] = {{"0", true}, {"65535", true}, {"65536", false}, {"-1", false}, {"21a", false},
               {"", false}};
  for (const Case& c : cases) {
    TFtpProxyDialog dialog;
    dialog.Prepare({}, true);
    dialog.edPort->setText(c.port);
    EXPECT_EQ(dialog.PortValid(), c.valid) << c.port;
  }
  TFtpProxyDialog dialog;
  TFtpProxyParams par{"proxy", "user", "pw", 2121, 2};
  bool error_shown = false;
  // The outer timer runs inside Execute. The inner timer is queued before the refused OK, so it
  // runs inside the message box's own loop and rejects it. After that, OK with a valid port closes
  // the dialog.
  QTimer::singleShot(0, [&] {
    dialog.edPort->setText("99999");
    // The error message box that OK raises is closed at once.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("sv::TShowMsgDialog") && w->isVisible()) {
          error_shown = true;
          static_cast<QDialog*>(w)->reject();
        }
    });
    dialog.btnOk->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.edPort->setText("8080");
    dialog.btnOk->click();
  });
  EXPECT_TRUE(dialog.Execute(par, false));
  EXPECT_TRUE(error_shown);
  EXPECT_EQ(par.Port, 8080);
  EXPECT_EQ(par.Mode, 2);
}

TEST(ConfirmCertDialogTest, ShowsTheCertificate) {
  struct Case {
    const char* issuer;
    const char* lines;
  } cases[] = {
      {"/C=DE/O=Example", "C=DE\nO=Example"},
      {"/CN=localhost/O=Savrin Test", "CN=localhost\nO=Savrin Test"},
      {"", ""},
  };
  // IssuerLines turns a slash-separated issuer into one part per line without the leading slash;
  // an empty issuer stays empty.
  for (const Case& c : cases) EXPECT_EQ(IssuerLines(c.issuer), c.lines) << c.issuer;

  TCerticateInfo info;
  info.Version = 3;
  info.SerialNumber = 4660;
  info.Server = "ftps://127.0.0.1:990";
  info.Issuer = "/C=DE/O=Example";
  info.Fingerprint = "AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67:89";
  info.ValidUntil = EncodeDateTime(2020, 3, 1, 12, 0, 0, 0);
  TConfirmCertDialog dialog;
  dialog.Prepare(info);
  EXPECT_EQ(dialog.edServer->text(), "ftps://127.0.0.1:990");
  EXPECT_EQ(dialog.edVersion->text(), "3");
  EXPECT_EQ(dialog.edSerial->text(), "4660");
  EXPECT_EQ(dialog.edFingerprint->text().toStdString(), info.Fingerprint);
  EXPECT_EQ(dialog.meIssuer->toPlainText(), "C=DE\nO=Example");
  // A ValidUntil in the past turns the expiry indicator on; Now() + 30 lies ahead and turns it
  // off.
  EXPECT_TRUE(dialog.spExpired->Indicate()) << "expired in 2020";
  info.ValidUntil = Now() + 30;
  dialog.Prepare(info);
  EXPECT_FALSE(dialog.spExpired->Indicate());

  // "Yes" trusts, "No" does not.
  for (bool yes : {true, false}) {
    TConfirmCertDialog d;
    // Clicks Yes or No once Execute runs; the result of Execute follows the button.
    QTimer::singleShot(0, [&] { (yes ? d.btnYes : d.btnNo)->click(); });
    EXPECT_EQ(d.Execute(info), yes);
  }
}

}  // namespace
}  // namespace sv
