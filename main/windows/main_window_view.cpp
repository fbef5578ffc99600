// The default view of the program's windows: the main window, the task
// editor and the restore, verify and clean-up windows back at their default
// places (and sizes), open or not; and the question the tray's right button
// asks for it.
#include <QApplication>
#include <QMessageBox>

#include "backup/tasks/forms/backup_form_view.h"
#include "foundation/exceptions.h"
#include "foundation/ini_file.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "main/windows/main_window.h"
#include "tools/forms/tool_window.h"
#include "ui/show_msg_dialog.h"

namespace sv {
namespace {

constexpr int kDefaultLeft = 50;
constexpr int kDefaultTop = 50;
// The task editor's section of the settings file.
constexpr const char* kEditorSection = "MainWindow";

// The open windows of type W (the program has at most one of each kind).
template <class W>
std::vector<W*> OpenWindows() {
  std::vector<W*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) found.push_back(window);
  return found;
}

// The task editor's stored place (flag 1) and size (flag 2): the place goes
// to the default; without a stored size the editor takes its designed one.
void ResetStoredEditorView(const std::string& settings_file, int flags) {
  if (settings_file.empty()) return;
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(settings_file, false);
  if (flags & 1) {
    ini.WriteInteger(kEditorSection, "Left", kDefaultLeft);
    ini.DeleteKey(kEditorSection, "DualMonPos");
    ini.WriteInteger(kEditorSection, "MultLeft", kDefaultLeft);
    ini.WriteInteger(kEditorSection, "Top", kDefaultTop);
    ini.WriteInteger(kEditorSection, "MultTop", kDefaultTop);
  }
  if (flags & 2) {
    ini.DeleteKey(kEditorSection, "Width");
    ini.DeleteKey(kEditorSection, "Height");
  }
  ini.Close();
}

}  // namespace

bool MessageDialogOpen() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if ((qobject_cast<QMessageBox*>(w) || qobject_cast<TShowMsgDialog*>(w)) && w->isVisible())
      return true;
  return false;
}

void TBuMainForm::SetDefaultView(int flags) {
  if (flags & 1) {
    move(kDefaultLeft, kDefaultTop);
    TFormPos& pos = settings_.FormPos;
    pos.xprim = pos.xmult = kDefaultLeft;
    pos.yprim = pos.ymult = kDefaultTop;
    // An open editor stores where it is when it closes; the tool windows
    // keep no place of their own.
    for (TBackupFormView* editor : OpenWindows<TBackupFormView>()) editor->move(kDefaultLeft, kDefaultTop);
    for (TToolWindow* tool : OpenWindows<TToolWindow>()) tool->move(kDefaultLeft, kDefaultTop);
  }
  if (flags & 2) {
    const QSize size = DesignedSize();
    resize(size);
    settings_.FormPos.w = size.width();
    settings_.FormPos.h = size.height();
    settings_.FormPos.wdiff = 0;
  }
  try {
    ResetStoredEditorView(settings_.IniName, flags);
  } catch (const Exception& e) {
    Error(nullptr, QString::fromStdString(e.what()));
  }
}

bool TBuMainForm::ProgramWindowShown() const {
  return isVisible() || !OpenWindows<TBackupFormView>().empty() || !OpenWindows<TToolWindow>().empty();
}

void TBuMainForm::AskDefaultPositionAt(QPoint at) {
  if (!MessageDialogOpen() &&
      ConfirmAt(at, QString::fromStdString(ProgramTitle() + "\r\n" +
                                           _("Reset program windows to default position?"))))
    SetDefaultView(1);
  for (TBackupFormView* editor : OpenWindows<TBackupFormView>())
    if (editor->isMinimized()) editor->showNormal();
  // The application to the front: a modal window before the main window.
  QWidget* front = QApplication::activeModalWidget();
  if (!front) front = isVisible() ? this : nullptr;
  if (front) {
    front->raise();
    front->activateWindow();
  }
}

}  // namespace sv
