// SvMain from process start to its exit code, without a window: the
// language, the early scan of the command line, where the settings live, the full parse, the
// program settings, and the job the command line asks for.
//
// Batch starts (force, clean, restore, verify, showlog, directory:), edit,
// end:, ini: and portable skip the single-instance check; they run in the
// process that was started, whatever else runs.
#pragma once

#include <string>
#include <vector>

namespace sv {

class TBackupJobRunner;
class TJobPrompts;
class TRunFrontEnd;
class TTaskPrompts;

// The shared configuration file of the suite, which holds the language.
inline constexpr char kLanguageCfgName[] = "SvMain.cfg";

// Starts the language layer for `args` (without the program name): the
// "lang:" option, else [Language] LangID of "SvMain.cfg" in the settings
// folder ("ini:" and "portable" move it), else the user's language. The
// catalogues come from "locale/" below the program folder.
void StartLanguage(const std::vector<std::string>& args);

// The start options skip the single-instance check.
bool SkipsInstanceCheck(int start_options);
// "Savrin-Batch" for batch starts and end actions, else "Savrin".
std::string ApplicationTitle(int start_options);

// Runs SvMain with `args` (without the program name) and returns the exit
// code. `runner` and `prompts` replace the backup run and the terminal
// (tests, the front end with windows); null takes the real ones.
// `task_prompts` answers the task routines of the real run (null: the
// headless answers); `front` shows the real runs in windows (null: headless).
// `extra_start_options` join those of the command line (soStartNow: a
// second start whose user chose to run its task here).
int RunSvMain(const std::vector<std::string>& args, TBackupJobRunner* runner = nullptr,
              TJobPrompts* prompts = nullptr, TTaskPrompts* task_prompts = nullptr,
              TRunFrontEnd* front = nullptr, int extra_start_options = 0);

}  // namespace sv
