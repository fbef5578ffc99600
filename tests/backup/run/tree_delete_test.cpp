// Logged deletion of trees, renaming, folder creation and attributes.
#include "backup/run/tree_delete.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "backup/run/run_interface.h"
#include "backup/run/run_log.h"
#include "foundation/bu_consts.h"
#include "foundation/file_attributes.h"
#include "platform/fault_file_system.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Member order matters: globals_ must exist before scoped_ installs it, and log_ and ui_ before
// ops_ takes them; the constructor opens ops.log under the temporary logs folder.
class TreeDeleteTest : public ::testing::Test {
 protected:
  TreeDeleteTest() : scoped_(globals_), ops_(log_, &ui_) {
    globals_.ProgramSettings.Directories.LogDir = tmp_ / "logs/";
    // A zero wait keeps failing operations from pausing between retries.
    ops_.RetryWaitMs = 0;
    EXPECT_EQ(log_.OpenLogFile(3, "ops.log", false), 0);
  }
  // The log is closed first, so all its text is on disk before it is read.
  std::string CloseAndRead() {
    log_.CloseLogFile(false, 0);
    return ReadFile(tmp_.path() / "logs/ops.log");
  }
  TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  TRunLog log_;
  THeadlessRunInterface ui_;
  TLoggedFileOps ops_;
};

// The base folder stays but is emptied; the three files are counted, and the log shows each path
// relative to the base.
TEST_F(TreeDeleteTest, DeletesFilesAndFoldersBelowBase) {
  WriteFile(tmp_.path() / "t/a.txt", "a");
  WriteFile(tmp_.path() / "t/s1/b.txt", "b");
  WriteFile(tmp_.path() / "t/s1/s2/c.txt", "c");
  int deleted = 0;
  EXPECT_TRUE(ops_.DeleteDirTree(tmp_ / "t", "", deleted, true, true, false, "B"));
  EXPECT_EQ(deleted, 3);
  EXPECT_TRUE(fs::exists(tmp_.path() / "t"));
  EXPECT_TRUE(fs::is_empty(tmp_.path() / "t"));
  const std::string text = CloseAndRead();
  EXPECT_NE(text.find("     -> File was deleted: \"s1/s2/c.txt\""), std::string::npos) << text;
}

// With the second flag false, no file is deleted; only folders that hold nothing, here empty and
// inner, are removed.
TEST_F(TreeDeleteTest, WithoutDeleteFilesOnlyEmptyLevelsGo) {
  WriteFile(tmp_.path() / "t/keep/a.txt", "a");
  fs::create_directories(tmp_.path() / "t/empty/inner");
  int deleted = 0;
  ops_.DeleteDirTree(tmp_ / "t", "", deleted, true, false, false, "B");
  EXPECT_EQ(deleted, 0);
  EXPECT_TRUE(fs::exists(tmp_.path() / "t/keep/a.txt"));
  EXPECT_FALSE(fs::exists(tmp_.path() / "t/empty"));
}

// The EBUSY failure leaves locked.txt in place, so a1 cannot go either, the call returns false,
// and the log records the error line.
TEST_F(TreeDeleteTest, UndeletableFileStopsItsBranch) {
  WriteFile(tmp_.path() / "t/a1/locked.txt", "x");
  WriteFile(tmp_.path() / "t/a1/free.txt", "y");
  FaultFileSystem faults;
  faults.FailOperation(FaultFileSystem::Op::kRemoveFile, "locked.txt", EBUSY);
  ScopedFileSystem use(faults);
  int deleted = 0;
  EXPECT_FALSE(ops_.DeleteDirTree(tmp_ / "t", "", deleted, true, true, false, "B"));
  EXPECT_TRUE(fs::exists(tmp_.path() / "t/a1/locked.txt"));
  EXPECT_TRUE(fs::exists(tmp_.path() / "t/a1"));
  EXPECT_NE(CloseAndRead().find("  *** Error deleting file: \""), std::string::npos);
}

// A successful rename returns 0 and leaves `err` empty, ForceDirLogged creates both missing
// levels, and setting attributes on a path that does not exist returns 2.
TEST_F(TreeDeleteTest, RenameAndFolderCreationAreLogged) {
  WriteFile(tmp_.path() / "d/x.tmp", "new");
  std::string err;
  EXPECT_EQ(ops_.RenameFileLogged(tmp_ / "d", tmp_ / "d/x.tmp", -1, 3, err, tmp_ / "d/x"), 0);
  EXPECT_TRUE(err.empty());
  EXPECT_EQ(ReadFile(tmp_.path() / "d/x"), "new");
  EXPECT_TRUE(ops_.ForceDirLogged(tmp_ / "d/n1/n2", "B", true));
  EXPECT_TRUE(fs::is_directory(tmp_.path() / "d/n1/n2"));
  EXPECT_EQ(ops_.SetAttributesLogged(tmp_ / "missing", faArchive, "B", false), 2);
  const std::string text = CloseAndRead();
  EXPECT_NE(text.find("      File was renamed: \"x.tmp\" to \"x\""), std::string::npos) << text;
  EXPECT_NE(text.find("      Creating subdirectory: \""), std::string::npos) << text;
}

}  // namespace
}  // namespace sv
