// TPrefsDialog ("Program preferences"): the program settings on nine pages
// (view, program start, shutdown, copy, security copies, log, printer,
// directories, other). It edits a copy of TSvSettings: OK stores the
// controls into the caller's record, Cancel leaves it as it was. The two
// entries outside the settings file, the settings folder ("IniPath" in the
// registry stand-in) and the file manager's "back up this folder" entry, are
// changed on OK through the context's functions.
//
// The mappings of the log mode, down mode, colours and folder rows are the
// core's (main/preferences_rules.h).
#pragma once

#include <array>
#include <functional>
#include <string>

#include <QString>
#include <QStringList>

#include "foundation/bu_consts.h"
#include "main/preferences_rules.h"
#include "ui/text_input_dialogs.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace sv {

class TProgramSettings;
struct TSettingsContext;

enum TPrefsPage {
  ppView, ppStart, ppShutdown, ppCopy, ppSecCopies, ppLog, ppPrinter, ppDirectories, ppOther
};
inline constexpr int kPrefsPageCount = 9;

// What the dialog needs to know besides the settings.
struct TPrefsContext {
  QString ProgramTitle = "Savrin";
  std::string DefaultTaskDir;  // the default task folder (Documents/SvMain/)
  std::string SettingsDir;     // the settings folder in use: default of the log row
  std::string DefaultIniDir;   // the per-user settings folder ("Default" of the settings row)
  std::string DefaultTempDir;
  bool EventLogRegistered = false;
  bool HybridOffered = true;   // hybrid sleep can be chosen
  // The printers to offer; when not given, the system's.
  bool PrintersGiven = false;
  QStringList Printers;
  // The file manager's folder entry: whether it exists for this user and
  // for all users, and setting or removing the user's one. Without them the
  // check box is disabled.
  std::function<bool()> FolderMenuPerUser;
  std::function<bool()> FolderMenuMachineWide;
  std::function<int(bool remove)> SetFolderContextMenu;
  // The settings folder chosen on OK: stores it (SetRegistryIniPath).
  std::function<void(const std::string& path)> SetIniPath;
  // Pickers (replaceable in tests): a folder with a title starting at
  // `dir`; the default backup task.
  std::function<bool(const QString& title, std::string& dir)> ChooseFolder;
  std::function<bool(std::string& task)> ChooseDefaultTask;
};

class TPrefsDialog : public TOkCancelDialog {
 public:
  explicit TPrefsDialog(const TPrefsContext& ctx, QWidget* parent = nullptr);

  // Fills every page from `settings` and shows page `index`.
  void Prepare(int index, const TSvSettings& settings);
  // Stores the controls into `settings` (which must be the record Prepare
  // got, or a copy of it), with the registry and folder-entry changes.
  void Collect(TSvSettings& settings);
  // Prepare, run, Collect on OK; true on OK.
  bool Execute(int index, TSvSettings& settings);
  void ShowPage(int index);

