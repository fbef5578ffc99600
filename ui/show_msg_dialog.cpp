/*
 * A single modal dialog serves every message and question: Prepare picks the icon, shows and wires
 * the buttons for the dialog type, splits the title from the message and sets the self-closing
 * timer, and Execute then runs it with exec. The timer's interval is set in Prepare, but the timer
 * is started only in showEvent, and Execute stops it after exec returns. RunTimer, set by Prepare,
 * also makes keyPressEvent close the dialog on any key. The free wrapper functions build one
 * dialog on the stack per call and turn its modal result into the value each caller wants.
 */
#include "ui/show_msg_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/dialog_support.h"
#include "ui/svg_image_list.h"
#include "ui/zk_buttons.h"

namespace sv {

namespace {
// Indices into imlGlyphs and imlIcons; their order must match the name lists passed to
// DialogGlyphs in the constructor, so gClose picks "no" and iQuery picks "question".
enum Glyph { gClose, gCancel, gOk, gNo, gRetry };
enum Icon { iWarning, iError, iInfo, iQuery };
}  // namespace

TShowMsgDialog::TShowMsgDialog(QWidget* parent)
    : QDialog(parent),
      Timer(new QTimer(this)),
      stInfo(new QLabel(this)),
      imgIcon(new QLabel(this)),
      btLeft(new TZkButton(this)),
      btCenter(new TZkButton(this)),
      btClose(new TZkButton(this)),
      imlGlyphs(DialogGlyphs(this, {"no", "cancel", "ok", "no", "refresh"}, 24)),
      imlIcons(DialogGlyphs(this, {"warning", "error", "info", "question"}, 32)) {
  setObjectName("ShowMsgDialog");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  Timer->setObjectName("Timer");
  Timer->setSingleShot(true);
  // A placeholder interval; Prepare replaces it whenever the timer will run.
  Timer->setInterval(5000);
  // Running out of time closes the dialog as if cancelled.
  connect(Timer, &QTimer::timeout, this, [this] { done(mrCancel); });
  stInfo->setObjectName("stInfo");
  stInfo->setTextFormat(Qt::PlainText);
  // The label can take focus, so showEvent can give focus to it rather than to a button.
  stInfo->setFocusPolicy(Qt::StrongFocus);
  imgIcon->setObjectName("imgIcon");
  imgIcon->setFixedSize(36, 36);
  btLeft->setObjectName("btLeft");
  btCenter->setObjectName("btCenter");
  btClose->setObjectName("btClose");

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  top->addWidget(imgIcon, 0, Qt::AlignTop);
  top->addWidget(stInfo, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // All three buttons share one glyph list and look; which are shown, and what they return, is
  // settled in SetButton.
  for (TZkButton* b : {btLeft, btCenter, btClose}) {
    b->SetImages(imlGlyphs);
    b->SetLayout(TButtonLayout::blGlyphLeft);
    b->SetWordWrap(true);
    b->setMinimumWidth(90);
    buttons->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(15, 15, 15, 10);
  layout->setSpacing(15);
  layout->addLayout(top);
  layout->addLayout(buttons);
  // A fixed-size constraint makes the dialog follow the layout's size hint, so adjustSize in
  // Prepare fits it to the message.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TShowMsgDialog::SetButton(TZkButton* button, const char* caption, int glyph, int result,
                               bool is_default) {
  button->setText(DlgText(caption));
  button->SetImageIndex(glyph);
  button->setVisible(true);
  button->setDefault(is_default);
  // With auto-default off, Enter triggers only the button marked default, not whichever button has
  // focus.
  button->setAutoDefault(false);
  // Prepare can run more than once on the same dialog; dropping the earlier click connection keeps
  // one click from also calling done with an old result.
  button->disconnect(this);
  connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
}

void TShowMsgDialog::Prepare(QPoint APos, const QString& AHint, int Delay, TMsgDialogType DlgType,
                             TMsgDlgBtn DefaultButton) {
  using T = TMsgDialogType;
  using B = TMsgDlgBtn;
  // Start from a known state: the left and centre buttons appear only when a type calls SetButton
  // on them, and Close is shown for every type but the custom one.
  btLeft->hide();
  btCenter->hide();
  btClose->show();
  int icon = -1;
  switch (DlgType) {
    case T::mdtInformation:
    case T::mdtWarning:
    case T::mdtError:
      icon = DlgType == T::mdtInformation ? iInfo : DlgType == T::mdtWarning ? iWarning : iError;
      // Information, warning and error have only Close, which is always default, so DefaultButton
      // has no effect for them.
      SetButton(btClose, "&Close", gClose, mrCancel, true);
      break;
    case T::mdtConfirm:
      icon = iQuery;
      SetButton(btCenter, "&Yes", gOk, mrYes, DefaultButton == B::mbYes);
      SetButton(btClose, "&No", gNo, mrNo, DefaultButton == B::mbNo);
      break;
    case T::mdtConfirmCancel:
      icon = iQuery;
      SetButton(btCenter, "&Yes", gOk, mrYes, DefaultButton == B::mbYes);
      SetButton(btClose, "Cancel", gCancel, mrCancel, DefaultButton == B::mbCancel);
      break;
    case T::mdtConfirmError:
      icon = iError;
      // The Yes button of this type returns mrOk, not mrYes, and ConfirmErrorDialogAt tests for
      // mrOk.
      SetButton(btCenter, "&Yes", gOk, mrOk, DefaultButton == B::mbYes);
      SetButton(btClose, "Cancel", gCancel, mrCancel, DefaultButton == B::mbCancel);
      break;
    case T::mdtConfirmRetry:
      icon = iError;
      SetButton(btCenter, "&Retry", gRetry, mrRetry, DefaultButton == B::mbRetry);
      SetButton(btClose, "Cancel", gCancel, mrCancel, DefaultButton == B::mbCancel);
      break;
    case T::mdtConfirmYesNo:
      icon = iQuery;
      SetButton(btLeft, "&Yes", gOk, mrYes, DefaultButton == B::mbYes);
      SetButton(btCenter, "&No", gNo, mrNo, DefaultButton == B::mbNo);
      SetButton(btClose, "Cancel", gCancel, mrCancel, DefaultButton == B::mbCancel);
      break;
    case T::mdtCustom:
      // The custom type has no buttons; it closes only through its timer or a key.
      btClose->hide();
      break;
  }
  // icon stays -1 only for the custom type, which hides the image; the pixmap is drawn at the
  // screen's pixel ratio.
  imgIcon->setVisible(icon >= 0);
  if (icon >= 0) imgIcon->setPixmap(imlIcons->Icon(icon).pixmap(QSize(32, 32), devicePixelRatioF()));
  const TTitledText parts = SplitTitledText(AHint.toStdString());
  // Custom dialogs always time out; the other types do so only with a positive Delay.
  RunTimer = DlgType == T::mdtCustom || Delay > 0;
  const QString title = QString::fromStdString(parts.Title);
  setWindowTitle(!title.isEmpty() ? title : DlgText(DefaultMsgCaption(DlgType).c_str()));
  // A custom dialog without a title gets an empty caption instead of the default one.
  if (DlgType == T::mdtCustom && title.isEmpty()) setWindowTitle(QString());
  // MsgDialogTimeout derives the time from the type, the delay and the message; it is applied only
  // when the timer will run.
  const int timeout = MsgDialogTimeout(DlgType, Delay, parts.Message);
  if (RunTimer) Timer->setInterval(timeout);
  stInfo->setText(QString::fromStdString(parts.Message));
  // A custom message may be one short line; other types keep at least the icon's height.
  stInfo->setMinimumHeight(DlgType == T::mdtCustom ? 15 : 36);
  // The size is settled before SetFormPosition places the dialog, so positioning works with the
  // final size.
  adjustSize();
  SetFormPosition(*this, APos);
}

int TShowMsgDialog::Execute(QPoint APos, const QString& AHint, int Delay, TMsgDialogType DlgType,
                            TMsgDlgBtn DefaultButton) {
  // An empty text shows nothing and returns 0.
  if (AHint.isEmpty()) return 0;
  Prepare(APos, AHint, Delay, DlgType, DefaultButton);
  const int result = exec();
  // Stopping the timer keeps a pending timeout from firing after exec has returned.
  Timer->stop();
  return result;
}

void TShowMsgDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The countdown starts when the dialog appears, not in Prepare, so a prepared dialog that is
  // never shown never closes itself.
  if (RunTimer) Timer->start();
  stInfo->setFocus();
  KeepFormOnScreen(*this);
}

void TShowMsgDialog::keyPressEvent(QKeyEvent* event) {
  // While the timer runs, any key closes the dialog as cancelled, and F11 always does so; other
  // keys get QDialog's handling, such as Enter for the default button.
  if (RunTimer || event->key() == Qt::Key_F11) {
    done(mrCancel);
    return;
  }
  QDialog::keyPressEvent(event);
}

int ExecuteMsgDialog(QPoint APos, const std::string& AHint, int Delay, TMsgDialogType DlgType,
                     TMsgDlgBtn DefaultButton) {
  // No parent: the dialog lives only for this call and is destroyed on return.
  TShowMsgDialog dialog;
  return dialog.Execute(APos, QString::fromStdString(AHint), Delay, DlgType, DefaultButton);
}

int ShowMsgDialog(const std::string& AText, TMsgDialogType DlgType) {
  return ExecuteMsgDialog(kCenterOnMainForm, AText, 0, DlgType, TMsgDlgBtn::mbYes);
}
int ErrorDialog(const std::string& AText, int Delay) {
  // Delay lets an error close itself; ErrorDialogAt always passes 0.
  return ExecuteMsgDialog(kCenterOnMainForm, AText, Delay, TMsgDialogType::mdtError,
                          TMsgDlgBtn::mbYes);
}
int ErrorDialogAt(QPoint APos, const std::string& AText) {
  return ExecuteMsgDialog(APos, AText, 0, TMsgDialogType::mdtError, TMsgDlgBtn::mbCancel);
}
int InfoDialog(const std::string& AText, int Delay) {
  return ExecuteMsgDialog(kCenterOnMainForm, AText, Delay, TMsgDialogType::mdtInformation,
                          TMsgDlgBtn::mbYes);
}
void InfoDialogAt(QPoint APos, const std::string& AText) {
  ExecuteMsgDialog(APos, AText, 0, TMsgDialogType::mdtInformation, TMsgDlgBtn::mbCancel);
}
bool ConfirmDialog(const std::string& AText) {
  return ExecuteMsgDialog(kCenterOnMainForm, AText, 0, TMsgDialogType::mdtConfirm,
                          TMsgDlgBtn::mbYes) == mrYes;
}
bool ConfirmDialogAt(QPoint APos, const std::string& AText, TMsgDlgBtn DefaultButton) {
  return ExecuteMsgDialog(APos, AText, 0, TMsgDialogType::mdtConfirm, DefaultButton) == mrYes;
}
bool ConfirmCancelDialog(const std::string& AText) {
  // True only for mrCancel, so Yes gives false here.
  return ExecuteMsgDialog(kCenterOnMainForm, AText, 0, TMsgDialogType::mdtConfirmCancel,
                          TMsgDlgBtn::mbYes) == mrCancel;
}
bool ConfirmErrorDialogAt(QPoint APos, const std::string& AText, TMsgDlgBtn DefaultButton) {
  return ExecuteMsgDialog(APos, AText, 0, TMsgDialogType::mdtConfirmError, DefaultButton) == mrOk;
}
bool ConfirmRetryDialog(const std::string& AText) {
  return ExecuteMsgDialog(kCenterOnMainForm, AText, 0, TMsgDialogType::mdtConfirmRetry,
                          TMsgDlgBtn::mbYes) == mrRetry;
}
bool ConfirmRetryDialogAt(QPoint APos, const std::string& AText, TMsgDlgBtn DefaultButton) {
  return ExecuteMsgDialog(APos, AText, 0, TMsgDialogType::mdtConfirmRetry, DefaultButton) ==
         mrRetry;
}
int ConfirmYesNoDialogAt(QPoint APos, const std::string& AText, TMsgDlgBtn DefaultButton) {
  // The raw result is returned so the caller can tell Yes, No and Cancel apart.
  return ExecuteMsgDialog(APos, AText, 0, TMsgDialogType::mdtConfirmYesNo, DefaultButton);
}

}  // namespace sv
