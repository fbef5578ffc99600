/*
 * Prepares desktop shortcuts and start command lines for tasks chosen in the task lists, holding
 * no state between calls. For tool tasks, ToolShortcut derives link name, arguments, file and icon
 * from a per-kind table; ToolShortcutQuestion builds the prompt and CreateToolShortcut writes the
 * entry. For backup tasks, SelectedTaskFiles resolves the selected rows, PlanBackupStart decides
 * between a single start and a choice, and DecodeStartChoice reads the dialog's answer.
 * WindowStartOptions, WindowStartCommandLine and SequentialStartArgs then build the start of a
 * separate run.
 */
#include "main/task_launchers.h"

#include "foundation/desktop_entry.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/shell_services.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "platform/file_system.h"

namespace sv {
namespace {

// Per tool kind: the link-name prefix, a description prefix that is translated, options appended
// after the quoted task file, the prompt title, and the icon index.
struct TToolKindInfo {
  const char* Prefix;
  const char* Description;
  const char* Options;
  const char* Title;
  int IconIndex;
};

const TToolKindInfo& InfoOf(TToolKind kind) {
  static const TToolKindInfo kInfo[] = {
      {"Sv-Rest-", "Restore: ", " /r /h", "Restore task", 2},
      {"Sv-Ver-", "Verify: ", " /v /h", "Verify task", 3},
      {"Sv-Clean-", "Cleanup: ", " /c /h", "Cleanup task", 1},
  };
  // Indexed by the enum value, so the rows must stay in the order Restore, Verify, Cleanup.
  return kInfo[static_cast<int>(kind)];
}

std::string TaskName(const std::string& file) { return RemoveExt(ExtractFileName(file)); }

}  // namespace

TToolShortcut ToolShortcut(TToolKind kind, const std::string& task_file,
                           const std::string& desktop_dir, const std::string& program_dir) {
  const TToolKindInfo& info = InfoOf(kind);
  TToolShortcut s;
  // A verify task "Old.ini" gives LinkName "Sv-Ver-Old" and the quoted path followed by " /v /h"
  // as arguments.
  const std::string name = TaskName(task_file);
  s.LinkName = info.Prefix + name;
  s.Description = _(info.Description) + name;
  s.Arguments = QuoteExecArg(task_file) + info.Options;
  // The ".lnk" of the name becomes ".desktop"; a dot in the task name stays.
  s.LinkFile = ShortcutFileName(AddPathDelimiter(desktop_dir) + s.LinkName + ".lnk");
  // Always placed below the program folder; CreateToolShortcut checks whether the file exists.
  s.IconFile = AddPathDelimiter(program_dir) + "ReDozod.dll";
  s.IconIndex = info.IconIndex;
  return s;
}

std::string ToolShortcutQuestion(TToolKind kind, const std::string& task_file,
                                 const TToolShortcut& shortcut, bool exists) {
  // An existing shortcut is named by its link name; a new one by the task name.
  const std::string question =
      exists ? Format(_("Replace existing desktop shortcut \"%s\"?"), {shortcut.LinkName})
             : Format(_("Create desktop shortcut for \"%s\"?"), {TaskName(task_file)});
  // The title and the question are joined with '|' in a single string.
  return _(InfoOf(kind).Title) + "|" + question;
}

int CreateToolShortcut(const TToolShortcut& shortcut, const std::string& program,
                       const std::string& task_dir) {
  TDesktopShortcut s;
  s.Name = shortcut.LinkName;
  s.Target = program;
  s.Arguments = shortcut.Arguments;
  // The working folder is passed without its trailing delimiter; the result is
  // WriteDesktopShortcut's.
  s.WorkDir = RemovePathDelimiter(task_dir);
  s.Description = shortcut.Description;
  // "ReDozod.dll" is no image here: the launcher shows the desktop's
  // default icon unless an icon file of that name was installed.
  if (IsRegularFile(shortcut.IconFile)) s.IconFile = shortcut.IconFile;
  return WriteDesktopShortcut(shortcut.LinkFile, s);
}

std::vector<std::string> SelectedTaskFiles(const TTaskListModel& list,
                                           const std::vector<int>& selected) {
  std::vector<std::string> files;
  // Order and duplicates follow `selected`; indexes outside the list are skipped.
  for (int index : selected) {
    if (index < 0 || index >= list.Count()) continue;
    const TTaskListEntry& e = list.Entries()[static_cast<size_t>(index)];
    if (e.Marked && list.Kind() == TTaskKind::Backup) continue;  // a comment line
    files.push_back(list.Resolve(e.Name));
  }
  return files;
}

TMultiShortcut MultiBackupShortcut(const std::string& current_task,
                                   const std::vector<std::string>& files) {
  TMultiShortcut m;
  // The link is named after the current task only, even when several files are listed.
  m.LinkName = "Sv-Bu-" + TaskName(current_task);
  std::string names;
  // TaskList separates quoted paths with spaces. The description separates names with ", ", so
  // files A and B give "Backup: A, B".
  for (const std::string& f : files) {
    if (!m.TaskList.empty()) m.TaskList += " ";
    m.TaskList += QuoteExecArg(f);
    if (!names.empty()) names += ", ";
    names += TaskName(f);
  }
  m.Description = _("Backup: ") + names;
  return m;
}

std::string SchedulerTaskList(const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& f : files) {
    if (!list.empty()) list += ",";
    // Comma-separated; a path is quoted only when it holds a space or a comma.
    list += QuoteIfContains(f, " ,");
  }
  return list;
}

