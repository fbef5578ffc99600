// A backup run keeps the machine awake through the power layer: the lock is
// taken at the start and let go before the result window is shown (which may
// wait for a user who has gone), or when the run returns early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/power.h"
#include "tests/backup/run/run_test_support.h"

namespace sv {
namespace {

// Notes what the power layer was asked by the time the result window shows.
class ResultWindowUi : public THeadlessRunInterface {
 public:
  explicit ResultWindowUi(const FakePower& power) : power_(power) {}
  int ShowResult(TResultStatus mode, const std::string& title, int wait, int code,
                 const std::string& line2, const std::string& line1) override {
    shown = true;
    calls_at_result = power_.Calls;
    return THeadlessRunInterface::ShowResult(mode, title, wait, code, line2, line1);
  }
  bool shown = false;
  std::vector<std::string> calls_at_result;

 private:
  const FakePower& power_;
};

class KeepAwakeRunTest : public test::BackupRunFixture {
 protected:
  FakePower power_;
  ScopedPower scoped_power_{power_};
};

TEST_F(KeepAwakeRunTest, LockIsHeldFromTheStartAndGoneBeforeTheResult) {
  WriteSourceTree();
  const struct {
    const char* name;
    bool display_off;
    const char* pre_command;  // empty: none
    int exit_state;
    bool result_window;
    const char* taken;
  } cases[] = {
      {"display on", false, "", 0, true, "keepawake on sleep:idle Backup in progress"},
      {"display may go off", true, "", 0, true, "keepawake on sleep Backup in progress"},
      {"cancelled before copying", false, "/bin/sh -c 'exit 3'", 4, false,
       "keepawake on sleep:idle Backup in progress"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WritePlainTask({src_}, [&c](TBackupTaskData& t) {
      t.DisplayOff = c.display_off;
      if (*c.pre_command) {
        t.BuPreCmd.Command = c.pre_command;
        t.BuPreCmd.ErrorLevel = 1;
        t.BuPreCmd.Wait = epEnabled;
      }
    });
    power_.Calls.clear();
    ResultWindowUi ui(power_);
    // A result window that is shown (prompting run) must find the lock gone.
    EXPECT_EQ(RunTask(ui, iaPrompt), c.exit_state) << Log();
    const std::vector<std::string> both = {c.taken, "keepawake off "};
    EXPECT_EQ(power_.Calls, both);
    EXPECT_EQ(ui.shown, c.result_window);
    if (c.result_window) {
      EXPECT_EQ(ui.calls_at_result, both);
    }
  }
}

// Without a lock (no logind, no systemd-inhibit) the run goes on and says so
// in a verbose log; nothing is released that was not taken.
TEST_F(KeepAwakeRunTest, RunGoesOnWithoutTheLock) {
  WriteSourceTree();
  power_.Result = 2;
  WritePlainTask({src_}, [](TBackupTaskData& t) { t.TaskProtMode = 3; });
  THeadlessRunInterface ui;
  EXPECT_EQ(RunTask(ui), 0) << Log();
  EXPECT_EQ(power_.Calls, std::vector<std::string>{"keepawake on sleep:idle Backup in progress"});
  EXPECT_TRUE(Has(Log(), "  The system may go to sleep during the backup (")) << Log();
  EXPECT_EQ(test::ReadFile(dest_ + "/Docs/a.txt"), "alpha");
}

}  // namespace
}  // namespace sv
