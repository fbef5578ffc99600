/*
 * Checks the fill rectangle of the new progress bar in its three styles, the widget built on it,
 * its bar colour under the dark look, and the nudge and timer rules of its base progress class.
 * NewProgressBarRect returns a rectangle and also steps the TBarAnimation it is given, so the
 * animated tests read Offset and Forward back after the call. Each table row runs with a fresh
 * animation. SelectDarkStyle changes a look that all widgets share, so the dark test turns it off
 * again at its end.
 */
#include "ui/progress_bars.h"

#include "ui/style_utils.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(NewProgressBarRectTest, NormalBarAtZeroHalfAndFull) {
  const struct {
    int width, height, border, position, min, max;
    // A null QRect marks a row where only emptiness is checked, since an empty result may sit
    // anywhere.
    QRect expected;  // empty: nothing filled
  } cases[] = {
      {151, 11, 1, 0, 0, 100, QRect()},
      {151, 11, 1, 50, 0, 100, QRect(2, 2, 74, 7)},    // (151 - 4) / 2 = 73.5 -> 74
      {151, 11, 1, 100, 0, 100, QRect(2, 2, 147, 7)},  // up to width - inset
      {200, 14, 0, 25, 0, 100, QRect(1, 1, 50, 12)},
      {200, 14, 1, 15, 10, 20, QRect(2, 2, 98, 10)},   // min..max other than 0..100
      {151, 11, 1, 50, 30, 30, QRect()},               // min = max: nothing
      {151, 3, 1, 100, 0, 100, QRect(0, 0, 151, 3)},   // height 3: inset 3 / 2 - 1 = 0
  };
  for (const auto& c : cases) {
    TBarAnimation a;
    // In the rows of height 11 and 14 the inset is border + 1. With width 151 and border 1 the
    // usable span is 151 - 4 = 147, so position 50 of 0..100 fills 73.5, rounded to 74. Position
    // 15 of 10..20 on width 200 fills half of 196, which is 98. The 50 is the block length, which
    // only the animated styles use.
    const QRect r = NewProgressBarRect(TNewProgressBarStyle::npsNormal, c.width, c.height, c.border,
                                       c.position, c.min, c.max, 50, a);
    if (c.expected.isNull())
      EXPECT_TRUE(r.isEmpty()) << c.position << " of " << c.min << ".." << c.max;
    else
      EXPECT_EQ(r, c.expected) << c.position << " of " << c.min << ".." << c.max;
  }
}

TEST(NewProgressBarRectTest, BouncingBlockTurnsAtTheEnds) {
  TBarAnimation a;
  a.Offset = 10;
  EXPECT_EQ(NewProgressBarRect(TNewProgressBarStyle::npsReverse, 151, 11, 1, 0, 0, 100, 50, a),
            QRect(12, 2, 50, 7));
  // At Offset 99 the block reaches width minus inset. The call turns it round and resets Offset,
  // yet this frame is still drawn at x 99.
  a.Offset = 151 - 50 - 2;  // at the right end: back to 0, moving left
  const QRect r = NewProgressBarRect(TNewProgressBarStyle::npsReverse, 151, 11, 1, 0, 0, 100, 50, a);
  EXPECT_EQ(a.Offset, 0);
  EXPECT_FALSE(a.Forward);
  EXPECT_EQ(r, QRect(151 - 50 - 2, 2, 50, 7));
}

TEST(NewProgressBarRectTest, ContinuousBlockRunsInAndOut) {
  TBarAnimation a;
  a.Offset = 30;  // entering: from the inset to the offset
  // The block's right edge follows Offset, so its last column is 30 - 1 = 29, and its left side is
  // clamped at the inset of 2.
  EXPECT_EQ(NewProgressBarRect(TNewProgressBarStyle::npsContinuous, 151, 11, 1, 0, 0, 100, 50, a),
            QRect(QPoint(2, 2), QPoint(29, 8)));
  a.Offset = 180;  // leaving: cut at width - inset
  // At Offset 180 the block starts at 180 - 50 = 130, and its right edge is cut to 151 - 2 - 1 =
  // 148.
  EXPECT_EQ(NewProgressBarRect(TNewProgressBarStyle::npsContinuous, 151, 11, 1, 0, 0, 100, 50, a),
            QRect(QPoint(130, 2), QPoint(148, 8)));
  a.Offset = 50 + 151 - 5;  // run out: starts again at BarWidth / 10
  // Offset 196 has carried the whole block past the bar, so the call restarts it at 50 / 10 = 5.
  NewProgressBarRect(TNewProgressBarStyle::npsContinuous, 151, 11, 1, 0, 0, 100, 50, a);
  EXPECT_EQ(a.Offset, 5);
}

