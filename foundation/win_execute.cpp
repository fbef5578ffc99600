/*
 * Runs external programs for the suite on a POSIX system. Windows-style command lines become a
 * ProcessSpec: cmd, cscript and wscript lines go to /bin/sh -c, powershell goes to pwsh, and
 * anything else runs through the shell. ProcessRunner::Current starts them, and waits run in short
 * slices that pump messages and, for ExecuteProcess, honour CancelExecute. Captured output is
 * decoded from a console code page into UTF-8 and handed to a Receiver or to the current
 * OutputViewer, which a ScopedOutputViewer replaces for its lifetime. Exit codes are folded with
 * kExitCodeFlag into one result word beside Windows error codes, and other entry points start
 * programs under another account (runuser or su), elevated (pkexec) or through xdg-open.
 */
#include "foundation/win_execute.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/process_messages.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "platform/secure_wipe.h"
#include "platform/system_services.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

// Length of one wait slice in milliseconds; every wait loop checks the cancel flag, output and the
// message pump at least this often.
constexpr int kSliceMs = 100;
// pkexec's own exit codes: the user dismissed the authentication dialog or was
// not authorised (126), authorisation could not be obtained at all (127).
constexpr uint32_t kPkexecDismissed = 126;
constexpr uint32_t kPkexecNotAuthorized = 127;

// Printed by the command of StartProcessWithLogon once the logon succeeded.
constexpr char kLogonMarker[] = "SAVRIN-LOGON-DONE";
// su waits a few seconds after a wrong password; a logon that takes longer
// than this waits for something we cannot answer.
constexpr int kLogonLimitMs = 30000;

// Set by CancelExecute and read only by cancellable waits; ExecuteProcess clears it on entry, so a
// cancel made while no run is going is discarded.
std::atomic<bool> g_cancel{false};


// One word for /bin/sh, whatever the text holds.
std::string ShellQuote(const std::string& text) {
  // Single quotes make sh take every byte literally; an embedded quote becomes '\'' (close,
  // escaped quote, reopen), so it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

// The viewer in force until a ScopedOutputViewer installs another: text goes to stdout only when
// stdout is a terminal, errors always go to stderr, and the delay argument is ignored.
class HeadlessViewer : public OutputViewer {
 public:
  void ShowText(const std::string& title, const std::string& text, int) override {
    if (text.empty() || ::isatty(STDOUT_FILENO) != 1) return;
    std::string block = title.empty() ? text : title + ":\n" + text;
    // block cannot be empty here because text is not, so back() is valid; the added newline keeps
    // successive blocks on separate lines.
    if (block.back() != '\n') block += '\n';
    std::fwrite(block.data(), 1, block.size(), stdout);
    std::fflush(stdout);
  }
  void ShowError(const std::string& title, const std::string& message) override {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
  }
};

HeadlessViewer g_headless_viewer;
// Starts at the headless viewer and is only ever set from references, so Current never
// dereferences null.
std::atomic<OutputViewer*> g_viewer{&g_headless_viewer};

// Single-byte code pages of console programs, 0x80..0xFF.
constexpr char16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2,
    0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4,
    0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD,
    0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0,
    0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};
constexpr char16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Bytes below 0x80 are copied as ASCII; each higher byte c is replaced by the UTF-8 of table[c -
// 0x80], so byte 0x80 uses table[0]; the reserve allows for multi-byte results.
std::string DecodeWithTable(const std::string& bytes, const char16_t* table) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      AppendUtf8(out, table[c - 0x80]);
    }
  }
  return out;
}

// A word of a command line with the offset just past it in the raw text.
struct Word {
  // text has its quotes removed; begin and end are offsets into the raw line, end one past the
  // word, used to keep quotes and to find the rest of a line.
  std::string text;
  size_t begin = 0;
  size_t end = 0;
};

