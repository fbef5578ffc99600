// A desktop launcher for several tasks, as the task editor writes it, starts
// the program that backs up every task: also when the command line is so
// long that it went into an option file.
#include <filesystem>

#include <gtest/gtest.h>

#include "backup/tasks/task_commands.h"
#include "foundation/desktop_entry.h"
#include "foundation/win_execute.h"
#include "tests/main/sv_main_fixture.h"

namespace sv::test {
namespace {

namespace fs = std::filesystem;

class TaskLauncherE2eTest : public SvMainFixture {};

TEST_F(TaskLauncherE2eTest, LongLauncherRunsEveryTaskThroughItsOptionFile) {
  std::vector<std::string> names;
  std::string task_names;
  for (int i = 0; i < 5; ++i) {
    // Long names with blanks: five of them exceed what a launcher line holds.
    const std::string name = "Backup of the documents " + std::to_string(i) + " " + std::string(180, 'd');
    names.push_back(name);
    const std::string file = WriteTask(name, {src_});
    task_names += (i ? " " : "") + ("\"" + file + "\"");
  }
  std::string args;
  ASSERT_EQ(MultiShortcutArguments(task_names, "", tmp_ / "tasks", "Sv-Bu-All", args), 0);
  const std::string scopt = tmp_ / "tasks/Sv-Bu-All.scopt";
  ASSERT_EQ(args, "\"@" + scopt + "\"");
  const std::string launcher = tmp_ / "Desktop/Sv-Bu-All.desktop";
  ASSERT_EQ(WriteTaskShortcut(launcher, SV_MAIN_BINARY, args, false, "Backup: all", tmp_ / "tasks"), 0);

  // The launcher's command as the desktop would start it.
  TDesktopShortcut s;
  ASSERT_EQ(ReadDesktopShortcut(launcher, &s), 0);
  EXPECT_EQ(s.Target, SV_MAIN_BINARY);
  const std::vector<std::string> words = SplitCommandLine(s.Arguments);
  ASSERT_EQ(words, std::vector<std::string>{"@" + scopt});
  EXPECT_EQ(SvMain(words), 0) << output_;
  for (const std::string& name : names) {
    EXPECT_EQ(ReadFile(tmp_.path() / "backup" / name / "Docs/a.txt"), "alpha") << name;
    EXPECT_EQ(ReadFile(tmp_.path() / "backup" / name / "Docs/sub/b.txt"), "bravo") << name;
  }
}

}  // namespace
}  // namespace sv::test