  // ---- Controls (public for tests and the screenshot program) ---------------------
  QListWidget* lbSettings;
  QLabel* laTitle;
  QStackedWidget* pcSettings;
  // View.
  QRadioButton *rbSizeProgress, *rbCountProgress;
  QCheckBox *cbOnTop, *cbPlaySound, *cbToolTips, *cbDarkMode, *cbNotifications;
  QRadioButton *rbIconDefault, *rbIconPlain;
  QSpinBox* edWaitTime;
  QPushButton *btnComBg, *btnComFg;
  QLabel* laComment;
  // Program start.
  QCheckBox *cbNoSplash, *cbFailNotification, *cbScanOnStart, *cbCheckUpdates, *cbUseProxy;
  QSpinBox* edStartDelay;
  QLabel* laEventLog;
  QLineEdit *edProxyServer, *edProxyUser, *edProxyPwd;
  QSpinBox* edProxyPort;
  QPushButton* btnProxyPwd;
  // Shutdown.
  QRadioButton *rbPowerOff, *rbRestart, *rbHybrid;
  QCheckBox* cbLockComputer;
  QSpinBox* edShutdownDelay;
  // Copy.
  QListWidget* lbNoCompress;
  QPushButton *btnTypeAdd, *btnTypeChange, *btnTypeRemove, *btnTypeDefault;
  QSpinBox *edBufferSize, *edFtpBuffer;
  QRadioButton *rbCompNone, *rbCompZip, *rbCompGz;
  // Security copies.
  QLineEdit *edBakPrefix, *edSyncPrefix, *edBakSuffix, *edSyncSuffix;
  QComboBox* cbDateFormat;
  // Log.
  QComboBox* cbLogMode;
  QCheckBox *cbLogExtra, *cbLogPrint, *cbDeletePrevious, *cbLogVerify, *cbLogRestore, *cbLogCleanup;
  QRadioButton *rbTaskLog, *rbDefaultLog;
  QWidget* pnLogFile;
  QSpinBox* edLogSize;
  QLabel* laLogSizeUnit;
  QRadioButton *rbDecimal, *rbBinary;
  QLineEdit* edMailPrefix;
  QSpinBox* edDelCount;
  QComboBox* cbDelUnit;
  QRadioButton *rbDelDemand, *rbDelAuto;
  // Printer.
  QComboBox* cbPrinter;
  std::array<QDoubleSpinBox*, 4> edMargins;  // top, bottom, left, right (cm)
  QLabel* laFont;
  QPushButton* btnFont;
  QRadioButton *rbPortrait, *rbLandscape;
  // Directories: task, log, settings, temporary folder.
  struct TDirRow {
    QRadioButton* rbDefault;
    QRadioButton* rbSelected;
    QLineEdit* edit;
    QToolButton* browse;
    QLabel* note;
    std::string chosen;       // the folder remembered while "Default" is shown
    std::string default_dir;
    bool from_command = false;
    QString title;            // the folder picker's title
  };
  std::array<TDirRow, 4> DirRows;
  QLabel* laIniNote;
  // Other.
  QLineEdit *edDefaultTask, *edDriveId;
  QToolButton* btnDefaultTask;
  QSpinBox *edMinPwd, *edMaxWait;
  QCheckBox *cbUseWizard, *cbVssLog, *cbSmtpLog, *cbContextMenu;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* BuildViewPage();
  QWidget* BuildStartPage();
  QWidget* BuildShutdownPage();
  QWidget* BuildCopyPage();
  QWidget* BuildSecCopyPage();
  QWidget* BuildLogPage();
  QWidget* BuildPrinterPage();
  QWidget* BuildDirPage();
  QWidget* BuildOtherPage();
  void UpdateLogControls();
  void UpdateCommentColours();
  void UpdateFontLabel();
  void ChooseColour(bool background);
  void SetDirRow(TDirRow& row, const TDirRowState& state);
  void DirRowDefault(TDirRow& row);
  void DirRowSelected(TDirRow& row);
  void DirRowBrowse(TDirRow& row);
  void AddFileType();
  void ChangeFileType();
  void RemoveFileTypes();
  void DefaultFileTypes();
  void ContextMenuClicked(bool on);
  bool DefaultTaskExists() const;

  TPrefsContext ctx_;
  int prev_page_ = 0;
  // Dialog state besides the controls.
  std::string proxy_pwd_, opened_proxy_pwd_;
  QString opened_proxy_server_, opened_proxy_user_;
  int opened_proxy_port_ = 0;
  bool opened_check_updates_ = false, opened_use_proxy_ = false;
  uint32_t com_bg_ = 0, com_fg_ = 0;
  std::vector<std::string> custom_cols_;
  std::string font_name_;
  int font_size_ = 10;
  int font_style_ = 0;
  bool opened_tooltips_ = true;
  bool context_menu_ = false;      // the entry existed when the dialog opened
  std::string opened_ini_dir_;
  bool icon_from_command_ = false;
};

// Runs the dialog on `settings` at page `index`; true (settings changed)
// on OK.
bool EditPreferences(int index, TSvSettings& settings, const TPrefsContext& ctx,
                     QWidget* parent = nullptr);

}  // namespace sv
