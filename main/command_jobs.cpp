/*
 * Carries out one SvMain command-line job, chosen by Run from the parsed TCommandLine: show a log,
 * run cleanup, verify or restore tasks, edit a task, run backups, check the autostart state, or
 * open the main window. Backups run one after another through TBackupJobRunner or, for a parallel
 * list, as child processes watched by TRunTasks. Exit states 0 to 6 are merged with
 * WorseExitState, and the higher number wins. The end action (shutdown, logoff, standby,
 * hibernate) is worked out into cl_.LogOffMode and cl_.SuspendMode after the exit code has been
 * set. PerformSuspend or PerformEndAction then carries it out and clears it.
 */
#include "main/command_jobs.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "foundation/date_time.h"
#include "foundation/exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/process_messages.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/win_api_services.h"
#include "main/end_actions.h"
#include "platform/power.h"
#include "platform/process.h"
#include "platform/win_errors.h"
#include "tools/cleanup_engine.h"
#include "tools/restore_dialog.h"
#include "tools/verify_dialog.h"

namespace sv {
namespace {

// Indexed by cl_.InterActiveMode in ChildOptions, so the order must follow the values of that
// enumeration.
const char* const kPromptWords[] = {"wait", "delay", "quiet", "error", "silent"};
// Indexed by StartSource - 1, for StartSource values 1 to 5 only.
const char* const kStartApps[] = {"scheduler", "veltmail", "svstarter", "svplaner", "zevaz"};

}  // namespace

std::string ExitStateText(int state) {
  switch (state) {
    case 0: return "";
    case 1: return _("Task not found") + "!";
    case 2: return _("Destination path not found") + "!";
    case 3: return _("Source directory not found") + "!";
    case 4: return _("Errors during backup") + "!";
    case 5: return _("The backup was aborted by the user or due to an error") + "!";
    case 6: return _("Invalid task configuration") + "!";
    default: return _("Unexpected error") + "!";
  }
}

// Any code above 6 becomes kExitAborted, whatever the child reported (for example 128 + signal).
int ChildExitState(uint32_t code) { return code <= 6 ? static_cast<int>(code) : kExitAborted; }

int WorseExitState(int a, int b) {
  // States outside 0..6 are ranked as aborts before the maximum is taken: (2, 4) gives 4 and (-1,
  // 0) gives kExitAborted.
  auto norm = [](int s) { return s >= 0 && s <= 6 ? s : kExitAborted; };
  return std::max(norm(a), norm(b));
}

// ---- Prompts ------------------------------------------------------------------------

void TJobPrompts::Message(const std::string& text) {
  // The shared texts use "\r\n"; on a terminal a plain newline is enough.
  std::string line = ReplaceStr(text, "\r\n", "\n");
  std::fprintf(stderr, "SvMain: %s\n", line.c_str());
}

// Without a display, the catch-up question is always answered yes after the text has been printed.
bool TJobPrompts::ConfirmCatchUp(const std::string& text) {
  Message(text);
  Message(_("Catching up on the backup now."));
  return true;
}

bool TJobPrompts::EditTask(const std::string& /*task_file*/, const std::string& /*settings_file*/) {
  // A false return makes Run end with kExitInvalidTask.
  Message(_("The task editor needs a display."));
  return false;
}

void TJobPrompts::ShowLog(const std::string& file_name, const std::string& text) {
  std::fprintf(stdout, "%s\n", file_name.c_str());
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A newline is added only when the text lacks one, so the next output starts on its own line.
  if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
  std::fflush(stdout);
}

// ---- Parallel children ------------------------------------------------------------------

TRunTasks::TRunTasks(std::string program, std::vector<std::string> options)
    : program_(std::move(program)), options_(std::move(options)) {}

void TRunTasks::AddTask(const std::string& name) {
  // A task listed twice is started only once; the list keeps its order, and Run's states follow
  // that order.
  for (const std::string& t : tasks_)
    if (t == name) return;
  tasks_.push_back(name);
}

std::vector<std::string> TRunTasks::ChildArgs(int n, const std::string& task) const {
  std::vector<std::string> args{program_};
  args.insert(args.end(), options_.begin(), options_.end());
  // Each child gets its 1-based position in the list, and the task file as its last argument.
  args.push_back("/xinst:" + std::to_string(n));
  args.push_back(task);
  return args;
}

std::vector<int> TRunTasks::Run(TJobPrompts& prompts, const std::function<bool()>& cancelled) {
  // States start as aborts, so a child that could not be started reports kExitAborted.
  std::vector<int> states(tasks_.size(), kExitAborted);
  std::vector<std::unique_ptr<ChildProcess>> children(tasks_.size());
  ProcessRunner& runner = ProcessRunner::Current();
  for (size_t i = 0; i < tasks_.size(); ++i) {
    ProcessSpec spec;
    spec.Program = program_;
    spec.Args = ChildArgs(static_cast<int>(i) + 1, tasks_[i]);
    // Children get no input, so none of them waits on the terminal.
    spec.Input = ChildInput::Null;
    const int err = runner.Start(spec, &children[i]);
    if (err != 0) {
      prompts.Message(Format(_("Error on starting Savrin: %s"), {SystemErrorText(err)}));
      children[i].reset();
    }
  }
  // Wait for every child; each keeps running while the others are polled.
  bool running = true;
  bool cancel_sent = false;
  // Each pass waits up to 100 ms on every child still running, then handles messages. The loop
  // ends when a pass finds no child left; failed starts stay null and are skipped.
  while (running) {
    running = false;
    // The cancel callback is asked only until it first returns true, so the message appears once.
    if (!cancel_sent && cancelled && cancelled()) {
      // A Ctrl+C from the terminal reaches the children of the same process
      // group by itself; a signal sent to this process alone cannot be
      // passed on politely through the process layer, so the children
      // finish and their exit codes are still collected.
      cancel_sent = true;
      prompts.Message(_("Cancelled: waiting for the parallel backups to end."));
    }
    for (size_t i = 0; i < children.size(); ++i) {
      if (!children[i]) continue;
      if (!children[i]->Wait(100)) {
        running = true;
        continue;
      }
      uint32_t code = kStillActive;
      // If the exit code cannot be read, the child counts as aborted.
      if (children[i]->GetExitCode(&code) != 0) code = kExitAborted;
      if (children[i]->TermSignal() != 0)
        prompts.Message(Format(_("Backup task \"%s\" ended by signal %d"),
                               {tasks_[i], children[i]->TermSignal()}));
      states[i] = ChildExitState(code);
      children[i].reset();
    }
    ProcessMessages();
  }
  return states;
}

// ---- Jobs ----------------------------------------------------------------------------------

TCommandJobs::TCommandJobs(TCommandLine& cl, TProgramSettings& settings, const TJobContext& ctx,
                           TBackupJobRunner& runner, TJobPrompts& prompts)
    : cl_(cl), settings_(settings), ctx_(ctx), runner_(runner), prompts_(prompts) {
  // The command line's shutdown kind is kept apart, because SetEndActionFromResult overwrites
  // cl_.LogOffMode.
  requested_down_ = cl_.LogOffMode;
}

void TCommandJobs::SetExitCode(int code, int task_nr) {
  exit_code_ = code;
  failed_task_ = task_nr;
}

TInteraction TCommandJobs::DefaultInteraction() const {
  // An explicit /prompt: wins; otherwise a batch logon runs quietly, and any other start uses the
  // delayed interaction.
  if (cl_.InterActiveMode != iaNone) return cl_.InterActiveMode;
  return ctx_.BatchLogon ? iaQuiet : iaDelay;
}

std::vector<std::string> TCommandJobs::ResolveTasks(const std::string& cmd_tasks,
                                                    std::vector<int>* numbers) const {
  std::vector<std::string> files;
  std::vector<int> nrs;
  auto add = [&](const std::string& file, int nr) {
    files.push_back(file);
    nrs.push_back(nr);
  };
  for (const std::string& item : SplitTaskList(cmd_tasks)) {
    // "#" adds every active automatic task that has a path, "#0" those run by request, and "#n"
    // task n; automatic task numbers are 1-based.
    if (item[0] == '#') {
      const std::string rest = item.substr(1);
      int64_t n = -1;
      if (rest.empty()) {
        for (size_t i = 0; i < settings_.AutoTasks.size(); ++i)
          if (settings_.AutoTasks[i].IsActive() && !settings_.AutoTasks[i].TaskPath.empty())
            add(settings_.AutoTasks[i].TaskPath, static_cast<int>(i) + 1);
      } else if (TryStrToInt64(rest, n) && n == 0) {
        for (size_t i = 0; i < settings_.AutoTasks.size(); ++i)
          if (settings_.AutoTasks[i].BuProcess == asByRequest &&
              !settings_.AutoTasks[i].TaskPath.empty())
            add(settings_.AutoTasks[i].TaskPath, static_cast<int>(i) + 1);
      } else if (n >= 1 && n <= static_cast<int64_t>(settings_.AutoTasks.size())) {
        const TAutoTask& t = settings_.AutoTasks[static_cast<size_t>(n - 1)];
        if (!t.TaskPath.empty()) add(t.TaskPath, static_cast<int>(n));
      } else {
        prompts_.Message(Format(_("No automatic task \"%s\""), {item}));
      }
      continue;
    }
    std::string name = ExpandPathPlaceholders(item);
    // A relative name is looked up in the current folder first, with or without ".buj", and
    // otherwise in the task folder.
    if (!name.empty() && name[0] != '/') {
      const std::string here = ExpandRelativePath(CurrentDir(), name);
      const std::string here_buj = AddExt(here, "buj", 0);
      if (IsRegularFile(here) || IsRegularFile(here_buj))
        name = here;
      else
        name = ExpandRelativePath(RemovePathDelimiter(settings_.TaskDir), name);
    }
    // When no such file exists, the name with ".buj" added is used unchecked; a missing file shows
    // up later in RunParallel or the run.
    if (!IsRegularFile(name)) name = AddExt(name, "buj", 0);
    // Named files carry task number 0, as they belong to no automatic task.
    add(name, 0);
  }
  if (numbers) *numbers = nrs;
  return files;
}

std::vector<std::string> TCommandJobs::ChildOptions() const {
  // Children run forced and without end actions; RunBackups works out the end action once the
  // whole list has ended.
  std::vector<std::string> opts{"/force", "/noaction", "/ini:" + ctx_.IniName, "/hide"};
  if (cl_.InterActiveMode != iaNone)
    opts.push_back(std::string("/prompt:") + kPromptWords[cl_.InterActiveMode]);
  // Every thread priority other than higher or normal becomes /speed:slow.
  if (cl_.BuThPr == tpHigher) opts.push_back("/speed:fast");
  else if (cl_.BuThPr != tpNormal) opts.push_back("/speed:slow");
  if (cl_.StartSource >= 1 && cl_.StartSource <= 5)
    opts.push_back(std::string("/startapp:") + kStartApps[cl_.StartSource - 1]);
  if (!ctx_.CmdLogDir.empty()) opts.push_back("/logdir:" + ctx_.CmdLogDir);
  // What else shapes a run goes along, so that each child runs its task as
  // a sequential run would.
  opts.insert(opts.end(), cl_.RunOptionWords.begin(), cl_.RunOptionWords.end());
  return opts;
}

bool TCommandJobs::EndActionSuppressed(int exit_state) const {
  return ErrActionsSuppress(cl_.NoActionOnError, exit_state);
}

TBuResult TCommandJobs::GetEndActionResult() const {
  // Without AllowAction there is never an end action; a down task is chosen before standby or
  // hibernate.
  if (!cl_.AllowAction) return brOK;
  if (cl_.DownTask()) return cl_.LogOffMode == dmLogOff ? brLogOff : brShutdown;
  if (cl_.SuspendMode == smStandby) return brStandby;
  if (cl_.SuspendMode == smHibernate) return brHibernate;
  return brOK;
}

void TCommandJobs::SetEndActionFromResult(TBuResult result) {
  cl_.LogOffMode = dmNone;
  cl_.SuspendMode = smNone;
  // Both modes are cleared first, so brOK, a disallowed action or a suppressing exit state leaves
  // no action. exit_code_ must already be set, so callers call SetExitCode before this.
  if (!cl_.AllowAction || result == brOK || EndActionSuppressed(exit_code_)) return;
  switch (result) {
    case brShutdown:
      // The kind of shutdown the command line asked for; a run's own
      // shutdown request (none asked for) is a plain shutdown.
      cl_.LogOffMode = requested_down_ != dmNone && requested_down_ != dmLogOff
                           ? requested_down_
                           : dmShutdown;
      break;
    case brLogOff: cl_.LogOffMode = dmLogOff; break;
    case brStandby: cl_.SuspendMode = smStandby; break;
    case brHibernate: cl_.SuspendMode = smHibernate; break;
    default: break;
  }
}

int TCommandJobs::PerformSuspend() {
  if (cl_.SuspendMode == smNone) return 0;
  const PowerAction action = cl_.SuspendMode == smStandby ? PowerAction::kSuspend
                                                          : PowerAction::kHibernate;
  // The mode is cleared before the attempt, so a second call does nothing even after a failure.
  cl_.SuspendMode = smNone;
  const int err = Power::Current().Perform(action, false);
  if (err != 0)
    prompts_.Message(Format(_("Suspend failed: %s"), {SystemErrorText(err)}));
  return err;
}

int TCommandJobs::PerformEndAction() {
  // A pending suspend is carried out instead of a shutdown or logoff.
  if (cl_.SuspendMode != smNone) return PerformSuspend();
  const TDownMode mode = cl_.LogOffMode;
  // Cleared before acting, so the end action runs at most once.
  cl_.LogOffMode = dmNone;
  if (mode == dmNone) return 0;
  // Idle-off only when nobody else is logged on; sessions that cannot be
  // counted count as someone.
  if (mode == dmIdleOff && OtherSessionsExist()) {
    prompts_.Message(_("The computer is not shut down: other sessions may be active."));
    return 0;
  }
  // The same calls as the main window's end actions (main/end_actions.h).
  PowerCapabilities caps;
  // If the capabilities cannot be read, empty ones are used and DownModeRequest decides with
  // those.
  if (!Power::Current().Capabilities(&caps)) caps = {};
  TPowerRequest request;
  // When DownModeRequest gives no request for the mode, nothing happens and 0 is returned.
  if (!DownModeRequest(mode, caps, &request)) return 0;
  const int err = Power::Current().Perform(request.Action, request.Force);
  if (err != 0)
    prompts_.Message(Format(_("Shutdown or logoff failed: %s"), {SystemErrorText(err)}));
  return err;
}

int TCommandJobs::RunParallel(const std::vector<std::string>& tasks) {
  TRunTasks supervisor(ctx_.ProgramPath, ChildOptions());
  int worst = kExitOK;
  for (const std::string& task : tasks) {
    if (!IsRegularFile(task)) {
      // A missing task of a parallel list is not started, but it is not
      // forgotten either: the list did not run as asked.
      prompts_.Message(Format(_("File\r\n\"%s\"\r\nnot found!"), {task}));
      // A missing file is reported, counted as task not found and never started.
      worst = WorseExitState(worst, kExitTaskNotFound);
      continue;
    }
    supervisor.AddTask(task);
  }
  const std::vector<int> states =
      supervisor.Run(prompts_, [this] { return runner_.Cancelled(); });
  // States follow supervisor.Tasks(), which holds only the tasks that were added, so missing files
  // do not shift the indexes.
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i] != 0)
      prompts_.Message(Format(_("%s: %s"), {supervisor.Tasks()[i], ExitStateText(states[i])}));
    worst = WorseExitState(worst, states[i]);
  }
  return worst;
}

