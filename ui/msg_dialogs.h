// The platform's standard message box placed at a point, with the same
// "title|message" text as the suite's own message dialog and a time-out
// that needs no modal loop: MessageDialogPos shows the box non-modally and
// polls it, so a process that waits for a child can show a message that
// goes away by itself. TimedMessageDialog picks the default button from the
// buttons shown; ErrorMessageBox(At) are the error forms.
#pragma once

#include <memory>
#include <string>

#include <QPoint>
#include <QRect>
#include <QVector>

#include "ui/msg_dialog_rules.h"

class QMessageBox;

namespace sv {

// The standard box's kinds.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
// A set of TMsgDlgBtn: bit n for the button of ordinal n (MsgDlgButton).
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn b) { return 1u << static_cast<unsigned>(b); }

// The default button of a timed box: OK when among `buttons`, else Yes when
// among them, else Retry.
TMsgDlgBtn TimedDefaultButton(TMsgDlgButtons buttons);

// The modal result of a button (mbOK -> mrOk, mbYes -> mrYes, ...).
int MsgDlgButtonResult(TMsgDlgBtn button);
// What a box that timed out answers: its default button when that is one of
// its buttons, else mrOk.
int TimeoutResult(TMsgDlgButtons buttons, TMsgDlgBtn default_button);

// Where a box of `size` placed at `point` goes: the work area of the screen
// holding the point (else the nearest one, `work_areas` in screen order)
// keeps it inside by FitIntoWorkArea. Returns the top-left corner.
QPoint MessageDialogTopLeft(const QVector<QRect>& work_areas, QPoint point, QSize size, int dpi);

// Builds the box (not shown): caption Title, else the title part of Text;
// message the rest of Text; at least as wide as the caption needs.
std::unique_ptr<QMessageBox> CreateMessageDialog(const std::string& Title, const std::string& Text,
                                                 TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                                 TMsgDlgBtn DefaultButton);

// Shows the box at APos (kCenterOnScreen, kCenterOnMainForm or a point kept
// on its screen) and returns the modal result. Delay <= 0: it waits for the
// user. Delay > 0: the box is polled every 100 ms for at most Delay
// seconds; without an answer it closes with its default answer
// (TimeoutResult: mrOk for an OK box).
int MessageDialogPos(const std::string& Title, const std::string& Text, TMsgDlgType DlgType,
                     TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton, QPoint APos, int Delay);
int TimedMessageDialog(const std::string& Title, const std::string& Text, TMsgDlgType DlgType,
                       TMsgDlgButtons Buttons, QPoint APos, int Delay);
int ErrorMessageBoxAt(QPoint APos, const std::string& Title, const std::string& Text);
int ErrorMessageBox(const std::string& Title, const std::string& Text);

}  // namespace sv
