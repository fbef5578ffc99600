// Pieces the security-copy naming dialogs share: edits with a text hint,
// the buttons that insert a placeholder, the example line and the OK /
// Cancel row.
#pragma once

#include <string_view>
#include <tuple>

#include <QDialog>
#include <QString>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace sv {

class TZkButton;

QLineEdit* NamingEdit(const char* name, const QString& text_hint);
QRadioButton* NamingRadio(const char* name, const QString& text);
QSpinBox* NamingSpin(const char* name, int min, int max, const QString& hint);
// A button showing `placeholder` that inserts it into `edit` at the cursor.
QToolButton* PlaceholderButton(const char* name, std::string_view placeholder,
                               const QString& hint, QLineEdit* edit);
// The line under the settings that shows an example name, high enough for
// `lines` lines.
QLabel* ExampleLabel(int lines);
// "OK" (default) and "Cancel" at the bottom of `box`.
void AddNamingButtons(QDialog& dialog, QBoxLayout& box, TZkButton*& ok, TZkButton*& cancel);
// The time stamp of the example file: 2020-05-17 14:30.
FILETIME SampleFileTime();

// The controls both security-copy naming dialogs have: the file suffix
// with its placeholder buttons, the four places a copy can go, the
// directory prefix row, the example line and the buttons.
class TNamingDialog : public QDialog {
 public:
  using QDialog::QDialog;

  QGroupBox* gbFiles;
  QLineEdit* edtSuffix;
  QToolButton* btnFDate;
  QToolButton* btnBDate;
  QToolButton* btnBTime;
  QGroupBox* gbLocation;
  QRadioButton* rbOrg;
  QRadioButton* rbDir;
  QRadioButton* rbSepDir;
  QRadioButton* rbRoot;
  QCheckBox* cbSepDrives;
  QLabel* lbPrefix;
  QLineEdit* edPrefix;
  QLineEdit* edtDir;
  QLabel* lbExample;
  TZkButton* OKBtn;
  TZkButton* CancelBtn;

 protected:
  // The buttons `<prefix>FDate`, `<prefix>BDate`, `<prefix>BTime` that
  // insert a time placeholder into `edit`.
  static std::tuple<QToolButton*, QToolButton*, QToolButton*> DateButtons(
      const char* prefix, const QString& fdate_hint, QLineEdit* edit);
  // gbLocation with rbOrg .. rbRoot; what else the group holds goes into
  // the layout returned.
  QVBoxLayout* AddLocationGroup(const QString& title);
  // lbPrefix, edPrefix and the read-only edtDir in one row.
  void AddPrefixRow(QBoxLayout& into);
  // Checks the location button of a mode without a root variant.
  void CheckLocation(TSecDirMode mode);
  // The prefix row only counts for a copy that is moved.
  void ShowPrefixRow(bool moved);
};

}  // namespace sv
