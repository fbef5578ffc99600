// The suite's image buttons. Both take their glyph from an SVG image list
// (Images, ImageIndex), so the glyph follows the icon style and stays sharp
// at every scale, and lay out glyph and caption with TButtonDraw.
//
// TZkButton: a focusable push button.
// TZkSpeedButton: a tool button that takes no focus and can stay pressed
// in a group: buttons of one parent with the same GroupIndex (not 0) are
// exclusive, at most one is Down; without AllowAllUp the down button of a
// group cannot be raised by a click or by SetDown(false), only by pressing
// another button of the group. A button with GroupIndex 0 never stays down.
// A press that is dragged out and released outside fires no click.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "ui/button_draw.h"
#include "ui/svg_image_list.h"

namespace sv {

class TZkButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TZkButton(QWidget* parent = nullptr);
  TZkButton(const QString& caption, QWidget* parent = nullptr);

  TSvgImageList* Images() const { return FImages; }
  void SetImages(TSvgImageList* images);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout layout);
  int Margin() const { return FMargin; }
  // Values below -1 are ignored; -1 centres glyph and caption.
  void SetMargin(int margin);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int spacing);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void UpdateImages();

  QPointer<TSvgImageList> FImages;
  int FImageIndex = -1;
  TButtonDraw FButtonDraw;
  TButtonLayout FLayout = TButtonLayout::blGlyphTop;
  int FMargin = -1;
  int FSpacing = 4;
  bool FWordWrap = false;
};

class TZkSpeedButton : public QWidget {
  Q_OBJECT

 public:
  explicit TZkSpeedButton(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption);
  TSvgImageList* Images() const { return FImages; }
  void SetImages(TSvgImageList* images);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int index);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool value);
  bool Down() const { return FDown; }
  // Without a group always false; ignored when unchanged or when the button
  // is down and AllowAllUp is false. A button going down raises the down
  // button of its group.
  void SetDown(bool value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout layout);
  int Margin() const { return FMargin; }
  void SetMargin(int margin);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int spacing);
  bool Flat() const { return FFlat; }
  void SetFlat(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  TButtonState State() const { return FState; }

  // Fires OnClick as a release inside does.
  void Click();

  QSize sizeHint() const override;

 signals:
  void clicked();
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Tells the buttons of the same parent that this one went down (or that
  // its group or AllowAllUp changed).
  void UpdateExclusive();
  // A button of the group `group_index` went down (or changed): a down
  // button of the same group other than the sender goes up; all take over
  // the sender's AllowAllUp.
  void ButtonPressed(int group_index, TZkSpeedButton* sender);
  bool Inside(const QPoint& p) const;

  QString FCaption;
  int FGroupIndex = 0;
  bool FDown = false;
  bool FDragging = false;
  bool FAllowAllUp = false;
  TButtonLayout FLayout = TButtonLayout::blGlyphTop;
  int FSpacing = 4;
  bool FTransparent = true;
  int FMargin = -1;
  bool FFlat = false;
  bool FMouseInControl = false;
  QPointer<TSvgImageList> FImages;
  int FImageIndex = -1;
  TButtonDraw FButtonDraw;
  TButtonState FState = TButtonState::bsUp;
};

}  // namespace sv
