// The editor's recently-used tasks: what goes on top, how many stay, where
// they are kept, and opening one from the menu.
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "foundation/bu_consts.h"
#include "foundation/mem_ini_file.h"
#include "tests/backup/tasks/forms/sample_task.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/support/test_support.h"
#include "ui/history_menu.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Each test gets a task folder whose name has a non-ASCII letter and ends in a slash. Both the
// current task folder and the settings' task folder in the suite globals point at it, so list
// entries under it are kept relative to it.
class RecentTasksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The trailing slash lets `tasks_ + name` form a path without adding a separator.
    tasks_ = tmp_ / "Tasks dir ü/";
    fs::create_directories(tasks_);
    fs::create_directories(tmp_.path() / "src");
    fs::create_directories(tmp_.path() / "dest");
    globals_.CurrentTaskDir = tasks_;
    globals_.ProgramSettings.Directories.TaskDir = tasks_;
    form_.SetPrompts(&prompts_);
  }

  // Writes a sample task into the task folder and returns its full path, for passing to OpenTask.
  std::string Task(const std::string& name) {
    const std::string file = tasks_ + name;
    EXPECT_TRUE(test::WriteSampleTask(file, tmp_ / "src", tmp_ / "dest"));
    return file;
  }
  // The stored list, which may differ from the menu captions: these are names relative to the task
  // folder, or full paths for files outside it.
  static std::vector<std::string> Entries(const TBackupFormView& view) {
    return view.TaskList->List().Items();
  }
  static std::vector<std::string> Captions(const QMenu* menu) {
    std::vector<std::string> texts;
    for (const QAction* a : menu->actions())
      if (!a->isSeparator()) texts.push_back(a->text().toStdString());
    return texts;
  }
  // The entry `index` of the arrow's menu clicked as the user would.
  static void Choose(TBackupFormView& view, int index) {
    // The event loop runs after the trigger so that any work the action posts is done before the
    // test checks the form.
    view.pmFiles->actions().at(index)->trigger();
    QApplication::processEvents();
  }

  test::TempDir tmp_;
  std::string tasks_;
  TSuiteGlobals globals_ = TSuiteGlobals::Current();
  ScopedSuiteGlobals scoped_{globals_};
  test::RecordingPrompts prompts_;
  TBackupForm form_;
};

TEST_F(RecentTasksTest, OpenedSavedAndImportedTasksGoOnTopRelativeToTheTaskFolder) {
  const std::string daily = Task("Daily.buj");
  const std::string weekly = Task("Weekly & more.buj");
  const std::string outside = tmp_ / "Outside.buj";
  ASSERT_TRUE(test::WriteSampleTask(outside, tmp_ / "src", tmp_ / "dest"));

  TBackupFormView view(form_);
  // The button and the menu item stay disabled until the list has an entry.
  EXPECT_FALSE(view.btnRecent->isEnabled());
  EXPECT_FALSE(view.itmRecent->isEnabled());
  ASSERT_TRUE(view.OpenTask(daily));
  ASSERT_TRUE(view.OpenTask(weekly));
  EXPECT_EQ(Entries(view), (std::vector<std::string>{"Weekly & more.buj", "Daily.buj"}));
  EXPECT_TRUE(view.btnRecent->isEnabled());
  // The "&" shows as itself, no hot key.
  EXPECT_EQ(Captions(view.pmFiles),
            (std::vector<std::string>{"1 Weekly && more.buj", "2 Daily.buj"}));
  // The main menu's submenu and the arrow's menu are built from the same list.
  EXPECT_EQ(Captions(view.itmRecent), Captions(view.pmFiles));

  // Opening again moves the entry up, it is not added twice.
  ASSERT_TRUE(view.OpenTask(daily));
  EXPECT_EQ(Entries(view), (std::vector<std::string>{"Daily.buj", "Weekly & more.buj"}));

  // "Save as" under a new name; a file outside the task folder keeps its path.
  const std::string copy = tasks_ + "sub/Copy.buj";
  fs::create_directories(tasks_ + "sub");
  view.AskSaveName = [&] { return copy; };
  ASSERT_TRUE(view.SaveTaskAsCommand());
  // The imported file lies outside the task folder, so it goes on top with its full path.
  view.AskImportFile = [&] { return outside; };
  view.ImportCommand();
  EXPECT_EQ(Entries(view), (std::vector<std::string>{outside, "sub/Copy.buj", "Daily.buj",
                                                     "Weekly & more.buj"}));
}

