// The FTP source of the tool windows: choosing it asks for the server's
// settings first (a cancelled dialog keeps the folder), allows separate
// files only, survives the task file; and a server certificate the user
// accepts during a windowed run becomes the task's pin.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "tests/backup/run/run_test_support.h"
#include "tests/net/ftp_test_servers.h"
#include "tools/cleanup_dialog.h"
#include "tools/forms/cleanup_window.h"
#include "tools/forms/restore_window.h"
#include "tools/forms/tool_run_panel.h"
#include "tools/forms/verify_window.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Settings for a test server on the loopback address. InitFtpParams fills the defaults first; then
// host, port, account, the remote folder "/backup" and both timeouts are set over them.
TFtpParams Server(uint16_t port) {
  TFtpParams p;
  InitFtpParams(p);
  p.Host = "127.0.0.1";
  p.Port = port;
  p.Username = "tester";
  p.Password = "secret";
  p.Directory = "/backup";
  p.ConnTimeout = p.ResponseTimeOut = 15000;
  return p;
}

// Clicks "FTP server directory" of `w`, the settings dialog answering
// `ok` with `par`; then saves, loads into `again` and checks the kind.
template <class Window, class Core>
void ChooseFtp(Window& w, Core& core, Window& again, Core& core2, bool (*is_ftp)(const Core&),
               const std::string& file) {
  // The window type is dependent inside this template, so findChild needs the template keyword.
  // The controls are found by their object names.
  QRadioButton* ftp = w.template findChild<QRadioButton*>("rbFtp");
  QRadioButton* local = w.template findChild<QRadioButton*>("rbLocal");
  auto* url = w.template findChild<QLineEdit*>("edtFtp");
  ASSERT_TRUE(ftp && local && url);
  int asked = 0;
  // The hook stands in for the settings dialog, and returning false plays a cancelled dialog.
  w.FtpSettingsHook = [&](TFtpParams&) {
    ++asked;
    return false;
  };
  // Choosing FTP opens the settings exactly once, and the cancel puts the local folder radio back.
  ftp->click();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(is_ftp(core)) << "cancelled settings keep the folder";
  EXPECT_TRUE(local->isChecked());

  // Accepting fills par with the server on port 2121. From that the window builds the URL from
  // host, port and folder.
  w.FtpSettingsHook = [&](TFtpParams& par) {
    par = Server(2121);
    return true;
  };
  ftp->click();
  EXPECT_TRUE(is_ftp(core));
  EXPECT_TRUE(ftp->isChecked());
  EXPECT_EQ(url->text().toStdString(), "ftp://127.0.0.1:2121/backup");
  // The change marks the task unsaved, so Save is enabled.
  EXPECT_TRUE(w.SaveButton()->isEnabled());
  ASSERT_TRUE(w.SaveTaskFile(file)) << core.LastError;
  // The FTP kind, the host and the URL survive a save and a load into the second window.
  ASSERT_TRUE(again.LoadTaskFile(file));
  EXPECT_TRUE(is_ftp(core2));
  EXPECT_EQ(core2.Task.FtpPar.Host, "127.0.0.1");
  EXPECT_TRUE(again.template findChild<QRadioButton*>("rbFtp")->isChecked());
  EXPECT_EQ(again.template findChild<QLineEdit*>("edtFtp")->text(), url->text());

  // Going back to the local folder clears the task's FTP kind.
  local->click();
  EXPECT_FALSE(is_ftp(core));
}

// The fixture supplies tmp_, under which the task files are written.
class ToolFtpSourceTest : public test::BackupRunFixture {};

TEST_F(ToolFtpSourceTest, VerifyWindowTakesAServerAsSource) {
  TVerifyDialog core, core2;
  TVerifyWindow w(core), again(core2);
  // is_ftp is a plain function pointer; the lambdas capture nothing and so convert to it.
  ChooseFtp<TVerifyWindow, TVerifyDialog>(
      w, core, again, core2, [](const TVerifyDialog& c) { return c.Task.VfFtp; },
      (tmp_ / "tasks/ftp-verify.vfj"));
  // Zip modes only for folders.
  EXPECT_TRUE(again.ModeRadio(0)->isChecked());
  // The loaded window starts on mode 0 and keeps mode 2 disabled while the source is a server.
  EXPECT_FALSE(again.ModeRadio(2)->isEnabled());
}

TEST_F(ToolFtpSourceTest, RestoreWindowTakesAServerAsSource) {
  TRestoreDialog core, core2;
  TRestoreWindow w(core), again(core2);
  ChooseFtp<TRestoreWindow, TRestoreDialog>(
      w, core, again, core2, [](const TRestoreDialog& c) { return c.Task.RsFtp; },
      (tmp_ / "tasks/ftp-restore.rsj"));
  // With an FTP source the restore window disables mode 1.
  EXPECT_FALSE(again.ModeRadio(1)->isEnabled());
}

