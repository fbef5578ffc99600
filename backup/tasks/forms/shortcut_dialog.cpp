/*
 * Builds the dialog for a desktop launcher that starts backup tasks and returns the user's choices
 * as a TShortcutChoice. The constructor fills a read-only task label, a start combo (the task
 * itself plus one item per automatic start), the name, description and extra-option edits and the
 * administrator box, all preset from the given choice. OK stays disabled until the name can serve
 * as a file name. ShowDesktopIconDialog runs the dialog modally and copies Choice into the
 * caller's struct only on OK.
 */
#include "backup/tasks/forms/shortcut_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/tasks/comma_text.h"
#include "backup/tasks/forms/view_support.h"
#include "foundation/shell_services.h"

namespace sv {

using namespace view;

TShortcutDialog::TShortcutDialog(const std::string& title, const std::string& tasks,
                                 const std::string& autostarts, const TShortcutChoice& preset,
                                 QWidget* parent)
    : QDialog(parent) {
  setObjectName("ShortcutDialog");
  setWindowTitle(Q(title));
  auto* main = new QVBoxLayout(this);
  lblTasks = new QLabel(Q(tasks));
  lblTasks->setObjectName("lblTasks");
  lblTasks->setWordWrap(true);
  lblTasks->setTextInteractionFlags(Qt::TextSelectableByMouse);
  main->addWidget(new QLabel(Tr("Backup tasks") + ":"));
  main->addWidget(lblTasks);
  auto* form = new QFormLayout;
  cbStart = new QComboBox;
  cbStart->setObjectName("cbStart");
  // Item data -1 stands for the task itself, the same as the default of TShortcutChoice::Schedule.
  cbStart->addItem(Tr("Start the task"), -1);
  for (const std::string& a : CommaTextToList(autostarts)) {
    // atoi reads only the leading digits, so an entry text beginning "3:" gives 3. Entries that
    // give 0 or less are not offered.
    const int n = std::atoi(a.c_str());
    if (n > 0) cbStart->addItem(Tr("Automatic backup") + " " + Q(a), n);
  }
  // The combo stays disabled when only the task item exists.
  cbStart->setEnabled(cbStart->count() > 1);
  // findData returns -1 for a schedule that is not listed, and max turns that into item 0, the
  // task itself.
  if (preset.Schedule > 0) cbStart->setCurrentIndex(std::max(0, cbStart->findData(preset.Schedule)));
  form->addRow(Tr("Start:"), cbStart);
  edName = new QLineEdit(Q(preset.Name));
  edName->setObjectName("edName");
  form->addRow(Tr("Name of shortcut:"), edName);
  edDesc = new QLineEdit(Q(preset.Description));
  edDesc->setObjectName("edDesc");
  form->addRow(Tr("Description:"), edDesc);
  edExtra = new QLineEdit(Q(preset.Extra));
  edExtra->setObjectName("edExtra");
  edExtra->setToolTip(Tr("Further command-line options, e.g. /wait:10 or /end:0"));
  form->addRow(Tr("Additional options:"), edExtra);
  main->addLayout(form);
  cbAdmin = new QCheckBox(Tr("Run as administrator"));
  cbAdmin->setObjectName("cbAdmin");
  cbAdmin->setChecked(preset.RunAsAdmin);
  main->addWidget(cbAdmin);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  main->addWidget(box);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A launcher needs a name that is a file name.
  const auto check = [this, box] {
    const std::string n = S(edName->text().trimmed());
    box->button(QDialogButtonBox::Ok)
        ->setEnabled(!n.empty() && n.find('/') == std::string::npos && n != "." && n != "..");
  };
  connect(edName, &QLineEdit::textChanged, this, check);
  check();
  resize(520, sizeHint().height());
}

// Name and extra options are trimmed and the description is not. Schedule comes from the item
// data, either -1 or the automatic start's number.
TShortcutChoice TShortcutDialog::Choice() const {
  TShortcutChoice c;
  c.Name = S(edName->text().trimmed());
  c.Description = S(edDesc->text());
  c.Extra = S(edExtra->text().trimmed());
  c.Schedule = cbStart->currentData().toInt();
  c.RunAsAdmin = cbAdmin->isChecked();
  return c;
}

bool ShowDesktopIconDialog(QWidget* parent, const std::string& tasks,
                           const std::string& autostarts, TShortcutChoice& choice) {
  TShortcutDialog dialog(_("Create Desktop shortcut to start backups"), tasks, autostarts, choice,
                         parent);
  // On Cancel the caller's choice is left as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  choice = dialog.Choice();
  return true;
}

}  // namespace sv
