/*
 * Tests the helpers that build mail text: dot stuffing for the message body, Base64, encoded
 * header words, address parsing and formatting, attachment content types and the Date header. Each
 * case compares a helper's output with a fixed string or checks a round trip.
 */
#include <gtest/gtest.h>

#include "net/mail_mime.h"
#include "net/mailer.h"

namespace sv {
namespace {

TEST(MailMimeTest, DotStuffingAndLineEnds) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\r\n.\r\nb", "a\r\n..\r\nb\r\n.\r\n"},
      {".start\nmid\n..two\n", "..start\r\nmid\r\n...two\r\n.\r\n"},
      {"", ".\r\n"},
      {"x.y\r.z", "x.y\r\n..z\r\n.\r\n"},
  };
  // Lone LF and lone CR become CRLF, a dot opening any line is doubled, and a missing final CRLF
  // is added before the ".\r\n" terminator. In "x.y\r.z" the CR opens a new line, so ".z" becomes
  // "..z".
  for (const Case& c : cases) EXPECT_EQ(DotStuff(c.in), c.out) << c.in;
}

TEST(MailMimeTest, Base64RoundTripAndLines) {
  const std::string bytes("\0\xff\x10 binary \r\n", 13);
  // Every prefix from 0 to 13 bytes is round-tripped, which covers lengths leaving 0, 1 or 2 bytes
  // over a group of three.
  for (size_t n = 0; n <= bytes.size(); ++n)
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes.substr(0, n))), bytes.substr(0, n));
  EXPECT_EQ(EncodeBase64("Man"), "TWFu");
  EXPECT_EQ(EncodeBase64("Ma"), "TWE=");
  // With a line length of 76, the first CRLF comes after exactly 76 characters.
  const std::string wrapped = EncodeBase64(std::string(100, 'x'), 76);
  EXPECT_EQ(wrapped.find("\r\n"), 76u);
}

TEST(MailMimeTest, EncodedWordsNeverCutACharacter) {
  EXPECT_EQ(EncodeHeaderText("Plain ASCII subject"), "Plain ASCII subject");
  // "=?" in a plain text would be read as an encoded word: encode it too.
  EXPECT_EQ(EncodeHeaderText("a =?x?= b").substr(0, 10), "=?UTF-8?B?");
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "äö€😀";
  const std::string encoded = EncodeHeaderText(long_text, 9);
  std::string decoded;
  size_t pos = 0;
  while ((pos = encoded.find("=?UTF-8?B?", pos)) != std::string::npos) {
    const size_t end = encoded.find("?=", pos + 10);
    ASSERT_NE(end, std::string::npos);
    const std::string word = DecodeBase64(encoded.substr(pos + 10, end - pos - 10));
    // Each word holds whole characters: it is valid UTF-8 on its own.
    ASSERT_FALSE(word.empty());
    // A first byte of the form 10xxxxxx would be a continuation byte, meaning a character was cut.
    // Each word, counting "=?UTF-8?B?" and "?=", stays within 75 characters.
    EXPECT_NE(static_cast<unsigned char>(word[0]) & 0xC0, 0x80u);
    EXPECT_LE(end + 2 - pos, 75u);
    decoded += word;
    pos = end;
  }
  EXPECT_EQ(decoded, long_text);
}

TEST(MailMimeTest, AddressesAndMailboxes) {
  // Both ';' and ',' separate entries, but not the comma inside the quoted name. The empty entry
  // is dropped, leaving three mailboxes.
  const auto list = ParseAddressList("a@x.org; \"Doe, John\" <j@x.org>, ,Jörg <jo@x.org>");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].Name, "Doe, John");
  EXPECT_EQ(list[1].Address, "j@x.org");
  // Without a name only the bracketed address is written. A name with a comma is quoted, a plain
  // one is not, and a non-ASCII one becomes an encoded word.
  EXPECT_EQ(FormatMailbox(list[0]), "<a@x.org>");
  EXPECT_EQ(FormatMailbox(list[1]), "\"Doe, John\" <j@x.org>");
  EXPECT_EQ(FormatMailbox({"Savrin", "s@x.org"}), "Savrin <s@x.org>");
  EXPECT_EQ(FormatMailbox(list[2]).substr(0, 10), "=?UTF-8?B?");
}

TEST(MailMimeTest, AttachmentTypes) {
  struct Case {
    const char* file;
    const char* type;
    const char* expected;
  } cases[] = {
      {"/logs/run.log", "", "text/plain"},
      {"/a/b.ZIP", "", "application/zip"},
      {"/a/b.unknownext", "", "application/octet-stream"},
      {"/a/log.zip", "zip", "application/zip"},
      {"/a/x.txt", "text/plain; charset=utf-8", "text/plain; charset=utf-8"},
  };
  // A given type wins, with "zip" standing for application/zip. Otherwise the extension decides in
  // any case, and an unknown one gives application/octet-stream.
  for (const Case& c : cases) EXPECT_EQ(AttachmentContentType(c.file, c.type), c.expected) << c.file;
}

TEST(MailMimeTest, MailDateIsRfc5322) {
  // 2020-03-01 12:34:56 local time; the test runs with TZ=UTC.
  const std::string d = MailDate(43891.0 + (12 * 3600 + 34 * 60 + 56) / 86400.0);
  EXPECT_EQ(d, "Sun, 1 Mar 2020 12:34:56 +0000");
}

}  // namespace
}  // namespace sv
