// The button row of the FTP dialogs: one button that accepts (the
// default) and one that rejects, in the platform's order.
#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace sv {

struct TDialogButton {
  QString text;
  const char* name;
};

// A button box wired to `dialog`'s accept and reject; the buttons go to
// `accept_button` and `reject_button`.
QDialogButtonBox* AcceptRejectButtons(QDialog& dialog, const TDialogButton& accept,
                                      const TDialogButton& reject, QPushButton*& accept_button,
                                      QPushButton*& reject_button);

}  // namespace sv
