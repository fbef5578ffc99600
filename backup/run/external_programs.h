// The programs a backup task runs before and after the backup: command
// placeholders, finding the program, running it and judging its exit code.
#pragma once

#include <string>

#include "foundation/external_prog.h"
#include "foundation/bu_consts.h"

namespace sv {

class TRunLog;
class TRunInterface;

// What the command placeholders are filled from.
struct TCommandContext {
  std::string TaskName;  // %taskname%: the task file being run
  std::string Dest;      // %dest%: the run's destination (volume paths resolved)
  std::string ZipName;   // %zipname%: only for zip layouts
  std::string TaskDir;   // %taskdir%: task folder (no trailing delimiter)
  std::string LogFile;   // %logfile%: the run log in use
  int BackupCount = 0;   // counter of the date placeholders
  bool HideCommands = false;  // the task stores its command lines enciphered
};

// Placeholders of a command replaced (case-insensitive, in the documented
// order), then the date, time and counter placeholders. %password% becomes
// "<password prompt>".
std::string ExpandCommandPlaceholders(const std::string& Command, const std::string& Status,
                                      const TCommandContext& Context);

// The text shown for a command in log and mail lines: "Hidden command line"
// when the task hides its commands; for State -2 the command as written;
// otherwise expanded, %status% the state (empty for -1).
std::string GetCommandDisplayText(const std::string& Command, int State,
                                  const TCommandContext& Context);

// Interpreter kinds by extension: 0 program, 1 shell script (".bat",
// ".cmd", ".sh"), 2 ".vbs", 3 ".ps1", 4 ".lnk"/".desktop".
struct TFoundProgram {
  bool Found = false;
  int Kind = 0;
  std::string Program;  // the program item without quotes
  std::string Rest;     // the parameters
};
// The program is the first item of the command line (quotes allowed).
// Found when it exists: absolute paths as they are, names with a folder
// relative to the task folder, bare names in the task folder or on PATH;
// "cmd.exe" and "cscript.exe" are always found.
TFoundProgram FindExternalProgram(const std::string& CommandLine, const std::string& TaskDir);

struct TExtProgResult {
  int Result = 0;  // 0 not run, 1 success, 2 not executed/time-out/prompt cancelled, 3 exit code, 4 not found
  int Code = 0;    // exit code or Windows error
};

// Runs the program before (Status -1) or after (Status = exit state) the
// backup, logs the outcome and returns it. Prompts only for iaPrompt and
// iaErrorPrompt; a command with %password% asks for it through `ui` (a
// headless run cancels the prompt: result 2, no line).
TExtProgResult RunExternalProgram(const TExternalProg& Prog, TInteraction IaMode, int Status,
                                  const TCommandContext& Context, TRunLog& Log, TRunInterface& Ui);

// The mail line of a program's result ("  ### " + success, error, exit code
// or not found) with the displayed command; empty when it did not run.
std::string GetCommandResultLine(const TExtProgResult& Result, const std::string& Shown);

}  // namespace sv