TBuResult TCommandJobs::RunSequential(const std::string& cmd_tasks, TInteraction interaction) {
  std::vector<int> numbers;
  const std::vector<std::string> files = ResolveTasks(cmd_tasks, &numbers);
  int worst = kExitOK;
  int worst_task = 0;
  TBuResult end_result = brOK;
  bool any_error = false;
  for (size_t i = 0; i < files.size(); ++i) {
    int state = kExitOK;
    // Cancellation is checked before each task, so the running task finishes and the rest counts
    // as an abort.
    if (runner_.Cancelled()) {
      // The rest of the list does not run: that is an abort, not a success.
      worst = WorseExitState(worst, kExitAborted);
      break;
    }
    const TBuResult r = runner_.RunBackupJob(numbers[i], interaction, files[i], cl_.BuThPr, state);
    // worst_task records the task that first raised worst to its level: with states 0, 4, 2 it is
    // the second task's number.
    if (state != kExitOK && WorseExitState(worst, state) != worst) {
      worst = WorseExitState(worst, state);
      worst_task = numbers[i];
    }
    if (r == brError) any_error = true;
    else if (r != brOK && r != brWait && r != brRepeat) end_result = r;
    if (state != kExitOK)
      prompts_.Message(Format(_("%s: %s"), {files[i], ExitStateText(state)}));
  }
  if (files.empty() && !cmd_tasks.empty() && cmd_tasks[0] == '#')
    prompts_.Message(_("No active automatic tasks."));
  SetExitCode(worst, worst_task);
  if (end_result != brOK) return end_result;
  // brError is returned only when a run failed while every exit state stayed 0.
  return any_error && worst == kExitOK ? brError : brOK;
}

