/*
 * Tests the process-running layer: ExecuteConsole, ExecuteProcess, StartProcess and
 * WaitForProcess, starts under another logon or with elevation, ShellExecuteAndWait, command-line
 * splitting and code-page decoding. Real /bin/sh commands check result words, output capture,
 * time-outs and cancellation. FakeProcessRunner, installed by ScopedProcessRunner, records the
 * ProcessSpec built for tools such as pkexec, runuser and xdg-open without running them. Shown
 * output goes to a RecordingViewer, and cancellation comes through a custom MessagePump; each is
 * installed by a scoped object for the length of the calls.
 */
#include "foundation/win_execute.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/process_messages.h"
#include "platform/fake_process_runner.h"
#include "platform/system_services.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Records what the execute functions would display, so the tests can check whether output reached
// the viewer and with which title and delay.
class RecordingViewer : public OutputViewer {
 public:
  void ShowText(const std::string& title, const std::string& text, int delay) override {
    Shown.push_back({title, text, delay});
  }
  void ShowError(const std::string& title, const std::string& message) override {
    Errors.push_back(title + "|" + message);
  }
  struct Item {
    std::string title, text;
    int delay;
  };
  std::vector<Item> Shown;
  std::vector<std::string> Errors;
};

// A shell command and the result word that ExecuteConsole or WaitForProcess should return for it.
struct ResultCase {
  const char* command;
  int result;
};

TEST(WinExecuteTest, ResultWordsOfConsolePrograms) {
  // A nonzero exit status n is expected as 0x20000000 | n, a death by signal as 128 plus the
  // signal number in the same word, and a missing command as 127, the shell's not-found status;
  // exit 0 stays a plain 0.
  const ResultCase cases[] = {
      {"exit 0", 0},
      {"exit 3", 0x20000003},
      {"cmd.exe /c exit 5", 0x20000005},
      {"kill -SEGV $$", static_cast<int>(0x20000000u | (128 + SIGSEGV))},
      {"kill -KILL $$", static_cast<int>(0x20000000u | (128 + SIGKILL))},
      {"savrin-no-such-program-xyz 2>/dev/null", 0x20000000 | 127},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The vector starts non-empty to show that ExecuteConsole clears it even when the command
    // prints nothing.
    std::vector<std::string> lines{"old"};
    EXPECT_EQ(ExecuteConsole(c.command, "", kExecCapture, &lines, false, 0), c.result);
    EXPECT_TRUE(lines.empty());
  }
}

TEST(WinExecuteTest, OutputGoesToTheReceiverOrTheViewer) {
  RecordingViewer viewer;
  ScopedOutputViewer scope(viewer);
  std::vector<std::string> lines{"old"};
  // With kExecStdErr the stderr text joins the captured lines, and \r\n endings are cut like \n.
  EXPECT_EQ(ExecuteConsole("printf 'one\\r\\ntwo\\nthree\\n'; echo err >&2", "",
                           kExecCapture | kExecStdErr | kExecShowOutput, &lines, false, 0),
            0);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "err"}));
  EXPECT_TRUE(viewer.Shown.empty());  // a Receiver takes the output instead

  // With no receiver, kExecShowOutput sends the captured text, raw and with its newline, to the
  // viewer under the program name with delay 0.
  EXPECT_EQ(ExecuteProcess("/bin/sh", "sh -c \"echo shown\"", "", 850, nullptr, false, 0,
                           kExecCapture | kExecShowOutput),
            0);
  ASSERT_EQ(viewer.Shown.size(), 1u);
  EXPECT_EQ(viewer.Shown[0].title, "/bin/sh");
  EXPECT_EQ(viewer.Shown[0].text, "shown\n");
  EXPECT_EQ(viewer.Shown[0].delay, 0);

  // Nothing is shown for an empty output or without the flag.
  EXPECT_EQ(ExecuteConsole("true", "", kExecCapture | kExecShowOutput, nullptr, false, 0), 0);
  EXPECT_EQ(ExecuteConsole("echo x", "", kExecCapture, nullptr, false, 0), 0);
  EXPECT_EQ(viewer.Shown.size(), 1u);
}

