// Two file dialogs of the task editor: TShowFilesDialog browses the files
// of a folder without leaving it upwards, TSelectFilesDialog ("Files to be
// backed up") builds the list of single files of a folder that the
// folder's file filter takes or leaves out.
#pragma once

#include <string>
#include <vector>

#include <QDialog>
#include <QPoint>

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;

namespace sv {

class TTextFilter;
class TZkButton;

class TShowFilesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TShowFilesDialog(QWidget* parent = nullptr);
  // False (after the error message) when Dir does not exist.
  bool Prepare(const QString& ATitle, const QString& Dir);
  void Execute(const QString& ATitle, const QString& Dir);
  // Shows a sub-folder of the current one (as a double-click does).
  void OpenFolder(const QString& path);
  void OneDirectoryUp();
  QString CurrentFolder() const { return current_; }

  QLabel* lbFolder;
  QTreeView* ShellListView;
  QFileSystemModel* model;
  QPushButton* btnUp;
  TZkButton* btnClose;

 private:
  void ShowFolder(const QString& path);
  QString root_, current_;
};

void ShowDirectoryFiles(const std::string& ATitle, const std::string& Dir,
                        QWidget* parent = nullptr);

class TSelectFilesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TSelectFilesDialog(QWidget* parent = nullptr);
  void Prepare(QPoint APos, const QString& Dir, const TTextFilter& Filter);
  bool Execute(QPoint APos, const QString& Dir, TTextFilter& Filter);
  // The names of the selected list, in order.
  std::vector<std::string> SelectedNames() const;
  // "Add selected files" and "Remove selected files".
  void AddSelected();
  void RemoveSelected();

  QLineEdit* edDir;
  QListWidget* lbSelected;
  QListWidget* FileListBox;
  QPushButton* btnAdd;
  QPushButton* btnRemove;
  QCheckBox* cbExclude;
  TZkButton* OKBtn;
  TZkButton* CancelBtn;
};

// True on OK with the filter's text and mode set from the dialog. APos with
// a negative coordinate centres the dialog on the main window.
bool SelectFilesAt(QPoint APos, const std::string& Dir, TTextFilter& Filter,
                   QWidget* parent = nullptr);
bool SelectFiles(const std::string& Dir, TTextFilter& Filter, QWidget* parent = nullptr);

}  // namespace sv
