/*
 * Checks how the old version of a synchronised file is named and recognised again.
 * MakeSyncCopyName builds the name from a mask. It inserts the mask before the extension, or after
 * the whole name when the mask starts with '+', and fills date placeholders from the clock or the
 * file's time. IsNotSyncCopy tests a destination name against the same mask, allowing the extra
 * endings of zip, gz and encrypted storage. The time tests fix the clock with FixedTimeSource and
 * ScopedTimeSource. The last test swaps in suite globals that change the date format.
 */
#include "backup/tasks/sync_copy_names.h"

#include <gtest/gtest.h>

#include <chrono>

#include "foundation/bu_consts.h"
#include "platform/time_source.h"
#include "tests/backup/tasks/name_time_support.h"

namespace sv {
namespace {

using test::At;
using test::FileAt;

TEST(SyncCopyNames, MakeAndRecognise) {
  struct Case {
    const char* name;
    const char* mask;
    bool zip, gz, enc;
    const char* copy;  // the name MakeSyncCopyName gives
    const char* stored;  // the name at the destination
    bool is_copy;
  } cases[] = {
      {"report.docx", "sync", false, false, false, "report.sync.docx", "report.sync.docx", true},
      {"report.docx", "+sync", false, false, false, "report.docx.sync", "report.docx.sync", true},
      {"report.docx", "+sync", true, false, false, "report.docx.sync", "report.docx.sync.zip", true},
      {"report.docx", "+sync", false, true, false, "report.docx.sync", "report.docx.sync.gze", true},
      {"report.docx", "+sync", false, false, true, "report.docx.sync", "report.docx.sync.enc", true},
      {"Makefile", "sync", false, false, false, "Makefile.sync", "Makefile.sync", true},
      {"report.docx", "SYNC", false, false, false, "report.SYNC.docx", "report.sync.docx.gz", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeSyncCopyName(c.name, c.mask, 0), c.copy) << c.mask;
    EXPECT_EQ(IsNotSyncCopy(c.stored, c.mask, c.zip, c.gz, c.enc), !c.is_copy) << c.stored;
  }
  // None of these is a copy: a name with the zip flag but no '.zip' ending, a plain name, and a
  // name where the mask only begins a longer word.
  EXPECT_TRUE(IsNotSyncCopy("report.docx", "sync", false, false, false));
  EXPECT_TRUE(IsNotSyncCopy("report.docx.sync", "+sync", true, false, false));
  EXPECT_TRUE(IsNotSyncCopy("report.docx", "+sync", false, false, false));
  EXPECT_TRUE(IsNotSyncCopy("report.synced.docx", "sync", false, false, false));
  // An empty mask leaves the name unchanged.
  EXPECT_EQ(MakeSyncCopyName("a.txt", "", 0), "a.txt");
}

TEST(SyncCopyNames, DatedMasksAcrossYearEnds) {
  struct Case {
    std::chrono::system_clock::time_point now;
    FILETIME file_time;
    const char* mask;
    const char* copy;
  } cases[] = {
      {At(2024, 12, 31, 23, 59, 59), FileAt(2023, 12, 31, 23, 59), "del-%fdate%",
       "a.del-2023-12-31-23-59.txt"},
      {At(2025, 1, 1, 0, 0, 0), FileAt(2024, 12, 31, 23, 59), "+%bdate%_%btime%",
       "a.txt.2025-01-01_00-00-00"},
      {At(2024, 12, 31, 23, 59, 59), FileAt(2020, 2, 29, 0, 0), "s%BDATE%",
       "a.s2024-12-31.txt"},
  };
  for (const auto& c : cases) {
    FixedTimeSource clock(c.now);
    ScopedTimeSource scope(clock);
    const std::string copy = MakeSyncCopyName("a.txt", c.mask, c.file_time);
    EXPECT_EQ(copy, c.copy);
    EXPECT_FALSE(IsNotSyncCopy(copy, c.mask, false, false, false)) << copy;
    // The gz flag is set only for '+' masks, where '.gz' follows the suffix itself.
    EXPECT_FALSE(IsNotSyncCopy(copy + ".gz", c.mask, false, c.mask[0] == '+', false)) << copy;
    EXPECT_TRUE(IsNotSyncCopy("a.txt", c.mask, false, false, false)) << c.mask;
  }
}

TEST(SyncCopyNames, FolderSuffixes) {
  FixedTimeSource clock(At(2024, 3, 1, 10, 20, 30));
  ScopedTimeSource scope(clock);
  // A non-empty folder suffix gets a leading '-'. ExpandSyncDirDateSuffix expands only the clock
  // placeholders and leaves %fdate% as it is. A file suffix gets a leading '.'.
  EXPECT_EQ(ExpandSyncDirSuffix("%bdate%", 0), "-2024-03-01");
  EXPECT_EQ(ExpandSyncDirSuffix("", FileAt(2024, 1, 1, 0, 0)), "");
  EXPECT_EQ(ExpandSyncDirSuffix("%fdate%", FileAt(2023, 12, 31, 23, 58)), "-2023-12-31-23-58");
  EXPECT_EQ(ExpandSyncDirDateSuffix("%fdate%_%btime%"), "-%fdate%_10-20-30");
  EXPECT_EQ(ExpandSyncDirDateSuffix(""), "");
  EXPECT_EQ(ExpandSyncFileSuffix("x", 0), ".x");
  EXPECT_EQ(ExpandSyncFileSuffix("", 0), "");
}

TEST(SyncCopyNames, MasksAndTheProgramSuffix) {
  // With default globals an empty suffix means 'sync'. Each placeholder becomes a run of '?', so a
  // copy matches whatever its date.
  EXPECT_EQ(SyncSuffixToMask(""), "sync");
  EXPECT_EQ(SyncSuffixToMask("%bdate%"), "????" "-??" "-??");
  EXPECT_EQ(SyncSuffixToMask("s%btime%"), "s??" "-??" "-??");
  TSuiteGlobals globals;
  globals.ProgramSettings.SecCopySettings.SyncSuffix = "%bdate%";
  // Choosing the third entry of FileDateFormats changes both how %fdate% is written and its '?'
  // mask. An empty suffix then yields the program-wide SyncSuffix.
  globals.SecCopyDateMask = FileDateFormats[2].Mask;
  globals.SecCopyDateFormat = FileDateFormats[2].Fmt;
  ScopedSuiteGlobals scope(globals);
  EXPECT_EQ(SyncSuffixToMask(""), "%bdate%");  // taken as it stands
  EXPECT_EQ(SyncSuffixToMask("%fdate%"), "????????_????");
  EXPECT_EQ(MakeSyncCopyName("b.txt", "%fdate%", FileAt(2024, 12, 31, 23, 59)),
            "b.20241231_2359.txt");
  EXPECT_FALSE(IsNotSyncCopy("b.20241231_2359.txt", "%fdate%", false, false, false));
}

}  // namespace
}  // namespace sv
