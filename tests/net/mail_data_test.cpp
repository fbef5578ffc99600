/*
 * Tests how TMailData is written to an in-memory INI section and read back, along with the
 * recipient-list helpers. Round trips compare whole structs with ==. Other cases put keys into the
 * section first, to check what a write removes and what a read makes of them.
 */
#include <gtest/gtest.h>

#include "net/mail_data.h"
#include "foundation/mem_ini_file.h"

namespace sv {
namespace {

// Even with both secrets empty the write stores an Encrypt key, and the secrets read back empty.
TEST(MailDataTest, EmptyPasswordsReadBackEmpty) {
  TMemIniFile ini("");
  TMailData d;
  InitMailData(d);
  d.SMTP = "smtp";
  WriteMailData(ini, "Mail", d);
  EXPECT_TRUE(ini.ValueExists("Mail", "Encrypt"));
  TMailData back;
  ReadMailData(ini, "Mail", back);
  EXPECT_TRUE(back.Password.empty());
  EXPECT_TRUE(back.CryptKey.empty());
  EXPECT_EQ(back, d);
}

TEST(MailDataTest, RoundTripOfEverySetting) {
  TMemIniFile ini("");
  ini.WriteString("Mail", "SendLog", "1");
  TMailData d;
  d.SMTP = "smtp.example.org";
  d.Username = "me";
  d.Password = "mail pässword";
  d.Sender = "Backup";
  d.ReplyTo = "me@example.org";
  d.Recipients = "a@x.org,#b@x.org,*c@x.org";
  d.Subject = "Report %taskname%";
  d.Attachments = "/tmp/a.txt,\"/tmp/with blank.txt\"";
  d.CryptKey = "zip key";
  d.Port = 465;
  d.SecureMode = stImplicit;
  d.LogMode = mmError;
  d.ZipMode = zmEncrypt;
  WriteMailData(ini, "Mail", d);
  // The SendLog key put there before the write is removed by it.
  EXPECT_FALSE(ini.ValueExists("Mail", "SendLog"));
  // The attachment list is split into numbered keys. The quoted second entry keeps its quotes in
  // Attachment1, which is the section's last key.
  EXPECT_EQ(ini.ReadString("Mail", "Attachment1", ""), "\"/tmp/with blank.txt\"");
  EXPECT_EQ(ini.ReadSection("Mail").back(), "Attachment1");
  TMailData back;
  ReadMailData(ini, "Mail", back);
  EXPECT_EQ(back, d);
}

TEST(MailDataTest, OlderAndInconsistentKeys) {
  TMemIniFile ini("");
  ini.WriteString("Mail", "SendLog", "1");
  ini.WriteString("Mail", "AsZip", "2");
  TMailData d;
  ReadMailData(ini, "Mail", d);
  // With only SendLog=1 and AsZip=2 present, the read maps them to mmAlways and zmYes, and the
  // port falls back to 25.
  EXPECT_EQ(d.LogMode, mmAlways);
  EXPECT_EQ(d.ZipMode, zmYes);
  EXPECT_EQ(d.Port, 25);
}

TEST(MailDataTest, RecipientMarks) {
  // A leading '#' marks a recipient for error reports only, '*' one who gets none, and no mark one
  // who always gets them. Blanks are trimmed and the empty entry is dropped.
  const std::vector<TRecipient> list = ParseRecipients("a@x.org, #b@x.org,,*c@x.org");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (TRecipient{"a@x.org", rmAlways}));
  EXPECT_EQ(list[1], (TRecipient{"b@x.org", rmOnError}));
  EXPECT_EQ(list[2], (TRecipient{"c@x.org", rmNever}));
  EXPECT_EQ(JoinRecipients(list), "a@x.org,#b@x.org,*c@x.org");

  struct Case {
    TMailMode mode;
    bool errors;
    std::vector<std::string> to;
  } cases[] = {
      {mmNone, true, {}},
      {mmAlways, false, {"a@x.org"}},
      {mmAlways, true, {"a@x.org", "b@x.org"}},
      {mmError, false, {}},
      {mmError, true, {"a@x.org", "b@x.org"}},
  };
  // mmNone mails nobody, and mmError mails only when errors is true. Errors add the '#' recipient
  // to the unmarked one, and '*' is never chosen.
  for (const Case& c : cases) {
    EXPECT_EQ(ReportRecipients(c.mode, "a@x.org,#b@x.org,*c@x.org", c.errors), c.to)
        << c.mode << " " << c.errors;
  }
}

TEST(MailDataTest, SecurityNames) {
  EXPECT_EQ(MailSecurityName(stExplicit), "STARTTLS");
  EXPECT_EQ(MailSecurityName(stRequired), "TLS");
  EXPECT_EQ(MailSecurityName(stImplicit), "SSL");
  EXPECT_EQ(MailSecurityName(stNone), "No");
}

}  // namespace
}  // namespace sv
