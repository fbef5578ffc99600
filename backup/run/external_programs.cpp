// External programs before and after a backup.
#include "backup/run/external_programs.h"

#include <filesystem>
#include <unistd.h>

#include "backup/run/run_interface.h"
#include "backup/run/run_log.h"
#include "foundation/destinations.h"
#include "foundation/error_texts.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_identity.h"
#include "foundation/string_utils.h"
#include "foundation/system_info.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/win_execute.h"
#include "platform/secure_wipe.h"

namespace sv {

namespace fs = std::filesystem;

namespace {

// Expands the placeholders of a task's before- and after-backup commands, finds the program a
// command line names, runs it and turns its exit into a result. RunExternalProgram drives the
// other functions: it asks for a %password% through the run interface, expands the command with
// ExpandCommandPlaceholders and environment variables, locates the program with
// FindExternalProgram, rebuilds script commands by kind, runs them through ExecuteConsole and logs
// the outcome. The working copies of the command and the typed password are wiped with WipeString
// once they are replaced or used. GetCommandResultLine turns a stored TExtProgResult into a mail
// line afterwards.
bool ContainsPassword(const std::string& text) {
  return ContainsWord(text, "%password%");
}

// First item (quotes removed) and the rest of a command line.
void SplitProgram(const std::string& line, std::string& program, std::string& rest) {
  // Leading spaces are skipped. A quoted first item ends at the next quote and an unquoted one at
  // the next space. Example: `  "/opt/my tool" -x` gives program `/opt/my tool` and rest `-x`.
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < line.size() && line[i] == '"') {
    // Without a closing quote the program runs to the end of the line and the rest stays empty.
    const size_t end = line.find('"', i + 1);
    program = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    i = end == std::string::npos ? line.size() : end + 1;
  } else {
    const size_t end = line.find(' ', i);
    program = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? line.size() : end;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  // Only the spaces right after the program are dropped; spaces inside and at the end of the
  // parameters stay.
  rest = line.substr(i);
}

bool IsExecutableFile(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports a missing path as false instead of throwing, so both checks
  // must pass.
  return fs::is_regular_file(path, ec) && access(path.c_str(), F_OK) == 0;
}

std::string Quoted(const std::string& s) {
  // Quotes are added only when the text holds a space; any other text is returned unchanged.
  return s.find(' ') != std::string::npos ? "\"" + s + "\"" : s;
}

}  // namespace

std::string ExpandCommandPlaceholders(const std::string& Command, const std::string& Status,
                                      const TCommandContext& Context) {
  // Each placeholder is replaced in the result of the previous step, so a value put in early that
  // itself holds a later placeholder is replaced too.
  std::string s = Command;
  s = ReplaceWord(s, "%taskname%", Context.TaskName);
  // The volume path is resolved only when the command uses %dest%; otherwise the lookup is
  // skipped.
  s = ReplaceWord(s, "%dest%", ContainsWord(s, "%dest%") ? ResolveVolumePathText(Context.Dest, false) : "");
  s = ReplaceWord(s, "%zipname%", Context.ZipName);
  s = ReplaceWord(s, "%sysdir%", RemovePathDelimiters(GetSystemDir()));
  s = ReplaceWord(s, "%taskdir%", RemovePathDelimiters(Context.TaskDir));
  s = ReplaceWord(s, "%progpath%", RemovePathDelimiters(AppPath()));
  s = ReplaceWord(s, "%username%", GetUserLoginName());
  // Only the prompt label goes in here; RunExternalProgram puts the real password into the raw
  // command before calling this.
  s = ReplaceWord(s, "%password%", _("<password prompt>"));
  s = ReplaceWord(s, "%logfile%", Context.LogFile);
  s = ReplaceWord(s, "%status%", Status);
  // The date, time and counter placeholders come last, after all the named ones.
  return ExpandDateTimePlaceholders(s, Context.BackupCount);
}

std::string GetCommandDisplayText(const std::string& Command, int State,
                                  const TCommandContext& Context) {
  if (Context.HideCommands) return _("Hidden command line");
  // State -2 shows the command as written, -1 leaves %status% empty, and any other state becomes
  // its decimal text.
  if (State == -2) return Command;
  return ExpandCommandPlaceholders(Command, State == -1 ? std::string() : std::to_string(State), Context);
}

TFoundProgram FindExternalProgram(const std::string& CommandLine, const std::string& TaskDir) {
  TFoundProgram found;
  SplitProgram(CommandLine, found.Program, found.Rest);
  const std::string ext = LowerCase(fs::path(found.Program).extension().string());
  // The kind comes only from the extension, compared in lower case, so `Run.SH` is a shell script;
  // every other extension keeps kind 0.
  if (ext == ".bat" || ext == ".cmd" || ext == ".sh") found.Kind = 1;
  else if (ext == ".vbs") found.Kind = 2;
  else if (ext == ".ps1") found.Kind = 3;
  else if (ext == ".lnk" || ext == ".desktop") found.Kind = 4;
  const std::string name = LowerCase(fs::path(found.Program).filename().string());
  // The interpreters are reported found by name alone, without any lookup, and keep the kind set
  // above.
  if (name == "cmd.exe" || name == "cscript.exe" || name == "cmd" || name == "cscript") {
    found.Found = true;
    return found;
  }
  // An empty program item is not found.
  if (found.Program.empty()) return found;
  if (found.Program[0] == '/') {
    found.Found = IsExecutableFile(found.Program);
    return found;
  }
  // weakly_canonical resolves "." and ".." even for a file that does not exist; e.g. task folder
  // /home/u/tasks with program ../bin/x.sh gives /home/u/bin/x.sh.
  const std::string in_task_dir =
      fs::weakly_canonical(fs::path(TaskDir) / found.Program).string();
  // A name with a folder part or a script extension is looked up only under the task folder. A
  // found script gets that absolute path, so RunExternalProgram can start it from there; a plain
  // program keeps its item as written.
  if (found.Program.find('/') != std::string::npos || found.Kind != 0) {
    found.Found = IsExecutableFile(in_task_dir);
    if (found.Found && found.Kind != 0) found.Program = in_task_dir;
    return found;
  }
  // A bare name found in the task folder keeps its item unchanged and skips the PATH search.
  if (IsExecutableFile(in_task_dir)) {
    found.Found = true;
    return found;
  }
  // PATH is split at colons and empty entries are skipped. When PATH is unset, /usr/bin:/bin is
  // searched.
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Using `start <= size` keeps the entry after the last colon. The loop stops at the first folder
  // that holds the program.
  while (start <= dirs.size() && !found.Found) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && IsExecutableFile(dir + "/" + found.Program)) found.Found = true;
    start = end + 1;
  }
  return found;
}