TEST(NewProgressBarTest, WidgetFillsItsPositionShare) {
  TNewProgressBar bar;
  bar.resize(151, 11);
  const struct {
    int position, width;
  } cases[] = {{0, 0}, {50, 74}, {100, 147}};
  for (const auto& c : cases) {
    bar.SetPosition(c.position);
    EXPECT_EQ(bar.BarRect().width(), c.width) << c.position;
  }
  // Choosing an animated style turns the status on and sets Offset to the block start of 5. Going
  // back to normal turns it off and clears the position.
  bar.SetStyle(TNewProgressBarStyle::npsContinuous);
  EXPECT_EQ(bar.ProgressStatus(), TProgressStatus::psOn);
  EXPECT_EQ(bar.Offset(), 5);
  bar.SetStyle(TNewProgressBarStyle::npsNormal);
  EXPECT_EQ(bar.ProgressStatus(), TProgressStatus::psOff);
  EXPECT_EQ(bar.Position(), 0);
}

TEST(NewProgressBarTest, DarkLookKeepsTheBarColourWhereTheLooksColoursAreTooClose) {
  TNewProgressBar bar;
  // Under the dark palette the bar takes the Highlight colour, unless that colour lies too close
  // to Window. The last check forces that case by making Highlight only 10% lighter than Window.
  EXPECT_EQ(bar.EffectiveBarColor(), QColor(0, 112, 160));  // light look: the bar's own
  SelectDarkStyle(true);
  QPalette p = DarkPalette();
  bar.setPalette(p);
  EXPECT_EQ(bar.EffectiveBarColor(), p.color(QPalette::Highlight));
  p.setColor(QPalette::Highlight, p.color(QPalette::Window).lighter(110));
  bar.setPalette(p);
  EXPECT_GE(ColorDistance(bar.EffectiveBarColor(), bar.EffectiveBackColor()), 50);
  SelectDarkStyle(false);
}

TEST(CustomProgressTest, NudgeModeStepsOnceEveryIntervalPlusOneCalls) {
  TNewProgressBar bar;
  QSignalSpy steps(&bar, &TCustomProgress::OnIncrement);
  bar.SetInterval(10);
  bar.Nudge();  // not in psNudge: nothing
  EXPECT_EQ(steps.count(), 0);
  bar.SetProgressStatus(TProgressStatus::psNudge);
  // With interval 10, ten nudges only count up. The eleventh steps once and moves Offset to 2,
  // without starting the timer.
  for (int i = 0; i < 10; ++i) bar.Nudge();
  EXPECT_EQ(steps.count(), 0);
  bar.Nudge();
  EXPECT_EQ(steps.count(), 1);
  EXPECT_EQ(bar.Offset(), 2);
  EXPECT_FALSE(bar.TimerActive());
}

TEST(CustomProgressTest, PauseFalseRunsTheTimerWhateverTheStatus) {
  TNewProgressBar bar;
  EXPECT_EQ(bar.ProgressStatus(), TProgressStatus::psOff);
  // Pause(false) starts the timer even though the status is still psOff.
  bar.Pause(false);
  EXPECT_TRUE(bar.TimerActive());
  bar.Pause(true);
  EXPECT_FALSE(bar.TimerActive());
  bar.Start();
  EXPECT_TRUE(bar.TimerActive());
  bar.Stop();
  EXPECT_FALSE(bar.TimerActive());
}

}  // namespace
}  // namespace sv
