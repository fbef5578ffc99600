// Taking a folder out of a task: when its backed-up copy may go too, and
// that deleting it never reaches beyond the copy.
#include "backup/tasks/source_removal.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Builds a task with one source folder 'src' in a temporary folder and the destination 'dest'
// beside it. Each test then changes the destination mode and options.
class SourceRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.NewEmptyTask();
    auto e = std::make_unique<TExtensionList>(TBackupForm::DefaultPeriod(), sdmNormal);
    e->VPath = e->SPath = tmp_ / "src";
    form_.AddDir(std::move(e));
    form_.Task.Destination = tmp_ / "dest";
  }
  test::TempDir tmp_;
  TBackupForm form_;
};

TEST_F(SourceRemovalTest, WhenTheCopyIsOffered) {
  const struct {
    int mode;
    bool clear;
    bool ftp;
    const char* dest;
    bool offer;
  } cases[] = {
      {3, false, false, "dest", true},     {0, false, false, "dest", true},
      {5, false, false, "dest", false},    {3, true, false, "dest", false},
      {3, false, true, "dest", false},     {3, false, false, "src/inner", false},
  };
  for (const auto& c : cases) {
    // Packs mode, clear and ftp into one number, so a failing row can be identified.
    SCOPED_TRACE(c.mode * 100 + c.clear * 10 + c.ftp);
    form_.Task.DestMode = c.mode;
    form_.Task.ClearDest = c.clear;
    form_.Task.BuFtp = c.ftp;
    form_.Task.Destination = tmp_ / c.dest;
    const TRemovalPlan plan = PlanSourceRemoval(form_, 0);
    EXPECT_EQ(plan.OfferCopy, c.offer);
    if (c.offer) {
      EXPECT_TRUE(plan.CopyDir.rfind(tmp_ / c.dest, 0) == 0) << plan.CopyDir;
    }
  }
}

TEST_F(SourceRemovalTest, DeletesOnlyTheCopy) {
  form_.Task.DestMode = 3;
  TRemovalPlan plan = PlanSourceRemoval(form_, 0);
  ASSERT_TRUE(plan.OfferCopy);
  test::WriteFile(fs::path(plan.CopyDir) / "a.txt", "1");
  test::WriteFile(fs::path(plan.CopyDir) / "sub/b.txt", "2");
  test::WriteFile(tmp_.path() / "dest/other/keep.txt", "3");
  test::WriteFile(tmp_.path() / "outside/keep.txt", "4");
  // The link points outside the copy. Deletion must remove the link itself without following it,
  // which is why 'outside/keep.txt' survives and the count is 3.
  fs::create_directory_symlink(tmp_.path() / "outside", fs::path(plan.CopyDir) / "link");
  int deleted = 0;
  ASSERT_TRUE(DeleteBackupCopy(plan, deleted));
  EXPECT_EQ(deleted, 3);  // two files and the link
  EXPECT_FALSE(fs::exists(plan.CopyDir));
  EXPECT_TRUE(fs::exists(tmp_.path() / "dest/other/keep.txt"));
  EXPECT_TRUE(fs::exists(tmp_.path() / "outside/keep.txt"));
  // Never the destination itself.
  plan.CopyDir = plan.Base;
  // When CopyDir equals the base, deletion is refused with false and the sibling folder stays.
  EXPECT_FALSE(DeleteBackupCopy(plan, deleted));
  EXPECT_TRUE(fs::exists(tmp_.path() / "dest/other/keep.txt"));
}

}  // namespace
}  // namespace sv
