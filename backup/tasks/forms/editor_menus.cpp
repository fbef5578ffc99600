// The task editor's main menu (task commands and help) and its navigation
// menu (F12), with the commands they run: new task through the wizard,
// "Save as" with the password rules, the Thunderbird template, import,
// starting the backup and desktop launchers.
#include <unistd.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QComboBox>
#include <QTreeView>
#include <QUrl>

#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/encryption_options.h"
#include "backup/tasks/forms/other_options_page.h"
#include "backup/tasks/forms/shortcut_dialog.h"
#include "backup/tasks/forms/task_wizard.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/error_texts.h"
#include "foundation/file_attributes.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/shell_services.h"
#include "net/forms/select_profile_dialog.h"
#include "net/mail_profiles.h"
#include "ui/dialog_support.h"
#include "ui/history_combo.h"
#include "ui/password_dialogs.h"
#include "ui/select_list_items_dialog.h"
#include "ui/shell_dir_dialog.h"
#include "ui/show_msg_dialog.h"

namespace sv {

using namespace view;

namespace {

// Returns a reference into the current program settings, read anew on each call, so every dialog
// opens in the task folder that is set at that moment.
const std::string& TaskDir() { return TSuiteGlobals::Current().ProgramSettings.Directories.TaskDir; }

// Qt filter string with two entries split by ";;": task files (*.buj) come first and are the
// preselected filter, then all files.
QString TaskFilter() { return Tr("Backup tasks") + " (*.buj);;" + Tr("all") + " (*)"; }

// Clicks a widget only if it is a button that is enabled and visible. A null widget or a
// non-button gives a null qobject_cast and is ignored.
void Press(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isEnabled() && b->isVisible()) b->click();
}

// Unlike Press, this ignores visibility and skips a button that is already checked. Choosing an
// option a second time therefore does not run its click handler again.
void Choose(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isEnabled() && !b->isChecked()) b->click();
}

// Ignores null, hidden and disabled widgets, so a navigation command whose target is not shown
// changes only the page.
void Focus(QWidget* w) {
  if (w && w->isVisible() && w->isEnabled()) w->setFocus(Qt::ShortcutFocusReason);
}

// Returns the first page that is a TOtherOptionsPage, or nullptr if there is none. Every caller
// checks for null before using it.
TOtherOptionsPage* OtherOptions(const std::vector<TOptionPage*>& pages) {
  for (TOptionPage* p : pages)
    if (auto* other = dynamic_cast<TOtherOptionsPage*>(p)) return other;
  return nullptr;
}

}  // namespace

// ---- Commands ------------------------------------------------------------------------

void TBackupFormView::NewTaskCommand() {
  // A QuerySaveTask result of 2 or higher stops the command before the wizard opens. Lower results
  // continue.
  if (QuerySaveTask() >= 2) return;
  // The wizard starts from the destination that is shown now and from the FTP radio state, and it
  // works on form_'s task and FTP parameters.
  const int r = NewTaskFromWizard(form_, Host(), RunWizard, S(BuZiel->currentText()),
                                  rbFtp->isChecked(), form_.Task.FtpPar);
  // Only wizard results 6 and 7 refresh the view. Any other result leaves the editor pages as they
  // are.
  if (r != 6 && r != 7) return;
  UpdateDirAvailability();
  ShowTask();
  // A new task opens on the first main page, with the subdirectory selection and the directory
  // tools in front.
  pcMain->setCurrentIndex(0);
  pcSelection->setCurrentWidget(tsSubDir);
  pcTools->setCurrentWidget(tsDirs);
}

// Bundles the dialog callbacks that SaveTaskAs, AskFixedPassword and ExportTask use.
// SelectSaveName ignores the proposed name and returns an empty string when AskSaveName is not
// set.
TSaveAsDialogs TBackupFormView::SaveAsDialogs() {
  TSaveAsDialogs d;
  d.ChoosePassword = ChoosePassword;
  d.SelectSaveName = [this](const std::string&) { return AskSaveName ? AskSaveName() : ""; };
  d.NewPassword = AskNewPassword;
  d.Confirm = [this](const std::string& q) { return form_.Prompts().Confirm(q); };
  return d;
}

bool TBackupFormView::SaveTaskCommand() {
  if (!form_.ValidateTask(_("Do you really want to save this task?"))) return false;
  // An unnamed task has no file to overwrite, so it goes through the "Save as" path. The false
  // argument there differs from the true that SaveTaskAsCommand passes.
  if (form_.ActTaskName.empty()) {
    const bool ok = sv::SaveTaskAs(form_, Host(), SaveAsDialogs(), false);
    UpdateTaskCaption();
    return ok;
  }
  // -1 stands for "file does not exist", so saving to a new path skips the read-only check.
  const int32_t attr = XlFileExists(form_.ActTaskName) ? FileGetAttr(form_.ActTaskName) : -1;
  // A file counts as read only if either its attribute flag is set or access() denies write
  // permission. Either case diverts to "Save as".
  if (attr >= 0 && ((attr & faReadOnly) || access(form_.ActTaskName.c_str(), W_OK) != 0)) {
    if (InfoMessage) InfoMessage(_("The loaded task file is read only, save task using another name!"));
    // The result of "Save as" becomes the result of this save, so callers such as
    // StartBackupCommand stop if it is cancelled.
    return SaveTaskAsCommand();
  }
  const bool ok = form_.SaveTask();
  // The tabs are switched only after a successful save. The caption is updated in both cases.
  if (ok) {
    pcSelection->setCurrentWidget(tsSubDir);
    pcTools->setCurrentWidget(tsDirs);
  }
  UpdateTaskCaption();
  return ok;
}

