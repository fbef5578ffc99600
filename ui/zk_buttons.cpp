/*
 * Implements a push button and a tool button that both hand their glyph and caption to
 * TButtonDraw. Each holds a guarded pointer to an SVG image list and listens to its Changed
 * signal. TZkButton lets the platform style paint the bevel and focus frame and draws its content
 * on top. TZkSpeedButton paints itself and tracks its own state from mouse events. Its group rule
 * works by broadcast: UpdateExclusive calls ButtonPressed on every TZkSpeedButton that shares the
 * parent. That sibling raises itself if it is down in the same group and takes over the sender's
 * AllowAllUp.
 */
#include "ui/zk_buttons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/svg_image_list.h"
#include "ui/widget_props.h"

namespace sv {
namespace {

QSize CaptionSize(const QWidget& button, const QString& caption) {
  // TextShowMnemonic measures the caption as it is drawn, so the & that marks a shortcut key adds
  // no width.
  return caption.isEmpty() ? QSize(0, 0) : button.fontMetrics().size(Qt::TextShowMnemonic, caption);
}

}  // namespace

// ---- TZkButton ---------------------------------------------------------------

TZkButton::TZkButton(QWidget* parent) : QPushButton(parent) {}

TZkButton::TZkButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void TZkButton::SetImages(TSvgImageList* images) {
  if (FImages == images) return;
  // Cuts every connection from the old list to this button, so changes in a list that is no longer
  // used no longer repaint it.
  if (FImages) disconnect(FImages, nullptr, this, nullptr);
  FImages = images;
  if (FImages) connect(FImages, &TSvgImageList::Changed, this, [this] { UpdateImages(); });
  UpdateImages();
}

void TZkButton::SetImageIndex(int index) {
  FImageIndex = index;
  UpdateImages();
}

void TZkButton::UpdateImages() {
  FButtonDraw.SetImages(FImages, FImageIndex);
  // The image size feeds sizeHint, so the layout must ask again.
  updateGeometry();
  update();
}

// Layout and spacing feed ButtonContentSize and therefore relayout; margin and word wrap change
// only the drawing and just repaint.
void TZkButton::SetLayout(TButtonLayout layout) { SetAndRepaint(*this, FLayout, layout, true); }

void TZkButton::SetMargin(int margin) {
  if (margin >= -1) SetAndRepaint(*this, FMargin, margin);
}

void TZkButton::SetSpacing(int spacing) { SetAndRepaint(*this, FSpacing, spacing, true); }

void TZkButton::SetWordWrap(bool value) { SetAndRepaint(*this, FWordWrap, value); }

QSize TZkButton::sizeHint() const {
  const QSize t = CaptionSize(*this, text());
  QSize content = ButtonContentSize(FButtonDraw.ImageSize(), t, FLayout, FSpacing);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  // Adds 12x4 padding around the content before the style adds its bevel; the result is never
  // smaller than 75x25.
  content += QSize(12, 4);
  QSize size = style()->sizeFromContents(QStyle::CT_PushButton, &opt, content, this);
  return size.expandedTo(QSize(75, 25));
}

void TZkButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  p.drawControl(QStyle::CE_PushButtonBevel, opt);
  // A checked button draws as pressed, with the content shifted one pixel down and right.
  const bool down = isDown() || isChecked();
  const TButtonState state = !isEnabled() ? TButtonState::bsDisabled
                             : down       ? TButtonState::bsDown
                                          : TButtonState::bsUp;
  const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
  FButtonDraw.Draw(p, palette(), content, down ? QPoint(1, 1) : QPoint(), text(), FLayout, FMargin,
                   FSpacing, state, FWordWrap);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &opt, this);
    // The focus frame is drawn last so that it lies over the glyph and caption.
    p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

// ---- TZkSpeedButton ----------------------------------------------------------

TZkSpeedButton::TZkSpeedButton(QWidget* parent) : QWidget(parent) {
  resize(23, 22);
  // Without focus, a click leaves keyboard focus on the control that had it.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void TZkSpeedButton::SetCaption(const QString& caption) { SetAndRepaint(*this, FCaption, caption, true); }

void TZkSpeedButton::SetImages(TSvgImageList* images) {
  if (FImages == images) return;
  if (FImages) disconnect(FImages, nullptr, this, nullptr);
  FImages = images;
  if (FImages) connect(FImages, &TSvgImageList::Changed, this, [this] { update(); });
  FButtonDraw.SetImages(FImages, FImageIndex);
  update();
}

void TZkSpeedButton::SetImageIndex(int index) {
  FImageIndex = index;
  FButtonDraw.SetImages(FImages, FImageIndex);
  update();
}

void TZkSpeedButton::SetGroupIndex(int index) {
  if (index == FGroupIndex) return;
  FGroupIndex = index;
  // A new group or AllowAllUp value is broadcast at once, so the siblings adopt the AllowAllUp and
  // a second down button in the group is raised.
  UpdateExclusive();
}

void TZkSpeedButton::SetAllowAllUp(bool value) {
  if (value == FAllowAllUp) return;
  FAllowAllUp = value;
  UpdateExclusive();
}

void TZkSpeedButton::SetDown(bool value) {
  // In group 0 only false is possible, so such a button never stays down.
  if (FGroupIndex == 0) value = false;
  if (value == FDown) return;
  // Without AllowAllUp, a down button is raised only by ButtonPressed, which writes FDown
  // directly.
  if (FDown && !FAllowAllUp) return;
  FDown = value;
  FState = value ? TButtonState::bsExclusive : TButtonState::bsUp;
  update();
  // FDown is set before the broadcast because ButtonPressed checks sender->FDown to raise the
  // others.
  if (value) UpdateExclusive();
}

void TZkSpeedButton::SetLayout(TButtonLayout layout) { SetAndRepaint(*this, FLayout, layout, true); }

void TZkSpeedButton::SetMargin(int margin) {
  if (margin >= -1) SetAndRepaint(*this, FMargin, margin);
}

void TZkSpeedButton::SetSpacing(int spacing) { SetAndRepaint(*this, FSpacing, spacing, true); }

void TZkSpeedButton::SetFlat(bool value) { SetAndRepaint(*this, FFlat, value); }

void TZkSpeedButton::SetTransparent(bool value) {
  // While not transparent, paintEvent fills the whole rectangle, so Qt may skip clearing the
  // background.
  if (SetAndRepaint(*this, FTransparent, value)) setAttribute(Qt::WA_OpaquePaintEvent, !value);
}

void TZkSpeedButton::Click() { emit clicked(); }

QSize TZkSpeedButton::sizeHint() const {
  const QSize content =
      ButtonContentSize(FButtonDraw.ImageSize(), CaptionSize(*this, FCaption), FLayout, FSpacing);
  // Adds 8x6 padding, with at least the constructor's 23x22.
  return (content + QSize(8, 6)).expandedTo(QSize(23, 22));
}

void TZkSpeedButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !parentWidget()) return;
  // Only direct children of the parent are visited, so buttons in another container never share a
  // group.
  for (QObject* child : parentWidget()->children()) {
    if (auto* b = qobject_cast<TZkSpeedButton*>(child)) b->ButtonPressed(FGroupIndex, this);
  }
}

