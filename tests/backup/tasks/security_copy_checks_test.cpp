// Prefixes and suffixes of security copies that would make a path are
// refused.
#include "backup/tasks/security_copy_checks.h"

#include <gtest/gtest.h>

#include "backup/tasks/security_copy_settings.h"
#include "foundation/path_utils.h"

namespace sv {
namespace {

// Empty, "." and ".." pass as part of a file name but not as a folder name, while "..." passes
// both; separators, a drive colon, a line break and '*' fail both, and non-ASCII letters with
// %bdate% pass both.
TEST(SecurityCopyChecks, NameParts) {
  struct Case { const char* text; bool part, folder; };
  const Case cases[] = {
      {"bak", true, true},         {"", true, false},          {".", true, false},
      {"..", true, false},         {"...", true, true},        {"../up", false, false},
      {"a/b", false, false},       {"a\\b", false, false},     {"c:", false, false},
      {"new\nline", false, false}, {"ü ß %bdate%", true, true}, {"*", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidFileName(c.text), c.part) << c.text;
    EXPECT_EQ(IsValidFolderName(c.text), c.folder) << c.text;
  }
}

// Each case has one bad field and the result names it; a prefix with "../" is refused only with
// moved copies, while "x|y" is refused even without them.
TEST(SecurityCopyChecks, SynchronisationEdits) {
  struct Case { const char* file; const char* dir; const char* prefix; bool moved; TSyncSuffixCheck r; };
  const Case cases[] = {
      {"sync", "", "_", true, scOk},
      {"+sync", "%bdate%", "", true, scOk},
      {"+../x", "", "_", false, scBadFileSuffix},
      {"a/b", "", "_", false, scBadFileSuffix},
      {"sync", "../%bdate%", "_", false, scBadDirSuffix},
      {"sync", "", "../", true, scBadPrefix},
      {"sync", "", "x|y", false, scBadPrefix},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckSyncSuffixEdits(c.file, c.dir, c.prefix, c.moved), c.r) << c.file << c.dir << c.prefix;
}

TEST(SecurityCopyChecks, FolderOfMovedCopiesStaysInsideTheDestination) {
  // The program's security-copy settings are copied here and assigned back at the end, because the
  // checks read the global suffixes.
  TSvSecCopySettings& g = TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
  const TSvSecCopySettings saved = g;
  // With both program suffixes empty, the prefix alone names the folder of copies, so ".." and ""
  // are refused and "~" passes.
  g.BakSuffix = "";
  g.SyncSuffix = "";
  EXPECT_FALSE(IsValidBakPrefixEdit(".."));
  EXPECT_FALSE(IsValidBakPrefixEdit(""));
  EXPECT_TRUE(IsValidBakPrefixEdit("~"));
  // The same prefix ".." is refused only when sync copies are moved into a folder.
  EXPECT_EQ(CheckSyncSuffixEdits("sync", "", "..", true), scBadPrefix);
  EXPECT_EQ(CheckSyncSuffixEdits("sync", "", "..", false), scOk);
  g = saved;
  EXPECT_TRUE(IsValidBakPrefixEdit(".."));  // "..bak"
  // The backup suffix edit: no delimiters, no counter of its own.
  EXPECT_FALSE(IsValidBakSuffixEdit("../bak", true));
  // A '#' in the suffix edit is refused.
  EXPECT_FALSE(IsValidBakSuffixEdit("bak#", true));
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Prefix ".." is unsafe with sdRootDir, where it would name the folder, but safe with sdNone,
// where no folder is made; a file suffix that climbs with "../" or a directory suffix with "/" is
// unsafe in any mode.
TEST(SecurityCopyChecks, NamesOfATaskAsItsFileHoldsThem) {
  struct Case { const char* prefix; const char* dir_suffix; const char* file; TSecDirMode mode; bool sync; bool safe; };
  const Case cases[] = {
      {"~", "bak", "bak-#", sdSubDir, false, true},
      {"../../outside", "bak", "bak", sdSubDir, false, false},
      {"~", "bak", "../bak", sdNone, false, false},
      {"..", "", "bak", sdRootDir, false, false},      // the folder would be ".."
      {"..", "", "bak", sdNone, false, true},          // no folder of copies
      {"_", "%bdate%", "+sync", sdSepDir, true, true},
      {"_", "/x", "sync", sdNone, true, false},
      {"_", "", "+a/b", sdNone, true, false},
      {"ü ß", "", "gelöscht", sdRootDrive, true, true},
  };
  for (const Case& c : cases) {
    TSecSettings s;
    s.DirPrefix = c.prefix;
    s.DirSuffix = c.dir_suffix;
    s.FileSuffix = c.file;
    s.DirMode = c.mode;
    EXPECT_EQ(AreSecCopyNamesSafe(s, c.sync), c.safe) << c.prefix << " " << c.file;
  }
}

}  // namespace
}  // namespace sv
