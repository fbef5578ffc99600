// The command after the backup answers its errors and time-outs as the run
// may: with questions in a run that prompts, silently in one that does not.
#include <gtest/gtest.h>

#include <string>

#include "backup/run/backup_run.h"
#include "foundation/external_prog.h"
#include "tests/backup/run/run_test_support.h"

namespace sv {
namespace {

class AfterCommandRunTest : public test::BackupRunFixture {
 protected:
  // A command after the backup that runs for 5 s with a time-out of 1 s, or
  // one that cannot be found.
  void WriteTaskWith(const std::string& command) {
    WriteSourceTree();
    WritePlainTask({src_}, [&command](TBackupTaskData& t) {
      t.BuPostCmd.Command = command;
      t.BuPostCmd.Wait = epEnabled | 1;
      t.BuPostCmd.ErrorLevel = 0;
    });
  }
  THeadlessRunInterface ui_;
};

TEST_F(AfterCommandRunTest, TimeOutIsAskedAboutWhereTheRunPrompts) {
  WriteTaskWith("sleep 5");
  RunTask(ui_, iaPrompt);
  EXPECT_NE(ui_.LastQuestion.find("Time out executing external program: sleep 5"), std::string::npos)
      << ui_.LastQuestion;
  EXPECT_TRUE(Has(Log(), "  ### Time out executing external program: sleep 5")) << Log();
}

TEST_F(AfterCommandRunTest, QuietRunAsksNothing) {
  WriteTaskWith("sleep 5");
  RunTask(ui_, iaQuiet);
  EXPECT_EQ(ui_.LastQuestion, "");
  EXPECT_EQ(ui_.LastError, "");
  EXPECT_TRUE(Has(Log(), "  ### Time out executing external program: sleep 5")) << Log();
}

TEST_F(AfterCommandRunTest, MissingProgramIsShownWhereTheRunPrompts) {
  WriteTaskWith("/nonexistent/after-backup.sh");
  RunTask(ui_, iaPrompt);
  EXPECT_NE(ui_.LastError.find("External program not found:"), std::string::npos) << ui_.LastError;
}

}  // namespace
}  // namespace sv
