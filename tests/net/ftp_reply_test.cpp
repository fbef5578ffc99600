/*
 * Tests the FTP reply parser and the helpers that read PASV, EPSV, 257 and MDTM reply texts. Parse
 * feeds lines to one TFtpReplyParser until AddLine reports the reply complete, so each case checks
 * both the reply and how many lines it took. The other tests call the helpers directly and compare
 * their outputs.
 */
#include <gtest/gtest.h>

#include "net/ftp_reply.h"

namespace sv {
namespace {

// Counts lines up to and including the one for which AddLine returns true; if none does, used ends
// as lines.size(). The malformed flag is ignored here.
TFtpReply Parse(const std::vector<std::string>& lines, size_t& used) {
  TFtpReplyParser p;
  used = 0;
  for (const std::string& l : lines) {
    bool malformed = false;
    ++used;
    if (p.AddLine(l, malformed)) break;
  }
  return p.Reply();
}

TEST(FtpReplyTest, SingleAndMultiLineReplies) {
  struct Case {
    std::vector<std::string> lines;
    int code;
    size_t used;
    std::string first, last;
  } cases[] = {
      {{"220 ready"}, 220, 1, "ready", "ready"},
      {{"200"}, 200, 1, "", ""},
      // RFC 959: continuation lines may start with anything, even another
      // code; only "ddd " with the opening code ends the reply.
      {{"211-Features:", " MDTM", "211-not the end", "212 still not", "211 End"}, 211, 5,
       "Features:", "End"},
      {{"230-Welcome", "230-more", "230 Login successful."}, 230, 3, "Welcome", "Login successful."},
  };
  for (const Case& c : cases) {
    size_t used = 0;
    const TFtpReply r = Parse(c.lines, used);
    EXPECT_EQ(r.Code, c.code) << c.lines[0];
    // The 211 case must use all 5 lines: "212 still not" has a different code, so it does not end
    // a reply opened by 211.
    EXPECT_EQ(used, c.used) << c.lines[0];
    // A bare "200" gives an empty first line, and Lines holds each line's text with its code
    // stripped.
    EXPECT_EQ(r.FirstLine(), c.first) << c.lines[0];
    EXPECT_EQ(r.Lines.back(), c.last) << c.lines[0];
  }
}

// A line with no leading code does not complete a reply and is reported through malformed.
TEST(FtpReplyTest, LineWithoutCodeIsRefused) {
  TFtpReplyParser p;
  bool malformed = false;
  EXPECT_FALSE(p.AddLine("hello", malformed));
  EXPECT_TRUE(malformed);
}

TEST(FtpReplyTest, PassiveReplies) {
  struct Case {
    std::string text;
    bool ok;
    std::string address;
    uint16_t port;
  } cases[] = {
      {"Entering Passive Mode (127,0,0,1,195,80).", true, "127.0.0.1", 50000},
      {"Entering Passive Mode 10,1,2,3,4,5", true, "10.1.2.3", 1029},
      {"=192,168,1,20,0,21", true, "192.168.1.20", 21},
      {"Entering Passive Mode (300,0,0,1,1,1)", false, "", 0},
      {"Entering Passive Mode (1,2,3)", false, "", 0},
  };
  // The port is the fifth number times 256 plus the sixth, so 195*256+80 = 50000 and 4*256+5 =
  // 1029. Parentheses are optional, and a number above 255 or too few numbers refuse the reply.
  for (const Case& c : cases) {
    std::string a;
    uint16_t port = 0;
    EXPECT_EQ(ParsePasvReply(c.text, a, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(a, c.address) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
  uint16_t port = 0;
  EXPECT_TRUE(ParseEpsvReply("Entering Extended Passive Mode (|||6446|)", port));
  EXPECT_EQ(port, 6446);
  // The delimiter need not be '|', since any repeated character works; 99999 does not fit a 16-bit
  // port.
  EXPECT_TRUE(ParseEpsvReply("Entering Extended Passive Mode (!!!21!)", port));
  EXPECT_EQ(port, 21);
  EXPECT_FALSE(ParseEpsvReply("Entering Extended Passive Mode (|||99999|)", port));
  EXPECT_FALSE(ParseEpsvReply("no port here", port));
}

TEST(FtpReplyTest, FolderOf257Reply) {
  struct Case {
    std::string text;
    bool ok;
    std::string path;
  } cases[] = {
      {"\"/home/me\" is the current directory", true, "/home/me"},
      {"\"/a \"\"quoted\"\" b\" created", true, "/a \"quoted\" b"},
      {"MKD command successful. \"/x/y\"", true, "/x/y"},
      {"\"/unclosed", true, "/unclosed"},
      {"\"\"\"\"", true, "\""},
      {"/no/quotes here", false, ""},
  };
  // Inside the quotes a doubled quote stands for one quote, so four quotes give a single '"'. Text
  // before the opening quote is skipped, and an unclosed path runs to the end.
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(Parse257Path(c.text, path), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(path, c.path) << c.text;
    }
  }
}

TEST(FtpReplyTest, MdtmTimes) {
  TDateTime dt = 0;
  // Exactly 14 digits (yyyymmddhhnnss) are needed, so 13 are refused. Blanks around the value are
  // ignored, digits after a dot give milliseconds, and 30 February is refused while 29 February
  // 2020 is a real leap day.
  ASSERT_TRUE(ParseFtpTime("20200115103000", dt));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", dt), "2020-01-15 10:30:00");
  ASSERT_TRUE(ParseFtpTime(" 20200229235959.123 ", dt));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", dt), "2020-02-29 23:59:59.123");
  EXPECT_FALSE(ParseFtpTime("20200230000000", dt));
  EXPECT_FALSE(ParseFtpTime("2020011510300", dt));
  EXPECT_EQ(FormatFtpTime(EncodeDateTime(2020, 1, 15, 10, 30, 0, 0)), "20200115103000");
}

}  // namespace
}  // namespace sv
