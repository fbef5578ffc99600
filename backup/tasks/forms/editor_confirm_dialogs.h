// Two confirmations of the task editor: taking a source folder out of the
// task (and perhaps deleting what was backed up from it), and switching on
// the deletion of the source files after the backup (with the choice of
// also deleting the folders left empty).
#pragma once

#include <cstdint>
#include <string>

#include <QDialog>
#include <QPoint>

class QCheckBox;
class QLabel;

namespace sv {

class TZkButton;

// Bits of DelDirs: empty sub-folders, empty root folders at the source.
inline constexpr int32_t kDelEmptySubDirs = 1;
inline constexpr int32_t kDelEmptyRootDirs = 2;

class TConfirmDelDirDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TConfirmDelDirDialog(QWidget* parent = nullptr);
  void Prepare(QPoint APos, const QString& SDir, const QString& DDir);
  // 2 for "No"; 6 for "Yes" with the box checked, 7 without.
  int Execute(QPoint APos, const QString& SDir, const QString& DDir);

  QLabel* lbSourceDir;
  QLabel* lbDestDir;
  QCheckBox* cbDelete;
  TZkButton* btnYes;
  TZkButton* btnNo;
};

// The modal result as TConfirmDelDirDialog::Execute gives it.
int ConfirmRemoveDirectory(QPoint APos, const std::string& SDir, const std::string& DDir);

class TConfirmDeleteDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TConfirmDeleteDialog(QWidget* parent = nullptr);
  void Prepare(const QString& Titel, int32_t DelDirs);
  // True on "Yes" with DelDirs rebuilt from the two boxes.
  bool Execute(const QString& Titel, int32_t& DelDirs);
  int32_t SelectedDirs() const;

  QCheckBox* cbDelSubDirs;
  QCheckBox* cbDelRootDirs;
  TZkButton* btnYes;
  TZkButton* btnNo;
};

bool ConfirmSourceDelete(const std::string& Titel, int32_t& DelDirs, QWidget* parent = nullptr);

}  // namespace sv
