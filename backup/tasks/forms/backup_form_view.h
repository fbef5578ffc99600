// TBackupFormView: the task editor's window over the core TBackupForm. The
// core holds the task, reads and writes its file and owns the rules; the
// window shows it, passes every change into it and mirrors the option
// states the core computes. Questions and messages go through the core's
// prompts (the window installs the dialogs unless a caller set others).
//
// The window's parts live in files of their own: the destination panel
// (dest_page.cpp), the source list and the folder tree of the tools panel
// (source_list_page.cpp, dir_tools_page.cpp), removing and replacing
// folders (source_remove.cpp), the sub-folder page (sub_dir_page.cpp), the
// files page (files_page.cpp), the types page and the named type lists
// (types_page.cpp) and the scan (dir_scan.cpp).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QDialog>
#include <QList>
#include <QUrl>

#include "backup/run/selection_listing.h"
#include "backup/tasks/backup_form.h"
#include "backup/tasks/editor_host.h"
#include "backup/tasks/editor_state.h"
#include "backup/tasks/forms/log_view.h"
#include "backup/tasks/task_commands.h"
#include "backup/tasks/sub_dir_tree.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QFileSystemModel;

namespace sv {

class TDialogTaskPrompts;
struct TShortcutChoice;
class TOptionPage;
class THistoryCombo;
class THistoryMenu;
class TMemIniFile;

class TBackupFormView : public QDialog {
  Q_OBJECT

 public:
  // `form` is borrowed and must outlive the window.
  explicit TBackupFormView(TBackupForm& form, QWidget* parent = nullptr);
  ~TBackupFormView() override;

  TBackupForm& Form() { return form_; }
  TEditorState& State() { return state_; }

  // ---- Task files ---------------------------------------------------------
  // Reads a task into the editor (no question first).
  bool OpenTask(const std::string& file_name);
  // A new, empty task.
  void NewTask();
  // Saves to the task's file, or asks a name for a new task. False (the
  // window stays as it is) when nothing was written.
  bool SaveTask();
  bool SaveTaskAs(const std::string& file_name);
  // 0/1 leave, 2 stay (the save question of a changed task).
  int QuerySaveTask();
  // Every page from the core.
  void ShowTask();
  // The file dialog of "Save as" (replaceable for tests).
  std::function<std::string()> AskSaveName;
  // The Yes/No/Cancel question of a changed task (replaceable for tests).
  std::function<int(const std::string&)> AskSaveQuestion;
  // Removing a folder whose backed-up copy could go too: Yes/No, and
  // whether "Delete all files backed-up from this directory" was ticked.
  std::function<bool(const std::string& source, const std::string& copy, bool& delete_copy)>
      AskRemoveDirectory;
  // A message that is no error.
  std::function<void(const std::string&)> InfoMessage;

  // ---- Commands of the task menu (editor_menus.cpp) ----------------------------
  // The program around the editor: automatic starts, its task list. The
  // editor alone has a host without slots. `host` is borrowed.
  TEditorHost& Host() { return *host_; }
  void SetHost(TEditorHost* host) { host_ = host ? host : &default_host_; }
  // "New": the wizard (when the program uses it) or an empty task.
  void NewTaskCommand();
  // "Save": the checks, then the task's file (a read-only or new one is
  // saved under another name).
  bool SaveTaskCommand();
  // "Save as ..." with the password choice and the automatic starts.
  bool SaveTaskAsCommand();
  void TbTaskCommand();
  void ImportCommand();
  // "Export ...": chosen folders as a new task file.
  void ExportCommand();
  void ResetCountCommand();
  // "Verify backup ...": the saved task's backup in the verify window.
  void VerifyBackupCommand();
  // "Time schedule": a saved task's own schedule added or shown on the main
  // window (the editor then closes).
  void TimeScheduleCommand();
  std::function<int(const std::string&, const std::string&)> ChooseSchedule;
  // "Start": the saved task in the progress window; the task is saved
  // first when it has changes.
  void StartBackupCommand();
  // Desktop launchers for one task and for several.
  void CreateShortcut(const std::string& task_file);
  void CreateMultiShortcut(const std::string& name, const std::string& description,
                           const std::string& task_names);
  // A help page ('' = "Data backups" of the current context).
  void ShowHelp(const std::string& topic);
  THelpContext HelpContext() const;
  void ShowMainMenu();
  void ShowNavigationMenu();
  // The task's run log: "Show log" (offering to switch logging on first),
  // "Show other ..." and "Delete ...".
  void ShowLogCommand();
  void ShowOtherLogCommand();
  void DeleteLogCommand();
  // The windows of the log commands (replaceable for tests).
  TLogViewUi LogViewUi;
  // Dialogs of the commands (replaceable for tests).
  std::function<int(TBackupTask&)> RunWizard;
  std::function<int(const std::string&, const std::string&)> ChoosePassword;
  std::function<bool(std::string&)> AskNewPassword;
  std::function<bool(const std::string& tasks, const std::string& autostarts, TShortcutChoice&)>
      AskShortcut;
  std::function<std::vector<std::string>()> AskShortcutTasks;
  std::function<int(const std::string&)> RunBackup;
  std::function<int(const std::string&)> OpenHelpTopic;
  std::function<std::string()> AskImportFile;
  // The entries to export (indexes in list order) and the new file's name.
  std::function<std::vector<int32_t>()> AskExportEntries;
  std::function<std::string()> AskExportFile;
  QMenu* pmMain = nullptr;
  QMenu* pmHelper = nullptr;
  // "Show ...", "Show other ...", "Delete ...": the menu of "Show log" and
  // the main menu's "Log".
  QMenu* pmLog = nullptr;
  QPushButton* btnMenu = nullptr;
  QPushButton* btnStartBackup = nullptr;
  // "Time schedule": shown when the program around the editor has
  // schedules.
  QPushButton* sbAuto = nullptr;

