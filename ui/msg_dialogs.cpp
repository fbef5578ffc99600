/*
 * Builds a QMessageBox from the suite's dialog arguments, places it, and runs it either modally or
 * by polling for a limited time. CreateMessageDialog turns the button set into standard buttons
 * through kButtons, and PlaceBox positions the result. MessageDialogPos then shows the box and
 * maps the clicked button back through the same table with BoxResult. On the timed path the box is
 * shown non-modally and events are pumped here; when nobody answers in time, TimeoutResult
 * supplies the answer.
 */
#include "ui/msg_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QThread>

#include "ui/win_utils.h"

namespace sv {

namespace {

struct TButtonMap {
  TMsgDlgBtn Button;
  QMessageBox::StandardButton Standard;
};
// One table serves both directions: it builds the box's buttons from a TMsgDlgButtons set and maps
// a clicked standard button back to a modal result.
constexpr TButtonMap kButtons[] = {
    {TMsgDlgBtn::mbYes, QMessageBox::Yes},       {TMsgDlgBtn::mbNo, QMessageBox::No},
    {TMsgDlgBtn::mbOK, QMessageBox::Ok},         {TMsgDlgBtn::mbCancel, QMessageBox::Cancel},
    {TMsgDlgBtn::mbAbort, QMessageBox::Abort},   {TMsgDlgBtn::mbRetry, QMessageBox::Retry},
    {TMsgDlgBtn::mbIgnore, QMessageBox::Ignore},
};

QMessageBox::Icon BoxIcon(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
  }
  // mtCustom, and any value outside the enum, shows no icon.
  return QMessageBox::NoIcon;
}

// The modal result of the button the user pressed; mrCancel for a box closed
// otherwise, mrNone while it is open.
int BoxResult(const QMessageBox& box) {
  QAbstractButton* clicked = box.clickedButton();
  if (!clicked) return mrNone;
  const QMessageBox::StandardButton standard = box.standardButton(clicked);
  for (const TButtonMap& m : kButtons)
    if (m.Standard == standard) return MsgDlgButtonResult(m.Button);
  // A clicked button that has no entry in kButtons counts as Cancel.
  return mrCancel;
}

void PlaceBox(QMessageBox& box, QPoint APos) {
  // adjustSize first, so centring and fitting use the box's final size.
  box.adjustSize();
  if (APos == kCenterOnScreen || APos == kCenterOnMainForm) {
    SetFormPosition(box, APos);
    return;
  }
  QVector<QRect> areas;
  for (QScreen* s : QGuiApplication::screens()) areas.push_back(s->availableGeometry());
  // Work areas are gathered in QGuiApplication::screens() order and fitted with a fixed dpi of 96.
  box.move(MessageDialogTopLeft(areas, APos, box.size(), 96));
}

}  // namespace

TMsgDlgBtn TimedDefaultButton(TMsgDlgButtons buttons) {
  // OK|Cancel gives OK, Yes|No gives Yes, and Abort|Retry|Ignore gives Retry.
  if (buttons & MsgDlgButton(TMsgDlgBtn::mbOK)) return TMsgDlgBtn::mbOK;
  if (buttons & MsgDlgButton(TMsgDlgBtn::mbYes)) return TMsgDlgBtn::mbYes;
  return TMsgDlgBtn::mbRetry;
}

int TimeoutResult(TMsgDlgButtons buttons, TMsgDlgBtn default_button) {
  // Yes|No with default Yes gives mrYes; Yes|No with default Retry gives mrOk, because Retry is
  // not among the buttons.
  return (buttons & MsgDlgButton(default_button)) ? MsgDlgButtonResult(default_button) : mrOk;
}

int MsgDlgButtonResult(TMsgDlgBtn button) {
  switch (button) {
    case TMsgDlgBtn::mbYes: return mrYes;
    case TMsgDlgBtn::mbNo: return mrNo;
    case TMsgDlgBtn::mbOK: return mrOk;
    case TMsgDlgBtn::mbCancel: return mrCancel;
    case TMsgDlgBtn::mbAbort: return mrAbort;
    case TMsgDlgBtn::mbRetry: return mrRetry;
    case TMsgDlgBtn::mbIgnore: return mrIgnore;
  }
  // Reached only for a value outside the enum.
  return mrNone;
}