void TCommandJobs::RunBackups() {
  const TInteraction interaction = DefaultInteraction();
  // The resolved mode is written back, so Prepare and ChildOptions never see iaNone and children
  // always get /prompt:.
  cl_.InterActiveMode = interaction;
  // With neither tasks nor a source folder, every active automatic task runs.
  if (cl_.CmdTasks.empty() && cl_.SDir.empty()) cl_.CmdTasks = "#";
  if (cl_.CmdTasks.empty()) {
    // A replacement source folder needs a task to back it up with: the
    // default task when there is one.
    cl_.CmdTasks = QuoteIfContains(settings_.Settings.OtherSettings.DefaultTask, " ,\"");
    if (cl_.CmdTasks.empty()) {
      prompts_.Message(_("No backup task given for the folder") + " " + cl_.SDir);
      SetExitCode(kExitTaskNotFound, 0);
      return;
    }
  }
  // An unattended start leaves a trace in the system log.
  if ((IsQuietInteraction(interaction) || cl_.StartSource != 0) && EventSourceRegistered("Savrin"))
    WriteEventLog("Savrin", 4, 0, {cl_.CmdTasks}, 0x4000000A);
  if (cl_.LockDown) {
    const int err = Power::Current().Perform(PowerAction::kLock, false);
    if (err != 0) prompts_.Message(Format(_("Locking failed: %s"), {SystemErrorText(err)}));
  }
  int delay = cl_.StartDelay;
  // With a random delay the wait is drawn from 1 to StartDelay seconds; a StartDelay of 10 waits 1
  // to 10 seconds, slept one second at a time.
  if (cl_.RandomDelay && delay > 1) {
    std::random_device rd;
    delay = std::uniform_int_distribution<int>(1, delay)(rd);
  }
  for (; delay > 0; --delay) std::this_thread::sleep_for(std::chrono::seconds(1));

  const std::vector<std::string> items = SplitTaskList(cl_.CmdTasks);
  // Only a list of more than one named task runs in parallel; automatic task lists always run one
  // after another.
  const bool parallel = cl_.BuParallel && items.size() > 1 && cl_.CmdTasks[0] != '#';
  runner_.Prepare(cl_);
  if (parallel) {
    SetExitCode(RunParallel(ResolveTasks(cl_.CmdTasks)), 0);
    SetEndActionFromResult(GetEndActionResult());
  } else {
    // A list of automatic tasks never leads to an end action.
    if (cl_.CmdTasks[0] == '#') cl_.AllowAction = false;
    const TBuResult requested = GetEndActionResult();
    runner_.SetEndAction(requested);
    prompts_.JobTrayStart('B', _("Backup task"), cl_.CmdTasks, IsQuietInteraction(interaction));
    const TBuResult r = RunSequential(cl_.CmdTasks, interaction);
    prompts_.JobTrayEnd(interaction == iaDelay);
    // A run's own end action wins over the one the command line asked for; brOK and brError fall
    // back to the request.
    if (cl_.AllowAction) SetEndActionFromResult(r != brOK && r != brError ? r : requested);
    else SetEndActionFromResult(brOK);
  }
  // A suspend happens here, right after the backups; shutdown and logoff are left to Run's
  // PerformEndAction.
  if (cl_.SuspendMode != smNone) PerformSuspend();
}

