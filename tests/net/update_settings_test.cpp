/*
 * Checks that update settings load from and save back to an INI-style config file, including an
 * older file without every key. It also checks that a server folder named in the file always comes
 * back ending in a slash, and that the text for a downloaded update names the installer and says
 * it does not start it. LoadUpdateSettings takes the current day number as its third argument and
 * uses it to fill in a missing last-check value.
 */
#include <gtest/gtest.h>

#include "net/update_settings.h"
#include "tests/support/test_support.h"

namespace sv::test {
namespace {

TEST(UpdateSettingsTest, RoundTripAndOlderKeys) {
  TempDir tmp;
  const std::string cfg = (tmp.path() / "SvMain.cfg").string();
  // An older file: the MD5 switch only, no LastCheck.
  WriteFile(cfg, "[Updates]\r\nUseMd5Checksum=1\r\nWeekDay=9\r\n");
  TUpdateSettings s;
  // With no LastCheck key, loading at 46000.25 gives 45999, the whole day before. Loading also
  // writes that value back into the file, followed by " ; ", as the check below shows.
  LoadUpdateSettings(cfg, s, 46000.25);
  EXPECT_EQ(s.CheckHash, 1);
  EXPECT_EQ(s.UpdateDay, 0) << "values above 7 read as 0";
  EXPECT_EQ(s.LastUpdateCheck, 45999.0) << "yesterday";
  EXPECT_NE(ReadFile(cfg).find("LastCheck=45999 ; "), std::string::npos) << ReadFile(cfg);

  s.DownloadDir = "/home/anna/Downloads/";
  s.LastCheckedVersion = "6.4.12";
  s.CheckHash = 2;
  s.CleanUpDl = false;
  s.Proxy = {true, "proxy.example.org", "me", "pröxy pw", 3128};
  // Three separate savers write different keys to the same file, and the reload below expects all
  // of them, so none may drop what another wrote.
  SaveLastCheckedVersion(cfg, s);
  SaveUpdateSettings(cfg, s);
  SaveUpdateDay(cfg, 3);
  EXPECT_EQ(ReadFile(cfg).find("pröxy pw"), std::string::npos) << "the proxy password is encoded";
  TUpdateSettings back;
  LoadUpdateSettings(cfg, back, 46010);
  EXPECT_EQ(back.DownloadDir, s.DownloadDir);
  EXPECT_EQ(back.LastCheckedVersion, "6.4.12");
  EXPECT_EQ(back.CheckHash, 2);
  EXPECT_FALSE(back.CleanUpDl);
  EXPECT_EQ(back.UpdateDay, 3);
  // The last check stays 45999 on reload at 46010 because the key is now present in the file.
  EXPECT_EQ(back.LastUpdateCheck, 45999.0);
  EXPECT_EQ(back.Proxy.Password, "pröxy pw");
  EXPECT_EQ(back.Proxy.Port, 3128);
  EXPECT_TRUE(back.Proxy.UseProxy);
  // No server named in the file: the maker's folder; nothing is written for it.
  EXPECT_EQ(back.ServerUrl, kUpdateServerUrl);
  EXPECT_EQ(ReadFile(cfg).find("ServerUrl"), std::string::npos) << ReadFile(cfg);
}

TEST(UpdateSettingsTest, AServerFolderNamedInTheFileIsAFolder) {
  TempDir tmp;
  const std::string cfg = (tmp.path() / "SvMain.cfg").string();
  for (const char* url : {"http://127.0.0.1:8080/mirror/sv", "http://127.0.0.1:8080/mirror/sv/"}) {
    WriteFile(cfg, std::string("[Updates]\r\nServerUrl=") + url + "\r\nLastCheck=46000 ; 2025-12-08\r\n");
    TUpdateSettings s;
    LoadUpdateSettings(cfg, s, 46010);
    EXPECT_EQ(s.ServerUrl, "http://127.0.0.1:8080/mirror/sv/") << url;
  }
}

TEST(UpdateSettingsTest, DownloadedUpdateIsNamedNotStarted) {
  const std::string text = UpdateDownloadedText("6.4.12", "/home/anna/Setup/sv-setup-64.exe", 2);
  EXPECT_NE(text.find("\"/home/anna/Setup/sv-setup-64.exe\""), std::string::npos);
  EXPECT_NE(text.find("SHA-256"), std::string::npos);
  EXPECT_NE(text.find("does not start"), std::string::npos);
}

}  // namespace
}  // namespace sv::test
