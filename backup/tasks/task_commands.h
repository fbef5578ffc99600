// The task editor's commands on the task as a whole, without windows: "Save
// as" with its password rules and the re-pointing of the task's automatic
// starts, the new task from the wizard, desktop launchers for one or several
// tasks, and the help page of the editor's context. The dialogs they need
// come in as callbacks, so the window and the tests answer alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backup/tasks/backup_wizard.h"
#include "backup/tasks/editor_host.h"

namespace sv {

class TBackupForm;

// ---- Save as ---------------------------------------------------------------------------

// Answers of the fixed-password choice.
enum TPasswordChoice { pcCancel = -1, pcRetain = 0, pcEdit = 1, pcClear = 2 };

struct TSaveAsDialogs {
  // The Retain/Edit/Clear choice (title, text); pcCancel when cancelled.
  std::function<int(const std::string&, const std::string&)> ChoosePassword;
  // The save dialog starting from the given name; '' when cancelled.
  std::function<std::string(const std::string&)> SelectSaveName;
  // The new-password dialog ("File encryption"); false when cancelled.
  std::function<bool(std::string&)> NewPassword;
  // A Yes/No question; true for Yes.
  std::function<bool(const std::string&)> Confirm;
};

// 0 (retain) unless the fixed password is on and set; otherwise the choice.
int AskFixedPassword(TBackupForm& Form, const TSaveAsDialogs& Dialogs);
// Applies choice 1 (a new password, when one is entered) or 2 (none).
void ApplyPasswordChoice(TBackupForm& Form, int Choice, const TSaveAsDialogs& Dialogs);

// "Save as". Under a new name the automatic starts of the old file may be
// moved to the new one (asked), the copy carries no task password and
// starts its backup count at 1; under the same name it is a plain save
// (task password asked). True when the file was written.
bool SaveTaskAs(TBackupForm& Form, TEditorHost& Host, const TSaveAsDialogs& Dialogs,
                bool AskPassword);

// "Export": the entries `Indexes` (in list order) as a new task file. The
// password choice (AskFixedPassword) counts for that file only: the task in
// the editor keeps its own password and stays the one being edited. False
// with the choice cancelled, nothing chosen or the file not written.
bool ExportTask(TBackupForm& Form, const std::vector<int32_t>& Indexes,
                const std::string& FileName, int Choice, const TSaveAsDialogs& Dialogs);

// The numbers (1-based) of the automatic starts that run `TaskPath`.
std::vector<int> AutoStartsOfTask(const std::vector<TAutoTask>& Slots,
                                  const std::string& TaskPath);

// A path relative to the task folder when it lies in it.
std::string RelativeToTaskDir(const std::string& FileName);

// ---- Time schedule ---------------------------------------------------------------------

// Answers of the "Add" / "Edit" choice for a task that has a schedule.
enum TScheduleAnswer { scCancel = -1, scAdd = 0, scEdit = 1 };

// "Time schedule" of a saved task: with a schedule of its own, `Choose`
// (title, text) decides between adding another and editing that one
// (shown on the main window); otherwise, or on "Add", the host adds one
// (asking first only when nothing was chosen). True when the editor should
// close (a slot shown or filled).
bool TimeScheduleCommand(TBackupForm& Form, TEditorHost& Host,
                         const std::function<int(const std::string&, const std::string&)>& Choose);

// ---- New task ---------------------------------------------------------------------------

// "New": runs the wizard (when the program uses it) preset with the
// destination; 6 finished (the task is stored under its name, the slot
// filled), 7 an empty task, 2 cancelled (nothing changed). `RunWizard` gets
// the preset record and fills it.
int NewTaskFromWizard(TBackupForm& Form, TEditorHost& Host,
                      const std::function<int(TBackupTask&)>& RunWizard,
                      const std::string& Dest, bool IsFtp, const TFtpParams& FtpParams);

// Fills automatic-start slot `Slot` for the wizard's task.
void SetAutoTask(std::vector<TAutoTask>& Slots, int Slot, const TBackupTask& Task);

// ---- Thunderbird template ------------------------------------------------------------

class TProfileList;

struct TTbDialogs {
  // Several profiles: the chosen one's name ('' cancelled); `preset` is the
  // default profile.
  std::function<std::string(TProfileList&, const std::string& preset)> ChooseProfile;
  std::function<void(const std::string&)> Info;
  // The destination folder, starting at the given one; '' cancelled.
  std::function<std::string(const std::string&)> SelectDestination;
  // The task file, starting from the given name; '' cancelled.
  std::function<std::string(const std::string&)> SelectSaveName;
};

// "New for Thunderbird": finds the profiles in `DataFolders` (the first
// that holds any), lets one be chosen, asks destination and file name and
// writes the template task. True with TaskName set to the written file;
// errors go through the form's prompts.
bool NewTbTask(TBackupForm& Form, const std::vector<std::string>& DataFolders,
               const TTbDialogs& Dialogs, std::string& TaskName);

// ---- Desktop launchers ------------------------------------------------------------------

// "Sv-Bu-" + the task's name without folder and extension.
std::string ProposedShortcutName(const std::string& TaskFile);
// "Backup: " + that name.
std::string ProposedShortcutDescription(const std::string& TaskFile);
// The automatic starts for the shortcut dialog: "\"n: name\"" of every slot
// with a task, joined by ",".
std::string AutoStartChoices(const std::vector<TAutoTask>& Slots);
// The task as one quoted Exec argument (QuoteExecArg), or "#n" for
// automatic start n (Schedule >= 1).
std::string ShortcutFirstArgument(const std::string& TaskFile, int Schedule);
// The launcher file of a shortcut name: desktop folder + name + ".desktop".
std::string ShortcutFile(const std::string& DesktopFolder, const std::string& Name);

// Arguments of a launcher for several tasks: the tasks, " /f " and the
// extra options. At 1024 characters or more they are written one per line
// into TaskDir + Name + ".scopt" and `Arguments` becomes the quoted "@"
// reference to that file. 0, or the Windows code of a failed write.
int MultiShortcutArguments(const std::string& TaskNames, const std::string& Extra,
                           const std::string& TaskDir, const std::string& Name,
                           std::string& Arguments);

// Writes a launcher that starts `Program` with `Arguments`; 0 or a Windows
// error code.
int WriteTaskShortcut(const std::string& File, const std::string& Program,
                      const std::string& Arguments, bool RunAsAdmin,
                      const std::string& Description, const std::string& WorkDir);

// ---- Default task -------------------------------------------------------------------

// Where the dialog that chooses the default backup task starts: the folder
// of `TaskFile` when it exists, else the task folder; and its file name.
struct TDefaultTaskStart {
  std::string Folder;
  std::string FileName;
};
TDefaultTaskStart DefaultTaskStart(const std::string& TaskFile);

// ---- Help ------------------------------------------------------------------------------

// Where the editor is when F1 is pressed.
struct THelpContext {
  int MainPage = 0;          // 0 folders, 1 task settings, 2 other options
  bool SelectionFocus = false;
  int SelectionPage = 0;     // 0 sub-folders, 1 files, 2 types
  bool Ftp = false;
};
// The help page of "Data backups" in that context.
std::string BackupHelpTopic(const THelpContext& Context);

}  // namespace sv
