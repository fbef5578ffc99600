// TEditFileListDialog: edits a list of file names: add (several at once),
// replace, remove and reorder by the options. Files below the list's folder
// are stored relative to it; names with a blank or a comma are quoted. OK
// writes the list back in its new order; Cancel leaves it unchanged.
#pragma once

#include <functional>
#include <string>

#include <QDialog>
#include <QPoint>
#include <QStringList>

class QGroupBox;
class QLabel;
class QListWidget;

namespace sv {

class TZkButton;

enum TEditOption : unsigned {
  eoAdd = 1u << 0,
  eoDelete = 1u << 1,
  eoEdit = 1u << 2,
  eoOrder = 1u << 3,
};
using TEditOptions = unsigned;

// The list entry of a chosen file: relative to `dir` when it lies below it,
// in double quotes when it holds a blank or a comma.
std::string FileListEntry(const std::string& file, const std::string& dir);

// Asks for files: title, start folder, filter; several when `multi`. Empty
// when cancelled. The default is the platform's open-file dialog.
using TChooseFiles = std::function<QStringList(const QString& title, const QString& folder,
                                               const QString& filter, bool multi)>;

class TEditFileListDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TEditFileListDialog(QWidget* parent = nullptr);

  void Prepare(QPoint APos, const QString& Titel, const QString& Desc, TEditOptions Options,
               const QStringList& SList, const QString& Ext, const QString& Dir,
               const QString& Prompt);
  QStringList Entries() const;

  // The buttons' actions.
  void AddFiles();
  void ReplaceSelected();
  void RemoveSelected();
  void MoveSelected(bool up);

  TChooseFiles ChooseFiles;
  QLabel* lbDesc;
  QListWidget* lbxStringList;
  QGroupBox* gbxMove;
  TZkButton *btnAdd, *btnEdit, *btnRemove, *UpBtn, *DownBtn, *OKBtn, *CancelBtn;

 private:
  QString StartFolder() const;
  QString FPrompt, FPath, FExt;
};

bool EditFileList(QPoint APos, const QString& Titel, const QString& Desc, TEditOptions Options,
                  QStringList& SList, const QString& Ext, const QString& Dir,
                  const QString& Prompt);

}  // namespace sv