  // ---- Recently-used tasks (recent_tasks.cpp) ---------------------------------
  // The task files last loaded, stored as new tasks or imported, most recent
  // first (at most 25; relative to the task folder when they lie in it).
  // The main menu's "Recently-opened tasks" and the menu of the arrow beside
  // "Open ..." show them; the settings file keeps them in "RecentBuTasks".
  THistoryMenu* TaskList = nullptr;
  QMenu* itmRecent = nullptr;
  QMenu* pmFiles = nullptr;
  QToolButton* btnRecent = nullptr;
  // `file` (absolute) to the top of the list.
  void AddRecentTask(const std::string& file);
  // An entry of the list chosen: a missing file is reported and leaves the
  // list; otherwise, unless the changed task in the editor keeps it there,
  // the file is opened.
  void LoadFromListClick(const std::string& name);

  // ---- Editor state in the settings file ------------------------------------
  void LoadFromIni(const TMemIniFile& ini);
  void SaveToIni(TMemIniFile& ini);

  // ---- Source folders --------------------------------------------------------
  int CurrentIndex() const { return current_; }
  TExtensionList* CurrentEntry();
  void SetCurrent(int index);
  // Adds one folder after the current entry; the new index or -1.
  int AddSourceDir(const std::string& path, bool files_only);
  // Adds single files: one files-only entry for the folder of the first.
  bool AddSourceFiles(const std::vector<std::string>& files);
  void RemoveCurrentDir();
  // Replaces the folder of an entry, keeping its place; false when the new
  // folder cannot be used (the entry stays as it was).
  bool ReplaceSourceDir(int index, const std::string& path);
  void ReplaceUnavailableDirs();
  void RemoveUnavailableDirs();
  void DisableUnavailableDirs();
  void MoveCurrentDir(bool up);
  // Folders and files dropped on the window: each folder one entry, the
  // files one files-only entry of their folder.
  void DropUrls(const QList<QUrl>& urls);
  void SetSortDirs(bool on);
  void UpdateDirAvailability();
  void UpdateReplaceMenuItems();

  // ---- Showing the current entry -----------------------------------------------
  void ShowDirEntry(int index, bool force_scan);
  void RefreshSelectedDir(bool force_scan);
  void UpdateItemTexts();
  void UpdateSummary();
  void ShowFileFilters();

  // ---- Scanning ------------------------------------------------------------------
  // Counts an entry's files in a worker thread while the window's events go
  // on; a progress window offers Cancel. False when cancelled or the folder
  // is missing (the entry keeps its previous statistics).
  bool ScanEntry(TExtensionList& entry);
  QProgressDialog* ScanProgress() const { return scan_progress_; }
  // What the current entry's selection takes (or leaves out), listed in
  // the worker as the scan is; false when cancelled.
  bool ListEntrySelection(bool excluded, TSelectionListing& listing);
  // "Preview": the list in the preview window.
  void ShowSelectionPreview(bool excluded);
  // What a run would copy now of the current entry (with `not_copied`: the
  // selected files it would leave as they are), judged against the copies
  // at the destination in the worker; false when cancelled.
  bool ListEntryBackup(bool not_copied, TSelectionListing& listing);
  // The same for every ticked entry, with full folder paths and common
  // totals; false when cancelled or there is no entry.
  bool ListTaskBackup(TSelectionListing& listing);
  void ShowBackupPreview(bool not_copied);
  // "Show all files to be backed up ..." of the whole task.
  void ShowBackupInfo();
  // Test hook: run in the worker before it scans.
  std::function<void()> BeforeScanHook;
  std::thread::id LastScanThread;

