/*
 * Builds the main window's menu bar from a set of handler callbacks, and provides a controller
 * that carries out the items the menu owns: logs, preferences, utilities, export and import,
 * language and help. BuildMainMenu turns each handler into a QAction and disables any item whose
 * handler is empty. TMainMenuController::Handlers fills the handlers it implements, and
 * InstallMainMenu adds the window's own handlers before building the bar. The controller sends
 * every question and dialog through its Prompts callbacks, which the constructor sets up, so its
 * methods only decide the flow. It shares the borrowed program settings and the AppList of user
 * utilities, and rebuilds the utilities menu only after AttachUtilitiesMenu has handed it that
 * menu.
 */
#include "main/windows/main_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QStackedWidget>
#include <QTabWidget>

#include <filesystem>

#include "foundation/date_time.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/languages.h"
#include "foundation/unicode.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "foundation/win_execute.h"
#include "main/companion_programs.h"
#include "main/date_selection.h"
#include "main/windows/backup_task_panel.h"
#include "main/log_files.h"
#include "main/settings_export.h"
#include "main/program_settings.h"
#include "main/windows/date_dialog.h"
#include "main/windows/edit_settings.h"
#include "main/windows/main_window.h"
#include "main/windows/update_dialogs.h"
#include "main/windows/utility_programs_dialog.h"
#include "net/update_check.h"
#include "net/update_settings.h"
#include "platform/desktop.h"
#include "ui/select_dialog.h"
#include "ui/shell_dir_dialog.h"
#include "ui/string_list_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/show_text_dialog.h"
#include "ui/win_utils.h"

