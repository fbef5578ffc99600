// File operations of a run refused by the file system: the final rename of a
// replacing copy and the listing of the synchronisation. Nothing of the
// earlier backup may be lost, and the run must say what failed.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "backup/run/backup_run.h"
#include "platform/fault_file_system.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

class RunFaultsTest : public test::BackupRunFixture {
 protected:
  void SetUp() override {
    WriteSourceTree();
    for (const char* f : {"a.txt", "sub/b.txt", "sub/deep/c.dat"})
      fs::last_write_time(fs::path(src_) / f, fs::file_time_type::clock::now() - std::chrono::hours(30000));
  }

  // Runs the task with `faults` in place; the log text this run added.
  std::string RunWith(FaultFileSystem& faults, int& exit_state) {
    const size_t offset = fs::exists(log_) ? Log().size() : 0;
    {
      ScopedFileSystem use(faults);
      THeadlessRunInterface ui;
      exit_state = RunTask(ui);
    }
    return Log().substr(offset);
  }

  std::string DestFile(const std::string& rel) { return (fs::path(dest_) / "Docs" / rel).string(); }
};

TEST_F(RunFaultsTest, RefusedFinalRenameKeepsTheOldCopy) {
  WritePlainTask({src_}, nullptr);
  THeadlessRunInterface ui;
  ASSERT_EQ(RunTask(ui), 0) << Log();
  ASSERT_EQ(ReadFile(DestFile("a.txt")), "alpha");

  WriteFile(fs::path(src_) / "a.txt", "alpha, second edition");
  FaultFileSystem faults;
  faults.FailOperation(FaultFileSystem::Op::kRename, "Docs/a.txt", EACCES);
  int exit_state = 0;
  const std::string log = RunWith(faults, exit_state);
  EXPECT_GT(faults.FaultsInjected(), 0);
  EXPECT_NE(exit_state, 0) << log;
  EXPECT_TRUE(Has(log, "Error renaming File: \"")) << log;
  EXPECT_EQ(ReadFile(DestFile("a.txt")), "alpha");
  // No half-placed copy is left beside it.
  for (const auto& e : fs::directory_iterator(fs::path(dest_) / "Docs"))
    EXPECT_TRUE(e.is_directory() || e.path().filename() == "a.txt") << e.path();
}

TEST_F(RunFaultsTest, RefusedSyncListingDeletesNothing) {
  WritePlainTask({src_}, [](TBackupTaskData& t) { t.SyncMode = 1; });
  THeadlessRunInterface ui;
  ASSERT_EQ(RunTask(ui), 0) << Log();
  WriteFile(DestFile("sub/orphan.txt"), "orphan");
  fs::remove(fs::path(src_) / "sub/b.txt");

  FaultFileSystem faults;
  faults.FailOperation(FaultFileSystem::Op::kListDir, "backup/Docs/sub", EACCES);
  int exit_state = 0;
  const std::string log = RunWith(faults, exit_state);
  EXPECT_GT(faults.FaultsInjected(), 0);
  EXPECT_NE(exit_state, 0) << log;
  EXPECT_TRUE(fs::exists(DestFile("sub/orphan.txt")));
  EXPECT_TRUE(fs::exists(DestFile("sub/b.txt")));
}

}  // namespace
}  // namespace sv