void TZkSpeedButton::ButtonPressed(int group_index, TZkSpeedButton* sender) {
  if (group_index != FGroupIndex || sender == this) return;
  if (sender->FDown && FDown) {
    FDown = false;
    FState = TButtonState::bsUp;
    update();
  }
  // Every button of the group takes the sender's AllowAllUp, whether or not any button went down.
  FAllowAllUp = sender->FAllowAllUp;
}

bool TZkSpeedButton::Inside(const QPoint& p) const {
  return p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
}

void TZkSpeedButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  // A button that is already down keeps its bsExclusive look while pressed.
  if (!FDown) {
    FState = TButtonState::bsDown;
    update();
  }
  // Marks a press that began on this button; move and release events ignore drags that did not
  // start here.
  FDragging = true;
}

void TZkSpeedButton::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging) return;
  TButtonState state;
  if (Inside(event->position().toPoint()))
    state = FDown ? TButtonState::bsExclusive : TButtonState::bsDown;
  else
    state = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
  if (state != FState) {
    FState = state;
    update();
  }
}

void TZkSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!FDragging || event->button() != Qt::LeftButton) return;
  FDragging = false;
  const bool inside = Inside(event->position().toPoint());
  if (FGroupIndex == 0) {
    FState = TButtonState::bsUp;
    update();
  } else if (inside) {
    // SetDown may refuse to raise a down button without AllowAllUp; the click is still fired
    // below.
    SetDown(!FDown);
    if (FDown) update();
  } else {
    // Dragging out of a down button restores its held look.
    if (FDown) FState = TButtonState::bsExclusive;
    update();
  }
  if (inside) Click();
}

void TZkSpeedButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click counts as a press; a down button
  // also reports the double click.
  mousePressEvent(event);
  if (FDown) emit doubleClicked();
}

void TZkSpeedButton::enterEvent(QEnterEvent*) {
  FMouseInControl = true;
  if (isEnabled()) update();
}

void TZkSpeedButton::leaveEvent(QEvent*) {
  FMouseInControl = false;
  if (isEnabled()) update();
}

void TZkSpeedButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::PaletteChange)
    update();
  QWidget::changeEvent(event);
}

void TZkSpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  TButtonState state = FState;
  if (!isEnabled()) {
    state = TButtonState::bsDisabled;
  } else if (state == TButtonState::bsDisabled) {
    // A stale bsDisabled after re-enabling is recomputed from FDown.
    state = FDown && FGroupIndex != 0 ? TButtonState::bsExclusive : TButtonState::bsUp;
  }
  const bool pressed = state == TButtonState::bsDown || state == TButtonState::bsExclusive;
  const bool hot = FMouseInControl && isEnabled();
  QRect r = rect();
  if (!FTransparent) p.fillRect(r, palette().color(QPalette::Button));
  // A flat button draws its panel only when pressed or under the mouse; otherwise the background
  // shows through.
  if (!FFlat || pressed || hot) {
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = r;
    if (pressed) opt.state |= QStyle::State_Sunken | QStyle::State_On;
    else opt.state |= QStyle::State_Raised;
    if (hot) opt.state |= QStyle::State_MouseOver;
    style()->drawPrimitive(FFlat ? QStyle::PE_PanelButtonTool : QStyle::PE_PanelButtonCommand, &opt,
                           &p, this);
  }
  // The held look is drawn two pixels inside the edge: a translucent highlight (alpha 70) and a
  // Light-coloured dot pattern. A flat button under the mouse shows only its panel.
  if (state == TButtonState::bsExclusive && !(FFlat && hot)) {
    // The checkered face of a button that stays down, tinted so that it
    // shows in both looks.
    QColor tint = palette().color(QPalette::Highlight);
    tint.setAlpha(70);
    p.fillRect(r.adjusted(2, 2, -2, -2), tint);
    p.fillRect(r.adjusted(2, 2, -2, -2), QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));
  }
  // The content goes one pixel inside the border and shifts one more pixel when pressed, as
  // TZkButton's does.
  r.adjust(1, 1, -1, -1);
  FButtonDraw.Draw(p, palette(), r, pressed ? QPoint(1, 1) : QPoint(), FCaption, FLayout, FMargin,
                   FSpacing, state);
}

}  // namespace sv