namespace sv {
namespace fs = std::filesystem;

namespace {

// Small conversions between std::string and QString; T translates its text through _ before
// converting, so every caption built with it follows the current language.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
QString T(const char* text) { return Q(_(text)); }

// Adds a translated item whose object name lets it be found later. An empty handler leaves the
// item disabled instead of connected. The menu is the connection's context, so the connection ends
// with the menu, and the lambda holds its own copy of the handler.
QAction* Item(QMenu* menu, const char* caption, const TMenuHandler& handler, const char* name) {
  QAction* a = menu->addAction(T(caption));
  a->setObjectName(name);
  if (handler)
    QObject::connect(a, &QAction::triggered, menu, [handler] { handler(); });
  else
    a->setEnabled(false);
  return a;
}

// Turns an int-taking handler into a parameterless one with a fixed argument; for example,
// Bind(h.SetDefaultView, 2) calls SetDefaultView(2). An empty f gives an empty handler, so Item
// disables the item.
TMenuHandler Bind(const std::function<void(int)>& f, int value) {
  if (!f) return {};
  return [f, value] { f(value); };
}

// Captions of the preference pages in page order; the index is the page number passed to
// EditSettings, and the array size ties the count to kPrefsPageCount.
const char* const kPrefsItems[kPrefsPageCount] = {
    "View ...",       "Program start ...", "Shutdown ...", "Copy options ...", "Security copies ...",
    "Log file ...",   "Printer ...",       "Directories ...", "Other ..."};

const char kHomepage[] = "https://savrin.example.org/";
const char kDownload[] = "https://savrin.example.org/download/";

}  // namespace

// ---- The menu ---------------------------------------------------------------------------

TMainMenu BuildMainMenu(QMenuBar* bar, const TMainMenuHandlers& h) {
  // Collects the top menus and the help-topic item so the caller can reach them later; addMenu
  // parents each of them to the bar.
  TMainMenu m;
  m.Actions = bar->addMenu(T("&Actions"));
  m.Actions->setObjectName("pmActions");
  Item(m.Actions, "Manage backup tasks", h.ManageBackups, "pmiManage");
  Item(m.Actions, "Configure backup time schedules", h.ConfigureSchedules, "pmiSchedules");
  Item(m.Actions, "Use the system scheduler", h.UseScheduler, "pmiScheduler");
  m.Actions->addSeparator();
  Item(m.Actions, "Start selected backup tasks", h.StartSelected, "pmiStart");
  Item(m.Actions, "Edit selected backup task", h.EditSelected, "pmiEdit");
  Item(m.Actions, "Create new backup task", h.NewTask, "pmiNew");
  m.Actions->addSeparator();
  Item(m.Actions, "Restore files from backup", h.RestoreFiles, "pmiRestore");
  Item(m.Actions, "Verify backed-up files", h.VerifyFiles, "pmiVerify");
  Item(m.Actions, "Clean up backup directory", h.CleanUp, "pmiCleanup");
  m.Actions->addSeparator();
  Item(m.Actions, "Delete task files ...", h.DeleteTaskFiles, "pmiDelete");
  m.Actions->addSeparator();
  Item(m.Actions, "Close Savrin", h.Close, "pmiClose");

  m.Logs = bar->addMenu(T("Lo&gs"));
  m.Logs->setObjectName("pmLogs");
  QMenu* task = m.Logs->addMenu(T("Selected task"));
  Item(task, "Show log ...", h.ShowTaskLog, "pmiShowLog");
  Item(task, "Delete log ...", h.DeleteTaskLog, "pmiDeleteLog");
  Item(task, "Edit log settings ...", h.EditLogSettings, "pmiLogSettings");
  Item(m.Logs, "Show other log ...", h.ShowOtherLog, "pmiOtherLog");
  Item(m.Logs, "Show error log ...", h.ShowErrorLog, "pmiErrorLog");
  Item(m.Logs, "Delete old log files ...", h.DeleteOldLogs, "pmiDeleteOldLogs");
  m.Logs->addSeparator();
  QMenu* ftp = m.Logs->addMenu(T("FTP communication log"));
  Item(ftp, "Show ...", h.ShowFtpLog, "pmiShowFtpLog");
  Item(ftp, "Delete ...", h.DeleteFtpLog, "pmiDeleteFtpLog");
  QMenu* mail = m.Logs->addMenu(T("Mail delivery log"));
  Item(mail, "Show ...", h.ShowMailLog, "pmiShowMailLog");
  Item(mail, "Delete ...", h.DeleteMailLog, "pmiDeleteMailLog");

  m.View = bar->addMenu(T("Vie&w"));
  m.View->setObjectName("pmView");
  // Each item passes one flag: 1 resets the position and 2 resets the size.
  Item(m.View, "Set to default position", Bind(h.SetDefaultView, 1), "pmiDefaultPos");
  Item(m.View, "Set to default size", Bind(h.SetDefaultView, 2), "pmiDefaultSize");

  m.TasksPrefs = bar->addMenu(T("&Tasks and preferences"));
  m.TasksPrefs->setObjectName("pmTasksPrefs");
  Item(m.TasksPrefs, "Export", h.Export, "pmiExport");
  Item(m.TasksPrefs, "Import", h.Import, "pmiImport");

  m.Preferences = bar->addMenu(T("&Preferences"));
  m.Preferences->setObjectName("pmPreferences");
  // One item per preference page, named pmiPrefs0, pmiPrefs1 and so on; the temporary name string
  // lives until the Item call has returned, so its c_str stays valid while the name is set.
  for (int i = 0; i < kPrefsPageCount; ++i)
    Item(m.Preferences, kPrefsItems[i], Bind(h.EditSettings, i),
         ("pmiPrefs" + std::to_string(i)).c_str());
  m.Preferences->addSeparator();
  Item(m.Preferences, "Utility programs ...", h.EditUtilities, "pmiUtilities");

  m.Language = bar->addMenu(T("La&nguage"));
  m.Language->setObjectName("pmLanguage");
  // The group is exclusive, so checking one language unchecks the one checked before; the group
  // belongs to the Language menu.
  auto* languages = new QActionGroup(m.Language);
  for (const auto& [code, name] : h.Languages) {
    QAction* a = m.Language->addAction(Q(name));
    // An empty code, meaning the system's language, is named "default" so that no object name ends
    // bare after the prefix.
    a->setObjectName(Q("pmiLang_" + (code.empty() ? std::string("default") : code)));
    a->setCheckable(true);
    a->setChecked(SameText(code, h.CurrentLanguage));
    languages->addAction(a);
    // The code is copied into the lambda because the loop only binds it by reference into
    // h.Languages.
    if (h.SetLanguage)
      QObject::connect(a, &QAction::triggered, m.Language, [f = h.SetLanguage, code = code] { f(code); });
    else
      a->setEnabled(false);
  }
  // With no languages offered, the whole Language menu is hidden rather than shown empty.
  m.Language->menuAction()->setVisible(!h.Languages.empty());

  m.Help = bar->addMenu(T("&Help"));
  m.Help->setObjectName("pmHelp");
  // Makes the handler for one help page; it is empty, and the item therefore disabled, when no
  // ShowHelp was given.
  auto page = [&h](std::string p) -> TMenuHandler {
    if (!h.ShowHelp) return {};
    return [f = h.ShowHelp, p] { f(p); };
  };
  // F1 opens the page for the tag stored in the action's data, read at click time through
  // HelpTopicPage. SetHelpTopic or the page-change lambda can therefore retarget the item without
  // reconnecting it. It starts as the backup topic with tag 0.
  m.HelpContext = m.Help->addAction(T("Data backups"));
  m.HelpContext->setObjectName("pmiHelpContext");
  m.HelpContext->setShortcut(QKeySequence(Qt::Key_F1));
  m.HelpContext->setData(0);
  if (h.ShowHelp)
    QObject::connect(m.HelpContext, &QAction::triggered, m.Help, [f = h.ShowHelp, a = m.HelpContext] {
      f(HelpTopicPage(a->data().toInt()));
    });
  else
    m.HelpContext->setEnabled(false);
  // An empty page name opens the help's start page.
  Item(m.Help, "Overview", page(""), "pmiOverview")->setShortcut(QKeySequence(Qt::Key_F2));
  Item(m.Help, "License", page(kHelpLicense), "pmiLicense");
  m.Help->addSeparator();
  Item(m.Help, "Version", h.ShowVersion, "pmiVersion");
  Item(m.Help, "Changelog", h.ShowChangelog, "pmiChangelog");
  Item(m.Help, "References", h.ShowReferences, "pmiReferences");
  Item(m.Help, "Check for update ...", h.CheckForUpdate, "pmiUpdate");
  m.Help->addSeparator();
  Item(m.Help, "Homepage", h.Homepage, "pmiHomepage");
  Item(m.Help, "Download", h.Download, "pmiDownload");

  // The utilities: the companion programs, then the user's own.
  m.Utilities = new QMenu(T("Utilities"), bar);
  m.Utilities->setObjectName("pmUtilities");
  QMenu* restore = nullptr;
  // Both restore companions go into one shared submenu, created when the first of them is met;
  // every other companion goes straight into Utilities.
  for (const TCompanionItem& c : CompanionItems()) {
    QMenu* into = m.Utilities;
    if (c.Kind == TCompanion::RestoreFiles || c.Kind == TCompanion::RestoreZip) {
      if (!restore) restore = m.Utilities->addMenu(T("External Restore program"));
      into = restore;
    }
    TMenuHandler start;
    if (h.StartCompanion) start = [f = h.StartCompanion, k = c.Kind] { f(k); };
    Item(into, c.Caption, start, (std::string("pmiCompanion") + c.Program).c_str());
  }
  // Counts every action present now, and the restore submenu counts as a single action. For
  // example, two restore companions plus three others give 4, and user entries start after that
  // index.
  m.UtilitiesFixed = static_cast<int>(m.Utilities->actions().size());
  // Starts with an empty user list; the controller fills in the real entries once the menu is
  // attached to it.
  if (h.StartUtility) UpdateAppMenu(*m.Utilities, m.UtilitiesFixed, TAppList{}, h.StartUtility);
  // insertMenu returns the menu's action; its text gets the '&' accelerator, while the menu's own
  // title was created without one.
  QAction* util = bar->insertMenu(m.Help->menuAction(), m.Utilities);
  util->setText(T("&Utilities"));
  return m;
}

void SetHelpTopic(TMainMenu& menu, const QString& caption, int tag) {
  // Does nothing on a TMainMenu that was never built, whose HelpContext is still null.
  if (!menu.HelpContext) return;
  menu.HelpContext->setText(caption);
  menu.HelpContext->setData(tag);
}

// ---- The controller -----------------------------------------------------------------------

TMainMenuController::TMainMenuController(QWidget* window, TProgramSettings& settings)
    : ProgramDir(AppPath()), window_(window), settings_(settings) {
  // Default prompts bound to the real dialogs; each can be replaced, and the methods below never
  // call the dialogs directly.
  Prompts.Confirm = [](QPoint pos, const std::string& text) {
    return ConfirmDialogAt(pos, text, TMsgDlgBtn::mbYes);
  };
  Prompts.Error = [](QPoint pos, const std::string& text) { ErrorDialogAt(pos, text); };
  Prompts.Info = [](QPoint pos, const std::string& text) { InfoDialogAt(pos, text); };
  Prompts.SelectDate = [window](QPoint pos, const QString& title, TDateSelection& sel) {
    return SelectDate(pos, title, sel, window);
  };
  Prompts.MissingLog = [](QPoint pos, const std::string& name) {
    const QString text = T("Log file not found: ") + "\r\n" + Q(name) + "\r\n" + T("Show other log file?");
    // Returns the index of the chosen button: 0 for "Select" and 1 for "Default"; any other value
    // is treated as a cancel by ShowLog.
    return SelectOptionAt(pos, T("View log"), text, QString(), 0, 0, QString(),
                          {T("Select"), T("Default")}, QFont::Normal, 1);
  };
  Prompts.SelectLogFile = [this](std::string& name) {
    std::error_code ec;
    // Starts in the folder of the given file when that folder exists, otherwise in the log folder;
    // an empty name therefore opens the log folder. The error_code overload keeps a bad path from
    // throwing.
    std::string dir = name.empty() ? std::string() : ExtractFilePath(name);
    if (dir.empty() || !fs::is_directory(dir, ec)) dir = GetLogDir();
    const QString file = QFileDialog::getOpenFileName(
        window_, T("Load log"), Q(dir), T("Log files") + " (*.log);;" + T("all") + " (*)");
    if (file.isEmpty()) return false;
    name = S(file);
    return true;
  };
  Prompts.ShowText = [this](const QString& title, const std::string& file, bool modal, int code_page,
                            bool at_end) {
    // A modal view that does not jump to the end, such as the change log, gets only Open and
    // Print. Every other view gets the full set, and a non-modal view also gets section, error and
    // export navigation.
    TShowDlgButtons buttons = modal && !at_end ? (sbOpen | sbPrint)
                                               : sbOpen | sbErase | sbPrint | sbSearch | sbFont | sbCodepage;
    if (!modal) buttons |= sbSection | sbError | sbExport;
    const QString filter = Q(Format(_("Log files|*.%s|all|*.*"), {"log"}));
    // A modal view runs a local dialog until it is closed; it starts at the end (-1) when at_end
    // is set and otherwise at 1.
    if (modal) {
      TShowTextDialog viewer(window_);
      viewer.PrinterSettings = settings_.Settings.PrinterSettings;
      viewer.Execute(title, Q(file), T("Previous section"), T("Next section"), "Savrin -",
                     T("Previous error"), T("Next error"), "  *** ", filter, kCenterOnMainForm,
                     at_end ? -1 : 1, TShowDlgType::stModal, buttons, code_page);
      return;
    }
    // The non-modal viewer is made on first use and reused. A visible one is hidden first, so
    // Execute shows it again with the new file, always starting at its end.
    if (!viewer_) viewer_ = new TShowTextDialog(window_);
    if (viewer_->isVisible()) viewer_->hide();
    // The printer settings are copied on each call, so changes made in the preferences reach the
    // next view.
    viewer_->PrinterSettings = settings_.Settings.PrinterSettings;
    viewer_->Execute(title, Q(file), T("Previous section"), T("Next section"), "Savrin -",
                     T("Previous error"), T("Next error"), "  *** ", filter, kCenterOnMainForm, -1,
                     TShowDlgType::stShow, buttons, code_page);
  };
  Prompts.AskExport = [this] {
    // True only when the "Continue" button, index 0, is chosen.
    return SelectOptionAt(Near(), T("Export program preferences and task files"),
                          T("Export the program preferences and all configured tasks (backups, restores, etc.),\r\n"
                            "preferably to a USB stick, so that you can import them later if necessary,\r\n"
                            "e.g. in the event of problems or for use on another computer?"),
                          QString(), 0, 0, QString(), {T("Continue")}, QFont::Normal, 3) == 0;
  };
  // dir is both the starting folder and the folder chosen.
  Prompts.ChooseExportFolder = [](std::string& dir) {
    return SelectShellDir(T("Select folder to which the program preferences and task files are to be exported"),
                          true, true, dir, dir);
  };
  Prompts.AskImport = [this] {
    // Passes the dialog's answer on unchanged; ImportClick reads -1 as cancel and bit 256 as the
    // "Import program preferences" choice.
    return SelectOptionAt(Near(), T("Import program preferences and task files"),
                          T("Do you want to import the formerly exported program preferences and task files?\r\n"
                            "The current preferences (if selected) and all existing tasks of same name will be overwritten!"),
                          QString(), 0, 0, T("Import program preferences"), {T("Continue")}, QFont::Normal, 3);
  };
  Prompts.ChooseImportArchive = [this](std::string& archive) {
    const QString file = QFileDialog::getOpenFileName(
        window_, T("Import program preferences and task files"), Q(archive),
        T("Zip archives") + " (*.zip)");
    if (file.isEmpty()) return false;
    archive = S(file);
    return true;
  };
  Prompts.ShowList = [this](const std::string& title, const std::vector<std::string>& items,
                            const std::string& status) {
    QStringList list;
    for (const std::string& i : items) list << Q(i);
    // The label always speaks of tasks that could not be exported, which is the only list
    // ExportClick shows.
    ShowStringListDlg(Near(), Q(title), T("These tasks could not be exported:"), list, Q(status));
  };
  Prompts.UpdateDialog = [this](const std::string& version, bool show_neg, bool auto_close, bool& clean,
                                int& check_hash) {
    return ShowUpdateDialog(window_, version, show_neg, auto_close, clean, check_hash);
  };
  Prompts.ChooseSetupFile = [this](std::string& file) {
    const QString chosen = QFileDialog::getSaveFileName(window_, T("Save as"), Q(file),
                                                        T("Applications") + " (*.exe);;" + T("all") + " (*)");
    if (chosen.isEmpty()) return false;
    file = S(chosen);
    return true;
  };
  // The user's utilities are read at construction; they reach the menu once AttachUtilitiesMenu is
  // called.
  AppList.LoadFromIni(settings_.IniName, kUtilitiesSection);
}

// Defined here, where TUpdateThread is a complete type, so the unique_ptr member can delete it.
TMainMenuController::~TMainMenuController() = default;

QPoint TMainMenuController::Near() const {
  // Questions appear 40 and 60 pixels right of and below the window's top-left corner; with no
  // window they are centred on the screen.
  return window_ ? ControlTopLeft(*window_) + QPoint(40, 60) : kCenterOnScreen;
}

TMainMenuHandlers TMainMenuController::Handlers() {
  // Only the controller's own items are filled here; the window's items stay empty, and so
  // disabled, unless InstallMainMenu sets them.
  TMainMenuHandlers h;
  h.ShowOtherLog = [this] {
    std::string name;
    // The name starts empty, so the file dialog opens in the log folder.
    if (Prompts.SelectLogFile(name)) ShowLog(name, false);
  };
  h.ShowErrorLog = [this] { ShowFixedLog(kErrorLogFile, 0); };
  h.DeleteOldLogs = [this] { DeleteOldLogsClick(); };
  // Only the FTP log is shown with a specific code page, taken from FtpLogCodePage; the other
  // fixed logs pass 0.
  h.ShowFtpLog = [this] { ShowFixedLog(kFtpLogFile, FtpLogCodePage(0)); };
  h.DeleteFtpLog = [this] { DeleteFixedLog(kFtpLogFile, "Delete FTP communication log file?"); };
  h.ShowMailLog = [this] { ShowFixedLog(kSmtpLogFile, 0); };
  h.DeleteMailLog = [this] { DeleteFixedLog(kSmtpLogFile, "Delete mail delivery log file?"); };
  h.EditSettings = [this](int page) { EditSettings(page); };
  h.EditUtilities = [this] { EditUtilities(); };
  h.ShowHelp = [](const std::string& page) { ShowHelpTopic(page); };
  h.Export = [this] { ExportClick(); };
  {
    // The offered languages come from Language.cfg in the program folder, with their names in the
    // current language; the block ends the list's lifetime once they are copied into h.
    TLanguageList list(AppPath(), "Language.cfg");
    list.ReadLanguageFile();
    list.LoadLanguageNames(LanguageSettings().CurrentLangCode);
    for (int i = 0; i < list.Count(); ++i) h.Languages.emplace_back(list.GetLangCode(i), list[i].Name);
    h.CurrentLanguage = LanguageSettings().CurrentLangCode;
    h.SetLanguage = [this](const std::string& code) { SetLanguageClick(code); };
  }
  h.Import = [this] { ImportClick(); };
  h.ShowChangelog = [this] { ShowChangelog(); };
  h.ShowVersion = [this] {
    Prompts.Info(kCenterOnMainForm, _("Version") + std::string("|") + GetProgramTitle(3) + "\r\n" +
                                        GetOwnerLine());
  };
  h.ShowReferences = [this] { ShowReferences(); };
  h.CheckForUpdate = [this] { CheckForUpdate(); };
  h.Homepage = [] { Desktop::Current().OpenDocument(kHomepage); };
  h.Download = [] { Desktop::Current().OpenDocument(kDownload); };
  h.StartCompanion = [this](TCompanion k) { StartCompanion(k); };
  h.StartUtility = [this](const std::string& path) { StartProgram(path, ""); };
  return h;
}

void TMainMenuController::ShowLog(const std::string& log_name, bool modal) {
  // An empty name means the default log. For a missing file, answer 0 lets the user pick another
  // (cancelling ends here), 1 falls back to the default log, and anything else cancels.
  std::string name = log_name.empty() ? settings_.DefaultLogName : log_name;
  if (!IsRegularFile(name)) {
    const int answer = Prompts.MissingLog(Near(), name);
    if (answer == 0) {
      if (!Prompts.SelectLogFile(name)) return;
    } else if (answer == 1) {
      name = settings_.DefaultLogName;
    } else {
      return;
    }
  }
  // Logs open scrolled to their end, where the latest entries are.
  Prompts.ShowText(T("Savrin") + " - " + T("Show log file"), name, modal, 0, true);
}

void TMainMenuController::DeleteLog(const std::string& log_name) {
  // Because IsRegularFile is false for an empty name, a task without a log name gets this error.
  if (!IsRegularFile(log_name)) {
    Prompts.Error(Near(), _("No log available!"));
    return;
  }
  if (!Prompts.Confirm(Near(), Format(_("Delete log file \"%s\"?"), {ExtractFileName(log_name)})))
    return;
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing; nothing is reported afterwards.
  fs::remove(log_name, ec);
}

void TMainMenuController::ShowFixedLog(const char* file, int code_page) {
  const std::string name = GetLogDir() + file;
  if (!IsRegularFile(name)) {
    Prompts.Error(Near(), Format(_("File\r\n\"%s\"\r\nnot found!"), {name}));
    return;
  }
  Prompts.ShowText(T("Savrin") + " - " + T("Show log file"), name, true, code_page, true);
}

void TMainMenuController::DeleteFixedLog(const char* file, const char* question) {
  const std::string name = GetLogDir() + file;
  if (!IsRegularFile(name)) {
    Prompts.Error(Near(), Format(_("File\r\n\"%s\"\r\nnot found!"), {name}));
    return;
  }
  // Unlike the other questions, this confirmation is centred on the main window.
  if (!Prompts.Confirm(kCenterOnMainForm, _(question))) return;
  std::error_code ec;
  fs::remove(name, ec);
}

int TMainMenuController::DeleteOldLogsClick() {
  // Preset from the log-deletion settings; the dialog changes only this local copy, so the stored
  // setting stays as it was.
  TDateSelection sel = LogDeletionPreset(settings_.Settings.LogSettings.LogDelSettings, Now());
  if (!Prompts.SelectDate(Near(), T("Delete Log files older than"), sel)) return -1;
  const std::string dir = GetLogDir();
  const int count = DeleteOldLogs(dir, sel, Now(), settings_.DefaultLogName);
  Prompts.Info(kCenterOnMainForm, DeletedLogsText(dir, count));
  return count;
}

bool TMainMenuController::StartProgram(const std::string& prog_name, const std::string& options) {
  std::string error;
  // A non-zero result means failure, and error then holds the text shown to the user.
  if (sv::StartProgram(prog_name, options, ProgramDir, &error) != 0) {
    Prompts.Error(Near(), error);
    return false;
  }
  return true;
}

void TMainMenuController::StartCompanion(TCompanion kind) {
  // Looks up the companion's entry; an unknown kind starts nothing, and only the first match is
  // started.
  for (const TCompanionItem& c : CompanionItems()) {
    if (c.Kind != kind) continue;
    std::string options;
    // Options are built from the current task only when that task file exists. For RestoreFiles
    // they come from the Destination and FtpBackup keys of its [Global] section; otherwise the
    // companion starts without options.
    if (kind == TCompanion::RestoreZip && IsRegularFile(settings_.CurrentTask))
      options = RestoreZipOptions(settings_.CurrentTask);
    else if (kind == TCompanion::RestoreFiles && IsRegularFile(settings_.CurrentTask)) {
      const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(settings_.CurrentTask);
      options = RestoreFilesOptions(ini.ReadString("Global", "Destination", ""),
                                    ini.ReadBool("Global", "FtpBackup", false));
    }
    StartProgram(c.Program, options);
    return;
  }
}

void TMainMenuController::AttachUtilitiesMenu(QMenu* menu, int fixed_count) {
  // Stores the menu and fills the user entries from AppList right away.
  utilities_ = menu;
  utilities_fixed_ = fixed_count;
  UpdateUtilitiesMenu();
}

void TMainMenuController::UpdateUtilitiesMenu() {
  if (!utilities_) return;
  // Only the entries after the first utilities_fixed ones are rebuilt, so the companion items stay
  // untouched.
  UpdateAppMenu(*utilities_, utilities_fixed_, AppList,
                [this](const std::string& path) { StartProgram(path, ""); });
}

void TMainMenuController::EditUtilities() {
  // Edits a copy, so cancelling leaves AppList as it was. A failed save is reported, but the
  // edited list stays in memory and in the menu.
  TAppList edited = AppList;
  if (!EditAppList(Near(), T("Edit list of utility programs"), ProgramDir, edited, window_)) return;
  AppList = edited;
  try {
    AppList.SaveToIni(settings_.IniName, kUtilitiesSection);
  } catch (const std::exception& e) {
    Prompts.Error(Near(), e.what());
  }
  UpdateUtilitiesMenu();
}

void TMainMenuController::EditSettings(int page) {
  // The preference context is rebuilt from the current settings on each call.
  TPrefsContext ctx = MakePrefsContext(settings_);
  sv::EditSettings(window_, page, settings_, ctx);
}

namespace {

// The settings context of a running program for reading its settings file
// again (the command line's folders are not known here: none).
TSettingsContext ReloadContext(const TProgramSettings& ps) {
  // Directory fields come from the current environment. The settings folder is the folder of
  // IniName, and the cfg file is IniName with its extension changed, so X.ini gives X.cfg.
  TSettingsContext ctx;
  std::string app_data, documents, program_files;
  GetDefaultDirs(app_data, documents, program_files);
  ctx.ProgramDir = AppPath();
  ctx.ProgramName = AppName();
  ctx.DocumentsDir = documents;
  ctx.DefaultTaskDir = AddPathDelimiter(documents + "SvMain");
  ctx.DefaultTempDir = GetWorkTempDir();
  ctx.SettingsDir = AddPathDelimiter(ExtractFilePath(ps.IniName));
  ctx.IniLoc = ps.Settings.Directories.IniLoc;
  ctx.CfgFileName = ReplaceExt(ps.IniName, "cfg");
  return ctx;
}

}  // namespace

bool TMainMenuController::ExportClick() {
  if (!Prompts.AskExport()) return false;
  std::string dir = settings_.LastExport;
  if (!Prompts.ChooseExportFolder(dir) || dir.empty()) return false;
  // Stored with a trailing delimiter so the archive name can be appended directly; it is kept even
  // if the user then declines to overwrite.
  settings_.LastExport = AddPathDelimiter(dir);
  const std::string archive = settings_.LastExport + kExportArchiveName;
  if (IsRegularFile(archive) &&
      !Prompts.Confirm(kCenterOnMainForm,
                       Format(_("Archive \"%s\" already exists.\r\nDo you want to replace it?"), {archive})))
    return false;
  // Lets the window write its lists into the settings before they are saved, so the archive
  // contains them.
  if (BeforeExport) BeforeExport();
  try {
    // A failed save is reported, but the export goes on with whatever settings file is on disk.
    settings_.Save(ReloadContext(settings_));
  } catch (const std::exception& e) {
    Prompts.Error(Near(), e.what());
  }
  const TExportResult result = ExportSettings(archive, settings_.IniName, settings_.TaskDir);
  // Each report line is routed by kind: string lists to ShowList, errors to Error and everything
  // else to Info.
  for (const TReportMessage& m : ExportReport(result, settings_.TaskDir)) {
    if (m.Kind == TReportMessage::kStringList)
      Prompts.ShowList(_("Export program preferences and task files"), m.Items, m.Text);
    else if (m.Kind == TReportMessage::kError)
      Prompts.Error(Near(), m.Text);
    else
      Prompts.Info(Near(), m.Text);
  }
  return true;
}

bool TMainMenuController::ImportClick() {
  const int answer = Prompts.AskImport();
  if (answer < 0) return false;
  // Bit 256 of the answer selects the settings as well: 256 imports them, 0 imports only the
  // tasks.
  const bool with_settings = answer & 256;
  // Preset with the archive of the last export.
  std::string archive = settings_.LastExport + kExportArchiveName;
  if (!Prompts.ChooseImportArchive(archive)) return false;
  // The callback given to ImportSettings re-reads the settings, reloads the user utilities with
  // their menu, and returns the task folder the settings name.
  const TImportResult result =
      ImportSettings(archive, with_settings, settings_.IniName, settings_.TaskDir, [this] {
        // Read starts from a fresh record: the name must not be its own field.
        const std::string ini = settings_.IniName;
        settings_.Read(ini, ReloadContext(settings_));
        AppList.LoadFromIni(settings_.IniName, kUtilitiesSection);
        UpdateUtilitiesMenu();
        return settings_.TaskDir;
      });
  // The window's lists are refreshed only when the settings themselves were imported.
  if (result.SettingsImported && AfterImport) AfterImport();
  for (const TReportMessage& m : ImportReport(result, archive)) {
    if (m.Kind == TReportMessage::kError)
      Prompts.Error(Near(), m.Text);
    else
      Prompts.Info(Near(), m.Text);
  }
  return true;
}

bool TMainMenuController::SetLanguageClick(const std::string& code) {
  // Choosing the language already in use returns false without changing anything or showing a
  // message.
  if (SameText(code, LanguageSettings().CurrentLangCode)) return false;
  ChangeLanguage(code);
  // The windows take their texts when they are made: the ones open now keep
  // theirs until the next start.
  Prompts.Info(kCenterOnMainForm,
               _("The new language is used for every window opened from now on, and for the main "
                 "window from the next start."));
  return true;
}

void TMainMenuController::ShowChangelog() {
  // The file name passes through translation, so each language can name its own change-log file.
  const std::string file = ProgramDir + _("changelog-e.txt");
  if (!IsRegularFile(file)) {
    Prompts.Error(Near(), Format(_("File\r\n\"%s\"\r\nnot found!"), {file}));
    return;
  }
  // Shown modal and from its start, so the viewer offers only Open and Print.
  Prompts.ShowText(T("Savrin") + " - " + T("Show log file"), file, true, 0, false);
}

void TMainMenuController::ShowReferences() {
  Prompts.Info(kCenterOnMainForm,
               _("References") + std::string("|") +
                   _("Savrin is built with:\r\n"
                     "- zlib (deflate compression), zlib.net\r\n"
                     "- OpenSSL 3 (AES encryption, SHA and TLS), openssl.org\r\n"
                     "- PCRE2 (regular expressions), pcre.org\r\n"
                     "- libcurl (update check over HTTPS), curl.se\r\n"
                     "- pugixml (scheduler store), pugixml.org\r\n"
                     "- Qt 6 (windows, SVG icons, printing), qt.io\r\n"
                     "- GoogleTest (tests), github.com/google/googletest\r\n"
                     "FTP and mail clients, zip archives and the translation reader are "
                     "the suite's own."));
}

// ---- The main window -----------------------------------------------------------------------

TMainMenuController& InstallMainMenu(TBuMainForm& form) {
  // Made on the heap, without a Qt parent, and deleted when the form emits destroyed; the returned
  // reference is valid only while the form exists.
  auto* controller = new TMainMenuController(&form, form.Settings());
  // The controller lives as long as the window.
  QObject::connect(&form, &QObject::destroyed, [controller] { delete controller; });
  // The controller's handlers come first, and the window's own items are added to the same set.
  TMainMenuHandlers h = controller->Handlers();
  TBuMainForm* f = &form;
  h.ManageBackups = [f] { f->sbBackupClick(); };
  h.EditSelected = [f] { f->EditCurrentTask(); };
  h.StartSelected = [f] { f->StartSelectedBackups(); };
  h.NewTask = [f] { f->NewBackupTask(); };
  // Tool page indices: 0 restore, 1 verify, 2 clean up; the topic lambda below uses the same
  // numbering.
  h.RestoreFiles = [f] { f->ShowToolsPage(0); };
  h.VerifyFiles = [f] { f->ShowToolsPage(1); };
  h.CleanUp = [f] { f->ShowToolsPage(2); };
  h.Close = [f] { f->close(); };
  h.SetDefaultView = [f](int flags) { f->SetDefaultView(flags); };
  h.DeleteTaskFiles = [f] { f->pmiDeleteClick(); };
  // As a click on the log line of the backup page.
  h.EditLogSettings = [f] {
    f->ShowBackupPage();
    f->backupPanel->EditLog();
  };
  // Index 1 of pcMain is the tools page. A failing SelectedTaskLogName gives an empty name, which
  // ShowLog treats as the default log and DeleteLog reports as no log.
  auto selected_log = [f]() -> std::string {
    const bool tools = f->pcMain->currentIndex() == 1;
    try {
      return SelectedTaskLogName(tools, f->pcTools->currentIndex(), f->Settings().CurrentTask, f->Settings().CurrentRest,
                                 f->Settings().CurrentVerify, f->Settings().CurrentClean);
    } catch (const std::exception&) {
      return {};
    }
  };
  h.ShowTaskLog = [controller, selected_log] { controller->ShowLog(selected_log(), false); };
  h.DeleteTaskLog = [controller, selected_log] { controller->DeleteLog(selected_log()); };
  controller->BeforeExport = [f] { f->StoreLists(); };
  // After the settings are read again, all four task lists are reloaded from them and the backup
  // page is shown.
  controller->AfterImport = [f] {
    TProgramSettings& s = f->Settings();
    f->List(TTaskKind::Backup).SetEntries(s.BackupList);
    f->List(TTaskKind::Restore).SetEntries(s.RestoreList);
    f->List(TTaskKind::Verify).SetEntries(s.VerifyList);
    f->List(TTaskKind::Cleanup).SetEntries(s.CleanupList);
    f->ShowBackupPage();
  };
  TMainMenu menu = BuildMainMenu(form.menuBar(), h);
  // From here the controller owns the user entries of the utilities menu, filling them from
  // AppList.
  controller->AttachUtilitiesMenu(menu.Utilities, menu.UtilitiesFixed);
  // The help topic follows the page shown.
  auto topic = [f, help = menu.HelpContext] {
    const bool tools = f->pcMain->currentIndex() == 1;
    const int sub = f->pcTools->currentIndex();
    if (!tools) {
      help->setText(T("Data backups"));
      help->setData(0);
    } else {
      help->setText(sub == 1 ? T("Verify files") : sub == 2 ? T("Delete files") : T("Restore files"));
      help->setData(3 + (sub < 0 ? 0 : sub));
    }
  };
  // Both page changes update the item, with the form as the connection's context; the direct call
  // sets the starting state.
  QObject::connect(f->pcMain, &QStackedWidget::currentChanged, &form, topic);
  QObject::connect(f->pcTools, &QTabWidget::currentChanged, &form, topic);
  topic();
  return *controller;
}

}  // namespace sv
