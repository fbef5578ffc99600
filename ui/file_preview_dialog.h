// TShowFilePreview ("Backup selection preview"): shows the folders and
// files a task would take from one source folder, as the caller's scan
// listed them (ui/file_preview_rules.h gives the line format). The list is
// a table model over the caller's lines, so a folder of a hundred thousand
// files opens at once; the folder choice narrows the folder rows, and the
// search finds the next line matching a mask. The dialog only displays.
// Its place and size are kept in the section [Preview] of the settings file.
#pragma once

#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QDialog>
#include <QIcon>

#include "ui/file_preview_rules.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace sv {

class TZkButton;

// The rows of the preview: line numbers into the caller's lines; the
// texts are made when the view asks for them.
class TPreviewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TPreviewModel(QObject* parent = nullptr);
  // Borrows the lines until the next call.
  void SetLines(const std::vector<TPreviewLine>* lines, bool exclude, bool created);
  void SetRows(std::vector<int> rows);
  const std::vector<int>& Rows() const { return FileIndex; }
  void SetIcons(const QIcon& file, const QIcon& folder, const QIcon& left_out);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const std::vector<TPreviewLine>* FileList = nullptr;
  std::vector<int> FileIndex;
  bool Exclude = false;
  bool ShowCrTm = false;
  QIcon FIcons[3];
};

class TShowFilePreview : public QDialog {
  Q_OBJECT

 public:
  explicit TShowFilePreview(QWidget* parent = nullptr);
  // Stores the window's place in [Preview] when a settings file was given.
  ~TShowFilePreview() override;

  // Only the first time and only with a name: remembers the settings file
  // and takes the window's place from its section [Preview].
  void Init(const std::string& AIniName);
  // Prepares the dialog as Execute does without running it; the lines are
  // borrowed while the dialog is open.
  void Prepare(const QString& ATitle, const QString& Base, const QString& Hint,
               TPreviewOptions AOptions, const std::vector<TPreviewLine>& AFL);
  void Execute(const QString& ATitle, const QString& Base, const QString& Hint,
               TPreviewOptions AOptions, const std::vector<TPreviewLine>& AFL);

  // Builds the rows for the folder choice (keeps FindIndex).
  void BuildRows();
  // Searches from `start` with the search text; selects and shows the
  // match and moves FindIndex past it. The row, or -1 when none.
  int SearchFrom(int start);
  int FindIndex() const { return FFindIndex; }
  int FileCount() const { return static_cast<int>(Model->Rows().size()); }

  TPreviewModel* Model;
  QTableView* lvwFiles;
  QLabel* lblBase;
  QLabel* lblHinweis1;
  QGroupBox* rgDirs;
  QRadioButton *rbAll, *rbSelected, *rbNotEmpty;
  QLineEdit* edSearch;
  TZkButton *btSearch, *btSearchNext, *OKBtn;

 private:
  void Search(bool from_start);
  TPreviewDirs SelectedDirs() const;

  std::string FIniName;
  const std::vector<TPreviewLine>* FileList = nullptr;
  int FFindIndex = 0;
};

void ShowPreviewDialog(const QString& ATitle, const QString& Base, const QString& Hint,
                       const std::vector<TPreviewLine>& AFL, TPreviewOptions AOptions);

}  // namespace sv
