/*
 * Drives command-line jobs through TCommandJobs with fakes in place of the backup runner, the
 * prompts, child processes, power control and login services, and checks exit states, recorded
 * runs and side effects. Each run parses its arguments with ParseCommandLine and builds a fresh
 * TCommandJobs, while the fixture's settings, context, runner and prompts persist across runs
 * within a test, so tests clear the recorded calls between cases. Scoped helpers install the fake
 * process runner, system services and power for as long as they live. The closing tests check
 * startup option scanning and cancellation between tasks.
 */
#include "main/command_jobs.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/settings_location.h"
#include "foundation/unicode.h"
#include "platform/fake_process_runner.h"
#include "platform/power.h"
#include "platform/system_services.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Runs nothing; answers each task with the exit state the test gives it.
class FakeRunner : public TBackupJobRunner {
 public:
  std::map<std::string, int> States;  // by file name; missing: 0
  std::vector<std::pair<int, std::string>> Runs;
  // Records the schedule number and task path, looks up the state by the file name after the last
  // slash, and returns brError only for state 1 (task not found); any other state, even 4, comes
  // back as brOK with the state in exit_state.
  TBuResult RunBackupJob(int Nr, TInteraction, const std::string& path, TThreadPriority,
                         int& exit_state) override {
    Runs.push_back({Nr, path});
    const std::string name = path.substr(path.rfind('/') + 1);
    exit_state = States.count(name) ? States[name] : 0;
    return exit_state == 1 ? brError : brOK;
  }
};

// Records prompts instead of showing them; Answer is the reply to both catch-up confirmation and
// task editing, and Shown keeps the last log text.
class QuietPrompts : public TJobPrompts {
 public:
  std::vector<std::string> Lines;
  bool Answer = true;
  std::string Shown;
  void ShowLog(const std::string&, const std::string& text) override { Shown = text; }
  void Message(const std::string& text) override { Lines.push_back(text); }
  bool ConfirmCatchUp(const std::string& text) override {
    Lines.push_back(text);
    return Answer;
  }
  // "start <kind> <label> <list> <animate>", "end <remove>".
  std::vector<std::string> Tray;
  void JobTrayStart(char kind, const std::string& label, const std::string& list, bool animate) override {
    Tray.push_back(std::string("start ") + kind + " " + label + " " + list + " " + (animate ? "1" : "0"));
  }
  void JobTrayEnd(bool remove) override { Tray.push_back(remove ? "end 1" : "end 0"); }
  std::vector<std::string> Edited;
  // Keeps the task file and settings file handed to the editor so a test can check which files
  // would be opened.
  bool EditTask(const std::string& task_file, const std::string& settings_file) override {
    Edited = {task_file, settings_file};
    return Answer;
  }
};

// A temporary folder serves as both settings folder and task folder and holds three task files,
// one with a blank in its name.
class CommandJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.ProgramPath = "/opt/savrin/SvMain";
    ctx.IniName = dir / "SvMain.ini";
    ctx.SettingsDir = dir.path().string() + "/";
    settings.TaskDir = dir.path().string() + "/";
    for (const char* t : {"a.buj", "b.buj", "c d.buj"}) test::WriteFile(dir.path() / t, "x");
  }
  // Each call parses again and builds a new TCommandJobs, so nothing kept inside the jobs object
  // carries over, but the fixture members it works on do.
  int Run(const std::vector<std::string>& args) {
    cl = ParseCommandLine(args, "");
    TCommandJobs jobs(cl, settings, ctx, runner, prompts);
    const int code = jobs.Run();
    return code;
  }

  test::TempDir dir;
  TCommandLine cl;
  TProgramSettings settings;
  TJobContext ctx;
  FakeRunner runner;
  QuietPrompts prompts;
  // power is declared before scoped_power, so it is constructed before the scope installs it and
  // destroyed only after the scope has ended.
  FakePower power;
  ScopedPower scoped_power{power};
};