bool TBackupFormView::SaveTaskAsCommand() {
  // The view refreshes option states even when "Save as" fails or is cancelled, because the
  // dialogs may already have changed password settings.
  const bool ok = sv::SaveTaskAs(form_, Host(), SaveAsDialogs(), true);
  if (ok) pcTools->setCurrentWidget(tsDirs);
  UpdateOptionStates();
  UpdateTaskCaption();
  return ok;
}

void TBackupFormView::TbTaskCommand() {
  // A QuerySaveTask result of 2 or higher cancels before anything else happens, including the page
  // switch.
  if (QuerySaveTask() >= 2) return;
  pcMain->setCurrentWidget(tsDirectories);
  TTbDialogs d;
  d.Info = [this](const std::string& t) {
    if (InfoMessage) InfoMessage(t);
  };
  d.ChooseProfile = [this](TProfileList& list, const std::string& preset) {
    TSelectProfileDialog dialog(this);
    std::string name = preset;
    // The profile dialog edits a copy of the preset. Cancelling gives an empty name.
    return dialog.Execute(QPoint(-1, -1), list, name) ? name : std::string();
  };
  // An empty string means the directory dialog was cancelled, so NewTbTask receives no
  // destination.
  d.SelectDestination = [](const std::string& start) {
    std::string dir = start;
    return SelectShellDir(Tr("Select destination directory"), true, false, dir,
                          TSuiteGlobals::Current().DocumentsDir)
               ? dir
               : std::string();
  };
  d.SelectSaveName = [this](const std::string&) { return AskSaveName ? AskSaveName() : ""; };
  // NewTbTask receives the current task name and may replace it. The task is then reopened from
  // the name it leaves in name.
  std::string name = form_.ActTaskName;
  if (!NewTbTask(form_, ThunderbirdDataFolders(), d, name)) return;
  OpenTask(name);
  pcSelection->setCurrentWidget(tsSubDir);
  pcTools->setCurrentWidget(tsDirs);
}

void TBackupFormView::ImportCommand() {
  const std::string file = AskImportFile ? AskImportFile() : std::string();
  if (file.empty()) return;
  // If the read fails, the task is left as it was, and the file is not added to the recent list.
  if (!form_.ReadTaskFile(file, false, iaNone)) return;
  AddRecentTask(file);
  // Imported directories are not yet in the task file, so the task is marked changed and a later
  // save query includes them.
  form_.SetEditStatus(esChanged);
  UpdateDirAvailability();
  ShowTask();
}

void TBackupFormView::ExportCommand() {
  // Nothing happens when the task has no directories or no selection callback is set.
  if (form_.DirCount() == 0 || !AskExportEntries) return;
  const std::vector<int32_t> indexes = AskExportEntries();
  if (indexes.empty()) return;  // cancelled, or the error was shown
  // The password choice is made before the file name is asked, and a negative choice stops the
  // export. A cancel at any step therefore writes nothing.
  const int choice = AskFixedPassword(form_, SaveAsDialogs());
  if (choice < 0) return;
  const std::string file = AskExportFile ? AskExportFile() : std::string();
  if (file.empty()) return;
  ExportTask(form_, indexes, file, choice, SaveAsDialogs());
}

void TBackupFormView::VerifyBackupCommand() {
  // The command is a no-op when the host offers no verification, matching the menu item that is
  // hidden in that case.
  if (!Host().OffersVerify()) return;
  // The verify reads where the backup lies from the task's file.
  if (form_.ActTaskName.empty()) {
    // A new task must be saved first. If that fails or is cancelled, the verify is skipped.
    if (!SaveTaskCommand()) return;
  } else if (form_.EditStatus == esChanged) {
    if (QuerySaveTask() >= 2) return;
  }
  // Checked again because the save may have been declined or the file may be missing on disk.
  if (form_.ActTaskName.empty() || !XlFileExists(form_.ActTaskName)) return;
  Host().VerifyBackup(form_.ActTaskName);
}

void TBackupFormView::TimeScheduleCommand() {
  // Only a saved task: a changed one is saved first, a new one is ignored.
  if (form_.ActTaskName.empty()) return;
  // A changed task is first offered for saving. The command returns if the query gives 2 or
  // higher, or if the task is still marked changed afterwards, for example when saving was
  // declined.
  if (form_.EditStatus == esChanged && (QuerySaveTask() >= 2 || form_.EditStatus == esChanged))
    return;
  // A successful schedule command closes the editor dialog through accept().
  if (sv::TimeScheduleCommand(form_, Host(), ChooseSchedule)) accept();
}

