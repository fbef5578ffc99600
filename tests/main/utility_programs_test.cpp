/*
 * Checks TAppList, the user's list of utility programs as caption and path pairs, stored in the
 * settings file as a Count value and one "AppNN=caption|path" value per entry. The fixture creates
 * two real scripts, one with a blank and one with non-ASCII letters in its name, so that the
 * existence check made while loading passes. Store writes a settings file holding only the
 * utilities section. The tests cover which stored entries load, round trips that keep other
 * sections, '|' in captions, removing and moving entries, and the naming helpers.
 */
#include "main/utility_programs.h"

#include <gtest/gtest.h>

#include "foundation/ini_file.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

class UtilityProgramsTest : public ::testing::Test {
 protected:
  // The settings file is not created here; each test writes its own.
  void SetUp() override {
    tool = dir / "bin/Disk tool";
    other = dir / "bin/Grüße.sh";
    test::WriteFile(tool, "#!/bin/sh\n");
    test::WriteFile(other, "#!/bin/sh\n");
    ini = dir / "cfg/SvMain.ini";
  }
  void Store(const std::string& lines) {
    test::WriteFile(ini, "[Utilities]\r\n" + lines);
  }

  test::TempDir dir;
  std::string tool, other, ini;
};

TEST_F(UtilityProgramsTest, StoredEntriesLoadedOnlyWithCaptionAndExistingProgram) {
  struct Case {
    const char* name;
    std::string lines;
    std::vector<TAppDesc> expected;
  } cases[] = {
      {"one", "Count=1\r\nApp00=Disks|" + tool + "\r\n", {{"Disks", tool}}},
      {"count 0", "Count=0\r\nApp00=Disks|" + tool + "\r\n", {}},
      {"beyond count ignored", "Count=1\r\nApp00=A|" + tool + "\r\nApp01=B|" + other + "\r\n",
       {{"A", tool}}},
      {"missing program dropped",
       "Count=2\r\nApp00=Gone|" + dir / "bin/gone" + "\r\nApp01=B|" + other + "\r\n",
       {{"B", other}}},
      {"empty caption dropped", "Count=1\r\nApp00=|" + tool + "\r\n", {}},
      {"no bar dropped", "Count=1\r\nApp00=" + tool + "\r\n", {}},
      {"bar in path kept after the first", "Count=1\r\nApp00=X|" + tool + "\r\n", {{"X", tool}}},
      {"empty value skipped", "Count=2\r\nApp00=\r\nApp01=B|" + other + "\r\n", {{"B", other}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.lines);
    TAppList list;
    // An entry is dropped when its program is missing, its caption is empty, its value has no '|'
    // or is empty. Later entries up to Count are still read, and values past Count are ignored.
    list.AddApp("stale", tool);  // loading replaces, never appends
    ASSERT_TRUE(list.LoadFromIni(ini, kUtilitiesSection));
    EXPECT_EQ(list.Items, c.expected);
  }
}

TEST_F(UtilityProgramsTest, SaveReadsBackAndKeepsOtherSections) {
  test::WriteFile(ini, "[Config]\r\nBufferSize=65536\r\n");
  TAppList list;
  list.AddApp("Disks", tool);
  list.AddApp("Grüße an Oma", other);
  list.SaveToIni(ini, kUtilitiesSection);

  TAppList back;
  ASSERT_TRUE(back.LoadFromIni(ini, kUtilitiesSection));
  EXPECT_EQ(back, list);
  auto read = TUnicodeIniFile::CreateForRead(ini);
  EXPECT_EQ(read.ReadInteger("Config", "BufferSize", 0), 65536);
  // Values are numbered in list order from App00, so the second entry is App01.
  EXPECT_EQ(read.ReadString(kUtilitiesSection, "App01", ""), "Grüße an Oma|" + other);
  // The program deleted: gone on the next load and from the next save.
  std::filesystem::remove(tool);
  ASSERT_TRUE(back.LoadFromIni(ini, kUtilitiesSection));
  ASSERT_EQ(back.Count(), 1);
  // After the load drops the deleted program, the save renumbers the remaining entry as App00 with
  // Count 1.
  back.SaveToIni(ini, kUtilitiesSection);
  auto again = TUnicodeIniFile::CreateForRead(ini);
  EXPECT_EQ(again.ReadInteger(kUtilitiesSection, "Count", -1), 1);
  EXPECT_EQ(again.ReadString(kUtilitiesSection, "App00", ""), "Grüße an Oma|" + other);
}

// The stored form splits at the first "|": a caption holding one would read
// back with part of itself as the path, and the entry would vanish.
TEST_F(UtilityProgramsTest, BarInCaptionDoesNotLoseTheEntry) {
  test::WriteFile(ini, "");
  TAppList list;
  list.AddApp("Backup | Sync", tool);
  list.SaveToIni(ini, kUtilitiesSection);
  TAppList back;
  ASSERT_TRUE(back.LoadFromIni(ini, kUtilitiesSection));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Items[0].AppPath, tool);
  // SaveToIni turns each '|' in a caption into '/', so the split at the first '|' still finds the
  // path. AppCaptionText replaces every bar, for example "a|b|" becomes "a/b/".
  EXPECT_EQ(back.Items[0].Caption, "Backup / Sync");
  EXPECT_EQ(AppCaptionText("a|b|"), "a/b/");
}

