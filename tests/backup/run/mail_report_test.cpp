// The mail report of a backup run, sent to a real SMTP server on loopback
// (aiosmtpd) and read back with Python's email package: subject
// placeholders, the zipped (or plain) run log as attachment, the zip gone
// afterwards, recipient marks, and a mail that cannot be sent, which is
// logged and leaves the run's result alone.
#include <filesystem>

#include <gtest/gtest.h>

#include "backup/run/backup_run.h"
#include "backup/run/mail_report.h"
#include "backup/run/run_interface.h"
#include "backup/tasks/backup_form.h"
#include "foundation/settings_location.h"
#include "foundation/win_api_services.h"
#include "net/mailer.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/net/smtp_test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TReceivedMail;
using test::WriteFile;

constexpr const char* kMailPassword = "mäil-Secret-77";

class MailReportTest : public test::BackupRunFixture {
 protected:
  // The log's mail copies go to a temp folder of this test's own: the
  // shared work temp folder is also written by other test programs running
  // at the same time, whose copies carry the same kind of names.
  MailReportTest() {
    globals_.ProgramSettings.Directories.TempDir = temp_dir_;
    WriteSourceTree();
  }

  void StartServer(const std::string& refuse = std::string()) {
    test::TSmtpServerOptions options;
    options.Password = kMailPassword;
    options.Refuse = refuse;
    ASSERT_TRUE(server_.Start(tmp_.path(), options));
  }

  // A task that mails `mode` to `recipients` through the test server.
  void WriteMailTask(TMailMode mode, const std::string& recipients,
                     const std::function<void(TMailData&)>& change = nullptr, uint16_t port = 0) {
    if (port == 0) port = server_.Port();
    WritePlainTask({src_}, [&](TBackupTaskData& t) {
      t.TaskProtMode = prot_mode_;
      t.MailMode = mode;
      TMailData& m = t.MailData;
      m.SMTP = "127.0.0.1";
      m.Port = port;
      m.Username = test::kSmtpUser;
      m.Password = kMailPassword;
      m.Sender = "Backup Bot";
      m.ReplyTo = "bot@example.org";
      m.Recipients = recipients;
      m.LogMode = mmAlways;
      m.ZipMode = zmYes;
      if (change) change(m);
    });
  }

  // Runs the task with the report wired in as SvMain does; the exit state.
  int RunWithMail() {
    TBackupForm form;
    TBackupRun run(form, ui_);
    TmMailer mailer(tmp_.path().string() + "/", "svmainroot.pem", "svmain.crt", "svmain.key", "pw");
    mailer.ContentType = ctUtf8;
    mailer.ConnectTimeout = mailer.ReadTimeout = 15000;
    TRunMailSender mail(mailer, run.Log, form.Task.MailData, form.Task.MailMode);
    mail.LogFolder = tmp_ / "logs/";
    mail.WriteSmtpLog = true;
    run.Mail = &mail;
    result_ = run.DoBackupJob(0, iaQuiet, task_);
    return run.ExitState();
  }

  // The entries of a zip attachment ("name|text" lines) read by Python's zipfile.
  std::string ZipEntries(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    const fs::path zip = tmp_.path() / "attached.zip";
    WriteFile(zip, bytes);
    return test::CommandOutput(std::string(test::kPython) +
                               " -c 'import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\nfor i in z.infolist():"
                               " print(i.filename, i.compress_type, z.read(i).decode(\"utf-8-sig\") if "
                               "i.compress_type != 99 else \"\")' " +
                               test::ShellQuote(zip.string()));
  }

  void ExpectNoPasswordIn(const std::string& text) {
    EXPECT_EQ(text.find(kMailPassword), std::string::npos);
    EXPECT_EQ(text.find(EncodeBase64(kMailPassword)), std::string::npos);
  }

  const std::string temp_dir_ = tmp_ / "temp/";
  THeadlessRunInterface ui_;
  test::TTestSmtpServer server_;
  int prot_mode_ = 2 | 0x80;  // long log with error summary
};

#define REQUIRE_AIOSMTPD() SV_REQUIRE_PACKAGE(test::HaveAiosmtpd(), "python3-aiosmtpd")

TEST_F(MailReportTest, ZippedLogAndSubjectPlaceholders) {
  REQUIRE_AIOSMTPD();
  StartServer();
  WriteMailTask(mmAlways, "ops@example.org,#errors@example.org,*off@example.org", [](TMailData& m) {
    m.Subject = "%TaskName% on %computer%/%computername%: %status% (%duration%) %start%";
  });
  ASSERT_EQ(RunWithMail(), 0);
  EXPECT_EQ(result_, brOK);
  ASSERT_EQ(server_.Count(), 1) << Log();
  const TReceivedMail mail = server_.Mail(1);
  const std::string host = GetLocalComputerName();
  const std::string subject = mail["subject"];
  // "Docs on <host>/<host>: OK (h:nn:ss) yyyy-mm-dd hh:nn"; the duration is the machine's.
  const std::string head = "Docs on " + host + "/" + host + ": OK (0:";
  EXPECT_EQ(subject.substr(0, head.size()), head) << subject;
  EXPECT_EQ(subject.size(), head.size() + 7 + 16) << subject;
  EXPECT_EQ(subject.find('%'), std::string::npos) << subject;
  EXPECT_EQ(mail["to"], "ops@example.org");
  EXPECT_EQ(mail["from_name"], "Backup Bot");
  EXPECT_EQ(mail["from_addr"], "bot@example.org");
  EXPECT_EQ(mail["Reply-To"], "bot@example.org");
  EXPECT_NE(mail["body"].find("Data backup"), std::string::npos) << mail["body"];
  EXPECT_NE(mail["body"].find("Status: OK"), std::string::npos) << mail["body"];
  ASSERT_EQ(mail.Attachments.size(), 1u);
  const std::string& a = mail.Attachments[0];
  // Named like the log's temporary copy: "SV yy-mm-dd hh-nn-ss.zip".
  const std::string zip_name = a.substr(0, a.find('|'));
  EXPECT_EQ(zip_name.size(), 24u) << zip_name;
  EXPECT_EQ(zip_name.substr(0, 3), "SV ");
  EXPECT_NE(a.find("|application/zip|base64|"), std::string::npos) << a;
  const std::string entries = ZipEntries(a.substr(a.rfind('|') + 1));
  EXPECT_NE(entries.find(zip_name.substr(0, 20) + ".log 8 "), std::string::npos) << entries;
  EXPECT_NE(entries.find("Data backup"), std::string::npos) << entries;
  // The zip is gone, the temporary copy too; the run log names the recipients.
  EXPECT_FALSE(fs::exists(temp_dir_ + zip_name));
  EXPECT_FALSE(fs::exists(temp_dir_ + zip_name.substr(0, 20) + ".log"));
  EXPECT_TRUE(fs::is_empty(temp_dir_));
  EXPECT_TRUE(Has(Log(), "  ==> Mail notifications were sent to: ops@example.org\r\n")) << Log();
  ExpectNoPasswordIn(Log());
  ExpectNoPasswordIn(ReadFile(tmp_.path() / "logs/SvSmtp.log"));
}

