// The user's utility programs in the window: the editing dialog
// TAppListDialog ("Edit application list") over a copy of a TAppList, and
// the entries the list adds to a menu below its fixed entries.
#pragma once

#include <functional>
#include <string>

#include <QString>

#include "main/utility_programs.h"
#include "ui/text_input_dialogs.h"

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace sv {

class TAppListDialog : public TOkCancelDialog {
 public:
  explicit TAppListDialog(QWidget* parent = nullptr);

  // Places the dialog, takes a copy of `list`, fills the box and selects
  // entry 0. `prog_path`: where the file dialog starts without a selection.
  void Prepare(QPoint pos, const QString& title, const TAppList& list, const std::string& prog_path);
  // On OK `list` becomes the edited copy; Cancel discards every change.
  bool Execute(QPoint pos, const QString& title, TAppList& list, const std::string& prog_path);

  // The buttons' work, also for tests.
  void AddApp();
  void RemoveApp();
  void RenameApp();
  void ChangeApp();
  void MoveApp(bool up);

  // How the dialog asks (replaceable in tests): a program file (starting in
  // `dir` with `preset` as the name), a caption ("Application (%s)" with the
  // file name, "Description:"), a yes/no question.
  std::function<bool(const QString& dir, const QString& preset, QString& file)> ChooseProgram;
  std::function<bool(const QString& title, QString& caption)> AskCaption;
  std::function<bool(const QString& question)> Confirm;

  TAppList AppList;  // the copy being edited
  QListWidget* lbxStringList;
  QLineEdit* edAppPath;
  QPushButton *btnAdd, *btnRemove, *btnChange, *btnRename;
  QToolButton *UpBtn, *DownBtn;

 private:
  void Fill(int index);
  int Current() const;
  QPoint ButtonPos(const QWidget* button) const;
  std::string prog_path_;
};

// Creates the dialog, runs it, frees it; true on OK.
bool EditAppList(QPoint pos, const QString& title, const std::string& prog_path, TAppList& list,
                 QWidget* parent = nullptr);

// Rebuilds the list's entries of `menu`: everything after its first
// `fixed_count` actions is removed, then a separator (also for an empty
// list) and one entry per utility, named "miApp00" onward. A click calls
// `on_click` with the entry's program path.
void UpdateAppMenu(QMenu& menu, int fixed_count, const TAppList& list,
                   const std::function<void(const std::string& path)>& on_click);

}  // namespace sv
