// The dialog of the confirmation list's external programs.
#include "tools/forms/external_viewer_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "foundation/translate.h"

namespace sv {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// The grid has two columns: the labels, notes, options field and buttons span both, and each
// program field sits in column 0 with its "..." button in column 1.
TExternalViewerDialog::TExternalViewerDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q(_("Select external programs")));
  auto* grid = new QGridLayout(this);
  view_ = new QLineEdit;
  comp_ = new QLineEdit;
  options_ = new QLineEdit;
  auto* view_button = new QToolButton;
  view_button->setText("...");
  view_button->setToolTip(Q(_("Select external viewer")));
  auto* comp_button = new QToolButton;
  comp_button->setText("...");
  comp_button->setToolTip(Q(_("Select program to compare files")));
  // The row advances after each full-width widget, but for a field and its button it advances only
  // on the button, so both share one row.
  int row = 0;
  grid->addWidget(new QLabel(Q(_("External viewer:"))), row++, 0, 1, 2);
  grid->addWidget(view_, row, 0);
  grid->addWidget(view_button, row++, 1);
  auto* view_note = new QLabel(Q(_("Leave this field empty if you want to use the default "
                                   "program of the desktop for the file type.")));
  view_note->setWordWrap(true);
  grid->addWidget(view_note, row++, 0, 1, 2);
  grid->addWidget(new QLabel(Q(_("External program for file comparison:"))), row++, 0, 1, 2);
  grid->addWidget(comp_, row, 0);
  grid->addWidget(comp_button, row++, 1);
  auto* comp_note = new QLabel(Q(_("You can use a program such as WinMerge or Meld to compare a "
                                   "saved file with the current version.")));
  comp_note->setWordWrap(true);
  grid->addWidget(comp_note, row++, 0, 1, 2);
  grid->addWidget(new QLabel(Q(_("Command line options for file comparison:"))), row++, 0, 1, 2);
  grid->addWidget(options_, row++, 0, 1, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  grid->addWidget(buttons, row, 0, 1, 2);
  // Only column 0 stretches, so the fields take the extra width and the tool buttons keep their
  // size.
  grid->setColumnStretch(0, 1);
  // The viewer field is at least about 50 average characters wide; the others in column 0 follow
  // it.
  view_->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(view_button, &QToolButton::clicked, this, [this] {
    const QString path = PickProgram(Q(_("Select external file viewer")), view_->text());
    // An empty path means the file dialog was cancelled, and the field keeps its text.
    if (!path.isEmpty()) ViewerChosen(path);
  });
  connect(comp_button, &QToolButton::clicked, this, [this] {
    const QString path = PickProgram(Q(_("Select external file-comparison program")), comp_->text());
    // As with the viewer, a cancelled dialog changes nothing; a chosen path also replaces the
    // options field.
    if (!path.isEmpty()) CompareProgramChosen(path);
  });
}

// The picker opens in the folder of the program already entered, or in the application's folder
// when the field is empty; the "(*)" filter lists every file.
QString TExternalViewerDialog::PickProgram(const QString& title, const QString& current) const {
  const QString start = current.isEmpty() ? QCoreApplication::applicationDirPath()
                                          : QFileInfo(current).absolutePath();
  // QFileDialog needs a non-const parent widget, and this method is const, hence the cast.
  return QFileDialog::getOpenFileName(const_cast<TExternalViewerDialog*>(this), title, start,
                                      Q(_("Programs")) + " (*)");
}

TExternalPrograms TExternalViewerDialog::Values() const {
  return {view_->text().toStdString(), comp_->text().toStdString(),
          options_->text().toStdString()};
}

void TExternalViewerDialog::SetValues(const TExternalPrograms& programs) {
  view_->setText(Q(programs.ViewProg));
  comp_->setText(Q(programs.CompProg));
  options_->setText(Q(programs.CompOpt));
}

void TExternalViewerDialog::ViewerChosen(const QString& path) { view_->setText(path); }

void TExternalViewerDialog::CompareProgramChosen(const QString& path) {
  comp_->setText(path);
  // Picking a comparison program overwrites the options with that program's defaults, so options
  // typed by hand are lost whenever a new program is chosen.
  options_->setText(Q(CompareOptionsForProgram(path.toStdString())));
}

// The fields are filled before exec so the dialog shows the current values, and `programs` is
// written only when the answer is Accepted.
bool TExternalViewerDialog::Execute(TExternalPrograms& programs) {
  SetValues(programs);
  if (exec() != QDialog::Accepted) return false;
  programs = Values();
  return true;
}

bool ShowExternalViewerDialog(QWidget* parent, TExternalPrograms& programs) {
  TExternalViewerDialog dialog(parent);
  return dialog.Execute(programs);
}

}  // namespace sv
