// The location groups of the verify and restore windows.
#include "tools/forms/location_controls.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QToolButton>

#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "tools/forms/tool_window.h"

namespace sv {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

bool IsZipPath(const std::string& path) {
  return path.size() > 4 && SameText(path.substr(path.size() - 4), ".zip");
}

int TLocationControls::Mode() const {
  for (int m = 0; m < 3; ++m)
    if (Modes[m]->isChecked()) return m;
  return 0;
}

void TLocationControls::ShowTargetChoice(bool choice) {
  Origin->setVisible(choice);
  Select->setVisible(choice);
  const bool selected = !choice || Select->isChecked();
  Dest->setEnabled(selected);
  DestButton->setEnabled(selected);
}

QString TLocationControls::PickSource(QWidget* parent, const std::string& folder_title,
                                      const std::string& zip_root_title,
                                      const std::string& zip_title,
                                      const std::string& start) const {
  const int mode = Mode();
  if (mode == 0) return QFileDialog::getExistingDirectory(parent, Q(folder_title), Q(start));
  return QFileDialog::getOpenFileName(parent, Q(mode == 1 ? zip_root_title : zip_title), Q(start),
                                      Q(_("Zip archives")) + " (*.zip);;" + Q(_("all")) + " (*)");
}

void TLocationControls::PutSource(const QString& location) {
  const int at = Source->findText(location);
  if (at >= 0) Source->removeItem(at);
  Source->insertItem(0, location);
  Source->setCurrentIndex(0);
}

QGroupBox* MakeSourceGroup(const std::string& title, TLocationControls& c) {
  auto* group = new QGroupBox(Q(title));
  auto* grid = new QGridLayout(group);
  c.Source = new QComboBox;
  c.Source->setEditable(true);
  c.Source->setToolTip(Q(_("Directories")));
  c.SourceButton = BrowseButton();
  c.SourceButton->setToolTip(Q(_("Select backup directory")));
  grid->addWidget(c.Source, 0, 0, 1, 3);
  grid->addWidget(c.SourceButton, 0, 3);
  const char* names[] = {"Separated files", "Zip archives per directory", "Single zip archive"};
  for (int m = 0; m < 3; ++m) {
    c.Modes[m] = new QRadioButton(Q(_(names[m])));
    grid->addWidget(c.Modes[m], 1, m);
  }
  grid->setColumnStretch(2, 1);
  return group;
}

QGroupBox* MakeTargetGroup(const std::string& title, TLocationControls& c) {
  auto* group = new QGroupBox(Q(title));
  auto* grid = new QGridLayout(group);
  c.Origin = new QRadioButton(Q(_("Source directory")));
  c.Select = new QRadioButton(Q(_("Selected directory")));
  c.Dest = new QComboBox;
  c.Dest->setEditable(true);
  c.DestButton = BrowseButton();
  c.DestButton->setToolTip(Q(_("Select directory to which to restore files")));
  grid->addWidget(c.Origin, 0, 0);
  grid->addWidget(c.Select, 1, 0);
  grid->addWidget(c.Dest, 1, 1);
  grid->addWidget(c.DestButton, 1, 2);
  grid->setColumnStretch(1, 1);
  c.TargetGrid = grid;
  QObject::connect(c.DestButton, &QToolButton::clicked, group, [group, dest = c.Dest] {
    PickFolderInto(group, dest, _("Select directory to which to restore files"));
  });
  return group;
}

}  // namespace sv
