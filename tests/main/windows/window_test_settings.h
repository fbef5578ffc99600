// The program settings of a main window under test: the task folder
// "Tasks/" and the settings file "settings/<ini>" in a temporary folder
// (both folders made), and the 16 own schedules the window expects.
#pragma once

#include <filesystem>
#include <string>

#include "main/program_settings.h"
#include "tests/support/test_support.h"

namespace sv::test {

inline void UseTestFolders(TProgramSettings& s, const TempDir& tmp, const std::string& ini = "SvMain.ini") {
  s.TaskDir = tmp / "Tasks/";
  s.IniName = tmp / ("settings/" + ini);
  std::filesystem::create_directories(tmp.path() / "settings");
  std::filesystem::create_directories(tmp.path() / "Tasks");
  s.AutoTasks.resize(16);
}

}  // namespace sv::test
