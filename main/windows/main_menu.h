// SvMain's main menu and utilities menu. BuildMainMenu fills a menu bar with
// the items of the main window (actions, logs, view, tasks and preferences,
// preferences, help); each item calls its handler, and an item without one
// is disabled. TMainMenuController does the work of the items that belong
// to the menu itself: showing and deleting logs, deleting old logs, help
// pages, companion programs, the user's utilities and the preferences.
// InstallMainMenu wires both into the main window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPoint>
#include <QString>

#include "foundation/bu_consts.h"
#include "main/main_menu_rules.h"
#include "main/utility_programs.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace sv {

class TBuMainForm;
class TProgramSettings;
class TShowTextDialog;
class TUpdateThread;

using TMenuHandler = std::function<void()>;

struct TMainMenuHandlers {
  // Actions.
  TMenuHandler ManageBackups, ConfigureSchedules, UseScheduler, StartSelected, EditSelected,
      NewTask, RestoreFiles, VerifyFiles, CleanUp, Close, DeleteTaskFiles;
  // Logs.
  TMenuHandler ShowTaskLog, DeleteTaskLog, EditLogSettings, ShowOtherLog, ShowErrorLog,
      DeleteOldLogs, ShowFtpLog, DeleteFtpLog, ShowMailLog, DeleteMailLog;
  // View: flags 1 position, 2 size.
  std::function<void(int flags)> SetDefaultView;
  // Tasks and preferences.
  TMenuHandler Export, Import;
  // Preferences: the dialog on page 0..8; the utility programs.
  std::function<void(int page)> EditSettings;
  TMenuHandler EditUtilities;
  // Language: the languages offered (code, shown name; code '' the
  // system's) and the one in use; choosing one calls SetLanguage.
  std::vector<std::pair<std::string, std::string>> Languages;
  std::string CurrentLanguage;
  std::function<void(const std::string& code)> SetLanguage;
  // Help: a page of the help ('' the start page); the other items.
  std::function<void(const std::string& page)> ShowHelp;
  TMenuHandler ShowVersion, ShowChangelog, ShowReferences, CheckForUpdate, Homepage, Download;
  // The utilities menu: a companion program; a user's utility.
  std::function<void(TCompanion)> StartCompanion;
  std::function<void(const std::string& path)> StartUtility;
};

struct TMainMenu {
  QMenu *Actions = nullptr, *Logs = nullptr, *View = nullptr, *TasksPrefs = nullptr,
        *Preferences = nullptr, *Language = nullptr, *Help = nullptr;
  QAction* HelpContext = nullptr;  // caption and tag by the page shown
  QMenu* Utilities = nullptr;      // companions, then the user's utilities
  int UtilitiesFixed = 0;          // entries before the user's ones
};

// Fills `bar` (and makes the utilities menu, owned by the bar).
TMainMenu BuildMainMenu(QMenuBar* bar, const TMainMenuHandlers& handlers);
// SetHelpTopic: caption and tag (the page, see HelpTopicPage) of the
// help-topic item.
void SetHelpTopic(TMainMenu& menu, const QString& caption, int tag);

// Where the controller asks and tells (replaceable in tests).
struct TMenuPrompts {
  std::function<bool(QPoint pos, const std::string& text)> Confirm;
  std::function<void(QPoint pos, const std::string& text)> Error;
  std::function<void(QPoint pos, const std::string& text)> Info;
  std::function<bool(QPoint pos, const QString& title, TDateSelection& sel)> SelectDate;
  // "Log file not found ... Show other log file?": 0 Select, 1 Default, -1 cancel.
  std::function<int(QPoint pos, const std::string& log_name)> MissingLog;
  std::function<bool(std::string& name)> SelectLogFile;
  // Export: the question ("Continue"), the folder (starting at `dir`);
  // import: the question with "Import program preferences" (-1 cancel, 0
  // without, 256 with the settings), the archive.
  std::function<bool()> AskExport;
  std::function<bool(std::string& dir)> ChooseExportFolder;
  std::function<int()> AskImport;
  std::function<bool(std::string& archive)> ChooseImportArchive;
  // A list of texts with a status line (the tasks an export could not take).
  std::function<void(const std::string& title, const std::vector<std::string>& items,
                     const std::string& status)> ShowList;
  // The offer of a newer version: mrYes, mrNo or mrCancel ("Later"); Yes
  // gives back whether older downloads go and the check (0, 1 MD5, 2 SHA-256).
  std::function<int(const std::string& version, bool show_neg, bool auto_close, bool& clean,
                    int& check_hash)> UpdateDialog;
  // Where the setup goes, preset with the download folder and its name.
  std::function<bool(std::string& file)> ChooseSetupFile;
  // Shows a text file (a log, the change log): title, file, modal, code page.
  std::function<void(const QString& title, const std::string& file, bool modal, int code_page,
                     bool at_end)> ShowText;
};

