// Running other programs and waiting for them: the programs a task runs
// before and after a backup, the suite's own children, a program under another
// account, and this program again with administrator rights.
//
// Result words, shared with the programs that wait for SvMain:
//   0                      success
//   258 (kWaitTimeout)     the wait ended by time-out or cancel first
//   code | kExitCodeFlag   the program ended with a non-zero exit code;
//                          a program killed by a signal reports 128 + signal
//   anything else          the Windows error code of the failing step
//
// Command lines are shell command lines: they run through "/bin/sh -c". A
// line that starts with "cmd.exe /c" (or "cmd /c", "cscript") runs the rest
// through the shell; "powershell.exe" runs pwsh where it is installed and
// fails with 2 (not found) otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "platform/process.h"

namespace sv {

// Flags of ExecuteProcess and ExecuteConsole.
enum : uint32_t {
  kExecCapture = 1,     // standard output into a pipe; no terminal for the child
  kExecStdErr = 2,      // with kExecCapture: standard error into the same pipe
  kExecOwnConsole = 4,  // with kExecCapture: capture nothing, terminate after the wait
  kExecShowOutput = 8,  // with kExecCapture and no Receiver: show the output
  kExecShowErrors = 16, // failures of the pipe handling in an error message
};

constexpr int kWaitTimeout = 258;
constexpr uint32_t kExitCodeFlag = 0x20000000;

// Raised by StartProcess and StartProcessWithLogon.
class EProcessError : public Exception {
 public:
  using Exception::Exception;
};

// A started child that WaitForProcess waits on; empty once closed.
using TProcessHandle = std::unique_ptr<ChildProcess>;

// Where captured output is shown (the output window of the forms). The
// headless viewer prints title and text to standard output when that is a
// terminal and otherwise shows nothing (the caller's log keeps the output).
class OutputViewer {
 public:
  virtual ~OutputViewer() = default;
  // Delay > 0: shows the text for Delay seconds without asking; 0: until the
  // user closes it. Nothing happens for an empty text.
  virtual void ShowText(const std::string& title, const std::string& text, int delay) = 0;
  // A failure of the pipe handling, titled "Error executing process".
  virtual void ShowError(const std::string& title, const std::string& message) = 0;

  static OutputViewer& Current();
};

// Installs `viewer` as OutputViewer::Current() for this object's lifetime.
class ScopedOutputViewer {
 public:
  explicit ScopedOutputViewer(OutputViewer& viewer);
  ~ScopedOutputViewer();
  ScopedOutputViewer(const ScopedOutputViewer&) = delete;
  ScopedOutputViewer& operator=(const ScopedOutputViewer&) = delete;

 private:
  OutputViewer* previous_;
};

// Runs a program and waits for it (result words above). AppName, when not
// empty, is the program and CommandLine its whole command line (argument 0
// included); otherwise CommandLine is run as described at the top. Timeout
// != 0 waits |Timeout| ms; 0 waits until the end or CancelExecute, pumping
// messages every 100 ms. The output of a capturing run is read while the
// program runs, decoded with CodePageToString and, when the result is 0 or
// carries kExitCodeFlag, put into *Receiver as lines (a Receiver's old lines
// are replaced) or shown (kExecShowOutput). A time-out leaves the program
// running (except with kExecOwnConsole); its output is then dropped.
int ExecuteProcess(const std::string& AppName, const std::string& CommandLine,
                   const std::string& WorkDir, int CodePage, std::vector<std::string>* Receiver,
                   bool AlwaysExitCode, int Timeout, uint32_t Flags);

// ExecuteProcess without an application name and with code page 850.
int ExecuteConsole(const std::string& CommandLine, const std::string& WorkDir, uint32_t Flags,
                   std::vector<std::string>* Receiver, bool AlwaysExitCode, int Timeout);

// Ends the current untimed wait of ExecuteProcess with 258 within 100 ms.
// Safe to call from any thread.
void CancelExecute();

// Decodes program output. Programs on Linux write UTF-8, so bytes that are
// valid UTF-8 stay as they are; other bytes are read in the given single-byte
// code page (437, 850, 1252, 28591; others as 1252), one character per byte.
std::string CodePageToString(const std::string& Bytes, int CodePage);

// Starts a command line (as ExecuteProcess does without AppName) in WorkDir
// when given, with the caller's standard handles. Raises EProcessError with
// the system's text when it cannot be started.
TProcessHandle StartProcess(const std::string& CommandLine, const std::string& WorkDir);

// Starts a command line (through the shell) as another user in a login
// shell of that user: with runuser when this process runs as root, otherwise
// with su, which gets the password on a pseudo-terminal. Returns once the
// logon went through. Raises EProcessError ("<text> (0x0000NNNN)") on every
// failure: 1326 for a refused logon, 50 when the tool is missing. Domain has
// no meaning here.
TProcessHandle StartProcessWithLogon(const std::string& User, const std::string& Domain,
                                     const std::string& Password, const std::string& CommandLine,
                                     const std::string& WorkDir);

// Waits for a started child: Timeout != 0 waits that long (258 when it did
// not end); 0 waits until it ends, pumping messages. With 258 and not
// AlwaysExitCode the handle stays open for another wait. Otherwise the exit
// code decides (non-zero: code | kExitCodeFlag) and the handle is closed.
// An empty handle gives 6 (invalid handle).
int WaitForProcess(TProcessHandle& Handle, int Timeout, bool AlwaysExitCode);

// Opens File with Parameters and waits as ExecuteProcess does (no cancel).
// A program file runs directly; a document, folder or URL is handed to
// xdg-open (the result is then that of handing it over). RunAs runs the
// program through pkexec: a refused or dismissed authorisation gives 1223.
// 50 when pkexec or xdg-open is not installed, 2 when File does not exist.
int ShellExecuteAndWait(const std::string& File, const std::string& Parameters,
                        const std::string& WorkDir, bool AlwaysExitCode, int Timeout, bool RunAs);

// Starts File through pkexec without waiting. False without doing anything
// when this process already has administrator rights, and when pkexec is
// missing or cannot be started.
bool RunAsAdmin(const std::string& File, const std::string& Parameters, const std::string& Dir);
// RunAsAdmin in the current folder.
bool RestartElevated(const std::string& File, const std::string& Parameters);

// Shows a text through OutputViewer::Current().
void ShowText(const std::string& Title, const std::string& Text, int Delay);

// Splits a command line into words: blanks separate, double quotes group
// (and are removed), two double quotes inside a quoted part give one.
// Backslashes are ordinary characters. With KeepQuotes each word is as
// written, quotes and all (for a list that is read as a command line again).
std::vector<std::string> SplitCommandLine(const std::string& CommandLine, bool KeepQuotes = false);

// The process a command line starts, as ExecuteProcess and StartProcess see
// it. Returns 0, or 2 when the line is empty or names a missing interpreter.
int CommandLineToSpec(const std::string& AppName, const std::string& CommandLine,
                      ProcessSpec* spec);

}  // namespace sv
