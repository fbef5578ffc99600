/*
 * Checks TExtensionList, the per-folder selection of a backup task: what a new list takes from the
 * editor's period, deep copies through CreateAssign, Assign and operator=, the Reset, Clear and
 * CopyFilter rules, and the helper lists TExtTypeList and TSubDirList. FilledList sets the copied
 * fields to values that differ from the constructor's, and ExpectFilled reads them back. The copy
 * tests free the source before checking, so a copy that shares entries or filters with its source
 * would fail. The free helpers for the stored backup mode, the attribute bit packing and the
 * file-type names are checked against tables of cases.
 */
#include "backup/tasks/extension_list.h"

#include <gtest/gtest.h>

#include <memory>

namespace sv {
namespace {

// Builds a period whose fields all sit away from the defaults, so the constructor test can tell
// which fields a new list takes from it and which it resets.
TTimePeriod EditorPeriod() {
  TTimePeriod p;
  p.Mode = tmSpan;  // Init must not take the mode over
  p.TmRef = trCreate;
  p.Days = 7;
  p.DayTime = 0.25;
  p.Dat1 = 45000;
  p.Dat2 = 46461;
  return p;
}

// A new list takes TmRef, DayTime, Dat1 and Dat2 from the period but resets Mode to tmAll and Days
// to 1. With buExclude and both lists empty, nothing narrows the selection.
TEST(ExtensionList, NewFolderBacksUpEverything) {
  TExtensionList list(EditorPeriod(), sdmNormal);
  EXPECT_EQ(list.InclMode, buExclude);
  EXPECT_TRUE(list.Include.Empty());
  EXPECT_TRUE(list.Exclude.Empty());
  EXPECT_TRUE(list.Selected);
  EXPECT_FALSE(list.IsAvailable);
  EXPECT_FALSE(list.DoUpdate);
  EXPECT_FALSE(list.IncludeDirs);
  EXPECT_EQ(list.SizeLimits.Mode, szAll);
  EXPECT_EQ(list.SizeLimits.MinSize, 0);
  // The default upper bound is 17179869184 bytes, which is 16 GiB (2^34), with the lower bound at
  // 0 and the mode szAll.
  EXPECT_EQ(list.SizeLimits.MaxSize, 17179869184LL);
  EXPECT_EQ(list.Attributes, TAttributes{});
  EXPECT_EQ(list.TmPeriod.Mode, tmAll);
  EXPECT_EQ(list.TmPeriod.Days, 1);
  EXPECT_EQ(list.TmPeriod.TmRef, trCreate);
  EXPECT_EQ(list.TmPeriod.DayTime, 0.25);
  EXPECT_EQ(list.TmPeriod.Dat1, 45000);
  EXPECT_EQ(list.TmPeriod.Dat2, 46461);
  EXPECT_EQ(list.ICount, 0);
  EXPECT_EQ(list.IBytes, 0);
  EXPECT_EQ(list.SyncCount, 0u);
  // Both text filters start switched off. In a list that walks sdmNormal only FFilter matches file
  // names; EFilter is not a file filter.
  EXPECT_EQ(list.FFilter->Mode(), fmOff);
  EXPECT_EQ(list.EFilter->Mode(), fmOff);
  EXPECT_TRUE(list.FFilter->IsFileFilter());
  EXPECT_FALSE(list.EFilter->IsFileFilter());
  // With buExclude and an empty Exclude list nothing is excluded, so a plain type, the
  // no-extension marker "<ohne>" and a four-letter type all pass.
  for (const char* type : {"TXT", "<ohne>", "DOCX"}) EXPECT_TRUE(list.TypeSelected(type)) << type;

  // The walking mode given to the constructor decides the filter's kind: with sdmFiles the name
  // filter is not a file filter.
  TExtensionList files(EditorPeriod(), sdmFiles);
  EXPECT_FALSE(files.FFilter->IsFileFilter());
  EXPECT_EQ(files.SubDirMode, sdmFiles);
}

TEST(ExtensionList, StoredBackupModeAndDefault) {
  EXPECT_EQ(DefaultInclMode, buExclude);
  // The cases give 0 and 2 as include, and 1, 3 and -1 as exclude; -1 gives the same result as the
  // default buExclude.
  struct Case { int32_t stored; TIncludeMode mode; } cases[] = {
      {0, buInclude}, {1, buExclude}, {2, buInclude}, {3, buExclude}, {-1, buExclude}};
  for (const auto& c : cases) EXPECT_EQ(InclModeFromBackupMode(c.stored), c.mode) << c.stored;
}

// Every copied field gets a value the constructor would not give, so ExpectFilled catches any
// field a copy drops or leaves at its default. The list is on the heap so a test can free it and
// show the copy still stands on its own.
std::unique_ptr<TExtensionList> FilledList() {
  auto src = std::make_unique<TExtensionList>(EditorPeriod(), sdmNormal);
  src->InclMode = buInclude;
  int i = src->Include.Add("TXT");
  src->Include.Objects(i).FileCount = 3;
  src->Include.Objects(i).SizeCount = 300;
  i = src->Include.Add("DOC");
  src->Include.Objects(i).FileCount = 2;
  src->Include.Objects(i).SizeCount = 2000;
  src->Exclude.Add("TMP");
  src->SCount = 1;
  src->TCount = 9;
  src->ICount = 5;
  src->ECount = 4;
  src->SBytes = 11;
  src->IBytes = 2300;
  src->EBytes = 12;
  src->SSyncCount = 13;
  src->SyncCount = 14;
  src->IsAvailable = true;
  src->Selected = false;
  src->IncludeDirs = true;
  src->DoUpdate = true;
  src->VName = "STICK";
  src->VPath = "%home%/docs";
  src->SPath = "/home/me/docs";
  src->TmPeriod.Mode = tmLastDays;
  src->TmPeriod.Days = 30;
  src->SizeLimits = {szBetween, 10, 1000};
  src->Attributes.Hidden = amExclude;
  src->FFilter->SetMode(fmExclude);
  src->FFilter->SetFilter("*.bak|*.old");
  src->EFilter->SetRegular(true);
  src->EFilter->SetFilter("^(TXT|DOC)$");
  src->EFilter->SetMode(fmInclude);
  src->DirMask = {"cache", "tmp*"};
  // The two paths are added out of order and only the second is tagged ByFilter. The list sorts
  // them, so ExpectFilled finds "/home/me/docs/a/" first, carrying the tag.
  src->SubDirList.Add("/home/me/docs/b/");
  src->SubDirList.Add("/home/me/docs/a/", true);
  return src;
}

// Reads back the values FilledList set. Include entry 1 must still carry Index 1, which shows that
// entry positions survive the copy.
void ExpectFilled(const TExtensionList& copy) {
  EXPECT_EQ(copy.InclMode, buInclude);
  ASSERT_EQ(copy.Include.Count(), 2);
  EXPECT_EQ(copy.Include.Strings(0), "TXT");
  EXPECT_EQ(copy.Include.Objects(0).FileCount, 3);
  EXPECT_EQ(copy.Include.Objects(0).SizeCount, 300);
  EXPECT_EQ(copy.Include.Objects(1).Index, 1);
  EXPECT_EQ(copy.Include.Objects(1).SizeCount, 2000);
  ASSERT_EQ(copy.Exclude.Count(), 1);
  EXPECT_EQ(copy.Exclude.Strings(0), "TMP");
  EXPECT_EQ(copy.SCount, 1);
  EXPECT_EQ(copy.TCount, 9);
  EXPECT_EQ(copy.ICount, 5);
  EXPECT_EQ(copy.ECount, 4);
  EXPECT_EQ(copy.SBytes, 11);
  EXPECT_EQ(copy.IBytes, 2300);
  EXPECT_EQ(copy.EBytes, 12);
  EXPECT_EQ(copy.SSyncCount, 13u);
  EXPECT_EQ(copy.SyncCount, 14u);
  EXPECT_TRUE(copy.IsAvailable);
  EXPECT_FALSE(copy.Selected);
  EXPECT_TRUE(copy.IncludeDirs);
  EXPECT_TRUE(copy.DoUpdate);
  EXPECT_EQ(copy.VName, "STICK");
  EXPECT_EQ(copy.VPath, "%home%/docs");
  EXPECT_EQ(copy.SPath, "/home/me/docs");
  EXPECT_EQ(copy.TmPeriod.Mode, tmLastDays);
  EXPECT_EQ(copy.TmPeriod.Days, 30);
  EXPECT_EQ(copy.SizeLimits, (TSizeLimits{szBetween, 10, 1000}));
  EXPECT_EQ(copy.Attributes.Hidden, amExclude);
  EXPECT_EQ(copy.FFilter->Mode(), fmExclude);
  EXPECT_EQ(copy.FFilter->Filter(), "*.bak|*.old");
  EXPECT_TRUE(copy.EFilter->Regular());
  EXPECT_EQ(copy.EFilter->Filter(), "^(TXT|DOC)$");
  EXPECT_EQ(copy.DirMask, (std::vector<std::string>{"cache", "tmp*"}));
  ASSERT_EQ(copy.SubDirList.Count(), 2);
  EXPECT_EQ(copy.SubDirList.Strings(0), "/home/me/docs/a/");
  EXPECT_TRUE(copy.SubDirList.ByFilter(0));
  EXPECT_FALSE(copy.SubDirList.ByFilter(1));
}

TEST(ExtensionList, CreateAssignSurvivesFreeingTheSource) {
  auto src = FilledList();
  std::unique_ptr<TExtensionList> copy = TExtensionList::CreateAssign(*src);
  // The first entries have different addresses, so CreateAssign gives the copy its own entries.
  // After src.reset() the checks then read only the copy's memory.
  const TExtListData* original_entry = &src->Include.Objects(0);
  EXPECT_NE(&copy->Include.Objects(0), original_entry);
  src.reset();
  ExpectFilled(*copy);
  // The copied filters work on their own.
  EXPECT_FALSE(copy->FFilter->MatchesFilter("a.bak"));
  EXPECT_TRUE(copy->FFilter->MatchesFilter("a.txt"));
  // The buInclude list {TXT, DOC} and EFilter's regular expression "^(TXT|DOC)$" both admit DOC,
  // and neither admits EXE.
  EXPECT_TRUE(copy->TypeSelected("DOC"));
  EXPECT_FALSE(copy->TypeSelected("EXE"));
}

// Assign drops whatever the target held and takes over the source's walking mode. It also sets the
// name filter's kind to match that mode, so a target built with sdmFiles ends up with a file
// filter after taking an sdmNormal source.
TEST(ExtensionList, AssignReplacesWhatTheTargetHeld) {
  auto src = FilledList();
  TExtensionList target(EditorPeriod(), sdmFiles);
  target.Include.Add("ZIP");
  target.Exclude.Add("ISO");
  target.SubDirList.Add("/elsewhere/");
  target.Assign(*src);
  src.reset();
  ExpectFilled(target);
  EXPECT_EQ(target.Include.IndexOf("ZIP"), -1);
  EXPECT_EQ(target.Exclude.IndexOf("ISO"), -1);
  EXPECT_FALSE(target.SubDirList.Contains("/elsewhere/"));
  // The name filter follows the walking mode it took over.
  EXPECT_EQ(target.SubDirMode, sdmNormal);
  EXPECT_TRUE(target.FFilter->IsFileFilter());

  TExtensionList files(EditorPeriod(), sdmFiles);
  files.FFilter->SetFilter("readme");
  files.FFilter->SetMode(fmInclude);
  TExtensionList normal(EditorPeriod(), sdmNormal);
  // Going the other way, an sdmFiles source turns the target's name filter into a non-file filter
  // while keeping its text.
  normal = files;
  EXPECT_FALSE(normal.FFilter->IsFileFilter());
  EXPECT_EQ(normal.FFilter->Filter(), "readme");

  // The text is still "readme" afterwards, so assigning a list onto itself does not clear its own
  // data before copying.
  normal = normal;  // self-assignment keeps everything
  EXPECT_EQ(normal.FFilter->Filter(), "readme");
}

// Reset zeroes each type's counters and the list totals but keeps the type names, their Index and
// InclMode; SyncCount stays as it was. Clear then also empties both lists and returns InclMode to
// buExclude.
TEST(ExtensionList, ResetKeepsNamesClearRemovesThem) {
  auto list = FilledList();
  list->Reset();
  ASSERT_EQ(list->Include.Count(), 2);
  EXPECT_EQ(list->Include.Objects(0).FileCount, 0);
  EXPECT_EQ(list->Include.Objects(1).SizeCount, 0);
  EXPECT_EQ(list->Include.Objects(1).Index, 1);
  EXPECT_EQ(list->ICount, 0);
  EXPECT_EQ(list->TCount, 0);
  EXPECT_EQ(list->IBytes, 0);
  EXPECT_EQ(list->InclMode, buInclude);
  EXPECT_EQ(list->SyncCount, 14u);  // not a scan count

  list->Clear();
  EXPECT_TRUE(list->Include.Empty());
  EXPECT_TRUE(list->Exclude.Empty());
  EXPECT_EQ(list->InclMode, buExclude);
}

// CopyFilter takes the include mode and only the list that mode uses. With buExclude it copies
// Exclude, empties Include, renumbers Index from 0 and zeroes the counts (TMP came in with
// FileCount 7 and Index 4). It also switches FFilter off, and TMP is no longer selected.
TEST(ExtensionList, CopyFilterTakesTheActiveListOnly) {
  TExtensionList named(EditorPeriod(), sdmNormal);
  named.InclMode = buExclude;
  named.Include.Add("JPG");
  int i = named.Exclude.Add("TMP");
  named.Exclude.Objects(i).FileCount = 7;
  named.Exclude.Objects(i).Index = 4;
  named.Exclude.Add("BAK");

  auto folder = FilledList();
  folder->CopyFilter(named);
  EXPECT_EQ(folder->InclMode, buExclude);
  EXPECT_TRUE(folder->Include.Empty());
  ASSERT_EQ(folder->Exclude.Count(), 2);
  EXPECT_EQ(folder->Exclude.Strings(1), "BAK");
  EXPECT_EQ(folder->Exclude.Objects(0).Index, 0);
  EXPECT_EQ(folder->Exclude.Objects(0).FileCount, 0);
  EXPECT_EQ(folder->Exclude.Objects(1).Index, 1);
  EXPECT_EQ(folder->FFilter->Mode(), fmOff);
  EXPECT_FALSE(folder->TypeSelected("TMP"));

  // Copying a list onto itself keeps both names, so CopyFilter reads the source before it clears
  // its own list.
  folder->CopyFilter(*folder);  // onto itself: same names, zeroed
  EXPECT_EQ(folder->Exclude.Count(), 2);
}

// Add compares names regardless of case: "txt" returns TXT's index 0 and adds nothing. Delete
// shifts the later entries down and throws std::out_of_range for an index past the end.
TEST(ExtensionList, TypeListIgnoresDuplicates) {
  TExtTypeList list;
  EXPECT_EQ(list.Add("TXT"), 0);
  EXPECT_EQ(list.Add("DOC"), 1);
  EXPECT_EQ(list.Add("txt"), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Objects(1).Index, 1);
  list.Delete(0);
  EXPECT_EQ(list.Names(), std::vector<std::string>{"DOC"});
  EXPECT_THROW(list.Delete(5), std::out_of_range);
}

// Entries are sorted in exact byte order, where uppercase comes before lowercase. So "/data/B/"
// precedes "/data/a/", and "/data/b/" ends up at index 2. Adding an existing path returns its
// index and keeps its first ByFilter tag. IndexOf is case-sensitive, and RemoveFilterEntries drops
// the tagged entries.
TEST(ExtensionList, SubDirListSortedExactCase) {
  TSubDirList list;
  list.Add("/data/b/");
  list.Add("/data/B/", true);
  list.Add("/data/a/");
  EXPECT_EQ(list.Add("/data/b/", true), 2);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Strings(0), "/data/B/");
  EXPECT_EQ(list.Strings(1), "/data/a/");
  EXPECT_FALSE(list.ByFilter(2));  // the first tag stays
  EXPECT_EQ(list.IndexOf("/data/A/"), -1);
  list.RemoveFilterEntries();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.Contains("/data/B/"));
}