class TMainMenuController {
 public:
  // `settings` (borrowed) are the program-wide settings; `window` places
  // the questions.
  TMainMenuController(QWidget* window, TProgramSettings& settings);
  ~TMainMenuController();

  TMenuPrompts Prompts;
  std::string ProgramDir;  // where the companion programs lie (with '/')
  TAppList AppList;        // the user's utilities ([Utilities] of the settings)

  // The handlers of the items this controller does; the others stay empty.
  TMainMenuHandlers Handlers();

  // ShowLog: '' is the program's default log; a missing one offers another.
  void ShowLog(const std::string& log_name, bool modal);
  // The log of the selected task: shown / deleted after a question.
  void DeleteLog(const std::string& log_name);
  // A fixed log of the log folder ("SvErrors.log", ...): shown at its end.
  void ShowFixedLog(const char* file, int code_page);
  void DeleteFixedLog(const char* file, const char* question);
  // "Delete old log files ...": the date dialog, then DeleteOldLogs; the
  // program's setting stays as it was. The number deleted, -1 cancelled.
  int DeleteOldLogsClick();
  // StartProgram (main/companion_programs.h): the program folder's file (or
  // an absolute one) with the options; its error text when it is not there
  // or does not start.
  bool StartProgram(const std::string& prog_name, const std::string& options);
  void StartCompanion(TCompanion kind);
  // Preferences > "Utility programs ...": edits, saves and rebuilds the
  // utilities menu.
  void EditUtilities();
  void EditSettings(int page);
  void ShowChangelog();
  // SetLanguageClick: the language already in use changes nothing (false);
  // another one is switched to and stored for the next start.
  bool SetLanguageClick(const std::string& code);
  // "Tasks and preferences" > "Export": the settings file and every task
  // file into "SvSave.zip" in a chosen folder. False when cancelled.
  bool ExportClick();
  // "Import": an archive of an export back, the settings too when asked.
  bool ImportClick();
  // The window's part: its lists into the settings before an export, and
  // shown anew after an import read the settings again.
  std::function<void()> BeforeExport, AfterImport;
  void ShowReferences();
  // "Check for update ...": asks the update server (the folder of the
  // update settings in the suite's "SvMain.cfg") in the check's own thread
  // while a status window with a stop button is shown, and tells the
  // result: a newer version (OfferUpdate), none, or why the server could
  // not be reached (nothing when stopped). Returns the check's status.
  int CheckForUpdate();
  // The weekly check at start-up, in the background: when the settings ask
  // for it (`update_check` false after "/noupdate") and it is due by the
  // clock; a newer version not declined before is offered once no modal
  // window is open, nothing else is told. True when a check was started.
  bool AutoCheckForUpdate(bool update_check);
  // A check or its offer goes on.
  bool IsUpdating() const { return updating_; }
  // The offer of the newer version `check` found (its thread has ended):
  // the update dialog ("No" only with `show_neg`), then the setup's place
  // and its verified download. The choices go into "SvMain.cfg"; the suite
  // never starts the setup, it says where it is.
  void OfferUpdate(TUpdateThread& check, bool show_neg, bool auto_close);

  // The utilities menu whose user entries this controller keeps.
  void AttachUtilitiesMenu(QMenu* menu, int fixed_count);
  void UpdateUtilitiesMenu();
  // A position next to the window for questions.
  QPoint Near() const;

 private:
  QWidget* window_;
  TProgramSettings& settings_;
  QMenu* utilities_ = nullptr;
  int utilities_fixed_ = 0;
  TShowTextDialog* viewer_ = nullptr;
  // "SvMain.cfg" beside the program's settings.
  std::string UpdateSettingsFile() const;
  // The end of the weekly check, on the window's thread.
  void AutoCheckDone();
  std::unique_ptr<TUpdateThread> auto_check_;
  bool updating_ = false;
};

// Puts the main menu into the main window, its items wired to the window
// and to a controller the window owns.
TMainMenuController& InstallMainMenu(TBuMainForm& form);

}  // namespace sv