void TBackupFormView::ResetCountCommand() {
  if (!form_.Prompts().Confirm(_("Reset backup version count?"))) return;
  form_.ResetCount();
  // The reset counter counts as an unsaved edit.
  Changed();
}

void TBackupFormView::StartBackupCommand() {
  // The run reads the task's file: what the editor shows must be in it.
  if (form_.ActTaskName.empty()) {
    // Same save-before-use order as VerifyBackupCommand. A failed or cancelled save stops the run.
    if (!SaveTaskCommand()) return;
  } else if (form_.EditStatus == esChanged) {
    if (QuerySaveTask() >= 2) return;
  }
  if (form_.ActTaskName.empty() || !XlFileExists(form_.ActTaskName)) return;
  // The path is copied so that the run and the later reload use the same file, even if ActTaskName
  // changes during the run.
  const std::string task = form_.ActTaskName;
  if (RunBackup) RunBackup(task);
  // The run wrote its counters into the file.
  if (form_.EditStatus != esChanged) OpenTask(task);
}

void TBackupFormView::CreateShortcut(const std::string& task_file) {
  // An unsaved task has no file name, so there is nothing to link to.
  if (task_file.empty()) return;
  TShortcutChoice c;
  c.Name = ProposedShortcutName(task_file);
  c.Description = ProposedShortcutDescription(task_file);
  // Autostart choices are offered only when the host has an auto-task list. Otherwise an empty
  // string is passed.
  const std::string autostarts = Host().AutoTasks() ? AutoStartChoices(*Host().AutoTasks()) : "";
  // The task path is passed in quotes, in the same form that CreateMultiShortcut receives its list
  // of names.
  if (!AskShortcut || !AskShortcut("\"" + task_file + "\"", autostarts, c)) return;
  const std::string desktop = GetDesktopFolder();
  const std::string file = ShortcutFile(desktop, c.Name);
  // An existing shortcut with the same name is replaced only after confirmation.
  if (XlFileExists(file) &&
      !form_.Prompts().Confirm(Format(_("Replace existing desktop shortcut \"%s\"?"), {c.Name})))
    return;
  // The arguments are built as the first argument + " /force", then " " + Extra when Extra is not
  // empty.
  std::string args = ShortcutFirstArgument(task_file, c.Schedule) + " /force";
  if (!c.Extra.empty()) args += " " + c.Extra;
  // An empty desktop folder gives the code 3 without calling WriteTaskShortcut. Any non-zero code
  // reaches the error message through SystemErrorMessage.
  const int rc = desktop.empty() ? 3 : WriteTaskShortcut(file, Host().ProgramFile(), args,
                                                         c.RunAsAdmin, c.Description, TaskDir());
  if (rc != 0) {
    form_.Prompts().ShowError(_("Error creating desktop shortcut!") + "\r\n" + SystemErrorMessage(rc));
    return;
  }
  // The shell is told about the new file only after a successful write.
  NotifyShellChange();
}

void TBackupFormView::CreateMultiShortcut(const std::string& name, const std::string& description,
                                          const std::string& task_names) {
  TShortcutChoice c;
  c.Name = name;
  c.Description = description;
  // task_names is already a quoted, space-separated list, and no autostart choices are offered for
  // several tasks.
  if (!AskShortcut || !AskShortcut(task_names, "", c)) return;
  const std::string desktop = GetDesktopFolder();
  const std::string file = ShortcutFile(desktop, c.Name);
  if (XlFileExists(file) &&
      !form_.Prompts().Confirm(Format(_("Replace existing desktop shortcut \"%s\"?"), {c.Name})))
    return;
  std::string args;
  // A non-zero code from MultiShortcutArguments skips the write and goes straight to the error
  // message.
  int rc = MultiShortcutArguments(task_names, c.Extra, TaskDir(), c.Name, args);
  if (rc == 0)
    rc = desktop.empty() ? 3 : WriteTaskShortcut(file, Host().ProgramFile(), args, c.RunAsAdmin,
                                                 c.Description, TaskDir());
  if (rc != 0) {
    form_.Prompts().ShowError(_("Error creating desktop shortcut!") + "\r\n" + SystemErrorMessage(rc));
    return;
  }
  NotifyShellChange();
}

THelpContext TBackupFormView::HelpContext() const {
  THelpContext c;
  const QString page = pcMain->currentWidget() ? pcMain->currentWidget()->objectName() : "";
  // The page is found by object name: "tsSettings" gives 1, "tsOther" gives 2, and anything else
  // gives 0. That includes no current widget, which gives an empty name.
  c.MainPage = page == "tsSettings" ? 1 : page == "tsOther" ? 2 : 0;
  const QWidget* focus = focusWidget();
  // True only when the widget that has focus lies inside pnSelections. A null focus widget gives
  // false.
  c.SelectionFocus = focus && pnSelections->isAncestorOf(focus);
  c.SelectionPage = pcSelection->currentIndex();
  c.Ftp = form_.Task.BuFtp;
  return c;
}

void TBackupFormView::ShowHelp(const std::string& topic) {
  // An empty topic is chosen from the editor state; for example, F1 passes an empty string.
  const std::string page = topic.empty() ? BackupHelpTopic(HelpContext()) : topic;
  if (OpenHelpTopic) OpenHelpTopic(page);
}

