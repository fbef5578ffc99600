// The main menu's "Edit log settings ...": the log dialog for the current
// backup task, its answer written into the task file at once.
#include <QAction>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/ini_file.h"
#include "main/windows/backup_task_panel.h"
#include "main/windows/main_window.h"
#include "tests/main/windows/window_test_settings.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Writes one backup task file with log mode 1 and log name "old.log", and makes it the current
// task. Read opens the file anew each time, so every check sees what was stored on disk.
// AskLogSettings on the backup panel replaces the dialog: it receives the current values by
// reference and returns whether they were accepted.
class MainWindowLogSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseTestFolders(settings_, tmp_);
    task_ = tmp_ / "Tasks/Photos 2020 ü.buj";
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(task_, true);
    ini.WriteString("Global", "Destination", tmp_ / "backup");
    ini.WriteInteger("Global", "LogFile", 1);
    ini.WriteString("Global", "LogName", "old.log");
    ini.Close();
    settings_.BackupList = {{"Photos 2020 ü.buj", false}};
    settings_.CurrentTask = task_;
  }

  std::string Read(const char* key) {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(task_);
    return ini.ReadString("Global", key, "");
  }

  test::TempDir tmp_;
  TProgramSettings settings_;
  std::string task_;
};

TEST_F(MainWindowLogSettingsTest, MenuItemEditsTheCurrentTasksLogSettings) {
  TBuMainForm form(settings_);
  form.Answer = [](const QString&) { return true; };
  // The form starts on a tools page, so the test can show that the item switches to the backup
  // page.
  form.ShowToolsPage(0);
  QAction* item = form.menuBar()->findChild<QAction*>("pmiLogSettings");
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  struct Case {
    bool ok;
    int32_t mode;
    const char* name;
    const char* stored_mode;
    const char* stored_name;
  };
  // A cancelled answer leaves the file as it was, even though the hook changed both values. An
  // accepted one stores both, with the mode as decimal text.
  for (const Case& c : {Case{false, 3, "ignored.log", "1", "old.log"},
                        Case{true, 2, "/var/log/sv/Photos ü.log", "2", "/var/log/sv/Photos ü.log"}}) {
    SCOPED_TRACE(c.ok);
    int asked = 0;
    form.backupPanel->AskLogSettings = [&](QPoint, TLogKind kind, int32_t& mode, std::string& name) {
      ++asked;
      EXPECT_EQ(kind, lkBackup);
      // Both cases see the original values, because the first is cancelled and stores nothing.
      EXPECT_EQ(mode, 1);
      EXPECT_EQ(name, "old.log");
      mode = c.mode;
      name = c.name;
      return c.ok;
    };
    item->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form.pcMain->currentIndex(), 0);  // shown on the backup page
    EXPECT_EQ(Read("LogFile"), c.stored_mode);
    EXPECT_EQ(Read("LogName"), c.stored_name);
  }
}

TEST_F(MainWindowLogSettingsTest, NothingIsAskedWithoutATask) {
  settings_.CurrentTask.clear();
  settings_.BackupList.clear();
  {
    TBuMainForm form(settings_);
    int asked = 0;
    // The hook counts any call, so asked stays 0 only if the item asks nothing.
    form.backupPanel->AskLogSettings = [&](QPoint, TLogKind, int32_t&, std::string&) { return ++asked > 0; };
    form.menuBar()->findChild<QAction*>("pmiLogSettings")->trigger();
    EXPECT_EQ(asked, 0);
  }
}

}  // namespace
}  // namespace sv
