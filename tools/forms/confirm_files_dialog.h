// TConfirmFilesDialog: the confirmation list before a restore writes or a
// clean-up deletes: the folders as a tree with the files of the chosen
// folder beside it (or, when whole folders are deleted, one list of
// folders), ticks that go straight into the entries' IsSelected flags,
// search, sorting by a column's header, "Show file" / "Compare file" through
// the external programs, and Yes / No. The rules are TConfirmList's.
#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "tools/confirm_list.h"
#include "tools/external_viewer.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace sv {

class TConfirmFilesDialog : public QDialog {
  Q_OBJECT

 public:
  // `list` is borrowed; `ini_name` is the settings file of the external
  // programs ("" none).
  TConfirmFilesDialog(QWidget* parent, const TConfirmRequest& request, TFileTransferList& list,
                      const std::string& ini_name);
  ~TConfirmFilesDialog() override;

  TConfirmList& Model() { return *model_; }
  QTreeWidget* Folders() const { return tree_; }
  QTreeWidget* Files() const { return files_; }
  QPushButton* YesButton() const { return yes_; }
  QLabel* CountLabel() const { return count_; }

  // Shows the rows of a folder node (-1 in directory mode).
  void ShowFolder(int node);
  // The row of an entry was clicked on its tick.
  void ToggleEntry(int entry);
  // Looks for the next match of the search text.
  void FindNext();

 private:
  std::string TopNodeName(int node) const;
  void BuildTree();
  void RefreshTree();
  void RefreshCounts();
  void RowMenu(const QPoint& pos);
  void EditPrograms();

  TFileTransferList& list_;
  TConfirmRequest request_;
  std::unique_ptr<TConfirmList> model_;
  std::string ini_name_;
  TExternalPrograms programs_;
  int node_ = -1;
  bool filling_ = false;
  QTreeWidget* tree_ = nullptr;
  QTreeWidget* files_ = nullptr;
  QLabel* count_ = nullptr;
  QLineEdit* search_ = nullptr;
  QRadioButton* search_dirs_ = nullptr;
  QPushButton* yes_ = nullptr;
};

// Shows the list modally; true when the user answered Yes. An empty list
// gives the message "No matching files found!" (or directories) and false.
bool ShowConfirmFiles(QWidget* parent, const TConfirmRequest& request, TFileTransferList& list,
                      const std::string& ini_name);

}  // namespace sv
