// The end action of the command line reaches the backup run, which announces
// it in its log, and is performed after it (through the fake power layer).
#include <gtest/gtest.h>

#include <filesystem>

#include "main/backup_job_runner.h"
#include "main/command_jobs.h"
#include "platform/power.h"
#include "tests/backup/run/run_test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

class SilentPrompts : public TJobPrompts {
 public:
  std::vector<std::string> Lines;
  void Message(const std::string& text) override { Lines.push_back(text); }
};

class EndActionRunTest : public test::BackupRunFixture {
 protected:
  EndActionRunTest() {
    WriteSourceTree();
    WritePlainTask({src_}, nullptr);
    ctx_.SettingsDir = tmp_ / "settings/";
    ctx_.IniName = tmp_ / "settings/SvMain.ini";
    settings_.TaskDir = tmp_ / "tasks/";
  }

  // Runs the task with a real run, as SvMain would with these options.
  int Run(std::vector<std::string> options) {
    options.push_back(task_);
    TCommandLine cl = ParseCommandLine(options, "");
    TRunBackupJobRunner runner(0);
    TCommandJobs jobs(cl, settings_, ctx_, runner, prompts_);
    return jobs.Run();
  }

  FakePower power_;
  ScopedPower scoped_power_{power_};
  TProgramSettings settings_;
  TJobContext ctx_;
  SilentPrompts prompts_;
};

TEST_F(EndActionRunTest, TheRunAnnouncesTheEndActionOfTheCommandLine) {
  struct Case {
    const char* option;
    const char* line;  // "" = no announcement
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"/end:shutdown", "  ==> The system will be shut down!", {"perform poweroff force"}},
      {"/end:logoff", "  ==> The user will be logged off!", {"perform logoff force"}},
      {"/end:standby", "  ==> The system will enter the standby state!", {"perform suspend"}},
      {"/suspend:hibernate", "  ==> The system will enter the hibernate state!", {"perform hibernate"}},
      {"/noaction", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    fs::remove(log_);
    power_.Calls.clear();
    ASSERT_EQ(Run({"/force", "/prompt:quiet", c.option}), 0) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("  Status: OK"), std::string::npos) << log;
    if (*c.line) EXPECT_NE(log.find(std::string(c.line) + "\r\n"), std::string::npos) << log;
    else EXPECT_EQ(log.find("  ==> The "), std::string::npos) << log;
    // The run keeps the machine awake and lets it go before the end action.
    std::vector<std::string> calls = {"keepawake on sleep:idle Backup in progress", "keepawake off "};
    calls.insert(calls.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(power_.Calls, calls);
  }
}

}  // namespace
}  // namespace sv
