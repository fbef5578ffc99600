/*
 * Tests the writer and reader of freedesktop .desktop launcher files that carry a
 * TDesktopShortcut. Writing and then reading must give back each field. Exec values are quoted and
 * escaped so that a target with spaces or shell characters reads back as one word, and a
 * RunAsAdmin shortcut is written with pkexec before the target. Files go into a temporary
 * directory, and reading a file that is not a desktop entry or does not exist returns a nonzero
 * code.
 */
#include "foundation/desktop_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(DesktopEntry, RoundTripKeepsEveryField) {
  test::TempDir tmp;
  const TDesktopShortcut cases[] = {
      {"Backup", "/usr/bin/SvMain", "/force \"/home/me/my tasks/daily.buj\"", "/home/me/tasks",
       "/usr/share/icons/sv.svg", "Daily backup", false, "", false, ""},
      {"", "/opt/Sv Main/SvMain", "50% done \\ back", "", "", " leading blank\tand tab", true, "", false,
       ""},
      {"Dollar", "/usr/bin/a$b`c\"d\\e", "", "/w", "", "", false, "", false, ""},
  };
  for (const auto& in : cases) {
    const std::string file = tmp / "x.desktop";
    ASSERT_EQ(WriteDesktopShortcut(file, in), 0);
    TDesktopShortcut out;
    ASSERT_EQ(ReadDesktopShortcut(file, &out), 0);
    EXPECT_EQ(out.Target, in.Target);
    EXPECT_EQ(out.Arguments, in.Arguments);
    EXPECT_EQ(out.WorkDir, in.WorkDir);
    EXPECT_EQ(out.IconFile, in.IconFile);
    EXPECT_EQ(out.Description, in.Description);
    EXPECT_EQ(out.RunAsAdmin, in.RunAsAdmin);
    // An empty Name reads back as the file's base name without .desktop.
    EXPECT_EQ(out.Name, in.Name.empty() ? "x" : in.Name);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The written file must end up with mode 0755.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
  }
}

TEST(DesktopEntry, QuotedExecArgumentReadsBackAsOneWord) {
  const struct {
    std::string arg, quoted;
  } cases[] = {
      {"/t/daily.buj", "\"/t/daily.buj\""},
      {"/my tasks/a b.buj", "\"/my tasks/a b.buj\""},
      {"/t/Costs $1.buj", "\"/t/Costs \\$1.buj\""},
      {"/t/a\\b \"q\" `x`.buj", "\"/t/a\\\\b \\\"q\\\" \\`x\\`.buj\""},
  };
  // QuoteExecArg wraps the argument in double quotes and puts a backslash before each $, `, " and
  // \.
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteExecArg(c.arg), c.quoted);
    std::string target, arguments, codes;
    // admin is seeded true to prove the parser clears it when the value has no pkexec.
    bool admin = true;
    ASSERT_TRUE(ParseExecValue(QuoteExecArg(c.arg) + " /r /h", &target, &arguments, &admin, &codes))
        << c.arg;
    EXPECT_EQ(target, c.arg);
    EXPECT_EQ(arguments, "/r /h");
    EXPECT_FALSE(admin);
  }
}

TEST(DesktopEntry, WrittenTextFollowsTheFormat) {
  test::TempDir tmp;
  TDesktopShortcut s{"Sv-Bu-daily", "/usr/bin/SvMain", "/force daily.buj", "/home/me", "", "", true, "",
                     false, ""};
  ASSERT_EQ(WriteDesktopShortcut(tmp / "a.desktop", s), 0);
  // Empty IconFile and Description produce no keys, and RunAsAdmin puts pkexec before the target
  // in Exec.
  EXPECT_EQ(test::ReadFile(tmp / "a.desktop"),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Sv-Bu-daily\n"
            "Exec=pkexec /usr/bin/SvMain /force daily.buj\nPath=/home/me\nTerminal=false\n");
}

TEST(DesktopEntry, FolderMenuEntryInAFolderThatDoesNotExistYet) {
  test::TempDir tmp;
  TDesktopShortcut s;
  s.Name = "Backup this folder using Savrin ..";
  s.Target = "/usr/bin/SvMain";
  s.Arguments = "/hide 100%";
  s.FieldCodes = "%F";
  s.MimeType = "inode/directory;";
  s.NoDisplay = true;
  const std::string file = tmp / "config/autostart/sv.desktop";
  // The writer creates the file's parent directories, which do not exist yet.
  ASSERT_EQ(WriteDesktopShortcut(file, s), 0);
  const std::string text = test::ReadFile(file);
  EXPECT_NE(text.find("Exec=/usr/bin/SvMain /hide 100%% %F\n"), std::string::npos) << text;
  EXPECT_NE(text.find("MimeType=inode/directory;\nNoDisplay=true\n"), std::string::npos);
  TDesktopShortcut back;
  ASSERT_EQ(ReadDesktopShortcut(file, &back), 0);
  EXPECT_EQ(back.Arguments, s.Arguments);
  EXPECT_EQ(back.FieldCodes, "%F");
  EXPECT_EQ(back.MimeType, s.MimeType);
  EXPECT_TRUE(back.NoDisplay);
}

TEST(DesktopEntry, ReadsForeignEntriesAndRejectsOthers) {
  TDesktopShortcut s;
  // In an entry from outside the suite, the trailing field code is split off from Exec into
  // FieldCodes, and a Path containing spaces is kept whole.
  ASSERT_EQ(ReadDesktopShortcut(test::DataPath("system/foreign.desktop").string(), &s), 0);
  EXPECT_EQ(s.Name, "Text Editor");
  EXPECT_EQ(s.Description, "Edit text files");
  EXPECT_EQ(s.Target, "gnome-text-editor");
  EXPECT_EQ(s.Arguments, "");
  EXPECT_EQ(s.FieldCodes, "%U");
  EXPECT_EQ(s.WorkDir, "/home/alice/My Notes");
  EXPECT_FALSE(s.RunAsAdmin);

  test::TempDir tmp;
  test::WriteFile(tmp / "plain.txt", "just text\n");
  EXPECT_EQ(ReadDesktopShortcut(tmp / "plain.txt", &s), kErrorNotDesktopEntry);
  // A file that does not exist gives 2, and the earlier contents of s are cleared by the failed
  // reads.
  EXPECT_EQ(ReadDesktopShortcut(tmp / "missing.desktop", &s), 2);
  EXPECT_TRUE(s.Target.empty());
}

}  // namespace
}  // namespace sv