  // ---- Changes and rules -------------------------------------------------------------
  // A control changed the task (nothing while the window fills itself).
  void Changed();
  // The option states of the core mirrored by the widgets.
  void UpdateOptionStates();
  void UpdateTaskCaption();
  void UpdateDestinationView();
  // The destination picker's result (also the "..." button).
  void SetDestination(const std::string& folder);
  // The context menu of the destination text (its states set for now).
  QMenu* DestinationMenu();

  // ---- Sub-folder page ---------------------------------------------------------------------
  void ShowSubDirSelection();
  void ToggleDirItem(QTreeWidgetItem* item);
  void ApplyDirFilters(bool remove);

  // ---- Types ------------------------------------------------------------------------------
  void ShowTypeLists();
  void MoveSelectedTypes(bool to_include);
  void MoveAllTypesTo(bool to_include);
  void ShowNamedTypeList();
  bool NewTypeList(const std::string& name);
  void ApplyTypeList();
  void RemoveTypeList();
  bool LoadTypeListFile(const std::string& file_name);
  bool SaveTypeListFile(const std::string& file_name);

  // ---- Files page -----------------------------------------------------------------------
  // 0 ok, 1 minimum invalid, 2 maximum invalid (bit 0 minimum, bit 1 maximum).
  int ReadSizeEdits(int flags);
  void SetSizeMode(int mode);
  void ApplyTimeSlot();
  void SetTimeMode(int mode);
  void SetAttrMode(int attribute, bool only, bool checked);
  void CopyFiltersFromPrevious();

  // ---- Widgets (object names as the task files' documentation gives them) ----------
  // Destination panel.
  QWidget* DestPanel;
  QRadioButton* rbWin;
  QRadioButton* rbFtp;
  QStackedWidget* pcDest;
  THistoryCombo* BuZiel;
  QLineEdit* edtFtp;
  QToolButton* btnDestDir;
  QToolButton* btnDestTools;
  QPushButton* bbDriveId;
  QLabel* lblTaskName;
  QAction* pmiVolName;
  QAction* pmiPlaceholder;
  QMenu* pmComboBox = nullptr;
  // Main pages.
  QTabWidget* pcMain;
  QWidget* tsDirectories;
  QSplitter* splitMain;
  QListWidget* SelectedDirBox;
  QToolButton* UpBtn;
  QToolButton* DownBtn;
  QToolButton* SortBtn;
  QToolButton* RemBtn;
  QToolButton* btnFolderMenu;
  QMenu* pmFolder;
  QAction* pmiReplace;
  QAction* pmiReplDir;
  QAction* pmiRemove;
  QAction* pmiDisable;
  QAction* pmiBackupInfo;
  QLabel* lblSum;
  QWidget* pnSelections;
  QTabWidget* pcSelection;
  // Sub-folders.
  QWidget* tsSubDir;
  QTreeWidget* DirTreeView;
  QRadioButton* rbIncludeDirs;
  QRadioButton* rbExcludeDirs;
  QGroupBox* gbDirFilter;
  QListWidget* DirFilterList;
  QPushButton* EditDirFilterBtn;
  QPushButton* ApplyDirFilterBtn;
  QPushButton* RemDirFilterBtn;
  QLabel* lblDirTotal;
  QPushButton* btnUpdate;
  // Files.
  QWidget* tsFiles;
  QLabel* paFilterMask;
  QLabel* lbRegular;
  QPushButton* FilterBtn;
  QPushButton* CopyBtn;
  QComboBox* cbTimeSlot;
  QGroupBox* rgTimeSelect;
  std::array<QRadioButton*, 3> rbTimeRef;
  QDateTimeEdit* FromDate;
  QDateTimeEdit* ToDate;
  QLabel* lblFrom;
  QLabel* lblTo;
  QSpinBox* reDays;
  QPushButton* btnApplyTime;
  QLabel* lblLastBackup;
  QPushButton* btnCopyTime;
  QGroupBox* gbSize;
  std::array<QRadioButton*, 4> rbSize;
  QLineEdit* edMin;
  QLineEdit* edMax;
  QLabel* lblSizeAnd;
  QGroupBox* gbAttributes;
  std::array<QCheckBox*, 4> cbAttrOnly;
  std::array<QCheckBox*, 4> cbAttrNot;
  QLabel* lblFilesTotal;
  QPushButton* btnFilesUpdate;
  QToolButton* PreviewBtn;
  QAction* pmiBackupPreview;
  QAction* pmiNoBackupPreview;
  // Types.
  QWidget* tsTypes;
  QTreeWidget* lvInclude;
  QTreeWidget* lvExclude;
  QToolButton* AnBtn;
  QToolButton* AusBtn;
  QToolButton* AlleAnBtn;
  QToolButton* AlleAusBtn;
  QRadioButton* IncludeRB;
  QRadioButton* ExcludeRB;
  QPushButton* ExtFilterBtn;
  QLabel* IncludeSumme;
  QLabel* ExcludeSumme;
  QPushButton* btnTypesUpdate;
  // Tools panel.
  QWidget* paRight;
  QTabWidget* pcTools;
  QWidget* tsDirs;
  QTreeView* ShellTreeView;
  QFileSystemModel* shell_model;
  QLineEdit* edFolder;
  QPushButton* AddBtn;
  QToolButton* btFolder;
  QToolButton* btAddFile;
  QWidget* tsFTypes;
  QComboBox* FilterListe;
  QListWidget* TypenListe;
  QLabel* FilterTyp;
  QPushButton* NeuFilterBtn;
  QPushButton* UpdateFilterBtn;
  QPushButton* UseFilterBtn;
  QPushButton* DelFilterBtn;
  QPushButton* LoadFilterBtn;
  QPushButton* SaveFilterBtn;
  // Task buttons.
  QPushButton* btnNew;
  QPushButton* btnOpen;
  QPushButton* btnSave;
  QPushButton* btnSaveAs;
  QPushButton* bbBack;
  // The option pages (option_pages.cpp), each mirroring the option states.
  std::vector<TOptionPage*> OptionPages;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildDestPanel();
  QWidget* BuildSourceList();
  QWidget* BuildSubDirPage();
  QWidget* BuildFilesPage();
  QWidget* BuildTypesPage();
  QWidget* BuildToolsPanel();
  void BuildOptionPages();
  void BuildMenus();
  QMenu* BuildNavigationMenu();
  void BuildRecentTasks();
  void UpdateRecentMenus();
  TSaveAsDialogs SaveAsDialogs();
  void ShowOptionPages(const TOptionStates& states);
  void ConnectDestPanel();
  void ConnectSourceList();
  void ConnectSubDirPage();
  void ConnectFilesPage();
  void ConnectTypesPage();
  void ConnectToolsPanel();

