// Sub-folder selection through the real SvMain: folder filters of a source
// folder, folders tagged by hand and the "Tagged only" mode decide which
// folders a backup enters, and a synchronisation that deletes what is no
// longer selected removes exactly the folders the backup leaves out.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/main/restore_copy.h"
#include "tests/main/sv_main_fixture.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

constexpr int64_t k2020 = 1592222400;  // 2020-06-15 12:00:00 UTC

// The source tree below data/Docs (besides the fixture's a.txt, sub/b.txt).
const char* const kTree[] = {"cache/c.txt",       "cache2/d.txt",        "keep/f.txt",
                             "keep/cache/e.txt",  "keep/tmp/h.txt",      "Cachet/i.txt",
                             "odd name ü/g #1.txt", "odd name ü/cache/j.txt"};

struct FilterCase {
  const char* name;
  std::vector<std::string> dir_mask;  // DirFilter of the folder
  std::vector<std::string> tagged;    // SubDir keys, relative to the source
  bool include_dirs;
  std::set<std::string> expected;  // files at the destination
};

const std::set<std::string> kAll = {"a.txt",          "sub/b.txt",        "cache/c.txt",
                                    "cache2/d.txt",   "keep/f.txt",       "keep/cache/e.txt",
                                    "keep/tmp/h.txt", "Cachet/i.txt",     "odd name ü/g #1.txt",
                                    "odd name ü/cache/j.txt"};

const FilterCase kCases[] = {
    {"none", {}, {}, false, kAll},
    // Masks ignore case: "Cachet" matches cache* too.
    {"mask_excludes", {"cache*"}, {}, false,
     {"a.txt", "sub/b.txt", "keep/f.txt", "keep/tmp/h.txt", "odd name ü/g #1.txt"}},
    {"mask_includes", {"cache*"}, {}, true,
     {"cache/c.txt", "cache2/d.txt", "keep/cache/e.txt", "Cachet/i.txt", "odd name ü/cache/j.txt"}},
    {"two_masks", {"cache", "tmp"}, {}, false,
     {"a.txt", "sub/b.txt", "cache2/d.txt", "keep/f.txt", "Cachet/i.txt", "odd name ü/g #1.txt"}},
    {"regex", {"#^cache\\d$"}, {}, false,
     {"a.txt", "sub/b.txt", "cache/c.txt", "keep/f.txt", "keep/cache/e.txt", "keep/tmp/h.txt",
      "Cachet/i.txt", "odd name ü/g #1.txt", "odd name ü/cache/j.txt"}},
    // A pattern with a delimiter is matched against the whole path.
    {"path_mask", {"*\\keep\\cache"}, {}, false,
     {"a.txt", "sub/b.txt", "cache/c.txt", "cache2/d.txt", "keep/f.txt", "keep/tmp/h.txt",
      "Cachet/i.txt", "odd name ü/g #1.txt", "odd name ü/cache/j.txt"}},
    {"tag_excludes", {}, {"keep", "odd name ü"}, false,
     {"a.txt", "sub/b.txt", "cache/c.txt", "cache2/d.txt", "Cachet/i.txt"}},
    {"tag_includes", {}, {"keep"}, true, {"keep/f.txt", "keep/cache/e.txt", "keep/tmp/h.txt"}},
    {"tag_and_mask_include", {"tmp"}, {"sub", "odd name ü/cache"}, true,
     {"sub/b.txt", "keep/tmp/h.txt", "odd name ü/cache/j.txt"}},
    {"tag_below_excluded_mask", {"keep"}, {"keep/tmp"}, false,
     {"a.txt", "sub/b.txt", "cache/c.txt", "cache2/d.txt", "Cachet/i.txt", "odd name ü/g #1.txt",
      "odd name ü/cache/j.txt"}},
    // Tagged only without tags: nothing, though every folder is walked.
    {"include_nothing", {}, {}, true, {}},
};

class DirFilterE2ETest : public test::SvMainFixture {
 protected:
  void SetUp() override {
    SvMainFixture::SetUp();
    for (const char* f : kTree) test::WriteFile(fs::path(src_) / f, std::string("data of ") + f);
    for (const auto& e : fs::recursive_directory_iterator(src_)) {
      if (e.is_regular_file()) {
        fs::permissions(e.path(), fs::perms(0600));
        test::SetMtime(e.path().string(), k2020);
      }
    }
  }

  // A task with one source folder and this sub-folder selection.
  std::string WriteFilterTask(const std::string& name, const FilterCase& c, int sync_mode) {
    return WriteFormTask(name, {src_}, [&](TBackupForm& form) {
      form.Task.TaskProtMode = 3;
      form.Task.SyncMode = sync_mode;
      form.Task.MaskExprs = c.dir_mask;
      TExtensionList& e = form.Dir(0);
      e.DirMask = c.dir_mask;
      e.IncludeDirs = c.include_dirs;
      for (const std::string& t : c.tagged) e.SubDirList.Add(src_ + "/" + t + "/");
    });
  }

  std::set<std::string> Backup(const std::string& name) {
    std::set<std::string> files;
    const fs::path root = tmp_.path() / "backup" / name / "Docs";
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) files.insert(fs::relative(e.path(), root).string());
    return files;
  }
};

TEST_F(DirFilterE2ETest, SelectionDecidesTheFoldersBackedUp) {
  for (const FilterCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string task = WriteFilterTask(c.name, c, 0);
    EXPECT_EQ(SvMain({"/force", task}), 0) << output_ << Log(c.name);
    EXPECT_EQ(Backup(c.name), c.expected) << Log(c.name);
  }
}

// The filters survive a save in the editor's form: only the patterns are
// stored, and loading the task tags the folders again.
TEST_F(DirFilterE2ETest, FilterTagsAreMadeAgainWhenTheTaskIsLoaded) {
  const FilterCase& c = kCases[1];
  const std::string task = WriteFilterTask("reload", c, 0);
  TBackupForm form;
  ASSERT_TRUE(form.ReadTaskFile(task, true, iaNone));
  EXPECT_TRUE(form.Dir(0).SubDirList.Contains(src_ + "/cache/"));
  EXPECT_TRUE(form.Dir(0).SubDirList.Contains(src_ + "/keep/cache/"));
  ASSERT_TRUE(form.WriteTaskFile(task));
  EXPECT_EQ(SvMain({"/force", task}), 0) << output_;
  EXPECT_EQ(Backup("reload"), c.expected) << Log("reload");
}

// A synchronisation that deletes what is not selected removes the folders
// a filter now leaves out; one that retains them keeps them.
TEST_F(DirFilterE2ETest, SynchronisationAgreesWithTheWalk) {
  const FilterCase& none = kCases[0];
  const FilterCase& excl = kCases[1];
  for (const int sync_mode : {2, 3}) {
    const std::string name = "sync" + std::to_string(sync_mode);
    SCOPED_TRACE(name);
    EXPECT_EQ(SvMain({"/force", WriteFilterTask(name, none, sync_mode)}), 0) << output_;
    ASSERT_EQ(Backup(name), kAll);
    EXPECT_EQ(SvMain({"/force", WriteFilterTask(name, excl, sync_mode)}), 0) << output_;
    EXPECT_EQ(Backup(name), sync_mode == 3 ? excl.expected : kAll) << Log(name);
  }
}

}  // namespace
}  // namespace sv