// Splits on blank, tab, CR and LF outside double quotes; a quote toggles quoting and is dropped,
// and "" inside quotes yields one literal quote. Example: a "b c"d gives [a] [b cd], and "x""y"
// gives [x"y]. An unclosed quote runs to the end of the line, and "" alone gives an empty word.
std::vector<Word> SplitWords(const std::string& line) {
  std::vector<Word> words;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r')) ++i;
    if (i >= n) break;
    Word w;
    w.begin = i;
    bool quoted = false;
    while (i < n) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) break;
      if (c == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          w.text.push_back('"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      w.text.push_back(c);
      ++i;
    }
    w.end = i;
    words.push_back(std::move(w));
  }
  return words;
}

// The program name of a word without folder and ".exe", lower case.
std::string InterpreterName(const std::string& word) {
  // Example: C:\Windows\CMD.EXE gives cmd; the size > 4 test leaves a bare ".exe" unchanged.
  const size_t cut = word.find_last_of("/\\");
  std::string name = AsciiLowerCase(cut == std::string::npos ? word : word.substr(cut + 1));
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name;
}

// Skips blanks and tabs from `from` on; a start past the end yields an empty string.
std::string TrimLeft(const std::string& s, size_t from) {
  while (from < s.size() && (s[from] == ' ' || s[from] == '\t')) ++from;
  return s.substr(std::min(from, s.size()));
}

void ShellSpec(const std::string& script, ProcessSpec* spec) {
  spec->Program = "/bin/sh";
  spec->Args = {"sh", "-c", script};
}

// The exit code of an ended child as a result word: non-zero exit codes of
// any size carry the flag, so neither a crash nor a large code reads as 0.
int ExitCodeResult(uint32_t exit_code, int wait_code) {
  // A zero exit keeps the wait result, so a timed-out child read with AlwaysExitCode still reports
  // kWaitTimeout.
  if (exit_code == 0) return wait_code;
  return static_cast<int>(exit_code | kExitCodeFlag);
}

// Waits as the run does: a fixed time, or slices with the message pump until
// the end (or the cancel flag, when `cancellable`). 0 or kWaitTimeout.
// A timed wait is sliced as well, so that a cancel ends it at once rather
// than when its time is up.
int WaitChild(ChildProcess& child, int timeout, bool cancellable) {
  // A negative timeout counts by its magnitude, and 0 waits without a limit. Example: 250 gives
  // slices of 100, 100 and 50 ms, then a final Wait(0).
  const int64_t total = timeout < 0 ? -int64_t(timeout) : int64_t(timeout);
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (cancellable && g_cancel.load()) return kWaitTimeout;
    int slice = kSliceMs;
    if (total != 0) {
      const int64_t spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start).count();
      // Once the time is up, a last non-blocking check still catches a child that ended during the
      // final slice.
      if (spent >= total) return child.Wait(0) ? ERROR_SUCCESS : kWaitTimeout;
      slice = static_cast<int>(std::min<int64_t>(kSliceMs, total - spent));
    }
    if (child.Wait(slice)) return ERROR_SUCCESS;
    ProcessMessages();
  }
}

// Accepts CRLF, CR or LF endings. Blank lines between others are kept, but a trailing terminator
// adds no empty line: "a\r\n\nb\n" gives [a] [] [b].
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::string ErrorText(int code) {
  std::string text = SystemErrorText(code);
  // Falls back to a translated "System error N" when the platform has no text for the code.
  if (text.empty()) text = _("System error") + " " + std::to_string(code);
  return text;
}

std::string HexCode(int code) {
  char buf[16];
  // Eight upper-case hex digits of the code read as unsigned: 5 gives 00000005 and -1 gives
  // FFFFFFFF.
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(code));
  return buf;
}

bool LooksLikeUrl(const std::string& file) {
  const size_t colon = file.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = file[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  // "C:..." is a Windows drive, not a scheme.
  return colon > 1;
}

}  // namespace

OutputViewer& OutputViewer::Current() { return *g_viewer.load(); }

// Installs viewer and remembers the one it replaced; the destructor restores that one, so nested
// scopes must end in reverse order.
ScopedOutputViewer::ScopedOutputViewer(OutputViewer& viewer)
    : previous_(g_viewer.exchange(&viewer)) {}