  void RebuildDirList();
  void FillDirItem(int index);
  void ListClicked(QListWidgetItem* item);
  void ListChecked(QListWidgetItem* item);
  void AddFromTree();
  void BrowseAndAdd();
  void PickFiles();
  void PickDestination();
  void InsertPlaceholder();
  void ToggleVolumeName();
  void EditDriveId();
  void EditDirFilters();
  void ShowTimeSlot();
  void ShowSizeEdits();
  void FillTypeList(QTreeWidget* view, const TExtTypeList& types);
  void FillDirTreeItems(QTreeWidgetItem* item, const TSubDirNode& node);
  void RefreshDirTreeStates();
  void AfterSelectionChange();
  void SyncShellTree();
  void CheckMounts();
  void OpenTaskDialog();
  bool EntryAvailable(TExtensionList& entry);
  bool RunWorker(const std::string& label,
                 const std::function<bool(const std::function<bool()>&)>& work);
  TSelectionContext SelectionContext() const;
  int FindOverlapAsked(const std::string& path, bool files_only, int skip);

  TBackupForm& form_;
  TEditorHost default_host_;
  TEditorHost* host_ = &default_host_;
  std::unique_ptr<TDialogTaskPrompts> dialog_prompts_;
  TEditorState state_;
  TSubDirTree dir_tree_;
  int current_ = -1;
  bool filling_ = false;
  bool sort_dirs_ = false;
  bool no_auto_update_ = false;
  bool ex_dir_changed_ = false;
  bool scanning_ = false;
  std::string mounts_;
  QTimer* mount_timer_;
  QProgressDialog* scan_progress_ = nullptr;

  QSplitter* split_tools_ = nullptr;
  // The stored panel proportions wait for the window's first showing.
  bool pending_proportions_ = false;
  void ApplyPanelProportions();

 public:
  // While the window fills its controls their signals change nothing.
  class TFillGuard {
   public:
    explicit TFillGuard(TBackupFormView& v) : flag_(v.filling_), was_(v.filling_) { flag_ = true; }
    ~TFillGuard() { flag_ = was_; }
    TFillGuard(const TFillGuard&) = delete;
    TFillGuard& operator=(const TFillGuard&) = delete;

   private:
    bool& flag_;
    bool was_;
  };
  bool Filling() const { return filling_; }
};

}  // namespace sv
