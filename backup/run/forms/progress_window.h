// TZeigFortschritt: the one progress and result window of the runs. A run
// opens it with ShowProgress, feeds it texts and percentages, and ends it
// with ShowStatus, which turns it into a result window, waits for the user
// or counts down, and returns the end action the user chose.
//
// The window never drives the run: its buttons tell the run's owner
// (TProgressOwner) to pause, resume, cancel, minimise or stop waiting for
// an external program, and the owner acts on its workers. Everything here
// runs on the window's (the application's) thread; a run on another thread
// reaches it through TWindowRunInterface (window_run_interface.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>
#include <QElapsedTimer>

#include "backup/run/progress_rules.h"
#include "backup/run/run_interface.h"
#include "engine/file_progress.h"
#include "ui/progress_bars.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTimer;

namespace sv {

class TImageLoader;
class TSvgImageList;
class TZkButton;

// Where the window's buttons go: the form that owns the run.
class TProgressOwner {
 public:
  virtual ~TProgressOwner() = default;
  virtual void PauseRun(bool pause) = 0;       // 1026 with 1 / 0
  virtual void CancelRun(bool all) = 0;        // 1027 with 0 / 1
  virtual void MinimizeProgram(bool paused) {  // 1028
    (void)paused;
  }
  virtual void StopExternalWait() = 0;         // 1029
};

// The texts and numbers shown at the next refresh.
struct TUpdateStatus {
  std::string Subject, Action, Hinweis, Status1, Status2, Speed, ElapsedTime, TotAmount;
  int64_t FSize = 0;
  int Single = 0;
  int Total = 0;
};

class TZeigFortschritt : public QDialog {
  Q_OBJECT

 public:
  // `icons` (may be null) fills the button glyphs from the groups "dialogs"
  // and "status".
  explicit TZeigFortschritt(QWidget* parent = nullptr, const TImageLoader* icons = nullptr);
  ~TZeigFortschritt() override;

  TProgressOwner* Owner = nullptr;
  // The program's wait in seconds ("/wait:" or the setting), used when the
  // user picks an end action the caller did not preselect.
  int ProgramWait = 5;

  // Opens the window for a run (not shown when Quiet).
  void ShowProgress(const std::string& Task, const std::string& Desc, const std::string& Dest,
                    TProgressOptions AOptions, int SelectedAction, bool Quiet, bool Swapped);
  // Shows the result and returns the result code (progress_rules.h). AColorError:
  // the status lines in the error colour, else in the success colour.
  int ShowStatus(TResultStatus Mode, const std::string& Hinweis, const std::string& AStatus1,
                 const std::string& AStatus2, bool AColorError, int Wait);
  // Ends a run without a result wait; returns the selected action's code.
  int Terminate();
  // Ends a running result wait from outside.
  void CloseStatus();
  void UpdatePrompt(TSourceSelection ASource, const std::string& AHint, const std::string& APrompt,
                    int64_t FileSize);
  void WriteStatus(int Index, const std::string& AText);
  // The run's questions, with LockStatus 1 while open.
  bool Confirm(const std::string& Msg);
  void ShowError(const std::string& Msg);
  bool RetryMedium(const std::string& Msg);
  bool GetPassword(const std::string& Title, const std::string& Prompt, bool Skip, std::string& Pwd);
  void WriteVersion(const std::string& AVersion, const std::string& AUser);
  // Position and width in section "StatusWindow" of a settings file.
  void LoadFromIni(const std::string& AIniName);
  void SaveToIni();
  void UpdateView();
  void UpdateTotalProgress(int Value);

  // The write-only properties.
  void SetTitel(const std::string& text);
  void SetDescription(const std::string& text);
  void SetDestination(const std::string& text);
  void SetActionHint(const std::string& text);
  void SetPrompt(const std::string& text);
  void SetSourceType(TSourceSelection value);
  void SetAction(TFileAction value);
  void SetSpeed(const std::string& text);
  void SetElapsedSeconds(int64_t seconds);
  void SetStepProgress(int value);
  void SetStepAmount(int64_t value);
  void SetTotalProgress(int value);
  void SetTempTotalProgress(int value);
  void SetTotalAmount(const std::string& text);
  void SetPauseEnabled(bool value);
  TNewProgressBarStyle StepStyle() const;
  void SetStepStyle(TNewProgressBarStyle style);
  int LockStatus() const { return FLockStatus; }
  void SetLockStatus(int value) { FLockStatus = value; }
  std::string TaskDescription() const { return TaskDesc; }

  bool Stopped() const { return FStopped; }
  bool Paused() const { return FPaused; }
  bool IsActive() const { return FIsActive; }
  // True while the window asks the user whether to cancel.
  bool Asking() const { return FAsking; }
  const TUpdateStatus& Status() const { return FStatus; }

  // The controls (object names as in the form).
  QLabel* laSubject;
  QLabel* laAction;
  QLabel* laDesc;
  QLabel* laDest;
  QLabel* laHint;
  QLabel* laSingle;
  TNewProgressBar* EinzelBalken;
  QLabel* laTotal;
  QLabel* laTotalPercent;
  TNewProgressBar* GesamtBalken;
  QLabel* laStatus1;
  QLabel* laStatus2;
  QLabel* laSpeed;
  QGroupBox* rgAction;
  QCheckBox* cbRepeat;
  TZkButton* btnCancel;
  TZkButton* btnLog;
  TZkButton* btnMinimize;
  TZkButton* btnPause;
  QLabel* laVersion;
  QLabel* laUser;
  QTimer* tmUpdate;
  QTimer* tmClose;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CancelClick();
  void PauseClick();
  void MinimizeClick();
  void LogClick();
  void DoneClick();
  void ResetView();
  void RefreshTick();
  void CountdownTick();
  int SelectedAction() const;
  void SelectAction(int index);
  void LayoutActions(bool narrow);
  void FitHeight();
  QPoint CancelQuestionPos() const;
  QString ShortHint(const QString& text) const;
  // The run's elapsed seconds without the paused time.
  int64_t RunSeconds() const;

  TUpdateStatus FStatus;
  TSvgImageList* imlGlyphs;
  QButtonGroup* actionGroup_;
  QRadioButton* actionItems_[5];
  std::string TaskDesc;
  std::string FDestination;
  std::string FIniName;
  int LastTotal = 0;
  int SelAction = 0;
  int CloseCount = 0;
  int FLockStatus = 0;
  int DesignWidth = 0;
  int FiveColumnWidth = 0;
  bool CloseWin = false;
  bool IsBackup = false;
  bool IsAutoTask = false;
  bool ShowLog = false;
  bool SwappedStatus = false;
  bool UseFirstStatus = false;
  bool InResult = false;
  TSourceSelection FSource = ssNoSrc;
  TFileAction FAction = acNone;
  bool Minimized = false;
  bool FIsActive = false;
  bool FStopped = false;
  bool FPaused = false;
  bool FAsking = false;
  bool AutoUpdate = false;
  bool NarrowActions = false;
  // Elapsed time and speed of the run.
  QElapsedTimer FRunClock;
  int64_t FPausedMs = 0;
  QElapsedTimer FPauseClock;
  int64_t FDoneBytes = 0;   // of the items before the current one
  int64_t FItemBytes = 0;   // size of the current item
};

}  // namespace sv
