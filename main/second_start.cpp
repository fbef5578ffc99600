/*
 * Plans a second start: the first plain argument, resolved against the work folder, becomes the
 * task file; tool tasks are handed over at once, other existing tasks wait for the start dialog,
 * and HandOverForAnswer turns its answer into the hand-over mode.
 */
#include "main/second_start.h"

#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "main/command_line.h"

namespace sv {

TSecondStartPlan PlanSecondStart(const std::vector<std::string>& args, int start_options,
                                 const std::string& work_dir,
                                 const std::function<bool(const std::string&)>& exists) {
  TSecondStartPlan plan;
  plan.Message.WorkDir = work_dir;
  plan.Message.Args = args;
  std::string task;
  for (const std::string& word : args) {
    // Only the first remaining word is tried; a later word is never a fallback.
    if (word.empty() || word[0] == '@' || IsOptionWord(word)) continue;
    task = ExpandRelativePath(RemovePathDelimiter(work_dir), word);
    break;
  }
  // A task that does not exist is treated like a start without one.
  if (!task.empty() && exists(task)) {
    plan.Message.TaskFile = task;
    plan.Message.Mode = THandOverMode::Open;
    const bool tool = EndsText(".rsj", task) || EndsText(".cuj", task) || EndsText(".vfj", task);
    plan.Step = tool ? TSecondStartStep::HandOver : TSecondStartStep::AskUser;
    return plan;
  }
  plan.Message.Mode = THandOverMode::ShowWindow;
  plan.Step = start_options == 0 ? TSecondStartStep::HandOver : TSecondStartStep::EndSilently;
  return plan;
}

bool HandOverForAnswer(TSecondStartPlan& plan, TStartAnswer answer) {
  switch (answer) {
    case TStartAnswer::Edit:
      plan.Message.Mode = THandOverMode::Open;
      return true;
    case TStartAnswer::ControlPanel:
      plan.Message.Mode = THandOverMode::Select;
      return true;
    // StartBackup and Cancel leave the mode as Open.
    default:
      return false;
  }
}

}  // namespace sv
