#include "foundation/xdg_dirs.h"

#include <gtest/gtest.h>

#include "foundation/shell_services.h"
#include "platform/system_services.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(XdgDirs, UserDirsFileWithHomeQuotesAndBrokenLines) {
  auto dirs = ReadUserDirs(test::DataPath("system/user-dirs.dirs").string(), "/home/alice/");
  const std::map<std::string, std::string> expected = {
      {"DESKTOP", "/home/alice/Schreibtisch"},
      {"DOCUMENTS", "/home/alice/My \"Docs\""},
      {"DOWNLOAD", "/srv/downloads"},
      {"PICTURES", "/home/alice"},
      {"PUBLICSHARE", "/home/alice/\xC3\x96" "ffentlich"},
  };
  // MUSIC is relative, VIDEOS names no folder below $HOME, TEMPLATES has an
  // open quote: all three are dropped.
  EXPECT_EQ(dirs, expected);
}

TEST(XdgDirs, MissingFileOrEntryFallsBackToHome) {
  TXdgEnvironment env;
  env.Home = "/home/bob";
  env.XdgConfigHome = "/nonexistent-config";
  EXPECT_EQ(XdgUserDir(env, "DESKTOP"), "/home/bob/Desktop");
  EXPECT_EQ(XdgUserDir(env, "DOCUMENTS"), "/home/bob");
  env.Home.clear();
  EXPECT_EQ(XdgUserDir(env, "DOCUMENTS"), "");
}

TEST(XdgDirs, BaseDirectoriesIgnoreRelativeValues) {
  TXdgEnvironment env;
  env.Home = "/home/bob";
  EXPECT_EQ(env.ConfigHome(), "/home/bob/.config");
  EXPECT_EQ(env.DataHome(), "/home/bob/.local/share");
  EXPECT_EQ(env.TempDir(), "/tmp");
  env.XdgConfigHome = "relative/config";
  env.XdgDataHome = "/data/";
  env.TmpDir = "/var/tmp/";
  EXPECT_EQ(env.ConfigHome(), "/home/bob/.config");
  EXPECT_EQ(env.DataHome(), "/data");
  EXPECT_EQ(env.TempDir(), "/var/tmp");
}

TEST(KnownFolders, FromTheFakeEnvironmentAndUserDirs) {
  test::TempDir tmp;
  test::WriteFile(tmp.path() / "cfg/user-dirs.dirs",
                  test::ReadFile(test::DataPath("system/user-dirs.dirs")));
  FakeSystemServices fake;
  fake.Home = "/home/alice";
  fake.Env["XDG_CONFIG_HOME"] = tmp / "cfg";
  fake.Env["XDG_DATA_HOME"] = tmp / "data";
  fake.Env["ProgramW6432"] = "/opt/programs";
  ScopedSystemServices scoped(fake);

  const struct {
    int csidl;
    std::string expected;
  } cases[] = {
      {0, "/home/alice/Schreibtisch"},
      {5, "/home/alice/My \"Docs\""},
      {7, tmp / "cfg/autostart"},
      {13, "/home/alice"},
      {26, tmp / "cfg"},
      {28, tmp / "data"},
      {6, ""},
      {999, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetSpecialFolder(c.csidl), c.expected) << c.csidl;
  EXPECT_EQ(GetDesktopFolder(), "/home/alice/Schreibtisch");
  EXPECT_EQ(GetDocumentsFolder(), "/home/alice/My \"Docs\"");
  EXPECT_EQ(GetAppDataFolder(), tmp / "cfg");
  EXPECT_EQ(GetProgramFilesFolder(4), "/opt/programs");
  EXPECT_EQ(GetProgramFilesFolder(2), "/opt");  // variable not set
  EXPECT_EQ(GetProgramFilesFolder(5), "/usr/share");
  EXPECT_EQ(GetProgramFilesFolder(9), "/opt");
}

}  // namespace
}  // namespace sv