TEST_F(CommandJobsTest, EditOpensTheEditorOnTheTaskFile) {
  EXPECT_EQ(Run({"/edit", "a"}), 0);
  EXPECT_EQ(prompts.Edited, (std::vector<std::string>{dir / "a.buj", dir / "SvMain.ini"}));
  EXPECT_TRUE(runner.Runs.empty());
  // Without a display there is no editor: the job says so and fails.
  prompts.Answer = false;
  // With Answer false the editor reports failure and the run returns kExitInvalidTask; the name
  // with a blank still resolves to its .buj file.
  EXPECT_EQ(Run({"/edit", "c d"}), kExitInvalidTask);
  EXPECT_EQ(prompts.Edited.front(), dir / "c d.buj");
  QuietPrompts plain_prompts;
  TJobPrompts& base = plain_prompts;
  // Calls the base implementation directly, which declines to edit.
  EXPECT_FALSE(base.TJobPrompts::EditTask("x.buj", ""));
}

TEST_F(CommandJobsTest, CommandLineRunsShowTheirTrayIconWhileTheyRun) {
  struct Case {
    std::vector<std::string> args;
    std::string start;
  };
  // Expected start text: the kind letter, the task list as given with the blank name quoted, and 0
  // for no animation; tasks that do not exist still get an icon.
  for (const Case& c : {Case{{"/force", "a", "c d"}, "start B Backup task a,\"c d\" 0"},
                        Case{{"/clean", "gone"}, "start C Cleanup task gone 0"},
                        Case{{"/verify", "gone"}, "start V Verify task gone 0"},
                        Case{{"/restore", "gone"}, "start R Restore task gone 0"}}) {
    SCOPED_TRACE(c.start);
    prompts.Tray.clear();
    Run(c.args);
    // Exactly one start and one end entry per run.
    ASSERT_EQ(prompts.Tray.size(), 2u);
    EXPECT_EQ(prompts.Tray[0], c.start);
    // An interactive run removes its icon when it ended.
    EXPECT_EQ(prompts.Tray[1], "end 1");
  }
  // Nothing for a job that runs no tasks.
  prompts.Tray.clear();
  Run({"/edit", "a"});
  EXPECT_TRUE(prompts.Tray.empty());
}

TEST_F(CommandJobsTest, ParallelChildrenReportTheWorstState) {
  // Children for b.buj exit with 4 and the others with the default outcome, so the parent must
  // report the worse of the two.
  FakeProcessRunner processes([](const ProcessSpec& spec) {
    FakeOutcome o;
    if (spec.Args.back().ends_with("b.buj")) o.ExitCode = 4;
    return o;
  });
  ScopedProcessRunner scoped(processes);
  EXPECT_EQ(Run({"/force", "/parallel", "/mode:full", "a", "b"}), 4);
  EXPECT_TRUE(runner.Runs.empty());
  ASSERT_EQ(processes.Calls.size(), 2u);
  // Each child gets the program path, a forced run without end action, the parent's ini, a hidden
  // window, delayed prompts, the passed-through mode, its 1-based instance number and the full
  // task path, in this order.
  const std::vector<std::string> expected_1{
      "/opt/savrin/SvMain", "/force", "/noaction", "/ini:" + ctx.IniName, "/hide",
      "/prompt:delay",     "/mode:full",        "/xinst:1", dir / "a.buj"};
  EXPECT_EQ(processes.Calls[0].Args, expected_1);
  // The second child carries instance 2 just before its task path.
  EXPECT_EQ(processes.Calls[1].Args[processes.Calls[1].Args.size() - 2], "/xinst:2");
  EXPECT_EQ(processes.Calls[1].Args.back(), dir / "b.buj");
}

TEST_F(CommandJobsTest, ParallelOutcomes) {
  struct Case {
    FakeOutcome b;
    int expected;
  };
  FakeOutcome killed;
  killed.Signal = 9;
  FakeOutcome not_started;
  not_started.StartError = 2;
  FakeOutcome odd;
  odd.ExitCode = 77;
  // A default outcome gives 0; a signal, a start failure and an unknown exit code each count as
  // state 5.
  const Case cases[] = {{{}, 0}, {killed, 5}, {not_started, 5}, {odd, 5}};
  for (const Case& c : cases) {
    // The lambda captures the case by reference, so each pass answers b.buj with that case's
    // outcome.
    FakeProcessRunner processes([&](const ProcessSpec& spec) {
      return spec.Args.back().ends_with("b.buj") ? c.b : FakeOutcome{};
    });
    ScopedProcessRunner scoped(processes);
    EXPECT_EQ(Run({"/force", "/parallel", "a", "b"}), c.expected);
  }
  // A missing task is not started but counts.
  FakeProcessRunner processes;
  ScopedProcessRunner scoped(processes);
  // The missing task gives state 1, which beats the 0 of a, and only a is started as a child.
  EXPECT_EQ(Run({"/force", "/parallel", "a", "missing"}), 1);
  EXPECT_EQ(processes.Calls.size(), 1u);
}