ScopedOutputViewer::~ScopedOutputViewer() { g_viewer.store(previous_); }

std::vector<std::string> SplitCommandLine(const std::string& CommandLine, bool KeepQuotes) {
  std::vector<std::string> out;
  for (auto& w : SplitWords(CommandLine))
    out.push_back(KeepQuotes ? CommandLine.substr(w.begin, w.end - w.begin) : std::move(w.text));
  return out;
}

// With AppName, that program runs with the words of CommandLine as arguments, and argv[0] is
// AppName when the line is empty. Without it, the first word picks the route. An empty line, or a
// powershell line without pwsh on the path, gives ERROR_FILE_NOT_FOUND.
int CommandLineToSpec(const std::string& AppName, const std::string& CommandLine,
                      ProcessSpec* spec) {
  spec->Program.clear();
  spec->Args.clear();
  if (!AppName.empty()) {
    spec->Program = AppName;
    spec->Args = SplitCommandLine(CommandLine);
    if (spec->Args.empty()) spec->Args.push_back(AppName);
    return ERROR_SUCCESS;
  }
  const std::vector<Word> words = SplitWords(CommandLine);
  if (words.empty()) return ERROR_FILE_NOT_FOUND;
  const std::string name = InterpreterName(words[0].text);
  if (name == "cmd" || name == "cscript" || name == "wscript") {
    // Switches of the interpreter ("/c", "/q", "//nologo") are dropped; the
    // rest of the line is the command for the shell.
    size_t rest = words[0].end;
    for (size_t i = 1; i < words.size(); ++i) {
      const std::string& w = words[i].text;
      // Stops at the first word that does not start with '/' or is longer than 10 characters, or
      // right after /c or /k. Example: cmd /q /c dir /w leaves "dir /w" for the shell.
      if (w.empty() || w[0] != '/' || w.size() > 10) break;
      rest = words[i].end;
      const std::string lower = AsciiLowerCase(w);
      if (lower == "/c" || lower == "/k") break;
    }
    ShellSpec(TrimLeft(CommandLine, rest), spec);
    return ERROR_SUCCESS;
  }
  // PowerShell words are passed as separate, unquoted arguments, not through a shell.
  if (name == "powershell" || name == "pwsh") {
    const std::string pwsh = ProcessRunner::Current().FindProgram("pwsh");
    if (pwsh.empty()) return ERROR_FILE_NOT_FOUND;
    spec->Program = pwsh;
    spec->Args.push_back("pwsh");
    for (size_t i = 1; i < words.size(); ++i) spec->Args.push_back(words[i].text);
    return ERROR_SUCCESS;
  }
  // Every other line, plain program names included, is handed raw to sh -c.
  ShellSpec(CommandLine, spec);
  return ERROR_SUCCESS;
}

std::string CodePageToString(const std::string& Bytes, int CodePage) {
  if (Bytes.empty()) return {};
  // Output that is already valid UTF-8 is kept whatever CodePage says. Otherwise 850 and 437 use
  // the tables, 28591 maps each byte to the same code point, and any other page is read as
  // Windows-1252.
  if (IsValidUtf8(Bytes)) return Bytes;
  switch (CodePage) {
    case 850: return DecodeWithTable(Bytes, kCp850);
    case 437: return DecodeWithTable(Bytes, kCp437);
    case 28591: {
      std::string out;
      for (unsigned char c : Bytes) AppendUtf8(out, c);
      return out;
    }
    default: return Windows1252ToUtf8(Bytes);
  }
}

void CancelExecute() { g_cancel.store(true); }

