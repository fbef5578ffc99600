#include "main/window_run_tasks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// A stand-in for the program: it records its arguments, marks its start,
// waits for "go" when the task's name begins with "wait", then exits with
// the number the task file holds ("kill" kills itself).
struct FakeProgram {
  test::TempDir dir;
  std::string program = dir / "SvMain";
  FakeProgram() {
    test::WriteFile(program,
                    "#!/bin/sh\n"
                    "d='" + dir.path().string() + "'\n"
                    "for a; do last=\"$a\"; done\n"
                    "echo \"$*\" >> \"$d/calls\"\n"
                    "name=$(basename \"$last\" .buj)\n"
                    "touch \"$d/started-$name\"\n"
                    "case \"$name\" in wait*) i=0; while [ ! -e \"$d/go\" ] && [ $i -lt 6000 ]; do "
                    "sleep 0.01; i=$((i+1)); done;; esac\n"
                    "code=$(cat \"$last\")\n"
                    "[ \"$code\" = kill ] && kill -9 $$\n"
                    "exit $code\n");
    fs::permissions(program, fs::perms(0755));
  }
  std::string Task(const std::string& name, const std::string& code) {
    const std::string file = dir / ("tasks/" + name + ".buj");
    test::WriteFile(file, code);
    return file;
  }
  bool Started(const std::string& name) const { return fs::exists(dir / ("started-" + name)); }
  // Waits (generously) for a child to start.
  bool AwaitStart(const std::string& name) const {
    for (int i = 0; i < 3000 && !Started(name); ++i) usleep(10000);
    return Started(name);
  }
  void Go() { test::WriteFile(dir / "go", ""); }
};

TEST(WindowRunTasks, ChildrenRunSideBySideAndReportTheirStates) {
  FakeProgram p;
  const std::string a = p.Task("waitA", "0"), b = p.Task("waitB", "4");
  TWindowRunTasks runner(p.program, {"/force", "/noaction"});
  runner.SetPaused(true);
  runner.AddTask(a);
  runner.AddTask(b);
  runner.AddTask(a);  // once only
  runner.SetPaused(false);
  // Both wait for each other's release: they can only both start when they
  // run at the same time.
  ASSERT_TRUE(p.AwaitStart("waitA"));
  ASSERT_TRUE(p.AwaitStart("waitB"));
  EXPECT_FALSE(runner.Finished());
  p.Go();
  runner.WaitFinished();
  EXPECT_TRUE(runner.Finished());
  const auto states = runner.States();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].ExitState, 0);
  EXPECT_EQ(states[1].ExitState, 4);
  const std::string calls = test::ReadFile(p.dir / "calls");
  EXPECT_NE(calls.find("/force /noaction /xinst:1 " + a + "\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find("/force /noaction /xinst:2 " + b + "\n"), std::string::npos) << calls;
}

TEST(WindowRunTasks, PausedRunnerStartsNothingAndTasksJoinARunningOne) {
  FakeProgram p;
  const std::string a = p.Task("waitA", "0"), c = p.Task("c", "3");
  std::vector<std::string> ended;
  std::mutex m;
  {
    TWindowRunTasks runner(p.program, {});
    runner.OnChildEnded = [&](const std::string& task, int state) {
      std::lock_guard<std::mutex> lock(m);
      ended.push_back(task.empty() ? "finished" : fs::path(task).stem().string() + "=" +
                                                      std::to_string(state));
    };
    runner.SetPaused(true);
    runner.AddTask(a);
    usleep(300000);
    EXPECT_FALSE(p.Started("waitA"));  // held back while paused
    EXPECT_FALSE(runner.Finished());
    runner.SetPaused(false);
    ASSERT_TRUE(p.AwaitStart("waitA"));
    runner.AddTask(c);  // a later parallel start joins the running runner
    ASSERT_TRUE(p.AwaitStart("c"));
    p.Go();
    runner.WaitFinished();
  }
  // The two children end in either order; the runner's end comes last.
  ASSERT_EQ(ended.size(), 3u);
  EXPECT_EQ(ended.back(), "finished");
  std::sort(ended.begin(), ended.end() - 1);
  EXPECT_EQ(ended, (std::vector<std::string>{"c=3", "waitA=0", "finished"}));
}

TEST(WindowRunTasks, FailedStartsAndKilledChildrenCountAsAborted) {
  FakeProgram p;
  {
    TWindowRunTasks runner(p.dir / "missing-program", {});
    runner.AddTask(p.Task("a", "0"));
    runner.WaitFinished();
    ASSERT_EQ(runner.States().size(), 1u);
    EXPECT_EQ(runner.States()[0].ExitState, 5);
  }
  TWindowRunTasks runner(p.program, {});
  runner.AddTask(p.Task("k", "kill"));
  runner.AddTask(p.Task("odd", "77"));
  runner.WaitFinished();
  EXPECT_EQ(runner.States()[0].ExitState, 5);
  EXPECT_EQ(runner.States()[1].ExitState, 5);
  // A runner whose thread has ended takes a new task with a new thread.
  runner.AddTask(p.Task("late", "2"));
  runner.WaitFinished();
  EXPECT_EQ(runner.States()[2].ExitState, 2);
}

TEST(WindowRunTasks, NothingAddedIsNotRunning) {
  TWindowRunTasks runner("/bin/true", {});
  runner.WaitFinished();  // returns at once
  EXPECT_FALSE(runner.Finished());
  EXPECT_TRUE(runner.States().empty());
}

}  // namespace
}  // namespace sv
