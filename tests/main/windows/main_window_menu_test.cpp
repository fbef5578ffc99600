// The main menu inside the main window: its items reach the window's pages
// and the help topic follows the page shown.
#include <QAction>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <filesystem>

#include "main/windows/main_window.h"
#include "tests/main/windows/window_test_settings.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Builds the main window from test folders and triggers menu actions looked up by object name. The
// help action's data holds the topic of the page shown: 0 for the backup page, 4 after the verify
// item and 5 after the cleanup item. Its text follows the page too, and showing the backup page
// again resets the topic to 0. The test also checks that several items are enabled, that default
// size enlarges a 300 by 200 window, that default position moves it to 50,50, and that close hides
// it.
TEST(MainWindowMenuTest, ItemsReachThePagesAndTheHelpTopicFollows) {
  test::TempDir tmp;
  TProgramSettings settings;
  test::UseTestFolders(settings, tmp);
  TBuMainForm form(settings);
  QMenuBar* bar = form.menuBar();
  // A missing action is reported by name but still returned as null, so only help is asserted
  // before it is used.
  auto item = [bar](const char* name) {
    QAction* a = bar->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
  };
  QAction* help = item("pmiHelpContext");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->data().toInt(), 0);
  item("pmiVerify")->trigger();
  EXPECT_EQ(form.pcMain->currentIndex(), 1);
  EXPECT_EQ(form.pcTools->currentIndex(), 1);
  EXPECT_EQ(help->data().toInt(), 4);
  EXPECT_EQ(help->text(), "Verify files");
  item("pmiCleanup")->trigger();
  EXPECT_EQ(help->data().toInt(), 5);
  form.ShowBackupPage();
  EXPECT_EQ(help->data().toInt(), 0);
  for (const char* name : {"pmiPrefs0", "pmiPrefs8", "pmiUtilities", "pmiDeleteOldLogs",
                           "pmiShowLog", "pmiCompanionSvPlaner"})
    EXPECT_TRUE(item(name)->isEnabled()) << name;
  form.show();
  // The window is shrunk to 300 by 200, so the default size can be seen to be wider.
  form.resize(300, 200);
  item("pmiDefaultSize")->trigger();
  EXPECT_GT(form.width(), 300);
  item("pmiDefaultPos")->trigger();
  EXPECT_EQ(form.pos(), QPoint(50, 50));
  EXPECT_TRUE(item("pmiVersion")->isEnabled());
  item("pmiClose")->trigger();
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace sv