TEST_F(CommandJobsTest, SequentialRuns) {
  FakeProcessRunner processes;
  ScopedProcessRunner scoped(processes);
  // One task with /parallel runs in this process.
  EXPECT_EQ(Run({"/force", "/parallel", "a"}), 0);
  // A single task spawns no child even with /parallel.
  EXPECT_TRUE(processes.Calls.empty());
  ASSERT_EQ(runner.Runs.size(), 1u);
  EXPECT_EQ(runner.Runs[0].second, dir / "a.buj");

  // The worst state of a sequence wins, whatever comes after it.
  runner.Runs.clear();
  runner.States = {{"a.buj", 3}, {"b.buj", 0}};
  // Task names are accepted with and without .buj and as full paths; state 3 of the first task
  // outlasts the 0 of b and the default 0 of c d.
  EXPECT_EQ(Run({"/force", "a.buj", "b", dir / "c d.buj"}), 3);
  EXPECT_EQ(runner.Runs.size(), 3u);

  // force without a task runs every active own schedule.
  runner.Runs.clear();
  runner.States.clear();
  // Only slot 2 gets an active schedule; slot 5 has a path but the default process setting, which
  // leaves it inactive.
  settings.AutoTasks[2].TaskPath = dir / "b.buj";
  settings.AutoTasks[2].BuProcess = asDaily;
  settings.AutoTasks[5].TaskPath = dir / "a.buj";  // inactive
  EXPECT_EQ(Run({"/force"}), 0);
  ASSERT_EQ(runner.Runs.size(), 1u);
  // The runner receives the schedule number one above the slot index.
  EXPECT_EQ(runner.Runs[0].first, 3);
  EXPECT_EQ(runner.Runs[0].second, dir / "b.buj");

  // A command-line error runs nothing.
  runner.Runs.clear();
  // An empty /end: value is a parse error; the run returns 6 before touching tasks or power.
  EXPECT_EQ(Run({"/force", "/end:", "a"}), 6);
  EXPECT_TRUE(runner.Runs.empty());
  EXPECT_TRUE(power.Calls.empty());
}

TEST_F(CommandJobsTest, EndActions) {
  struct Case {
    std::vector<std::string> args;
    int state;
    std::vector<std::string> calls;
  };
  // Each case runs a.buj with the given state. /erractions:16 suppresses the action after state 4
  // while 8 does not, and 31 still allows it after state 5; hybrid powers off where the fake
  // cannot hibernate; lockdown locks and then powers off; standby suspends without force;
  // /noaction or no /end asks for nothing.
  const Case cases[] = {
      {{"/force", "/end:shutdown", "a"}, 0, {"perform poweroff force"}},
      {{"/force", "/end:shutdown", "/erractions:16", "a"}, 4, {}},
      {{"/force", "/end:shutdown", "/erractions:31", "a"}, 5, {"perform poweroff force"}},
      {{"/force", "/end:shutdown", "/erractions:8", "a"}, 4, {"perform poweroff force"}},
      {{"/force", "/end:restart", "a"}, 0, {"perform reboot force"}},
      // A restart or hybrid shutdown respects erractions like the others.
      {{"/force", "/end:restart", "/erractions:16", "a"}, 4, {}},
      {{"/force", "/end:hybrid", "/erractions:4", "a"}, 3, {}},
      {{"/force", "/end:hybrid", "a"}, 4, {"perform poweroff force"}},
      {{"/force", "/end:logoff", "a"}, 0, {"perform logoff force"}},
      {{"/force", "/end:standby", "a"}, 0, {"perform suspend"}},
      {{"/force", "/end:lockdown", "a"}, 0, {"perform lock", "perform poweroff force"}},
      {{"/force", "/end:shutdown", "/noaction", "a"}, 0, {}},
      {{"/force", "/end:idleoff", "a"}, 0, {}},
      {{"/force", "a"}, 4, {}},
  };
  FakeProcessRunner processes;
  ScopedProcessRunner scoped(processes);
  // Sessions that cannot be counted: idle-off does not shut down.
  FakeSystemServices sys;
  sys.SessionsResult = 50;
  ScopedSystemServices scoped_sys(sys);
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace + "state " + std::to_string(c.state));
    power.Calls.clear();
    runner.States = {{"a.buj", c.state}};
    // In every case the run returns the task's state unchanged, whatever end action follows.
    EXPECT_EQ(Run(c.args), c.state);
    EXPECT_EQ(power.Calls, c.calls);
  }
  // An end action without force runs the backups too.
  power.Calls.clear();
  runner.States.clear();
  runner.Runs.clear();
  EXPECT_EQ(Run({"/end:shutdown", "a"}), 0);
  EXPECT_EQ(runner.Runs.size(), 1u);
  EXPECT_EQ(power.Calls, (std::vector<std::string>{"perform poweroff force"}));
}

