#include "foundation/file_links.h"

#include <gtest/gtest.h>

#include "foundation/file_attributes.h"
#include "foundation/file_utils.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

FileSystem& Fs() { return FileSystem::Current(); }

bool Exists(const std::string& path) {
  FileStat st;
  return Fs().Stat(path, false, &st) == 0;
}

TEST(FileLinks, KindsAndTargets) {
  test::TempDir dir;
  test::WriteFile(dir / "data/file.txt", "x");
  ASSERT_EQ(0, Fs().CreateSymlink(dir / "data", dir / "junction"));
  ASSERT_EQ(0, Fs().CreateSymlink("data", dir / "relative_dirlink"));
  ASSERT_EQ(0, Fs().CreateSymlink(dir / "data/file.txt", dir / "filelink"));
  ASSERT_EQ(0, Fs().CreateSymlink(dir / "nowhere", dir / "broken"));

  struct Case { const char* name; TReparseType kind; bool result; std::string target; } cases[] = {
      {"junction", rtJunction, true, dir / "data"},
      {"relative_dirlink", rtSymbolic, true, dir / "data"},
      {"filelink", rtSymbolic, true, dir / "data/file.txt"},
      {"broken", rtSymbolic, true, ""},
  };
  // The expected targets are rebuilt on the resolved temp path, because GetReparseInfo resolves
  // every link, including any in the temp directory's own path.
  std::string real_dir;
  ASSERT_EQ(0, Fs().RealPath(dir.path().string(), &real_dir));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    EXPECT_TRUE(IsReparsePoint(path));
    EXPECT_EQ(c.kind, GetReparseType(path));
    std::string target = "junk";
    TReparseType kind = rtOther;
    // The trailing slash checks that a path ending in a separator still names the link itself; all
    // four links give true, the dangling one with an empty target.
    EXPECT_EQ(c.result, GetReparseInfo(path + "/", FileGetAttr(path, false), target, kind));
    EXPECT_EQ(c.kind, kind);
    // Targets come back with every link resolved.
    const std::string expected =
        c.target.empty() ? "" : real_dir + c.target.substr(dir.path().string().size());
    EXPECT_EQ(expected, target);
  }
  std::string target = "junk";
  TReparseType kind = rtJunction;
  // An attribute value of -1 gives false, resets kind to rtNone and clears target, whatever they
  // held before.
  EXPECT_FALSE(GetReparseInfo(dir / "data", -1, target, kind));
  EXPECT_EQ(rtNone, kind);
  EXPECT_EQ("", target);
  EXPECT_FALSE(GetReparseInfo(dir / "data", FileGetAttr(dir / "data", false), target, kind));
  EXPECT_FALSE(IsReparsePoint(dir / "data"));
  EXPECT_EQ(rtNone, GetReparseType(dir / "data"));
  EXPECT_FALSE(GetLinkTarget(dir / "data", target));
  // For a dangling link GetLinkTargetOrEmpty gives false and leaves the target empty.
  EXPECT_FALSE(GetLinkTargetOrEmpty(dir / "broken", target));
  EXPECT_EQ("", target);
  EXPECT_FALSE(IsAttrReparsePoint(-1));
  EXPECT_TRUE(IsAttrReparsePoint(static_cast<int32_t>(faSymLink)));
}

TEST(CreateJunction, MissingTargetFailsAndChangesNothing) {
  test::TempDir dir;
  // A missing target, a target that is a file and an empty target all give ERROR_PATH_NOT_FOUND,
  // and a failed call creates neither the link nor the missing parent "new".
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, CreateJunction(dir / "new/junction", dir / "missing"));
  EXPECT_FALSE(Exists(dir / "new"));
  test::WriteFile(dir / "afile", "");
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, CreateJunction(dir / "j", dir / "afile"));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, CreateJunction(dir / "j", ""));
  EXPECT_FALSE(Exists(dir / "j"));
}

TEST(CreateJunction, OccupiedFolderIsRefused) {
  test::TempDir dir;
  test::WriteFile(dir / "target/t.txt", "");
  test::WriteFile(dir / "busy/file.txt", "stay");
  // A folder with contents is refused with ERROR_DIR_NOT_EMPTY, and its file and plain-folder kind
  // stay as they were.
  EXPECT_EQ(ERROR_DIR_NOT_EMPTY, CreateJunction(dir / "busy", dir / "target"));
  EXPECT_EQ("stay", test::ReadFile(dir / "busy/file.txt"));
  EXPECT_FALSE(IsReparsePoint(dir / "busy"));
}

TEST(CreateJunction, ReplacesEmptyFolderOrCreatesParents) {
  test::TempDir dir;
  test::WriteFile(dir / "target/t.txt", "t");
  ASSERT_EQ(0, Fs().MakeDir(dir / "empty", 0755));
  // An existing empty folder is replaced by the junction, and the trailing slash on the target is
  // accepted.
  EXPECT_EQ(0, CreateJunction(dir / "empty", dir / "target/"));
  EXPECT_EQ(rtJunction, GetReparseType(dir / "empty"));
  EXPECT_EQ("t", test::ReadFile(dir / "empty/t.txt"));

  // The missing parents p and q are created, and the stored link text is the plain absolute
  // target.
  EXPECT_EQ(0, CreateJunction(dir / "p/q/j", dir / "target"));
  std::string target;
  ASSERT_EQ(0, Fs().ReadLink(dir / "p/q/j", &target));
  EXPECT_EQ(dir / "target", target);

  // The "\??\" form is taken as it stands, existing or not.
  EXPECT_EQ(0, CreateJunction(dir / "raw", "\\??\\" + (dir / "later")));
  ASSERT_EQ(0, Fs().ReadLink(dir / "raw", &target));
  EXPECT_EQ(dir / "later", target);
}

}  // namespace
}  // namespace sv
