/*
 * Tests PosixProcessRunner and the ChildProcess it starts. A ProcessSpec names the program,
 * arguments, working folder and input, and says whether output, errors or a terminal are used. The
 * child is then waited on with a timeout in milliseconds, where -1 waits without limit, then
 * queried for its exit code and signal and drained of output. ScopedProcessRunner swaps a
 * FakeProcessRunner in as ProcessRunner::Current() for its scope.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/fake_process_runner.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Runs the script through /bin/sh -c with standard output captured and input tied to the null
// device.
ProcessSpec Shell(const std::string& script) {
  ProcessSpec spec;
  spec.Program = "/bin/sh";
  spec.Args = {"sh", "-c", script};
  spec.CaptureOutput = true;
  spec.Input = ChildInput::Null;
  return spec;
}

std::unique_ptr<ChildProcess> StartOk(const ProcessSpec& spec) {
  std::unique_ptr<ChildProcess> child;
  PosixProcessRunner runner;
  EXPECT_EQ(runner.Start(spec, &child), 0);
  return child;
}

struct ExitCase {
  const char* script;
  uint32_t code;
  int signal;
};

TEST(ProcessTest, ExitCodesAndSignals) {
  // A normal exit gives its code and signal 0, while a signal death gives 128 plus the signal
  // number, and TermSignal names the signal.
  const ExitCase cases[] = {
      {"exit 0", 0, 0},
      {"exit 3", 3, 0},
      {"exit 255", 255, 0},
      {"kill -SEGV $$", 128 + SIGSEGV, SIGSEGV},
      {"kill -KILL $$", 128 + SIGKILL, SIGKILL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto child = StartOk(Shell(c.script));
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->Wait(-1));
    uint32_t code = 12345;
    EXPECT_EQ(child->GetExitCode(&code), 0);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(child->TermSignal(), c.signal);
  }
}

TEST(ProcessTest, OneMebibyteOfOutputIsReadWhileTheChildRuns) {
  // Far more than a pipe holds: the child would block forever if the parent
  // read only after its end.
  auto child = StartOk(Shell("head -c 1048576 /dev/zero | tr '\\0' x; echo; echo done >&2"));
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->Wait(60000));
  const std::string out = child->TakeOutput();
  // The count is 1048576 x's plus the newline from echo; the stderr line is absent since
  // CaptureErrors is off.
  ASSERT_EQ(out.size(), 1048577u);
  EXPECT_EQ(out.find_first_not_of('x'), 1048576u);
  uint32_t code = 1;
  EXPECT_EQ(child->GetExitCode(&code), 0);
  EXPECT_EQ(code, 0u);
}

TEST(ProcessTest, StandardErrorJoinsTheOutputOnlyWhenAsked) {
  for (bool errors : {false, true}) {
    ProcessSpec spec = Shell("echo out; echo err >&2");
    // With CaptureErrors set, standard error lands in the same output, after standard output's
    // line.
    spec.CaptureErrors = errors;
    auto child = StartOk(spec);
    ASSERT_TRUE(child->Wait(-1));
    EXPECT_EQ(child->TakeOutput(), errors ? "out\nerr\n" : "out\n");
  }
}

TEST(ProcessTest, TimeOutLeavesTheChildRunningUntilTerminated) {
  auto child = StartOk(Shell("echo started; exec sleep 30"));
  ASSERT_TRUE(child);
  // Wait returns false after 200 ms, and the exit code reads kStillActive while the child runs.
  // Terminate kills it, giving 128 + SIGKILL, and output written earlier is kept.
  EXPECT_FALSE(child->Wait(200));
  uint32_t code = 0;
  EXPECT_EQ(child->GetExitCode(&code), 0);
  EXPECT_EQ(code, kStillActive);
  EXPECT_EQ(child->Terminate(), 0);
  EXPECT_TRUE(child->Wait(0));
  EXPECT_EQ(child->GetExitCode(&code), 0);
  EXPECT_EQ(code, 128u + SIGKILL);
  EXPECT_EQ(child->TakeOutput(), "started\n");
}

TEST(ProcessTest, InputDataReachesTheChild) {
  ProcessSpec spec = Shell("read user; read pass; echo \"$user/$pass\"");
  spec.Input = ChildInput::Data;
  spec.InputData = "bob\nsecret\n";
  auto child = StartOk(spec);
  ASSERT_TRUE(child->Wait(-1));
  EXPECT_EQ(child->TakeOutput(), "bob/secret\n");
}

TEST(ProcessTest, InputTheChildDoesNotReadDoesNotHurt) {
  ProcessSpec spec = Shell("exec 0<&-; echo ok");
  spec.Input = ChildInput::Data;
  // The child closes its input at once, so this 1 MiB of input must neither block nor fail the
  // run.
  spec.InputData = std::string(1 << 20, 'y');  // more than the pipe holds
  auto child = StartOk(spec);
  ASSERT_TRUE(child->Wait(-1));
  EXPECT_EQ(child->TakeOutput(), "ok\n");
}

TEST(ProcessTest, InputWaitsForThePrompt) {
  ProcessSpec spec = Shell("printf 'ask: '; read x; echo \"x=$x\"");
  spec.Input = ChildInput::Data;
  spec.InputData = "value\n";
  // InputAfter holds the data back until the output contains this text, which the script prints
  // before reading.
  spec.InputAfter = "ask:";
  auto child = StartOk(spec);
  ASSERT_TRUE(child->Wait(10000));
  EXPECT_EQ(child->TakeOutput(), "ask: x=value\n");
}

TEST(ProcessTest, PasswordsGoToATerminalWhenItStopsEchoing) {
  ProcessSpec spec = Shell(
      "printf 'Password: '; sleep 0.2; stty -echo; read pw; stty echo; echo; "
      "echo \"got:$pw\"; tty >/dev/null && echo on-a-terminal");
  spec.Terminal = true;
  spec.Input = ChildInput::Data;
  spec.InputData = "s3cret\n";
  spec.InputAfter = ":";
  // The password must never appear echoed: its first occurrence is the one after got:, so it
  // cannot be sent during the 0.2 s before stty -echo, even though ":" shows up earlier.
  auto child = StartOk(spec);
  ASSERT_TRUE(child->Wait(10000));
  const std::string out = child->TakeOutput();
  EXPECT_NE(out.find("got:s3cret"), std::string::npos) << out;
  EXPECT_EQ(out.find("s3cret"), out.find("got:s3cret") + 4) << out;  // never echoed
  EXPECT_NE(out.find("on-a-terminal"), std::string::npos) << out;
  uint32_t code = 1;
  EXPECT_EQ(child->GetExitCode(&code), 0);
  EXPECT_EQ(code, 0u);
}

TEST(ProcessTest, WorkDirAndStartFailures) {
  test::TempDir dir;
  ProcessSpec spec = Shell("pwd");
  spec.WorkDir = dir.path().string();
  auto child = StartOk(spec);
  ASSERT_TRUE(child->Wait(-1));
  EXPECT_EQ(child->TakeOutput(), dir.path().string() + "\n");

  PosixProcessRunner runner;
  std::unique_ptr<ChildProcess> none;
  spec.WorkDir = dir / "missing";
  // A missing working folder gives ERROR_DIRECTORY and no child.
  EXPECT_EQ(runner.Start(spec, &none), ERROR_DIRECTORY);
  EXPECT_FALSE(none);

  ProcessSpec missing;
  missing.Program = "savrin-no-such-program-xyz";
  // A name not found on PATH and an absolute path to nothing both give ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(runner.Start(missing, &none), ERROR_FILE_NOT_FOUND);
  missing.Program = dir / "nothing-here";
  EXPECT_EQ(runner.Start(missing, &none), ERROR_FILE_NOT_FOUND);
}

TEST(ProcessTest, FindProgram) {
  PosixProcessRunner runner;
  EXPECT_EQ(runner.FindProgram("sh").empty(), false);
  EXPECT_EQ(runner.FindProgram("/bin/sh"), "/bin/sh");
  EXPECT_EQ(runner.FindProgram("savrin-no-such-program-xyz"), "");
  // FindProgram returns an executable absolute path unchanged, and an empty string for a missing
  // or non-executable program.
  EXPECT_EQ(runner.FindProgram("/etc/passwd"), "");  // not executable
}

TEST(ProcessTest, ScopedRunnerReplacesTheCurrentOne) {
  ProcessRunner* real = &ProcessRunner::Current();
  {
    FakeProcessRunner fake([](const ProcessSpec&) {
      FakeOutcome o;
      o.ExitCode = 7;
      o.Output = "fake";
      return o;
    });
    ScopedProcessRunner scope(fake);
    EXPECT_EQ(&ProcessRunner::Current(), &fake);
    std::unique_ptr<ChildProcess> child;
    // The fake starts nothing: it records the spec and returns a child carrying the handler's exit
    // code and output.
    ASSERT_EQ(ProcessRunner::Current().Start(Shell("exit 0"), &child), 0);
    uint32_t code = 0;
    EXPECT_EQ(child->GetExitCode(&code), 0);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(child->TakeOutput(), "fake");
    ASSERT_EQ(fake.Calls.size(), 1u);
    EXPECT_EQ(fake.Calls[0].Args[2], "exit 0");
  }
  EXPECT_EQ(&ProcessRunner::Current(), real);
}

}  // namespace
}  // namespace sv
