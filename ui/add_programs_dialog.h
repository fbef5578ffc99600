// TAddProgramsDialog ("External programs"): edits the program a backup task
// runs before and the one it runs after the backup (TExternalProg), and the
// task's choice to store the command lines encoded. Each command edit has a
// history drop-down kept in the settings file (sections "PreCommands" and
// "PostCommands"). The dialog only edits: the backup run starts the
// programs. The bit rules are in ui/add_programs_rules.h.
#pragma once

#include <functional>
#include <string>

#include <QPoint>

#include "foundation/external_prog.h"
#include "ui/text_input_dialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace sv {

class TCheckGroupBox;
class TRangeEdit;
class TZkButton;
struct TExtProgView;

// Chooses a placeholder word for a command edit (at a screen point; `after`
// for the program after the backup); "" when none was chosen.
using TPlaceholderSelector = std::function<QString(QPoint at, bool after)>;

class TAddProgramsDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TAddProgramsDialog(QWidget* parent = nullptr);
  // Saves both histories when a settings file was given.
  ~TAddProgramsDialog() override;

  // Only the first time and only with a name: remembers the settings file
  // and loads both histories from it.
  void Init(const std::string& AIniName);
  // Prepares the dialog as Execute does without running it. Encrypt -1
  // hides the encoding box.
  void Prepare(const std::string& APath, const TExternalProg& PreCmd, int Encrypt,
               const TExternalProg& PostCmd);
  // True on OK with both records (and Encrypt 0 or 1 when it was shown);
  // Cancel changes nothing.
  bool Execute(const std::string& APath, TExternalProg& PreCmd, int& Encrypt,
               TExternalProg& PostCmd);
  bool Execute(const std::string& APath, TExternalProg& PreCmd, TExternalProg& PostCmd);
  // The records as the controls show them now (OK stores these).
  void Collect(TExternalProg& PreCmd, TExternalProg& PostCmd) const;
  // A history entry chosen for a group, put into its edit.
  void ChooseHistoryEntry(bool after, const QString& entry);

  void SetPlaceholderSelector(TPlaceholderSelector selector);

  // One program group.
  struct Group {
    TCheckGroupBox* gb;
    QLineEdit* edCmd;
    QComboBox* cbHistory;
    TZkButton* btnBrowse;
    TZkButton* btnPlaceholder;
    QRadioButton* rbWait;
    QRadioButton* rbLimit;
    TRangeEdit* edSeconds;
    QCheckBox* cbIgnoreTimeout;
    QCheckBox* cbRunAsAdmin;
    QCheckBox* cbShowConsole;
  };
  Group Pre, Post;
  TRangeEdit* edErrorLevel;
  QCheckBox *cbNotCancelled, *cbNotErrors, *cbNotNothing, *cbIgnoreCode;
  QCheckBox* cbEncrypt;

 private:
  Group MakeGroup(const char* prefix, const char* caption, bool after);
  void ShowGroup(Group& g, const TExtProgView& view);
  TExtProgView ReadGroup(const Group& g) const;
  void Browse(bool after);
  void DetectConsole(Group& g);

  std::string FPath;
  std::string FIniName;
  TPlaceholderSelector FSelector;
  QMenu* FHistoryMenu;
  QComboBox* FMenuCombo = nullptr;
};

// Edits the two programs with the histories of the program's settings file.
bool EditExternalPrograms(const std::string& APath, TExternalProg& PreCmd, TExternalProg& PostCmd,
                          int& Encrypt);

}  // namespace sv
