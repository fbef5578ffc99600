/*
 * Lists the display names of a profile list, preselects the requested or default profile, and
 * returns the name of the chosen profile. Prepare fills the list and sets the selection; Selected
 * maps the current row back through the list by index, so the widget rows must stay in list order.
 * Execute runs both around exec().
 */
#include "net/forms/select_profile_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "foundation/translate.h"
#include "net/mail_profiles.h"

namespace sv {

TSelectProfileDialog::TSelectProfileDialog(QWidget* parent) : TOkCancelDialog(parent) {
  setWindowTitle(QString::fromStdString(_("Multiple profiles found")));
  auto* box = static_cast<QVBoxLayout*>(layout());
  box->addWidget(new QLabel(QString::fromStdString(_("Select Thunderbird profile:")), this));
  lbProfiles = new QListWidget(this);
  lbProfiles->setObjectName("lbProfiles");
  box->addWidget(lbProfiles);
  AddButtonRow();
  connect(lbProfiles, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TSelectProfileDialog::Prepare(TProfileList& ProfList, std::string& AProfile) {
  lbProfiles->clear();
  for (int i = 0; i < ProfList.Count(); ++i)
    lbProfiles->addItem(QString::fromStdString(ProfList.Profile(i).ProfileName));
  // The default is written into the caller's string, so AProfile stays changed even when the
  // dialog is cancelled.
  if (AProfile.empty()) AProfile = ProfList.DefaultProfile();
  const QString shown = QString::fromStdString(ProfList.GetProfileName(AProfile));
  const auto found = lbProfiles->findItems(shown, Qt::MatchExactly);
  // The match is on the display name; when no row matches, the first row is selected.
  lbProfiles->setCurrentRow(found.isEmpty() ? 0 : lbProfiles->row(found.front()));
}

std::string TSelectProfileDialog::Selected(const TProfileList& ProfList) const {
  // No selection (-1) counts as row 0, and a row beyond the list gives an empty name.
  const int row = std::max(0, lbProfiles->currentRow());
  return row < ProfList.Count() ? ProfList.Name(row) : std::string();
}

bool TSelectProfileDialog::Execute(QPoint APos, TProfileList& ProfList, std::string& AProfile) {
  Prepare(ProfList, AProfile);
  adjustSize();
  if (APos.x() >= 0 && APos.y() >= 0) move(APos);
  if (exec() != QDialog::Accepted) return false;
  AProfile = Selected(ProfList);
  return true;
}

}  // namespace sv
