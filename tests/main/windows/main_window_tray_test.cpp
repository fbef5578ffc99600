// The main window's tray: the progress of every windowed run in the tip,
// whichever window started the run (the editor, the tray, the command line).
#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "backup/run/forms/progress_window.h"
#include "backup/tasks/backup_form.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "foundation/ini_file.h"
#include "foundation/shared_texts.h"
#include "tests/backup/tasks/forms/modal_answers.h"
#include "tools/forms/restore_window.h"
#include "tools/restore_dialog.h"
#include "ui/msg_dialogs.h"
#include "ui/show_msg_dialog.h"
#include "backup/run/forms/window_run_interface.h"
#include "main/windows/main_menu.h"
#include "main/windows/main_tray.h"
#include "main/windows/main_window.h"
#include "tests/main/windows/window_test_settings.h"
#include "tests/support/test_support.h"
#include "ui/dialog_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

class MainWindowTrayTest : public ::testing::Test {
 protected:
  MainWindowTrayTest() {
    test::UseTestFolders(settings_, tmp_);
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

// "Show" > "Log file" shows what the main menu's "Show log" shows on the
// backup page: the current backup task's log, the program's log without one.
TEST_F(MainWindowTrayTest, LogFileShowsTheCurrentBackupTasksLog) {
  const std::string program_log = tmp_ / "settings/Savrin 2020.log";
  test::WriteFile(program_log, "old run\n");
  settings_.DefaultLogName = program_log;
  std::vector<std::string> shown;
  form_->MainMenu().Prompts.ShowText = [&](const QString&, const std::string& file, bool, int, bool) {
    shown.push_back(file);
  };
  form_->MainMenu().Prompts.MissingLog = [](QPoint, const std::string&) { return 1; };
  QAction* menu_show_log = form_->menuBar()->findChild<QAction*>("pmiShowLog");
  ASSERT_NE(menu_show_log, nullptr);
  for (const std::string task : {std::string(), tmp_ / "Tasks/Photos ü.buj"}) {
    SCOPED_TRACE(task);
    if (!task.empty()) test::WriteFile(task, "[Task]\nName=Photos\n");
    settings_.CurrentTask = task;
    form_->ShowBackupPage();
    shown.clear();
    form_->ShowCurrentLog();
    menu_show_log->trigger();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[0].empty());
    EXPECT_EQ(shown[0], shown[1]);
    if (task.empty()) EXPECT_EQ(shown[0], program_log);
  }
}

TEST_F(MainWindowTrayTest, ResetProgramPutsTheWindowBackAndStoresThePlacement) {
  form_->show();
  form_->move(400, 300);
  form_->resize(300, 200);
  settings_.FormPos = {900, 700, 1900, 700, 100, 80, 12, 96};
  form_->ShowToolsPage(1);
  form_->ResetProgram();
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(form_->pcMain->currentIndex(), 0);  // the backup page
  EXPECT_EQ(form_->size(), form_->DesignedSize());
  const TFormPos& pos = settings_.FormPos;
  EXPECT_EQ(pos.xprim, 50);
  EXPECT_EQ(pos.yprim, 50);
  EXPECT_EQ(pos.xmult, 50);
  EXPECT_EQ(pos.ymult, 50);
  EXPECT_EQ(pos.w, form_->DesignedSize().width());
  EXPECT_EQ(pos.h, form_->DesignedSize().height());
  EXPECT_EQ(pos.wdiff, 0);
}

// The right button of the tray over shown windows: the question at the
// mouse; Yes puts every program window at its default place, open or
// stored, and a minimised editor comes back.
class DefaultPositionTest : public MainWindowTrayTest {
 protected:
  DefaultPositionTest() {
    // The editor was last closed far away, and large.
    test::WriteFile(settings_.IniName,
                    "[MainWindow]\r\nLeft=700\r\nTop=600\r\nMultLeft=2600\r\nMultTop=600\r\n"
                    "DualMonPos=2600\r\nWidth=1300\r\nHeight=900\r\n");
    form_->Answer = [this](const QString& text) {
      asked_.push_back(text.toStdString());
      return yes_;
    };
    form_->show();
    form_->move(400, 300);
    settings_.FormPos = {900, 700, 1900, 700, 100, 80, 12, 96};
  }
  int Stored(const char* key) {
    return TUnicodeIniFile::CreateForRead(settings_.IniName).ReadInteger("MainWindow", key, -1);
  }

