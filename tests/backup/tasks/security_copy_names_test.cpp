/*
 * Checks how security-copy names are built, stored and found again. A stored suffix holds the
 * suffix text, the maximum history count after '#' when above 1, and "/age/min" when the age is
 * above 0, as "bak-#5/4/2". Masks turn %bdate%, %btime% and %fdate% into '?' patterns, and names
 * made from an expanded suffix under a fixed clock must match that mask and strip back to the
 * plain name. History numbers are zero-padded to the width of the maximum count. Empty masks and
 * initial settings come from the program settings, and dates are read back out of names.
 */
#include "backup/tasks/security_copy_names.h"

#include <gtest/gtest.h>

#include <chrono>

#include "foundation/path_utils.h"
#include "platform/time_source.h"
#include "tests/backup/tasks/name_time_support.h"

namespace sv {
namespace {

using test::At;
using test::FileAt;

// ParseBakSuffix splits stored into the suffix, the history counts and the age.
void ExpectParsed(const char* stored, const char* suffix, int32_t max_hist, int32_t min_hist,
                  int32_t age) {
  std::string s = stored;
  // Outputs start at 0, so the expected 1s for absent counts prove the parser writes its own
  // defaults.
  int32_t parsed_max = 0, parsed_min = 0, parsed_age = 0;
  ParseBakSuffix(s, parsed_max, parsed_min, parsed_age);
  EXPECT_EQ(s, suffix) << stored;
  EXPECT_EQ(parsed_max, max_hist) << stored;
  EXPECT_EQ(parsed_min, min_hist) << stored;
  EXPECT_EQ(parsed_age, age) << stored;
}

TEST(SecurityCopyNames, MakeAndParseStoredForms) {
  struct Case {
    const char* suffix;
    int32_t max_hist, min_hist, age;
    const char* stored;
  } cases[] = {
      {"bak", 1, 1, 0, "bak"},
      {"bak", 1, 1, 3, "bak/3/1"},
      {"bak-#", 5, 2, 4, "bak-#5/4/2"},
      {"bak-#", 5, 1, 0, "bak-#5"},
      {"bak-#", 12, 3, 52, "bak-#12/52/3"},
      {"#", 99, 1, 0, "#99"},
      {"#", 2, 2, 999, "#2/999/2"},
      {"bak-#", 1, 2, 4, "bak-#/4/2"},
      {"%bdate%", 1, 1, 8, "%bdate%/8/1"},
      {"%fdate%_%btime%", 1, 1, 0, "%fdate%_%btime%"},
      {"", 1, 1, 2, "/2/1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeBakSuffix(c.suffix, c.max_hist, c.min_hist, c.age), c.stored);
    ExpectParsed(c.stored, c.suffix, c.max_hist, c.min_hist, c.age);
  }
}

TEST(SecurityCopyNames, HistoryCountsOneToNinetyNine) {
  for (int n = 1; n <= 99; ++n) {
    for (int age : {0, 6}) {
      // The minimum is only stored inside the age part, so it varies only when age is above 0; for
      // n 10 and age 6 the minimum is 6 and the stored form "old-#10/6/6".
      const int min_hist = age > 0 && n > 1 ? n / 2 + 1 : 1;
      std::string s = MakeBakSuffix("old-#", n, min_hist, age);
      int32_t max_hist = 0, min = 0, weeks = 0;
      ParseBakSuffix(s, max_hist, min, weeks);
      EXPECT_EQ(s, "old-#");
      EXPECT_EQ(max_hist, n);
      EXPECT_EQ(min, min_hist);
      EXPECT_EQ(weeks, age);
    }
  }
}

// A count takes at most two digits and never starts with 0, and 0 alone leaves it at 1; "/age"
// without a second '/' gives no age, a non-number age gives 0, and a missing or non-number minimum
// gives 1.
TEST(SecurityCopyNames, ParseOddStoredForms) {
  struct Case {
    const char* stored;
    const char* suffix;
    int32_t max_hist, min_hist, age;
  } cases[] = {
      {"old#12x", "old#", 12, 1, 0},
      {"old#0", "old#", 1, 1, 0},
      {"old#05", "old#", 1, 1, 5},  // a count never starts with 0; the rest is the age
      {"old#123", "old#", 12, 1, 0},
      {"bak/3", "bak", 1, 1, 0},  // without the second '/' no age
      {"bak/x/2", "bak", 1, 1, 0},
      {"bak-#5/x/", "bak-#", 5, 1, 0},
      {"bak-#5/4", "bak-#", 5, 1, 4},
      {"bak-#5/4/y", "bak-#", 5, 1, 4},
      {"bak-#5-4/2", "bak-#", 5, 1, 0},  // '-' is below '/': no age part
      {"a#b#3", "a#", 1, 1, 0},
      {"", "", 1, 1, 0},
  };
  for (const auto& c : cases) {
    ExpectParsed(c.stored, c.suffix, c.max_hist, c.min_hist, c.age);
  }
}

// The fixed part ends at the first '#' or placeholder; placeholders match in any letter case, and
// by default %bdate% becomes 4-2-2 '?' groups, %btime% 2-2-2 and %fdate% 4-2-2-2-2, while '#' is
// kept.
TEST(SecurityCopyNames, FixedPartsAndMasks) {
  struct Case { const char* mask; const char* fixed; const char* wildcard; } cases[] = {
      {"bak", "bak", "bak"},
      {"bak-#", "bak-", "bak-#"},
      {"old%bdate%#", "old", "old????" "-??" "-??#"},
      {"%bdate%_%btime%", "", "????" "-??" "-??_??" "-??" "-??"},
      {"v%FDATE%", "v", "v????" "-??" "-??" "-??" "-??"},
      {"x%BTime%", "x", "x??" "-??" "-??"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetSuffixFixedPart(c.mask), c.fixed) << c.mask;
    EXPECT_EQ(BakSuffixToMask(c.mask), c.wildcard) << c.mask;
  }
  TSuiteGlobals globals;
  globals.SecCopyDateMask = FileDateFormats[2].Mask;
  ScopedSuiteGlobals scope(globals);
  EXPECT_EQ(BakSuffixToMask("%fdate%"), "????????_????");
}

// The match ignores letter case; with the third argument true the suffix must stand before the
// last extension, so "report.docx.bak" matches only with false, yet removal strips either form; a
// suffix in a folder name is not matched.
TEST(SecurityCopyNames, RecogniseAndRemoveSuffixes) {
  struct Case {
    const char* name;
    const char* mask;
    bool has, has_without_ext;
    const char* removed;
  } cases[] = {
      {"report.bak.docx", "bak", true, true, "report.docx"},
      {"report.BAK.docx", "bak", true, true, "report.docx"},
      {"report.docx.bak", "bak", true, false, "report.docx"},
      {"report.bak-3.docx", "bak-#", true, true, "report.docx"},
      {"report.bak-12.docx.gz", "bak-#", true, true, "report.docx.gz"},
      {"report.docx", "bak", false, false, "report.docx"},
      {"report.2024-01-01.docx", "%bdate%", false, false, "report.2024-01-01.docx"},
      {"dir.bak/report.docx", "bak", false, false, "dir.bak/report.docx"},
      {"dir/report.old2024-12-31.txt", "old%bdate%", true, true, "dir/report.txt"},
      {"a.x.y.bak", "x.y", true, true, "a.bak"},  // the end is looked for after the fixed part
      {"a.v1.2.txt", "v%btime%.#", true, true, "a.txt"},  // dots the mask writes belong to it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasBakSuffix(c.name, c.mask, false), c.has) << c.name << " " << c.mask;
    EXPECT_EQ(HasBakSuffix(c.name, c.mask, true), c.has_without_ext) << c.name << " " << c.mask;
    EXPECT_EQ(RemoveBakSuffix(c.name, c.mask), c.removed) << c.name << " " << c.mask;
  }
}

TEST(SecurityCopyNames, ExpandedNamesAreRecognisedAcrossYearEnds) {
  struct Case {
    std::chrono::system_clock::time_point now;
    FILETIME file_time;
    const char* mask;
    const char* suffix;
  } cases[] = {
      {At(2024, 12, 31, 23, 59, 59), FileAt(2023, 12, 31, 23, 59), "old-%fdate%",
       "old-2023-12-31-23-59"},
      {At(2025, 1, 1, 0, 0, 0), FileAt(2024, 12, 31, 23, 59), "v%bdate%_%btime%",
       "v2025-01-01_00-00-00"},
      {At(2024, 12, 31, 23, 59, 59), FileAt(2024, 2, 29, 12, 0), "v%BDATE%.%fdate%",
       "v2024-12-31.2024-02-29-12-00"},
      {At(2000, 1, 1, 0, 0, 1), FileAt(1999, 12, 31, 23, 59), "bak", "bak"},
      {At(2000, 1, 1, 0, 0, 1), FileAt(1999, 12, 31, 23, 59), "bak-#", "bak-#"},
  };
  // Each case sets its own clock: %bdate% and %btime% take the clock time, %fdate% the file time,
  // and '#' is left unexpanded.
  for (const auto& c : cases) {
    FixedTimeSource clock(c.now);
    ScopedTimeSource scope(clock);
    const std::string suffix = ExpandBakFileSuffix(c.mask, c.file_time);
    EXPECT_EQ(suffix, c.suffix) << c.mask;
    const std::string name = BakCopyName("report.txt", suffix);
    EXPECT_TRUE(MatchesFileMask("report." + BakSuffixToMask(c.mask) + ".txt", name)) << name;
    EXPECT_TRUE(HasBakSuffix(name, c.mask, true)) << name;
    EXPECT_EQ(RemoveBakSuffix(name, c.mask), "report.txt") << name;
  }
}

TEST(SecurityCopyNames, HistoryNamesFromOneToNinetyNine) {
  for (int max_hist : {2, 9, 10, 99}) {
    // One digit below 10, two from 10 up; "a.txt.gz" with number 3 of 10 becomes
    // "a.txt.bak-03.gz", the suffix going before the last extension.
    const int digits = HistoryDigits(max_hist);
    EXPECT_EQ(digits, max_hist < 10 ? 1 : 2);
    for (int k = 1; k <= max_hist; ++k) {
      const std::string suffix = SetHistoryNumber("bak-#", k, digits);
      const std::string name = BakCopyName("a.txt.gz", suffix);
      const std::string expect_number = (digits == 2 && k < 10 ? "0" : "") + std::to_string(k);
      EXPECT_EQ(name, "a.txt.bak-" + expect_number + ".gz");
      EXPECT_TRUE(HasBakSuffix(name, "bak-#", false));
      EXPECT_EQ(RemoveBakSuffix(name, "bak-#"), "a.txt.gz");
    }
  }
  // A suffix without '#' is returned unchanged, and "#" alone becomes just the padded number.
  EXPECT_EQ(SetHistoryNumber("bak", 3, 2), "bak");
  EXPECT_EQ(SetHistoryNumber("#", 3, 2), "03");
  EXPECT_EQ(BakCopyName("a.txt", ""), "a.txt");
  // A name without an extension gets the suffix at its end; the dot in the folder name is not
  // taken as one.
  EXPECT_EQ(BakCopyName("dir.d/Makefile", "old"), "dir.d/Makefile.old");
}

TEST(SecurityCopyNames, EmptyMasksTakeTheProgramSuffix) {
  TSuiteGlobals globals;
  globals.ProgramSettings.SecCopySettings.BakSuffix = "prev";
  ScopedSuiteGlobals scope(globals);
  FixedTimeSource clock(At(2024, 3, 1, 8, 5, 9));
  ScopedTimeSource time_scope(clock);
  // An empty mask, for files or folders, expands to the program suffix "prev".
  EXPECT_EQ(ExpandBakFileSuffix("", 0), "prev");
  EXPECT_EQ(ExpandBakDirSuffix(""), "prev");
  EXPECT_EQ(ExpandBakDirSuffix("s%bdate%%btime%"), "s2024-03-0108-05-09");
  // A folder suffix expands the clock placeholders but leaves %fdate% as written.
  EXPECT_EQ(ExpandBakDirSuffix("%fdate%"), "%fdate%");
}

TEST(SecurityCopyNames, InitialSettings) {
  TSuiteGlobals globals;
  globals.ProgramSettings.SecCopySettings = {"~x", "_y", "bk", "sy", 0};
  ScopedSuiteGlobals scope(globals);
  TSecSettings bak;
  bak.MaxHist = 7;
  bak.AgeInWeeks = 3;
  bak.DirMode = sdRootDate;
  // The backup settings take the program backup prefix and suffix for both the folder and file
  // suffix, and the history returns to 1, 1 and age 0 with no folder mode.
  InitBakSecSettings(bak);
  EXPECT_EQ(bak.DirMode, sdNone);
  EXPECT_EQ(bak.DirPrefix, "~x");
  EXPECT_EQ(bak.DirSuffix, "bk");
  EXPECT_EQ(bak.FileSuffix, "bk");
  EXPECT_EQ(bak.MaxHist, 1);
  EXPECT_EQ(bak.MinHist, 1);
  EXPECT_EQ(bak.AgeInWeeks, 0);

  TSecSettings sync;
  sync.DirSuffix = "old";
  // Sync settings clear the folder suffix and take the program sync prefix and suffix.
  InitSyncSecSettings(sync);
  EXPECT_EQ(sync.DirMode, sdNone);
  EXPECT_EQ(sync.DirPrefix, "_y");
  EXPECT_EQ(sync.DirSuffix, "");
  EXPECT_EQ(sync.FileSuffix, "sy");
  EXPECT_EQ(sync.MaxHist, 1);
}

TEST(SecurityCopyNames, DatesInNames) {
  // The start position is 1-based, so 0 and 11 fail; separators are not checked, even a three-byte
  // en dash, but impossible dates, short fields, non-digits and year 0000 fail.
  struct Case { const char* text; size_t from; bool ok; int y, m, d; } cases[] = {
      {"2024-02-29", 1, true, 2024, 2, 29},
      {"2024x02y29", 1, true, 2024, 2, 29},  // separators are not checked
      {"2023-02-29", 1, false, 0, 0, 0},
      {"~bak-2024-12-31", 6, true, 2024, 12, 31},
      {"~bak-2025-01-01", 6, true, 2025, 1, 1},
      {"2024\xE2\x80\x93" "12\xE2\x80\x93" "31", 1, true, 2024, 12, 31},  // en dashes
      {"2024-13-01", 1, false, 0, 0, 0},
      {"2024-1-011", 1, false, 0, 0, 0},
      {"20a4-01-01", 1, false, 0, 0, 0},
      {"2024-01-0", 1, false, 0, 0, 0},
      {"2024-01-01", 0, false, 0, 0, 0},
      {"2024-01-01", 11, false, 0, 0, 0},
      {"0000-01-01", 1, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Preset to 99 so the test sees that a failed read writes 0.
    TDateTime date = 99;
    EXPECT_EQ(ExtractDateFromName(c.text, c.from, date), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(date, EncodeDate(c.y, c.m, c.d)) << c.text;
    else EXPECT_EQ(date, 0) << c.text;
  }
  int64_t seconds = -1;
  EXPECT_TRUE(ExtractUnixDateFromName("x1970-01-02", 2, seconds));
  EXPECT_EQ(seconds, 86400);
  // 2038-01-20 is 2147558400 seconds, past the largest signed 32-bit value, so it only fits the
  // 64-bit result.
  EXPECT_TRUE(ExtractUnixDateFromName("2038-01-20", 1, seconds));
  EXPECT_EQ(seconds, 2147558400LL);
  EXPECT_FALSE(ExtractUnixDateFromName("2023-02-29", 1, seconds));
  // A failed read also sets the seconds to 0.
  EXPECT_EQ(seconds, 0);
}

}  // namespace
}  // namespace sv