TExtProgResult RunExternalProgram(const TExternalProg& Prog, TInteraction IaMode, int Status,
                                  const TCommandContext& Context, TRunLog& Log, TRunInterface& Ui) {
  TExtProgResult r;
  // An empty command or a disabled entry returns result 0 and writes no log line.
  if (Prog.Command.empty() || (Prog.Wait & epEnabled) == 0) return r;
  const std::string title =
      Status == -1 ? _("External program before backup") : _("External program after backup");
  const std::string status_text = Status == -1 ? std::string() : std::to_string(Status);
  std::string working = Prog.Command;
  // Error dialogs and the time-out question appear only in these two modes; the other modes only
  // log.
  const bool prompting = IaMode == iaPrompt || IaMode == iaErrorPrompt;
  // The password dialog shows the command with the prompt label in place of the password. A
  // cancelled dialog returns result 2 before anything is logged.
  if (ContainsPassword(working)) {
    std::string password;
    const std::string shown = ExpandCommandPlaceholders(working, status_text, Context);
    if (!Ui.InputPassword(title,
                          Format(_("Executing the external program:\r\n%s\r\nrequires a password!"),
                                 {shown}),
                          password)) {
      r.Result = 2;
      return r;
    }
    // The password goes into the raw command first, so the expansion that follows carries it along
    // like any other text.
    std::string with_password = ReplaceWord(working, "%password%", password);
    WipeString(password);
    WipeString(working);
    working = std::move(with_password);
  }
  {
    // The expanded command replaces the one that may hold a typed password.
    std::string expanded = ExpandEnvVars(ExpandCommandPlaceholders(working, status_text, Context));
    WipeString(working);
    working = std::move(expanded);
  }
  // The displayed command never carries a typed password.
  const std::string displayed = Context.HideCommands
                                    ? _("Hidden command line")
                                    : ExpandCommandPlaceholders(Prog.Command, status_text, Context);
  // The program is looked up in the fully expanded command, so placeholders and environment
  // variables in its path are already resolved.
  TFoundProgram found = FindExternalProgram(working, Context.TaskDir);
  // A program that is not found gives result 4 with code 2. The run is not attempted.
  if (!found.Found) {
    r.Result = 4;
    r.Code = 2;
    Log.WriteToLog(1, "  ### " + Format(_("External program not found:%s%s"), {" ", displayed}));
    if (prompting) Ui.ShowError(Format(_("External program not found:%s%s"), {"\r\n", displayed}));
    return r;
  }
  Log.WriteToLog(3, "  ### " + Format(_("Starting external program: %s"), {displayed}));
  std::string command = working;
  // Scripts and links are rebuilt from the resolved program, quoted when it holds a space, plus
  // the parameters. Only .sh gets /bin/sh in front; e.g. `run.sh -v` becomes `/bin/sh
  // /tasks/run.sh -v`.
  if (found.Kind >= 1 && found.Kind <= 4) {
    command = Quoted(found.Program);
    if (!found.Rest.empty()) command += " " + found.Rest;
    if (found.Kind == 1 && LowerCase(fs::path(found.Program).extension().string()) == ".sh")
      command = "/bin/sh " + command;
  }
  // A PowerShell script is passed as a script block to powershell.exe.
  if (found.Kind == 3) command = "powershell.exe -Command \"& {" + command + "}\"";
  // When the command receives the log file name, the log is released for the run and reopened
  // after it.
  const bool release = ContainsWord(Prog.Command, "%logfile%");
  if (release) Log.ReleaseLogFile(1);
  // Output and stderr are captured unless the console is shown. In that case the flags are zero
  // and no output vector is passed.
  uint32_t flags = kExecCapture | kExecStdErr;
  if (Prog.Wait & epShowConsole) flags = 0;
  std::vector<std::string> output;
  // The masked bits of Wait are seconds; e.g. 30 there gives 30000 ms.
  const int timeout = (Prog.Wait & epTimeoutMask) * 1000;
  int code;
  // Meanwhile a cancel in the progress window ends this wait only.
  Ui.SetExternalWait(true);
  // An Exception from the launch becomes its error code, or 1 when it has none. It is then judged
  // by the branches below like any other code.
  try {
    code = ExecuteConsole(command, RemovePathDelimiters(Context.TaskDir), flags,
                          flags ? &output : nullptr, false, timeout);
  } catch (const Exception& e) {
    code = e.ErrorCode ? e.ErrorCode : 1;
  }
  Ui.SetExternalWait(false);
  // Both command strings are wiped after the run, whatever its outcome.
  WipeString(working);
  WipeString(command);
  if (release) Log.ReopenLogFile(1);
  if (code == 0) {
    r.Result = 1;
    Log.WriteToLog(1, "  ### " + Format(_("External program was successful: %s"), {displayed}));
  } else if (code & kExitCodeFlag) {
    const int e = code & 0xFFFF;
    r.Code = e;
    // Before the backup, exit codes below ErrorLevel are accepted; e.g. ErrorLevel 2 accepts 1 and
    // rejects 2 (0 was handled above). After the backup, a set 8 bit in ErrorLevel accepts any
    // exit code.
    const bool accepted = Status == -1 ? e < Prog.ErrorLevel : (Prog.ErrorLevel & 8) != 0;
    if (accepted) {
      r.Result = 1;
      Log.WriteToLog(1, "  ### " + Format(_("External program (%s) returned accepted errorlevel: %u"),
                                          {displayed, e}));
    } else {
      r.Result = 3;
      Log.WriteToLog(1, "  ### " + Format(_("Error executing:%s%s"), {" ", displayed}) + " -> " +
                            Format(_("Returned errorlevel = %u"), {e}));
      if (prompting)
        Ui.ShowError(Format(_("Error executing:%s%s"), {"\r\n", displayed}) + "\r\n" +
                     Format(_("Returned errorlevel = %u"), {e}));
    }
  } else if (code == kWaitTimeout) {
    // A time-out gives result 2 and keeps kWaitTimeout in Code. It becomes 1 when epIgnoreTimeout
    // is set, or when a prompting user chooses to continue.
    r.Result = 2;
    r.Code = code;
    const std::string text = Format(_("Time out executing external program: %s"), {displayed});
    Log.WriteToLog(1, "  ### " + text);
    if (Prog.Wait & epIgnoreTimeout)
      r.Result = 1;
    else if (prompting && Ui.Confirm(text + "\r\n" + _("Continue backup?")))
      r.Result = 1;
  } else {
    // Any other code is a launch error and is logged with its system message.
    r.Result = 2;
    r.Code = code;
    Log.WriteToLog(1, "  ### " + Format(_("Error executing:%s%s"), {" ", displayed}) + " -> " +
                          SystemErrorMessage(code));
    if (prompting)
      Ui.ShowError(Format(_("Error executing:%s%s"), {"\r\n", displayed}) + "\r\n" +
                   SystemErrorMessage(code));
  }
  return r;
}

// Result 0 and unknown values give an empty line. Only result 3 adds the exit code, and the mail
// lines put a line break before the command where the log lines use a space.
std::string GetCommandResultLine(const TExtProgResult& Result, const std::string& Shown) {
  switch (Result.Result) {
    case 1: return "  ### " + Format(_("External program was successful: %s"), {Shown});
    case 2: return "  ### " + Format(_("Error executing:%s%s"), {"\r\n", Shown});
    case 3:
      return "  ### " + Format(_("Error executing:%s%s"), {"\r\n", Shown}) + " (" +
             Format(_("Returned errorlevel = %u"), {Result.Code}) + ")";
    case 4: return "  ### " + Format(_("External program not found:%s%s"), {"\r\n", Shown});
    default: return std::string();
  }
}

}  // namespace sv
