/*
 * Checks the string helpers in path_utils on '/'-separated paths, which know drive letters and
 * "//server/share" roots and compare names with exact case. Most tests are tables of inputs and
 * expected strings. Only ExistingDir touches the disk: it builds directories, a file and a symlink
 * inside a test::TempDir.
 */
#include "foundation/path_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(PathUtils, DelimitersAndCombining) {
  EXPECT_EQ(AddPathDelimiter(""), "");
  EXPECT_EQ(AddPathDelimiter("/a"), "/a/");
  EXPECT_EQ(AddPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(RemovePathDelimiter("/a/"), "/a");
  EXPECT_EQ(RemovePathDelimiter("/"), "/");
  EXPECT_EQ(CombinePath("", "x"), "x");
  EXPECT_EQ(CombinePath("/a/", "x"), "/a/x");
  EXPECT_EQ(CombinePath("/a", "x"), "/a/x");
  EXPECT_EQ(CombinePath("/a", ""), "/a");
  EXPECT_EQ(CombinePath("a\\b", "x"), "a\\b/x");  // '\' is an ordinary character
}

TEST(PathUtils, ComparisonIsExactCase) {
  // A trailing delimiter does not matter, but case does. Two empty paths are the same path yet not
  // the same directory. IsPathInDir needs the match to end at a component boundary, so "/Data"
  // does not contain "/Database", and the root "/" contains everything absolute.
  EXPECT_TRUE(SamePath("", ""));
  EXPECT_TRUE(SamePath("/a/b", "/a/b/"));
  EXPECT_FALSE(SamePath("/a/B", "/a/b"));
  EXPECT_FALSE(IsSameDir("", ""));
  EXPECT_TRUE(IsSameDir("/a", "/a/"));
  EXPECT_FALSE(IsPathInDir("/Data", "/Database"));
  EXPECT_TRUE(IsPathInDir("/data", "/data"));
  EXPECT_TRUE(IsPathInDir("/data", "/data/x/y"));
  EXPECT_FALSE(IsPathInDir("/Data", "/data/x"));
  EXPECT_FALSE(IsPathInDir("", "/data"));
  EXPECT_TRUE(IsPathInDir("/", "/data"));
}

