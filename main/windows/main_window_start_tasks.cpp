// Starting the selected backup tasks of the main window: one in this
// window's progress window, several in a second instance of the program or
// side by side, one child of the program each, by the window's parallel
// runner.
#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>


#include "backup/run/forms/progress_window.h"
#include "backup/run/forms/window_run_interface.h"
#include "foundation/exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "foundation/win_execute.h"
#include "main/window_run_tasks.h"
#include "main/windows/main_window.h"
#include "ui/dialog_support.h"

namespace sv {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// -1 cancel, 0 in sequence, 1 in parallel; +256 with the status window
// closing itself.
int AskStartMode(QWidget* parent, int count) {
  QMessageBox box(QMessageBox::Question, Q(_("Start backup ")),
                  Q(Format(_("%u backup tasks selected\r\nChoose how to run the backups:"), {count}))
                      .replace("\r\n", "\n"),
                  QMessageBox::Cancel, parent);
  QAbstractButton* sequence = box.addButton(Q(_("In sequence")), QMessageBox::AcceptRole);
  QAbstractButton* parallel = box.addButton(Q(_("In parallel")), QMessageBox::AcceptRole);
  // No preselection: Enter must not start anything by itself.
  box.setDefaultButton(static_cast<QPushButton*>(nullptr));
  auto* close = new QCheckBox(Q(_("Status window") + ": " + _("Close automatically")));
  box.setCheckBox(close);
  box.exec();
  int mode;
  if (box.clickedButton() == sequence)
    mode = 0;
  else if (box.clickedButton() == parallel)
    mode = 1;
  else
    return -1;
  return mode + (close->isChecked() ? 256 : 0);
}

}  // namespace

std::string TBuMainForm::SequenceCommandLine(const std::vector<std::string>& files,
                                             bool close_status) const {
  const std::string program = AppPath() + AppName();
  std::string cl = program.find(' ') != std::string::npos ? "\"" + program + "\"" : program;
  AddOption(cl, "force");
  AddOption(cl, "noaction");
  AddOptionValue(cl, "prompt", close_status ? "delay" : "wait");
  AddOptionValue(cl, "ini", settings_.IniName);
  AddOption(cl, "hide");
  for (const std::string& f : files) cl += f.find(' ') != std::string::npos ? " \"" + f + "\"" : " " + f;
  return cl;
}

std::vector<std::string> TBuMainForm::ParallelOptions(bool close_status) const {
  // The same options as the second instance's, one argument each.
  return {"/force", "/noaction", std::string("/prompt:") + (close_status ? "delay" : "wait"),
          "/ini:" + settings_.IniName, "/hide"};
}

bool TBuMainForm::ParallelRunGoing() const { return RunTasks && !RunTasks->Finished(); }

void TBuMainForm::StartSelectedBackups() {
  TTaskListModel& list = List(TTaskKind::Backup);
  std::vector<std::string> tasks;
  for (int row : Selection(lbMyBackups)) {
    if (row < 0 || row >= list.Count() || list.Entries()[row].Marked) continue;
    tasks.push_back(list.Resolve(list.Entries()[row].Name));
  }
  if (tasks.empty()) return;
  // A runner whose children have all ended is done with; a new one takes
  // the next parallel start.
  if (RunTasks && RunTasks->Finished()) RunTasks.reset();
  if (tasks.size() == 1 && !RunTasks) {
    const std::string task = tasks[0];
    if (!IsRegularFile(task)) {
      Error(this, Q(Format(_("File\r\n\"%s\"\r\nnot found!"), {task})));
      return;
    }
    if (RunBackupHook) {
      RunBackupHook(task);
    } else {
      TZeigFortschritt window(this, DialogIcons());
      TWindowRunInterface ui(window);
      RunInWindow(ui, [&ui, &task] { return StartDirectBackupInWindow(ui, task); });
    }
    Refresh(TTaskKind::Backup);
    return;
  }
  const int mode = ChooseStartMode ? ChooseStartMode(static_cast<int>(tasks.size()))
                                   : AskStartMode(this, static_cast<int>(tasks.size()));
  if (mode < 0) return;
  std::vector<std::string> found;
  for (const std::string& t : tasks)
    if (IsRegularFile(t)) found.push_back(t);
  if ((mode & 255) == 1) {
    // A runner without a task would never finish and would keep asking.
    if (found.empty()) {
      Refresh(TTaskKind::Backup);
      return;
    }
    if (!RunTasks)
      RunTasks = std::make_unique<TWindowRunTasks>(AppPath() + AppName(), ParallelOptions((mode & 256) != 0));
    // Held back while the list goes in, so that it starts as a whole.
    RunTasks->SetPaused(true);
    for (const std::string& t : found) RunTasks->AddTask(t);
    RunTasks->SetPaused(false);
  } else if (!found.empty()) {
    const std::string cl = SequenceCommandLine(found, (mode & 256) != 0);
    if (StartProcessHook) {
      StartProcessHook(cl);
    } else {
      try {
        // Nothing waits for it: the second instance runs on its own.
        TProcessHandle child = StartProcess(cl, "");
      } catch (const Exception& e) {
        Error(this, Q(e.what()));
      }
    }
  }
  Refresh(TTaskKind::Backup);
}

}  // namespace sv