// Idle-off shuts down only when no other session is open; hybrid sleeps
// where it can.
TEST_F(CommandJobsTest, IdleOffAndHybridLikeTheWindow) {
  FakeProcessRunner processes;
  ScopedProcessRunner scoped(processes);
  FakeSystemServices sys;
  // The own session id matches the only listed session, an active local user session, so no other
  // session is open and idle-off powers off.
  sys.SessionId = "2";
  LoginSession own;
  own.Id = "2";
  own.Class = "user";
  own.State = "active";
  sys.Sessions = {own};
  ScopedSystemServices scoped_sys(sys);
  runner.States = {{"a.buj", 0}};
  EXPECT_EQ(Run({"/force", "/end:idleoff", "a"}), 0);
  EXPECT_EQ(power.Calls, (std::vector<std::string>{"perform poweroff force"}));
  // Hybrid sleep where the machine can hibernate (else a power off, above).
  power.Calls.clear();
  // With both capabilities set, hybrid becomes a real hybrid sleep.
  power.Caps = {true, true};
  EXPECT_EQ(Run({"/force", "/end:hybrid", "a"}), 0);
  EXPECT_EQ(power.Calls, (std::vector<std::string>{"perform hybrid-sleep force"}));
  power.Caps = {true, false};
  power.Calls.clear();
  LoginSession other = own;
  other.Id = "7";
  other.Remote = true;
  // A remote session under another id counts as another open session, so idle-off now leaves the
  // machine on.
  sys.Sessions.push_back(other);
  EXPECT_EQ(Run({"/force", "/end:idleoff", "a"}), 0);
  EXPECT_TRUE(power.Calls.empty());
}

TEST_F(CommandJobsTest, CatchUpOfAnInterruptedBackup) {
  const std::string task = dir / "a.buj";
  // The lock file in the settings folder holds the interrupted task path as UTF-16LE; /auto asks
  // to catch it up and, with the default yes, runs it.
  test::WriteFile(dir.path() / "SvMain.lock", Utf8ToUtf16Le(task));
  runner.States = {{"a.buj", 4}};
  EXPECT_EQ(Run({"/auto"}), 4);
  ASSERT_EQ(runner.Runs.size(), 1u);
  EXPECT_EQ(runner.Runs[0].second, task);
  // The run consumes the lock file and returns the caught-up task's state.
  EXPECT_FALSE(LockFileExists(ctx.SettingsDir));

  // Declined: nothing runs, the file is gone all the same.
  runner.Runs.clear();
  test::WriteFile(dir.path() / "SvMain.lock", Utf8ToUtf16Le(task));
  prompts.Answer = false;
  EXPECT_EQ(Run({"/auto"}), 0);
  EXPECT_TRUE(runner.Runs.empty());

  // The task of an active own schedule is left to the schedule.
  prompts.Answer = true;
  // Slot 0 schedules the same task daily, so the catch-up does not run it.
  settings.AutoTasks[0].TaskPath = task;
  settings.AutoTasks[0].BuProcess = asDaily;
  test::WriteFile(dir.path() / "SvMain.lock", Utf8ToUtf16Le(task));
  EXPECT_EQ(Run({"/auto"}), 0);
  EXPECT_TRUE(runner.Runs.empty());

  // Nothing interrupted: nothing to do.
  EXPECT_EQ(Run({"/auto"}), 0);
  EXPECT_TRUE(runner.Runs.empty());
}

