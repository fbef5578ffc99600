// The "Task settings" page of the task editor: how the files of a task are
// written (separate files in one of four folder layouts or zip archives in
// one of four), the backup mode with its archive-bit switches, the zip name
// and volume size, compression and encryption.
#pragma once

#include <array>
#include <string>

#include "backup/tasks/forms/option_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace sv {

class TMethodPage : public TOptionPage {
 public:
  explicit TMethodPage(TBackupFormView& view, QWidget* parent = nullptr);

  // The destination mode 0-7 chosen (the mode check against the source
  // folders may put it back to 0 or 6).
  void SetDestMode(int mode);
  // The backup-mode box: 0 update, 1 full, 2 differential, 3 incremental.
  void SetBackupMode(int index);
  // The zip volume size as typed or chosen; false (and "unlimited") for a
  // size that cannot be used.
  bool SetZipSize(const std::string& text);

  QRadioButton* rbSingle;
  QRadioButton* rbZip;
  QStackedWidget* pcMethod;
  QWidget* tsSingle;
  QWidget* tsZip;
  // Indexed by the destination mode.
  std::array<QRadioButton*, 8> rbMode;
  QWidget* pnZip;
  QLineEdit* ZipNameEdit;
  QToolButton* btZipPh;
  QComboBox* cbZipSize;
  QComboBox* BuModeCB;
  QCheckBox* UseArchivCB;
  QCheckBox* ResArchivCB;
  QCheckBox* cbArchFile;
  QCheckBox* cbCompress;
  QCheckBox* cbZipCompress;
  QWidget* pnNoComp;
  QLabel* NoCompList;
  QToolButton* TypBtn;
  QWidget* pnCrypt;
  QCheckBox* cbEncrypt;
  QWidget* pnZipEnc;
  QRadioButton* rbKey128;
  QRadioButton* rbKey256;
  QRadioButton* rbKeyAuto;
  QCheckBox* cbEncNames;
  QCheckBox* cbFixPwd;
  QToolButton* btnCryptPassword;
  QPushButton* btnCompare;
  // "Miscellaneous": verifying, deleting the sources, shadow copies.
  QGroupBox* gbOther;
  QCheckBox* cbVerify;
  QCheckBox* cbSourceDelete;
  QCheckBox* cbUseVss;
  QLabel* paTaskLog;

 protected:
  void Fill(const TOptionStates& st) override;

 private:
  void MethodClicked(bool zip);
  void EditNoCompTypes();
  void ShowZipSize();
  // The encryption, password and safety options (their rules and dialogs:
  // protection_options.h, encryption_options.h).
  void BuildProtectionOptions(QVBoxLayout* crypt, QVBoxLayout* mode, QVBoxLayout* right);
  // After a dialog: Changed when the task changed, else the widgets show
  // the task again (a refused click puts its box back).
  void AfterDialog(bool changed);
  bool source_delete_busy_ = false;
};

}  // namespace sv
