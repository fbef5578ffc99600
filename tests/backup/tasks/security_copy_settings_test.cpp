/*
 * Checks the rules that turn security-copy settings, as typed in an editor, into what a task
 * stores. CorrectBakSecSettings and CorrectSyncSecSettings move a folder mode that the given
 * options cannot use to a mode they can. The suffix helpers convert edit-box text into a stored
 * file suffix and back. The round-trip test chains BakFileSuffixFromEdit, MakeBakSuffix,
 * ParseBakSuffix and BakSuffixEditText, so changing any one of them must keep the others' results
 * unchanged.
 */
#include "backup/tasks/security_copy_settings.h"

#include <gtest/gtest.h>

#include "backup/tasks/security_copy_names.h"

namespace sv {
namespace {

TEST(SecurityCopySettings, Corrections) {
  // Each row gives the mode before correction, the options, the flag passed as the third argument
  // and the mode expected afterwards. With boFTP the mode always ends as sdSubDir. sdRootDrive
  // becomes sdRootDir with boDefault but stays with boZip.
  struct Case { TSecDirMode in; TBakOptions opt; bool sep; TSecDirMode out; } cases[] = {
      {sdRootDate, boFTP, true, sdSubDir}, {sdSepDir, boFTP, true, sdSubDir},
      {sdSubDir, boFTP, false, sdSubDir},  {sdRootDrive, boDefault, false, sdRootDir},
      {sdRootDrive, boZip, true, sdRootDrive}, {sdRootDate, boDefault, false, sdRootDate},
  };
  for (const auto& c : cases) {
    TSecSettings s;
    s.DirMode = c.in;
    CorrectBakSecSettings(s, c.opt, c.sep);
    EXPECT_EQ(s.DirMode, c.out) << c.in;
  }
  TSecSettings sync;
  sync.DirMode = sdSepDir;
  CorrectSyncSecSettings(sync, true, true);
  EXPECT_EQ(sync.DirMode, sdSubDir);
  sync.DirMode = sdRootDrive;
  CorrectSyncSecSettings(sync, true, false);
  EXPECT_EQ(sync.DirMode, sdRootDir);
}

TEST(SecurityCopySettings, SuffixEditRoundTrips) {
  // With max_hist 1 the edit is kept as typed. Above 1, '-#' is appended, and an edit already
  // ending in '-' gets only '#'. A leading dot is dropped, and an empty edit becomes '#' alone.
  struct Case { const char* edit; int32_t max_hist; const char* file_suffix; } cases[] = {
      {"bak", 1, "bak"},         {"bak", 5, "bak-#"},    {".bak", 5, "bak-#"},
      {"", 5, "#"},              {"bak-", 12, "bak-#"},   {"%bdate%", 1, "%bdate%"},
      {"old.v", 99, "old.v-#"},
  };
  for (const auto& c : cases) {
    const std::string suffix = BakFileSuffixFromEdit(c.edit, c.max_hist);
    EXPECT_EQ(suffix, c.file_suffix) << c.edit;
    // What is stored reads back into the same settings and the same edit.
    std::string stored = MakeBakSuffix(suffix, c.max_hist, 2, 4);
    int32_t max_hist = 0, min_hist = 0, age = 0;
    ParseBakSuffix(stored, max_hist, min_hist, age);
    EXPECT_EQ(stored, suffix);
    EXPECT_EQ(max_hist, c.max_hist);
    TSecSettings s;
    s.FileSuffix = stored;
    s.MaxHist = max_hist;
    const std::string shown = BakSuffixEditText(s);
    // The edit text shown for the stored settings must map back to the same suffix, so converting
    // between edit and stored form never drifts.
    EXPECT_EQ(BakFileSuffixFromEdit(shown, max_hist), suffix) << shown;
  }
}

TEST(SecurityCopySettings, AcceptedSuffixes) {
  // The second argument decides whether an empty edit is accepted.
  EXPECT_FALSE(IsValidBakSuffixEdit("", true));
  EXPECT_TRUE(IsValidBakSuffixEdit("", false));
  EXPECT_TRUE(IsValidBakSuffixEdit("old_%bdate%", true));
  EXPECT_FALSE(IsValidBakSuffixEdit("a/b", true));
  EXPECT_FALSE(IsValidBakSuffixEdit("a?", true));
  EXPECT_FALSE(IsValidBakSuffixEdit("a#b", true));  // would not read back
  // Placeholder names match regardless of case, but only known ones count; %date% is not one of
  // them.
  EXPECT_TRUE(SuffixHasPlaceholder("x%BTIME%"));
  EXPECT_FALSE(SuffixHasPlaceholder("x%date%"));
}

TEST(SecurityCopySettings, PrefixesAndSyncSuffixes) {
  // The edit is used as the prefix unless the mode is sdNone. With sdNone the third argument is
  // used, and '~' when that is empty too.
  EXPECT_EQ(BakDirPrefixFromEdit("pre", sdSubDir, "old"), "pre");
  EXPECT_EQ(BakDirPrefixFromEdit("pre", sdNone, "old"), "old");
  EXPECT_EQ(BakDirPrefixFromEdit("pre", sdNone, ""), "~");
  // Leading dots are stripped. An empty sync suffix gives 'sync' under sdNone but stays empty
  // under sdSubDir. An empty folder prefix becomes '_'.
  EXPECT_EQ(SyncFileSuffixFromEdit("..del", sdNone), "del");
  EXPECT_EQ(SyncFileSuffixFromEdit("", sdNone), "sync");
  EXPECT_EQ(SyncFileSuffixFromEdit("", sdSubDir), "");
  EXPECT_EQ(SyncDirPrefixFromEdit(""), "_");
  EXPECT_EQ(SyncDirPrefixFromEdit("x"), "x");
}

}  // namespace
}  // namespace sv
