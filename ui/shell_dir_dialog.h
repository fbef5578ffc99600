// TShellDirDialog ("Select directory"): the suite's folder picker. A folder
// tree (QFileSystemModel) under one of four roots (desktop, documents, the
// computer from "/" with every mounted volume, the network shares mounted
// by the desktop), quick buttons for them, the history of chosen folders in
// an editable combo box, an optional file list beside the tree, the free
// space of the selected volume, and commands to create, delete (definitely
// or to the Trash) and refresh folders. The rules without the window are
// in ui/shell_dir_rules.h.
//
// The programs share one instance (SelectShellDirEx) that keeps its history
// and place in the INI section given by SetShellDirIni.
#pragma once

#include <string>
#include <vector>

#include <QDialog>
#include <QPoint>

#include "ui/shell_dir_rules.h"

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QMenu;
class QAction;
class QSplitter;
class QTreeView;
class QWidget;

namespace sv {

class TZkButton;
class TZkSpeedButton;

class TShellDirDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TShellDirDialog(QWidget* parent = nullptr);

  // Keeps both names; when the file exists and Section is not empty, the
  // history and the window settings are read from it.
  void LoadFromIni(const std::string& IniName, const std::string& Section);
  void ResetPosition();
  // Prepares the dialog as Execute does without running it.
  void Prepare(const QString& ATitle, bool Hidden, const std::string& Dir,
               const std::string& DefaultDir, bool ZipAsFiles, bool ShowFiles);
  // True on OK with Dir the chosen folder (with a trailing '/').
  bool Execute(const QString& ATitle, bool Hidden, std::string& Dir, const std::string& DefaultDir,
               bool ZipAsFiles, bool ShowFiles);

  // Goes to a folder by the start rules (ResolveStartFolder).
  void GoToDir(const std::string& Folder);
  // Sets the tree's root and presses its button.
  void SetRoot(TDirRoot root, const std::string& folder = {});
  // Selects a folder of the tree (under the current root), expands it one
  // level and shows it.
  void SelectFolder(const std::string& folder);
  void ShowFileList(bool Show);
  // The buttons' and the menu's actions.
  void GoUp();
  void GoToDefault();
  // Creates the sub-folder `name` of the current folder and selects it;
  // false (after the error message) when it cannot be made.
  bool CreateFolderNamed(const QString& name);
  // Deletes the current folder definitely or to the Trash, with the
  // messages of the folder commands; false on failure.
  bool DeleteCurrentFolder(bool to_trash);
  void Refresh();
  // OK: the combo text goes to the top of the history, then the dialog
  // closes with OK.
  void AcceptWithHistory();

  // The folder the tree has selected ("" when none).
  std::string CurrentPath() const;
  TDirRoot Root() const { return FRoot; }
  const std::vector<std::string>& History() const { return DirList; }
  void SetHistory(const std::vector<std::string>& history);

  QTreeView* ShellTreeView;
  QComboBox* cbxSelectedDir;
  QLabel* Label1;
  QWidget* panRoot;
  QCheckBox* cbxFiles;
  QTreeView* ShellListView;
  QWidget *PanelLeft, *PanelRight;
  QMenu* PopupMenu;
  QAction *itmCreate, *itmDelete, *itmUpdate, *cancel1;
  QSplitter* Splitter;
  QLabel* laVolHint;
  TZkButton *btbOK, *btbCancel;
  TZkSpeedButton *spbNetwork, *spbComputer, *spbDesktop, *spbMyFiles, *spbHome, *spbUp, *spbNew;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FolderChosen();
  void ComboEdited(const QString& text);
  void UpdateOk();
  void SaveSettings();

  QFileSystemModel* TreeModel;
  QFileSystemModel* ListModel;
  std::string FDefaultDir;
  std::string FIniName, FIniSection;
  std::vector<std::string> DirList;
  TDirRoot FRoot = TDirRoot::drComputer;
  std::string FRootPath = "/";
  bool FUpdating = false;
  bool FShowFiles = false;
  // The folder the tree is meant to have selected: the one chosen last by
  // the user or the dialog. The model may drop it for a moment (a listing of
  // its parent read before the folder was made arrives after it), which
  // moves the selection to a neighbour; it is then selected again.
  std::string FWanted;
  bool FModelRemoving = false;
  void KeepWantedSelected();
};

// The INI file and section the shared instance loads when it is made.
void SetShellDirIni(const std::string& IniName, const std::string& Section);
// The shared instance (made on first use, kept until the program ends).
TShellDirDialog& ShellDirDialog();
bool SelectShellDirEx(const QString& ATitle, bool Hidden, bool ShowFiles, std::string& Dir,
                      const std::string& DefaultDir, bool ZipAsFiles);
bool SelectShellDir(const QString& ATitle, bool Hidden, bool ShowFiles, std::string& Dir,
                    const std::string& DefaultDir);

}  // namespace sv
