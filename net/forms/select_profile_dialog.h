// TSelectProfileDialog: picks one of several Thunderbird profiles
// ("Multiple profiles found"); a double click means OK.
#pragma once

#include <QPoint>
#include <string>

#include "ui/text_input_dialogs.h"

class QListWidget;

namespace sv {

class TProfileList;

class TSelectProfileDialog : public TOkCancelDialog {
  Q_OBJECT

 public:
  explicit TSelectProfileDialog(QWidget* parent = nullptr);
  // Shows the display names of ProfList; AProfile (the default profile when
  // empty) is selected. On OK AProfile is the name of the chosen profile.
  // A negative coordinate of APos centres the dialog on its parent.
  bool Execute(QPoint APos, TProfileList& ProfList, std::string& AProfile);
  // Fills the list and the selection as Execute does, without showing it.
  void Prepare(TProfileList& ProfList, std::string& AProfile);
  // The name (not the display name) of the selected profile.
  std::string Selected(const TProfileList& ProfList) const;

  QListWidget* lbProfiles;
};

}  // namespace sv
