// TToolWindow: what the windows of the tools share: the controls area above
// the run panel, the row of task buttons (Load, Save, Save as, the start
// button, Close), the task-file dialogs, the save-changes question when the
// window closes or another task is loaded, and the run of the task in a
// worker thread. A tool's window fills the controls area, moves values
// between its controls and its core object (TToolDialog) and names its run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "foundation/bu_consts.h"
#include "foundation/text_filter.h"
#include "net/ftp_params.h"
#include "tools/tool_run_context.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace sv {

class TToolRunPanel;

class TToolWindow : public QDialog {
  Q_OBJECT

 public:
  ~TToolWindow() override;

  TToolRunPanel* RunPanel() const { return panel_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* SaveButton() const { return save_; }
  // The controls area (disabled while a run goes on).
  QWidget* Controls() const { return controls_; }

  // Task files without their file dialogs (the buttons use these).
  bool LoadTaskFile(const std::string& file_name);
  bool SaveTaskFile(const std::string& file_name);
  // The start button: the task as shown, run in a worker thread.
  TBuResult StartRun();
  // The folder of the task-file dialogs ("" the program's task folder).
  std::string TaskFolder;
  // The FTP settings of the task's server (without the backup options);
  // true on OK. Unset, the settings dialog asks; tests set it.
  std::function<bool(TFtpParams&)> FtpSettingsHook;

 protected:
  // `kind` names the task files: "vfj", "rsj", "cuj"; `load_title` and
  // `save_title` the file dialogs, `filter_name` their filter ("Verify
  // tasks").
  TToolWindow(QWidget* parent, const char* kind, const char* load_title, const char* save_title,
              const char* filter_name, const char* start_caption);

  // The layout of the controls area, for the tool's groups.
  QVBoxLayout* ControlsLayout() const { return controls_layout_; }

  // ---- What the tool's window provides ----------------------------------
  // Core values into the controls, and the controls into the core.
  virtual void ShowTask() = 0;
  virtual void ReadControls() = 0;
  virtual bool CoreLoad(const std::string& file_name) = 0;
  virtual bool CoreSave(const std::string& file_name) = 0;
  virtual int CoreQuerySaveChanges() = 0;
  virtual void CoreRestoreOptions() = 0;
  virtual std::string CoreJobName() const = 0;
  virtual std::string CoreLastError() const = 0;
  virtual TEditStatus CoreEditStatus() const = 0;
  virtual void CoreSetEditStatus(TEditStatus s) = 0;
  virtual std::string CoreCaption() const = 0;
  virtual TBuResult CoreRun(TToolRunContext& ctx) = 0;
  // The fingerprint of a server certificate the user accepted during a
  // run becomes the task's pin (the task then counts as changed).
  virtual void CoreStorePin(const std::string& fingerprint) = 0;

  // FtpSettingsHook or the FTP settings dialog on `par`; true on OK.
  bool EditFtpSettings(TFtpParams& par);

  // A control changed: esChanged (not while the controls are being filled).
  void Changed();
  // Wires the change signal of common controls to Changed().
  void WatchChanges(QWidget* w);
  // Shows caption and Save button as the core's state says.
  void RefreshState();
  // Asks the save-changes question with a Yes/No/Cancel dialog; the answer
  // of the core's QuerySaveChanges.
  int AskSaveChanges(const std::string& question);
  std::string AskSaveAsName();
  bool filling_ = false;
  // While the controls are being filled (ShowTask) their signals change
  // nothing.
  class TFillGuard {
   public:
    explicit TFillGuard(bool& flag) : flag_(flag), was_(flag) { flag = true; }
    ~TFillGuard() { flag_ = was_; }
    TFillGuard(const TFillGuard&) = delete;
    TFillGuard& operator=(const TFillGuard&) = delete;

   private:
    bool& flag_;
    bool was_;
  };

  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void OpenTask();
  void SaveTask();
  void SaveTaskAs();
  QString Filter() const;

  const char* kind_;
  const char* load_title_;
  const char* save_title_;
  const char* filter_name_;
  QWidget* busy_;
  QWidget* controls_;
  QVBoxLayout* controls_layout_;
  TToolRunPanel* panel_;
  QPushButton* save_;
  QPushButton* start_;
};

// A tool window on its core object (a TToolDialog with Caption and
// RunInteractive): the task files, the save-changes question and the run go
// to the core.
template <class TCore>
class TToolWindowOf : public TToolWindow {
 public:
  TCore& Core() { return core_; }

 protected:
  TToolWindowOf(TCore& core, QWidget* parent, const char* kind, const char* load_title,
                const char* save_title, const char* filter_name, const char* start_caption)
      : TToolWindow(parent, kind, load_title, save_title, filter_name, start_caption),
        core_(core) {}

  bool CoreLoad(const std::string& f) override { return core_.LoadTask(f); }
  bool CoreSave(const std::string& f) override { return core_.SaveTask(f); }
  int CoreQuerySaveChanges() override {
    return core_.QuerySaveChanges([this](const std::string& q) { return AskSaveChanges(q); },
                                  [this] { return AskSaveAsName(); });
  }
  void CoreRestoreOptions() override { core_.RestoreOptions(); }
  std::string CoreJobName() const override { return core_.JobName; }
  std::string CoreLastError() const override { return core_.LastError; }
  TEditStatus CoreEditStatus() const override { return core_.EditStatus; }
  void CoreSetEditStatus(TEditStatus s) override { core_.SetEditStatus(s); }
  std::string CoreCaption() const override { return core_.Caption(); }
  TBuResult CoreRun(TToolRunContext& ctx) override { return core_.RunInteractive(ctx); }
  void CoreStorePin(const std::string& fingerprint) override {
    core_.Task.FtpPar.Fingerprint = fingerprint;
    Changed();
  }

  TCore& core_;
};

// The name filter of a tool window: its mode (no filter, only matching
// names, all except them), the masks and whether they are regular
// expressions.
struct TFilterControls {
  QComboBox* Mode = nullptr;
  QLineEdit* Text = nullptr;
  QCheckBox* Regular = nullptr;
};
QGroupBox* MakeFilterGroup(const std::string& title, TFilterControls& controls);
void ShowFilter(const TFilterControls& controls, bool regular, TFilterMode mode,
                const std::string& text);
// Into the task: a text the filter rejects keeps the task's filter and says
// why in `error`.
void ReadFilter(const TFilterControls& controls, bool& regular, TFilterMode& mode,
                std::string& text, std::string& error);

// An editable combo box with a history list (most recent first) and the
// current text.
void FillHistoryCombo(QComboBox* combo, const std::vector<std::string>& history,
                      const std::string& current);
std::string ComboText(const QComboBox* combo);

// The small "..." button beside a path.
QToolButton* BrowseButton();

// The button of a security-copy group that opens the dialog of the
// security copies a task takes into account.
QPushButton* SecCopiesButton(const std::string& hint);

// A folder picker behind a combo box's button: the chosen folder goes on
// top of the combo's list.
void PickFolderInto(QWidget* parent, QComboBox* combo, const std::string& title);

}  // namespace sv
