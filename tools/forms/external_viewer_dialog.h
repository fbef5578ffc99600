// TExternalViewerDialog ("Select external programs"): the viewer and the
// comparison program of the confirmation list, with that program's
// command-line options. The programs are started with an argument list
// (tools/external_viewer.h), never through a shell.
#pragma once

#include <QDialog>

#include "tools/external_viewer.h"

class QLineEdit;

namespace sv {

class TExternalViewerDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TExternalViewerDialog(QWidget* parent = nullptr);

  // Fills the fields, shows the dialog; on OK the fields go back into
  // `programs` and the answer is true; Cancel leaves `programs` as it was.
  bool Execute(TExternalPrograms& programs);

  // The fields as they stand.
  TExternalPrograms Values() const;
  void SetValues(const TExternalPrograms& programs);
  // A viewer or comparison program was chosen (the buttons' file dialog):
  // the comparison program also sets its options.
  void ViewerChosen(const QString& path);
  void CompareProgramChosen(const QString& path);

  QLineEdit* ViewerEdit() const { return view_; }
  QLineEdit* CompareEdit() const { return comp_; }
  QLineEdit* OptionsEdit() const { return options_; }

 private:
  QString PickProgram(const QString& title, const QString& current) const;

  QLineEdit* view_;
  QLineEdit* comp_;
  QLineEdit* options_;
};

bool ShowExternalViewerDialog(QWidget* parent, TExternalPrograms& programs);

}  // namespace sv