bool TCommandJobs::CatchUpInterruptedBackup(bool look_at_schedules) {
  std::string task;
  TDateTime start = 0;
  // Without a lock file naming a task, nothing was interrupted; false means no backup was run.
  if (!ReadLockFile(ctx_.SettingsDir, task, start) || task.empty()) return false;
  const std::string head =
      _("Due to a system error, the following backup could not be completed:") + "\r\n";
  const int index = settings_.AutoTaskIndexOf(task);
  // An active automatic task is left to its schedule, and the user is only told when notifications
  // are on.
  if (look_at_schedules && index >= 0 && settings_.AutoTasks[index].IsActive()) {
    // The schedule runs it again by itself; tell the user when asked to.
    if (settings_.Settings.StartSettings.FailNotification)
      prompts_.Message(head + Format(_("Automatic backup %u: "), {index + 1}) + task);
    return false;
  }
  const std::string question =
      head + Format(_("%s\r\nStart time: %s\r\nDo you want to catch up on this backup now?"),
                    {task, TimeStampToText(start)});
  if (!prompts_.ConfirmCatchUp(question)) return false;
  int state = kExitOK;
  runner_.Prepare(cl_);
  runner_.RunBackupJob(0, DefaultInteraction(), task, cl_.BuThPr, state);
  // The catch-up state is merged with any exit code already set, never replacing a worse one.
  SetExitCode(WorseExitState(exit_code_, state), 0);
  if (state != kExitOK) prompts_.Message(Format(_("%s: %s"), {task, ExitStateText(state)}));
  return true;
}

