// The selection rules: type, name, attributes, size and date.
#include "backup/run/source_scan.h"

#include <gtest/gtest.h>

#include "foundation/date_time.h"

namespace sv {
namespace {

TExtensionList MakeList() { return TExtensionList(TTimePeriod(), sdmNormal); }

// By default the file has attribute 0x20 and the same time for both its change and creation
// stamps, so tests of the date rule need to set only one value.
TFileInfo File(const char* name, int64_t size, uint32_t attr = 0x20, TDateTime t = 45000.5) {
  TFileInfo info;
  info.Name = name;
  info.Size = size;
  info.Attr = attr;
  info.DateTime = t;
  info.CreationTime = t;
  return info;
}

// A name without a dot gets the type "<ohne>", and with the default list it is selected;
// extensions are compared in upper case, so "a.txt" reports "TXT".
TEST(SourceScanTest, TypeSelection) {
  TExtensionList list = MakeList();
  std::string type;
  EXPECT_TRUE(IsTypeSelected("notes", list, type));
  EXPECT_EQ(type, "<ohne>");
  list.InclMode = buInclude;
  list.Include.Add("TXT");
  EXPECT_TRUE(IsTypeSelected("a.txt", list, type));
  EXPECT_EQ(type, "TXT");
  EXPECT_FALSE(IsTypeSelected("a.doc", list, type));
  list.InclMode = buExclude;
  list.Exclude.Add("<ohne>");
  EXPECT_FALSE(IsTypeSelected("notes", list, type));
}

struct SizeCase {
  TSizeMode mode;
  int64_t min, max, size;
  bool selected;
};

// szSmaller and szLarger are strict, so a size equal to the limit fails; szBetween includes both
// ends, 10 and 20.
TEST(SourceScanTest, SizeLimits) {
  const SizeCase cases[] = {
      {szAll, 0, 0, 123, true},       {szSmaller, 0, 1000, 999, true},
      {szSmaller, 0, 1000, 1000, false}, {szLarger, 10, 0, 10, false},
      {szLarger, 10, 0, 11, true},    {szBetween, 10, 20, 10, true},
      {szBetween, 10, 20, 20, true},  {szBetween, 10, 20, 21, false},
  };
  for (const SizeCase& c : cases) {
    TSizeLimits limits;
    limits.Mode = c.mode;
    limits.MinSize = c.min;
    limits.MaxSize = c.max;
    EXPECT_EQ(MatchesSizeLimits(limits, c.size), c.selected) << c.mode << " " << c.size;
  }
}

TEST(SourceScanTest, Attributes) {
  TAttributes both;
  both.Hidden = amInclude;
  both.System = amInclude;
  EXPECT_TRUE(MatchesAttributes(both, 0x06));
  EXPECT_FALSE(MatchesAttributes(both, 0x02));
  TAttributes no_hidden;
  no_hidden.Hidden = amExclude;
  EXPECT_FALSE(MatchesAttributes(no_hidden, 0x22));
  EXPECT_TRUE(MatchesAttributes(no_hidden, 0x20));
}

// A period given on the command line replaces the list's own period: tmUpdate needs a time
// strictly after LastBackupTime, and tmError selects no file.
TEST(SourceScanTest, CommandLinePeriodOverridesAndInvalidSelectsNothing) {
  TExtensionList list = MakeList();
  TSelectionContext ctx;
  ctx.Heute = 45001;
  ctx.LastBackupTime = 45000.5;
  EXPECT_TRUE(IsFileSelected(File("a.txt", 1), list, ctx));
  ctx.CmdTmPeriod.Mode = tmUpdate;  // strictly newer than the last backup
  EXPECT_FALSE(IsFileSelected(File("a.txt", 1, 0x20, 45000.5), list, ctx));
  EXPECT_TRUE(IsFileSelected(File("a.txt", 1, 0x20, 45000.6), list, ctx));
  ctx.CmdTmPeriod.Mode = tmError;
  EXPECT_FALSE(IsFileSelected(File("a.txt", 1), list, ctx));
}

// With IncludeDirs set, only tagged folders and, given a true last argument, their descendants
// pass; with it cleared, a tagged folder is refused even then and an untagged one passes.
TEST(SourceScanTest, IncludedDirectoriesInheritDownward) {
  TExtensionList list = MakeList();
  list.IncludeDirs = true;
  list.SubDirList.Add("/src/keep/");
  EXPECT_TRUE(IsDirIncluded(list, "/src/", true, false));
  EXPECT_TRUE(IsDirIncluded(list, "/src/keep/", false, false));
  EXPECT_TRUE(IsDirIncluded(list, "/src/keep/deeper/", false, true));
  EXPECT_FALSE(IsDirIncluded(list, "/src/other/", false, false));
  list.IncludeDirs = false;
  EXPECT_FALSE(IsDirIncluded(list, "/src/keep/", false, true));
  EXPECT_TRUE(IsDirIncluded(list, "/src/other/", false, true));
}

}  // namespace
}  // namespace sv
