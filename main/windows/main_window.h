// SvMain's main window: the user's four task lists, "My backup tasks" on
// the page "Data backups" and the restore, verify and clean-up lists on the
// sub-pages of "Tools", each with the buttons that sort, move, remove and
// search its entries. The lists themselves (what is stored, placed, moved)
// are TTaskListModel; this window shows them and asks the questions.
#pragma once

#include <array>
#include <string>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include "main/program_settings.h"
#include "main/single_instance.h"
#include "main/task_list_model.h"

namespace sv {

class TBuMainForm : public QMainWindow {
 public:
  // Shows and edits the lists of `settings` (borrowed).
  explicit TBuMainForm(TProgramSettings& settings, QWidget* parent = nullptr);

  // The list of a kind and its current task (an absolute name or '').
  TTaskListModel& List(TTaskKind kind) { return lists_[static_cast<int>(kind)]; }
  std::string& Current(TTaskKind kind);

  // Shows the backup page and selects the current backup task.
  void ShowBackupPage();
  // Tools page: -1 keeps the sub-page, 0 restore, 1 verify, 2 clean-up.
  void ShowToolsPage(int index);
  // Selects and describes the current backup task; false when none.
  bool SelectCurrentTask();
  // Puts an existing backup task at the top (unless present) and makes it
  // current; false for '' or a missing file.
  bool AddExistingTask(const std::string& file);
  // What a second start handed over.
  void ReceiveHandOver(const THandOver& msg);

  // The lists and current tasks back into the settings.
  void StoreLists();

  // ---- Controls (public for tests and the screenshot program) ---------------------
  QPushButton* sbBackup;
  QPushButton* sbTools;
  QStackedWidget* pcMain;
  QTabWidget* pcTools;
  QListWidget* lbMyBackups;
  std::array<QListWidget*, 3> lbTools;  // restore, verify, clean-up
  QLabel* lbDescription;
  QLineEdit* edFind;
  QWidget* pnFind;

 protected:
  // The search row depends on the list's laid-out height.
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* BuildBackupPage();
  QWidget* BuildToolList(TTaskKind kind);
  QListWidget* Box(TTaskKind kind);
  void Fill(TTaskKind kind);
  void Describe(TTaskKind kind, int index);
  std::vector<int> Selection(QListWidget* box) const;
  void Select(QListWidget* box, const std::vector<int>& rows, int current);
  bool Confirm(QWidget* near, const QString& text);
  void Error(QWidget* near, const QString& text);
  void SortList(TTaskKind kind);
  void MoveEntries(TTaskKind kind, bool up);
  void RemoveEntries(TTaskKind kind);
  void RemoveAll(TTaskKind kind);
  void InsertComment();
  void FindNext();
  void ShowSubPage(int index);

  TProgramSettings& settings_;
  std::array<TTaskListModel, 4> lists_;
  TTaskSearch search_;
};

}  // namespace sv
