/*
 * Checks the XDG directory lookup: reading a user-dirs file against a given home folder, falling
 * back to folders under home when the file or an entry is missing, and deriving the config, data
 * and temp base folders from environment fields with defaults.
 */
#include "foundation/xdg_dirs.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(XdgDirs, UserDirsFileWithHomeQuotesAndBrokenLines) {
  // The home is passed with a trailing slash, yet the expected paths hold a single slash and
  // PICTURES ends without one, so joining with home does not double the slash.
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
  // No file under the config folder: DESKTOP falls back to a Desktop folder under home, while
  // DOCUMENTS falls back to home itself.
  EXPECT_EQ(XdgUserDir(env, "DESKTOP"), "/home/bob/Desktop");
  EXPECT_EQ(XdgUserDir(env, "DOCUMENTS"), "/home/bob");
  env.Home.clear();
  // With an empty home there is nothing to fall back to, so the result is empty.
  EXPECT_EQ(XdgUserDir(env, "DOCUMENTS"), "");
}

TEST(XdgDirs, BaseDirectoriesIgnoreRelativeValues) {
  TXdgEnvironment env;
  env.Home = "/home/bob";
  EXPECT_EQ(env.ConfigHome(), "/home/bob/.config");
  EXPECT_EQ(env.DataHome(), "/home/bob/.local/share");
  EXPECT_EQ(env.TempDir(), "/tmp");
  // A relative XDG value is ignored and the default under home comes back; absolute values are
  // used with their trailing slash removed.
  env.XdgConfigHome = "relative/config";
  env.XdgDataHome = "/data/";
  env.TmpDir = "/var/tmp/";
  EXPECT_EQ(env.ConfigHome(), "/home/bob/.config");
  EXPECT_EQ(env.DataHome(), "/data");
  EXPECT_EQ(env.TempDir(), "/var/tmp");
}

}  // namespace
}  // namespace sv
