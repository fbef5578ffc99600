// TButtonDraw lays out and draws the glyph and caption of the suite's image
// buttons (TZkButton, TZkSpeedButton). The layout is a plain computation
// (ButtonLayout) so it is tested without a widget.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QPalette;

namespace sv {

class TSvgImageList;

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum class TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

struct TButtonGeometry {
  QPoint GlyphPos;
  QRect TextBounds;
};

// Where glyph and caption go in a client of size `client`, for a glyph of
// size `glyph` ((0, 0) without one) and a caption of size `text` ((0, 0)
// when empty):
// - a glyph left or right is centred vertically, one at the top or bottom
//   horizontally, and the caption likewise ((C - G + 1) / 2);
// - without caption or glyph the spacing is 0;
// - margin -1 centres glyph and caption as a block with the spacing (a
//   negative spacing spreads them: margin and spacing are the third of the
//   free room); margin >= 0 with a negative spacing centres the caption in
//   the room after the glyph;
// - `right_to_left` swaps left and right.
// Both positions are moved by `offset` (a pressed button's (1, 1)).
TButtonGeometry ButtonLayout(QSize client, QSize glyph, QSize text, TButtonLayout layout,
                             int margin, int spacing, QPoint offset = QPoint(),
                             bool right_to_left = false);

// The room glyph and caption need together: side by side for a glyph left
// or right, stacked otherwise, `spacing` apart when both are there.
QSize ButtonContentSize(QSize glyph, QSize text, TButtonLayout layout, int spacing);

class TButtonDraw {
 public:
  void SetImages(const TSvgImageList* images, int image_index) {
    FImages = images;
    FImageIndex = image_index;
  }
  // Draws glyph and caption into `client` by ButtonLayout; the glyph faded
  // and the caption in the disabled text colour for bsDisabled. Returns the
  // caption's bounds.
  QRect Draw(QPainter& painter, const QPalette& palette, const QRect& client, QPoint offset,
             const QString& caption, TButtonLayout layout, int margin, int spacing,
             TButtonState state, bool word_wrap = false) const;
  // The glyph size of the image list, (0, 0) without one.
  QSize ImageSize() const;

 private:
  const TSvgImageList* FImages = nullptr;
  int FImageIndex = -1;
};

}  // namespace sv