TEST(ExtensionList, AttributeBits) {
  // Each attribute takes two bits, include in the lower and exclude in the upper. The attributes
  // in turn use 0x01/0x02, 0x04/0x08, 0x10/0x20 and 0x40/0x80, so all four excluded give
  // 0x02+0x08+0x20+0x80 = 0xAA.
  struct Case { TAttributes a; int32_t bits; } cases[] = {
      {{}, 0},
      {{amInclude, amIgnore, amIgnore, amIgnore}, 0x01},
      {{amExclude, amIgnore, amIgnore, amIgnore}, 0x02},
      {{amIgnore, amInclude, amIgnore, amIgnore}, 0x04},
      {{amIgnore, amIgnore, amExclude, amIgnore}, 0x20},
      {{amIgnore, amIgnore, amIgnore, amInclude}, 0x40},
      {{amExclude, amExclude, amExclude, amExclude}, 0xAA},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AttributesToInt(c.a), c.bits);
    EXPECT_EQ(IntToAttributes(c.bits), c.a) << c.bits;
  }
  // 0x03 sets both include and exclude of the lowest pair at once; the test expects Archive to
  // read that as amIgnore.
  EXPECT_EQ(IntToAttributes(0x03).Archive, amIgnore);  // no such mode
}

TEST(ExtensionList, FileTypeNames) {
  // The type is the text after the last dot of the name part, upper-cased, non-ASCII letters
  // included. "archive.tar.gz" gives only GZ. A name without a dot, a dot only in a directory, or
  // a trailing dot each give "<ohne>".
  struct Case { const char* name; const char* type; } cases[] = {
      {"report.docx", "DOCX"}, {"Makefile", "<ohne>"}, {"/a.b/readme", "<ohne>"},
      {"archive.tar.gz", "GZ"}, {"übel.äöü", "ÄÖÜ"}, {"trailing.", "<ohne>"}};
  for (const auto& c : cases) EXPECT_EQ(FileTypeName(c.name), c.type) << c.name;
}

}  // namespace
}  // namespace sv