TEST_F(RecentTasksTest, TheListKeepsTwentyFiveAndIsStoredInItsSection) {
  TBackupFormView view(form_);
  // Thirty entries are added and the newest twenty-five are kept. T29 comes first, and the oldest
  // kept is T29 - 24 = T5; T0 to T4 are dropped.
  for (int i = 0; i < 30; ++i) view.AddRecentTask(tasks_ + "T" + std::to_string(i) + ".buj");
  ASSERT_EQ(Entries(view).size(), 25u);
  EXPECT_EQ(Entries(view).front(), "T29.buj");
  EXPECT_EQ(Entries(view).back(), "T5.buj");
  // Entries beyond 15 are numbered in hex with two places.
  EXPECT_EQ(Captions(view.pmFiles).at(15), "10 T14.buj");

  const std::string settings = tmp_ / "settings.ini";
  {
    TMemIniFile ini(settings);
    // A key beyond the list is written first, to show that SaveToIni removes keys the current list
    // no longer fills.
    ini.WriteString("RecentBuTasks", "History29", "stale");
    view.SaveToIni(ini);
    ini.UpdateFile();
  }
  EXPECT_EQ(test::ReadValue(settings, "RecentBuTasks", "History0"), "T29.buj");
  EXPECT_EQ(test::ReadValue(settings, "RecentBuTasks", "History24"), "T5.buj");
  // Only History0 to History24 may exist after saving twenty-five entries.
  EXPECT_EQ(test::ReadValue(settings, "RecentBuTasks", "History25"), "<missing>");
  EXPECT_EQ(test::ReadValue(settings, "RecentBuTasks", "History29"), "<missing>");

  TBackupForm other_form;
  TBackupFormView other(other_form);
  // A fresh view loaded from the file gets the same order and an enabled button.
  other.LoadFromIni(TMemIniFile(settings));
  EXPECT_EQ(Entries(other), Entries(view));
  EXPECT_TRUE(other.btnRecent->isEnabled());
  EXPECT_EQ(other.pmFiles->actions().size(), 25);
}

TEST_F(RecentTasksTest, ChoosingAnEntryAsksAboutTheChangedTaskFirst) {
  const std::string daily = Task("Daily.buj");
  const std::string weekly = Task("Weekly.buj");
  TBackupFormView view(form_);
  view.show();
  ASSERT_TRUE(view.OpenTask(daily));
  ASSERT_TRUE(view.OpenTask(weekly));
  form_.Task.Destination = tmp_ / "dest/changed";
  view.Changed();
  std::vector<std::string> asked;
  // The handler reads `answer` by reference, so changing it between choices changes the reply to
  // the next question.
  int answer = 2;
  view.AskSaveQuestion = [&](const std::string& q) {
    asked.push_back(q);
    return answer;
  };

  // Cancel: the changed task stays.
  Choose(view, 1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Save changed task to \"Weekly.buj\"?");
  EXPECT_EQ(form_.ActTaskName, weekly);
  EXPECT_EQ(form_.Task.Destination, tmp_ / "dest/changed");

  // No: the chosen task opens, the other file is as it was.
  answer = 7;
  Choose(view, 1);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(form_.ActTaskName, daily);
  EXPECT_EQ(form_.EditStatus, esSaved);
  TBackupForm read;
  ASSERT_TRUE(read.ReadTaskFile(weekly, true, iaNone));
  // The Weekly file still names the original destination, so the changed task was not saved.
  EXPECT_EQ(read.Task.Destination, tmp_ / "dest");
  // Opening Daily moves it back to the top.
  EXPECT_EQ(Entries(view), (std::vector<std::string>{"Daily.buj", "Weekly.buj"}));
  EXPECT_TRUE(prompts_.Errors.empty());
}

TEST_F(RecentTasksTest, AMissingFileIsReportedAndLeavesTheList) {
  const std::string daily = Task("Daily.buj");
  TBackupFormView view(form_);
  ASSERT_TRUE(view.OpenTask(daily));
  // Stored without extension, as older lists may hold it.
  view.AddRecentTask(tasks_ + "Gone");
  // The handler fails the test if it is called, so the file must be found missing before the
  // changed-task question comes up.
  view.AskSaveQuestion = [](const std::string&) -> int {
    ADD_FAILURE() << "no question for a missing file";
    return 2;
  };
  Choose(view, 0);
  ASSERT_EQ(prompts_.Errors.size(), 1u);
  // The error names the full path with the .buj extension added to the stored name.
  EXPECT_EQ(prompts_.Errors[0], "File\r\n\"" + tasks_ + "Gone.buj\"\r\nnot found!");
  // The missing entry leaves both the list and the rebuilt menu.
  EXPECT_EQ(Entries(view), std::vector<std::string>{"Daily.buj"});
  EXPECT_EQ(form_.ActTaskName, daily);
  EXPECT_EQ(Captions(view.pmFiles), std::vector<std::string>{"1 Daily.buj"});
}

}  // namespace
}  // namespace sv
