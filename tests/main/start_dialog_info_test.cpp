/*
 * Tests of what the start dialog and the tray show for a task: BuildStartDialogInfo takes the
 * schedules either from a settings file written as the running instance writes it or from an
 * in-memory list of schedules, PlaceStartNowDialog keeps a dialog inside the work area, and the
 * tray texts format progress, start options and schedule menus.
 */
#include "main/start_dialog_info.h"

#include <gtest/gtest.h>

#include "foundation/ini_file.h"
#include "main/tray_texts.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// A minimal task file; with DestMode 4 the described destination gains a zip file name under it,
// as the missing-settings check at the end shows.
std::string WriteBackupTask(const test::TempDir& dir, const std::string& name) {
  const std::string file = dir / name;
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
  ini.WriteString("Global", "Destination", "/media/anna/Backup");
  ini.WriteInteger("Global", "DestMode", 4);
  ini.Close();
  return file;
}

// The running instance's settings with its own schedules, as it writes them.
void WriteSettings(const std::string& file, const std::vector<std::pair<std::string, int>>& schedules,
                   int task_count) {
  // Sections are numbered from AutoTask0, and TaskCount decides how many of them count: the
  // "beyond TaskCount" case writes two sections but declares one, so the matching second one is
  // ignored.
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
  ini.WriteInteger("Config", "TaskCount", task_count);
  for (size_t i = 0; i < schedules.size(); ++i) {
    const std::string section = "AutoTask" + std::to_string(i);
    ini.WriteString(section, "Name", schedules[i].first);
    ini.WriteInteger(section, "Mode", schedules[i].second);
  }
  ini.Close();
}

TEST(StartDialogInfo, ScheduleOfTheRunningInstanceBeforeAnyWindow) {
  test::TempDir dir;
  const std::string task = WriteBackupTask(dir, "Photos 2024.buj");
  const std::string settings = dir / "SvMain.ini";
  // An upper-cased copy of the path checks that schedule names match the task path regardless of
  // case.
  std::string upper = task;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> schedules;
    int task_count;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"second schedule runs it", {{"/other.buj", 7}, {task, 7}}, 2, true},
      {"name differs in case only", {{upper, 1}}, 1, true},
      {"beyond TaskCount", {{"/other.buj", 7}, {task, 7}}, 1, false},
      {"not scheduled", {{"/other.buj", 7}}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(settings, c.schedules, c.task_count);
    // A null list makes the schedules come from the settings file; the task is described in every
    // case.
    const TStartDialogInfo info = BuildStartDialogInfo(task, nullptr, settings);
    EXPECT_TRUE(info.Task.Described);
    EXPECT_EQ(info.Schedule, c.shown);
    if (c.shown) {
      EXPECT_TRUE(info.ScheduleActive);
      EXPECT_TRUE(info.ScheduleHint.starts_with("Time schedule for backup: ")) << info.ScheduleHint;
    }
  }
  // No settings file: nothing shown, the rest still described.
  const TStartDialogInfo none = BuildStartDialogInfo(task, nullptr, dir / "missing.ini");
  EXPECT_FALSE(none.Schedule);
  EXPECT_EQ(none.Task.Destination, "/media/anna/Backup/SV-Zip-%date%.zip");
}

TEST(StartDialogInfo, ScheduleFromTheMainWindowsOwnList) {
  test::TempDir dir;
  const std::string task = WriteBackupTask(dir, "a.buj");
  std::vector<TAutoTask> autos(16);
  autos[3] = TAutoTask(task);
  autos[3].TaskPath = task;  // inactive (asNone): shown, not lit
  // An empty settings path with a list: the list alone decides, and an inactive entry is still
  // shown but not active.
  const TStartDialogInfo info = BuildStartDialogInfo(task, &autos, "");
  EXPECT_TRUE(info.Schedule);
  EXPECT_FALSE(info.ScheduleActive);
  EXPECT_FALSE(BuildStartDialogInfo(dir / "gone.buj", &autos, "").Task.Described);
}

TEST(StartDialogInfo, StartNowDialogStaysInsideTheWorkArea) {
  struct Case { int x, y, left, top; };
  const TScreenRect work{0, 30, 1920, 1080};
  // Worked example: mouse at (1000,800) with a 300x150 dialog gives 1000-320=680 and 800-170=630;
  // at (50,60) both would be negative and are clamped to 10 inside the work area, left 0+10 and
  // top 30+10=40; at (400,100) only the top is clamped.
  const std::vector<Case> cases = {
      {1000, 800, 1000 - 20 - 300, 800 - 20 - 150},  // above and left of the mouse
      {50, 60, 10, 40},                              // top-left corner: 10 inside
      {400, 100, 80, 40},
  };
  for (const Case& c : cases) {
    int left = 0, top = 0;
    PlaceStartNowDialog(c.x, c.y, 300, 150, work, left, top);
    EXPECT_EQ(left, c.left) << c.x;
    EXPECT_EQ(top, c.top) << c.y;
  }
}

TEST(TrayTexts, ProgressStartOptionsAndScheduleMenu) {
  EXPECT_EQ(ProgressInfoText("Copying", "/home/anna/a.txt", 42), " - Copying\r\n/home/anna/a.txt - 42%");
  // An empty status drops the leading " - ", and 99.6 percent rounds to 100.
  EXPECT_EQ(ProgressInfoText("", "x", 99.6), "\r\nx - 100%");
  // Options are printed as four upper-case hex digits.
  EXPECT_EQ(StartOptionsText(0x01), "Startoptions: 0001");
  EXPECT_EQ(StartOptionsText(0x5A), "Startoptions: 005A");

  std::vector<TAutoTask> autos(16);
  EXPECT_TRUE(StartBackupsMenu(autos).empty());
  for (int i = 0; i < 12; ++i) {
    autos[i] = TAutoTask("/t/task" + std::to_string(i) + ".buj");
    autos[i].TaskPath = "/t/task" + std::to_string(i) + ".buj";
  }
  const std::vector<TTrayScheduleEntry> menu = StartBackupsMenu(autos);
  // Twelve tasks plus the leading "All" entry give 13; captions number 1 to 9, then continue with
  // letters from the tenth, and each Tag equals the entry's index.
  ASSERT_EQ(menu.size(), 13u);
  EXPECT_EQ(menu[0].Caption, "All \"By request\"");
  EXPECT_EQ(menu[0].Tag, 0);
  EXPECT_EQ(menu[1].Caption, "1 - task0");
  EXPECT_EQ(menu[10].Caption, "a - task9");
  EXPECT_EQ(menu[12].Caption, "c - task11");
  EXPECT_EQ(menu[12].Tag, 12);

  // The overview: schedules with a task, inactive ones said so.
  autos[1].BuProcess = asByRequest;
  const std::string overview = ScheduleOverviewText(autos);
  EXPECT_TRUE(overview.starts_with("1: task0 - Deactivated\r\n2: task1 - ")) << overview;
  EXPECT_NE(overview.find("\r\n12: task11 - Deactivated"), std::string::npos) << overview;
  // With no schedule naming a task the overview is a single message.
  EXPECT_EQ(ScheduleOverviewText(std::vector<TAutoTask>(16)), "No backup schedules configured");
}

}  // namespace
}  // namespace sv
