/*
 * Feeds Unix-style, Windows-style and MLSD listing lines to the parsers and checks name, type,
 * size and time for each. Unix lines without a year take it from a fixed "now", so dates later
 * than that fall into the year before. Lines that describe no item must be refused, and a whole
 * CRLF listing is split into items with blank lines skipped.
 */
#include <gtest/gtest.h>

#include "net/ftp_listing.h"

namespace sv {
namespace {

// Minute precision is enough for the expected times.
std::string Stamp(TDateTime dt) { return FormatDateTime("yyyy-mm-dd hh:nn", dt); }

// "Now" of the listings below: 2021-03-10 12:00 (TZ=UTC in the tests).
TDateTime ListNow() { return EncodeDateTime(2021, 3, 10, 12, 0, 0, 0); }

// One listing line with the name, type, size and local time it must parse to.
struct ListCase {
  std::string line;
  std::string name;
  TFtpItemType type;
  int64_t size;
  std::string time;  // local, "yyyy-mm-dd hh:nn"
};

// The line is repeated in each message so a failure names the case.
void Check(const ListCase& c) {
  TFtpListItem item;
  ASSERT_TRUE(ParseListLine(c.line, ListNow(), item)) << c.line;
  EXPECT_EQ(item.Name, c.name) << c.line;
  EXPECT_EQ(item.Type, c.type) << c.line;
  EXPECT_EQ(item.Size, c.size) << c.line;
  EXPECT_EQ(Stamp(item.ModifiedDate), c.time) << c.line;
}

// With now at 2021-03-10, "Mar 09 23:59" falls in 2021, while "Dec 24 18:05" and "Oct 31 10:00"
// would be in the future and so fall in 2020.
TEST(FtpListingTest, UnixListLines) {
  const ListCase cases[] = {
      // vsftpd
      {"-rw-r--r--    1 0        0          307200 Jan 15  2020 report.pdf", "report.pdf",
       TFtpItemType::File, 307200, "2020-01-15 00:00"},
      {"drwxr-xr-x    2 1000     1000         4096 Mar 09 23:59 new folder", "new folder",
       TFtpItemType::Dir, 4096, "2021-03-09 23:59"},
      // pyftpdlib
      {"-rw-------   1 tester   tester        12 Dec 24 18:05 .hidden", ".hidden",
       TFtpItemType::File, 12, "2020-12-24 18:05"},
      {"lrwxrwxrwx   1 owner    group          7 Feb 01  2019 link -> target", "link",
       TFtpItemType::Link, 7, "2019-02-01 00:00"},
      // two blanks kept inside a name, no group column
      {"-rw-r--r--   1 ftp  12345678901 Jul  4  2020 a  b.txt", "a  b.txt", TFtpItemType::File,
       12345678901LL, "2020-07-04 00:00"},
      // ls --time-style=long-iso
      {"-rw-r--r-- 1 me me 5 2020-02-29 10:30 leap.txt", "leap.txt", TFtpItemType::File, 5,
       "2020-02-29 10:30"},
      {"drwxr-xr-x   3 u g 4096 Jan  1 00:00 ..", "..", TFtpItemType::ParentDir, 4096,
       "2021-01-01 00:00"},
      {"-rwxr-xr-x+  1 u g 1 Oct 31 10:00 acl.sh", "acl.sh", TFtpItemType::File, 1,
       "2020-10-31 10:00"},
      // only a link's name ends before " -> "
      {"-rw-r--r--    1 0        0               5 Jan 15  2020 a -> b.txt", "a -> b.txt",
       TFtpItemType::File, 5, "2020-01-15 00:00"},
      // a name that begins like a time or a year
      {"-rw-r--r--    1 0        0               5 Jan 15  2020 10:30 notes", "10:30 notes",
       TFtpItemType::File, 5, "2020-01-15 00:00"},
      {"-rw-r--r--    1 0        0               5 Jan 15 09:00 2019 plan.txt", "2019 plan.txt",
       TFtpItemType::File, 5, "2021-01-15 09:00"},
      {"-rw-r--r--    1 0        0               5 Jan 15 09:00  lead.txt", " lead.txt",
       TFtpItemType::File, 5, "2021-01-15 09:00"},
      // a user name with a blank-free digit run and a large size
      {"-rw-r--r--    1 1001     1001     5368709120 Feb 28  2020 disk.img", "disk.img",
       TFtpItemType::File, 5368709120LL, "2020-02-28 00:00"},
  };
  for (const ListCase& c : cases) Check(c);
}

// Two-digit years 99 and 20 give 1999 and 2020, 12:05AM gives 00:05, 11:59PM gives 23:59, and the
// size "5,000" reads as 5000.
TEST(FtpListingTest, WindowsListLines) {
  const ListCase cases[] = {
      {"01-15-20  10:30AM       <DIR>          Backup 2020", "Backup 2020", TFtpItemType::Dir, 0,
       "2020-01-15 10:30"},
      {"12-31-99  11:59PM                 1234 old.txt", "old.txt", TFtpItemType::File, 1234,
       "1999-12-31 23:59"},
      {"02-29-2020  12:05AM             5,000 leap.bin", "leap.bin", TFtpItemType::File, 5000,
       "2020-02-29 00:05"},
      {"2020-07-04  22:30                  7 iso.txt", "iso.txt", TFtpItemType::File, 7,
       "2020-07-04 22:30"},
      {"06-01-20  08:00PM                    0 12-31-99 note.txt", "12-31-99 note.txt",
       TFtpItemType::File, 0, "2020-06-01 20:00"},
      {"06-01-20  12:00PM       <DIR>          sub  two", "sub  two", TFtpItemType::Dir, 0,
       "2020-06-01 12:00"},
  };
  for (const ListCase& c : cases) Check(c);
}

TEST(FtpListingTest, LinesThatDescribeNothing) {
  // A total line, an empty line, free text and a line whose size column is not a number must each
  // be refused.
  for (const char* line : {"total 24", "", "garbage line", "-rw-r--r-- 1 u g x Jan 1 2020 name"}) {
    TFtpListItem item;
    EXPECT_FALSE(ParseListLine(line, ListNow(), item)) << line;
  }
}

// Fact names match regardless of case, fractional seconds are dropped, and the name is what
// follows the first "; ", so "a;b c" stays whole. A line without a modify fact gives the time that
// formats as 1899-12-30 00:00.
TEST(FtpListingTest, MlsdLines) {
  struct Case {
    std::string line, name;
    TFtpItemType type;
    int64_t size;
    std::string gmt;
  } cases[] = {
      {"type=file;size=307200;modify=20200115103000;perm=r; report.pdf", "report.pdf",
       TFtpItemType::File, 307200, "2020-01-15 10:30"},
      {"Type=dir;Modify=20200115103000.250;UNIX.mode=0755; a;b c", "a;b c", TFtpItemType::Dir, 0,
       "2020-01-15 10:30"},
      {"type=cdir;modify=20200101000000; /home/x", "/home/x", TFtpItemType::CurrentDir, 0,
       "2020-01-01 00:00"},
      {"type=pdir; ..", "..", TFtpItemType::ParentDir, 0, "1899-12-30 00:00"},
      {"type=OS.unix=slink:/tmp;size=4; lnk", "lnk", TFtpItemType::Link, 4, "1899-12-30 00:00"},
      {"size=12;type=file; no time.txt", "no time.txt", TFtpItemType::File, 12, "1899-12-30 00:00"},
  };
  for (const Case& c : cases) {
    TFtpListItem item;
    ASSERT_TRUE(ParseMlsdLine(c.line, item)) << c.line;
    EXPECT_EQ(item.Name, c.name) << c.line;
    EXPECT_EQ(item.Type, c.type) << c.line;
    EXPECT_EQ(item.Size, c.size) << c.line;
    EXPECT_EQ(Stamp(item.ModifiedDateGMT), c.gmt) << c.line;
  }
}

TEST(FtpListingTest, WholeListingWithCrLf) {
  const std::string text =
      "type=cdir;modify=20200101000000; .\r\n"
      "type=file;size=1;modify=20200101000000; a.txt\r\n"
      "\r\n"
      "type=dir;modify=20200101000000; sub\r\n";
  // Four non-empty lines but one empty CRLF line: the empty one is skipped, leaving three items
  // with the cdir entry first.
  const std::vector<TFtpListItem> items = ParseListing(text, true, ListNow());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].Name, "a.txt");
  EXPECT_EQ(items[2].Name, "sub");
}

}  // namespace
}  // namespace sv
