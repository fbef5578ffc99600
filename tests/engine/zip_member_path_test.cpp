// The sanitiser of zip entry names and the containment check of the files
// an extraction creates.
#include "engine/zip_member_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// One row of the sanitiser table: the raw entry name, the path expected back, whether the name
// must be refused, and whether the sanitiser must report having dropped part of it, such as a
// drive, a root, a server share or an empty or "." segment.
struct SanitizeCase {
  std::string name;
  std::string path;
  bool rejected;
  bool stripped;
};

TEST(ZipMemberPath, SanitizesEveryKindOfName) {
  // The NUL row is built with an explicit length of 14, so the bytes after the NUL reach the
  // sanitiser; the path keeps only "ok.txt" and the name is still refused.
  const SanitizeCase cases[] = {
      {"dir/sub/file.txt", "dir/sub/file.txt", false, false},
      {"dir\\sub\\file.txt", "dir/sub/file.txt", false, false},
      {"dir/", "dir/", false, false},
      {"C:\\x\\y.txt", "x/y.txt", false, true},
      {"c:x.txt", "x.txt", false, true},
      {"/etc/x", "etc/x", false, true},
      {"\\\\srv\\share\\a\\b.txt", "a/b.txt", false, true},
      {"//srv/share/a.txt", "a.txt", false, true},
      {"a//./b", "a/b", false, true},
      {"../x", "x", true, false},
      {"..\\x", "x", true, false},
      {"a/../../b", "a/b", true, false},
      {"a/..", "a", true, false},
      {"..", "", true, false},
      {"/", "", true, true},
      {"C:\\", "", true, true},
      {"", "", true, false},
      {"...", "...", false, false},      // a plain name on Linux
      {"a..b/..c", "a..b/..c", false, false},
      {std::string("ok.txt\0../../x", 14), "ok.txt", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TZipMemberPath p = SanitizeZipMemberPath(c.name);
    EXPECT_EQ(p.Path, c.path);
    EXPECT_EQ(p.Rejected, c.rejected);
    // Stripped is compared only for accepted names; for a refused name only a non-empty reason is
    // required.
    if (!c.rejected) {
      EXPECT_EQ(p.Stripped, c.stripped);
    } else {
      EXPECT_FALSE(p.Reason.empty());
    }
    // Wrapping the path in slashes lets one search find a ".." segment at the start, middle or
    // end: "a/.." would become "/a/../" and match. Refused names must meet this rule too.
    EXPECT_EQ(("/" + p.Path + "/").find("/../"), std::string::npos);
    EXPECT_TRUE(p.Path.empty() || p.Path[0] != '/');
  }
}

TEST(ZipMemberPath, TargetStaysInsideAndCreatesFolders) {
  test::TempDir dir;
  // The target folder does not exist yet; fs::canonical on the next lines would throw unless
  // ZipMemberTarget created it along with the member's folders.
  const std::string target = (dir.path() / "target").string();
  std::string path, msg;
  ASSERT_EQ(ZipMemberTarget(target, "a\\b\\c.txt", true, path, msg), 0) << msg;
  const std::string real = fs::canonical(target).string();
  // The result starts with the canonical target, so links in the temporary folder's own path are
  // resolved, and the backslashes of the name have become slashes.
  EXPECT_EQ(path, real + "/a/b/c.txt");
  EXPECT_TRUE(fs::is_directory(real + "/a/b"));
  EXPECT_FALSE(fs::exists(path));  // only the folders are made

  // A trailing slash marks a folder: the returned path drops the slash, and the folder itself is
  // created, not just its parents.
  ASSERT_EQ(ZipMemberTarget(target, "f/", true, path, msg), 0);
  EXPECT_EQ(path, real + "/f");
  EXPECT_TRUE(fs::is_directory(path));

  // Refused names create nothing.
  for (const char* name : {"../x", "..\\x", "q/../../x"}) {
    EXPECT_EQ(ZipMemberTarget(target, name, true, path, msg), 123) << name;
    EXPECT_FALSE(msg.empty());
  }
  // "q/../../x" names q before climbing out, so the absence of q shows the name is refused before
  // any folder is made.
  EXPECT_FALSE(fs::exists(dir.path() / "x"));
  EXPECT_FALSE(fs::exists(dir.path() / "target" / "q"));
}

TEST(ZipMemberPath, LinkInTargetCannotLeadOutside) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "target" / "inner");
  fs::create_directories(dir.path() / "outside");
  fs::create_directory_symlink(dir.path() / "outside", dir.path() / "target" / "out");
  fs::create_directory_symlink(dir.path() / "target" / "inner", dir.path() / "target" / "in");
  std::string path, msg;
  // Both a direct child and a deeper path through the outside link give 5, unlike the 123 of a
  // refused name, and the deeper one must not create "deep" in the outside folder.
  EXPECT_EQ(ZipMemberTarget((dir.path() / "target").string(), "out/x.txt", true, path, msg), 5);
  EXPECT_EQ(ZipMemberTarget((dir.path() / "target").string(), "out/deep/x.txt", true, path, msg), 5);
  EXPECT_FALSE(fs::exists(dir.path() / "outside" / "deep"));
  // A link that stays inside is followed.
  ASSERT_EQ(ZipMemberTarget((dir.path() / "target").string(), "in/x.txt", true, path, msg), 0);
  // The returned path goes through the link to the canonical inner folder rather than keeping
  // "in".
  EXPECT_EQ(path, fs::canonical(dir.path() / "target" / "inner").string() + "/x.txt");
  // A file in the way of a folder.
  test::WriteFile(dir.path() / "target" / "file", "x");
  // Only a non-zero result is required when a regular file stands where a folder must be created.
  EXPECT_NE(ZipMemberTarget((dir.path() / "target").string(), "file/x.txt", true, path, msg), 0);
}

}  // namespace
}  // namespace sv
