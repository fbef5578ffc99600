// TShowMsgDialog: the one dialog for messages, warnings and questions. It
// shows an icon, the message and up to three buttons, and can close itself
// after a delay (always for the custom type, whose time follows the
// message's length). Title and message travel in one text "title|message"
// (SplitTitledText); without a title the caption names the icon.
//
// The wrappers make one dialog, run it modally and free it. Positions are
// screen points or kCenterOnScreen / kCenterOnMainForm (ui/win_utils.h).
#pragma once

#include <string>

#include <QDialog>
#include <QPoint>

#include "ui/msg_dialog_rules.h"
#include "ui/win_utils.h"

class QLabel;
class QTimer;

namespace sv {

class TSvgImageList;
class TZkButton;

class TShowMsgDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TShowMsgDialog(QWidget* parent = nullptr);

  // Shows the dialog modally; the modal result (mrCancel when it closed
  // itself or by a key while its timer ran). An empty AHint shows nothing
  // and returns 0.
  int Execute(QPoint APos, const QString& AHint, int Delay, TMsgDialogType DlgType,
              TMsgDlgBtn DefaultButton);
  // Prepares the dialog as Execute does without running it (the screenshot
  // program and the tests look at it).
  void Prepare(QPoint APos, const QString& AHint, int Delay, TMsgDialogType DlgType,
               TMsgDlgBtn DefaultButton);

  bool RunTimer = false;
  QTimer* Timer;
  QLabel* stInfo;
  QLabel* imgIcon;
  TZkButton* btLeft;
  TZkButton* btCenter;
  TZkButton* btClose;
  TSvgImageList* imlGlyphs;
  TSvgImageList* imlIcons;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SetButton(TZkButton* button, const char* caption, int glyph, int result, bool is_default);
};

int ExecuteMsgDialog(QPoint APos, const std::string& AHint, int Delay, TMsgDialogType DlgType,
                     TMsgDlgBtn DefaultButton);

int ShowMsgDialog(const std::string& AText, TMsgDialogType DlgType);
int ErrorDialog(const std::string& AText, int Delay = 0);
int ErrorDialogAt(QPoint APos, const std::string& AText);
int InfoDialog(const std::string& AText, int Delay = 0);
void InfoDialogAt(QPoint APos, const std::string& AText);
// True for Yes.
bool ConfirmDialog(const std::string& AText);
bool ConfirmDialogAt(QPoint APos, const std::string& AText, TMsgDlgBtn DefaultButton);
// True when the user cancelled.
bool ConfirmCancelDialog(const std::string& AText);
// True for Yes.
bool ConfirmErrorDialogAt(QPoint APos, const std::string& AText, TMsgDlgBtn DefaultButton);
// True for Retry.
bool ConfirmRetryDialog(const std::string& AText);
bool ConfirmRetryDialogAt(QPoint APos, const std::string& AText, TMsgDlgBtn DefaultButton);
// mrYes, mrNo or mrCancel.
int ConfirmYesNoDialogAt(QPoint APos, const std::string& AText, TMsgDlgBtn DefaultButton);

}  // namespace sv
