// The main window's keys, each pressed on the real window the way a user
// does, with the effect it must have on the page it belongs to and none on
// the others.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/ini_file.h"
#include "main/windows/backup_task_panel.h"
#include "main/windows/main_menu.h"
#include "main/windows/main_window.h"
#include "platform/desktop.h"
#include "tests/main/windows/window_test_settings.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Builds settings with two backup tasks and one task for each of three tool lists, all in a temp
// folder, then presses keys on the shown TBuMainForm. Hooks on the form, its main menu prompts and
// its backup panel stand in for every dialog, run and tool start. Each hook pushes a text line
// into done, so each case compares the lines a key produced and the page left shown. Task writes a
// task file with a destination, log mode 1 and a shared log name, and returns the file's path.
class MainWindowKeysTest : public ::testing::Test {
 protected:
  std::string Task(const std::string& name, const std::string& section) {
    const std::string file = tmp_ / ("Tasks/" + name);
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
    ini.WriteString(section, "Destination", tmp_ / "backup");
    ini.WriteInteger(section, "LogFile", 1);
    ini.WriteString(section, "LogName", tmp_ / "logs/photos ü.log");
    ini.Close();
    return file;
  }

  void SetUp() override {
    test::UseTestFolders(settings_, tmp_);
    photos_ = Task("Photos 2020 ü.buj", "Global");
    docs_ = Task("Documents.buj", "Global");
    tools_ = {Task("Photos.rsj", "Restore"), Task("Photos ü.vfj", "Verify"), Task("Old.cuj", "Cleanup")};
    settings_.BackupList = {{"Photos 2020 ü.buj", false}, {"Documents.buj", false}};
    settings_.RestoreList = {{"Photos.rsj", false}};
    settings_.VerifyList = {{"Photos ü.vfj", false}};
    settings_.CleanupList = {{"Old.cuj", false}};
    settings_.CurrentTask = photos_;
    settings_.CurrentRest = tools_[0];
    settings_.CurrentVerify = tools_[1];
    settings_.CurrentClean = tools_[2];
    // SysTray starts false, so the Ctrl+X case can be seen turning it on.
    settings_.SysTray = false;
  }

  test::TempDir tmp_;
  TProgramSettings settings_;
  std::string photos_, docs_;
  std::vector<std::string> tools_;
};

