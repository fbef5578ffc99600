// The editor's "to be backed up" previews: a folder's files that a run
// would copy now, listed off the window thread, and the task-wide list in
// the preview window.
#include <chrono>
#include <filesystem>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include "backup/tasks/forms/backup_form_view.h"
#include "foundation/bu_consts.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/support/test_support.h"
#include "ui/file_preview_dialog.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Builds a task with three folders. "Source files" holds kept.txt, new.txt and sub/deep.txt,
// "Other" holds x.txt, and "Off" is left unticked. Each file holds 100 bytes dated 2000 days back.
// dest holds a copy of kept.txt with the same time, so only kept.txt counts as already backed up.
class BackupPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 2000);
    src_ = tmp_ / "Source files";
    for (const char* f : {"kept.txt", "new.txt", "sub/deep.txt"})
      Put(fs::path(src_) / f, old);
    // An earlier backup's copy of kept.txt, in the task's layout.
    Put(tmp_.path() / "dest/Source files/kept.txt", old);
    Put(tmp_.path() / "Other/x.txt", old);
    Put(tmp_.path() / "Off/off.txt", old);
    task_ = tmp_ / "task.buj";
    TBackupForm core;
    core.NewEmptyTask();
    core.Task.Destination = tmp_ / "dest";
    core.Task.DestMode = dmRootFolder;
    core.Task.Compress = false;
    for (const char* name : {"Source files", "Other", "Off"}) {
      auto e = std::make_unique<TExtensionList>(TBackupForm::DefaultPeriod(), sdmNormal);
      e->VPath = e->SPath = tmp_ / name;
      e->Selected = std::string(name) != "Off";
      core.AddDir(std::move(e));
    }
    ASSERT_TRUE(core.WriteTaskFile(task_));
  }

  static void Put(const fs::path& p, fs::file_time_type time) {
    test::WriteFile(p, std::string(100, 'z'));
    fs::last_write_time(p, time);
  }

  // Picks the file names out of a listing. File lines start with a space and the name runs up to
  // the first '|'; all other lines are skipped.
  static std::vector<std::string> Files(const TSelectionListing& l) {
    std::vector<std::string> names;
    for (const auto& line : l.Lines)
      if (line.Text[0] == ' ') names.push_back(line.Text.substr(1, line.Text.find('|') - 1));
    return names;
  }

  test::TempDir tmp_;
  std::string src_, task_;
  test::RecordingPrompts prompts_;
};

// new.txt and sub/deep.txt have no up-to-date copy, so they are listed with 200 bytes in all.
// Passing true lists the opposite set, which is only kept.txt.
TEST_F(BackupPreviewTest, TheFolderListsItsFilesWithoutAnUpToDateCopy) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  ASSERT_EQ(view.CurrentEntry()->SPath, src_);
  TSelectionListing copied;
  ASSERT_TRUE(view.ListEntryBackup(false, copied));
  // The listing must be produced on a thread other than the test's, which is the one running the
  // window.
  EXPECT_NE(view.LastScanThread, std::this_thread::get_id());
  EXPECT_EQ(Files(copied), (std::vector<std::string>{"new.txt", "deep.txt"}));
  EXPECT_EQ(copied.Bytes, 200);
  TSelectionListing left;
  ASSERT_TRUE(view.ListEntryBackup(true, left));
  EXPECT_EQ(Files(left), (std::vector<std::string>{"kept.txt"}));
  // The menu of the Preview button offers both.
  for (const char* item : {"pmiBackupPreview", "pmiNoBackupPreview", "pmiBackupInfo"})
    EXPECT_TRUE(view.findChild<QAction*>(item)) << item;
}

TEST_F(BackupPreviewTest, TaskInformationListsEveryTickedFolderInTheWindow) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  QString title, hint, base;
  bool seen = false;
  QTimer poll;
  // trigger() blocks in the preview window's modal loop. The 20 ms timer keeps firing inside that
  // loop, reads the window once it is the active modal one, and rejects it so trigger can return.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TShowFilePreview*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = true;
    title = dialog->windowTitle();
    hint = dialog->lblHinweis1->text();
    base = dialog->lblBase->text();
    dialog->reject();
  });
  poll.start(20);
  view.findChild<QAction*>("pmiBackupInfo")->trigger();
  poll.stop();
  ASSERT_TRUE(seen);
  EXPECT_EQ(title.toStdString(), "Preview of files to be backed up");
  EXPECT_EQ(base.toStdString(), "All selected directories");
  // new.txt, sub/deep.txt and Other/x.txt; not the unticked folder.
  EXPECT_EQ(hint.toStdString(), "3 files totaling 300 B");
}

}  // namespace
}  // namespace sv
