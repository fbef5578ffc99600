// Counting the selection of a source folder before a run: per type, with
// the sub-folder selection, and only for the folders that need it.
#include "backup/run/source_rescan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "backup/tasks/backup_form.h"
#include "tests/backup/run/run_test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Each test starts from a fresh Docs tree of seven files, 1145 bytes in all: a.TXT 10, b.txt 20, c
// 5, sub/d.txt 100, sub/deep/e.dat 1000, other/f.txt 7, and a 3-byte file in a folder whose name
// has a space and a non-ASCII letter.
class SourceRescanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tmp_ / "Docs";
    for (const auto& [name, size] : std::vector<std::pair<std::string, size_t>>{
             {"a.TXT", 10}, {"b.txt", 20}, {"c", 5}, {"sub/d.txt", 100}, {"sub/deep/e.dat", 1000},
             {"other/f.txt", 7}, {"odd name ü/g #1.txt", 3}}) {
      test::WriteFile(fs::path(root_) / name, std::string(size, 'x'));
      fs::permissions(fs::path(root_) / name, fs::perms(0600));
    }
  }

  // The entry points at the tree's root with a trailing slash, and tmAll keeps the date rule from
  // dropping any file, so only type and folder rules shape the counts.
  TExtensionList Entry() {
    TExtensionList e(TBackupForm::DefaultPeriod(), sdmNormal);
    e.SPath = root_ + "/";
    e.TmPeriod.Mode = tmAll;
    return e;
  }

  // A new default context is made on each call; a null `stopped` means the scan is never asked to
  // stop.
  bool Scan(TExtensionList& e, const std::function<bool()>& stopped = nullptr) {
    TSelectionContext context;
    return ScanSourceDir(e, task_, context, stopped);
  }

  test::TempDir tmp_;
  std::string root_;
  TBackupTaskData task_;
};