int ExecuteProcess(const std::string& AppName, const std::string& CommandLine,
                   const std::string& WorkDir, int CodePage, std::vector<std::string>* Receiver,
                   bool AlwaysExitCode, int Timeout, uint32_t Flags) {
  g_cancel.store(false);
  // Clears the flag on every return path, so a cancel cannot leak into the next run.
  struct ClearCancel {
    ~ClearCancel() { g_cancel.store(false); }
  } clear_cancel;

  const bool capture = (Flags & kExecCapture) != 0;
  // Own console needs kExecCapture but then turns pipe capture off; after the wait the child is
  // terminated.
  const bool own_console = capture && (Flags & kExecOwnConsole) != 0;
  ProcessSpec spec;
  int code = CommandLineToSpec(AppName, CommandLine, &spec);
  if (code != ERROR_SUCCESS) return code;
  spec.WorkDir = WorkDir;
  spec.CaptureOutput = capture && !own_console;
  spec.CaptureErrors = spec.CaptureOutput && (Flags & kExecStdErr) != 0;
  // A captured program has no terminal: it must not sit waiting for input.
  spec.Input = spec.CaptureOutput ? ChildInput::Null : ChildInput::Inherit;

  std::unique_ptr<ChildProcess> child;
  code = ProcessRunner::Current().Start(spec, &child);
  if (code != ERROR_SUCCESS) {
    // The pipe message is shown only with kExecShowErrors, only while capturing, and only for
    // these two start errors.
    if ((Flags & kExecShowErrors) != 0 && spec.CaptureOutput &&
        (code == ERROR_TOO_MANY_OPEN_FILES || code == ERROR_NOT_ENOUGH_MEMORY))
      OutputViewer::Current().ShowError(_("Error executing process"),
                                        _("Stdout pipe creation failed"));
    return code;
  }

  // Cancellable, unlike the waits of WaitForProcess and ShellExecuteAndWait; a cancel returns
  // kWaitTimeout.
  code = WaitChild(*child, Timeout, true);
  // After a timeout the exit code is read only with AlwaysExitCode; a failed read replaces the
  // result with its error.
  if (code == ERROR_SUCCESS || AlwaysExitCode) {
    uint32_t exit_code = 0;
    const int err = child->GetExitCode(&exit_code);
    code = err != ERROR_SUCCESS ? err : ExitCodeResult(exit_code, code);
  }
  if (own_console) child->Terminate();

  std::string bytes;
  // Output is taken only on success or on a flagged non-zero exit; after a timeout or error it is
  // discarded.
  if (code == ERROR_SUCCESS || (code & kExitCodeFlag) != 0) bytes = child->TakeOutput();
  child.reset();
  const std::string text = CodePageToString(bytes, CodePage);
  if (capture) {
    // A Receiver gets the lines even when there are none. Without one, output is shown only with
    // kExecShowOutput, titled by AppName (empty for ExecuteConsole).
    if (Receiver != nullptr) {
      *Receiver = SplitLines(text);
    } else if ((Flags & kExecShowOutput) != 0 && !text.empty()) {
      ShowText(AppName, text, 0);
    }
  }
  return code;
}

int ExecuteConsole(const std::string& CommandLine, const std::string& WorkDir, uint32_t Flags,
                   std::vector<std::string>* Receiver, bool AlwaysExitCode, int Timeout) {
  // No AppName, so the line is routed by CommandLineToSpec, and output that is not UTF-8 is read
  // as code page 850.
  return ExecuteProcess("", CommandLine, WorkDir, 850, Receiver, AlwaysExitCode, Timeout, Flags);
}

// Throws EProcessError on a routing or start failure; the child is not waited for and can be
// passed to WaitForProcess.
TProcessHandle StartProcess(const std::string& CommandLine, const std::string& WorkDir) {
  ProcessSpec spec;
  int code = CommandLineToSpec("", CommandLine, &spec);
  spec.WorkDir = WorkDir;
  TProcessHandle child;
  if (code == ERROR_SUCCESS) code = ProcessRunner::Current().Start(spec, &child);
  if (code != ERROR_SUCCESS) throw EProcessError(ErrorText(code), code);
  return child;
}

