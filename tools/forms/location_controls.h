// TLocationControls: the two groups at the top of the verify and restore
// windows: where the backup lies and how it was written (separate files,
// zip archives per folder, one zip archive), and the folder its files are
// compared with or restored to (the source folders or a selected one).
#pragma once

#include <string>

#include <QString>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QRadioButton;
class QToolButton;
class QWidget;

namespace sv {

struct TLocationControls {
  QComboBox* Source = nullptr;
  QToolButton* SourceButton = nullptr;
  QRadioButton* Modes[3] = {};
  QRadioButton* Origin = nullptr;
  QRadioButton* Select = nullptr;
  QComboBox* Dest = nullptr;
  QToolButton* DestButton = nullptr;
  QGridLayout* TargetGrid = nullptr;  // room for a tool's own control (row 0, column 1)

  // The checked mode radio (0-2).
  int Mode() const;
  // The target choice shown when the mode has one; the selected folder is
  // enabled when it is the target.
  void ShowTargetChoice(bool choice);
  // The source button's picker: a folder in mode 0, else a zip archive
  // ("" when cancelled). `start` is where it opens.
  QString PickSource(QWidget* parent, const std::string& folder_title,
                     const std::string& zip_root_title, const std::string& zip_title,
                     const std::string& start) const;
  // A chosen location on top of the source list.
  void PutSource(const QString& location);
};

QGroupBox* MakeSourceGroup(const std::string& title, TLocationControls& c);
QGroupBox* MakeTargetGroup(const std::string& title, TLocationControls& c);

// A ".zip" path (any case).
bool IsZipPath(const std::string& path);

}  // namespace sv