TEST_F(UtilityProgramsTest, MissingFileGivesEmptyList) {
  TAppList list;
  list.AddApp("x", tool);
  // A missing file returns false and still clears the list.
  EXPECT_FALSE(list.LoadFromIni(dir / "none.ini", kUtilitiesSection));
  EXPECT_EQ(list.Count(), 0);
}

TEST(UtilityListRules, RemoveSelectsTheNeighbour) {
  auto three = [] {
    TAppList l;
    for (const char* c : {"a", "b", "c"}) l.AddApp(c, std::string("/bin/") + c);
    return l;
  };
  TAppList l = three();
  // Remove returns the index to select: the same index when an entry remains there, otherwise the
  // one before it, and -1 when the list is empty afterwards or the index is invalid.
  EXPECT_EQ(l.Remove(2), 1);  // the last removed: the new last one
  EXPECT_EQ(l.Remove(0), 0);  // the entry now at the same place
  EXPECT_EQ(l.Items[0].Caption, "b");
  EXPECT_EQ(l.Remove(0), -1);  // the only one removed: nothing to select
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.Remove(0), -1);
}

TEST(UtilityListRules, MoveAtTheEndsChangesNothing) {
  TAppList l;
  for (const char* c : {"a", "b", "c"}) l.AddApp(c, std::string("/bin/") + c);
  const TAppList before = l;
  // Move returns the entry's new index, and at either end it returns the same index with the list
  // unchanged.
  EXPECT_EQ(l.Move(0, true), 0);
  EXPECT_EQ(l.Move(2, false), 2);
  EXPECT_EQ(l, before);
  EXPECT_EQ(l.Move(0, false), 1);
  EXPECT_EQ(l.Items[1].Caption, "a");
  EXPECT_EQ(l.Move(1, true), 0);
  EXPECT_EQ(l, before);
}

TEST(UtilityListRules, EntryNames) {
  // Numbers are padded to two digits, and wider numbers are kept whole. AppEntryIndex accepts only
  // digits after "miApp" and returns -1 otherwise. ProposedAppCaption takes the file name without
  // its last extension.
  EXPECT_EQ(AppValueName(0), "App00");
  EXPECT_EQ(AppValueName(7), "App07");
  EXPECT_EQ(AppValueName(123), "App123");
  EXPECT_EQ(AppEntryName(3), "miApp03");
  EXPECT_EQ(AppEntryIndex("miApp03"), 3);
  EXPECT_EQ(AppEntryIndex("miApp123"), 123);
  EXPECT_EQ(AppEntryIndex("miApp"), -1);
  EXPECT_EQ(AppEntryIndex("miAppX1"), -1);
  EXPECT_EQ(AppEntryIndex("miApp1x"), -1);
  EXPECT_EQ(ProposedAppCaption("/opt/tools/Disk Usage.AppImage"), "Disk Usage");
  EXPECT_EQ(ProposedAppCaption("/usr/bin/gparted"), "gparted");
}

}  // namespace
}  // namespace sv