TProcessHandle StartProcessWithLogon(const std::string& User, const std::string& Domain,
                                     const std::string& Password, const std::string& CommandLine,
                                     const std::string& WorkDir) {
  (void)Domain;  // accounts of this system have no domain
  auto fail = [](int code, const std::string& text) {
    // Appends the code in hex, so code 5 gives "text (0x00000005)".
    return EProcessError(text + " (0x" + HexCode(code) + ")", code);
  };
  if (User.empty()) throw fail(ERROR_INVALID_PARAMETER, ErrorText(ERROR_INVALID_PARAMETER));
  ProcessRunner& runner = ProcessRunner::Current();
  // A login shell of the user (its profile read), then the folder, then the
  // command; the marker tells that the logon went through.
  std::string script = std::string("echo ") + kLogonMarker + "; ";
  if (!WorkDir.empty()) script += "cd -- " + ShellQuote(WorkDir) + " || exit 1; ";
  script += "exec /bin/sh -c " + ShellQuote(CommandLine);

  ProcessSpec spec;
  // As root, runuser asks for no password, so output is captured and input is null. Otherwise su
  // runs on a terminal and gets the password and a newline as input data, with InputAfter set to
  // ":".
  const bool as_root = SystemServices::Current().IsAdmin();
  if (as_root) {
    spec.Program = runner.FindProgram("runuser");
    spec.Args = {"runuser", "-l", User, "-c", script};
    spec.CaptureOutput = true;
    spec.Input = ChildInput::Null;
  } else {
    spec.Program = runner.FindProgram("su");
    spec.Args = {"su", "-l", User, "-c", script};
    spec.Terminal = true;
    spec.Input = ChildInput::Data;
    spec.InputData = Password + "\n";
    spec.InputAfter = ":";
  }
  if (spec.Program.empty())
    throw fail(ERROR_NOT_SUPPORTED,
               _("Programs cannot be started under another account here (runuser or su is missing)."));
  TProcessHandle child;
  int code = runner.Start(spec, &child);
  // The password copy in spec is wiped right after Start, whether or not the start succeeded.
  WipeString(spec.InputData);
  if (code != ERROR_SUCCESS) throw fail(code, ErrorText(code));

  std::string seen;
  // Polls up to kLogonLimitMs in kSliceMs steps and collects output, so a marker split across
  // reads is still found. The marker shows only that the user's shell ran, not that the command
  // succeeded.
  for (int waited = 0; waited < kLogonLimitMs; waited += kSliceMs) {
    const bool ended = child->Wait(kSliceMs);
    seen += child->TakeOutput();
    if (seen.find(kLogonMarker) != std::string::npos) return child;
    // Tested after the output is taken, so a marker printed just before the child ended still
    // counts.
    if (ended) break;
    ProcessMessages();
  }
  // Ended before the marker (refused password, no such user, no shell), or
  // still waiting for something we cannot answer.
  child->Terminate();
  throw fail(ERROR_LOGON_FAILURE, ErrorText(ERROR_LOGON_FAILURE));
}

// The wait cannot be cancelled. On a timeout without AlwaysExitCode the handle is kept so the
// caller may wait again; otherwise it is reset, even after a failed exit-code read.
int WaitForProcess(TProcessHandle& Handle, int Timeout, bool AlwaysExitCode) {
  if (!Handle) return ERROR_INVALID_HANDLE;
  int code = WaitChild(*Handle, Timeout, false);
  if (code == kWaitTimeout && !AlwaysExitCode) return code;
  uint32_t exit_code = 0;
  const int err = Handle->GetExitCode(&exit_code);
  code = err != ERROR_SUCCESS ? err : ExitCodeResult(exit_code, code);
  Handle.reset();
  return code;
}