TEST(WinExecuteTest, OneMebibyteOfOutputDoesNotHang) {
  std::vector<std::string> lines;
  // 16384 lines of 63 x's plus a newline is 64 bytes each, 1 MiB in all and far beyond a usual
  // pipe buffer, so the output has to be drained while the child runs or both sides would block.
  EXPECT_EQ(ExecuteConsole("i=0; while [ $i -lt 16384 ]; do "
                           "echo 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'; "
                           "i=$((i+1)); done",
                           "", kExecCapture, &lines, false, 0),
            0);
  ASSERT_EQ(lines.size(), 16384u);
  EXPECT_EQ(lines.back(), std::string(63, 'x'));
}

TEST(WinExecuteTest, TimeOutGives258AndDropsTheOutput) {
  std::vector<std::string> lines{"old"};
  // After 300 ms kWaitTimeout is returned, and the early line that was already captured is
  // discarded.
  EXPECT_EQ(ExecuteConsole("echo early; exec sleep 3 >/dev/null 2>&1", "", kExecCapture, &lines,
                           false, 300),
            kWaitTimeout);
  EXPECT_TRUE(lines.empty());

  // With AlwaysExitCode the still running program reports 259.
  EXPECT_EQ(ExecuteConsole("echo early; exec sleep 3 >/dev/null 2>&1", "", kExecCapture, &lines,
                           true, 300),
            static_cast<int>(0x20000000u | 259u));

  // Own console: terminated after the wait, so it is gone afterwards.
  EXPECT_EQ(ExecuteConsole("exec sleep 30", "", kExecCapture | kExecOwnConsole, nullptr, false,
                           200),
            kWaitTimeout);
}

TEST(WinExecuteTest, CancelEndsAnUntimedWait) {
  test::TempDir dir;
  const std::string marker = dir / "started";
  {
    // The cancel comes through the message pump, as a Cancel button's click
    // would: the wait must keep pumping until the program has started.
    class CancellingPump : public MessagePump {
     public:
      explicit CancellingPump(std::string marker) : marker_(std::move(marker)) {}
      void ProcessMessages() override {
        ++calls;
        // CancelExecute is called only once the child has created the marker, so the cancel cannot
        // come before the program runs.
        if (std::filesystem::exists(marker_)) CancelExecute();
      }
      int calls = 0;

     private:
      std::string marker_;
    } pump(marker);
    ScopedMessagePump pump_scope(pump);
    const int result = ExecuteConsole("touch started; exec sleep 3 >/dev/null 2>&1", dir.path(),
                                      kExecCapture, nullptr, false, 0);
    // A cancelled wait reports the same value as a time-out.
    EXPECT_EQ(result, kWaitTimeout);
    // The untimed wait must have called the pump at least once.
    EXPECT_GT(pump.calls, 0);
  }
  // The flag does not outlive the call (the cancelling pump is gone here).
  EXPECT_EQ(ExecuteConsole("exit 0", "", kExecCapture, nullptr, false, 0), 0);
}

TEST(WinExecuteTest, WaitForProcessKeepsTheHandleOnTimeOut) {
  // The caller holds the handle; WaitForProcess empties it only once the program has ended.
  TProcessHandle handle = StartProcess("exec sleep 1", "");
  ASSERT_TRUE(handle);
  // A 100 ms wait on a 1 s sleep times out, and the handle stays usable for another wait.
  EXPECT_EQ(WaitForProcess(handle, 100, false), kWaitTimeout);
  ASSERT_TRUE(handle);
  // A wait of 0 has no limit: it returns when the sleep ends and empties the handle.
  EXPECT_EQ(WaitForProcess(handle, 0, false), 0);
  EXPECT_FALSE(handle);
  // Waiting on the emptied handle gives ERROR_INVALID_HANDLE.
  EXPECT_EQ(WaitForProcess(handle, 0, false), ERROR_INVALID_HANDLE);

  const ResultCase cases[] = {
      {"exit 1", 0x20000001},
      {"kill -TERM $$", static_cast<int>(0x20000000u | (128 + SIGTERM))},
  };
  for (const auto& c : cases) {
    TProcessHandle h = StartProcess(c.command, "");
    EXPECT_EQ(WaitForProcess(h, 10000, false), c.result) << c.command;
    EXPECT_FALSE(h);
  }
}

