// The main window's task files: new, open and edit from the lists (the task
// editor and the tool windows), what a second start hands over, and the
// deletion of task files from disk with its guards.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>

#include "backup/tasks/editor_host.h"
#include "backup/tasks/forms/edit_backup_task.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/settings_location.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "main/windows/backup_task_panel.h"
#include "main/windows/main_window.h"
#include "main/windows/tool_task_windows.h"

namespace sv {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString T(const char* text) { return Q(_(text)); }

// Tool kinds are numbered one above their tool, so Restore maps to tool 0. Backup would give -1.
TToolKind ToolOf(TTaskKind kind) { return static_cast<TToolKind>(static_cast<int>(kind) - 1); }

// Only the restore, verify and cleanup extensions are recognised. Any other file, with or without
// an extension, is treated as a backup task.
TTaskKind KindOfFile(const std::string& f) {
  return EndsText(".rsj", f)   ? TTaskKind::Restore
         : EndsText(".vfj", f) ? TTaskKind::Verify
         : EndsText(".cuj", f) ? TTaskKind::Cleanup
                               : TTaskKind::Backup;
}

// Builds a dialog filter such as the translated "Backup tasks" followed by " (*.buj)".
QString KindFilter(const char* name, const char* ext) {
  return Q(_(name)) + " (*." + ext + ")";
}

QString AllFilter() { return T("all") + " (*)"; }

// While the editor or a tool window is open, the window takes no second one.
class TOpening {
 public:
  // Sets the flag for its lifetime and clears it on destruction, even when the editor call throws.
  // The previous value is not kept, so each caller here first returns if the flag is already set.
  explicit TOpening(bool& flag) : flag_(flag) { flag_ = true; }
  ~TOpening() { flag_ = false; }
  TOpening(const TOpening&) = delete;
  TOpening& operator=(const TOpening&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TBuMainForm::sbBackupClick() {
  ShowBackupPage();
  // The choice is offered only when there is no current backup task and the backup list is empty;
  // otherwise the click just shows the page.
  if (!settings_.CurrentTask.empty() || List(TTaskKind::Backup).Count() > 0) return;
  const QDir dir(Q(settings_.TaskDir));
  // Only `.buj` files directly inside TaskDir count. With none there, a new task is created, else
  // the open dialog follows.
  if (dir.entryList({"*.buj"}, QDir::Files).isEmpty()) NewBackupTask();
  else OpenBackupTasks();
}

// Returns an empty list when the dialog is cancelled. A filter index outside the list leaves the
// dialog's own choice. With `must_exist` several existing files can be picked; otherwise a single
// name that need not exist. Hidden files are listed too.
QStringList TBuMainForm::ChooseTaskFiles(const QString& title, const QString& dir,
                                         const QStringList& filters, int selected_filter,
                                         bool must_exist) {
  QFileDialog dialog(this, title, dir);
  dialog.setFileMode(must_exist ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  if (selected_filter >= 0 && selected_filter < filters.size())
    dialog.selectNameFilter(filters[selected_filter]);
  dialog.setFilter(dialog.filter() | QDir::Hidden);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

// What the task editor asks of the main window while it is open.
class TBuMainForm::EditorHost : public TEditorHost {
 public:
  explicit EditorHost(TBuMainForm& form) : form_(form) {}
  // A task stored under a new name goes on top of the backup list.
  void AddBackupTask(const std::string& file) override {
    form_.List(TTaskKind::Backup).Place(file, -1);
  }
  // The editor's request to keep the program in the background sets SysTray at once, without the
  // question AskKeepRunning asks.
  void KeepRunningInBackground() override { form_.settings_.SysTray = true; }

 private:
  TBuMainForm& form_;
};

void TBuMainForm::NewBackupTask() {
  if (opening_) return;
  // The new task starts with the destination of the task shown: an FTP
  // server's settings, else its folder (the folder of a zip archive).
  const TBackupTaskDescription& shown = backupPanel->Description();
  TFtpParams ftp;
  InitFtpParams(ftp);
  std::string dir;
  // Only a described task counts. An FTP destination copies its stored FTP settings, and any other
  // kind passes its state destination as the start folder.
  const bool is_ftp = shown.Described && shown.DestKind == TDestFieldKind::Ftp;
  if (is_ftp) LoadFtpParams(shown.TaskFile, ftp);
  else if (shown.Described) dir = shown.StateDestination;
  std::string saved;
  {
    // The inner scope ends the busy flag and the host before the result is placed in the list.
    TOpening busy(opening_);
    EditorHost host(*this);
    saved = sv::NewBackupTask(dir, is_ftp, ftp, settings_.IniName, &host);
  }
  // An empty result leaves the current task and the list unchanged.
  if (saved.empty()) return;
  settings_.CurrentTask = saved;
  List(TTaskKind::Backup).Place(saved, 0);
  ShowBackupPage();
}

void TBuMainForm::OpenBackupTasks() {
  std::string dir = ExtractFilePath(settings_.CurrentTask);
  // The dialog starts in the current task's folder when that still exists, else in TaskDir.
  if (dir.empty() || !std::filesystem::is_directory(dir)) dir = settings_.TaskDir;
  const QStringList files =
      ChooseTaskFiles(T("Select backup task"), Q(dir), {KindFilter("Backup tasks", "buj"), AllFilter()},
                      0, true);
  if (files.isEmpty()) return;
  TTaskListModel& list = List(TTaskKind::Backup);
  if (files.size() == 1) {
    // A single file goes at the selected row. With no selection, currentRow is -1 and the row
    // becomes 0.
    list.Place(files[0].toStdString(), std::max(lbMyBackups->currentRow(), 0));
  } else {
    // From the last to the first, each at the top: they end up in the
    // dialog's order, the first of them on top.
    for (int i = files.size() - 1; i >= 0; --i) list.Place(files[i].toStdString(), -1);
  }
  // The first chosen file becomes current even when several were added.
  settings_.CurrentTask = files[0].toStdString();
  ShowBackupPage();
}

void TBuMainForm::EditCurrentTask() {
  // With no current task this falls back to creating one. NewBackupTask makes its own busy check.
  if (settings_.CurrentTask.empty()) {
    NewBackupTask();
    return;
  }
  if (opening_) return;
  std::string saved;
  {
    TOpening busy(opening_);
    EditorHost host(*this);
    saved = EditBackupTask(settings_.CurrentTask, settings_.IniName, &host);
  }
  if (!saved.empty()) {
    settings_.CurrentTask = saved;
    List(TTaskKind::Backup).Place(saved, 0);
  }
  // The backup page is shown whether or not the editor saved.
  ShowBackupPage();
}

void TBuMainForm::NewToolTask(TTaskKind kind) {
  if (opening_) return;
  std::string saved;
  {
    TOpening busy(opening_);
    // The tool window receives the current backup task's file together with the settings file and
    // TaskDir.
    saved = sv::NewToolTask(ToolOf(kind), settings_.CurrentTask, settings_.IniName,
                            settings_.TaskDir, this);
  }
  if (!saved.empty()) {
    Current(kind) = saved;
    List(kind).Place(saved, 0);
  }
  // Shows the tool tab of this kind, for example kind value 2 shows tab 1.
  ShowToolsPage(static_cast<int>(kind) - 1);
}

void TBuMainForm::OpenToolTasks(TTaskKind kind) {
  // Both tables are indexed by the kind's value. Entry 0 stays empty because backup tasks never
  // load here.
  static const char* const kTitles[] = {"", "Load restore task", "Load verify task", "Load cleanup task"};
  static const char* const kFilters[] = {"", "Restore tasks", "Verify tasks", "Cleanup tasks"};
  const int k = static_cast<int>(kind);
  std::string dir = ExtractFilePath(Current(kind));
  if (dir.empty() || !std::filesystem::is_directory(dir)) dir = settings_.TaskDir;
  const QStringList files = ChooseTaskFiles(
      T(kTitles[k]), Q(dir), {KindFilter(kFilters[k], TaskKindExtension(kind)), AllFilter()}, 0, true);
  if (files.isEmpty()) return;
  TTaskListModel& list = List(kind);
  if (files.size() == 1) {
    // Box(kind) is the tool's list widget, and its selected row takes a single file just as on the
    // backup page.
    list.Place(files[0].toStdString(), std::max(Box(kind)->currentRow(), 0));
  } else {
    for (int i = files.size() - 1; i >= 0; --i) list.Place(files[i].toStdString(), -1);
  }
  Current(kind) = files[0].toStdString();
  ShowToolsPage(k - 1);
}

void TBuMainForm::EditToolTask(TTaskKind kind) {
  if (Current(kind).empty()) {
    NewToolTask(kind);
    return;
  }
  if (opening_) return;
  std::string saved;
  {
    TOpening busy(opening_);
    saved = sv::EditToolTask(ToolOf(kind), Current(kind), settings_.IniName, settings_.TaskDir, this);
  }
  if (!saved.empty()) {
    Current(kind) = saved;
    List(kind).Place(saved, 0);
  }
  ShowToolsPage(static_cast<int>(kind) - 1);
}

void TBuMainForm::StartToolTask(TTaskKind kind) {
  const std::string task = Current(kind);
  // Nothing happens without a current tool task or while another window is open.
  if (task.empty() || opening_) return;
  if (!IsRegularFile(task)) {
    Error(Box(kind), Q(Format(_("File\r\n\"%s\"\r\nnot found!"), {task})));
    return;
  }
  // Only a verify run asks first: it may take long and read every file.
  if (kind == TTaskKind::Verify &&
      !Confirm(Box(kind), Q(Format(_("Start verify task \"%s\"?"), {ExtractFileName(task)}))))
    return;
  if (StartToolHook) {
    StartToolHook(kind, task);
    return;
  }
  // The busy flag covers the whole tool run and is cleared when this function returns.
  TOpening busy(opening_);
  sv::StartToolTask(ToolOf(kind), task, settings_.IniName, settings_.TaskDir, this);
}

// Returns true only when the tool window stored the task. A missing file, an open window or a
// cancel all give false.
bool TBuMainForm::OpenToolTaskFile(TTaskKind kind, const std::string& file) {
  if (!IsRegularFile(file)) {
    Error(this, Q(Format(_("File\r\n\"%s\"\r\nnot found!"), {file})));
    return false;
  }
  if (opening_) return false;
  std::string saved;
  {
    TOpening busy(opening_);
    saved = sv::EditToolTask(ToolOf(kind), file, settings_.IniName, settings_.TaskDir, this);
  }
  if (saved.empty()) return false;
  Current(kind) = saved;
  List(kind).Place(saved, 0);
  return true;
}

void TBuMainForm::ReceiveHandOver(const THandOver& msg) {
  // The window is brought forward before any check, so even a refused hand-over shows it.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  // A plain show request, or one without a file, ends once the window is raised.
  if (msg.Mode == THandOverMode::ShowWindow || msg.TaskFile.empty()) return;
  if (opening_) {
    Error(this, T("The editor window is already opened for another task!"));
    return;
  }
  if (msg.Mode == THandOverMode::Select) {
    // Select mode only adds the task to the backup list and opens no window.
    if (AddExistingTask(msg.TaskFile)) ShowBackupPage();
    return;
  }
  const std::string& f = msg.TaskFile;
  if (!IsRegularFile(f)) {
    Error(this, Q(Format(_("File\r\n\"%s\"\r\nnot found!"), {f})));
    return;
  }
  // The task goes into its list at once, so that it is kept whatever its
  // window then does; the window opens after this hand-over is answered,
  // never inside it.
  const TTaskKind kind = KindOfFile(f);
  List(kind).Place(f, 0);
  Current(kind) = f;
  Refresh(kind);
  // A zero-delay timer posts the opening to the event loop, so the editor starts after the
  // receiving slot has returned.
  QTimer::singleShot(0, this, [this, f] { OpenTaskFile(f); });
}

void TBuMainForm::OpenTaskFile(const std::string& file) {
  // A backup task becomes current and opens in the editor. A tool task shows its tab only when its
  // window stored it.
  const TTaskKind kind = KindOfFile(file);
  if (kind == TTaskKind::Backup) {
    settings_.CurrentTask = file;
    EditCurrentTask();
  } else if (OpenToolTaskFile(kind, file)) {
    ShowToolsPage(static_cast<int>(kind) - 1);
  }
}

// ---- Deleting task files ---------------------------------------------------------

void TBuMainForm::pmiDeleteClick() {
  // A lock file in the settings file's folder means a run is going, and no task may be deleted
  // then.
  if (LockFileExists(AddPathDelimiter(ExtractFilePath(settings_.IniName)))) {
    Error(this, Q(DeleteWhileRunningMessage()));
    return;
  }
  std::string dir = ExtractFilePath(settings_.CurrentTask);
  if (dir.empty() || !std::filesystem::is_directory(dir)) dir = settings_.TaskDir;
  // The preselected type follows the page shown: backup, else the tool's.
  int type = 0;
  // The filter order (backup, restore, cleanup, verify) differs from the tab order. Tab 0
  // preselects filter 1, tab 2 filter 2, and any other tab filter 3, the verify filter.
  if (pcMain->currentIndex() == 1) type = pcTools->currentIndex() == 0 ? 1 : pcTools->currentIndex() == 2 ? 2 : 3;
  const QStringList files = ChooseTaskFiles(
      T("Delete selected tasks"), Q(dir),
      {KindFilter("Backup tasks", "buj"), KindFilter("Restore tasks", "rsj"),
       KindFilter("Cleanup tasks", "cuj"), KindFilter("Verify tasks", "vfj"), AllFilter()},
      type, true);
  std::vector<std::string> chosen;
  for (const QString& f : files) chosen.push_back(f.toStdString());
  // A cancelled dialog yields no files and deletes nothing.
  if (!chosen.empty()) DeleteTaskFiles(chosen);
}

// Returns the paths actually removed. It is empty when a run is going or every file was refused,
// declined or failed.
std::vector<std::string> TBuMainForm::DeleteTaskFiles(const std::vector<std::string>& chosen) {
  std::vector<std::string> deleted;
  // The dialog may have stood open while a run began.
  if (LockFileExists(AddPathDelimiter(ExtractFilePath(settings_.IniName)))) {
    Error(this, Q(DeleteWhileRunningMessage()));
    return deleted;
  }
  std::vector<std::string> scheduled;
  // The paths of scheduled tasks go to the selection, which splits the chosen files into offered
  // and refused ones. Entries with no path are skipped.
  for (const TAutoTask& a : settings_.AutoTasks)
    if (!a.TaskPath.empty()) scheduled.push_back(a.TaskPath);
  const TDeleteSelection sel = SelectTasksForDeletion(chosen, scheduled);
  if (!sel.Refused.empty()) Error(this, Q(sel.RefusedMessage()));
  for (const std::string& file : sel.Offered) {
    // The current tasks are read afresh for each file, because deleting an earlier file may have
    // cleared one of them.
    const std::vector<std::string> currents = {settings_.CurrentTask, settings_.CurrentRest,
                                               settings_.CurrentVerify, settings_.CurrentClean};
    if (!Confirm(this, Q(DeleteQuestion(file, currents)))) continue;
    std::error_code ec;
    // remove returns false without an error code when the file was already gone. The "not found"
    // text covers that case, and an error code's message covers a failure.
    if (!std::filesystem::remove(file, ec) || ec) {
      Error(this, Q(ec ? ec.message() : Format(_("File\r\n\"%s\"\r\nnot found!"), {file})));
      continue;
    }
    deleted.push_back(file);
    const std::string ext = GetExt(file);
    for (TTaskKind kind : {TTaskKind::Backup, TTaskKind::Restore, TTaskKind::Verify, TTaskKind::Cleanup}) {
      // Only the list whose extension matches, compared by SameText, loses the entry and possibly
      // its current task.
      if (!SameText(ext, TaskKindExtension(kind))) continue;
      TTaskListModel& list = List(kind);
      const int at = list.IndexOfFile(file);
      if (at >= 0) list.Remove({at});
      if (SameText(Current(kind), file)) Current(kind).clear();
      // The list is refreshed only when it is the one on screen: the backup page, or the tools
      // page with this kind's tab.
      const bool shown = kind == TTaskKind::Backup
                             ? pcMain->currentIndex() == 0
                             : pcMain->currentIndex() == 1 && pcTools->currentIndex() == static_cast<int>(kind) - 1;
      if (shown) Refresh(kind);
    }
  }
  return deleted;
}

}  // namespace sv