void TBackupFormView::ShowLogCommand() {
  // The pages are refreshed only when ShowTaskLog reports a change.
  if (!ShowTaskLog(form_, LogViewUi)) return;
  // Logging was switched on: the log pages show the new settings.
  TOtherOptionsPage* other = OtherOptions(OptionPages);
  // The options page is re-shown only if it currently shows one of the two log pages, so it
  // reloads with the new settings.
  if (other && (other->ShownPage() == TOtherOptionsPage::opLogSettings ||
                other->ShownPage() == TOtherOptionsPage::opLogFile))
    other->ShowOptionsPage(other->ShownPage());
  UpdateDestinationView();
  Changed();
}

void TBackupFormView::ShowOtherLogCommand() { ShowOtherLog(LogViewUi); }

void TBackupFormView::DeleteLogCommand() { DeleteTaskLog(form_, LogViewUi); }

void TBackupFormView::ShowMainMenu() {
  // Opens the menu just below the bottom-left corner of btnMenu.
  pmMain->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height())));
}

void TBackupFormView::ShowNavigationMenu() {
  const QSize size = pmHelper->sizeHint();
  // Right-aligns the menu at the editor's top edge, clamped at 0. For example, a width of 800 and
  // a menu of 300 give x = 500, while a menu of 900 gives x = 0.
  pmHelper->popup(mapToGlobal(QPoint(std::max(0, width() - size.width()), 0)));
}

// ---- Menus ---------------------------------------------------------------------------------

