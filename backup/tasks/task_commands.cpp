/*
 * Carries out the editor's whole-task commands on a TBackupForm, using TEditorHost for the
 * automatic-start slots and the task list. Every question comes through a callback that is tested
 * for emptiness before use. "Save as" and "Export" share the password handling: AskFixedPassword
 * picks a choice and ApplyPasswordChoice changes Form.Task, and Export restores those fields after
 * writing. Slot numbers are 1-based in messages and shortcut arguments and 0-based in the vectors.
 * The remaining helpers build launcher names, arguments and files, pick a dialog's start folder
 * and map the editor's context to a help page.
 */
#include "backup/tasks/task_commands.h"

#include <filesystem>
#include <fstream>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/task_defaults.h"
#include "foundation/destinations.h"
#include "foundation/placeholders.h"
#include "net/mail_profiles.h"
#include "foundation/date_time.h"
#include "foundation/desktop_entry.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/shell_services.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/win_execute.h"

namespace sv {

namespace {

// This is the untranslated key; it is passed through _() where it is used.
constexpr const char* kSaveQuestion = "Do you really want to save this task?";

std::string JoinNumbers(const std::vector<int>& numbers) {
  std::string s;
  // Example: {1, 3} gives "1,3"; an empty vector gives "".
  for (int n : numbers) s += (s.empty() ? "" : ",") + std::to_string(n);
  return s;
}

}  // namespace

// ---- Save as -----------------------------------------------------------------------------

int AskFixedPassword(TBackupForm& Form, const TSaveAsDialogs& Dialogs) {
  // No question is asked without an active, non-empty fixed password or without a ChoosePassword
  // callback. Every negative answer maps to pcCancel, and other answers pass through unchanged.
  if (!Form.Task.FixPassword || Form.Task.CryptPwd.empty()) return pcRetain;
  if (!Dialogs.ChoosePassword) return pcRetain;
  const int r = Dialogs.ChoosePassword(
      _("Backup task") + ": " + ExtractFileName(Form.ActTaskName),
      _("This task is using a fixed password for encryption!\r\n"
        "How should the password be processed?"));
  return r < 0 ? pcCancel : r;
}

void ApplyPasswordChoice(TBackupForm& Form, int Choice, const TSaveAsDialogs& Dialogs) {
  // For pcEdit, the old password stays unless the dialog is accepted with a non-empty entry. For
  // pcClear, both the password and the fixed flag are cleared. Any other value changes nothing.
  if (Choice == pcEdit) {
    std::string pwd;
    if (Dialogs.NewPassword && Dialogs.NewPassword(pwd) && !pwd.empty()) Form.Task.CryptPwd = pwd;
  } else if (Choice == pcClear) {
    Form.Task.CryptPwd.clear();
    Form.Task.FixPassword = false;
  }
}

bool ExportTask(TBackupForm& Form, const std::vector<int32_t>& Indexes,
                const std::string& FileName, int Choice, const TSaveAsDialogs& Dialogs) {
  // These early returns happen before any field of the form is touched.
  if (Choice < 0 || Indexes.empty() || FileName.empty()) return false;
  // Clearing or changing the password of the copy must not change the
  // task that stays in the editor.
  const bool fixed = Form.Task.FixPassword;
  const std::string pwd = Form.Task.CryptPwd;
  const std::string task_pwd = Form.Task.TaskPwd;
  const std::string act = Form.ActTaskName;
  ApplyPasswordChoice(Form, Choice, Dialogs);
  Form.Task.TaskPwd.clear();  // a new file, as under "Save as"
  // The file is written with the changed fields. They are restored whether or not the write
  // succeeded, and ActTaskName too, so the editor keeps its own file as the current task.
  const bool ok = Form.WriteTaskFile(FileName, &Indexes);
  Form.Task.FixPassword = fixed;
  Form.Task.CryptPwd = pwd;
  Form.Task.TaskPwd = task_pwd;
  Form.ActTaskName = act;
  return ok;
}

std::vector<int> AutoStartsOfTask(const std::vector<TAutoTask>& Slots,
                                  const std::string& TaskPath) {
  std::vector<int> numbers;
  // Paths are compared by exact text. An empty path matches nothing, so an unsaved task never
  // claims empty slots. Example: matches at indexes 0 and 2 give {1, 3}.
  if (TaskPath.empty()) return numbers;
  for (size_t i = 0; i < Slots.size(); ++i)
    if (Slots[i].TaskPath == TaskPath) numbers.push_back(static_cast<int>(i) + 1);
  return numbers;
}

std::string RelativeToTaskDir(const std::string& FileName) {
  const std::string& dir = TSuiteGlobals::Current().ProgramSettings.Directories.TaskDir;
  // The prefix test is case-sensitive and needs a longer name: with TaskDir "/t", "/t/x/a" gives
  // "x/a", while "/t/" itself is returned unchanged.
  if (dir.empty()) return FileName;
  const std::string prefix = AddPathDelimiter(dir);
  if (FileName.size() > prefix.size() && FileName.compare(0, prefix.size(), prefix) == 0)
    return FileName.substr(prefix.size());
  return FileName;
}

bool SaveTaskAs(TBackupForm& Form, TEditorHost& Host, const TSaveAsDialogs& Dialogs,
                bool AskPassword) {
  // The password choice is asked first, but it is applied only after a name is chosen, so
  // cancelling leaves the password untouched.
  const int choice = AskPassword ? AskFixedPassword(Form, Dialogs) : pcRetain;
  if (choice < 0) return false;
  if (!Form.ValidateTask(_(kSaveQuestion))) return false;
  const std::string name = Dialogs.SelectSaveName ? Dialogs.SelectSaveName(Form.ActTaskName)
                                                  : std::string();
  if (name.empty()) return false;
  ApplyPasswordChoice(Form, choice, Dialogs);
  // File names differ in case on this system: only the same text is the
  // same file.
  if (name == Form.ActTaskName) return Form.SaveTask();

  std::vector<TAutoTask>* slots = Host.AutoTasks();
  std::vector<int> moved;
  if (slots) {
    // Slots move only if the user confirms. Without a Confirm callback, they keep the old file.
    const std::vector<int> used = AutoStartsOfTask(*slots, Form.ActTaskName);
    if (!used.empty() && Dialogs.Confirm &&
        Dialogs.Confirm(Format(_("The task \"%s\" is used for automatic backup %s.\r\n"
                                 "Do you want to replace it by the new task \"%s\"?"),
                               {RelativeToTaskDir(Form.ActTaskName), JoinNumbers(used),
                                RelativeToTaskDir(name)}))) {
      moved = used;
    }
  }
  // A task saved under a new name carries no task password.
  Form.Task.TaskPwd.clear();
  if (!Form.SaveAsNewTask(name)) return false;
  // The automatic starts follow only once the new file exists: a failed
  // save must not leave them pointing at nothing.
  if (slots && !moved.empty()) {
    for (int n : moved) {
      // n is the 1-based number from AutoStartsOfTask, so n - 1 is the vector index.
      TAutoTask& t = (*slots)[static_cast<size_t>(n - 1)];
      t.TaskPath = name;
      t.TaskName = RemoveExt(ExtractFileName(name));
    }
    Host.AutoTasksChanged();
  }
  Host.AddBackupTask(name);
  return true;
}

// ---- Time schedule ---------------------------------------------------------------------------

bool TimeScheduleCommand(TBackupForm& Form, TEditorHost& Host,
                         const std::function<int(const std::string&, const std::string&)>& Choose) {
  // This needs a saved task and a host that offers schedules. Without a Choose callback, an
  // existing schedule counts as cancel.
  if (Form.ActTaskName.empty() || !Host.OffersSchedules()) return false;
  std::vector<TAutoTask>* slots = Host.AutoTasks();
  const std::vector<int> used = slots ? AutoStartsOfTask(*slots, Form.ActTaskName) : std::vector<int>();
  bool ask = true;
  if (!used.empty()) {
    const int c = Choose ? Choose(_("Backup task") + ": " + ExtractFileName(Form.ActTaskName),
                                  _("This task has already a time schedule!\r\n"
                                    "Add new or edit existing time schedule?"))
                         : scCancel;
    if (c == scCancel) return false;
    if (c == scEdit) {
      // Only the first of several matching slots is shown.
      Host.ShowSchedule(used.front() - 1);
      return true;
    }
    // "Add", or any answer other than cancel or edit, adds a schedule without the host's question.
    // With no existing schedule, the question is asked.
    ask = false;
  }
  return Host.AddSchedule(Form.ActTaskName, ask);
}

// ---- New task ------------------------------------------------------------------------------

void SetAutoTask(std::vector<TAutoTask>& Slots, int Slot, const TBackupTask& Task) {
  // An out-of-range slot, including the -1 "none", is ignored.
  if (Slot < 0 || static_cast<size_t>(Slot) >= Slots.size()) return;
  TAutoTask t(RemoveExt(ExtractFileName(Task.NewTaskName)));
  t.TaskPath = Task.NewTaskName;
  t.BuProcess = Task.AutoMode;
  // Only the low seven bits of AutoDays are kept.
  t.WeekDay = Task.AutoDays & 127;
  if (t.WeekDay == 0) t.WeekDay = 1;  // no day at all: Monday, as the box shows
  t.RunIfMissed = Task.Resume;
  // Only the fractional part of AutoTime is kept: 45000.75 gives 0.75, which is added to Today().
  const double time = Task.AutoTime - static_cast<double>(static_cast<int64_t>(Task.AutoTime));
  t.NextTime = Today() + time;
  Slots[static_cast<size_t>(Slot)] = t;
}

int NewTaskFromWizard(TBackupForm& Form, TEditorHost& Host,
                      const std::function<int(TBackupTask&)>& RunWizard,
                      const std::string& Dest, bool IsFtp, const TFtpParams& FtpParams) {
  TBackupTask task;
  task.TargetDir = Dest;
  task.FtpTarget = IsFtp;
  task.FtpSettings = FtpParams;
  const bool wizard = TSuiteGlobals::Current().ProgramSettings.OtherSettings.UseWizard;
  // Without the wizard setting or a RunWizard callback, the result is 7, an empty task.
  const int r = wizard && RunWizard ? RunWizard(task) : 7;
  if (r == 7) {
    Form.NewEmptyTask();
    return 7;
  }
  // Any result other than 6 or 7 is returned unchanged, and the form is left as it was.
  if (r != 6) return r;
  ApplyWizardTask(Form, task);
  if (!Form.SaveAsNewTask(task.NewTaskName)) {
    // The task stays in the editor, to be saved elsewhere.
    Form.SetEditStatus(esChanged);
    return 6;
  }
  Host.AddBackupTask(task.NewTaskName);
  // A negative AutoNr means no slot was chosen in the wizard.
  if (task.AutoNr >= 0 && Host.AutoTasks()) {
    SetAutoTask(*Host.AutoTasks(), task.AutoNr, task);
    Host.KeepRunningInBackground();
    Host.AutoTasksChanged();
  }
  Form.SetEditStatus(esNew);
  return 6;
}

// ---- Thunderbird template ------------------------------------------------------------------

bool NewTbTask(TBackupForm& Form, const std::vector<std::string>& DataFolders,
               const TTbDialogs& Dialogs, std::string& TaskName) {
  TProfileList profiles;
  std::string folder;
  for (const std::string& f : DataFolders) {
    // The first data folder whose profiles can be read is used, stored with a trailing delimiter.
    if (profiles.ReadUserProfiles(AddPathDelimiter(f))) {
      folder = AddPathDelimiter(f);
      break;
    }
  }
  if (folder.empty()) {
    Form.Prompts().ShowError(_("No Thunderbird profiles found!"));
    return false;
  }
  std::string name = profiles.DefaultProfile();
  // A single profile is announced and taken without asking. With several, the default profile is
  // the preset, and an empty answer or an unknown name cancels.
  if (profiles.Count() == 1) {
    if (Dialogs.Info)
      Dialogs.Info(Format(_("Single Thunderbird profile \"%s\" found!"), {profiles.Name(0)}));
    name = profiles.Name(0);
  } else {
    name = Dialogs.ChooseProfile ? Dialogs.ChooseProfile(profiles, name) : std::string();
    if (name.empty()) return false;
  }
  const int index = profiles.IndexOf(name);
  if (index < 0) return false;
  const std::string profile = profiles.Profile(index).FullPath;

  // The destination dialog starts at the task's destination cut at its placeholder and resolved,
  // or the nearest existing folder, falling back to the documents folder.
  std::string start = CutAtPlaceholder(Form.Task.Destination);
  start = GetExistingDir(ResolveVolumePathText(start, false), TSuiteGlobals::Current().DocumentsDir);
  const std::string dest = Dialogs.SelectDestination ? Dialogs.SelectDestination(start) : "";
  if (dest.empty()) return false;
  const std::string file = Dialogs.SelectSaveName ? Dialogs.SelectSaveName(TaskName) : "";
  if (file.empty()) return false;
  try {
    // A write error is reported through the form, and TaskName is set only on success.
    WriteTbTemplate(file, profile, dest, folder, Form.Task.DriveId);
  } catch (const std::exception&) {
    Form.Prompts().ShowError(Format(_("Error saving task \"%s\"!"), {file}));
    return false;
  }
  TaskName = file;
  return true;
}

// ---- Desktop launchers -----------------------------------------------------------------------

std::string ProposedShortcutName(const std::string& TaskFile) {
  // Example: "/x/Mail.task" gives "Sv-Bu-Mail".
  return "Sv-Bu-" + RemoveExt(ExtractFileName(TaskFile));
}

std::string ProposedShortcutDescription(const std::string& TaskFile) {
  return _("Backup: ") + RemoveExt(ExtractFileName(TaskFile));
}

std::string AutoStartChoices(const std::vector<TAutoTask>& Slots) {
  std::string s;
  for (size_t i = 0; i < Slots.size(); ++i) {
    // Empty slots are skipped but keep their numbers: slots A, empty, C give "\"1: A\",\"3: C\"".
    if (Slots[i].TaskPath.empty()) continue;
    if (!s.empty()) s += ",";
    s += "\"" + std::to_string(i + 1) + ": " + Slots[i].TaskName + "\"";
  }
  return s;
}

std::string ShortcutFirstArgument(const std::string& TaskFile, int Schedule) {
  // A schedule of 0 or less uses the quoted task file instead.
  if (Schedule >= 1) return "#" + std::to_string(Schedule);
  return QuoteExecArg(TaskFile);
}

std::string ShortcutFile(const std::string& DesktopFolder, const std::string& Name) {
  return ShortcutFileName(AddPathDelimiter(DesktopFolder) + Name + ".lnk");
}

int MultiShortcutArguments(const std::string& TaskNames, const std::string& Extra,
                           const std::string& TaskDir, const std::string& Name,
                           std::string& Arguments) {
  Arguments = TaskNames + " /f " + Extra;
  // Below 1024 characters the arguments stay inline. At 1024 or more they go to the option file,
  // which is overwritten.
  if (Arguments.size() < 1024) return 0;
  const std::string file = AddPathDelimiter(TaskDir) + Name + ".scopt";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // Quotes stay: the option file's reader takes a quoted line as one task.
  for (const std::string& w : SplitCommandLine(Arguments, true)) out << w << "\n";
  out.close();
  if (!out) return 29;  // ERROR_WRITE_FAULT
  // Arguments are replaced only after a successful write. A failed write returns 29 and leaves the
  // long inline text.
  Arguments = "\"@" + file + "\"";
  return 0;
}

int WriteTaskShortcut(const std::string& File, const std::string& Program,
                      const std::string& Arguments, bool RunAsAdmin,
                      const std::string& Description, const std::string& WorkDir) {
  TDesktopShortcut s;
  // The launcher's name is the file name without folder and extension.
  s.Name = RemoveExt(ExtractFileName(File));
  s.Target = Program;
  s.Arguments = Arguments;
  s.RunAsAdmin = RunAsAdmin;
  s.Description = Description;
  s.WorkDir = WorkDir;
  return WriteDesktopShortcut(File, s);
}

// ---- Default task ----------------------------------------------------------------------------

TDefaultTaskStart DefaultTaskStart(const std::string& TaskFile) {
  TDefaultTaskStart s;
  const std::string dir = ExtractFilePath(TaskFile);
  std::error_code ec;
  // The error_code overload makes a failing check count as "no directory" instead of throwing.
  s.Folder = !dir.empty() && std::filesystem::is_directory(dir, ec) ? dir : AddPathDelimiter(
      TSuiteGlobals::Current().ProgramSettings.Directories.TaskDir);
  s.FileName = ExtractFileName(TaskFile);
  return s;
}

// ---- Help ------------------------------------------------------------------------------------

std::string BackupHelpTopic(const THelpContext& Context) {
  // The main pages win first, then the selection pages when focused; otherwise FTP chooses the
  // anchor. Example: page 0 with selection focus and selection page 0 gives "#subdir".
  if (Context.MainPage == 1) return "sv-settings.html";
  if (Context.MainPage == 2) return "sv-options.html";
  if (Context.SelectionFocus) {
    if (Context.SelectionPage == 1) return "sv-selections.html#filesel";
    if (Context.SelectionPage == 2) return "sv-selections.html#types";
    return "sv-selections.html#subdir";
  }
  return Context.Ftp ? "sv-task.html#ftp" : "sv-task.html#budialog";
}

}  // namespace sv
