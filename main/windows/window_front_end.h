// SvMain with windows. Where the user has a display, the questions a run
// asks (destination and share prompts, output of external programs, the
// task routines' messages, the job messages and the log of /showlog) are
// answered by the shared dialogs, and every wait of the run keeps the
// windows live. Without a display SvMain runs exactly as headless.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "backup/tasks/forms/dialog_task_prompts.h"
#include "foundation/process_messages.h"
#include "main/command_jobs.h"
#include "main/single_instance.h"
#include "main/windows/gui_thread_prompts.h"
#include "main/windows/window_run_front_end.h"
#include "ui/dialog_prompts.h"

namespace sv {

class ScopedRunProgressListener;
class TTrayNotifier;

// Whether SvMain shows its questions in windows: only with a display (an
// unattended start has none) that answers: a Wayland display whose socket
// lies in the runtime folder, or an X display: a local one (":0",
// "unix:0.0") has its socket "/tmp/.X11-unix/X<n>", one on a host (a
// forwarded "localhost:10.0") is taken as there. `exists` tests a path.
struct TDisplayEnv {
  std::string Display;         // DISPLAY
  std::string WaylandDisplay;  // WAYLAND_DISPLAY
  std::string RuntimeDir;      // XDG_RUNTIME_DIR
};
bool RunsWithWindows(const TDisplayEnv& env, const std::function<bool(const std::string&)>& exists);
// The environment of this process.
TDisplayEnv CurrentDisplayEnv();

// The job messages as dialogs: messages and the catch-up question as message
// dialogs, a log in the text viewer.
class TWindowJobPrompts : public TJobPrompts {
 public:
  void Message(const std::string& text) override;
  bool ConfirmCatchUp(const std::string& text) override;
  void ShowLog(const std::string& file_name, const std::string& text) override;
  bool EditTask(const std::string& task_file, const std::string& settings_file) override;
  int RunMainWindow(TProgramSettings& settings) override;
  void JobTrayStart(char kind, const std::string& label, const std::string& task_list,
                    bool animate) override;
  void JobTrayEnd(bool remove) override;
  TWindowJobPrompts();
  ~TWindowJobPrompts() override;

  // The tray icon of a command-line run (null when none is shown); it
  // follows the suite's view settings (notifications, sound) and IconStyle.
  TTrayNotifier* JobTray() const { return job_tray_.get(); }
  // The style of a backup run's icon (TMainTray::StyleIcon); -1: the one
  // the user chose for the main window's tray, from the settings file.
  int IconStyle = -1;

  // The instance this start became (null when it skipped the check) and
  // what the start itself was given, for the main window.
  TFirstInstance* Instance = nullptr;
  THandOver Initial;

 private:
  std::unique_ptr<TTrayNotifier> job_tray_;
  // The run's progress in the animated icon's tip.
  std::unique_ptr<ScopedRunProgressListener> job_progress_;
  bool error_icon_ = false;
};

// Handles pending window events while a run waits on the window thread
// (a run in a thread of its own has nothing to handle).
class TQtMessagePump : public MessagePump {
 public:
  void ProcessMessages() override;
};

// Installs the dialog answers for this object's life (a QApplication must
// exist); the previous, headless answers come back afterwards. The answers
// are given on the window thread whichever thread asks, and backup runs
// show the progress window (RunFrontEnd).
class TWindowFrontEnd {
 public:
  TWindowFrontEnd();
  ~TWindowFrontEnd();
  TWindowFrontEnd(const TWindowFrontEnd&) = delete;
  TWindowFrontEnd& operator=(const TWindowFrontEnd&) = delete;

  TWindowJobPrompts& JobPrompts() { return job_prompts_; }
  TTaskPrompts& TaskPrompts() { return gui_task_prompts_; }
  TWindowRunFrontEnd& RunFrontEnd() { return run_front_end_; }

 private:
  QObject gui_;  // lives on the window thread: the answers are given there
  TWindowJobPrompts job_prompts_;
  TDialogTaskPrompts task_prompts_;
  TDialogDestinationPrompts destination_prompts_;
  TDialogCredentialPrompt credential_prompt_;
  TDialogOutputViewer output_viewer_;
  TGuiThreadTaskPrompts gui_task_prompts_{task_prompts_, gui_};
  TGuiThreadDestinationPrompts gui_destination_prompts_{destination_prompts_, gui_};
  TGuiThreadCredentialPrompt gui_credential_prompt_{credential_prompt_, gui_};
  TGuiThreadOutputViewer gui_output_viewer_{output_viewer_, gui_};
  TWindowRunFrontEnd run_front_end_;
  TQtMessagePump pump_;
  struct Installed;
  std::unique_ptr<Installed> installed_;
};

// SvMain's entry: with a display, a QApplication with the suite's dialog
// icons and the front end above around RunSvMain (backup runs in the
// progress window); else RunSvMain alone.
int RunSvMainWithWindows(int argc, char** argv);

}  // namespace sv
