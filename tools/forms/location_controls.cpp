// The location groups of the verify and restore windows.
#include "tools/forms/location_controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>

#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "tools/forms/tool_window.h"

namespace sv {

namespace {
// Converts through QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

bool TFtpSourceControls::IsFtp() const { return Ftp->isChecked(); }

void TFtpSourceControls::Show(bool ftp, const TFtpParams& par) {
  // Blocking both radios keeps their toggled signals from reaching handlers while the state is set
  // from code.
  const QSignalBlocker b1(Local), b2(Ftp);
  (ftp ? Ftp : Local)->setChecked(true);
  // Page 1 is the address field and page 0 the folder box, the order in which MakeFtpSourcePages
  // adds them; the address is cleared for a local source.
  Pages->setCurrentIndex(ftp ? 1 : 0);
  Url->setText(ftp ? Q(FtpParamsToUrl(par)) : QString());
}

QWidget* MakeFtpSourcePages(QWidget* folder_box, TFtpSourceControls& c) {
  c.Pages = new QStackedWidget;
  c.Pages->setObjectName("pcSource");
  c.Url = new QLineEdit;
  c.Url->setObjectName("edtFtp");
  c.Url->setReadOnly(true);
  c.Url->setToolTip(Q(_("FTP server repository")));
  // Add order fixes the page indices that Show relies on: the folder box first (0), then the
  // address (1).
  c.Pages->addWidget(folder_box);
  c.Pages->addWidget(c.Url);
  // A fixed vertical policy keeps the stack one row high whichever page is shown.
  c.Pages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return c.Pages;
}

QWidget* MakeFtpSourceKinds(TFtpSourceControls& c) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  c.Local = new QRadioButton(Q(_("Local or network directory")));
  c.Local->setObjectName("rbLocal");
  c.Ftp = new QRadioButton(Q(_("FTP server directory")));
  c.Ftp->setObjectName("rbFtp");
  // A group of their own: auto-exclusive radios would take the mode radios
  // of the same box as their siblings.
  auto* kinds = new QButtonGroup(row);
  kinds->addButton(c.Local);
  kinds->addButton(c.Ftp);
  // Local is checked until a task says otherwise.
  c.Local->setChecked(true);
  layout->addWidget(c.Local);
  layout->addWidget(c.Ftp);
  layout->addStretch(1);
  return row;
}

void TLocationControls::ShowFtp(bool ftp, const TFtpParams& par) {
  FtpSource.Show(ftp, par);
  // FTP allows only mode 0, so modes 1 and 2 are disabled; this does not check mode 0 itself, that
  // is left to the caller.
  Modes[1]->setEnabled(!ftp);
  Modes[2]->setEnabled(!ftp);
  SourceButton->setToolTip(Q(ftp ? _("Select backup directory on FTP server")
                                 : _("Select backup directory")));
}

// Returns the first checked mode radio, and 0 when none is checked.
int TLocationControls::Mode() const {
  for (int m = 0; m < 3; ++m)
    if (Modes[m]->isChecked()) return m;
  return 0;
}

void TLocationControls::ShowTargetChoice(bool choice) {
  Origin->setVisible(choice);
  Select->setVisible(choice);
  // With the choice hidden, the selected folder is the only target and stays enabled; with it
  // shown, it is enabled only while "Selected directory" is checked.
  const bool selected = !choice || Select->isChecked();
  Dest->setEnabled(selected);
  DestButton->setEnabled(selected);
}

QString TLocationControls::PickSource(QWidget* parent, const std::string& folder_title,
                                      const std::string& zip_root_title,
                                      const std::string& zip_title,
                                      const std::string& start) const {
  const int mode = Mode();
  // Mode 0 asks for a folder; modes 1 and 2 ask for a file, with mode 1 using the root-folder
  // title.
  if (mode == 0) return QFileDialog::getExistingDirectory(parent, Q(folder_title), Q(start));
  return QFileDialog::getOpenFileName(parent, Q(mode == 1 ? zip_root_title : zip_title), Q(start),
                                      Q(_("Zip archives")) + " (*.zip);;" + Q(_("all")) + " (*)");
}

void TLocationControls::PutSource(const QString& location) {
  // An entry with exactly the same text is removed first, so a location already in the list moves
  // to the top instead of appearing twice.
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
  // Row 0 holds the source kinds across four columns, row 1 the folder or address pages across
  // three with the browse button in column 3, and row 2 the three mode radios.
  grid->addWidget(MakeFtpSourceKinds(c.FtpSource), 0, 0, 1, 4);
  grid->addWidget(MakeFtpSourcePages(c.Source, c.FtpSource), 1, 0, 1, 3);
  grid->addWidget(c.SourceButton, 1, 3);
  const char* names[] = {"Separated files", "Zip archives per directory", "Single zip archive"};
  for (int m = 0; m < 3; ++m) {
    // The names are passed through _() here, so each radio shows the translated text.
    c.Modes[m] = new QRadioButton(Q(_(names[m])));
    grid->addWidget(c.Modes[m], 2, m);
  }
  // Stretching the last mode column keeps the first two radios at their natural width.
  grid->setColumnStretch(2, 1);
  return group;
}

QGroupBox* MakeTargetGroup(const std::string& title, TLocationControls& c) {
  auto* group = new QGroupBox(Q(title));
  auto* grid = new QGridLayout(group);
  // These two radios are the only radios in this box, so Qt's auto-exclusion makes them a pair
  // without a button group.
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
  // Row 0 column 1 is left empty beside Origin for a tool's own control.
  c.TargetGrid = grid;
  // The lambda captures the group and the combo pointer, not `c`, so the click does not depend on
  // the struct outliving the call; the connection ends with the group.
  QObject::connect(c.DestButton, &QToolButton::clicked, group, [group, dest = c.Dest] {
    PickFolderInto(group, dest, _("Select directory to which to restore files"));
  });
  return group;
}

}  // namespace sv
