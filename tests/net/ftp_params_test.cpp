/*
 * Checks the FTP settings record: its defaults, the packed form of the time offset, how missing
 * keys are filled, a write and read round trip through an INI file with passwords and a quoted
 * replacement-character value, the URL texts built from the settings, and loading from a task
 * file.
 */
#include <gtest/gtest.h>

#include "foundation/ini_file.h"
#include "net/ftp_params.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// InitFtpParams resets the connection fields but keeps Caption.
TEST(FtpParamsTest, Defaults) {
  TFtpParams p;
  p.Caption = "kept";
  p.Host = "old";
  InitFtpParams(p);
  EXPECT_EQ(p.Caption, "kept");
  EXPECT_TRUE(p.Host.empty());
  EXPECT_EQ(p.Port, 21);
  EXPECT_TRUE(p.Passive);
  EXPECT_EQ(p.ConnTimeout, 60000);
  EXPECT_EQ(p.ResponseTimeOut, 60000);
  EXPECT_EQ(p.ConnAttempts, 1);
  EXPECT_FALSE(p.UseTimeOffset);
  EXPECT_EQ(p.TimeOffset, 0);  // TZ=UTC
  EXPECT_EQ(p.Proxy.Port, 2121);
  EXPECT_EQ(p.Proxy.Mode, 0);
}

TEST(FtpParamsTest, TimeOffsetPacking) {
  // The figures fit offset + 720 with 4096 added for use: 120 + 720 = 840, plus 4096 gives 4936;
  // -60 + 720 = 660; and 840 unpacks to 120 without use.
  EXPECT_EQ(PackFtpTimeOffset(120, true), 4936);
  EXPECT_EQ(PackFtpTimeOffset(-60, false), 660);
  int32_t offset;
  bool use;
  UnpackFtpTimeOffset(4936, offset, use);
  EXPECT_EQ(offset, 120);
  EXPECT_TRUE(use);
  UnpackFtpTimeOffset(840, offset, use);
  EXPECT_EQ(offset, 120);
  EXPECT_FALSE(use);
}

TEST(FtpParamsTest, MissingKeysTakeTheirDefaults) {
  TMemIniFile ini("");
  ini.WriteString("Ftp", "Host", "h");
  TFtpParams p;
  InitFtpParams(p);
  // A missing ConnTimeout takes the value the record held in ResponseTimeOut before reading
  // (12345), while a missing ResponseTimeOut falls back to 60000.
  p.ResponseTimeOut = 12345;  // what the record held before reading
  p.TimeOffset = 60;
  ReadFtpParams(ini, "Ftp", p);
  EXPECT_EQ(p.CaseMode, tcLower);  // ChangeNames missing
  EXPECT_EQ(p.ConnTimeout, 12345);
  EXPECT_EQ(p.ResponseTimeOut, 60000);
  // A missing TimeOffset leaves the value the record already held.
  EXPECT_EQ(p.TimeOffset, 60);
  EXPECT_FALSE(p.UseTimeOffset);
  EXPECT_TRUE(p.Passive);
}

// Writing replaces the whole Ftp section (Stale is gone) but leaves other sections alone; the
// password is not stored as entered, yet reads back equal.
TEST(FtpParamsTest, RoundTripWithPasswordsAndQuotedReplChar) {
  TMemIniFile ini("");
  ini.WriteString("Proxy", "Extra", "kept");
  ini.WriteString("Ftp", "Stale", "dropped");
  TFtpParams p;
  InitFtpParams(p);
  p.Host = "::1";
  p.Username = "user";
  p.Password = "sécret";
  p.Directory = "/back/%date%";
  p.InvalidChars = ": *";
  p.SecureMode = 3;
  p.UseIPv6 = true;
  p.TimeOffset = -90;
  p.UseTimeOffset = true;
  p.CaseMode = tcUpper;
  p.Proxy.Server = "proxy";
  p.Proxy.Password = "proxy pwd";
  p.Proxy.Mode = 6;
  WriteFtpParams(ini, "Ftp", p);
  EXPECT_EQ(ini.ReadString("Ftp", "ReplChar", ""), "\": *\"");
  EXPECT_FALSE(ini.ValueExists("Ftp", "Stale"));
  EXPECT_EQ(ini.ReadString("Proxy", "Extra", ""), "kept");
  EXPECT_NE(ini.ReadString("Ftp", "Password", ""), "sécret");
  TFtpParams back;
  InitFtpParams(back);
  ReadFtpParams(ini, "Ftp", back);
  EXPECT_EQ(back, p);
}

// An empty host gives no URL; the directory gets exactly one leading slash, the user name stays
// out, SecureMode 3 selects "ftps", and an IPv6 host is put in brackets.
TEST(FtpParamsTest, Urls) {
  TFtpParams p;
  InitFtpParams(p);
  EXPECT_EQ(FtpParamsToUrl(p), "");
  p.Host = "ftp.example.org";
  p.Directory = "backup";
  EXPECT_EQ(FtpParamsToUrl(p), "ftp://ftp.example.org:21/backup");
  p.Directory = "/backup";
  p.Username = "not shown";
  EXPECT_EQ(FtpParamsToUrl(p), "ftp://ftp.example.org:21/backup");
  p.Host = "fe80::1";
  p.Port = 990;
  p.SecureMode = 3;
  p.UseIPv6 = true;
  EXPECT_EQ(MakeFtpUrl(p, ""), "ftps://[fe80::1]:990/");
}

// A missing task file leaves the defaults, so Port is 21. Each inner block ends the writer's
// lifetime before the file is read back, and placeholders such as %date% stay unexpanded in the
// URL.
TEST(FtpParamsTest, LoadFromTaskFile) {
  test::TempDir dir;
  TFtpParams p;
  LoadFtpParams(dir / "missing.buj", p);
  EXPECT_EQ(p.Port, 21);
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(dir / "t.buj", true);
    ini.WriteString("Ftp", "Host", "srv");
    ini.WriteInteger("Ftp", "Port", 2100);
  }
  LoadFtpParams(dir / "t.buj", p);
  EXPECT_EQ(p.Host, "srv");
  EXPECT_EQ(p.Port, 2100);
  // The destination text of a task file, also from the open file.
  EXPECT_EQ(GetTaskFtpUrl(dir / "missing.buj"), "");
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(dir / "t.buj", true);
    ini.WriteString("Ftp", "Host", "srv");
    ini.WriteInteger("Ftp", "Port", 2100);
    ini.WriteString("Ftp", "SubDir", "backup/%date%");
    ini.WriteInteger("Ftp", "UseFTPS", 3);
    ini.WriteString("Ftp", "Username", "someone");
  }
  EXPECT_EQ(GetTaskFtpUrl(dir / "t.buj"), "ftps://srv:2100/backup/%date%");
  TUnicodeIniFile open = TUnicodeIniFile::CreateForRead(dir / "t.buj");
  EXPECT_EQ(ReadFtpUrl(open), "ftps://srv:2100/backup/%date%");
}

}  // namespace
}  // namespace sv