// The sizes trace directly: leaving out sub drops 100 and 1000 (1145 to 45, 7 to 5 files), leaving
// out only sub/deep drops 1000 (145, 6 files), and with IncludeDirs only the tagged folder and
// everything below it count.
TEST_F(SourceRescanTest, CountsByTypeAndSubFolderSelection) {
  const struct {
    const char* what;
    bool include_dirs;
    std::vector<std::string> tagged;
    int32_t files;
    int64_t bytes;
  } cases[] = {
      {"everything", false, {}, 7, 1145},
      {"all except sub", false, {"sub"}, 5, 45},
      {"all except sub/deep", false, {"sub/deep"}, 6, 145},
      {"tagged only: sub and below", true, {"sub"}, 2, 1100},
      {"tagged only: nothing tagged", true, {}, 0, 0},
      {"tagged only: a deep folder", true, {"sub/deep"}, 1, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TExtensionList e = Entry();
    e.IncludeDirs = c.include_dirs;
    // Tagged folders are written like SPath, as full paths ending in a slash.
    for (const std::string& t : c.tagged) e.SubDirList.Add(root_ + "/" + t + "/");
    ASSERT_TRUE(Scan(e));
    EXPECT_EQ(e.ICount, c.files);
    EXPECT_EQ(e.IBytes, c.bytes);
  }
}

TEST_F(SourceRescanTest, TypeListsAndLeftOutTypes) {
  TExtensionList e = Entry();
  e.TmPeriod.Mode = tmAll;
  e.SubDirList.Add(root_ + "/sub/");
  e.SubDirList.Add(root_ + "/other/");
  e.SubDirList.Add(root_ + "/odd name ü/");
  e.Exclude.Add("<ohne>");
  ASSERT_TRUE(Scan(e));
  // a.TXT and b.txt are one type; "c" has none and is left out.
  const int txt = e.Include.IndexOf("TXT");
  ASSERT_GE(txt, 0);
  EXPECT_EQ(e.Include.Objects(txt).FileCount, 2);
  EXPECT_EQ(e.Include.Objects(txt).SizeCount, 30);
  EXPECT_EQ(e.ICount, 2);
  EXPECT_EQ(e.ECount, 1);
  EXPECT_EQ(e.EBytes, 5);
  EXPECT_EQ(e.TCount, 3);
}

// Both a stop request and a missing folder make the scan return false without touching the counts
// already stored in the entry.
TEST_F(SourceRescanTest, StopOrMissingFolderKeepsThePreviousCounts) {
  TExtensionList e = Entry();
  e.ICount = 42;
  e.IBytes = 4242;
  EXPECT_FALSE(Scan(e, [] { return true; }));
  EXPECT_EQ(e.ICount, 42);
  e.SPath = root_ + "/gone/";
  EXPECT_FALSE(Scan(e));
  EXPECT_EQ(e.IBytes, 4242);
}

// A folder is scanned when it is marked with DoUpdate, whether ticked or not, or when every folder
// is to be scanned and it is ticked; ICount starts at -1 so an unscanned entry is visible.
TEST_F(SourceRescanTest, OnlyFoldersThatNeedItAreScanned) {
  const struct {
    const char* what;
    bool all, do_update, selected;
    bool scanned;
  } cases[] = {
      {"marked for a rescan", false, true, true, true},
      {"marked, not ticked", false, true, false, true},
      {"scan before every backup", true, false, true, true},
      {"scan before every backup, not ticked", true, false, false, false},
      {"counts known", false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TBackupForm form;
    form.NewEmptyTask();
    test::AddSourceFolders(form, {root_ + "/"});
    TExtensionList& e = form.Dir(0);
    e.TmPeriod.Mode = tmAll;
    e.DoUpdate = c.do_update;
    e.Selected = c.selected;
    e.ICount = -1;
    e.SyncCount = 17;
    ScanSelectedDirs(form, c.all, TSelectionContext(), nullptr);
    EXPECT_EQ(e.ICount, c.scanned ? 7 : -1);
    EXPECT_EQ(e.SyncCount, c.scanned ? 0u : 17u);
    // Any scan clears DoUpdate, so the mark is used once.
    EXPECT_FALSE(e.DoUpdate && c.scanned);
  }
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Records what the run shows in its prompt line.
class PromptRecorder : public THeadlessRunInterface {
 public:
  // Only the text from "Found: " onward is kept, overwriting any earlier count, and the prompt
  // still reaches the base class.
  void SetPrompt(const std::string& hint, const std::string& text) override {
    if (text.find("Found: ") != std::string::npos) found = text.substr(text.find("Found: "));
    THeadlessRunInterface::SetPrompt(hint, text);
  }
  std::string found;  // the last count shown
};

class SyncCountRunTest : public test::BackupRunFixture {};

// The synchronisation counts a destination folder once; a task that scans
// before every backup counts it again on each run.
TEST_F(SyncCountRunTest, CountedOnceOrAfterEveryRescan) {
  // Without ScanDirs the second run shows no count at all, because the destination was counted
  // once already; with it, the count comes again and old.txt, deleted by the first run, is no
  // longer there.
  for (const bool scan_dirs : {false, true}) {
    SCOPED_TRACE(scan_dirs);
    // The destination is removed on each pass, so both passes start with old.txt present.
    fs::remove_all(dest_);
    WriteSourceTree();
    test::WriteFile(fs::path(dest_) / "Docs/old.txt", "gone from the source");
    WritePlainTask({src_}, [scan_dirs](TBackupTaskData& t) {
      t.SyncMode = 1;
      t.ScanDirs = scan_dirs;
    });
    PromptRecorder first;
    ASSERT_EQ(RunTask(first), 0) << Log();
    EXPECT_EQ(first.found, "Found: 4 files");  // old.txt still there
    EXPECT_FALSE(fs::exists(fs::path(dest_) / "Docs/old.txt"));
    PromptRecorder second;
    ASSERT_EQ(RunTask(second), 0) << Log();
    EXPECT_EQ(second.found, scan_dirs ? "Found: 3 files" : "");
  }
}

}  // namespace
}  // namespace sv
