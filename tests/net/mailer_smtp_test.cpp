// TmMailer against a real SMTP server on loopback (aiosmtpd): each SASL
// mechanism, STARTTLS and TLS from the first byte, a refused recipient,
// wrong and missing credentials, and what a mail program reads out of the
// message (Python's email package).
#include <filesystem>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

#include "net/mail_mime.h"
#include "net/mail_test.h"
#include "net/mailer.h"
#include "tests/net/smtp_test_support.h"

namespace sv::test {
namespace {

// Tests use server_ through Start, or start a local server per case. options_ always holds the
// password of the server in use, so that MakeMailer and ExpectPasswordHidden agree with it.
class MailerSmtpTest : public ::testing::Test {
 protected:
  void SetUp() override { SV_REQUIRE_PACKAGE(HaveAiosmtpd(), "python3-aiosmtpd"); }

  // When a test fails, the SMTP protocol log is printed so the dialogue can be read in the test
  // output.
  void TearDown() override {
    if (HasFailure() && std::filesystem::exists(LogName()))
      std::cout << "---- SvSmtp.log ----\n" << ReadFile(LogName()) << "-------------------\n";
  }

  void Start(const TSmtpServerOptions& options) {
    // options_ is stored before starting, so later MakeMailer calls set the password this server
    // accepts.
    options_ = options;
    ASSERT_TRUE(server_.Start(tmp_.path(), options)) << "the SMTP test server did not start";
  }

  // A mailer for the running server; `tls`: made with certificate names.
  std::unique_ptr<TmMailer> MakeMailer(bool tls = true) {
    // Only the TLS variant gets certificate names. TlsModesWithoutTlsMakeNoConnection shows that a
    // mailer without them cannot open TLS at all.
    auto m = tls ? std::make_unique<TmMailer>(tmp_.path().string() + "/", "svmainroot.pem", "svmain.crt",
                                              "svmain.key", "TwelveOakTrees")
                 : std::make_unique<TmMailer>();
    m->Host = "127.0.0.1";
    // The port points at server_; tests that run their own server overwrite Port afterwards.
    m->Port = server_.Port();
    m->UserId = kSmtpUser;
    m->SetPassword(options_.Password);
    m->ContentType = ctUtf8;
    m->HeloName = "Savrin";
    m->From = {"Savrin", "backup@example.org"};
    m->Recipients = "ops@example.org";
    m->Subject = "Test";
    m->AddToBody("Line one");
    m->ConnectTimeout = m->ReadTimeout = 15000;
    // Every mailer logs to the same file, which TearDown and ExpectPasswordHidden read back.
    m->SetLogname(LogName());
    m->SetWriteLogFile(true);
    return m;
  }

  std::string LogName() const { return (tmp_.path() / "SvSmtp.log").string(); }

  // No trace of the password in the protocol log, plain or encoded.
  void ExpectPasswordHidden(const std::string& context) {
    const std::string log = ReadFile(LogName());
    // This is the SASL PLAIN message with an empty authorization id: NUL, user, NUL, password.
    // AUTH PLAIN sends its base64 form.
    const std::string user_pass = std::string(1, '\0') + kSmtpUser + std::string(1, '\0') + options_.Password;
    for (const std::string& secret :
         {options_.Password, EncodeBase64(options_.Password), EncodeBase64(user_pass)}) {
      EXPECT_EQ(log.find(secret), std::string::npos) << context << ": " << secret;
    }
  }

