// Child processes: the one place where the suite starts other programs.
// Core code asks ProcessRunner::Current() to start a child and talks to it
// through ChildProcess; tests install a FakeProcessRunner
// (platform/fake_process_runner.h) with a ScopedProcessRunner.
//
// A started child's captured output is read while it runs, so a child that
// writes more than a pipe holds never blocks on its parent. A child killed by
// a signal reports the exit code 128 + signal, as a shell does, so it never
// reads as success.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sv {

// What a child's standard input is connected to.
enum class ChildInput {
  Inherit,  // the parent's standard input
  Null,     // /dev/null: a child that reads gets end-of-file at once
  Data,     // a pipe fed with ProcessSpec::InputData, closed after the last byte
};

// Everything needed to start one child.
struct ProcessSpec {
  // The program: a path, or a bare name looked up on PATH.
  std::string Program;
  // The argument vector the child sees, Args[0] included; empty means
  // { Program }.
  std::vector<std::string> Args;
  // The child's working folder; empty keeps the caller's.
  std::string WorkDir;
  // Standard output into a pipe the parent reads (TakeOutput).
  bool CaptureOutput = false;
  // With CaptureOutput: standard error into the same pipe.
  bool CaptureErrors = false;
  ChildInput Input = ChildInput::Inherit;
  // Written to the child's standard input when Input is ChildInput::Data.
  // Holds credentials at times: the runner does not keep a copy.
  std::string InputData;
  // With ChildInput::Data: InputData is held back until the output read so
  // far contains this text (a prompt) and, with Terminal, until the terminal
  // stopped echoing (a password prompt flushes its terminal when it switches
  // echo off, and would lose input sent earlier).
  std::string InputAfter;
  // The child runs in a session of its own with a new pseudo-terminal as
  // standard input, output and error (su reads passwords from a terminal
  // only). Its output is read from the terminal as from the pipe and its
  // input (ChildInput::Data) written to it; the other input modes and
  // CaptureOutput/CaptureErrors do not apply.
  bool Terminal = false;
};

// The exit code a running child reports, as the suite's callers know it.
constexpr uint32_t kStillActive = 259;

// One started child. Destroying the object closes the parent's ends of the
// pipes but neither waits for nor kills a child that still runs (its exit
// status is collected in the background when it ends).
class ChildProcess {
 public:
  ChildProcess() = default;
  virtual ~ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  virtual int Pid() const = 0;

  // Waits until the child ends or timeout_ms milliseconds have passed (a
  // negative value waits without limit, 0 only looks), reading captured output
  // and feeding standard input meanwhile. True when the child has ended; its
  // output is then read to the end (a grandchild that keeps the pipe open is
  // not waited for).
  virtual bool Wait(int timeout_ms) = 0;

  // 0 and the exit code in *code: kStillActive while the child runs, its exit
  // status when it exited, 128 + the signal number when a signal killed it.
  // A Windows error code when the status could not be read.
  virtual int GetExitCode(uint32_t* code) = 0;

  // The signal that killed the child, 0 when it exited or still runs.
  virtual int TermSignal() const = 0;

  // The captured output read so far; what is returned is removed from the
  // object.
  virtual std::string TakeOutput() = 0;

  // Kills the child (SIGKILL) and waits for its end. 0 or a Windows error
  // code; 0 also when it had already ended.
  virtual int Terminate() = 0;
};

// Starts children. One process-wide instance, replaceable in tests.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Starts the child described by spec. Returns 0 and the child, or a Windows
  // error code: 2 when the program is not found, 267 when WorkDir is not a
  // folder, 5 when it may not be run, others as the system reports them.
  virtual int Start(const ProcessSpec& spec,
                    std::unique_ptr<ChildProcess>* child) = 0;

  // The full path of an executable program found by name (on PATH when the
  // name has no '/'), or empty when there is none.
  virtual std::string FindProgram(const std::string& name) const = 0;

  // The current runner: the real one unless a test installed another.
  static ProcessRunner& Current();
};

// The runner on posix_spawn, pipe2 and pidfd.
class PosixProcessRunner : public ProcessRunner {
 public:
  int Start(const ProcessSpec& spec,
            std::unique_ptr<ChildProcess>* child) override;
  std::string FindProgram(const std::string& name) const override;
};

// Runs argv[0] with argv (standard input from /dev/null, output inherited)
// through the current runner and waits for its end. 0 with the child's exit
// status in `exit_code`, or the runner's error (2 when the program is not
// installed).
int RunToCompletion(const std::vector<std::string>& argv, uint32_t* exit_code);

// As RunToCompletion, with the child's standard output and error captured
// into `output`; through `runner` when given, else the current runner.
int RunAndCapture(const std::vector<std::string>& argv, std::string* output, uint32_t* exit_code,
                  ProcessRunner* runner = nullptr);

// Installs `runner` as the current runner for the lifetime of this object.
// Tests only.
class ScopedProcessRunner {
 public:
  explicit ScopedProcessRunner(ProcessRunner& runner);
  ~ScopedProcessRunner();
  ScopedProcessRunner(const ScopedProcessRunner&) = delete;
  ScopedProcessRunner& operator=(const ScopedProcessRunner&) = delete;

 private:
  ProcessRunner* previous_;
};

}  // namespace sv