  std::vector<std::string> asked_;
  bool yes_ = true;
};

TEST_F(DefaultPositionTest, YesPutsAllWindowsAtTheirDefaultPlaces) {
  TBackupForm task;
  TBackupFormView editor(task);
  editor.move(500, 400);
  editor.showMinimized();
  TRestoreDialog core;
  TRestoreWindow restore(core);
  restore.show();
  restore.move(600, 500);
  const QSize sizes[] = {form_->size(), restore.size()};
  form_->Tray().RightClicked(QPoint(123, 45));
  EXPECT_EQ(asked_, std::vector<std::string>{ProgramTitle() + "\r\nReset program windows to default position?"});
  EXPECT_EQ(form_->pos(), QPoint(50, 50));
  EXPECT_EQ(restore.pos(), QPoint(50, 50));
  EXPECT_EQ(editor.pos(), QPoint(50, 50));
  EXPECT_FALSE(editor.isMinimized());
  // Only the places: the sizes stay.
  EXPECT_EQ(form_->size(), sizes[0]);
  EXPECT_EQ(restore.size(), sizes[1]);
  const TFormPos& pos = settings_.FormPos;
  EXPECT_EQ(std::vector<int>({pos.xprim, pos.yprim, pos.xmult, pos.ymult, pos.w, pos.h}),
            std::vector<int>({50, 50, 50, 50, 100, 80}));
  // The editor's stored place, which the next editor opens at.
  for (const char* key : {"Left", "Top", "MultLeft", "MultTop"}) EXPECT_EQ(Stored(key), 50) << key;
  EXPECT_EQ(Stored("DualMonPos"), -1);
  EXPECT_EQ(Stored("Width"), 1300);
  EXPECT_EQ(Stored("Height"), 900);
}

TEST_F(DefaultPositionTest, NoOrAnOpenMessageLeavesThePlaces) {
  TBackupForm task;
  TBackupFormView editor(task);
  editor.showMinimized();
  yes_ = false;
  form_->Tray().RightClicked(QPoint(10, 10));
  EXPECT_EQ(asked_.size(), 1u);
  // A minimised editor comes back whatever the answer.
  EXPECT_FALSE(editor.isMinimized());
  EXPECT_EQ(form_->pos(), QPoint(400, 300));
  EXPECT_EQ(Stored("Left"), 700);

  // While a message is shown nothing is asked.
  yes_ = true;
  asked_.clear();
  for (bool own_dialog : {true, false}) {
    SCOPED_TRACE(own_dialog);
    test::OnNextModal([this](QWidget* box) {
      EXPECT_TRUE(MessageDialogOpen());
      form_->Tray().RightClicked(QPoint(10, 10));
      box->close();
    });
    if (own_dialog) InfoDialog("Backup finished");
    else ErrorMessageBox("", "Backup failed");
    EXPECT_TRUE(asked_.empty());
    EXPECT_FALSE(MessageDialogOpen());
  }
  EXPECT_EQ(form_->pos(), QPoint(400, 300));
  EXPECT_EQ(settings_.FormPos.xprim, 900);
  EXPECT_EQ(Stored("Left"), 700);
}

TEST_F(DefaultPositionTest, ViewMenuResetsPlaceOrSize) {
  form_->resize(300, 200);
  QAction* place = form_->menuBar()->findChild<QAction*>("pmiDefaultPos");
  QAction* size = form_->menuBar()->findChild<QAction*>("pmiDefaultSize");
  ASSERT_NE(place, nullptr);
  ASSERT_NE(size, nullptr);
  size->trigger();
  EXPECT_EQ(form_->size(), form_->DesignedSize());
  EXPECT_EQ(form_->pos(), QPoint(400, 300));
  EXPECT_EQ(Stored("Left"), 700);
  // Without a stored size the editor opens at its designed one.
  EXPECT_EQ(Stored("Width"), -1);
  EXPECT_EQ(Stored("Height"), -1);
  place->trigger();
  EXPECT_EQ(form_->pos(), QPoint(50, 50));
  EXPECT_EQ(Stored("Left"), 50);
  EXPECT_TRUE(asked_.empty());
}

}  // namespace
}  // namespace sv