TBackupStartPlan PlanBackupStart(const std::string& current_task, int selected_entries,
                                 bool parallel_run_active) {
  TBackupStartPlan plan;
  if (current_task.empty()) return plan;
  // A single entry with no parallel run starts directly, or reports the missing file. Several
  // entries, or any count while a parallel run is active, lead to the choice dialog.
  if (!parallel_run_active && selected_entries == 1) {
    plan.File = current_task;
    if (IsRegularFile(current_task)) {
      plan.Kind = TBackupStart::kSingle;
    } else {
      plan.Kind = TBackupStart::kMissing;
      plan.Text = Format(_("File\r\n\"%s\"\r\nnot found!"), {current_task});
    }
    return plan;
  }
  plan.Kind = TBackupStart::kChoose;
  plan.Text = Format(_("%u backup tasks selected\r\nChoose how to run the backups:"),
                     {selected_entries});
  return plan;
}

TStartChoice DecodeStartChoice(int result, bool* close_automatically) {
  // A negative result means cancel and clears the flag. Bit 256 asks for automatic closing, and
  // low byte 1 means parallel: 257 gives parallel with closing, 0 gives a sequence without it.
  if (close_automatically) *close_automatically = result >= 0 && (result & 256) != 0;
  if (result < 0) return TStartChoice::kCancel;
  return (result & 0xFF) == 1 ? TStartChoice::kParallel : TStartChoice::kSequence;
}

std::vector<std::string> WindowStartOptions(bool close_automatically, const std::string& ini_name) {
  return {"/force", "/noaction",
          std::string("/prompt:") + (close_automatically ? "delay" : "wait"), "/ini:" + ini_name,
          "/hide"};
}

std::string WindowStartCommandLine(const std::string& program,
                                   const std::vector<std::string>& options) {
  std::string line = QuoteIfContains(program, " ");
  for (const std::string& o : options) {
    // One leading '/' or '-' is stripped, and the word is split at its first colon. "/ini:Sv.ini"
    // is added as option "ini" with value "Sv.ini".
    const std::string word = o.size() > 1 && (o[0] == '/' || o[0] == '-') ? o.substr(1) : o;
    const size_t colon = word.find(':');
    if (colon == std::string::npos) AddOption(line, word);
    else AddOptionValue(line, word.substr(0, colon), word.substr(colon + 1));
  }
  return line;
}

std::vector<std::string> ExistingTaskFiles(const std::vector<std::string>& files) {
  std::vector<std::string> out;
  for (const std::string& f : files)
    if (IsRegularFile(f)) out.push_back(f);
  return out;
}

// The program comes first, then the options, then the task files that still exist, in order. The
// result is empty when none exists, so nothing is started.
std::vector<std::string> SequentialStartArgs(const std::string& program,
                                             const std::vector<std::string>& options,
                                             const std::vector<std::string>& files) {
  const std::vector<std::string> existing = ExistingTaskFiles(files);
  if (existing.empty()) return {};
  std::vector<std::string> args{program};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), existing.begin(), existing.end());
  return args;
}

}  // namespace sv