void TBackupFormView::BuildMenus() {
  // The callbacks are set before the menus are built, and the commands check them for null before
  // calling them.
  RunWizard = [this](TBackupTask& task) {
    TWizardDialog wizard(Host().AutoTasks(), this);
    wizard.EditFtp = [this](TFtpParams& p) { return form_.Prompts().EditFtpParams(p); };
    return wizard.Execute(task);
  };
  // Returns 0 for Retain, 1 for Edit, 2 for Clear, and -1 for Cancel or a closed box. Retain is
  // the default button.
  ChoosePassword = [this](const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Question, Q(title), Q(text), QMessageBox::Cancel, this);
    box.setObjectName("FixedPasswordChoice");
    QAbstractButton* retain = box.addButton(Tr("Retain"), QMessageBox::AcceptRole);
    QAbstractButton* edit = box.addButton(Tr("Edit"), QMessageBox::AcceptRole);
    QAbstractButton* clear = box.addButton(Tr("Clear"), QMessageBox::AcceptRole);
    box.setDefaultButton(qobject_cast<QPushButton*>(retain));
    box.exec();
    const QAbstractButton* b = box.clickedButton();
    return b == retain ? 0 : b == edit ? 1 : b == clear ? 2 : -1;
  };
  AskNewPassword = [](std::string& pwd) {
    // The minimum password length comes from the program settings at the time of the call.
    return NewPassword(Tr("File encryption"), pwd, true, false,
                       TSuiteGlobals::Current().ProgramSettings.OtherSettings.MinPwdLength);
  };
  AskShortcut = [this](const std::string& tasks, const std::string& autostarts, TShortcutChoice& c) {
    return ShowDesktopIconDialog(this, tasks, autostarts, c);
  };
  // Returns an empty vector when the file dialog is cancelled, which makes the "several tasks"
  // item do nothing.
  AskShortcutTasks = [this] {
    std::vector<std::string> files;
    for (const QString& f : QFileDialog::getOpenFileNames(
             this, Tr("Select one or more backup tasks for desktop shortcut"), Q(TaskDir()),
             TaskFilter()))
      files.push_back(S(f));
    return files;
  };
  RunBackup = [this](const std::string& task) {
    TZeigFortschritt window(this, DialogIcons());
    TWindowRunInterface ui(window);
    // The progress window and its run interface live only for this call. The backup's status is
    // returned as an int.
    return static_cast<int>(StartDirectBackupInWindow(ui, task));
  };
  OpenHelpTopic = [](const std::string& topic) {
    // The topic is split at '#'. For "sv-info.html#license", the file is GetHelpFileName() +
    // "sv-info.html" and the fragment is "license". Without '#', substr(0, npos) takes the whole
    // topic.
    const size_t hash = topic.find('#');
    // The help path is joined to the topic directly, with no separator added.
    const std::string file = GetHelpFileName() + topic.substr(0, hash);
    if (!XlFileExists(file)) {
      ErrorDialog(_("Help is not available on this system!"));
      return 2;
    }
    QUrl url = QUrl::fromLocalFile(Q(file));
    if (hash != std::string::npos) url.setFragment(Q(topic.substr(hash + 1)));
    // Returns 2 when the file is missing, 0 when the URL was opened, and 1155 otherwise.
    return QDesktopServices::openUrl(url) ? 0 : 1155;
  };
  ChooseSchedule = [this](const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Question, Q(title), Q(text), QMessageBox::Cancel, this);
    box.setObjectName("ScheduleChoice");
    QAbstractButton* add_button = box.addButton(Tr("Add"), QMessageBox::AcceptRole);
    QAbstractButton* edit = box.addButton(Tr("Edit"), QMessageBox::AcceptRole);
    box.exec();
    const QAbstractButton* b = box.clickedButton();
    // Returns 0 for Add, 1 for Edit, and -1 for Cancel or a closed box.
    return b == add_button ? 0 : b == edit ? 1 : -1;
  };
  AskImportFile = [this] {
    // Starts in the folder of the current task, or in the task folder when the task has not been
    // saved yet.
    std::string dir = form_.ActTaskName.empty() ? TaskDir() : ExtractFilePath(form_.ActTaskName);
    return S(QFileDialog::getOpenFileName(this, Tr("Import directories from other task"), Q(dir),
                                          TaskFilter()));
  };

  AskExportEntries = [this] {
    TValuedList items;
    // Each label is taken from the directory list box when that row exists, and from the entry's
    // VPath otherwise. Every item starts with the value 0.
    for (int i = 0; i < form_.DirCount(); ++i)
      items.push_back({SelectedDirBox->item(i) ? SelectedDirBox->item(i)->text()
                                               : Q(form_.Dir(i).VPath),
                       0});
    std::vector<int32_t> chosen;
    if (!SelectItemsFromList(btnStartBackup->mapToGlobal(QPoint(0, btnStartBackup->height())),
                             Tr("Select directories to be exported"),
                             Tr("A new backup task containing all selected directories will be "
                                "created"),
                             items, Tr("Directories:")))
      return chosen;
    // Only bit 0 of an item's value marks it as chosen. Indexes are collected in list order.
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      if (items[i].Value & 1) chosen.push_back(i);
    // An empty result means both "cancelled" and "none chosen". In the second case the error is
    // shown here, so ExportCommand just returns.
    if (chosen.empty()) form_.Prompts().ShowError(_("No directories selected!"));
    return chosen;
  };
  AskExportFile = [this] {
    std::string dir = form_.ActTaskName.empty() ? TaskDir() : ExtractFilePath(form_.ActTaskName);
    QString name = QFileDialog::getSaveFileName(
        this, Tr("Save as new task for selected directories"), Q(dir), TaskFilter());
    // ".buj" is added only when there is no suffix: "backup" becomes "backup.buj", while
    // "backup.old" is kept as it is.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += ".buj";
    return S(name);
  };

  // The log dialog of "Show log" opens at the schedule button, or at the
  // log button when the editor has no schedules.
  LogViewUi = DialogLogViewUi(this, [this]() -> QWidget* {
    if (sbAuto->isVisible()) return sbAuto;
    TOtherOptionsPage* other = OtherOptions(OptionPages);
    return other && other->ProtBtn->isVisible() ? other->ProtBtn : nullptr;
  });

  pmMain = new QMenu(this);
  pmMain->setObjectName("pmMain");
  // Connections use this as the context object, so actions stop calling into the view once it is
  // destroyed.
  auto add = [this](QMenu* menu, const char* name, const char* text,
                    const std::function<void()>& f) {
    QAction* a = menu->addAction(Tr(text));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, f);
    return a;
  };
  // One log menu for the main menu and the "Show log" button.
  pmLog = new QMenu(Tr("Log"), this);
  pmLog->setObjectName("pmLog");
  add(pmLog, "ProtViewItem", "Show ...", [this] { ShowLogCommand(); });
  add(pmLog, "ViewLogFileItem", "Show other ...", [this] { ShowOtherLogCommand(); });
  add(pmLog, "ProtDelItem", "Delete ...", [this] { DeleteLogCommand(); });
  if (TOtherOptionsPage* other = OtherOptions(OptionPages)) {
    // The log button both drops down the log menu and runs "Show log" when it is clicked directly.
    other->ProtBtn->setMenu(pmLog);
    connect(other->ProtBtn, &QToolButton::clicked, this, [this] { ShowLogCommand(); });
  }
  add(pmMain, "itmNew", "New ...", [this] { NewTaskCommand(); });
  add(pmMain, "itmTbTask", "New for Thunderbird ...", [this] { TbTaskCommand(); });
  add(pmMain, "itmOpen", "Open ...", [this] { OpenTaskDialog(); });
  itmRecent = pmMain->addMenu(Tr("Recently-opened tasks"));
  itmRecent->setObjectName("itmRecent");
  // The recent-tasks submenu has to exist before BuildRecentTasks fills it.
  BuildRecentTasks();
  add(pmMain, "itmSave", "Save", [this] { SaveTaskCommand(); });
  add(pmMain, "itmSaveAs", "Save as ...", [this] { SaveTaskAsCommand(); });
  pmMain->addSeparator();
  add(pmMain, "itmImport", "Import ...", [this] { ImportCommand(); });
  add(pmMain, "itmExport", "Export ...", [this] { ExportCommand(); });
  add(pmMain, "itmResetCount", "Reset count ...", [this] { ResetCountCommand(); });
  pmMain->addSeparator();
  QMenu* links = pmMain->addMenu(Tr("Create Desktop shortcut"));
  links->setObjectName("itmShortcuts");
  add(links, "itmShortcutTask", "for current task ...", [this] { CreateShortcut(form_.ActTaskName); });
  add(links, "itmShortcutTasks", "for several tasks ...", [this] {
    // Nothing happens if the callback is unset or the file dialog is cancelled.
    const std::vector<std::string> files = AskShortcutTasks ? AskShortcutTasks()
                                                            : std::vector<std::string>();
    if (files.empty()) return;
    std::string names;
    std::string desc = ProposedShortcutDescription(files.front());
    for (size_t i = 0; i < files.size(); ++i) {
      // Each path is quoted and joined by spaces. The description starts from the first file's
      // proposal and appends the others' names without extension: for files a.buj and b.buj it
      // becomes the proposal for a.buj + ", b".
      names += (i ? " " : "") + ("\"" + files[i] + "\"");
      if (i > 0) desc += ", " + RemoveExt(ExtractFileName(files[i]));
    }
    CreateMultiShortcut(ProposedShortcutName(files.front()), desc, names);
  });
  pmMain->addMenu(pmLog);
  add(pmMain, "itmStart", "Start backup", [this] { StartBackupCommand(); });
  QAction* schedule = add(pmMain, "itmSchedule", "Time schedule ...", [this] { TimeScheduleCommand(); });
  // Visibility is checked again each time the menu opens, so it follows what the host offers at
  // that moment.
  connect(pmMain, &QMenu::aboutToShow, this,
          [this, schedule] { schedule->setVisible(Host().OffersSchedules()); });
  QAction* verify = add(pmMain, "itmVerify", "Verify backup ...", [this] { VerifyBackupCommand(); });
  connect(pmMain, &QMenu::aboutToShow, this, [this, verify] { verify->setVisible(Host().OffersVerify()); });
  pmMain->addSeparator();
  QMenu* help = pmMain->addMenu(Tr("Help"));
  help->setObjectName("itmHelp");
  add(help, "itmHelpBackup", "Data backups", [this] { ShowHelp(std::string()); })
      ->setShortcut(QKeySequence(Qt::Key_F1));
  add(help, "itmHelpOverview", "Overview", [this] { ShowHelp("sv-task.html"); })
      ->setShortcut(QKeySequence(Qt::Key_F2));
  add(help, "itLicense", "License", [this] { ShowHelp("sv-info.html#license"); });
  add(help, "itVersion", "Version", [] {
    InfoDialog(ProgramTitle() + " (64 bit)\r\n" + _("Version") + " " + CompiledProgramVersion());
  });
  add(help, "itmChangelog", "Changelog", [this] { ShowHelp("sv-info.html#changes"); });
  add(help, "itRefs", "References", [] {
    InfoDialog(_("This program uses:") +
               "\r\n- zlib (deflate compression)\r\n- OpenSSL (AES encryption, TLS)\r\n"
               "- PCRE2 (regular-expression filters)\r\n- own FTP and SMTP routines\r\n"
               "- libcurl (update check)\r\n- Qt 6 with Qt SVG (windows and icons)\r\n"
               "- GNU gettext catalogues (translations)\r\n- pugixml (scheduled tasks)");
  });
  add(help, "HomepageItem", "Homepage", [] {
    QDesktopServices::openUrl(QUrl(Tr("https://savrin.example.org/")));
  });
  connect(btnMenu, &QPushButton::clicked, this, &TBackupFormView::ShowMainMenu);
  pmHelper = BuildNavigationMenu();
}

