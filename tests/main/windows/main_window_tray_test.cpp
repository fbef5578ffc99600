// The main window's tray: the progress of every windowed run in the tip,
// whichever window started the run (the editor, the tray, the command line).
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "main/windows/main_tray.h"
#include "main/windows/main_window.h"
#include "tests/support/test_support.h"
#include "ui/dialog_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

class MainWindowTrayTest : public ::testing::Test {
 protected:
  MainWindowTrayTest() {
    settings_.TaskDir = tmp_ / "Tasks/";
    settings_.IniName = tmp_ / "settings/SvMain.ini";
    fs::create_directories(tmp_.path() / "settings");
    fs::create_directories(tmp_.path() / "Tasks");
    settings_.AutoTasks.resize(16);
    form_ = std::make_unique<TBuMainForm>(settings_);
    form_->Answer = [](const QString&) { return true; };
  }

  // A run in a progress window of its own (not the main window's), its
  // progress reported from the run's thread the way a backup reports it.
  // Returns the tray's text while the run stood at `percent`.
  static std::string RunReporting(TBuMainForm& form, const std::string& task_name,
                                  const std::string& title, int percent, std::string* after) {
    TZeigFortschritt window(nullptr, DialogIcons());
    TWindowRunInterface ui(window);
    ui.TaskName = task_name;
    ui.Quiet = true;
    std::string during;
    RunOffWindowThread([&] {
      ui.ShowProgressWindow(title);
      ui.SetTotalProgress(percent / 2);
      ui.SetTotalProgress(percent);
    });
    // The reports are posted to the window thread.
    QCoreApplication::processEvents();
    during = form.Tray().ProgressInfo();
    RunOffWindowThread([&] { ui.CloseProgressWindow(); });
    QCoreApplication::processEvents();
    if (after) *after = form.Tray().ProgressInfo();
    return during;
  }

  test::TempDir tmp_;
  TProgramSettings settings_;
  std::unique_ptr<TBuMainForm> form_;
};

TEST_F(MainWindowTrayTest, EveryWindowedRunShowsItsProgressInTheTrayTip) {
  struct Case {
    const char* task;
    const char* title;
    int percent;
    const char* shown;
  };
  // A run that knows its task (the editor's start) shows the task's name;
  // one that does not (a command-line run) the progress window's title.
  for (const Case& c : {Case{"Photos 2020 ü", "Backup", 42, "\r\nPhotos 2020 ü - 42%"},
                        Case{"", "Backup - Documents", 100, "\r\nBackup - Documents - 100%"},
                        Case{"Mail", "Backup", 0, "\r\nMail - 0%"}}) {
    SCOPED_TRACE(c.shown);
    std::string after = "unset";
    EXPECT_EQ(RunReporting(*form_, c.task, c.title, c.percent, &after), c.shown);
    // The run's end takes the progress out of the tip again.
    EXPECT_EQ(after, "");
  }
}

TEST_F(MainWindowTrayTest, RunEndingWithoutClosingItsWindowClearsTheTip) {
  {
    TZeigFortschritt window(nullptr, DialogIcons());
    TWindowRunInterface ui(window);
    ui.TaskName = "Docs";
    ui.Quiet = true;
    RunOffWindowThread([&] {
      ui.ShowProgressWindow("Backup");
      ui.SetTotalProgress(7);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(form_->Tray().ProgressInfo(), "\r\nDocs - 7%");
  }
  EXPECT_EQ(form_->Tray().ProgressInfo(), "");
}

TEST_F(MainWindowTrayTest, ProgressGoesToTheNewestWindowWhicheverEndsFirst) {
  TProgramSettings other_settings = settings_;
  auto second = std::make_unique<TBuMainForm>(other_settings);
  form_.reset();  // the older window ends first: the newer keeps hearing
  EXPECT_EQ(RunReporting(*second, "Late", "Backup", 55, nullptr), "\r\nLate - 55%");
  second.reset();
  // No window left: a run reports to nobody.
  TZeigFortschritt window(nullptr, DialogIcons());
  TWindowRunInterface ui(window);
  ui.Quiet = true;
  RunOffWindowThread([&] { ui.SetTotalProgress(3); });
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace sv