void TCommandJobs::RunAutoStart() {
  if (EventSourceRegistered("Savrin")) WriteEventLog("Savrin", 4, 0, {}, 0x4000000B);
  // LastError holds the task number times 100 plus the exit state: 304 reports automatic backup 3
  // with "Errors during backup".
  if (settings_.Settings.StartSettings.FailNotification && settings_.LastError > 0) {
    prompts_.Message(_("There were errors during backup on last logoff/shutdown:") + "\r\n" +
                     Format(_("Automatic backup %u: "), {settings_.LastError / 100}) +
                     ExitStateText(settings_.LastError % 100));
    settings_.LastError = 0;
    try {
      // A failed save is shown, but the value in memory is reset all the same.
      SaveLastError(ctx_.IniName, 0);
    } catch (const Exception& e) {
      prompts_.Message(e.what());
    }
  } else {
    // The catch-up check runs only when there was no last error to report.
    CatchUpInterruptedBackup(true);
  }
  // The own schedules due now come with the scheduler.
}

void TCommandJobs::ShowLogJob() {
  std::string name;
  const std::vector<std::string> items = SplitTaskList(cl_.CmdTasks);
  if (!items.empty()) {
    // The first item names a log below the log folder, or the settings folder when none is set,
    // with its extension replaced by "log".
    const std::string log_dir = settings_.LogDir.empty() ? ctx_.SettingsDir : settings_.LogDir;
    name = ExpandRelativePath(RemovePathDelimiter(log_dir), ExpandPathPlaceholders(items[0]));
    name = ReplaceExt(name, "log");
  } else {
    name = settings_.DefaultLogName;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    prompts_.Message(Format(_("File\r\n\"%s\"\r\nnot found!"), {name}));
    SetExitCode(kExitTaskNotFound, 0);
    return;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  std::string bytes = buf.str();
  std::string text;
  // A UTF-16LE byte-order mark is decoded, a UTF-8 one is stripped, and anything else goes through
  // DecodeTextBytes.
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
    text = Utf16LeToUtf8(std::string_view(bytes).substr(2));
  else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    text = bytes.substr(3);
  else
    text = DecodeTextBytes(bytes);
  prompts_.ShowLog(name, text);
}

std::vector<std::string> TCommandJobs::ResolveToolTasks(const std::string& cmd_tasks,
                                                        const std::string& ext) const {
  std::vector<std::string> files;
  for (const std::string& item : SplitTaskList(cmd_tasks)) {
    std::string name = ExpandPathPlaceholders(item);
    // Unlike ResolveTasks, a relative name always resolves in the task folder, there is no '#'
    // form, and the extension is always added.
    if (!name.empty() && name[0] != '/')
      name = ExpandRelativePath(RemovePathDelimiter(settings_.TaskDir), name);
    files.push_back(AddExt(name, ext, 0));
  }
  return files;
}

TBuResult TCommandJobs::RunVerifyTasks(const std::string& cmd_tasks, TInteraction interaction) {
  // Each tool kind is RunToolTasks with its own extension, missing-file event, log bit and
  // starter.
  return RunToolTasks(cmd_tasks, interaction, "vfj", 0xC0000014, lmVerify, StartVerifyTask);
}

TBuResult TCommandJobs::RunRestoreTasks(const std::string& cmd_tasks, TInteraction interaction) {
  return RunToolTasks(cmd_tasks, interaction, "rsj", 0xC000000F, lmRestore, StartRestoreTask);
}

TBuResult TCommandJobs::RunCleanupTasks(const std::string& cmd_tasks, TInteraction interaction) {
  return RunToolTasks(cmd_tasks, interaction, "cuj", 0xC0000010, lmCleanup, StartCleanupTask);
}

TBuResult TCommandJobs::RunToolTasks(const std::string& cmd_tasks, TInteraction interaction,
                                     const std::string& ext, uint32_t missing_event, int log_bit,
                                     const TToolTaskStarter& start) {
  TBuResult result = brOK;
  int worst = kExitOK;
  if ((IsQuietInteraction(interaction) || cl_.StartSource != 0) && EventSourceRegistered("Savrin"))
    WriteEventLog("Savrin", 4, 0, {cmd_tasks}, 0x4000000A);
  // A prompting run without /wait: gets 0. Every other run gets the /wait: value or the program's
  // automatic wait time.
  const int wait = (interaction != iaPrompt || cl_.WaitTime >= 0)
                       ? (cl_.WaitTime >= 0 ? cl_.WaitTime : settings_.Settings.ViewSettings.AutoWaitTime)
                       : 0;
  for (const std::string& file : ResolveToolTasks(cmd_tasks, ext)) {
    if (runner_.Cancelled()) break;
    int state = kExitOK;
    if (!IsRegularFile(file)) {
      // An unattended or quiet run reports a missing file only in the system log, without a
      // message.
      if ((IsQuietInteraction(interaction) || cl_.StartSource != 0) && EventSourceRegistered("Savrin"))
        WriteEventLog("Savrin", 1, 1, {file}, static_cast<int>(missing_event));
      else
        prompts_.Message(Format(_("File\r\n\"%s\"\r\nnot found!"), {file}));
      state = kExitTaskNotFound;
      result = brError;
    } else {
      result = start(file, GetActionLogMode(log_bit), wait, static_cast<int>(GetEndActionResult()),
                     interaction, state);
    }
    worst = WorseExitState(worst, state);
    // The first error, a missing file included, stops the rest of the list.
    if (result == brError) break;
  }
  SetExitCode(worst, 0);
  return result;
}

int TCommandJobs::Run() {
  SetExitCode(0, 0);
  // Command-line errors are printed and nothing runs.
  if (!cl_.Errors.empty()) {
    for (const std::string& e : cl_.Errors) prompts_.Message(e);
    return kExitInvalidTask;
  }
  prompts_.ErrActions = cl_.NoActionOnError;
  prompts_.UpdateCheck = cl_.UpdateCheck;
  // The order of the tests sets the priority: log, tools, edit, backups, autostart, then the main
  // window.
  if (cl_.ProtTask) {
    ShowLogJob();
  } else if (cl_.CleanTask || cl_.VerifyTask || cl_.RestTask) {
    const TInteraction interaction = DefaultInteraction();
    const char kind = cl_.CleanTask ? 'C' : cl_.VerifyTask ? 'V' : 'R';
    prompts_.JobTrayStart(kind,
                          _(kind == 'C' ? "Cleanup task" : kind == 'V' ? "Verify task" : "Restore task"),
                          cl_.CmdTasks, IsQuietInteraction(interaction));
    const TBuResult r = kind == 'C'   ? RunCleanupTasks(cl_.CmdTasks, interaction)
                        : kind == 'V' ? RunVerifyTasks(cl_.CmdTasks, interaction)
                                      : RunRestoreTasks(cl_.CmdTasks, interaction);
    prompts_.JobTrayEnd(interaction == iaDelay);
    SetEndActionFromResult(r);
    PerformEndAction();
  } else if (cl_.DoEdit) {
    const std::vector<std::string> files = ResolveTasks(cl_.CmdTasks, nullptr);
    if (!prompts_.EditTask(files.empty() ? std::string() : files.front(), ctx_.IniName))
      SetExitCode(kExitInvalidTask, 0);
  } else if (cl_.ForceTask || cl_.DownTask() || (ctx_.StartOptions & soStartNow)) {
    RunBackups();
    PerformEndAction();
  } else if (cl_.StartTask) {
    RunAutoStart();
  } else if (const int code = prompts_.RunMainWindow(settings_); code >= 0) {
    SetExitCode(code, 0);
  } else {
    prompts_.Message(_("Nothing to do: the main window needs a display.\r\n"
                       "Run a backup task with: SvMain /force <task.buj> (see SvMain --help)."));
    SetExitCode(kExitInvalidTask, 0);
  }
  return exit_code_;
}

}  // namespace sv
