// The standard message box at a point with a time-out: the default button
// of a timed box, the placement across monitors, the polled time-out and an
// answer given while the box is polled or waits.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/msg_dialogs.h"
#include "ui/win_utils.h"

namespace sv {
namespace {

constexpr TMsgDlgButtons kOk = MsgDlgButton(TMsgDlgBtn::mbOK);
constexpr TMsgDlgButtons kYes = MsgDlgButton(TMsgDlgBtn::mbYes);
constexpr TMsgDlgButtons kNo = MsgDlgButton(TMsgDlgBtn::mbNo);
constexpr TMsgDlgButtons kCancel = MsgDlgButton(TMsgDlgBtn::mbCancel);
constexpr TMsgDlgButtons kRetry = MsgDlgButton(TMsgDlgBtn::mbRetry);

TEST(MsgDialogsTest, TimedBoxesDefaultToOkThenYesThenRetry) {
  const struct {
    TMsgDlgButtons buttons;
    TMsgDlgBtn expected;
  } cases[] = {
      {kOk | kCancel, TMsgDlgBtn::mbOK},
      {kYes | kNo | kOk, TMsgDlgBtn::mbOK},
      {kYes | kNo, TMsgDlgBtn::mbYes},
      {kRetry | kCancel, TMsgDlgBtn::mbRetry},
      {kCancel, TMsgDlgBtn::mbRetry},
  };
  for (const auto& c : cases) EXPECT_EQ(TimedDefaultButton(c.buttons), c.expected) << c.buttons;
}

TEST(MsgDialogsTest, ATimedOutBoxAnswersWithItsDefaultButton) {
  const struct {
    TMsgDlgButtons buttons;
    TMsgDlgBtn def;
    int result;
  } cases[] = {
      {kOk | kCancel, TMsgDlgBtn::mbOK, mrOk},
      {kYes | kNo, TMsgDlgBtn::mbYes, mrYes},
      {kYes | kNo, TMsgDlgBtn::mbNo, mrNo},
      {kRetry | kCancel, TMsgDlgBtn::mbRetry, mrRetry},
      {kRetry | kCancel, TMsgDlgBtn::mbOK, mrOk},  // no such button: OK
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeoutResult(c.buttons, c.def), c.result) << c.buttons;
}

TEST(MsgDialogsTest, ABoxStaysOnTheWorkAreaOfTheMonitorNearestItsPoint) {
  // Two monitors side by side, the right one smaller and without taskbar.
  const QVector<QRect> areas = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
  const QSize box(400, 300);
  const struct {
    QPoint point;
    int dpi;
    QPoint expected;
  } cases[] = {
      {{100, 100}, 96, {100, 100}},       // fits where it is
      {{1900, 1000}, 96, {1500, 710}},    // left monitor: 20 from the right, 30 from the bottom
      {{3100, 900}, 96, {2780, 694}},     // right monitor: its own edges count
      {{1900, 1000}, 144, {1490, 695}},   // margins scaled: 30 and 45
      {{-500, 100}, 96, {20, 100}},       // left of every monitor: the nearest one
      {{5000, 2000}, 96, {2780, 694}},    // beyond the right monitor
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageDialogTopLeft(areas, c.point, box, c.dpi), c.expected)
        << c.point.x() << "," << c.point.y() << " at " << c.dpi;
}

TEST(MsgDialogsTest, TheTitleBeforeTheBarIsTheCaptionUnlessOneIsGiven) {
  auto box = CreateMessageDialog("", "Backup|Disk full|really", TMsgDlgType::mtError,
                                 kOk | kCancel, TMsgDlgBtn::mbCancel);
  EXPECT_EQ(box->windowTitle(), "Backup");
  EXPECT_EQ(box->text(), "Disk full|really");
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  box = CreateMessageDialog("Restore", "Backup|Disk full", TMsgDlgType::mtInformation, 0,
                            TMsgDlgBtn::mbOK);
  EXPECT_EQ(box->windowTitle(), "Restore");
  // A box without buttons would not close: it gets OK.
  EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
}

// Presses `which` in the visible message box as soon as there is one.
void AnswerSoon(QMessageBox::StandardButton which) {
  QTimer::singleShot(300, [which] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
        box->button(which)->click();
  });
}

TEST(MsgDialogsTest, ATimedBoxWithoutAnswerClosesWithItsDefault) {
  EXPECT_EQ(TimedMessageDialog("Backup", "Waiting for the medium", TMsgDlgType::mtWarning,
                               kOk | kCancel, kCenterOnScreen, 1),
            mrOk);
  EXPECT_EQ(TimedMessageDialog("Backup", "Go on with the next task?",
                               TMsgDlgType::mtConfirmation, kYes | kNo, kCenterOnScreen, 1),
            mrYes);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible());
}

TEST(MsgDialogsTest, AnAnswerEndsTheBoxWithItsResult) {
  // Polled (with a delay) and modal (without one).
  for (int delay : {5, 0}) {
    AnswerSoon(QMessageBox::No);
    EXPECT_EQ(MessageDialogPos("", "Go on?", TMsgDlgType::mtConfirmation, kYes | kNo,
                               TMsgDlgBtn::mbYes, QPoint(200, 200), delay),
              mrNo)
        << delay;
  }
  AnswerSoon(QMessageBox::Ok);
  EXPECT_EQ(ErrorMessageBox("Backup", "The task file cannot be read"), mrOk);
}

}  // namespace
}  // namespace sv
