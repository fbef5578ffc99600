/*
 * Tests the shell service layer while a fake system-services object is active, so folder lookups
 * read injected home and environment values instead of the real ones. Known folders come from XDG
 * variables and a user-dirs file copied into a temp config folder. Shortcuts are written as
 * .desktop files and read back. File operations copy, trash and delete inside a temp folder, with
 * the trash placed under the faked XDG_DATA_HOME.
 */
#include "foundation/shell_services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/system_services.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

TEST(KnownFolders, FromTheFakeEnvironmentAndUserDirs) {
  test::TempDir tmp;
  // The desktop and documents paths expected below come from this copied file in XDG_CONFIG_HOME,
  // not from the home folder alone, so the file must be in place before the lookups.
  test::WriteFile(tmp.path() / "cfg/user-dirs.dirs",
                  test::ReadFile(test::DataPath("system/user-dirs.dirs")));
  FakeSystemServices fake;
  fake.Home = "/home/alice";
  fake.Env["XDG_CONFIG_HOME"] = tmp / "cfg";
  fake.Env["XDG_DATA_HOME"] = tmp / "data";
  fake.Env["ProgramW6432"] = "/opt/programs";
  // Every lookup in this test runs while scoped is alive, so it sees the fake rather than the real
  // environment.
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
  // The csidl is streamed into the failure message so a mismatch names its id; ids without a
  // folder, here 6 and 999, give an empty string rather than an error.
  for (const auto& c : cases) EXPECT_EQ(GetSpecialFolder(c.csidl), c.expected) << c.csidl;
  EXPECT_EQ(GetDesktopFolder(), "/home/alice/Schreibtisch");
  EXPECT_EQ(GetDocumentsFolder(), "/home/alice/My \"Docs\"");
  EXPECT_EQ(GetAppDataFolder(), tmp / "cfg");
  // The argument selects the source: 4 reads ProgramW6432 from the fake, 2 ends at /opt because
  // its variable is unset, 5 gives /usr/share, and 9 also ends at /opt.
  EXPECT_EQ(GetProgramFilesFolder(4), "/opt/programs");
  EXPECT_EQ(GetProgramFilesFolder(2), "/opt");  // variable not set
  EXPECT_EQ(GetProgramFilesFolder(5), "/usr/share");
  EXPECT_EQ(GetProgramFilesFolder(9), "/opt");
}

TEST(Shortcuts, LnkNamesBecomeDesktopFilesAndMissingOnesAnswer2) {
  test::TempDir tmp;
  // The .lnk name is mapped to a .desktop file of the same stem, and no .lnk file is created; the
  // true argument is the admin flag that is read back below.
  ASSERT_EQ(CreateShortcut(tmp / "Task.lnk", "/usr/bin/SvMain", "/force t.buj", true, "Run it",
                           "/tmp"),
            0);
  EXPECT_TRUE(std::filesystem::exists(tmp / "Task.desktop"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "Task.lnk"));
  // The icon equal to the target is left out.
  EXPECT_EQ(test::ReadFile(tmp / "Task.desktop").find("Icon="), std::string::npos);

  // The outputs start as "x" so the missing-shortcut call below can be seen to clear them.
  std::string target = "x", args = "x", desc = "x", dir = "x";
  bool admin = false;
  // Asking for Task.LNK still finds Task.desktop, so the extension is mapped regardless of its
  // case.
  ASSERT_EQ(ReadShortcutEx(tmp / "Task.LNK", target, args, admin, desc, dir), 0);
  EXPECT_EQ(target, "/usr/bin/SvMain");
  EXPECT_EQ(args, "/force t.buj");
  EXPECT_TRUE(admin);
  EXPECT_EQ(desc, "Run it");
  EXPECT_EQ(dir, "/tmp");

  // A missing shortcut returns 2 and resets every output to empty and admin to false; ReadShortcut
  // reports the same failure as false.
  EXPECT_EQ(ReadShortcutEx(tmp / "none.lnk", target, args, admin, desc, dir), 2);
  EXPECT_EQ(target + args + desc + dir, "");
  EXPECT_FALSE(admin);
  EXPECT_FALSE(ReadShortcut(tmp / "none.lnk", target, args, desc, dir));
}

TEST(Shortcuts, RunAsAdminIsNotAddedTwice) {
  test::TempDir tmp;
  // The target is pkexec itself and the real program is passed last; with the admin flag set, Exec
  // must name pkexec once, followed by that program.
  ASSERT_EQ(CreateShortcutEx(tmp / "a.desktop", "/usr/bin/pkexec", "", true, 0, "", "",
                             "/usr/bin/SvMain"),
            0);
  const std::string text = test::ReadFile(tmp / "a.desktop");
  EXPECT_NE(text.find("Exec=/usr/bin/pkexec /usr/bin/SvMain\n"), std::string::npos) << text;
}

TEST(ShellFileOperations, RecycleGoesToTrashDeleteRemovesCopyReplaces) {
  test::TempDir tmp;
  FakeSystemServices fake;
  fake.Env["XDG_DATA_HOME"] = tmp / "data";
  ScopedSystemServices scoped(fake);

  test::WriteFile(tmp / "src/a.txt", "A");
  test::WriteFile(tmp / "src/b.txt", "B");
  test::WriteFile(tmp / "dst/a.txt", "old");
  // Several sources are given as one string with a NUL between paths; std::string(1, '\0') is
  // needed because a literal would end at the NUL.
  const std::string from = (tmp / "src/a.txt") + std::string(1, '\0') + (tmp / "src/b.txt");
  ASSERT_EQ(ShellFileCopy(0, from, tmp / "dst", true, ""), 0);
  EXPECT_EQ(test::ReadFile(tmp / "dst/a.txt"), "A");
  EXPECT_EQ(test::ReadFile(tmp / "dst/b.txt"), "B");
  ASSERT_EQ(ShellItemCopy(0, tmp / "src/a.txt", tmp / "new/deep/c.txt", true), 0);
  EXPECT_EQ(test::ReadFile(tmp / "new/deep/c.txt"), "A");
  EXPECT_EQ(ShellItemCopy(0, tmp / "src/none", tmp / "x", true), 2);

  // The third argument selects recycling: true moves the file into Trash/files under
  // XDG_DATA_HOME, false removes it without a trash copy.
  ASSERT_EQ(ShellItemDeleteFile(0, tmp / "dst/a.txt", true, true), 0);
  EXPECT_TRUE(fs::exists(tmp / "data/Trash/files/a.txt"));
  ASSERT_EQ(ShellItemDeleteFile(0, tmp / "dst/b.txt", false, true), 0);
  EXPECT_FALSE(fs::exists(tmp / "dst/b.txt"));
  EXPECT_FALSE(fs::exists(tmp / "data/Trash/files/b.txt"));
  // ShellItemDeleteFile answers nonzero for a folder; ShellItemDeleteDir accepts the path with a
  // trailing slash and keeps the whole tree in the trash.
  EXPECT_NE(ShellItemDeleteFile(0, tmp / "new", false, true), 0);  // a folder
  ASSERT_EQ(ShellItemDeleteDir(0, (tmp / "new") + "/", true, true), 0);
  EXPECT_TRUE(fs::exists(tmp / "data/Trash/files/new/deep/c.txt"));
  ASSERT_EQ(ShellDirDelete(0, tmp / "src", "", true, false), 0);
  EXPECT_FALSE(fs::exists(tmp / "src"));
}

}  // namespace
}  // namespace sv
