/*
 * Draws the suite's two progress controls with QPainter. TCustomProgress owns the status and the
 * timer, or the Nudge calls, that drive AdvanceProgress, and AdvanceProgress only ever adds to the
 * counter FProgressCurrent. TNewProgressBar::BarRect copies that counter into FAnimation.Offset,
 * lets the plain function NewProgressBarRect wrap it, and writes it back. The wrapping therefore
 * happens at paint time.
 */
#include "ui/progress_bars.h"

#include <QPainter>
#include <QPolygon>

#include "ui/style_utils.h"
#include "ui/widget_props.h"
#include "ui/win_utils.h"

namespace sv {

QRect NewProgressBarRect(TNewProgressBarStyle style, int width, int height, int border, int position,
                         int min, int max, int bar_width, TBarAnimation& animation) {
  // The inset is the frame pixel plus the border, cut down on low bars so that top stays above
  // bottom. For example, height 3 with border 1 gives a = 2, which is more than 3 / 2 = 1, so a
  // becomes 0.
  int a = 1 + border;
  if (height / 2 < a) a = height / 2 - 1;
  const int top = a, bottom = height - a;
  switch (style) {
    case TNewProgressBarStyle::npsNormal: {
      // Example: width 154 and border 1 give a = 2. Position 40 of 0..100 gives fill = 40 * 150 /
      // 100 = 60, so the rect spans x 2..61. QRect(QPoint, QPoint) includes both corners, hence
      // the - 1.
      const int fill = MulDiv(position - min, width - 2 * a, max - min);
      // A position at or below min, or an empty range, leaves the bar empty.
      if (max == min || fill <= 0) return QRect();
      return QRect(QPoint(a, top), QPoint(a + fill - 1, bottom - 1));
    }
    case TNewProgressBarStyle::npsReverse: {
      // With width 151 and bar_width 50 the block turns when the offset reaches 99. The offset
      // restarts at 0 and the direction flips, so the next pass is measured from the other end.
      if (animation.Offset >= width - bar_width - 2) {
        animation.Offset = 0;
        animation.Forward = !animation.Forward;
      }
      const int left =
          animation.Forward ? a + animation.Offset : width - bar_width - a - animation.Offset;
      return QRect(left, top, bar_width, bottom - top);
    }
    case TNewProgressBarStyle::npsContinuous: {
      // Example with width 151, bar_width 50 and a = 2: the offset wraps at 196 back to 5. Offset
      // 5 gives left -45, raised to 2, and right 5, so x runs 2..4. Offset 190 gives left 140 and
      // right clipped to 149.
      if (animation.Offset >= bar_width + width - bar_width / 10) animation.Offset = bar_width / 10;
      int left = animation.Offset - bar_width;
      if (left < 2) left = a;
      const int right = std::min(animation.Offset, width - a);
      if (right <= left) return QRect();
      return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
  }
  // Reached only for a value outside the three enumerators.
  return QRect();
}

// ---- TCustomProgress -----------------------------------------------------------

TCustomProgress::TCustomProgress(QWidget* parent) : QWidget(parent) {
  resize(150, 14);
  FProgressTimer.setInterval(FProgressInterval);
  connect(&FProgressTimer, &QTimer::timeout, this, [this] { AdvanceProgress(); });
}

void TCustomProgress::SetProgressStatus(TProgressStatus status) {
  // Setting the same status again returns here, so it neither restarts the timer nor resets
  // NudgeCounter.
  if (status == FProgressStatus) return;
  FProgressStatus = status;
  // Only psOn runs the timer; psNudge leaves the steps to Nudge.
  if (status == TProgressStatus::psOn)
    FProgressTimer.start();
  else
    FProgressTimer.stop();
  if (status == TProgressStatus::psNudge) NudgeCounter = 0;
  update();
}

// FProgressStatus is left as it is. After Pause(false) in psOff the timer runs, and setting psOff
// again returns early without stopping it.
void TCustomProgress::Pause(bool paused) {
  if (paused)
    FProgressTimer.stop();
  else
    FProgressTimer.start();
}

void TCustomProgress::Nudge() {
  if (FProgressStatus != TProgressStatus::psNudge) return;
  // The counter is pre-incremented, so with Interval 10 the 11th call takes a step and the count
  // restarts at 0.
  if (++NudgeCounter > FProgressInterval) {
    AdvanceProgress();
    NudgeCounter = 0;
  }
}

void TCustomProgress::AdvanceProgress() {
  // The counter only grows here. It is wrapped where it is drawn: in paintEvent below, or in
  // NewProgressBarRect through BarRect.
  FProgressCurrent += FIncr;
  emit OnIncrement();
  update();
}

void TCustomProgress::SetInterval(int ms) {
  if (ms == FProgressInterval) return;
  FProgressInterval = ms;
  FProgressTimer.setInterval(ms);
}

void TCustomProgress::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int h = height();
  // One period of the stripes is 2 * height pixels; height 14, for example, keeps the offset in
  // 0..27. The wrap is done in the paint handler and changes the widget's state.
  if (FProgressCurrent >= 2 * h) FProgressCurrent = 0;
  p.fillRect(rect(), FProgressBackColor);
  p.setBrush(FProgressForeColor);
  p.setPen(FProgressForeColor);
  // Each quad is a band h wide that slants down to the left, and the bands repeat every 2h. x runs
  // past the width so that the rightmost band, which reaches back 2h from s, still covers the
  // right edge.
  for (int x = 0; x <= width() + h; x += 2 * h) {
    const int s = x + FProgressCurrent;
    p.drawPolygon(QPolygon({QPoint(s - h, 1), QPoint(s, 1), QPoint(s - h, h - 1),
                            QPoint(s - 2 * h, h - 1)}));
  }
}

// ---- TNewProgressBar -----------------------------------------------------------

TNewProgressBar::TNewProgressBar(QWidget* parent) : TCustomProgress(parent) {
  resize(151, 11);
  FProgressForeColor = QColor(0, 112, 160);
  FProgressBackColor = palette().color(QPalette::Button);
  // The default style is npsNormal, so this sets position 0. The status is already psOff, so only
  // a repaint follows.
  Reset();
}

void TNewProgressBar::SetBarColor(const QColor& c) {
  FProgressForeColor = c;
  update();
}

void TNewProgressBar::SetBackColor(const QColor& c) {
  FProgressBackColor = c;
  // Marks the colour as chosen, so a transparent bar in the light look keeps it instead of the
  // palette's Button colour.
  FBackColorSet = true;
  update();
}

void TNewProgressBar::SetBarWidth(int w) { SetAndRepaint(*this, FBarWidth, w); }
void TNewProgressBar::SetBorder(int b) { SetAndRepaint(*this, FBorder, b); }
void TNewProgressBar::SetPosition(int p) { SetAndRepaint(*this, FPos, p); }
void TNewProgressBar::SetMin(int v) { SetAndRepaint(*this, FMin, v); }
void TNewProgressBar::SetMax(int v) { SetAndRepaint(*this, FMax, v); }
void TNewProgressBar::SetFlat(bool v) { SetAndRepaint(*this, FFlat, v); }
void TNewProgressBar::SetTransparent(bool v) { SetAndRepaint(*this, FTrans, v); }

void TNewProgressBar::SetStyle(TNewProgressBarStyle style) {
  // Only a real change resets, so setting the current style again keeps the animation running.
  if (style == FStyle) return;
  FStyle = style;
  Reset();
}

void TNewProgressBar::Reset() {
  if (FStyle == TNewProgressBarStyle::npsNormal) {
    FPos = 0;
    SetProgressStatus(TProgressStatus::psOff);
  } else {
    SetProgressStatus(TProgressStatus::psOn);
    FAnimation.Forward = true;
    // The start values match NewProgressBarRect's wrap targets: 0 for the bounce and bar_width /
    // 10 for the run-through. Only FProgressCurrent needs setting, because BarRect copies it into
    // FAnimation.
    FProgressCurrent = FStyle == TNewProgressBarStyle::npsReverse ? 0 : FBarWidth / 10;
  }
  update();
}

QRect TNewProgressBar::BarRect() const {
  // Although const, this changes state. The wrapped offset goes back into the counter, and Forward
  // stays in the mutable FAnimation, so the next AdvanceProgress continues from the wrapped value.
  FAnimation.Offset = FProgressCurrent;
  const QRect r = NewProgressBarRect(FStyle, width(), height(), FBorder, FPos, FMin, FMax,
                                     FBarWidth, FAnimation);
  const_cast<TNewProgressBar*>(this)->FProgressCurrent = FAnimation.Offset;
  return r;
}

QColor TNewProgressBar::EffectiveBackColor() const {
  if (!IsDarkStyleActive()) {
    if (FTrans && !FBackColorSet) return palette().color(QPalette::Button);
    return FProgressBackColor;
  }
  // The dark look ignores both set colours: it uses Window when transparent and Base otherwise.
  return FTrans ? palette().color(QPalette::Window) : palette().color(QPalette::Base);
}

QColor TNewProgressBar::EffectiveBarColor() const {
  if (!IsDarkStyleActive()) return FProgressForeColor;
  // The look's own bar colour, unless it would vanish in the background.
  const QColor bar = palette().color(QPalette::Highlight);
  // When ColorDistance to the background is under 50, the bar's own colour lightened to 160 % is
  // used instead.
  if (ColorDistance(EffectiveBackColor(), bar) < 50) return FProgressForeColor.lighter(160);
  return bar;
}

void TNewProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The frame must stand out from the dark look's background as well.
  p.setPen(IsDarkStyleActive() ? palette().color(QPalette::Light).lighter(130)
                               : palette().color(QPalette::Dark));
  p.setBrush(EffectiveBackColor());
  // The rect is shrunk by one pixel on the right and bottom so that the 1-pixel pen of drawRect
  // stays inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // A bar that is not flat redraws the right and bottom frame lines in the Light colour.
  if (!FFlat) {
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(width() - 1, height() - 1, 0, height() - 1);
  }
  const QRect bar = BarRect();
  // The bar is filled last, over the inset background.
  if (!bar.isEmpty()) p.fillRect(bar, EffectiveBarColor());
}

}  // namespace sv