TEST_F(ToolFtpSourceTest, CleanupWindowTakesAServerAsSource) {
  TCleanupDialog core, core2;
  TCleanupWindow w(core), again(core2);
  ChooseFtp<TCleanupWindow, TCleanupDialog>(
      w, core, again, core2, [](const TCleanupDialog& c) { return c.Task.FtpBackup; },
      (tmp_ / "tasks/ftp-cleanup.cuj"));
}

TEST_F(ToolFtpSourceTest, CertificateAcceptedInARunBecomesTheTasksPin) {
  // The test is skipped unless both Python packages are installed. The server is pyftpdlib, run
  // with the certificate made below.
  SV_REQUIRE_PACKAGE(test::HavePyftpdlib(), "python3-pyftpdlib");
  SV_REQUIRE_PACKAGE(test::HavePyOpenSsl(), "python3-openssl");
  test::TTestCertificate cert;
  // A certificate and key are made in tmp_ and passed to the server, which serves root with an
  // empty backup folder.
  ASSERT_TRUE(cert.Make(tmp_.path()));
  const fs::path root = fs::path(tmp_.path()) / "ftproot";
  fs::create_directories(root / "backup");
  test::TTestFtpServer server;
  ASSERT_TRUE(server.StartPyftpd(tmp_.path(), root, {"--cert", cert.Cert, "--key", cert.Key}));

  TVerifyDialog core;
  TVerifyWindow w(core);
  // The same server settings as Server gives, but on the port the started server reports, with
  // SecureMode 2 and CertVerify 1.
  w.FtpSettingsHook = [&](TFtpParams& par) {
    par = Server(server.Port());
    par.SecureMode = 2;
    par.CertVerify = 1;
    return true;
  };
  w.findChild<QRadioButton*>("rbFtp")->click();
  ASSERT_TRUE(core.Task.VfFtp);
  fs::create_directories(fs::path(tmp_.path()) / "compare");
  // Runs compare against an empty local folder. The task is saved before any run, so no change is
  // pending going in.
  w.SelectRadio()->setChecked(true);
  w.DestCombo()->setEditText(QString::fromStdString((fs::path(tmp_.path()) / "compare").string()));
  ASSERT_TRUE(w.SaveTaskFile((tmp_ / "tasks/pinned.vfj")));
  // Every message is answered with yes, so the runs need no one at the screen.
  w.RunPanel()->MessageHook = [](const std::string&) { return true; };

  // Refused: no connection, no pin.
  int asked = 0;
  TCerticateInfo seen;
  // CertHook stands in for the question about the unknown certificate, and seen keeps what it was
  // shown.
  w.RunPanel()->CertHook = [&](const TCerticateInfo& info) {
    ++asked;
    seen = info;
    return false;
  };
  w.StartRun();
  EXPECT_EQ(asked, 1);
  // The refused certificate ends the run in exit state 3. The fingerprint stays empty, so the task
  // has nothing unsaved and Save stays disabled.
  EXPECT_EQ(w.RunPanel()->LastExitState(), 3) << w.RunPanel()->Messages().toStdString();
  EXPECT_EQ(core.Task.FtpPar.Fingerprint, "");
  EXPECT_FALSE(w.SaveButton()->isEnabled());

  // Accepted: the run goes on and the task keeps the pin (unsaved).
  w.RunPanel()->CertHook = [&](const TCerticateInfo& info) {
    ++asked;
    seen = info;
    return true;
  };
  w.StartRun();
  EXPECT_EQ(asked, 2);
  EXPECT_NE(w.RunPanel()->LastExitState(), 3) << w.RunPanel()->Messages().toStdString();
  // The accepted certificate's fingerprint is written into the task's FTP settings. That makes the
  // task unsaved and enables Save.
  EXPECT_EQ(core.Task.FtpPar.Fingerprint, seen.Fingerprint);
  EXPECT_EQ(seen.Fingerprint.size(), 47u);
  EXPECT_TRUE(w.SaveButton()->isEnabled());

  // The next run meets the pinned certificate without a question.
  w.StartRun();
  // asked stays at 2: the certificate matches the pinned fingerprint, so the hook is not called.
  EXPECT_EQ(asked, 2);
  EXPECT_NE(w.RunPanel()->LastExitState(), 3) << w.RunPanel()->Messages().toStdString();
}

}  // namespace
}  // namespace sv
