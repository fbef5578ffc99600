// The suite's progress controls.
//
// TCustomProgress: a timer-driven activity indicator, slanted stripes that
// move while work of unknown length goes on.
// TNewProgressBar: the bar of the progress and status windows: a normal bar
// between Min and Max (npsNormal), or a block that bounces to and fro
// (npsReverse) or runs through (npsContinuous). Its colours follow the
// active look (ui/style_utils.h).
//
// Status: psOn animates on a timer of Interval ms, psOff stands still,
// psNudge advances one step every Interval + 1 calls of Nudge. The geometry
// of the bar is the plain function NewProgressBarRect.
#pragma once

#include <QColor>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace sv {

enum class TProgressStatus { psOn, psOff, psNudge };
enum class TNewProgressBarStyle { npsNormal, npsReverse, npsContinuous };

// The animation state of a bar that NewProgressBarRect moves on.
struct TBarAnimation {
  int Offset = 0;       // pixels
  bool Forward = true;  // npsReverse: the block moves right
};

// The filled rectangle of a TNewProgressBar of width x height, and the
// animation wrapped where it runs out. The bar lies inside a 1-pixel frame
// and `border` more pixels (less on a bar lower than that needs: height / 2
// - 1). npsNormal: from the inset to inset + (position - min) of (width -
// 2 inset) scaled by max - min; nothing when min = max. npsReverse: a block
// of bar_width that bounces between the ends. npsContinuous: a block that
// runs in from the left and out at the right. An empty rectangle: nothing
// to fill.
QRect NewProgressBarRect(TNewProgressBarStyle style, int width, int height, int border, int position,
                         int min, int max, int bar_width, TBarAnimation& animation);

class TCustomProgress : public QWidget {
  Q_OBJECT

 public:
  explicit TCustomProgress(QWidget* parent = nullptr);

  TProgressStatus ProgressStatus() const { return FProgressStatus; }
  void SetProgressStatus(TProgressStatus status);
  void Start() { SetProgressStatus(TProgressStatus::psOn); }
  void Stop() { SetProgressStatus(TProgressStatus::psOff); }
  // Stops the timer while paused, runs it otherwise (whatever the status).
  void Pause(bool paused);
  // In psNudge: every Interval + 1 calls one animation step.
  void Nudge();
  // One animation step: the offset grows by Increment, OnIncrement, repaint.
  void AdvanceProgress();

  int Interval() const { return FProgressInterval; }
  void SetInterval(int ms);
  int Increment() const { return FIncr; }
  void SetIncrement(int pixels) { FIncr = pixels; }
  int Offset() const { return FProgressCurrent; }
  bool TimerActive() const { return FProgressTimer.isActive(); }

  QSize sizeHint() const override { return QSize(150, 14); }

 signals:
  void OnIncrement();

 protected:
  void paintEvent(QPaintEvent* event) override;

  TProgressStatus FProgressStatus = TProgressStatus::psOff;
  QTimer FProgressTimer;
  QColor FProgressForeColor{0, 0, 255};
  QColor FProgressBackColor{255, 0, 0};
  int FProgressInterval = 10;
  int FProgressCurrent = 0;
  int FIncr = 2;
  int NudgeCounter = 0;
};

class TNewProgressBar : public TCustomProgress {
  Q_OBJECT

 public:
  explicit TNewProgressBar(QWidget* parent = nullptr);

  QColor BarColor() const { return FProgressForeColor; }
  void SetBarColor(const QColor& c);
  QColor BackColor() const { return FProgressBackColor; }
  void SetBackColor(const QColor& c);
  int BarWidth() const { return FBarWidth; }
  void SetBarWidth(int w);
  int Border() const { return FBorder; }
  void SetBorder(int b);
  int Position() const { return FPos; }
  void SetPosition(int p);
  int Min() const { return FMin; }
  void SetMin(int v);
  int Max() const { return FMax; }
  void SetMax(int v);
  bool Flat() const { return FFlat; }
  void SetFlat(bool v);
  bool Transparent() const { return FTrans; }
  void SetTransparent(bool v);
  TNewProgressBarStyle Style() const { return FStyle; }
  // Runs Reset when the style changes.
  void SetStyle(TNewProgressBarStyle style);
  // npsNormal: position 0 and psOff; the animated styles: psOn from the left
  // (npsReverse) or from BarWidth / 10 (npsContinuous).
  void Reset();

  // The rectangle the bar fills now (for tests and screenshots).
  QRect BarRect() const;
  // The colours used now: under the dark look the palette's, with the
  // bar colour kept where the two would be too close.
  QColor EffectiveBackColor() const;
  QColor EffectiveBarColor() const;

  QSize sizeHint() const override { return QSize(151, 11); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int FBarWidth = 50;
  int FBorder = 1;
  int FPos = 0, FMin = 0, FMax = 100;
  bool FFlat = true;
  bool FTrans = true;
  TNewProgressBarStyle FStyle = TNewProgressBarStyle::npsNormal;
  bool FBackColorSet = false;
  mutable TBarAnimation FAnimation;
};

}  // namespace sv
