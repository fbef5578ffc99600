/*
 * Table-driven checks of the remote path helpers: adding and trimming slashes, splitting a path
 * into name and parent, joining a folder and a name with one separator, and cutting a base folder
 * off a path. Each test walks its case table and streams the input after every expectation, so a
 * failure names the row that broke.
 */
#include <gtest/gtest.h>

#include "net/ftp_paths.h"

namespace sv {
namespace {

TEST(FtpPathsTest, Slashes) {
  struct Case {
    // One row per input; the three strings are the expected results of the three slash helpers,
    // and starts is the expected StartsWithSlash answer.
    std::string in, trailing, leading, excluded;
    bool starts;
  } cases[] = {
      {"", "", "/", "", false},
      {"/", "/", "/", "", true},
      {"a/b", "a/b/", "/a/b", "a/b", false},
      {"/a/b/", "/a/b/", "/a/b/", "/a/b", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IncludeTrailingSlash(c.in), c.trailing) << c.in;
    EXPECT_EQ(IncludeLeadingSlash(c.in), c.leading) << c.in;
    EXPECT_EQ(ExcludeTrailingSlash(c.in), c.excluded) << c.in;
    EXPECT_EQ(StartsWithSlash(c.in), c.starts) << c.in;
  }
}

TEST(FtpPathsTest, Parts) {
  struct Case {
    std::string in, name, parent;
  } cases[] = {
      {"/a/b/c.txt", "c.txt", "/a/b"},
      {"c.txt", "c.txt", ""},
      {"/c.txt", "c.txt", ""},
      {"a\\b", "a\\b", "a"},
      {"dir/", "", "dir"},
  };
  // ExtractRemoteName splits only at the delimiter it is given, here "/", so "a\\b" stays whole,
  // while ExtractRemoteParent also cuts at the backslash and gives "a"; "dir/" has an empty name
  // and "dir" as its parent.
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractRemoteName("/", c.in), c.name) << c.in;
    EXPECT_EQ(ExtractRemoteParent(c.in), c.parent) << c.in;
  }
}

TEST(FtpPathsTest, JoinPutsOneSlashBetween) {
  const struct {
    std::string dir, name, joined;
  } cases[] = {
      {"/", "x", "/x"},
      {"/a", "x", "/a/x"},
      {"/a/", "x", "/a/x"},
      {"/a", "sub dir", "/a/sub dir"},
      {"/a", "", "/a"},
      {"/", "", "/"},
      {"", "x", "x"},
      {"a", "b", "a/b"},
  };
  // An empty name returns the folder as it is, and an empty folder gives the bare name with no
  // slash in front.
  for (const auto& c : cases) EXPECT_EQ(JoinRemotePath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
}

TEST(FtpPathsTest, RelativePath) {
  struct Case {
    std::string base, path, rel;
  } cases[] = {
      {"/Backup", "/backup/2020/x", "/2020/x"},
      {"\\a", "/a/b", "/b"},
      {"/other", "/a/b", ""},
      {"", "/a", "/a"},
  };
  // The base is matched ignoring case and a backslash counts as a slash: "/Backup" cut from
  // "/backup/2020/x" leaves "/2020/x", an unrelated base gives "", and an empty base returns the
  // path unchanged.
  for (const Case& c : cases) EXPECT_EQ(ExtractRemoteRelativePath(c.base, c.path), c.rel) << c.path;
}

}  // namespace
}  // namespace sv