TEST(PathUtils, DrivesAndRoots) {
  // Each case gives the drive part, whether the path is only a root, whether it is absolute, and
  // what is left after the drive. An empty path counts as a root but not as absolute. A UNC drive
  // spans "//server/share", and a trailing '/' after it is dropped. "C:" alone is absolute.
  struct Case {
    const char* path;
    const char* drive;
    bool root;
    bool absolute;
    const char* without_drive;
  } cases[] = {
      {"", "", true, false, ""},
      {"/", "", true, true, ""},
      {"/a/b", "", false, true, "a/b"},
      {"a/b", "", false, false, "a/b"},
      {"//srv/share", "//srv/share", true, true, ""},
      {"//srv/share/", "//srv/share", true, true, ""},
      {"//srv/share/x", "//srv/share", false, true, "x"},
      {"C:", "C:", true, true, ""},
      {"C:/", "C:", true, true, ""},
      {"C:\\a\\b", "C:", false, true, "a\\b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileDrive(c.path), c.drive) << c.path;
    EXPECT_EQ(IsDriveRoot(c.path), c.root) << c.path;
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(RemoveDrive(c.path), c.without_drive) << c.path;
  }
  EXPECT_EQ(ChangeDriveLetter("E:/backup", "F"), "F:/backup");
  EXPECT_EQ(ChangeDriveLetter("E:/backup", ""), "E:/backup");
}

TEST(PathUtils, Components) {
  struct Case {
    const char* path;
    const char* parent;
    const char* last;
  } cases[] = {
      {"/a/b/", "/a", "b"},
      {"/a/b", "/a", "b"},
      {"/a", "/", "a"},
      {"/", "/", ""},
      {"a", "a", "a"},
      {"a/b", "a", "b"},
      {"//srv/share/x", "//srv/share", "x"},
      {"C:/a", "C:", "a"},
  };
  for (const auto& c : cases) {
    // The parent of a single relative name is the name itself, and a path directly under a drive
    // or share gets the drive as parent.
    EXPECT_EQ(GetParentDir(c.path), c.parent) << c.path;
    EXPECT_EQ(GetLastDirName(c.path), c.last) << c.path;
  }
  EXPECT_EQ(ExtractFileName("/a/b.txt"), "b.txt");
  EXPECT_EQ(ExtractFilePath("/a/b.txt"), "/a/");
}

TEST(PathUtils, Extensions) {
  // Only the last component is searched, so "/dir.old/file" has no extension. A leading dot starts
  // an extension, and a trailing dot gives an empty one.
  EXPECT_EQ(GetExt("/dir.old/file"), "");
  EXPECT_EQ(GetExt(".profile"), "profile");
  EXPECT_EQ(GetExt("a."), "");
  EXPECT_EQ(GetExt("/a/b.tar.gz"), "gz");
  EXPECT_EQ(RemoveExt("/dir.old/file"), "/dir.old/file");
  EXPECT_EQ(RemoveExt("/dir.old/file.txt"), "/dir.old/file");
  EXPECT_EQ(ReplaceExt("", "zip"), "");
  EXPECT_EQ(ReplaceExt("a.txt", ".zip"), "a.zip");
  EXPECT_EQ(ReplaceExt("a.txt", ""), "a");
  // The mode decides what AddExt does. 0 leaves a name that already ends in the extension, in any
  // case ("backup.ZIP"), and appends otherwise. 1 replaces an existing extension. 2 appends even
  // over the same one, but reuses a trailing dot. The extension may be given with or without its
  // dot, and an empty name or extension changes nothing.
  struct Case {
    const char* name;
    const char* ext;
    int mode;
    const char* out;
  } cases[] = {
      {"backup.zip", ".zip", 0, "backup.zip"},
      {"backup.ZIP", ".zip", 0, "backup.ZIP"},
      {"backup.", "zip", 2, "backup.zip"},
      {"backup.zip", "zip", 2, "backup.zip.zip"},
      {"backup.2024", "zip", 0, "backup.2024.zip"},
      {"backup.2024", "zip", 1, "backup.zip"},
      {"", "zip", 0, ""},
      {"backup", "", 0, "backup"},
  };
  for (const auto& c : cases) EXPECT_EQ(AddExt(c.name, c.ext, c.mode), c.out) << c.name << " " << c.ext;
  EXPECT_EQ(ComposeName("a/b.txt", "_1", "log"), "a/b_1.log");
  EXPECT_EQ(ComposeName("a/b.txt", "_1", ""), "a/b_1");
  EXPECT_EQ(AddNameSuffix("a/b.txt", "_1"), "a/b_1.txt");
  EXPECT_EQ(AddNameSuffix("a.d/b", "_1"), "a.d/b_1");
  // The directory is used only when the name is relative, and the default extension only when the
  // name has none.
  EXPECT_EQ(CompleteFileName("/tasks", "daily", ".buj"), "/tasks/daily.buj");
  EXPECT_EQ(CompleteFileName("/tasks/", "daily.old", "buj"), "/tasks/daily.old");
  EXPECT_EQ(CompleteFileName("/tasks", "/x/daily", "buj"), "/x/daily.buj");
  EXPECT_EQ(CompleteFileName("", "daily", ""), "daily");
}

TEST(PathUtils, RelativeAndAbsolute) {
  // A path outside the base comes back unchanged, with the same component-boundary check ("/ab/c"
  // is not under "/a"). In ExpandRelativePath an empty base acts as the root, climbing above the
  // root or an absolute second part returns the text unresolved, and a trailing '/' is kept.
  EXPECT_EQ(GetRelativePath("/a", "/a/"), "");
  EXPECT_EQ(GetRelativePath("/a", "/d/x"), "/d/x");
  EXPECT_EQ(GetRelativePath("/a/", "/a/b/c.txt"), "b/c.txt");
  EXPECT_EQ(GetRelativePath("/a", "/ab/c"), "/ab/c");
  EXPECT_EQ(MakeAbsolutePath("/base", "x/y"), "/base/x/y");
  EXPECT_EQ(MakeAbsolutePath("/base", "/x"), "/x");
  EXPECT_EQ(MakeAbsolutePath("", "x"), "x");
  EXPECT_EQ(ExpandRelativePath("/base/sub", "../x/./y"), "/base/x/y");
  EXPECT_EQ(ExpandRelativePath("", "x/../y"), "/y");
  EXPECT_EQ(ExpandRelativePath("/a", "../../x"), "../../x");  // above the root
  EXPECT_EQ(ExpandRelativePath("/a", "/abs/../p"), "/abs/../p");
  EXPECT_EQ(ExpandRelativePath("/a", "b/"), "/a/b/");
  // The common part is compared component by component with exact case, ends with a delimiter, and
  // is empty when not even the root is shared.
  EXPECT_EQ(GetCommonPath("/Data/X/a", "/Data/Y"), "/Data/");
  EXPECT_EQ(GetCommonPath("/data/x", "/Data/x"), "/");
  EXPECT_EQ(GetCommonPath("a/b", "c/d"), "");
  EXPECT_EQ(GetCommonPath("/a/b/", "/a/b/c"), "/a/b/");
  EXPECT_EQ(GetCommonPath("", "/a"), "");
}

TEST(PathUtils, ExistingDir) {
  test::TempDir tmp;
  const std::string base = tmp.path().string();
  std::filesystem::create_directories(base + "/a/b");
  // GetExistingDir walks up to the nearest existing directory. Empty, relative and unreachable UNC
  // paths give the default, a file gives its folder, and a symlink to a directory is returned as
  // it is.
  EXPECT_EQ(GetExistingDir(base + "/a/b", "def"), base + "/a/b");
  EXPECT_EQ(GetExistingDir(base + "/a/b/c/d/", "def"), base + "/a/b");
  EXPECT_EQ(GetExistingDir(base + "/x", "def"), base);
  EXPECT_EQ(GetExistingDir("", "def"), "def");
  EXPECT_EQ(GetExistingDir("rel/dir", "def"), "def");
  EXPECT_EQ(GetExistingDir("//nosuchserver/share/x", "def"), "def");
  test::WriteFile(base + "/file", "x");
  EXPECT_EQ(GetExistingDir(base + "/file", "def"), base);
  std::filesystem::create_directory_symlink(base + "/a", base + "/link");
  EXPECT_EQ(GetExistingDir(base + "/link", "def"), base + "/link");
}

TEST(PathUtils, NamesAndMasks) {
  // An empty name is valid. Each listed character, including the tab, makes a name invalid.
  // ReplaceInvalidChars replaces those characters but leaves multibyte letters such as "ä" whole.
  EXPECT_TRUE(IsValidFileName(""));
  EXPECT_TRUE(IsValidFileName("report 2024 (final).txt"));
  for (const char* bad : {"a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "a\tb"})
    EXPECT_FALSE(IsValidFileName(bad)) << bad;
  EXPECT_EQ(ReplaceInvalidChars("a:b/c?\xC3\xA4", '_'), "a_b_c_\xC3\xA4");
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.txt", "Notes.TXT", true},
      {"*.txt", "notes.txt.bak", false},
      {"?a*", "bar", true},
      {"?a*", "a", false},
      {"[a-c]*", "Beta", true},
      {"[!a-c]*", "beta", false},
      {"file[12].log", "file2.log", true},
      {"*", "", true},
      {"", "x", false},
      {"*.*", "noext", false},
      {"\xC3\x84*", "\xC3\xA4rger", true},
      {"a[b", "a[b", false},  // malformed: matches nothing
      {"*a*a*a*", "aaaa", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesFileMask(c.mask, c.name), c.match) << c.mask << " " << c.name;
  EXPECT_FALSE(IsNotDotDir("."));
  EXPECT_FALSE(IsNotDotDir(".."));
  EXPECT_TRUE(IsNotDotDir("..."));
  // The Ex form also rejects names that begin with the given prefix, and with an empty prefix it
  // still rejects the dot names.
  EXPECT_FALSE(IsNotDotDirEx("$Recycle", "$"));
  EXPECT_TRUE(IsNotDotDirEx("Recycle", "$"));
  EXPECT_FALSE(IsNotDotDirEx(".", ""));
}

TEST(PathUtils, ShortenPath) {
  // A path that fits comes back unchanged. A name with no delimiter, or a last name alone that is
  // too long, becomes "..." plus the tail: 3 + 7 = 10 for "...ame.txt". Otherwise the middle
  // components become "..." and the leading ones plus the last are kept. A limit below 4 leaves
  // the path as it is, and the loop checks the length limit for every max from 4 to 39.
  const std::string fifty = "/" + std::string(48, 'a') + "b";
  ASSERT_EQ(fifty.size(), 50u);
  EXPECT_EQ(ShortenPath(fifty, 50), fifty);
  const std::string sixty(60, 'x');
  EXPECT_EQ(ShortenPath(sixty, 20), "..." + sixty.substr(43));
  EXPECT_EQ(ShortenPath("/averyveryverylongfilename.txt", 10), "...ame.txt");
  EXPECT_EQ(ShortenPath("/home/anna/Documents/Reports/2023/summary.docx", 30),
            "/home/anna/.../summary.docx");
  EXPECT_EQ(ShortenPath("/home/anna/Documents/Reports/2023/", 25), "/home/anna/.../2023/");
  EXPECT_EQ(ShortenPath("/a/b", 3), "/a/b");
  for (int max = 4; max < 40; ++max) {
    const std::string s = ShortenPath("/home/anna/Documents/Reports/2023/summary.docx", max);
    EXPECT_LE(s.size(), static_cast<size_t>(max));
  }
  // Counts characters, not bytes.
  const std::string umlauts = "/\xC3\xA4\xC3\xA4\xC3\xA4/\xC3\xB6\xC3\xB6\xC3\xB6/x";
  EXPECT_EQ(ShortenPath(umlauts, 10), umlauts);
}

}  // namespace
}  // namespace sv