  TempDir tmp_;
  TTestSmtpServer server_;
  TSmtpServerOptions options_;
};

TEST_F(MailerSmtpTest, EachMechanismAuthenticatesWithoutLeakingThePassword) {
  // Each mechanism gets its own server offering only that mechanism, so the mailer is forced to
  // use it. Its own subdirectory keeps the mail-N counts separate, so Count() is 1 each time.
  for (const char* mechanism : {"LOGIN", "PLAIN", "CRAM-MD5", "CRAM-SHA1"}) {
    SCOPED_TRACE(mechanism);
    TTestSmtpServer server;
    TSmtpServerOptions options;
    options.Mechanisms = mechanism;
    // The server options are copied into options_ so MakeMailer sets the password this server
    // expects.
    options_ = options;
    ASSERT_TRUE(server.Start(tmp_.path() / mechanism, options));
    auto m = MakeMailer();
    m->Port = server.Port();
    EXPECT_TRUE(m->Send()) << (m->ErrorList().empty() ? "" : m->ErrorList()[0].ErrMsg);
    ASSERT_EQ(server.Count(), 1);
    // The server records the authenticated user in the envelope file as an auth= line.
    EXPECT_NE(server.Mail(1).Envelope.find("auth=tester"), std::string::npos);
    EXPECT_NE(ReadFile(LogName()).find(std::string("AUTH ") + mechanism), std::string::npos);
    ExpectPasswordHidden(mechanism);
  }
}

TEST_F(MailerSmtpTest, WrongPasswordFailsAsAuthenticationWithoutShowingIt) {
  Start({});
  auto m = MakeMailer();
  m->SetPassword("wrong pässword");
  // This keeps ExpectPasswordHidden looking for the password the mailer actually sent.
  options_.Password = "wrong pässword";
  EXPECT_FALSE(m->Send());
  ASSERT_EQ(m->ErrorList().size(), 1u);
  EXPECT_EQ(m->ErrorList()[0].ErrType, seSmtp);
  EXPECT_NE(m->ErrorList()[0].ErrMsg.find("Authentication Failed"), std::string::npos);
  // The error message must not repeat any part of the password.
  EXPECT_EQ(m->ErrorList()[0].ErrMsg.find("wrong"), std::string::npos);
  EXPECT_EQ(server_.Count(), 0);
  ExpectPasswordHidden("wrong password");
}

TEST_F(MailerSmtpTest, UserOrPasswordAloneSendsWithoutAuthentication) {
  Start({});
  for (bool user_only : {true, false}) {
    auto m = MakeMailer();
    // With only one of user and password set, no AUTH command is sent, yet the mail still goes
    // out.
    if (user_only) m->SetPassword("");
    else m->UserId.clear();
    EXPECT_TRUE(m->Send());
  }
  ASSERT_EQ(server_.Count(), 2);
  // An empty auth= line means the server saw no authenticated user.
  for (int i = 1; i <= 2; ++i) EXPECT_NE(server_.Mail(i).Envelope.find("auth=\n"), std::string::npos);
  EXPECT_EQ(ReadFile(LogName()).find("Sent: AUTH"), std::string::npos);
}

TEST_F(MailerSmtpTest, StartTlsAndImplicitTls) {
  struct Case {
    const char* server_tls;
    TSecTransfer mode;
  };
  // stExplicit and stRequired both upgrade with STARTTLS; stImplicit needs a server that speaks
  // TLS from the first byte.
  for (const Case& c : {Case{"starttls", stExplicit}, Case{"starttls", stRequired},
                        Case{"implicit", stImplicit}}) {
    SCOPED_TRACE(c.server_tls);
    TTestSmtpServer server;
    TSmtpServerOptions options;
    options.Tls = c.server_tls;
    options_ = options;
    // The mode number goes into the directory name because both starttls cases would otherwise
    // share one output directory and its mail count.
    ASSERT_TRUE(server.Start(tmp_.path() / (std::string(c.server_tls) + std::to_string(c.mode)), options));
    auto m = MakeMailer();
    m->Port = server.Port();
    m->SetSecureTransfer(c.mode);
    EXPECT_TRUE(m->Send()) << (m->ErrorList().empty() ? "" : m->ErrorList()[0].ErrMsg);
    ASSERT_EQ(server.Count(), 1);
    // tls=1 in the envelope shows the mail arrived over an encrypted connection.
    EXPECT_NE(server.Mail(1).Envelope.find("tls=1"), std::string::npos);
  }
}

TEST_F(MailerSmtpTest, RequiredTlsRefusesAServerWithoutStartTls) {
  Start({});
  auto m = MakeMailer();
  // A server started with default options has Tls "none", so it never offers STARTTLS.
  m->SetSecureTransfer(stRequired);
  EXPECT_FALSE(m->Send());
  ASSERT_EQ(m->ErrorList().size(), 1u);
  EXPECT_EQ(m->ErrorList()[0].ErrType, seSmtp);
  EXPECT_EQ(server_.Count(), 0);
  // "If available" goes on in the clear.
  m->SetSecureTransfer(stExplicit);
  EXPECT_TRUE(m->Send());
  // The server's count is now 1, so Mail(1) is this second, unencrypted send.
  EXPECT_NE(server_.Mail(1).Envelope.find("tls=0"), std::string::npos);
}

TEST_F(MailerSmtpTest, TlsModesWithoutTlsMakeNoConnection) {
  for (TSecTransfer mode : {stExplicit, stRequired, stImplicit}) {
    TmMailer m;  // no certificate names: TLS is never available
    m.Host = "127.0.0.1";
    // Nothing listens on this port, so the expected seNoSecure error shows the TLS check fails
    // before any connection attempt.
    m.Port = FreeLoopbackPort();
    m.From = {"", "a@example.org"};
    m.Recipients = "b@example.org";
    m.SetSecureTransfer(mode);
    EXPECT_FALSE(m.Send());
    ASSERT_EQ(m.ErrorList().size(), 1u);
    EXPECT_EQ(m.ErrorList()[0].ErrType, seNoSecure);
    EXPECT_EQ(m.ErrorList()[0].ErrMsg, "Error creating SSL session.");
  }
}

TEST_F(MailerSmtpTest, RefusedRecipientIsReportedByAddress) {
  TSmtpServerOptions options;
  options.Refuse = "gone@example.org";
  Start(options);
  auto m = MakeMailer();
  m->Recipients = "ops@example.org, gone@example.org";
  // With continuing allowed, the mail reaches the accepted recipient, but Send still returns false
  // and reports the refused address.
  m->ContinueOnFailedRecipient = true;
  EXPECT_FALSE(m->Send());
  ASSERT_EQ(m->ErrorList().size(), 1u);
  EXPECT_EQ(m->ErrorList()[0].ErrType, seFailedRecipient);
  EXPECT_EQ(m->ErrorList()[0].ErrMsg, "gone@example.org");
  ASSERT_EQ(server_.Count(), 1);
  EXPECT_EQ(server_.Mail(1).Envelope.substr(0, 16), "ops@example.org\n");

  // Without going on, nobody gets it.
  m->ContinueOnFailedRecipient = false;
  // The refused address comes first and continuing is off, so the transaction is dropped and the
  // count stays at 1.
  m->Recipients = "gone@example.org, ops@example.org";
  EXPECT_FALSE(m->Send());
  EXPECT_EQ(server_.Count(), 1);
}

TEST_F(MailerSmtpTest, AMailProgramReadsSubjectNamesBodyAndAttachments) {
  Start({});
  // The attachment holds a line starting with a dot, which must survive SMTP dot handling.
  WriteFile(tmp_.path() / "Prüfung log.txt", "Zeile 1 äöü\r\n.dot line\r\n");
  // The length 9 is given because the bytes include a NUL: P, K, 03, 04, 00, ff, CR, LF and a dot.
  WriteFile(tmp_.path() / "archiv ä.zip", std::string("PK\x03\x04\0\xff\r\n.", 9));
  WriteFile(tmp_.path() / "picture.png", std::string("\x89PNG\r\n", 6));
  auto m = MakeMailer();
  // The subject is long and non-ASCII, so it has to be encoded and folded; it is compared back
  // unchanged.
  m->Subject = "Sicherung: Größe ✓ – Bericht mit einem recht langen Betreff, der umbrochen werden muss";
  // The display name has a comma and umlauts and must come back whole from the parser.
  m->From = {"Bäcker, Jörg", "backup@example.org"};
  m->Recipients = "ops@example.org";
  m->CCList = "cc@example.org";
  m->BCCList = "hidden@example.org";
  // The lines "." and "..two dots" exercise dot-stuffing; the parsed body must equal the input.
  m->Body = {"Größe: 12 MB", ".", "..two dots", "end"};
  // A "|type" after the path sets the content type, and "zip" comes back as application/zip. The
  // png given without one arrives as image/png.
  m->Attachments.AttachedFiles = {(tmp_.path() / "Prüfung log.txt").string() + "|text/plain; charset=utf-8",
                                  (tmp_.path() / "archiv ä.zip").string() + "|zip",
                                  (tmp_.path() / "picture.png").string()};
  m->Priority = TMailPriority::High;
  m->AddExtraHeader("User-Agent", "Savrin - 64-bit (Version 6.0.0)");
  m->AddExtraHeader("Reply-To", "first@example.org");
  // The two headers differ only in case, and the parsed Reply-To is the later address.
  m->AddExtraHeader("reply-to", "admin@example.org");
  ASSERT_TRUE(m->Send()) << m->ErrorList()[0].ErrMsg;
  ASSERT_EQ(server_.Count(), 1);
  const TReceivedMail mail = server_.Mail(1);
  EXPECT_EQ(mail["subject"], m->Subject);
  EXPECT_EQ(mail["from_name"], "Bäcker, Jörg");
  EXPECT_EQ(mail["from_addr"], "backup@example.org");
  EXPECT_EQ(mail["to"], "ops@example.org");
  EXPECT_EQ(mail["cc"], "cc@example.org");
  // The Bcc address reaches the envelope but appears in no header.
  EXPECT_EQ(mail["bcc_header"], "no");
  EXPECT_NE(mail.Envelope.find("hidden@example.org"), std::string::npos);
  EXPECT_EQ(mail["Reply-To"], "admin@example.org");
  EXPECT_EQ(mail["User-Agent"], "Savrin - 64-bit (Version 6.0.0)");
  EXPECT_EQ(mail["X-Priority"], "2 (High)");
  // mail_parse.py prints line breaks as a backslash and n, so the body fits on one output line.
  EXPECT_EQ(mail["body"], "Größe: 12 MB\\n.\\n..two dots\\nend\\n");
  EXPECT_EQ(mail["body_type"], "text/plain;utf-8");
  ASSERT_EQ(mail.Attachments.size(), 3u);
  // The text attachment travels as 8bit and the binary ones as base64; the parser prints binary
  // content as hex.
  EXPECT_EQ(mail.Attachments[0], "Prüfung log.txt|text/plain|8bit|Zeile 1 äöü\\n.dot line\\n");
  EXPECT_EQ(mail.Attachments[1], "archiv ä.zip|application/zip|base64|504b030400ff0d0a2e");
  EXPECT_EQ(mail.Attachments[2], "picture.png|image/png|base64|89504e470d0a");
  // No header line beyond 78 characters.
  const std::string head = mail.Raw.substr(0, mail.Raw.find("\r\n\r\n"));
  size_t start = 0;
  while (start < head.size()) {
    size_t end = head.find("\r\n", start);
    // The last header line has no CR LF inside head, so it ends at head.size().
    if (end == std::string::npos) end = head.size();
    EXPECT_LE(end - start, 78u) << head.substr(start, end - start);
    start = end + 2;
  }
}

TEST_F(MailerSmtpTest, AMissingAttachmentFailsTheMail) {
  Start({});
  auto m = MakeMailer();
  m->Attachments.AttachedFiles = {(tmp_.path() / "missing.log").string()};
  EXPECT_FALSE(m->Send());
  ASSERT_EQ(m->ErrorList().size(), 1u);
  // A missing attachment fails before anything reaches the server. SaveToFile fails as well until
  // the attachments are cleared.
  EXPECT_EQ(m->ErrorList()[0].ErrType, seUnknown);
  EXPECT_EQ(server_.Count(), 0);
  EXPECT_FALSE(m->SaveToFile((tmp_.path() / "saved.eml").string()));
  m->Attachments.Clear();
  EXPECT_TRUE(m->SaveToFile((tmp_.path() / "saved.eml").string()));
  EXPECT_NE(ReadFile(tmp_.path() / "saved.eml").find("Subject: Test\r\n"), std::string::npos);
}

TEST_F(MailerSmtpTest, TestMailGoesToEveryListedAddress) {
  TSmtpServerOptions options;
  options.Refuse = "gone@example.org";
  Start(options);
  TMailData d;
  d.SMTP = "127.0.0.1";
  d.Port = server_.Port();
  d.Username = kSmtpUser;
  d.Password = options_.Password;
  d.Sender = "admin@example.org";
  // The '#' and '*' prefixes are dropped in the reported list, and every address is listed.
  d.Recipients = "ops@example.org,#err@example.org,*off@example.org";
  TmMailer mailer;
  std::string text;
  // text receives the result message that the test mail reports.
  ASSERT_TRUE(SendTestMail(mailer, d, tmp_.path().string() + "/", text)) << text;
  EXPECT_EQ(text, "Mail notifications were sent to:\r\nops@example.org,err@example.org,off@example.org");
  ASSERT_EQ(server_.Count(), 1);
  // Only the fixed 30-character start of the subject is compared.
  EXPECT_EQ(server_.Mail(1)["subject"].substr(0, 30), "Savrin: Mail delivery test on ");
  EXPECT_EQ(server_.Mail(1)["from_addr"], "admin@example.org");
  ExpectPasswordHidden("test mail");

  d.Recipients = "ops@example.org,gone@example.org";
  // A single refused recipient fails the test mail. The message names the server with its port and
  // the address.
  EXPECT_FALSE(SendTestMail(mailer, d, tmp_.path().string() + "/", text));
  EXPECT_EQ(text, "Error during mail delivery (SMTP: 127.0.0.1:" + std::to_string(server_.Port()) +
                      ")\r\n - Could not deliver mail to gone@example.org!");
}

TEST(MailSettingsCheckTest, FirstFailureWins) {
  struct Case {
    TMailData data;
    TMailField field;
    const char* message;
  };
  TMailData ok;
  ok.SMTP = "smtp";
  ok.Username = "me";
  ok.Recipients = "*a@x.org";
  ok.Sender = "Name";
  ok.ReplyTo = "me@x.org";
  // The first case is the valid set, which gives None and an empty message. Each following case
  // breaks exactly one field of it.
  std::vector<Case> cases = {{ok, TMailField::None, ""}};
  cases.push_back({ok, TMailField::Server, "Please specify an SMTP server!"});
  // A server name that is only a blank counts as missing.
  cases.back().data.SMTP = " ";
  cases.push_back({ok, TMailField::User, "Please specify a user name!"});
  cases.back().data.Username.clear();
  cases.push_back({ok, TMailField::Recipients, "Please specify at least one recipient!"});
  // "," holds no address, and "nobody" is not accepted as a reply address.
  cases.back().data.Recipients = ",";
  cases.push_back({ok, TMailField::Reply, "Please specify a valid reply address!"});
  cases.back().data.ReplyTo = "nobody";
  for (const Case& c : cases) {
    std::string message;
    EXPECT_EQ(CheckMailSettings(c.data, message), c.field) << c.message;
    EXPECT_EQ(message, c.message);
  }
  // For implicit TLS the port is 465; for required STARTTLS it is 25.
  EXPECT_EQ(PortForSecurity(stImplicit), 465);
  EXPECT_EQ(PortForSecurity(stRequired), 25);
}

}  // namespace
}  // namespace sv::test
