/*
 * Positions a glyph and a caption inside a button and paints them. ButtonLayout is pure geometry:
 * it centres both on the cross axis, resolves margin and spacing along the layout axis, places the
 * glyph, then places the caption relative to the glyph. TButtonDraw::Draw measures the caption
 * with the painter's font, gets the positions from ButtonLayout in painter coordinates and paints
 * the icon and then the text; ButtonContentSize gives the room both need for sizing.
 */
#include "ui/button_draw.h"

#include <QPainter>
#include <QPalette>

#include "ui/svg_image_list.h"

namespace sv {

TButtonGeometry ButtonLayout(QSize client, QSize glyph, QSize text, TButtonLayout layout,
                             int margin, int spacing, QPoint offset, bool right_to_left) {
  // Mirroring swaps only left and right; top and bottom stay.
  if (right_to_left) {
    if (layout == TButtonLayout::blGlyphLeft)
      layout = TButtonLayout::blGlyphRight;
    else if (layout == TButtonLayout::blGlyphRight)
      layout = TButtonLayout::blGlyphLeft;
  }
  QPoint g, t;
  const bool horizontal =
      layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight;
  if (horizontal) {
    // The half is rounded up: client height 20 and glyph height 15 give (20 - 15 + 1) / 2 = 3.
    g.setY((client.height() - glyph.height() + 1) / 2);
    t.setY((client.height() - text.height() + 1) / 2);
  } else {
    g.setX((client.width() - glyph.width() + 1) / 2);
    t.setX((client.width() - text.width() + 1) / 2);
  }
  if (text.width() == 0 || glyph.width() == 0) spacing = 0;
  // Sizes along the layout axis.
  const int c = horizontal ? client.width() : client.height();
  const int gs = horizontal ? glyph.width() : glyph.height();
  const int ts = horizontal ? text.width() : text.height();
  if (margin == -1) {
    if (spacing < 0) {
      // Automatic margin with negative spacing splits the free room in three: client 100, glyph 16
      // and text 40 give margin = spacing = 14.
      margin = (c - (gs + ts)) / 3;
      spacing = margin;
    } else {
      // Fixed spacing centres the block: client 100, glyph 16, spacing 4 and text 40 give margin
      // (100 - 60 + 1) / 2 = 20.
      margin = (c - (gs + spacing + ts) + 1) / 2;
    }
  } else if (spacing < 0) {
    // Fixed margin with automatic spacing centres the caption in the room after the glyph: client
    // 100, margin 4, glyph 16 and text 40 give spacing 20.
    spacing = ((c - (margin + gs)) - ts) / 2;
  }
  switch (layout) {
    case TButtonLayout::blGlyphLeft:
      g.setX(margin);
      // The caption is placed from the glyph's x, so without a glyph (width 0, spacing 0) it
      // starts at the margin.
      t.setX(g.x() + glyph.width() + spacing);
      break;
    case TButtonLayout::blGlyphRight:
      g.setX(client.width() - margin - glyph.width());
      // Laid out from the right edge, the caption ends `spacing` before the glyph.
      t.setX(g.x() - spacing - text.width());
      break;
    case TButtonLayout::blGlyphTop:
      g.setY(margin);
      t.setY(g.y() + glyph.height() + spacing);
      break;
    case TButtonLayout::blGlyphBottom:
      g.setY(client.height() - margin - glyph.height());
      t.setY(g.y() - spacing - text.height());
      break;
  }
  TButtonGeometry result;
  // Both points get the same offset, so a pressed button shifts its whole content.
  result.GlyphPos = g + offset;
  result.TextBounds = QRect(t + offset, text);
  return result;
}

QSize ButtonContentSize(QSize glyph, QSize text, TButtonLayout layout, int spacing) {
  if (glyph.width() == 0 || text.width() == 0) spacing = 0;
  spacing = std::max(spacing, 0);
  if (layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight)
    return QSize(glyph.width() + spacing + text.width(), std::max(glyph.height(), text.height()));
  return QSize(std::max(glyph.width(), text.width()), glyph.height() + spacing + text.height());
}

QSize TButtonDraw::ImageSize() const {
  // A missing list or an index out of range gives (0, 0), and Draw then skips the icon.
  if (!FImages || FImageIndex < 0 || FImageIndex >= FImages->Count()) return QSize(0, 0);
  return FImages->Size();
}

QRect TButtonDraw::Draw(QPainter& painter, const QPalette& palette, const QRect& client,
                        QPoint offset, const QString& caption, TButtonLayout layout, int margin,
                        int spacing, TButtonState state, bool word_wrap) const {
  const QSize glyph = ImageSize();
  const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | (word_wrap ? Qt::TextWordWrap : 0);
  QSize text(0, 0);
  if (!caption.isEmpty())
    text = painter.fontMetrics().boundingRect(QRect(0, 0, client.width(), 0), flags, caption).size();
  const TButtonGeometry geo =
      ButtonLayout(client.size(), glyph, text, layout, margin, spacing,
                   offset + client.topLeft(), painter.layoutDirection() == Qt::RightToLeft);
  if (glyph.width() > 0) {
    // FImages is non-null here: ImageSize returns a width above 0 only with a list and a valid
    // index.
    const QIcon icon = FImages->Icon(FImageIndex);
    icon.paint(&painter, QRect(geo.GlyphPos, glyph), Qt::AlignCenter,
               state == TButtonState::bsDisabled ? QIcon::Disabled : QIcon::Normal);
  }
  if (!caption.isEmpty()) {
    // save/restore keeps the pen change from staying on the caller's painter.
    painter.save();
    painter.setPen(palette.color(
        state == TButtonState::bsDisabled ? QPalette::Disabled : QPalette::Active,
        QPalette::ButtonText));
    painter.drawText(geo.TextBounds, flags, caption);
    painter.restore();
  }
  // For an empty caption this is a rectangle of size (0, 0) at the computed caption position.
  return geo.TextBounds;
}

}  // namespace sv