TEST(WinExecuteTest, StartProcessRaisesOnFailure) {
  test::TempDir dir;
  try {
    // A missing working folder makes StartProcess throw EProcessError with ERROR_DIRECTORY and a
    // non-empty message.
    StartProcess("true", dir / "missing");
    FAIL() << "no exception";
  } catch (const EProcessError& e) {
    EXPECT_EQ(e.ErrorCode, ERROR_DIRECTORY);
    EXPECT_FALSE(std::string(e.what()).empty());
  }
}

// Puts a folder in front of PATH for one test.
class ScopedPathPrefix {
 public:
  // Saves PATH and puts dir in front of it; if PATH was unset, /usr/bin:/bin follows dir so that
  // ordinary tools still resolve.
  explicit ScopedPathPrefix(const std::string& dir) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("PATH", (dir + ":" + (had_ ? old_ : std::string("/usr/bin:/bin"))).c_str(), 1);
  }
  // Restores PATH exactly as it was found, unsetting it if it was absent, so later tests see the
  // original value.
  ~ScopedPathPrefix() {
    if (had_) {
      ::setenv("PATH", old_.c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(WinExecuteTest, StartProcessWithLogonTypesThePasswordIntoSu) {
  test::TempDir dir;
  // A stand-in for su: asks on its terminal with echo off, as PAM does, and
  // runs the command (su -l USER -c COMMAND) for the right password only.
  test::WriteFile(dir / "bin/su",
                  "#!/bin/sh\n"
                  "[ \"$1 $2 $3\" = '-l bob -c' ] || exit 9\n"
                  "printf 'Password: '\n"
                  "sleep 0.1; stty -echo; read pw; stty echo; echo\n"
                  "[ \"$pw\" = 'right pw' ] || { echo 'su: Authentication failure'; exit 1; }\n"
                  "tty >/dev/null || exit 8\n"
                  "exec /bin/sh -c \"$4\"\n");
  ::chmod((dir / "bin/su").c_str(), 0755);
  // The script under dir/bin is now the first su found on PATH for the rest of the test.
  ScopedPathPrefix path(dir / "bin");
  FakeSystemServices user;
  // A user who is not an admin is expected to go through su and type the password at its prompt.
  user.Admin = false;
  ScopedSystemServices scope(user);
  test::WriteFile(dir / "work dir/keep", "");

  // The script checks the -l bob -c arguments, reads the password with echo off, requires a
  // terminal and then runs the command; the working folder's name has a space, to check quoting.
  TProcessHandle handle =
      StartProcessWithLogon("bob", "", "right pw", "pwd > where; exit 6", dir / "work dir");
  ASSERT_TRUE(handle);
  // exit 6 comes back as 0x20000006, and the file where holds the working folder, which shows the
  // change of folder took place.
  EXPECT_EQ(WaitForProcess(handle, 10000, false), 0x20000006);
  EXPECT_EQ(test::ReadFile(dir / "work dir/where"), dir / "work dir" + "\n");

  try {
    StartProcessWithLogon("bob", "", "wrong", "touch never", dir.path());
    FAIL() << "no exception";
  } catch (const EProcessError& e) {
    // A refused password raises ERROR_LOGON_FAILURE, and the message carries the code in
    // hexadecimal.
    EXPECT_EQ(e.ErrorCode, ERROR_LOGON_FAILURE);
    EXPECT_NE(std::string(e.what()).find("(0x0000052E)"), std::string::npos) << e.what();
  }
  // After a failed logon the command must not have run.
  EXPECT_FALSE(std::filesystem::exists(dir / "never"));
}

TEST(WinExecuteTest, StartProcessWithLogonAsRootUsesRunuser) {
  // Every call answers with the done marker, and runuser calls also hang, so the handle stays
  // alive like a running program.
  FakeProcessRunner runner([](const ProcessSpec& spec) {
    FakeOutcome o;
    o.Output = "SAVRIN-LOGON-DONE\n";
    o.Hangs = spec.Args[0] == "runuser";
    return o;
  });
  ScopedProcessRunner scope(runner);
  FakeSystemServices root;
  // An admin needs no password, and runuser is expected in place of su.
  root.Admin = true;
  ScopedSystemServices system_scope(root);
  TProcessHandle handle = StartProcessWithLogon("bob", "", "", "echo 'it''s'", "/srv/x");
  ASSERT_TRUE(handle);
  ASSERT_EQ(runner.Calls.size(), 1u);
  EXPECT_EQ(runner.Calls[0].Program, "/usr/bin/runuser");
  // The command prints the marker, changes to the folder (exiting 1 if that fails), then execs sh
  // -c with the user's command in single quotes, where each inner quote is closed, escaped and
  // reopened.
  EXPECT_EQ(runner.Calls[0].Args,
            (std::vector<std::string>{"runuser", "-l", "bob", "-c",
                                      "echo SAVRIN-LOGON-DONE; cd -- '/srv/x' || exit 1; "
                                      "exec /bin/sh -c 'echo '\\''it'\\'''\\''s'\\'''"}));
  // Ends the hanging fake process before the next case.
  handle->Terminate();

  // With no programs available, the logon start throws ERROR_NOT_SUPPORTED.
  runner.SetPrograms({});
  try {
    StartProcessWithLogon("bob", "", "", "true", "");
    FAIL() << "no exception";
  } catch (const EProcessError& e) {
    EXPECT_EQ(e.ErrorCode, ERROR_NOT_SUPPORTED);
  }
}

TEST(WinExecuteTest, CodePageToString) {
  struct Case {
    std::string bytes;
    int cp;
    std::string text;
  } cases[] = {
      {"", 850, ""},
      {"\x81", 850, "\xC3\xBC"},                // ü
      {"Gr\x81\xE1 \xE2", 850, "Gr\xC3\xBC\xC3\x9F \xC3\x94"},
      {"\xC9", 437, "\xE2\x95\x94"},            // box drawing
      {"\x80", 1252, "\xE2\x82\xAC"},           // €
      {"\xE9", 28591, "\xC3\xA9"},
      {"caf\xC3\xA9", 850, "caf\xC3\xA9"},      // UTF-8 stays UTF-8
  };
  // Valid UTF-8 input comes back unchanged whatever the code page; any other bytes are decoded
  // with the given page.
  for (const auto& c : cases) EXPECT_EQ(CodePageToString(c.bytes, c.cp), c.text) << c.cp;
}

TEST(WinExecuteTest, SplitCommandLine) {
  // The words, and the words as written (KeepQuotes).
  struct Case {
    const char* line;
    std::vector<std::string> words, written;
  } cases[] = {
      {"", {}, {}},
      {"  a  b\tc ", {"a", "b", "c"}, {"a", "b", "c"}},
      {"\"/opt/my prog/run\" -x", {"/opt/my prog/run", "-x"}, {"\"/opt/my prog/run\"", "-x"}},
      {"say \"a \"\"quoted\"\" word\"", {"say", "a \"quoted\" word"}, {"say", "\"a \"\"quoted\"\" word\""}},
      {"C:\\Tools\\x.exe a\\b", {"C:\\Tools\\x.exe", "a\\b"}, {"C:\\Tools\\x.exe", "a\\b"}},
      {"\"/t/one.buj\"\t\"/t/two words.buj\" /f",
       {"/t/one.buj", "/t/two words.buj", "/f"},
       {"\"/t/one.buj\"", "\"/t/two words.buj\"", "/f"}},
      {"x\"y z\"w tail", {"xy zw", "tail"}, {"x\"y z\"w", "tail"}},
  };
  // Words split at spaces and tabs; inside quotes a doubled quote is one literal quote,
  // backslashes are kept, and quoted parts in the middle of a word join it. With KeepQuotes each
  // word comes back as written, quotes included.
  for (const auto& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
    EXPECT_EQ(SplitCommandLine(c.line, true), c.written) << c.line;
  }
}

TEST(WinExecuteTest, InterpretersBecomeTheShell) {
  FakeProcessRunner runner;
  // Only sh is reported as installed, so every interpreter line here must map to /bin/sh -c.
  runner.SetPrograms({"sh"});
  ScopedProcessRunner scope(runner);
  struct Case {
    const char* line;
    std::string script;
  } cases[] = {
      {"echo hi > out.txt", "echo hi > out.txt"},
      {"cmd.exe /c echo hi", "echo hi"},
      {"CMD /Q /C dir  /b", "dir  /b"},
      {"C:\\Windows\\System32\\cmd.exe /c \"x y\"", "\"x y\""},
      {"cscript //nologo backup.sh", "backup.sh"},
  };
  for (const auto& c : cases) {
    ProcessSpec spec;
    // cmd with /c (or /C after other switches) and cscript with its //nologo switch are stripped,
    // and the rest, spacing included, becomes the script text.
    ASSERT_EQ(CommandLineToSpec("", c.line, &spec), 0) << c.line;
    EXPECT_EQ(spec.Program, "/bin/sh");
    EXPECT_EQ(spec.Args, (std::vector<std::string>{"sh", "-c", c.script})) << c.line;
  }
  ProcessSpec spec;
  // powershell maps to pwsh; when pwsh is missing, building the spec fails with
  // ERROR_FILE_NOT_FOUND, and ExecuteConsole passes that code through.
  EXPECT_EQ(CommandLineToSpec("", "powershell.exe -File x.ps1", &spec), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ExecuteConsole("powershell.exe -File x.ps1", "", kExecCapture, nullptr, false, 0),
            ERROR_FILE_NOT_FOUND);
  // A blank line has no program and gives the same error.
  EXPECT_EQ(CommandLineToSpec("", "   ", &spec), ERROR_FILE_NOT_FOUND);
  runner.SetPrograms({"pwsh"});
  ASSERT_EQ(CommandLineToSpec("", "powershell.exe -File \"my x.ps1\"", &spec), 0);
  EXPECT_EQ(spec.Program, "/usr/bin/pwsh");
  // The powershell arguments are split into words, with quotes removed, and passed to pwsh itself
  // rather than to sh.
  EXPECT_EQ(spec.Args, (std::vector<std::string>{"pwsh", "-File", "my x.ps1"}));
}

TEST(WinExecuteTest, ShellExecuteAndWaitRunsProgramsDirectly) {
  // Programs run directly; the result word follows the same 0x20000000 rule, and a wait that runs
  // out gives kWaitTimeout.
  EXPECT_EQ(ShellExecuteAndWait("/bin/sh", "-c \"exit 4\"", "", false, 0, false), 0x20000004);
  EXPECT_EQ(ShellExecuteAndWait("sh", "-c \"exit 0\"", "", false, 0, false), 0);
  EXPECT_EQ(ShellExecuteAndWait("/bin/sh", "-c \"exec sleep 2\"", "", false, 100, false),
            kWaitTimeout);
  test::TempDir dir;
  // A path that does not exist gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(ShellExecuteAndWait(dir / "missing.pdf", "", "", false, 0, false),
            ERROR_FILE_NOT_FOUND);
}

TEST(WinExecuteTest, ShellExecuteAndWaitElevatesAndOpensThroughTools) {
  test::TempDir dir;
  test::WriteFile(dir / "report.pdf", "%PDF");
  FakeProcessRunner runner([](const ProcessSpec& spec) {
    FakeOutcome o;
    // The fake returns 126 for the program named dismissed and 127 for refused, the codes pkexec
    // uses for a dismissed and for a denied authorisation.
    if (spec.Args.size() > 1 && spec.Args[1] == "/usr/bin/dismissed") o.ExitCode = 126;
    if (spec.Args.size() > 1 && spec.Args[1] == "/usr/bin/refused") o.ExitCode = 127;
    return o;
  });
  runner.SetPrograms({"pkexec", "xdg-open", "tool", "dismissed", "refused"});
  ScopedProcessRunner scope(runner);

  // With elevation the program is resolved to its full path and passed to pkexec, the parameter
  // string split into words, and run in the given folder.
  EXPECT_EQ(ShellExecuteAndWait("tool", "-a \"b c\"", "/tmp", false, 0, true), 0);
  ASSERT_EQ(runner.Calls.size(), 1u);
  EXPECT_EQ(runner.Calls[0].Program, "/usr/bin/pkexec");
  EXPECT_EQ(runner.Calls[0].Args,
            (std::vector<std::string>{"pkexec", "/usr/bin/tool", "-a", "b c"}));
  EXPECT_EQ(runner.Calls[0].WorkDir, "/tmp");
  // 126 maps to ERROR_CANCELLED and 127 to ERROR_ACCESS_DENIED.
  EXPECT_EQ(ShellExecuteAndWait("dismissed", "", "", false, 0, true), ERROR_CANCELLED);
  EXPECT_EQ(ShellExecuteAndWait("refused", "", "", false, 0, true), ERROR_ACCESS_DENIED);

  // A file that is not a program is opened with xdg-open, and so is a web address.
  EXPECT_EQ(ShellExecuteAndWait(dir / "report.pdf", "", "", false, 0, false), 0);
  EXPECT_EQ(runner.Calls.back().Args,
            (std::vector<std::string>{"xdg-open", dir / "report.pdf"}));
  EXPECT_EQ(ShellExecuteAndWait("https://example.org/help", "", "", false, 0, false), 0);
  EXPECT_EQ(runner.Calls.back().Args,
            (std::vector<std::string>{"xdg-open", "https://example.org/help"}));

  // Without pkexec and xdg-open, both elevation and opening give ERROR_NOT_SUPPORTED.
  runner.SetPrograms({"tool"});
  EXPECT_EQ(ShellExecuteAndWait("tool", "", "", false, 0, true), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(ShellExecuteAndWait(dir / "report.pdf", "", "", false, 0, false),
            ERROR_NOT_SUPPORTED);
}

TEST(WinExecuteTest, RunAsAdmin) {
  FakeProcessRunner runner;
  runner.SetPrograms({"pkexec", "SvMain"});
  ScopedProcessRunner scope(runner);
  FakeSystemServices system;
  ScopedSystemServices system_scope(system);

  // An admin already has the rights, so RunAsAdmin returns false and starts nothing.
  system.Admin = true;
  EXPECT_FALSE(RunAsAdmin("SvMain", "/force", "/tmp"));
  EXPECT_TRUE(runner.Calls.empty());

  system.Admin = false;
  EXPECT_TRUE(RunAsAdmin("SvMain", "/force \"a b.buj\"", "/tmp"));
  ASSERT_EQ(runner.Calls.size(), 1u);
  const auto& args = runner.Calls[0].Args;
  // Only arguments 4 to 7 of the eight are checked: pkexec, the program's full path and the split
  // parameters.
  ASSERT_EQ(args.size(), 8u);
  EXPECT_EQ(args[4], "/usr/bin/pkexec");
  EXPECT_EQ(args[5], "/usr/bin/SvMain");
  EXPECT_EQ(args[6], "/force");
  EXPECT_EQ(args[7], "a b.buj");
  EXPECT_EQ(runner.Calls[0].WorkDir, "/tmp");

  // Without pkexec the call returns false.
  runner.SetPrograms({"SvMain"});
  EXPECT_FALSE(RunAsAdmin("SvMain", "", "/tmp"));
}

}  // namespace
}  // namespace sv
