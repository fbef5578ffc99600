// Placeholders a run fills from its surroundings: "%taskdir%" of the commands
// before and after the backup, "%volume%" of the destination.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/backup/run/run_test_support.h"
#include "tests/foundation/fake_volumes.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

class RunPlaceholdersTest : public test::BackupRunFixture {};

TEST_F(RunPlaceholdersTest, TaskDirIsTheProgramsTaskFolder) {
  WriteSourceTree();
  // The task file lies outside the program's task folder.
  fs::create_directories(tmp_.path() / "elsewhere");
  task_ = tmp_ / "elsewhere/Docs.buj";
  const std::string marker = tmp_ / "taskdir.txt";
  WritePlainTask({src_}, [&](TBackupTaskData& t) {
    t.BuPostCmd.Command = "/bin/sh -c 'echo %taskdir% > " + marker + "'";
    t.BuPostCmd.ErrorLevel = 0;
    t.BuPostCmd.Wait = epEnabled;
  });
  THeadlessRunInterface ui;
  ASSERT_EQ(RunTask(ui), 0) << Log();
  EXPECT_EQ(ReadFile(marker), (tmp_ / "tasks") + "\n") << Log();
}

TEST_F(RunPlaceholdersTest, VolumeIsTheLabelOfTheFirstSourceFolder) {
  // The source lies on the fixed disk labelled "backup"; the label is read,
  // not taken from the task, which stores labels of removable media only.
  test::FakeVolumes machine;
  const std::string src = machine / "mnt/second/Docs";
  WriteFile(src + "/a.txt", "alpha");
  WritePlainTask({src}, [&](TBackupTaskData& t) { t.Destination = tmp_ / "backup/%volume%"; });
  THeadlessRunInterface ui;
  ASSERT_EQ(RunTask(ui), 0) << Log();
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/backup/Docs/a.txt"), "alpha") << Log();
}

}  // namespace
}  // namespace sv
