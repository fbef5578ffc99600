// SvMain's command line: the words a user, a script or a scheduler passes,
// parsed into the values the jobs of the program use.
//
// A word is an option when it begins with '-', or with '/' while the text
// before its first ':' holds no further '/' (so "/force" and "/ini:/x/y.ini"
// are options, "/home/me/task.buj" is a task). A '/' word that matches no
// keyword is a task as well (a path in the root folder, "/typo.buj"), while a
// '-' word that matches none is an unknown option. Options
// are matched case-insensitively by abbreviation against a fixed keyword
// list whose order decides every ambiguity ("/s" is sched, "/st" stay);
// "keyword:value" gives a value. "@file" reads one word per line from a
// response file (text after ';' is a comment). Every other word is a task.
#pragma once

#include <string>
#include <vector>

#include "foundation/bu_consts.h"
#include "foundation/time_period.h"

namespace sv {

// Start-option bits of the early scan.
inline constexpr int soBatch = 0x01;      // force, clean, restore, verify, showlog, directory:
inline constexpr int soAuto = 0x02;       // auto
inline constexpr int soIniGiven = 0x04;   // ini:, portable
inline constexpr int soStartNow = 0x08;   // a second start that runs its task itself
inline constexpr int soEndAction = 0x10;  // end:
inline constexpr int soEdit = 0x20;       // edit
inline constexpr int soElevate = 0x40;    // elevate

// Result of the early scan (ScanStartOptions).
struct TStartScan {
  int StartOptions = 0;
  // Every word after response files were read; "elevate" replaced by "".
  std::vector<std::string> Words;
  bool Help = false;  // --help, -?, /? or /help was given
};

// What the full parse fills: the fields of the main window the jobs read.
struct TCommandLine {
  std::string CmdTasks;  // task names joined by ','; quoted where needed
  std::vector<std::string> TaskWords;  // the task names as given, in order
  // The option words, as given, that shape how a backup runs (mode, zip
  // name, folders, period, log mode, wait, account, drive replacement,
  // retain): a parallel run passes them on to its children.
  std::vector<std::string> RunOptionWords;
  std::string User, Pwd;
  std::string IniName, DirName, SubDir, AltZip, ReplSDrv, SDir, LDir, TDir;
  bool IsPortable = false;
  bool StartTask = false;   // auto
  bool ProtTask = false;    // showlog
  bool ForceTask = false;   // force (or directory:)
  bool CleanTask = false, VerifyTask = false, RestTask = false;
  bool StayRun = false, BuParallel = false, NoSplash = false, ResetForm = false;
  bool UseDarkMode = false, NoAutoMenu = false, DoEdit = false, LockDown = false;
  bool SoundOn = true, UpdateCheck = true, AllowAction = true, DelTemp = true;
  bool Help = false;
  int NoActionOnError = 0;  // erractions: bits, see EndActionSuppressed
  int SvInstance = 0;       // xinst: number of a parallel child (from 1)
  int StartSource = 0;      // sched / startapp: (index into StartSourceCodes)
  TThreadPriority BuThPr = tpNormal;
  TStatusStyle StatusStyle = ssDefault;
  TInteraction InterActiveMode = iaNone;
  TDownMode LogOffMode = dmNone;
  TSuspendMode SuspendMode = smNone;
  TTimePeriod tp;           // timeslot: / gap:; mode tmOff when not given
  int Pm = -1;              // logmode:
  int BuM = 0;              // mode: 1 full, 2 differential, 3 incremental
  int StartDelay = 0;       // delay: seconds (the upper bound with RandomDelay)
  bool RandomDelay = false; // delay: with 'R': wait 1..StartDelay seconds
  int WaitTime = -1;        // wait: seconds; -1 when not given
  // Words that could not be used: a missing response file, an option whose
  // value is missing or names no value word. A caller that runs a job
  // refuses to start while this is not empty.
  std::vector<std::string> Errors;
  // Words that were used as the rules say but probably not as meant (a value
  // word that names nothing known); a caller prints them and goes on.
  std::vector<std::string> Warnings;

  // DownTask of the main window: an end action was requested.
  bool DownTask() const { return LogOffMode != dmNone; }
};

// Reads a response file: the lines of the file, each cut at its first ';'
// and trimmed, empty ones dropped. A name that does not exist and is not
// absolute is looked up in `settings_dir` (when given). False when no file
// is found or it cannot be read. The text is decoded by its byte-order mark,
// else as UTF-8 when it decodes, else as Windows-1252.
bool ReadResponseFile(const std::string& name, const std::string& settings_dir,
                      std::vector<std::string>& lines);

// The early scan: start options and the rebuilt word list. Response files
// are read relative to the current folder; missing ones are skipped.
TStartScan ScanStartOptions(const std::vector<std::string>& args);

// The full parse of `args` (without the program name). `settings_dir`
// locates relative response files. Dates of periods use the clock of
// TimeSource::Current().
TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const std::string& settings_dir);

// Whether `word` is an option word by the rule above (before keyword tests).
bool IsOptionWord(const std::string& word);

// delay: value. Seconds, with 'M' minutes; with 'R' random (see RandomDelay).
void ParseDelayValue(const std::string& value, int& seconds, bool& random);

// timeslot: / gap: value into `tp`, starting from the defaults (mode tmOff,
// trModify, Days 1, DayTime 06:00, Dat1 yesterday, Dat2 today).
void ParsePeriodValue(const std::string& value, TTimePeriod& tp);

// Splits a CmdTasks list into its names (quotes removed).
std::vector<std::string> SplitTaskList(const std::string& cmd_tasks);

// The text printed by --help.
std::string CommandLineHelpText();

}  // namespace sv