TEST_F(CommandJobsTest, LastErrorNoticeComesFirst) {
  // A stored last error is reported before anything else and reset to 0; this run also runs
  // nothing for the locked task.
  settings.LastError = 304;
  test::WriteFile(dir.path() / "SvMain.lock", Utf8ToUtf16Le(dir / "a.buj"));
  EXPECT_EQ(Run({"/auto"}), 0);
  EXPECT_TRUE(runner.Runs.empty());
  ASSERT_FALSE(prompts.Lines.empty());
  EXPECT_NE(prompts.Lines[0].find("Automatic backup 3: Errors during backup!"), std::string::npos);
  EXPECT_EQ(settings.LastError, 0);
}

TEST_F(CommandJobsTest, ShowLog) {
  // The log name maps to a .log file in LogDir; the three leading bytes of the file do not reach
  // the viewer, while the CRLF does.
  test::WriteFile(dir.path() / "logs/daily.log", "\xEF\xBB\xBFline 1\r\n");
  settings.LogDir = dir / "logs/";
  EXPECT_EQ(Run({"/showlog", "daily"}), 0);
  EXPECT_EQ(prompts.Shown, "line 1\r\n");
  // A log that does not exist yields 1.
  EXPECT_EQ(Run({"/showlog", "other"}), 1);
}

TEST(ExitStateTest, Texts) {
  EXPECT_EQ(ExitStateText(0), "");
  EXPECT_EQ(ExitStateText(1), "Task not found!");
  EXPECT_EQ(ExitStateText(6), "Invalid task configuration!");
  EXPECT_EQ(ExitStateText(9), "Unexpected error!");
  // WorseExitState keeps the higher of two known states; an out-of-range value such as 130 becomes
  // 5.
  EXPECT_EQ(WorseExitState(4, 1), 4);
  EXPECT_EQ(WorseExitState(0, 130), 5);
}

TEST(ExitStateTest, ChildCodes) {
  const struct {
    uint32_t code;
    int state;
  } cases[] = {{0, kExitOK}, {4, kExitErrors}, {6, kExitInvalidTask}, {7, kExitAborted},
               {128 + 9, kExitAborted}, {kStillActive, kExitAborted}};
  for (const auto& c : cases) EXPECT_EQ(ChildExitState(c.code), c.state) << c.code;
}

}  // namespace
}  // namespace sv

#include "main/startup.h"

namespace sv {
namespace {

TEST(StartupTest, BatchStartsSkipTheInstanceCheck) {
  struct Case {
    std::vector<std::string> args;
    bool skip;
    const char* title;
  };
  // Batch commands get the batch title; /edit, /ini and /portable skip the instance check but keep
  // the plain title; /auto, a bare task or no arguments run the check.
  const Case cases[] = {
      {{"/force", "t"}, true, "Savrin-Batch"},   {{"/sh"}, true, "Savrin-Batch"},
      {{"/directory:/x"}, true, "Savrin-Batch"}, {{"/end:shutdown"}, true, "Savrin-Batch"},
      {{"/edit", "t"}, true, "Savrin"},          {{"/ini:x.ini"}, true, "Savrin"},
      {{"/portable"}, true, "Savrin"},           {{"/auto"}, false, "Savrin"},
      {{"t.buj"}, false, "Savrin"},              {{}, false, "Savrin"},
  };
  for (const Case& c : cases) {
    const int options = ScanStartOptions(c.args).StartOptions;
    EXPECT_EQ(SkipsInstanceCheck(options), c.skip) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(ApplicationTitle(options), c.title);
  }
}

// Reports cancellation as soon as one task has run, so the job must check it between tasks.
class CancellingRunner : public FakeRunner {
 public:
  bool Cancelled() const override { return !Runs.empty(); }
};

TEST(CommandJobsCancelTest, CancelStopsTheList) {
  test::TempDir dir;
  for (const char* t : {"a.buj", "b.buj"}) test::WriteFile(dir.path() / t, "x");
  TCommandLine cl = ParseCommandLine({"/force", dir / "a.buj", dir / "b.buj"}, "");
  TProgramSettings settings;
  // A default context is enough because both tasks are given as full paths.
  TJobContext ctx;
  CancellingRunner runner;
  QuietPrompts prompts;
  TCommandJobs jobs(cl, settings, ctx, runner, prompts);
  // Cancellation ends the list after the first task with state 5.
  EXPECT_EQ(jobs.Run(), 5);
  EXPECT_EQ(runner.Runs.size(), 1u);
}

}  // namespace
}  // namespace sv