TEST_F(MailReportTest, PlainAndEncryptedLogAndDefaultSubject) {
  REQUIRE_AIOSMTPD();
  StartServer();
  WriteMailTask(mmAlways, "ops@example.org", [](TMailData& m) { m.ZipMode = zmNo; });
  ASSERT_EQ(RunWithMail(), 0);
  WriteMailTask(mmAlways, "ops@example.org", [](TMailData& m) {
    m.ZipMode = zmEncrypt;
    m.CryptKey = "zip key 1";
  });
  ASSERT_EQ(RunWithMail(), 0);
  ASSERT_EQ(server_.Count(), 2);
  const TReceivedMail plain = server_.Mail(1);
  EXPECT_EQ(plain["subject"].substr(0, 18), "Savrin: Backup on ");
  ASSERT_EQ(plain.Attachments.size(), 1u);
  EXPECT_NE(plain.Attachments[0].find(".log|text/plain|8bit|"), std::string::npos) << plain.Attachments[0];
  EXPECT_NE(plain.Attachments[0].find("Data backup"), std::string::npos);
  const TReceivedMail encrypted = server_.Mail(2);
  ASSERT_EQ(encrypted.Attachments.size(), 1u);
  const std::string& a = encrypted.Attachments[0];
  // AES entries carry method 99.
  EXPECT_NE(ZipEntries(a.substr(a.rfind('|') + 1)).find(".log 99 "), std::string::npos);
  EXPECT_FALSE(fs::exists(temp_dir_ + a.substr(0, a.find('|'))));
  EXPECT_TRUE(fs::is_empty(temp_dir_));
}

TEST_F(MailReportTest, OnlyOnErrorsAndRecipientMarks) {
  REQUIRE_AIOSMTPD();
  StartServer();
  // No errors: nothing sent and nothing logged.
  prot_mode_ = 3 | 0x80;
  WriteMailTask(mmError, "ops@example.org");
  ASSERT_EQ(RunWithMail(), 0);
  EXPECT_EQ(server_.Count(), 0);
  EXPECT_FALSE(Has(Log(), "Preparing mail delivery")) << Log();
  EXPECT_FALSE(Has(Log(), "Mail notifications")) << Log();
  // Every recipient marked away for a run without errors.
  WriteMailTask(mmAlways, "#errors@example.org,*off@example.org");
  ASSERT_EQ(RunWithMail(), 0);
  EXPECT_EQ(server_.Count(), 0);
  EXPECT_TRUE(Has(Log(), "  *** No recipients specified to receive a mail after backup without errors\r\n"))
      << Log();
}

TEST_F(MailReportTest, UnsentMailIsLoggedAndLeavesTheResult) {
  REQUIRE_AIOSMTPD();
  StartServer("gone@example.org");
  prot_mode_ = 3 | 0x80;
  WriteMailTask(mmAlways, "gone@example.org");
  ASSERT_EQ(RunWithMail(), 0);
  EXPECT_EQ(result_, brOK);
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "  *** Error during mail delivery (SMTP: 127.0.0.1:" + std::to_string(server_.Port()) +
                           ")\r\n"))
      << log;
  EXPECT_TRUE(Has(log, "      - Could not deliver mail to gone@example.org!\r\n")) << log;
  ExpectNoPasswordIn(log);

  // No server at all.
  WriteMailTask(mmAlways, "ops@example.org", nullptr, test::FreeLoopbackPort());
  ASSERT_EQ(RunWithMail(), 0);
  EXPECT_EQ(result_, brOK);
  EXPECT_TRUE(Has(Log(), "  *** Error during mail delivery (SMTP: 127.0.0.1:")) << Log();
}

TEST(ReportSubjectTest, EmptyTemplateAndRecipientUserName) {
  const std::string s = ReportSubject("", "Backup on ", "/t/Docs.buj", 43891.5, 43891.6, "  Status: OK");
  EXPECT_EQ(s.substr(0, 18), "Savrin: Backup on ");
  EXPECT_EQ(ReportSubject("%DURATION%|%end%", "", "", 43891.5, 43891.5 + 3725.0 / 86400, ""),
            "1:02:05|2020-03-01 13:02");
  EXPECT_EQ(ReportRecipientText(mmAlways, "%username%@example.org,#x@y", false),
            GetUserLoginName() + "@example.org");
}

}  // namespace
}  // namespace sv
