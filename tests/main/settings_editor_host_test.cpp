// The editor's host over the program settings: the wizard's schedule lands
// in the settings' own schedules and keeps the program in the background;
// "Save as" moves the schedules of the old file.
#include "main/settings_editor_host.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/task_commands.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

TEST(SettingsEditorHostTest, WizardAndSaveAsChangeTheProgramsSchedules) {
  test::TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "src");
  TProgramSettings settings;
  settings.AutoTasks.clear();  // as before the settings were read
  std::vector<std::string> added;
  int changes = 0;
  TSettingsEditorHost host(
      settings, [&](const std::string& f) { added.push_back(f); }, [&] { ++changes; });
  ASSERT_EQ(host.AutoTasks()->size(), static_cast<size_t>(kMaxAutoTasks));

  TBackupForm form;
  const std::string file = tmp / "Docs.buj";
  ASSERT_EQ(NewTaskFromWizard(
                form, host,
                [&](TBackupTask& t) {
                  t.NewTaskName = file;
                  t.TargetDir = tmp / "dest";
                  SetWizardDirs(t, {tmp / "src"});
                  t.AutoNr = FirstFreeAutoSlot(*host.AutoTasks());
                  t.AutoMode = asLogon;
                  return 6;
                },
                "", false, TFtpParams()),
            6);
  EXPECT_EQ(settings.AutoTasks[0].TaskPath, file);
  EXPECT_EQ(settings.AutoTaskIndexOf(file), 0);
  EXPECT_EQ(settings.AutoTasks[0].BuProcess, asLogon);
  EXPECT_TRUE(settings.SysTray);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(added, std::vector<std::string>{file});

  TSaveAsDialogs d;
  const std::string copy = tmp / "Docs copy.buj";
  d.SelectSaveName = [&](const std::string&) { return copy; };
  d.Confirm = [](const std::string&) { return true; };
  ASSERT_TRUE(SaveTaskAs(form, host, d, true));
  EXPECT_EQ(settings.AutoTaskIndexOf(copy), 0);
  EXPECT_EQ(settings.AutoTaskIndexOf(file), -1);
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace sv