TEST_F(MainWindowKeysTest, EveryKeyDoesItsWorkOnItsPage) {
  FakeDesktop desktop;
  ScopedDesktop scoped_desktop(desktop);
  TBuMainForm form(settings_);
  std::vector<std::string> done;
  form.Answer = [&done](const QString& text) {
    done.push_back("ask " + text.toStdString());
    return true;
  };
  form.RunBackupHook = [&done](const std::string& task) {
    done.push_back("backup " + task);
    return brOK;
  };
  form.StartToolHook = [&done](TTaskKind kind, const std::string& task) {
    done.push_back("tool " + std::to_string(static_cast<int>(kind)) + " " + task);
  };
  form.MainMenu().Prompts.ShowText = [&done](const QString&, const std::string& file, bool, int, bool) {
    done.push_back("log " + file);
  };
  form.MainMenu().Prompts.MissingLog = [&done](QPoint, const std::string& name) {
    done.push_back("missing " + name);
    return -1;
  };
  form.backupPanel->AskLogSettings = [&done](QPoint, TLogKind, int32_t&, std::string& name) {
    done.push_back("log settings " + name);
    return false;
  };
  QAction* help_topic = form.menuBar()->findChild<QAction*>("pmiHelpContext");
  QAction* overview = form.menuBar()->findChild<QAction*>("pmiOverview");
  ASSERT_NE(help_topic, nullptr);
  ASSERT_NE(overview, nullptr);
  QObject::connect(help_topic, &QAction::triggered, [&done] { done.push_back("help topic"); });
  QObject::connect(overview, &QAction::triggered, [&done] { done.push_back("help overview"); });
  form.show();
  form.activateWindow();
  // Keys go to the active window, so no key is pressed before the form is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  // The page a key is pressed on: 0 backups, 1..3 the tool sub-pages.
  const auto show_page = [&form](int page) {
    if (page == 0) form.ShowBackupPage();
    else form.ShowToolsPage(page - 1);
    form.lbMyBackups->setFocus();
  };
  // Every task's LogName points at this file. It is written so that Alt+L finds a log to show and
  // does not report it missing.
  const std::string log = tmp_ / "logs/photos ü.log";
  test::WriteFile(log, "Savrin - Photos 2020\n");
  struct Case {
    int page;
    QKeyCombination key;
    std::vector<std::string> done;
    int page_after;  // -1: unchanged
  };
  // The tool numbers 1 to 3 are the TTaskKind values as the hook prints them. The verify start
  // asks for confirmation first, so its case expects the question before the tool line.
  const Case cases[] = {
      {0, Qt::ALT | Qt::Key_B, {"backup " + photos_}, -1},
      {1, Qt::ALT | Qt::Key_B, {}, -1},
      {1, Qt::ALT | Qt::Key_R, {"tool 1 " + tools_[0]}, -1},
      {2, Qt::ALT | Qt::Key_V, {"ask Start verify task \"Photos ü.vfj\"?", "tool 2 " + tools_[1]}, -1},
      {3, Qt::ALT | Qt::Key_C, {"tool 3 " + tools_[2]}, -1},
      // A tool key on another page starts nothing.
      {0, Qt::ALT | Qt::Key_R, {}, -1},
      {2, Qt::ALT | Qt::Key_C, {}, -1},
      {3, Qt::ALT | Qt::Key_V, {}, -1},
      // The menu bar's mnemonics leave the window's Alt keys alone.
      {0, Qt::ALT | Qt::Key_L, {"log " + log}, -1},
      {2, Qt::ALT | Qt::Key_L, {}, -1},
      {0, Qt::CTRL | Qt::Key_X, {"ask Keep running in background"}, -1},
      {0, QKeyCombination(Qt::Key_F1), {"help topic"}, -1},
      {2, QKeyCombination(Qt::Key_F2), {"help overview"}, -1},
      {2, Qt::CTRL | Qt::Key_B, {}, 0},
      {0, Qt::CTRL | Qt::Key_R, {}, 1},
      {0, Qt::CTRL | Qt::Key_V, {}, 2},
      {0, Qt::CTRL | Qt::Key_C, {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + " on page " + std::to_string(c.page));
    show_page(c.page);
    done.clear();
    QTest::keyClick(&form, c.key.key(), c.key.keyboardModifiers());
    EXPECT_EQ(done, c.done);
    // Page 0 is the main stack's first page; otherwise the page is the tools tab index plus one,
    // the same numbering show_page uses.
    const int page = form.pcMain->currentIndex() == 0 ? 0 : form.pcTools->currentIndex() + 1;
    EXPECT_EQ(page, c.page_after < 0 ? c.page : c.page_after);
  }
  // Ctrl+X keeps the program running in the background after "Yes".
  EXPECT_TRUE(settings_.SysTray);

  // Alt+Down and Alt+Up move the selected entry of the list shown.
  show_page(0);
  form.lbMyBackups->setCurrentRow(0);
  QTest::keyClick(&form, Qt::Key_Down, Qt::AltModifier);
  // Moving row 0 down swaps it with Documents.buj, putting the photos task at index 1; Alt+Up then
  // brings it back to 0.
  EXPECT_EQ(form.List(TTaskKind::Backup).Entries()[1].Name, "Photos 2020 ü.buj");
  QTest::keyClick(&form, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(form.List(TTaskKind::Backup).Entries()[0].Name, "Photos 2020 ü.buj");

  // F11 shows the hint of the control with the focus, with its entry.
  form.lbMyBackups->setToolTip("My backup tasks");
  form.lbMyBackups->setCurrentRow(1);
  form.lbMyBackups->setFocus();
  QTest::keyClick(&form, Qt::Key_F11);
  // The hint is the control's tooltip and the selected row's text joined by a newline.
  EXPECT_EQ(QToolTip::text().toStdString(), "My backup tasks\nDocuments.buj");
  QToolTip::hideText();

  // Enter on the log line edits the log settings of the task described.
  show_page(0);
  form.backupPanel->paTaskLog->setFocus();
  done.clear();
  // Return is sent to paTaskLog itself, not to the form.
  QTest::keyClick(form.backupPanel->paTaskLog, Qt::Key_Return);
  EXPECT_EQ(done, std::vector<std::string>{"log settings " + log});

  // F10 opens the main menu.
  QTest::keyClick(&form, Qt::Key_F10);
  QAction* open = form.menuBar()->activeAction();
  ASSERT_NE(open, nullptr);
  // F10 activates the bar's first menu. Its popup is closed so it does not outlast the test.
  EXPECT_EQ(open, form.menuBar()->actions().first());
  if (open->menu()) open->menu()->close();
}

}  // namespace
}  // namespace sv
