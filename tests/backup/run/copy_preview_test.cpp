// The editor's "to be backed up" previews: the files a run would copy now,
// judged against the copies already at the destination.
#include "backup/run/copy_preview.h"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "backup/run/copy_decision.h"
#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

Texts Shown(const TSelectionListing& l) {
  Texts t;
  for (const auto& line : l.Lines) {
    const std::string text = line.Text.substr(0, line.Text.find('|'));
    t.push_back(text + (line.Text[0] == '*' ? " " + std::to_string(line.Count) : ""));
  }
  return t;
}

// A time about in that year: whole years apart, far from any tolerance
// of the compare.
fs::file_time_type At(int year) {
  static const fs::file_time_type now = fs::file_time_type::clock::now();
  return now - std::chrono::hours(24 * 365 * (2027 - year));
}

class CopyPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    src_ = tmp_ / "My files";
    dst_ = tmp_ / "backup";
    // A file with no copy yet.
    Put(src_, "new.txt", "fresh", At(2020));
    // Edited since its copy was made: a newer time, the same size.
    Put(src_, "changed.txt", "v2v2", At(2021));
    Put(dst_, "changed.txt", "v1v1", At(2020));
    // Its content grew while its time stayed old.
    Put(src_, "resized.txt", "longer now", At(2020));
    Put(dst_, "resized.txt", "short", At(2020));
    // Its copy is up to date.
    Put(src_, "same.txt", "same", At(2020));
    Put(dst_, "same.txt", "same", At(2020));
    // Left out by the type selection; it has no copy either.
    Put(src_, "skip.tmp", "temp", At(2020));
    Put(src_, "sub dir/deep.txt", "deep", At(2020));
    entry_.VPath = entry_.SPath = src_;
    entry_.Exclude.Add("TMP");
    task_.Compress = false;
    context_.Heute = Today();
  }

  static void Put(const std::string& dir, const char* name, const std::string& bytes,
                  fs::file_time_type time) {
    const fs::path p = fs::path(dir) / name;
    test::WriteFile(p, bytes);
    fs::last_write_time(p, time);
  }

  test::TempDir tmp_;
  std::string src_, dst_;
  TExtensionList entry_{TTimePeriod(), sdmNormal};
  TBackupTaskData task_;
  TSelectionContext context_;
};

TEST_F(CopyPreviewTest, ListsWhatTheRunWouldCopyAndWhatItLeaves) {
  struct Case {
    const char* what;
    void (*setup)(TBackupTaskData&);
    bool known_dest;
    Texts copied, left;
  };
  const Texts all = {"* 4", " changed.txt", " new.txt", " resized.txt", " same.txt",
                     "*sub dir/ 1", " deep.txt"};
  const Texts none = {"* 0", "*sub dir/ 0"};
  const Case cases[] = {
      {"update by time", [](TBackupTaskData&) {}, true,
       {"* 3", " changed.txt", " new.txt", " resized.txt", "*sub dir/ 1", " deep.txt"},
       {"* 1", " same.txt", "*sub dir/ 0"}},
      {"sizes only", [](TBackupTaskData& t) { t.CompareMode = cmSize; }, true,
       {"* 2", " new.txt", " resized.txt", "*sub dir/ 1", " deep.txt"},
       {"* 2", " changed.txt", " same.txt", "*sub dir/ 0"}},
      {"full backup clears the destination first",
       [](TBackupTaskData& t) { t.ClearDest = true; }, true, all, none},
      {"no destination to look at", [](TBackupTaskData&) {}, false, all, none},
      {"one archive per run", [](TBackupTaskData& t) { t.DestMode = dmZipTask; }, true, all,
       none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBackupTaskData task = task_;
    c.setup(task);
    TCopyPlace place;
    if (c.known_dest) place.DestDir = dst_ + "/";
    TSelectionListing copied, left;
    ASSERT_TRUE(ListFilesToBackUp(entry_, task, context_, place, false, false, copied));
    ASSERT_TRUE(ListFilesToBackUp(entry_, task, context_, place, true, false, left));
    EXPECT_EQ(Shown(copied), c.copied);
    EXPECT_EQ(Shown(left), c.left);
    // Both lists together are the selection, with its totals.
    EXPECT_EQ(copied.Files + left.Files, 5);
    EXPECT_EQ(copied.Bytes + left.Bytes, 4 + 5 + 10 + 4 + 4);
  }
}

TEST_F(CopyPreviewTest, TaggedOnlyNeverCopiesTheRootFiles) {
  entry_.IncludeDirs = true;
  entry_.SubDirList.Add(src_ + "/sub dir/");
  TSelectionListing copied;
  ASSERT_TRUE(ListFilesToBackUp(entry_, task_, context_, {dst_ + "/"}, false, true, copied));
  EXPECT_EQ(Shown(copied), (Texts{"#" + src_ + "/", "*" + src_ + "/sub dir/ 1", " deep.txt"}));
}

TEST_F(CopyPreviewTest, CopyFolderFollowsTheTaskLayout) {
  TBackupForm form;
  form.Task.Destination = dst_;
  auto e = std::make_unique<TExtensionList>(TTimePeriod(), sdmNormal);
  e->VPath = e->SPath = src_;
  e->Exclude.Add("TMP");
  form.AddDir(std::move(e));
  form.Task.DestMode = dmRootFolder;
  EXPECT_EQ(CopyPlaceOf(form, 0).DestDir, dst_ + "/My files/");
  form.Task.DestMode = dmOneFolder;
  EXPECT_EQ(CopyPlaceOf(form, 0).DestDir, dst_ + "/");
  form.Task.BuFtp = true;
  EXPECT_EQ(CopyPlaceOf(form, 0).DestDir, "");
  // Copies in the task's layout are found there.
  form.Task.BuFtp = false;
  form.Task.DestMode = dmRootFolder;
  form.Task.Compress = false;
  fs::create_directories(dst_ + "/My files");
  fs::rename(dst_ + "/same.txt", dst_ + "/My files/same.txt");
  TSelectionListing left;
  ASSERT_TRUE(
      ListFilesToBackUp(form.Dir(0), form.Task, context_, CopyPlaceOf(form, 0), true, false, left));
  EXPECT_EQ(Shown(left), (Texts{"* 1", " same.txt", "*sub dir/ 0"}));
}

TEST_F(CopyPreviewTest, MissingSourceFolderFails) {
  entry_.SPath = tmp_ / "gone";
  TSelectionListing out;
  EXPECT_FALSE(ListFilesToBackUp(entry_, task_, context_, {dst_ + "/"}, false, false, out));
}

}  // namespace
}  // namespace sv
