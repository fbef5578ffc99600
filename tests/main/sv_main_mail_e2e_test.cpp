// SvMain /force sends its mail report: the real program
// against an SMTP server on loopback (aiosmtpd).
#include <gtest/gtest.h>

#include "tests/main/sv_main_fixture.h"
#include "tests/net/smtp_test_support.h"

namespace sv::test {
namespace {

class SvMainMailTest : public SvMainFixture {};

TEST_F(SvMainMailTest, ForcedBackupMailsItsReportAndAFailedMailKeepsTheExitCode) {
  // The test is skipped where aiosmtpd is missing; the SMTP server started next listens on
  // loopback and is given the fixture's temporary folder.
  SV_REQUIRE_PACKAGE(HaveAiosmtpd(), "python3-aiosmtpd");
  TTestSmtpServer server;
  TSmtpServerOptions options;
  ASSERT_TRUE(server.Start(tmp_.path(), options));
  // Builds one task editor per port, so both tasks share every mail setting except the port; the
  // password comes from the options the server was started with, captured by reference.
  auto mail_to = [&](uint16_t port) {
    return [port, &options](TBackupTaskData& t) {
      t.MailMode = mmAlways;
      t.MailData.SMTP = "127.0.0.1";
      t.MailData.Port = port;
      t.MailData.Username = kSmtpUser;
      t.MailData.Password = options.Password;
      t.MailData.Sender = "backup@example.org";
      t.MailData.Recipients = "ops@example.org";
      t.MailData.Subject = "%taskname%: %status%";
      t.MailData.LogMode = mmAlways;
      t.MailData.ZipMode = zmYes;
    };
  };
  const std::string task = WriteTask("Docs", {src_}, mail_to(server.Port()));
  ASSERT_EQ(SvMain({"/force", task}), 0) << output_;
  ASSERT_EQ(server.Count(), 1) << Log("Docs");
  const TReceivedMail mail = server.Mail(1);
  EXPECT_EQ(mail["subject"], "Docs: OK");
  ASSERT_EQ(mail.Attachments.size(), 1u);
  // Each received attachment is one string of fields joined by '|'; with ZipMode on, the only
  // attachment is a zip sent as base64.
  EXPECT_NE(mail.Attachments[0].find(".zip|application/zip|base64|"), std::string::npos);
  EXPECT_NE(Log("Docs").find("Mail notifications were sent to: ops@example.org"), std::string::npos);

  // Nobody listening: the backup still succeeds, the log says why no mail came.
  const std::string lost = WriteTask("Lost", {src_}, mail_to(FreeLoopbackPort()));
  // FreeLoopbackPort gives a port nobody listens on, so delivery fails but the exit code stays 0.
  EXPECT_EQ(SvMain({"/force", lost}), 0) << output_;
  EXPECT_NE(Log("Lost").find("*** Error during mail delivery (SMTP: 127.0.0.1:"), std::string::npos)
      << Log("Lost");
  // The failure line names the host and port, but the log must not contain the SMTP password.
  EXPECT_EQ(Log("Lost").find(options.Password), std::string::npos);
}

}  // namespace
}  // namespace sv::test
