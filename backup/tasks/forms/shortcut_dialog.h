// TShortcutDialog ("Create Desktop shortcut to start backups"): the name,
// description and start of a desktop launcher for backup tasks: the task
// itself or one of the automatic starts, with extra options and "run as
// administrator".
#pragma once

#include <string>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace sv {

struct TShortcutChoice {
  std::string Name;         // launcher name (file name without extension)
  std::string Description;
  std::string Extra;        // further command-line options
  int Schedule = -1;        // -1 the task itself, else the automatic start's number
  bool RunAsAdmin = false;
};

class TShortcutDialog : public QDialog {
  Q_OBJECT

 public:
  // `tasks`: the task (or tasks) in double quotes; `autostarts`: the
  // choices "\"n: name\"" joined by "," ('' offers none).
  TShortcutDialog(const std::string& title, const std::string& tasks,
                  const std::string& autostarts, const TShortcutChoice& preset,
                  QWidget* parent = nullptr);
  TShortcutChoice Choice() const;

  QLabel* lblTasks;
  QComboBox* cbStart;
  QLineEdit* edName;
  QLineEdit* edDesc;
  QLineEdit* edExtra;
  QCheckBox* cbAdmin;
};

// Shows the dialog; true with `choice` filled.
bool ShowDesktopIconDialog(QWidget* parent, const std::string& tasks,
                           const std::string& autostarts, TShortcutChoice& choice);

}  // namespace sv
