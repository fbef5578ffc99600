// TFilterDialog: edits one name filter (TTextFilter): off, include or
// exclude what matches, masks or a regular expression, the filter text
// with a history of recent texts, and the AND / OR evaluation of several
// masks. The text rules are in ui/filter_dialog_rules.h.
#pragma once

#include <string>

#include <QPoint>

#include "foundation/text_filter.h"
#include "ui/text_input_dialogs.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace sv {

class TZkButton;

class TFilterDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TFilterDialog(QWidget* parent = nullptr);
  // Saves the history when a file and section were given.
  ~TFilterDialog() override;

  // Loads the history of the filter texts from the INI file's section when
  // both are given.
  void LoadFromIni(const std::string& IniName, const std::string& IniSection);
  // Prepares the dialog as Execute does without running it; the filter is
  // borrowed until the dialog closes.
  void Prepare(QPoint APos, const QString& Titel, const QString& Desc, bool ShowRegular,
               bool ShowListBtn, TTextFilter& AFilter);
  // True on OK, with the answer stored in the filter.
  bool Execute(QPoint APos, const QString& Titel, const QString& Desc, bool ShowRegular,
               bool ShowListBtn, TTextFilter& AFilter);
  // Stores the answer in the filter; an invalid text keeps the dialog open
  // with the mask example message.
  void accept() override;
  // The "Edit expressions" list editor's result applied to the text.
  void SetExpressions(const std::vector<std::string>& items);

  QGroupBox* gbFilter;
  QRadioButton *IncMaskBtn, *ExcMaskBtn, *NoMaskBtn;
  QLabel* lbMask;
  QComboBox* cbFilter;
  QGroupBox* rgEval;
  QRadioButton *rbOr, *rbAnd;
  TZkButton* btnEditMask;
  QCheckBox* RegExpCB;

 private:
  void ModeChanged();
  void RegularChanged(bool on);
  void EvalChanged();
  TFilterMode SelectedMode() const;

  TTextFilter* FFilter = nullptr;
  std::string FIniName, FSection;
  bool FFilling = false;
  bool FShowListBtn = true;
};

// The INI file and section of the filter history for the whole program.
void SetFilterDialogIni(const std::string& IniName, const std::string& Section);
bool ShowFilterDialogAt(QPoint APos, const QString& Title, const QString& Desc,
                        TTextFilter& AFilter, bool ShowRegular, bool ShowListBtn);
bool ShowFilterDialog(const QString& Title, const QString& Desc, bool ShowRegular,
                      bool ShowListBtn, TTextFilter& AFilter);

}  // namespace sv
