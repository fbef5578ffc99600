// The pages of the option list of "Other options" besides the log pages:
// the task's description and password (description_pages.cpp), file names
// and junctions (name_pages.cpp), copying (copy_pages.cpp) and the pages of
// one or two switches (switch_pages.cpp).
#pragma once

#include <array>
#include <functional>

#include "backup/tasks/forms/misc_option_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sv {

// "Task description": the note's lines.
class TDescriptionPage : public TMiscOptionPage {
 public:
  explicit TDescriptionPage(TOtherOptionsPage& owner);
  void ShowPage(const TOptionStates& states) override;
  bool ApplyPage() override;
  QPlainTextEdit* meDesc;
};

// "Task security": the password that protects the task file. Changing a
// password the task has needs the current one.
class TSecurityPage : public TMiscOptionPage {
 public:
  explicit TSecurityPage(TOtherOptionsPage& owner);
  void ShowPage(const TOptionStates& states) override;
  bool ApplyPage() override;
  QLineEdit* edTaskPwd;
  QLineEdit* edConfPwd;
};

// "Filename processing": characters a destination cannot take, and the
// case of the copies' names (for an FTP task the server's).
class TFileNamePage : public TMiscOptionPage {
 public:
  explicit TFileNamePage(TOtherOptionsPage& owner);
  void ShowPage(const TOptionStates& states) override;
  bool ApplyPage() override;
  QGroupBox* gbReplMode;
  QRadioButton* rbNoRepl;
  QRadioButton* rbRepl;
  QLineEdit* edReplChar;
  QGroupBox* gbCase;
  std::array<QRadioButton*, 3> rbCase;  // indexed by TTextChange
};

// "Junction points".
class TJunctionPage : public TMiscOptionPage {
 public:
  explicit TJunctionPage(TOtherOptionsPage& owner);
  void ShowPage(const TOptionStates& states) override;
  bool ApplyPage() override;
  QCheckBox* cbIgnoreJunctions;
  QCheckBox* cbUseJunctions;
  QCheckBox* cbFollowJunction;

 private:
  // "Use junction paths" as the rules allow it for the boxes shown.
  void ShowFollowState();
};

// "Copy settings": buffer size, write cache, file attributes.
class TCopySettingsPage : public TMiscOptionPage {
 public:
  explicit TCopySettingsPage(TOtherOptionsPage& owner);
  void ShowPage(const TOptionStates& states) override;
  bool ApplyPage() override;
  QLabel* lbBuffer;
  QSpinBox* reBuffer;  // KiB
  QCheckBox* cbWriteCache;
  QCheckBox* cbNoAttributes;
  QPushButton* bbBufReset;

 private:
  void SetBufferLimit();
};

// "Copy time out".
class TTimeoutPage : public TMiscOptionPage {
 public:
  explicit TTimeoutPage(TOtherOptionsPage& owner);
  void ShowPage(const TOptionStates& states) override;
  bool ApplyPage() override;
  QSpinBox* reTimeout;
  QSpinBox* reTimeoutMax;
};

// "Copy priority".
class TPriorityPage : public TMiscOptionPage {
 public:
  explicit TPriorityPage(TOtherOptionsPage& owner);
  void ShowPage(const TOptionStates& states) override;
  bool ApplyPage() override;
  // "Normal", "Very low", "Low", "High", "Very high".
  std::array<QRadioButton*, 5> rbPriority;
  QCheckBox* cbReduceCpu;
};

// "Transfer speed".
class TSpeedPage : public TMiscOptionPage {
 public:
  explicit TSpeedPage(TOtherOptionsPage& owner);
  void ShowPage(const TOptionStates& states) override;
  bool ApplyPage() override;
  QSpinBox* reSpeed;  // kByte/s, 0 = no limit
};

// A page of one switch of the task ("Timestamp file", "Skip directories",
// "Scan directories", "Removable media").
class TSwitchPage : public TMiscOptionPage {
 public:
  // `applied` runs after the switch was taken over.
  TSwitchPage(TOtherOptionsPage& owner, const char* object_name, const char* box_name,
              const char* caption, bool TBackupTaskData::*field,
              std::function<void()> applied = {});
  void ShowPage(const TOptionStates& states) override;
  bool ApplyPage() override;
  QCheckBox* cbSwitch;

 private:
  bool TBackupTaskData::*field_;
  std::function<void()> applied_;
};

// "Status display" ("Power options").
class TStatusDisplayPage : public TMiscOptionPage {
 public:
  explicit TStatusDisplayPage(TOtherOptionsPage& owner);
  void ShowPage(const TOptionStates& states) override;
  bool ApplyPage() override;
  QCheckBox* cbDisplayOff;
  QCheckBox* cbShowErrors;
};

}  // namespace sv
