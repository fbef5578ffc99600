/*
 * Builds the accept/reject button row for a dialog. The box's roles set the platform order, accept
 * is the default button so Enter triggers it, and the box's accepted and rejected signals close
 * the dialog with the matching result.
 */
#include "net/forms/dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace sv {

QDialogButtonBox* AcceptRejectButtons(QDialog& dialog, const TDialogButton& accept,
                                      const TDialogButton& reject, QPushButton*& accept_button,
                                      QPushButton*& reject_button) {
  auto* buttons = new QDialogButtonBox;
  accept_button = buttons->addButton(accept.text, QDialogButtonBox::AcceptRole);
  reject_button = buttons->addButton(reject.text, QDialogButtonBox::RejectRole);
  accept_button->setObjectName(accept.name);
  reject_button->setObjectName(reject.name);
  accept_button->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

}  // namespace sv