int ShellExecuteAndWait(const std::string& File, const std::string& Parameters,
                        const std::string& WorkDir, bool AlwaysExitCode, int Timeout, bool RunAs) {
  ProcessRunner& runner = ProcessRunner::Current();
  if (File.empty()) return ERROR_FILE_NOT_FOUND;
  // A URL skips the program search and can only go through xdg-open.
  const std::string program = LooksLikeUrl(File) ? std::string() : runner.FindProgram(File);
  ProcessSpec spec;
  spec.WorkDir = WorkDir;
  bool through_opener = false;
  // Elevation needs pkexec and a program found by the search; URLs and documents give
  // ERROR_FILE_NOT_FOUND.
  if (RunAs) {
    const std::string pkexec = runner.FindProgram("pkexec");
    if (pkexec.empty()) return ERROR_NOT_SUPPORTED;
    if (program.empty()) return ERROR_FILE_NOT_FOUND;
    spec.Program = pkexec;
    spec.Args = {"pkexec", program};
  } else if (!program.empty()) {
    spec.Program = program;
    spec.Args = {File};
  } else {
    std::error_code ec;
    // A name that is neither a program nor an existing path fails before xdg-open is looked for.
    if (!LooksLikeUrl(File) && !std::filesystem::exists(File, ec)) return ERROR_FILE_NOT_FOUND;
    const std::string opener = runner.FindProgram("xdg-open");
    if (opener.empty()) return ERROR_NOT_SUPPORTED;
    spec.Program = opener;
    spec.Args = {"xdg-open", File};
    through_opener = true;
  }
  // Parameters go only to a started program; xdg-open gets the file alone.
  if (!through_opener)
    for (auto& arg : SplitCommandLine(Parameters)) spec.Args.push_back(std::move(arg));

  std::unique_ptr<ChildProcess> child;
  int code = runner.Start(spec, &child);
  if (code != ERROR_SUCCESS) return code;
  code = WaitChild(*child, Timeout, false);
  if (code == kWaitTimeout && !AlwaysExitCode) return code;
  uint32_t exit_code = 0;
  const int err = child->GetExitCode(&exit_code);
  if (err != ERROR_SUCCESS) return err;
  // pkexec's codes are mapped only when the child ended without a signal; all other exits go
  // through ExitCodeResult.
  if (RunAs && child->TermSignal() == 0) {
    if (exit_code == kPkexecDismissed) return ERROR_CANCELLED;
    if (exit_code == kPkexecNotAuthorized) return ERROR_ACCESS_DENIED;
  }
  return ExitCodeResult(exit_code, code);
}

bool RunAsAdmin(const std::string& File, const std::string& Parameters, const std::string& Dir) {
  // Returns false when already root, when pkexec or the program is missing, or when the shell
  // fails. True means only that the shell started pkexec, not that authorisation succeeded.
  if (SystemServices::Current().IsAdmin()) return false;
  ProcessRunner& runner = ProcessRunner::Current();
  const std::string pkexec = runner.FindProgram("pkexec");
  const std::string program = runner.FindProgram(File);
  if (pkexec.empty() || program.empty()) return false;
  // The shell puts pkexec in the background and ends at once, so the elevated
  // program is nobody's child here and needs no reaping.
  ProcessSpec spec;
  spec.Program = "/bin/sh";
  // "$@" expands to pkexec, the program and the parameters as separate words, so the shell
  // reinterprets none of them; the "sh" after the script fills $0.
  spec.Args = {"sh", "-c", "\"$@\" </dev/null >/dev/null 2>&1 &", "sh", pkexec, program};
  for (auto& arg : SplitCommandLine(Parameters)) spec.Args.push_back(std::move(arg));
  spec.WorkDir = Dir;
  std::unique_ptr<ChildProcess> child;
  if (runner.Start(spec, &child) != ERROR_SUCCESS) return false;
  // Waits only for the short-lived shell; its exit status decides the result.
  child->Wait(-1);
  uint32_t exit_code = 1;
  return child->GetExitCode(&exit_code) == ERROR_SUCCESS && exit_code == 0;
}

bool RestartElevated(const std::string& File, const std::string& Parameters) {
  std::error_code ec;
  const std::string dir = std::filesystem::current_path(ec).string();
  // Passes the current folder, or none when it cannot be read.
  return RunAsAdmin(File, Parameters, ec ? std::string() : dir);
}

void ShowText(const std::string& Title, const std::string& Text, int Delay) {
  // Empty text shows nothing, and the viewer is not called.
  if (Text.empty()) return;
  OutputViewer::Current().ShowText(Title, Text, Delay);
}

}  // namespace sv
