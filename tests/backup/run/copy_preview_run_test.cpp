// The "to be backed up" list against the real run: what it names is what
// the next run copies, and after that run nothing is left to copy.
#include <chrono>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "backup/run/copy_preview.h"
#include "foundation/date_time.h"
#include "tests/backup/run/run_test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

class CopyPreviewRunTest : public test::BackupRunFixture {
 protected:
  // The files the preview names, as paths below the source folder.
  std::vector<std::string> Preview() {
    TBackupForm form;
    EXPECT_TRUE(form.ReadTaskFile(task_, true, iaNone));
    TSelectionContext context;
    context.Heute = Today();
    TSelectionListing out;
    EXPECT_TRUE(
        ListFilesToBackUp(form.Dir(0), form.Task, context, CopyPlaceOf(form, 0), false, false, out));
    std::vector<std::string> files;
    std::string folder;
    for (const auto& line : out.Lines) {
      if (line.Text[0] == '*') folder = line.Text.substr(1);
      else if (line.Text[0] == ' ') files.push_back(folder + line.Text.substr(1, line.Text.find('|') - 1));
    }
    return files;
  }

  // Every copy at the destination with its time.
  std::map<std::string, fs::file_time_type> Copies() {
    std::map<std::string, fs::file_time_type> copies;
    const fs::path root = fs::path(dest_) / "Docs";
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) copies[fs::relative(e.path(), root).string()] = e.last_write_time();
    return copies;
  }

  THeadlessRunInterface ui_;
};

TEST_F(CopyPreviewRunTest, TheRunCopiesWhatThePreviewNames) {
  WriteSourceTree();
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 2000);
  for (const char* f : {"a.txt", "sub/b.txt", "sub/deep/c.dat"}) fs::last_write_time(fs::path(src_) / f, old);
  WritePlainTask({src_}, nullptr);
  EXPECT_EQ(Preview(), (std::vector<std::string>{"a.txt", "sub/b.txt", "sub/deep/c.dat"}));
  ASSERT_EQ(RunTask(ui_), 0);
  EXPECT_TRUE(Preview().empty());
  // One file edited (a later time), one new.
  test::WriteFile(fs::path(src_) / "sub/b.txt", "bravo BRAVO");
  fs::last_write_time(fs::path(src_) / "sub/b.txt", old + std::chrono::hours(24 * 365));
  test::WriteFile(fs::path(src_) / "sub/deep/new file.txt", "new");
  const std::vector<std::string> named = Preview();
  EXPECT_EQ(named, (std::vector<std::string>{"sub/b.txt", "sub/deep/new file.txt"}));
  const auto before = Copies();
  ASSERT_EQ(RunTask(ui_), 0);
  const auto after = Copies();
  std::vector<std::string> written;
  for (const auto& [rel, time] : after) {
    const auto it = before.find(rel);
    if (it == before.end() || it->second != time) written.push_back(rel);
  }
  EXPECT_EQ(written, named);
  EXPECT_TRUE(Preview().empty());
}

}  // namespace
}  // namespace sv
