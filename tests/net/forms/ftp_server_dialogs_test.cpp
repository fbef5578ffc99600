// The FTP windows against pyftpdlib on loopback: the folder browser lists
// and creates folders through the client in its worker thread, and a
// server certificate that is new or not the stored pin is put to the user,
// whose answer decides the connection.
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <set>

#include "net/forms/ftp_dir_browser.h"
#include "net/forms/ftp_settings_dialog.h"
#include "net/ftp_connect.h"
#include "tests/net/ftp_client_support.h"

namespace sv {
namespace {

// The fixture skips its tests when pyftpdlib is missing, and serves the temporary root with the
// logon tester/secret. Request and Params build a folder-browser request and a settings record for
// that logon. StartTls first makes a certificate and hands it to the server.
class FtpWindowsTest : public test::FtpServerFixture {
 protected:
  void SetUp() override {
    SV_REQUIRE_PACKAGE(test::HavePyftpdlib(), "python3-pyftpdlib");
    FtpServerFixture::SetUp();
  }
  void Start(std::vector<std::string> options = {}) {
    ASSERT_TRUE(server_.StartPyftpd(tmp_.path(), root_, options)) << "pyftpdlib did not start";
  }
  void StartTls() {
    SV_REQUIRE_PACKAGE(test::HavePyOpenSsl(), "python3-openssl");
    ASSERT_TRUE(cert_.Make(tmp_.path())) << "openssl could not make a certificate";
    Start({"--cert", cert_.Cert, "--key", cert_.Key});
  }
  TFtpDirRequest Request(const std::string& dir) {
    TFtpDirRequest r;
    r.Host = "127.0.0.1";
    r.Port = server_.Port();
    r.Username = "tester";
    r.Password = "secret";
    r.Directory = dir;
    r.LogName = LogName();
    // The request's certificate data starts out initialised, with no stored certificate
    // information set by the test.
    InitCertInfos(r.CertInfos);
    return r;
  }
  TFtpParams Params() {
    TFtpParams p;
    InitFtpParams(p);
    p.Host = "127.0.0.1";
    p.Port = server_.Port();
    p.Username = "tester";
    p.Password = "secret";
    p.ConnTimeout = p.ResponseTimeOut = 15000;
    return p;
  }
  // Names are collected into a set, so the comparisons ignore tree order.
  std::set<std::string> Children(QTreeWidgetItem* node) {
    std::set<std::string> names;
    for (int i = 0; i < node->childCount(); ++i) names.insert(node->child(i)->text(0).toStdString());
    return names;
  }
  test::TTestCertificate cert_;
};

// The browser opens at a start folder that does not exist, creates it and shows it as the only,
// empty top item. DirUp lists only the parent's folders, so file.txt is missing. Expanding an item
// lists its own sub-folders, and DirUp stops at "/".
TEST_F(FtpWindowsTest, BrowserListsFoldersAndCreatesTheStartFolder) {
  Start();
  for (const char* d : {"data/b", "data/a/deep", "data/ä photos 2020"})
    std::filesystem::create_directories(Root(d));
  test::WriteFile(Root("data/file.txt"), "not a folder");
  TFtpDirDialog dialog;
  dialog.MessageHook = [](const std::string& text) { ADD_FAILURE() << text; };
  ASSERT_TRUE(dialog.Open(Request("data/new folder")));
  EXPECT_TRUE(Exists("data/new folder")) << "the start folder is created";
  EXPECT_EQ(dialog.Root(), "/data/new folder");
  ASSERT_EQ(dialog.tvDirs->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.tvDirs->topLevelItem(0)->childCount(), 0);

  dialog.DirUp();
  EXPECT_EQ(dialog.Root(), "/data");
  EXPECT_EQ(dialog.edRoot->text().toStdString(), "ftp://127.0.0.1:" + std::to_string(server_.Port()) + "/data");
  QTreeWidgetItem* top = dialog.tvDirs->topLevelItem(0);
  EXPECT_EQ(Children(top), (std::set<std::string>{"a", "b", "new folder", "ä photos 2020"}));

  // Expanding lists a folder's own sub-folders; one without any has none.
  QTreeWidgetItem* a = nullptr;
  for (int i = 0; i < top->childCount(); ++i)
    if (top->child(i)->text(0) == "a") a = top->child(i);
  ASSERT_NE(a, nullptr);
  a->setExpanded(true);
  ASSERT_EQ(Children(a), std::set<std::string>{"deep"});
  QTreeWidgetItem* deep = a->child(0);
  deep->setExpanded(true);
  EXPECT_EQ(deep->childCount(), 0);
  EXPECT_EQ(dialog.GetNodePath(deep), "/data/a/deep");
  dialog.tvDirs->setCurrentItem(deep);
  EXPECT_EQ(dialog.edSelected->text().toStdString(), "/data/a/deep");

  // Up to the root, and no further.
  dialog.DirUp();
  EXPECT_EQ(dialog.Root(), "/");
  dialog.DirUp();
  EXPECT_EQ(dialog.Root(), "/");
  EXPECT_EQ(Children(dialog.tvDirs->topLevelItem(0)), std::set<std::string>{"data"});
  dialog.Close();
}

TEST_F(FtpWindowsTest, BrowserGivesTheChosenFolder) {
  Start();
  std::filesystem::create_directories(Root("in/sub dir"));
  TFtpDirDialog dialog;
  // Acts once the dialog is shown (timers also run while it connects).
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!dialog.isVisible()) return;
    poll.stop();
    QTreeWidgetItem* top = dialog.tvDirs->topLevelItem(0);
    if (top->childCount() == 1) dialog.tvDirs->setCurrentItem(top->child(0));
    dialog.btnOk->click();
  });
  poll.start();
  std::string chosen;
  ASSERT_TRUE(dialog.Execute(Request("/in"), chosen));
  EXPECT_EQ(chosen, "/in/sub dir");
}

