// What a start does when SvMain already runs for the user and settings
// file: the task file of its command line goes to the running program
// (tool tasks at once, a backup task after the start dialog), a plain start
// asks it to show its window, and any other start ends without a word.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "main/single_instance.h"

namespace sv {

enum class TSecondStartStep {
  HandOver,     // send Message
  AskUser,      // start dialog first: HandOverForAnswer with its answer
  EndSilently,  // options without a task (auto ...): nothing to hand over
};

struct TSecondStartPlan {
  TSecondStartStep Step = TSecondStartStep::EndSilently;
  THandOver Message;
};

// `args` without the program name; the task file is the first word that is
// no option and no response file ("@..."), taken from `work_dir` when
// relative; `exists` tests a file.
TSecondStartPlan PlanSecondStart(const std::vector<std::string>& args, int start_options,
                                 const std::string& work_dir,
                                 const std::function<bool(const std::string&)>& exists);

// The answers of the start dialog.
enum class TStartAnswer { Edit, ControlPanel, StartBackup, Cancel };
// Edit opens the task in the running program, Control Panel selects it in
// its backup list; the other answers hand nothing over (false).
bool HandOverForAnswer(TSecondStartPlan& plan, TStartAnswer answer);

}  // namespace sv
