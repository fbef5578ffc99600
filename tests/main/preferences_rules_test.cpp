/*
 * Tests the preference dialog's rules: log-mode bits decoded and re-encoded, shutdown-mode
 * choices, small text helpers, the custom colour list, directory rows, and moving the settings
 * files to a new folder.
 */
#include "main/preferences_rules.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(PreferencesRules, LogModeRoundTrip) {
  // Each stored value is decoded and encoded again; `expected` shows which bits survive. For
  // example 0x101 comes back as 0x1, because 0x100 needs 0x200.
  struct Case {
    int stored, expected;
  } cases[] = {
      {57, 57},                    // default: short, verify, restore, clean-up
      {0x4 | 0x1, 0x5},            // short with warnings
      {0x4 | 0x2, 0x6},            // long with skipped files
      {0x4 | 0x3, 0x3},            // verbose: the extra box is hidden, its bit goes
      {0x4 | 0x0, 0x0},            // off: likewise
      {0x200 | 0x100 | 0x1, 0x301},
      {0x100 | 0x1, 0x1},          // deleting previous entries only with a task log
      {0x200 | 0x40 | 0x0, 0x0},   // off: no task log, no printing
      {0x200 | 0x40 | 0x38 | 0x2, 0x27A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(EncodeLogMode(DecodeLogMode(c.stored)), c.expected);
  }
}

TEST(PreferencesRules, DownModeChoices) {
  // The second argument allows the hybrid choice; without it, and for log-off, the choice is 0.
  EXPECT_EQ(DownModeChoice(dmRestart, true), 1);
  EXPECT_EQ(DownModeChoice(dmHybrid, true), 2);
  EXPECT_EQ(DownModeChoice(dmHybrid, false), 0);
  EXPECT_EQ(DownModeChoice(dmLogOff, true), 0);
  EXPECT_EQ(DownModeFromChoice(0), dmShutdown);
  EXPECT_EQ(DownModeFromChoice(1), dmRestart);
  EXPECT_EQ(DownModeFromChoice(2), dmHybrid);
}

TEST(PreferencesRules, SmallTexts) {
  // The '?' is appended only when the text does not already end with one.
  EXPECT_EQ(DriveIdText("Backup"), "Backup?");
  EXPECT_EQ(DriveIdText("Drv?"), "Drv?");
  EXPECT_EQ(SecCopyText("", "~"), "~");
  EXPECT_EQ(SecCopyText("old", "~"), "old");
  EXPECT_EQ(CompPrefChoice(7), 1);
  EXPECT_EQ(CompPrefChoice(2), 2);
  // Dots and spaces are stripped and empty items dropped before the join.
  EXPECT_EQ(NoCompressText({".iso", "zip", "", " 7z "}), "iso,zip,7z");
  EXPECT_EQ(NoCompressTypes("a,,b"), (std::vector<std::string>{"a", "b"}));
}

TEST(PreferencesRules, CustomColours) {
  // "FFFFFFFF" reads as an empty slot, and it is the one reused below.
  std::vector<std::string> e = CustomColorEntries("ColorA=a0ffff,ColorB=FFFFFFFF");
  AddCustomColor(e, 0xA0FFFF, 0);  // equal entry kept
  AddCustomColor(e, 0xFF, 1);      // the empty entry reused
  // Written back as six lowercase hex digits, so 0xFF becomes "0000ff".
  EXPECT_EQ(CustomColorsText(e), "ColorA=a0ffff,ColorB=0000ff");
  AddCustomColor(e, 0x123456, 0);  // appended
  EXPECT_EQ(e.back(), "ColorC=123456");
  std::vector<std::string> full;
  // Sixteen distinct colours fill the list; a further colour does not grow it.
  for (int i = 0; i < 16; ++i) AddCustomColor(full, 0x10 + i, 0);
  ASSERT_EQ(full.size(), 16u);
  // The full list overwrites the entry at index 1.
  AddCustomColor(full, 0xABCDEF, 1);
  EXPECT_EQ(full[1], "ColorB=abcdef");
  uint32_t c = 0;
  EXPECT_TRUE(CustomColorValue(full[1], c));
  EXPECT_EQ(c, 0xABCDEFu);
  EXPECT_FALSE(CustomColorValue("ColorA", c));
}

TEST(PreferencesRules, DirectoryRows) {
  test::TempDir dir;
  // Appending "" yields the folder path with a trailing separator.
  const std::string there = dir / "";
  // An empty stored folder is shown as the default, is not selected and is stored back as empty.
  TDirRowState r = OpenDirRow("", "/def/", false, false);
  EXPECT_FALSE(r.Selected);
  EXPECT_EQ(r.Text, "/def/");
  EXPECT_EQ(StoredDirOf(r), "");
  // "/def" without its slash still counts as the default.
  EXPECT_FALSE(OpenDirRow("/def", "/def/", false, false).Selected);  // the default itself
  r = OpenDirRow("/nowhere/x/", "/def/", false, true);  // settings row: must exist
  EXPECT_FALSE(r.Selected);
  r = OpenDirRow(there, "/def/", false, true);
  EXPECT_TRUE(r.Selected);
  EXPECT_EQ(StoredDirOf(r), there);
  r = OpenDirRow("/cmd/", "/def/", true, false);
  EXPECT_TRUE(r.FromCommandLine);
  EXPECT_EQ(r.Text, "/cmd/");
}

TEST(PreferencesRules, MovingTheSettingsFolderCopiesBothFiles) {
  test::TempDir dir;
  test::WriteFile(dir / "old/SvMain.ini", "ini");
  test::WriteFile(dir / "old/SvMain.cfg", "cfg");
  // The returned path is the cfg file in the new folder.
  const std::string cfg =
      MoveSettingsFiles(dir / "old/SvMain.ini", dir / "new/SvMain.ini", dir / "old/SvMain.cfg");
  EXPECT_EQ(cfg, dir / "new/SvMain.cfg");
  EXPECT_EQ(test::ReadFile(dir / "new/SvMain.ini"), "ini");
  EXPECT_EQ(test::ReadFile(dir / "new/SvMain.cfg"), "cfg");
  // Missing old files: nothing, no error.
  EXPECT_EQ(MoveSettingsFiles(dir / "none.ini", dir / "n2/SvMain.ini", ""), dir / "n2/SvMain.cfg");
}

}  // namespace
}  // namespace sv
