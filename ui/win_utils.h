// Helpers every form uses: placing a window at a point (usually next to the
// button that opened it) while keeping it inside the work area of a visible
// screen, screen positions of controls, measuring and shortening texts,
// scaling by the screen's dpi, and tab stops for read-only texts.
//
// The geometry rules are plain functions on numbers (FitIntoWorkArea,
// ShortenText with a measuring callback, MulDiv, CountLines,
// FindFilterIndex) so they are tested without windows; the QWidget
// overloads apply them. Qt positions are device-independent pixels, so the
// margins of a form are those of a 96-dpi screen whatever the scale factor.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

class QFont;
class QScreen;
#include <QStringList>
class QWidget;

namespace sv {

// a * b / c rounded half away from zero in 64 bits; -1 when c is 0.
int MulDiv(int a, int b, int c);

// Moves (left, top) so that a window of width x height lies inside
// `work_area` with margins of scaled 20 pixels (30 at the bottom), in this
// order: past the right edge -> right - width - 20; left of the left edge ->
// left + 20; past the bottom -> bottom - height - 30; above the top -> top +
// 20. A window larger than the area ends at the left or top margin.
// `dpi` scales the margins from 96.
void FitIntoWorkArea(const QRect& work_area, int dpi, int& left, int& top, int height, int width);

// The index of the rectangle that holds `point`, else of the nearest one;
// -1 for none.
int NearestRectIndex(const QVector<QRect>& rects, const QPoint& point);
// The screen a window at `point` belongs to: the one that contains it, else
// the nearest one (a position stored on a monitor that is gone).
QScreen* ScreenNearest(const QPoint& point);
// FitIntoWorkArea on the available area of the screen nearest to the form's
// top-left corner, then moves the form there.
void KeepFormOnScreen(QWidget& form);

// The placement points of SetFormPosition that do not place at a point.
inline const QPoint kCenterOnScreen(-1, 0);
inline const QPoint kCenterOnMainForm(-1, -1);
// Places the form's top-left corner at `point` (a negative x or y keeps the
// current left or top; with `above` the form's bottom edge goes to the
// point) and keeps it on screen. kCenterOnScreen centres it on its screen,
// kCenterOnMainForm on its parent window (on the screen without one).
void SetFormPosition(QWidget& form, QPoint point, bool above = false);

// Screen positions of a control's corners (plus an offset).
QPoint ControlTopLeft(const QWidget& control);
QPoint ControlBottomLeft(const QWidget& control);
QPoint ControlTopRight(const QWidget& control);
QPoint ControlBottomRight(const QWidget& control);
QPoint ControlBottomLeftOffset(const QWidget& control, QPoint offset);
QPoint ControlTopRightOffset(const QWidget& control, QPoint offset);
QPoint GetCursorPosition();

// Client width := the button's right edge + margin (and the height its
// bottom edge + margin).
void FitClientToButton(QWidget& form, const QWidget& button, int margin);
void FitClientWidthToButton(QWidget& form, const QWidget& button, int margin);

// Text measuring in a font; lines are separated by CR LF (or LF).
int GetTextWidth(const QString& text, const QFont& font);
int GetMultiLineTextWidth(const QString& text, const QFont& font);
int GetStringsWidth(const QStringList& strings, const QFont& font);
// 1 + the number of line breaks (a break at the very end counts).
int CountLines(std::string_view text);
QSize GetTextExtent(const QString& text, const QFont& font);

// A text that fits `width` as measured by `measure`: texts of at most 3
// characters unchanged; the first 3 characters + "..." when even that is at
// least `width` wide; the text when it fits; else characters are dropped at
// the end until text + "..." fits.
QString ShortenText(const QString& text, int width, const std::function<int(const QString&)>& measure);
QString ShortenText(const QString& text, const QFont& font, int width);

// The pixel value n of a 96-dpi design on the widget's screen (Qt already
// scales device-independent pixels, so this is the logical dpi's share).
int ScaleToFormDpi(int n, const QWidget& form);
int ScaleFromDpi(int n, int from_dpi, const QWidget& form);

// Every label and read-only line or text edit below `parent` takes part in
// the Tab order exactly when `value` (a screen reader is active).
void SetReadOnlyTabStops(QWidget& parent, bool value);

// The 1-based number of the first 'description|mask' pair of a file-dialog
// filter whose mask holds `text` (ignoring case); the number of pairs when
// none does; 1 for an empty filter.
int FindFilterIndex(std::string_view filter, std::string_view text);

}  // namespace sv
