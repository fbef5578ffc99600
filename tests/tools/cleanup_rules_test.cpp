// The clean-up's selection rules as tables: limits in calendar months and
// across 1970 and 2038, the age comparison at its edge, security-copy
// names and dated folders, the security-copy tests of each subject, types
// and the free-space target.
#include <gtest/gtest.h>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "tests/support/test_support.h"
#include "tools/cleanup_rules.h"
#include "tools/file_transfer_list.h"

namespace sv {
namespace {

// Drives the clean-up's selection helpers through tables of cases: age limits and how a time
// compares with them, recognising dated security copies and folders, sorting files and folders
// into plain and copy kinds, type lists, and the free-space pick on a transfer list. Day gives the
// Unix time of a local midnight, which is the form in which every limit is expected. The fixture
// builds one task whose backup copies use the prefix "~" and suffix "bak" and whose sync copies
// use "_" and "sync", both with files and folders selected. Each case copies that task and changes
// only what it tests.
int64_t Day(int y, int m, int d) { return DateTimeToUnixTime(LocalToUtc(EncodeDate(y, m, d))); }

class CleanupRulesTest : public ::testing::Test {
 protected:
  CleanupRulesTest() : scoped_(globals_) {
    task_ = DefaultCleanupTask();
    task_.BakSec.Selection.Include(ssFiles);
    task_.BakSec.Selection.Include(ssDirs);
    task_.BakSec.DirPrefix = "~";
    task_.BakSec.FileSuffix = "bak";
    task_.SyncSec.Selection.Include(ssFiles);
    task_.SyncSec.Selection.Include(ssDirs);
    task_.SyncSec.DirPrefix = "_";
    task_.SyncSec.FileSuffix = "sync";
  }
  // Declared before scoped_, so it is fully constructed when scoped_ is initialised from it.
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  TCleanupTask task_;
};

TEST_F(CleanupRulesTest, LimitsCountCalendarMonthsFromLocalMidnight) {
  struct Case {
    int mode, count;
    TDateTime today;
    int64_t limit;
    int kind;
  } cases[] = {
      {3, 1, EncodeDate(2023, 3, 31), Day(2023, 2, 28), 1},
      {3, 1, EncodeDate(2024, 3, 31), Day(2024, 2, 29), 1},
      {3, 13, EncodeDate(2024, 1, 15), Day(2022, 12, 15), 1},
      {1, 10, EncodeDate(2024, 1, 5), Day(2023, 12, 26), 1},
      {2, 2, EncodeDate(2024, 1, 5), Day(2023, 12, 22), 1},
      {4, 1, EncodeDate(2024, 2, 29), Day(2023, 2, 28), 1},
      {4, 70, EncodeDate(2030, 6, 1), Day(1960, 6, 1), 1},  // before 1970
      {5, 1, EncodeDate(2024, 1, 5), Day(2040, 1, 2), 1},   // after 2038
      {6, 1, EncodeDate(2024, 1, 5), Day(2040, 1, 2), 2},
  };
  // The table reads mode 1 as days, 2 as weeks, 3 as calendar months, 4 as years, and 5 and 6 as
  // the fixed Date. A month step clamps to the month's end, so 31 March 2023 less one month is 28
  // February, and in 2024 it is the 29th. Date is set in every row, but only rows 5 and 6 expect
  // it back as the limit.
  for (const Case& c : cases) {
    TCleanupTask t = task_;
    t.AgeMode = c.mode;
    t.TimeCount = c.count;
    t.Date = EncodeDate(2040, 1, 2);
    const TCleanupLimits l = GetCleanupLimits(t, c.today);
    EXPECT_EQ(l.Limit, c.limit) << c.mode << "/" << c.count;
    // Every mode gives kind 1 except 6, which gives kind 2. The next test shows kind 1 as strictly
    // before the limit and kind 2 as at or after it.
    EXPECT_EQ(l.Kind, c.kind) << c.mode;
  }
  TCleanupTask t = task_;
  t.AgeMode = 3;
  t.TimeCount = 6;
  // The text follows the count and the subject: "6 months" against "1 month", and "files" against
  // "root directories".
  EXPECT_EQ(GetCleanupLimits(t, EncodeDate(2024, 1, 5)).Text, "Only files older than 6 months");
  t.Subject = csRootDirs;
  t.TimeCount = 1;
  EXPECT_EQ(GetCleanupLimits(t, EncodeDate(2024, 1, 5)).Text,
            "Only root directories older than 1 month");
  // The security-copy age is a separate SecLimit packed into SecOptions. Count 2 with unit 2 steps
  // back two years, and from 29 February 2024 that clamps to 28 February 2022.
  t.SecOptions = PackSecOptions(2, 2, true);  // 2 years
  EXPECT_EQ(GetCleanupLimits(t, EncodeDate(2024, 2, 29)).SecLimit, Day(2022, 2, 28));
}

TEST_F(CleanupRulesTest, AgeComparisonAtTheLimitAndBeyond32Bits) {
  const int64_t limit = Day(2023, 5, 1);
  // At the limit itself kind 1 fails and kind 2 passes, so the limit belongs to kind 2 only.
  EXPECT_FALSE(MatchesCleanupAge(1, limit, limit));
  EXPECT_TRUE(MatchesCleanupAge(2, limit, limit));
  EXPECT_TRUE(MatchesCleanupAge(1, limit - 1, limit));
  // Times are 64-bit seconds. A negative value before 1970 and a value past 2^32 compare by sign
  // and size, without wrapping.
  EXPECT_TRUE(MatchesCleanupAge(1, -86400LL * 400, limit));       // 1968
  EXPECT_FALSE(MatchesCleanupAge(1, int64_t{1} << 32, limit));     // 2106
  EXPECT_TRUE(MatchesCleanupAge(2, int64_t{1} << 32, limit));
  // Kind 0 matches any time, even one before the epoch.
  EXPECT_TRUE(MatchesCleanupAge(0, -1, limit));
}

TEST_F(CleanupRulesTest, OldSecurityCopiesByTheBackupDateInTheirNames) {
  TSecSettings bak = task_.BakSec, sync = task_.SyncSec;
  bak.FileSuffix = "bak-%bdate%";
  // SetBDateSeparator is called after each change of FileSuffix, so the stored separator matches
  // the new naming.
  SetBDateSeparator(bak);
  sync.FileSuffix = "v%bdate%_%btime%";
  SetBDateSeparator(sync);
  // The limit is local midnight of 1 June 2023. A copy dated 31 May is older; one dated 1 June is
  // not.
  const int64_t limit = Day(2023, 6, 1);
  struct Case {
    const char* name;
    bool old;
  } cases[] = {
      {"report.bak-2023-05-01.txt", true},
      {"report.bak-2023-06-01.txt", false},  // the limit's own day is not older
      {"report.bak-2023-05-01", true},       // date ends the name
      {"report.bak-2023-05-01x", false},
      {"REPORT.BAK-2022-12-31.DOC", true},
      {"report.bak-2023-02-30.txt", false},  // no such day
      {"report.txt", false},
      {"2020-01-01 notes.txt", false},       // a date, but no copy
      {"report.v2023-05-01_10-11-12.txt", true},   // the sync naming
      {"report.v2023-07-01_10-11-12.txt", false},
  };
  // Case is ignored, and an impossible date such as 30 February makes the name no copy at all,
  // rather than an old one.
  for (const Case& c : cases) EXPECT_EQ(IsOldSecurityCopy(c.name, bak, sync, limit), c.old) << c.name;
  // Namings without the backup date, or with their files not selected, say nothing.
  TSecSettings plain = bak;
  plain.FileSuffix = "bak";
  // Without %bdate% in the suffix, a date in the name is never read as the backup date.
  EXPECT_FALSE(IsOldSecurityCopy("report.bak-2023-05-01.txt", plain, plain, limit));
  TSecSettings off = bak;
  off.Selection = {};
  EXPECT_FALSE(IsOldSecurityCopy("report.bak-2023-05-01.txt", off, off, limit));
}

TEST_F(CleanupRulesTest, DatedFolders) {
  const int64_t limit = Day(2023, 1, 1);
  // A dated folder is its prefix followed by a date, which may come after other text and be
  // followed by a time. 31 December 2022 is before the 2023 limit; 1 January 2023 equals it and is
  // not older; month 13, or no date at all, never counts.
  EXPECT_TRUE(IsOldDatedFolder("_2022-01-01", limit));
  EXPECT_TRUE(IsOldDatedFolder("~bak 2022-12-31 10-00", limit));
  EXPECT_FALSE(IsOldDatedFolder("_2023-01-01", limit));
  EXPECT_FALSE(IsOldDatedFolder("_2022-13-01", limit));
  EXPECT_FALSE(IsOldDatedFolder("_old", limit));
}

TEST_F(CleanupRulesTest, SecurityCopyTestsOfEachSubject) {
  struct Case {
    int subject, kind;
    const char* name;
    bool passes;
  } cases[] = {
      {csFiles, fkOrdinary, "a.txt", true},
      {csFiles, fkOrdinary, "a.bak.txt", false},
      {csFiles, fkOrdinary, "a.sync.txt", false},
      {csSecCopies, fkOrdinary, "a.txt", false},
      {csSecCopies, fkOrdinary, "a.bak.txt", true},
      {csSecCopies, fkOrdinary, "a.sync.txt", true},
      {csSecCopies, fkBakCopies, "a.txt", false},
      {csSecCopies, fkBakCopies, "a.bak.txt", true},
      {csSecCopies, fkSyncCopies, "a.sync.txt", true},
      {csSecCopies, fkOldDated, "a.txt", true},
  };
  // Names are judged by the fixture's suffixes "bak" and "sync". Files takes only names without
  // either suffix. Security copies takes names with either suffix, and also any name inside a
  // folder already judged old and dated.
  for (const Case& c : cases) {
    TCleanupTask t = task_;
    t.Subject = c.subject;
    TSecCopyFilters f(t);
    EXPECT_EQ(f.PassesFile(c.kind, c.name), c.passes) << c.subject << " " << c.kind << " " << c.name;
  }
  // Own folders with nothing selected: everything in them is a copy.
  TCleanupTask t = task_;
  t.Subject = csSecCopies;
  t.BakSec.Selection.Exclude(ssFiles);
  TSecCopyFilters f(t);
  // With backup files deselected, the name no longer matters inside a backup-copy folder. A plain
  // name in an ordinary folder still fails.
  EXPECT_TRUE(f.PassesFile(fkBakCopies, "a.txt"));
  EXPECT_FALSE(f.PassesFile(fkOrdinary, "a.txt"));
}

TEST_F(CleanupRulesTest, FolderKinds) {
  TCleanupTask t = task_;
  t.Subject = csFiles;
  TSecCopyFilters files(t);
  // The first character of a sub-folder name picks its kind: "~" for backup copies and "_" for
  // sync copies, as set in the fixture.
  EXPECT_EQ(files.SubFolderKind(fkOrdinary, "~2020-01-01"), fkBakCopies);
  EXPECT_EQ(files.SubFolderKind(fkOrdinary, "_x"), fkSyncCopies);
  EXPECT_EQ(files.SubFolderKind(fkOrdinary, "docs"), fkOrdinary);
  EXPECT_FALSE(files.Enters(fkBakCopies));  // "Files" leaves copy folders alone
  t.Subject = csSecCopies;
  // With the security-copy option on, a "~" folder whose name holds a date becomes old-dated, and
  // so does a bare date name inside a sync-copy folder. Inside a backup-copy folder the same date
  // name stays a backup-copy folder.
  t.SecOptions = PackSecOptions(1, 0, true);
  TSecCopyFilters sec(t);
  EXPECT_EQ(sec.SubFolderKind(fkOrdinary, "~2020-01-01"), fkOldDated);
  EXPECT_EQ(sec.SubFolderKind(fkOrdinary, "~old"), fkBakCopies);
  EXPECT_EQ(sec.SubFolderKind(fkSyncCopies, "2022-01-01"), fkOldDated);
  EXPECT_EQ(sec.SubFolderKind(fkSyncCopies, "sub"), fkSyncCopies);
  EXPECT_EQ(sec.SubFolderKind(fkBakCopies, "2022-01-01"), fkBakCopies);
  EXPECT_TRUE(sec.Enters(fkSyncCopies));
}

TEST_F(CleanupRulesTest, Types) {
  // Spaces, a leading "*." or "." and empty items are dropped, and each type is upper-cased, so
  // matching ignores case.
  const std::vector<std::string> types = ParseTypeList(" tmp, *.Bak ,.log,,");
  EXPECT_EQ(types, (std::vector<std::string>{"TMP", "BAK", "LOG"}));
  // Mode 1 keeps only the listed types, mode 2 keeps all but them, and mode 0 keeps every name. A
  // name without an extension never matches the list.
  EXPECT_TRUE(MatchesTypes(1, types, "x.TMP"));
  EXPECT_FALSE(MatchesTypes(1, types, "x.txt"));
  EXPECT_FALSE(MatchesTypes(1, types, "noext"));
  EXPECT_FALSE(MatchesTypes(2, types, "x.log"));
  EXPECT_TRUE(MatchesTypes(2, types, "x.txt"));
  EXPECT_TRUE(MatchesTypes(0, types, "x.log"));
}

TEST_F(CleanupRulesTest, FreeSpaceTakesTheOldestUntilTheSizeIsExceeded) {
  constexpr int64_t MB = 1 << 20;
  struct Case {
    std::vector<int64_t> sizes;  // oldest last in list order
    int64_t size;
    int kept;
  } cases[] = {
      {{50 * MB, 50 * MB, 50 * MB}, 100 * MB, 3},
      {{30 * MB, 30 * MB, 30 * MB, 30 * MB}, 100 * MB, 4},
      {{30 * MB, 30 * MB, 30 * MB, 30 * MB, 30 * MB}, 100 * MB, 4},
      {{1, 1, 200 * MB}, 100 * MB, 1},
      {{}, 100 * MB, 0},
  };
  // Entry i is dated i days before 1 January 2020, so the last entry is the oldest. The rule keeps
  // the oldest files until their sum first exceeds the size, and it keeps the file that crosses
  // it. With 100 MB: 50+50+50 keeps three; 30 MB files keep four (the fourth reaches 120) and drop
  // a fifth; a 200 MB oldest file alone already exceeds the size.
  for (const Case& c : cases) {
    TFileTransferList list;
    // The folder entry goes first and must still be at index 0 after the rule has sorted and cut
    // the files.
    list.AddItem(".", ftDir, "/b/", "", 0, 0, 0, 0, 0, false, false, false, true);
    // Newest first, so the rule has to sort.
    for (size_t i = 0; i < c.sizes.size(); ++i)
      list.AddItem("f" + std::to_string(i), ftFile, "/b/f" + std::to_string(i), "",
                   EncodeDate(2020, 1, 1) - static_cast<double>(i), 0, 0, c.sizes[i], c.sizes[i],
                   false, false, false, true);
    ApplyFreeSpaceRule(list, c.size);
    int files = 0;
    for (int i = 0; i < list.Count(); ++i)
      if (list.GetFileType(i) == ftFile) ++files;
    EXPECT_EQ(files, c.kept) << c.sizes.size();
    EXPECT_EQ(list.GetFileType(0), ftDir);
  }
  // The ones kept are the oldest.
  TFileTransferList list;
  // Here the dates rise with i, so f0 is the oldest. f0 gives 60 bytes, f1 makes 120 and crosses
  // 100, and f2 leaves the list.
  for (int i = 0; i < 3; ++i)
    list.AddItem("f" + std::to_string(i), ftFile, "/b/f" + std::to_string(i), "",
                 EncodeDate(2020, 1, 1) + i, 0, 0, 60, 60, false, false, false, true);
  ApplyFreeSpaceRule(list, 100);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Strings(0), "f0");
  EXPECT_EQ(list.Strings(1), "f1");
}

}  // namespace
}  // namespace sv