// A given wrong password fails without a question. An empty password raises a question naming the
// user, and both cancelling it and giving another wrong password end in the one failure message.
TEST_F(FtpWindowsTest, BrowserThatCannotConnectSaysSo) {
  Start();
  struct Case {
    const char* name;
    std::string password;
    bool answer;  // of the password question
  } cases[] = {{"wrong password", "wrong", true},
               {"password question cancelled", "", false},
               {"wrong password entered", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFtpDirDialog dialog;
    std::vector<std::string> messages;
    std::string asked;
    dialog.MessageHook = [&](const std::string& text) { messages.push_back(text); };
    dialog.PasswordHook = [&](const std::string&, const std::string& text, std::string& pwd) {
      asked = text;
      pwd = "also wrong";
      return c.answer;
    };
    TFtpDirRequest r = Request("/");
    r.Password = c.password;
    EXPECT_FALSE(dialog.Open(r));
    EXPECT_EQ(messages, std::vector<std::string>{"Connection to FTP server failed"});
    // The question is asked only when no password was set in the request.
    EXPECT_EQ(asked.empty(), !c.password.empty());
    if (!asked.empty()) {
      EXPECT_NE(asked.find("for user: tester"), std::string::npos) << asked;
    }
  }
}

// A probe connection learns the server's real fingerprint. The lower-case pin shows that pin
// comparison ignores letter case. In mode 1 the user is asked when there is no pin or the pin
// differs, and the answer decides the connection; a matching pin connects without asking. Mode 2
// with a different pin fails without asking.
TEST_F(FtpWindowsTest, NewOrChangedCertificateIsPutToTheUser) {
  StartTls();
  std::string fingerprint;
  {
    auto probe = MakeClient(true);
    probe->SetSecureTransfer(2);
    ASSERT_TRUE(probe->DoConnect(1, false)) << probe->IndyError();
    fingerprint = probe->Fingerprint();
    probe->Disconnect();
  }
  std::string lower = fingerprint;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  struct Case {
    const char* name;
    int verify;
    std::string pin;
    bool answer;
    int asked;
    bool connected;
  } cases[] = {
      {"new, accepted", 1, "", true, 1, true},
      {"new, refused", 1, "", false, 1, false},
      {"pinned", 1, lower, false, 0, true},
      {"changed, refused", 1, "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF", false, 1, false},
      {"changed, accepted", 1, "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF", true, 1, true},
      {"compared, changed", 2, "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFtpParams par = Params();
    par.SecureMode = 2;
    par.CertVerify = c.verify;
    par.Fingerprint = c.pin;
    int asked = 0;
    TCerticateInfo seen;
    std::string error;
    auto ftp = ConnectToFtpServer(par, nullptr, error, [&](const TCerticateInfo& info) {
      ++asked;
      seen = info;
      return c.answer;
    });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(ftp != nullptr, c.connected) << error;
    if (asked > 0) {
      EXPECT_EQ(seen.Fingerprint, fingerprint);
    }
    if (!c.connected) {
      EXPECT_EQ(error, "Reported error: Error verifying server certificate");
    }
  }
}

// In compare mode with a wrong pin, CertHook decides. An accepted certificate becomes the new pin
// in Collect's output and the mode stays 2. A refused one keeps the old pin and reports one
// message flagged as an error.
TEST_F(FtpWindowsTest, TestConnectionKeepsTheAcceptedCertificateAsPin) {
  StartTls();
  std::filesystem::create_directories(Root("backup"));
  for (bool accept : {false, true}) {
    SCOPED_TRACE(accept);
    TFtpDialog dialog;
    std::vector<std::pair<std::string, bool>> messages;
    dialog.MessageHook = [&](const std::string& text, bool error) { messages.push_back({text, error}); };
    TCerticateInfo seen;
    dialog.CertHook = [&](const TCerticateInfo& info) {
      seen = info;
      return accept;
    };
    TFtpParams par = Params();
    par.SecureMode = 2;
    par.CertVerify = 2;
    par.Fingerprint = "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF";
    par.Directory = "backup";
    dialog.Prepare(par, true, TFtpDialog::pgGeneral);
    EXPECT_EQ(dialog.TestConnection(), accept);
    EXPECT_EQ(seen.Issuer, "/CN=localhost/O=Savrin Test");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].second, !accept);
    TFtpParams back = par;
    dialog.Collect(back);
    if (accept) {
      EXPECT_NE(messages[0].first.find("Connection to FTP server established"), std::string::npos);
      EXPECT_NE(messages[0].first.find("Using secure connection (TLS)"), std::string::npos);
      EXPECT_EQ(back.Fingerprint, seen.Fingerprint);
      EXPECT_EQ(back.CertVerify, 2) << "the mode stays as chosen";
    } else {
      EXPECT_NE(messages[0].first.find("Error verifying server certificate"), std::string::npos)
          << messages[0].first;
      EXPECT_EQ(back.Fingerprint, par.Fingerprint);
    }
  }
}

// A missing folder is only reported, not created: one message that is not flagged as an error, and
// TestConnection still succeeds.
TEST_F(FtpWindowsTest, TestConnectionLooksAtTheFolderWithoutCreatingIt) {
  Start();
  TFtpDialog dialog;
  std::vector<std::string> messages;
  dialog.MessageHook = [&](const std::string& text, bool error) {
    EXPECT_FALSE(error) << text;
    messages.push_back(text);
  };
  TFtpParams par = Params();
  par.Directory = "not there";
  dialog.Prepare(par, true, TFtpDialog::pgGeneral);
  EXPECT_TRUE(dialog.TestConnection());
  EXPECT_FALSE(Exists("not there"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("does not exist yet"), std::string::npos) << messages[0];
}

}  // namespace
}  // namespace sv
