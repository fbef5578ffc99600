/*
 * Carries out the backup form's log commands through the callbacks of TLogViewUi, which
 * DialogLogViewUi fills with the suite's dialogs. ShowProt resolves an empty name to the program's
 * default log and shows it only when it is a regular file; ProtView and ShowOtherLog both end in
 * it. ShowTaskLog may rewrite the task's log mode, its name and the form's LastLogFile before
 * showing anything. DeleteTaskLog removes a file and then points LastLogFile at the default log or
 * at nothing.
 */
#include "backup/tasks/forms/log_view.h"

#include <filesystem>

#include <QFileDialog>
#include <QWidget>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/forms/log_dialog.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/bu_consts.h"
#include "foundation/log_names.h"
#include "foundation/path_utils.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "ui/select_dialog.h"
#include "ui/show_msg_dialog.h"
#include "ui/show_text_dialog.h"
#include "ui/win_utils.h"

namespace sv {

using namespace view;

namespace {

bool IsFile(const std::string& name) {
  std::error_code ec;
  // The error_code overload keeps filesystem errors from throwing; any error counts as not a file.
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

std::string DefaultLog() { return TSuiteGlobals::Current().DefaultLogName; }

}  // namespace

TLogViewUi DialogLogViewUi(QWidget* parent, std::function<QWidget*()> anchor) {
  TLogViewUi ui;
  ui.ShowText = [parent](const std::string& file, bool allow_edit) {
    // One viewer at a time.
    if (parent) {
      for (auto* open : parent->findChildren<TShowTextDialog*>()) open->close();
    }
    TShowDlgButtons buttons = sbOpen | sbPrint | sbSearch | sbSection | sbError | sbFont |
                              sbCodepage | sbExport;
    if (allow_edit) buttons |= sbErase;
    // Without a visible parent the viewer runs modal and has no owner. Otherwise it is a non-modal
    // child of parent, which the next call finds and closes.
    const bool modal = !parent || !parent->isVisible();
    auto* viewer = new TShowTextDialog(modal ? nullptr : parent);
    // The viewer is deleted when it closes.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->Execute(Q(MakeWindowCaption(_("Show log file"))), Q(file), Tr("Previous section"),
                    Tr("Next section"), Q(ProgramTitle() + " -"), Tr("Previous error"),
                    Tr("Next error"), "  *** ", Tr("Log files") + "|*.log|" + Tr("all") + "|*.*",
                    kCenterOnMainForm, 0, modal ? TShowDlgType::stModal : TShowDlgType::stShow,
                    buttons, 0);
    // Reports the log as shown once Execute has returned.
    return true;
  };
  ui.AskOtherLog = [](const std::string& file) {
    return SelectOption(Tr("Show log"),
                        Q(_("Log file not found: ") + "\r\n" + file + "\r\n" +
                          _("Show other log file?")),
                        3, QString(), 0, 0, QString(), {Tr("Select"), Tr("Default")});
  };
  ui.PickLogFile = [parent] {
    return S(QFileDialog::getOpenFileName(parent, Tr("Load log"), Q(GetLogDir()),
                                          Tr("Log files") + " (*.log);;" + Tr("all") + " (*)"));
  };
  ui.Info = [](const std::string& text) { InfoDialog(text); };
  ui.Error = [](const std::string& text) { ErrorDialog(text); };
  ui.Confirm = [](const std::string& text) { return ConfirmDialog(text); };
  // The dialog opens at the top-right of the widget anchor returns; without one, 40 pixels below
  // the top middle of parent; without a parent, at kCenterOnMainForm.
  ui.EditLogSettings = [parent, anchor](int32_t& mode, std::string& name) {
    QWidget* at_widget = anchor ? anchor() : nullptr;
    const QPoint at = at_widget ? ControlTopRight(*at_widget)
                      : parent  ? parent->mapToGlobal(QPoint(parent->width() / 2, 40))
                                : kCenterOnMainForm;
    return ShowLogDialog(at, lkBackup, mode, name);
  };
  return ui;
}

bool ShowProt(const std::string& LogName, bool AllowEdit, const TLogViewUi& ui) {
  // An empty name falls back to the program's default log before the file check.
  const std::string file = LogName.empty() ? DefaultLog() : LogName;
  if (!IsFile(file)) return false;
  return ui.ShowText(file, AllowEdit);
}

void ProtView(TBackupForm& form, bool CheckMode, bool AllowEdit, int ActMode,
              const TLogViewUi& ui) {
  std::string file = form.LastLogFile;
  // A missing last log leads to the question: 1 picks a file and stops on cancel, 2 uses the
  // default log, and any other answer ends here. The chosen file is not stored in the form.
  if (!IsFile(file)) {
    switch (ui.AskOtherLog(file)) {
      case 1:
        file = ui.PickLogFile();
        if (file.empty()) return;
        break;
      case 2:
        file = DefaultLog();
        break;
      default:
        return;
    }
  }
  // A check after a run that wrote no log shows nothing old.
  const bool shown = !(CheckMode && ActMode == 0) && ShowProt(file, AllowEdit, ui);
  // The message also covers a picked or default file that does not exist.
  if (!shown) ui.Info(_("No log available!"));
}

bool ShowTaskLog(TBackupForm& form, const TLogViewUi& ui) {
  bool changed = false;
  TBackupTaskData& t = form.Task;
  // The question is asked only when the level bits are 0; a refusal still shows the log below. The
  // edited mode starts at lmShort with the other bits kept.
  if ((t.TaskProtMode & lmLevelMask) == 0 &&
      ui.Confirm(_("Logging is disabled for opened task!\r\nChange settings?"))) {
    int32_t mode = (t.TaskProtMode & ~lmLevelMask) | lmShort;
    std::string name = t.TaskLogName;
    if (ui.EditLogSettings(mode, name)) {
      // The dialog keeps only the bits it shows; the error list is the
      // task's own switch.
      t.TaskProtMode = mode;
      t.TaskLogName = name;
      // The log the next run of the task writes.
      form.LastLogFile = name.empty() ? DefaultLog()
                                      : ExpandLogFileName(name, form.ActTaskName,
                                                          t.BuFtp ? "" : t.Destination, true);
      form.SetEditStatus(esChanged);
      changed = true;
    }
  }
  ProtView(form, false, true, 0, ui);
  return changed;
}

void ShowOtherLog(const TLogViewUi& ui) {
  const std::string file = ui.PickLogFile();
  if (!file.empty()) ShowProt(file, true, ui);
}

void DeleteTaskLog(TBackupForm& form, const TLogViewUi& ui) {
  // The last log is used if it exists, else the default log, which may itself be deleted.
  const std::string file = IsFile(form.LastLogFile) ? form.LastLogFile : DefaultLog();
  if (!IsFile(file)) {
    ui.Error(_("No log available!"));
    return;
  }
  if (!ui.Confirm(Format(_("Delete log file \"%s\"?"), {ExtractFileName(file)}))) return;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (ec) {
    ui.Error(ec.message());
    return;
  }
  // Deleting the default log leaves LastLogFile empty, because the existence check then fails.
  form.LastLogFile = IsFile(DefaultLog()) ? DefaultLog() : std::string();
}

}  // namespace sv