// Each navigation item first switches the tab pages with one of the helper lambdas, then presses,
// chooses or focuses the target widget. Some targets are found by object name at trigger time.
QMenu* TBackupFormView::BuildNavigationMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName("pmHelper");
  // Looks up a child widget by object name. It returns null when there is none, and Focus and
  // Choose ignore null.
  auto find = [this](const char* name) { return findChild<QWidget*>(name); };
  auto add = [this](QMenu* m, const char* name, const char* text, const std::function<void()>& f) {
    QAction* a = m->addAction(Tr(text));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, f);
    return a;
  };
  auto sub = [](QMenu* m, const char* name, const char* text) {
    QMenu* s = m->addMenu(Tr(text));
    s->setObjectName(name);
    return s;
  };
  const auto s1 = [this] {
    pcTools->setCurrentWidget(tsDirs);
    pcMain->setCurrentWidget(tsDirectories);
    pcSelection->setCurrentWidget(tsSubDir);
  };
  const auto s2 = [this] {
    pcTools->setCurrentWidget(tsDirs);
    pcMain->setCurrentWidget(tsDirectories);
    pcSelection->setCurrentWidget(tsFiles);
  };
  // The main page is switched even when the types tab is hidden. In that case false is returned,
  // and the caller skips its press or focus.
  const auto s3 = [this] {
    pcMain->setCurrentWidget(tsDirectories);
    if (!pcSelection->isTabVisible(2)) return false;
    pcSelection->setCurrentWidget(tsTypes);
    pcTools->setCurrentWidget(tsFTypes);
    return true;
  };
  // If no child has that name, the main page stays as it is.
  const auto s5 = [this, find] {
    if (QWidget* p = find("tsSettings")) pcMain->setCurrentWidget(p);
  };
  const auto s6 = [this, find] {
    if (QWidget* p = find("tsOther")) pcMain->setCurrentWidget(p);
  };

  QMenu* dest = sub(menu, "phiDest", "Backup destination");
  QMenu* local = sub(dest, "phiLocal", "Local or network");
  add(local, "phiLocalSelect", "Select", [this] { Choose(rbWin); });
  add(local, "phiSelDest", "Select backup destination directory", [this] { Press(btnDestDir); });
  add(local, "phiDestEdit", "Edit backup destination directory", [this] {
    Choose(rbWin);
    Focus(BuZiel);
  });
  add(local, "phiDestUser", "Connect to network resource using different credentials",
      [this] {
        // The task is marked changed only when UserAccountClicked reports a change.
        if (UserAccountClicked(btnDestTools, form_)) Changed();
      });
  add(local, "phiVolName", "Use volume name instead of drive letter", [this] { pmiVolName->trigger(); });
  add(local, "phiDestPlaceholder", "Insert placeholder", [this] { pmiPlaceholder->trigger(); });
  QMenu* ftp = sub(dest, "phiFtp", "FTP server");
  add(ftp, "phiFtpSelect", "Select", [this] { Choose(rbFtp); });
  QAction* conn = add(ftp, "phiFtpConn", "FTP connection", [] {});
  // The FTP connection item is shown only for a task that uses FTP, and this is checked each time
  // the navigation menu opens.
  connect(menu, &QMenu::aboutToShow, this, [this, conn] { conn->setVisible(form_.Task.BuFtp); });

  QMenu* dirs = sub(menu, "phiBuDirs", "Directories to be backed up");
  add(dirs, "phiAddDirSel", "Select and add directory to task", [this, s1] {
    s1();
    Press(btFolder);
  });
  add(dirs, "phiAddFileSel", "Select and add files to task", [this, s1] {
    s1();
    Press(btAddFile);
  });
  add(dirs, "phiDirList", "List of directories to be backed up", [this, s1] {
    s1();
    Focus(SelectedDirBox);
  });
  add(dirs, "phiRemove", "Remove selected directory from task", [this, s1] {
    s1();
    Press(RemBtn);
  });

  QMenu* sel = sub(menu, "phiSelections", "Detailed selections");
  QMenu* subdir = sub(sel, "phiSubDir", "Subdirectories");
  add(subdir, "phiSubDirSel", "Select", [this, s1] {
    s1();
    Focus(DirTreeView);
  });
  add(subdir, "phiDirExclude", "All except tagged", [this, s1] {
    s1();
    Choose(rbExcludeDirs);
  });
  add(subdir, "phiDirInclude", "Tagged only", [this, s1] {
    s1();
    Choose(rbIncludeDirs);
  });
  QMenu* filters = sub(subdir, "phiDirFilters", "Directory filters");
  add(filters, "phiDirFiltEdit", "Edit", [this, s1] {
    s1();
    Press(EditDirFilterBtn);
  });
  add(filters, "phiDirFiltApply", "Apply", [this, s1] {
    s1();
    Press(ApplyDirFilterBtn);
  });
  add(filters, "phiDirFiltRemove", "Remove", [this, s1] {
    s1();
    Press(RemDirFilterBtn);
  });
  add(subdir, "phiSubdirsUpdate", "Update view", [this, s1] {
    s1();
    Press(btnUpdate);
  });
  QMenu* files = sub(sel, "phiFiles", "Files");
  add(files, "phiFileSel", "Select", [this, s2] {
    s2();
    Focus(FilterBtn);
  });
  add(files, "phiFileFilter", "Edit filename filter", [this, s2] {
    s2();
    Press(FilterBtn);
  });
  add(files, "phiTimeSlot", "Time slot", [this, s2] {
    s2();
    Focus(cbTimeSlot);
  });
  add(files, "phiFilesUpdate", "Update view", [this, s2] {
    s2();
    Press(btnFilesUpdate);
  });
  QMenu* types = sub(sel, "phiTypes", "Types");
  add(types, "phiTypeSel", "Select", [this, s3] {
    if (s3()) Focus(lvInclude);
  });
  add(types, "phiApplyTypFilter", "Apply a filter for file type selection", [this, s3] {
    if (s3()) Press(ExtFilterBtn);
  });
  add(types, "phiInclAllTypes", "Include all file types", [this, s3] {
    if (s3()) Press(AlleAnBtn);
  });
  add(types, "phiInclSelTypes", "Include selected file types", [this, s3] {
    if (s3()) Press(AnBtn);
  });
  add(types, "phiExclAllTypes", "Exclude all file types", [this, s3] {
    if (s3()) Press(AlleAusBtn);
  });
  add(types, "phiTypesUpdate", "Update view", [this, s3] {
    if (s3()) Press(btnTypesUpdate);
  });
  QMenu* pre = sub(sel, "phiPreTypes", "Preconfigured file type lists");
  add(pre, "phiPreTypesSel", "Select", [this, s3] {
    if (s3()) Focus(FilterListe);
  });
  // Buttons are held as member pointers and read through this->* when the item is triggered, so
  // each item uses the current button field.
  const struct {
    const char* name;
    const char* text;
    QPushButton* TBackupFormView::*button;
  } pre_items[] = {{"phiPreTypesNew", "New", &TBackupFormView::NeuFilterBtn},
                   {"phiPreTypesUpdate", "Update", &TBackupFormView::UpdateFilterBtn},
                   {"phiPreTypesApply", "Apply", &TBackupFormView::UseFilterBtn},
                   {"phiPreTypesRem", "Remove", &TBackupFormView::DelFilterBtn},
                   {"phiPreTypesLoad", "Load", &TBackupFormView::LoadFilterBtn},
                   {"phiPreTypesSave", "Save", &TBackupFormView::SaveFilterBtn}};
  for (const auto& item : pre_items) {
    QPushButton* TBackupFormView::*button = item.button;
    add(pre, item.name, item.text, [this, s3, button] {
      if (s3()) Press(this->*button);
    });
  }

  QMenu* settings = sub(menu, "phiTaskSettings", "Task settings");
  add(settings, "phiTaskSetSel", "Select", [s5, find] {
    s5();
    Focus(find("gbMethod"));
  });
  QMenu* method = sub(settings, "phiBuMethod", "Backup method");
  QMenu* single = sub(method, "phiSingle", "Separate files");
  QMenu* zip = sub(method, "phiZip", "Zip archive(s)");
  // Each entry names the radio for the method group and the radio for the mode inside it.
  const struct {
    const char* name;
    const char* text;
    const char* group;
    const char* radio;
  } modes[] = {
      {"phiDrives", "Separate directories for drives", "rbSingle", "rbDrives"},
      {"phiOrigin", "Full original directory structure", "rbSingle", "rbOrigin"},
      {"phiRoot", "Separated by root directory", "rbSingle", "rbRoot"},
      {"phiOneDir", "One directory without full path", "rbSingle", "rbOneDir"},
      {"phiOneZip", "All files into one zip archive", "rbZip", "rbOneZip"},
      {"phiZipRoot", "Separated by root directory", "rbZip", "rbZipRoot"},
      {"phiZipDir", "Separated by drive and subdirectory", "rbZip", "rbZipDir"},
      {"phiZipOrg", "Separated by subdirectory", "rbZip", "rbZipOrg"}};
  for (const auto& m : modes) {
    const std::string group = m.group;
    const std::string radio = m.radio;
    add(group == "rbSingle" ? single : zip, m.name, m.text, [this, s5, group, radio] {
      s5();
      // The group is chosen before the mode, because Choose skips a disabled button and the mode
      // radio may depend on its group.
      Choose(findChild<QWidget*>(Q(group)));
      Choose(findChild<QWidget*>(Q(radio)));
    });
  }
  add(settings, "phiZipName", "Name of zip archive", [s5, find] {
    s5();
    Focus(find("ZipNameEdit"));
  });
  add(settings, "phiBuMode", "Backup mode", [s5, find] {
    s5();
    Focus(find("BuModeCB"));
  });
  add(settings, "phiProcess", "File processing", [s5, find] {
    s5();
    Focus(find("gbProcessing"));
  });
  add(settings, "phiOther", "Miscellaneous", [s5, find] {
    s5();
    Focus(find("gbOther"));
  });

  QMenu* options = sub(menu, "phiOptions", "Other options");
  const struct {
    const char* name;
    const char* text;
    const char* group;
  } groups[] = {{"phiSync", "Synchronize backup directory", "gbSync"},
                {"phiSecure", "Security backup of old file versions", "gbSecure"},
                {"phiMail", "Settings for automatic E-Mail delivery after backup", "gbMail"},
                {"phiExtProg", "Apply external programs before and after backup", "gbExtProg"}};
  for (const auto& g : groups) {
    const std::string group = g.group;
    add(options, g.name, g.text, [this, s6, group] {
      s6();
      Focus(findChild<QWidget*>(Q(group)));
    });
  }
  QMenu* misc = sub(options, "phiMiscOptions", "Miscellaneous");
  // The row index is the page number passed to ShowOptionsPage, so the order of the rows must
  // match the page order of TOtherOptionsPage.
  const char* pages[15][2] = {
      {"phiTaskDesc", "Task description"},  {"phiTaskSec", "Task security"},
      {"phiLogFile", "Log file"},           {"phiLogSettings", "Log settings"},
      {"phiFnProc", "Filename processing"}, {"phiJunctions", "Junction points"},
      {"phiCopySettings", "Copy settings"}, {"phiTimeout", "Copy time out"},
      {"phiPriority", "Copy priority"},     {"phiSpeed", "Transfer speed"},
      {"phiTimestamp", "Timestamp file"},   {"phiSkipDirs", "Skip directories"},
      {"phiScanDirs", "Scan directories"},  {"phiPower", "Power options"},
      {"phiMedia", "Removable media"}};
  // The loop bound of 15 must stay equal to the number of rows in pages.
  for (int i = 0; i < 15; ++i) {
    add(misc, pages[i][0], pages[i][1], [this, s6, i] {
      s6();
      if (TOtherOptionsPage* other = OtherOptions(OptionPages)) {
        // The list of option pages gets focus only after the page has been switched, and only if
        // an options page exists.
        other->ShowOptionsPage(i);
        Focus(other->lbOptions);
      }
    });
  }
  return menu;
}

}  // namespace sv