QPoint MessageDialogTopLeft(const QVector<QRect>& work_areas, QPoint point, QSize size, int dpi) {
  int left = point.x(), top = point.y();
  const int i = NearestRectIndex(work_areas, point);
  // With a negative index no area is used, and the point comes back unchanged.
  if (i >= 0) FitIntoWorkArea(work_areas[i], dpi, left, top, size.height(), size.width());
  return {left, top};
}

std::unique_ptr<QMessageBox> CreateMessageDialog(const std::string& Title, const std::string& Text,
                                                 TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                                 TMsgDlgBtn DefaultButton) {
  TTitledText text = SplitTitledText(Text);
  // An explicit Title overrides the part of Text before the bar; the message is still only what
  // follows the bar, or all of Text.
  if (!Title.empty()) text.Title = Title;
  auto box = std::make_unique<QMessageBox>();
  box->setObjectName("MessageDialog");
  box->setIcon(BoxIcon(DlgType));
  box->setText(QString::fromStdString(text.Message));
  // Plain text keeps markup-like characters in a message from being rendered as rich text.
  box->setTextFormat(Qt::PlainText);
  box->setWindowFlag(Qt::WindowStaysOnTopHint);
  QMessageBox::StandardButtons standard;
  for (const TButtonMap& m : kButtons)
    if (Buttons & MsgDlgButton(m.Button)) standard |= m.Standard;
  // An empty set, or one with no matching flag, still gets an OK button so the box can be
  // answered.
  if (!standard) standard = QMessageBox::Ok;
  box->setStandardButtons(standard);
  for (const TButtonMap& m : kButtons)
    if (m.Button == DefaultButton && (standard & m.Standard)) box->setDefaultButton(m.Standard);
  if (!text.Title.empty()) {
    const QString caption = QString::fromStdString(text.Title);
    box->setWindowTitle(caption);
    // The caption must not be cut off: the box is at least as wide as it.
    const int need = QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 50;
    box->setMinimumWidth(need);
  }
  return box;
}

int MessageDialogPos(const std::string& Title, const std::string& Text, TMsgDlgType DlgType,
                     TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton, QPoint APos, int Delay) {
  std::unique_ptr<QMessageBox> box = CreateMessageDialog(Title, Text, DlgType, Buttons,
                                                         DefaultButton);
  PlaceBox(*box, APos);
  if (Delay <= 0) {
    box->exec();
    // A box that closes without a clicked button reports mrCancel rather than mrNone.
    return BoxResult(*box) == mrNone ? mrCancel : BoxResult(*box);
  }
  box->setModal(true);
  box->show();
  // Polls in 100 ms sleeps: Delay = 3 gives at most 30 rounds. The loop stops early on a click or
  // when the box is hidden, and processEvents keeps the box responsive meanwhile.
  for (int i = 0; i < Delay * 10; ++i) {
    QCoreApplication::processEvents();
    if (BoxResult(*box) != mrNone || !box->isVisible()) break;
    QThread::msleep(100);
  }
  // One more pass picks up a click that arrived during the last sleep.
  QCoreApplication::processEvents();
  const int result = BoxResult(*box);
  if (result != mrNone) return result;
  // Hidden with no clicked button means the user closed it; only a box that is still visible has
  // timed out.
  if (!box->isVisible()) return mrCancel;
  box->hide();
  return TimeoutResult(Buttons, DefaultButton);
}

int TimedMessageDialog(const std::string& Title, const std::string& Text, TMsgDlgType DlgType,
                       TMsgDlgButtons Buttons, QPoint APos, int Delay) {
  // The default button comes from the shown buttons, so a timed-out box answers with OK, Yes or
  // Retry when present.
  return MessageDialogPos(Title, Text, DlgType, Buttons, TimedDefaultButton(Buttons), APos, Delay);
}

int ErrorMessageBoxAt(QPoint APos, const std::string& Title, const std::string& Text) {
  return TimedMessageDialog(Title, Text, TMsgDlgType::mtError, MsgDlgButton(TMsgDlgBtn::mbOK),
                            APos, 0);
}

int ErrorMessageBox(const std::string& Title, const std::string& Text) {
  // kCenterOnMainForm centres the box on the main form, and the zero Delay from ErrorMessageBoxAt
  // makes it wait for the user.
  return ErrorMessageBoxAt(kCenterOnMainForm, Title, Text);
}

}  // namespace sv
