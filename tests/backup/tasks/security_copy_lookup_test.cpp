/*
 * Writes small task files holding only chosen Global keys and checks how ReadTaskSecSettings fills
 * the backup and sync naming from them. A missing prefix or suffix falls back to the program
 * settings, and a prefix is joined with the program suffix, as "old_" becomes "old_bak". History
 * parts written after '/' are dropped from the file suffix; an empty stored suffix is kept only
 * with a non-zero mode. The reader also resets DirMode and Selection and leaves every other field
 * as it was. BakSuffixMatchMask is checked for the masks used to find the copies again.
 */
#include "backup/tasks/security_copy_lookup.h"

#include <gtest/gtest.h>

#include <optional>

#include "backup/tasks/security_copy_names.h"
#include "foundation/ini_file.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// An empty optional means the key is not written at all; aggregate order is the four texts first,
// then the two modes, so {{}, "bak-#5"} sets only the backup suffix.
struct Keys {
  std::optional<std::string> bak_prefix = {}, bak_suffix = {}, sync_prefix = {},
                             sync_suffix = {};
  std::optional<int> bak_mode = {}, sync_mode = {};
};

// Every file gets Destination, plus only the keys that are set in k.
void WriteTask(const std::string& file, const Keys& k) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
  ini.WriteString("Global", "Destination", "/backup");
  if (k.bak_mode) ini.WriteInteger("Global", "BakSecMode", *k.bak_mode);
  if (k.bak_prefix) ini.WriteString("Global", "BakPrefix", *k.bak_prefix);
  if (k.bak_suffix) ini.WriteString("Global", "BakSuffix", *k.bak_suffix);
  if (k.sync_mode) ini.WriteInteger("Global", "SyncSecMode", *k.sync_mode);
  if (k.sync_prefix) ini.WriteString("Global", "SyncPrefix", *k.sync_prefix);
  if (k.sync_suffix) ini.WriteString("Global", "SyncSuffix", *k.sync_suffix);
}

TEST(SecurityCopyLookup, ReadsTheNamingOfABackupTask) {
  struct Case {
    Keys keys;
    const char* bak_prefix;
    const char* bak_suffix;
    const char* sync_prefix;
    const char* sync_suffix;
  } cases[] = {
      {{}, "~bak", "bak", "_sync", "sync"},
      {{"old_", "bak-#5/4/2", "del_", "gone", 0, 0}, "old_bak", "bak-#5", "del_sync", "gone"},
      {{{}, "bak-#5"}, "~bak", "bak-#", "_sync", "sync"},
      {{{}, "bak-#"}, "~bak", "bak-#", "_sync", "sync"},
      {{{}, "%bdate%"}, "~bak", "%bdate%", "_sync", "sync"},
      {{{}, "%bdate%/8/1"}, "~bak", "%bdate%", "_sync", "sync"},
      {{{}, "prev/3/1"}, "~bak", "prev", "_sync", "sync"},
      {{{}, "", {}, "", 0, 0}, "~bak", "bak", "_sync", "sync"},
      {{{}, "", {}, "", 2, 1}, "~bak", "", "_sync", ""},
      {{{}, "/4/1", {}, {}, 0}, "~bak", "bak", "_sync", "sync"},
      {{"", {}, ""}, "bak", "bak", "sync", "sync"},
  };
  test::TempDir dir;
  const std::string file = dir / "task.buj";
  for (const auto& c : cases) {
    WriteTask(file, c.keys);
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    TSecSettings bak, sync;
    // Fields are preset to values the reader must either reset (DirMode, Selection) or leave alone
    // (MaxHist, DirSuffix, AgeInWeeks).
    bak.DirMode = sdRootDate;
    bak.Selection.Include(ssFiles);
    bak.MaxHist = 5;
    bak.DirSuffix = "kept";
    sync.DirMode = sdSubDir;
    sync.Selection.Include(ssDirs);
    sync.AgeInWeeks = 9;
    ReadTaskSecSettings(ini, bak, sync);
    // The stored backup suffix labels a failing case, or "(none)" when the key was not written.
    const std::string what = c.keys.bak_suffix.value_or("(none)");
    EXPECT_EQ(bak.DirPrefix, c.bak_prefix) << what;
    EXPECT_EQ(bak.FileSuffix, c.bak_suffix) << what;
    EXPECT_EQ(sync.DirPrefix, c.sync_prefix) << what;
    EXPECT_EQ(sync.FileSuffix, c.sync_suffix) << what;
    EXPECT_EQ(bak.DirMode, sdNone);
    EXPECT_EQ(sync.DirMode, sdNone);
    EXPECT_TRUE(bak.Selection.Empty());
    EXPECT_TRUE(sync.Selection.Empty());
    // Fields the lookup does not own stay.
    EXPECT_EQ(bak.MaxHist, 5);
    EXPECT_EQ(bak.DirSuffix, "kept");
    EXPECT_EQ(sync.AgeInWeeks, 9);
  }
}

TEST(SecurityCopyLookup, ProgramValuesAsDefaults) {
  TSuiteGlobals globals;
  // With none of the keys in the file, each prefix is the program prefix joined with the program
  // suffix: "#" and "old" give "#old", "$" and "del" give "$del".
  globals.ProgramSettings.SecCopySettings = {"#", "$", "old", "del", 0};
  ScopedSuiteGlobals scope(globals);
  test::TempDir dir;
  const std::string file = dir / "task.buj";
  WriteTask(file, {});
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
  TSecSettings bak, sync;
  ReadTaskSecSettings(ini, bak, sync);
  EXPECT_EQ(bak.DirPrefix, "#old");
  EXPECT_EQ(bak.FileSuffix, "old");
  EXPECT_EQ(sync.DirPrefix, "$del");
  EXPECT_EQ(sync.FileSuffix, "del");
}

// Without a history part, the digits after '#' are cut back to "bak-#"; with a "/age/min" part
// only that part is cut, so the count stays in the mask.
TEST(SecurityCopyLookup, MatchMaskOfStoredSuffixes) {
  for (int n = 2; n <= 99; ++n) {
    EXPECT_EQ(BakSuffixMatchMask("bak-#" + std::to_string(n)), "bak-#");
    EXPECT_EQ(BakSuffixMatchMask("bak-#" + std::to_string(n) + "/4/2"),
              "bak-#" + std::to_string(n));
  }
  EXPECT_EQ(BakSuffixMatchMask("bak"), "bak");
  EXPECT_EQ(BakSuffixMatchMask("bak-#/4/2"), "bak-#");
  EXPECT_EQ(BakSuffixMatchMask("%bdate%/8/1"), "%bdate%");
  // The count left in the mask does not stop it from finding the copies.
  const std::string mask = BakSuffixMatchMask("bak-#5/4/2");
  EXPECT_TRUE(HasBakSuffix("report.bak-3.docx", mask, true));
  EXPECT_EQ(RemoveBakSuffix("report.bak-3.docx", mask), "report.docx");
}

}  // namespace
}  // namespace sv
