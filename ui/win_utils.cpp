/*
 * Places top-level windows and measures text. A placement request goes from SetFormPosition to
 * MoveInsideScreen. That picks a screen with ScreenNearest, which uses NearestRectIndex when the
 * point lies on no screen, clamps the position with FitIntoWorkArea and then moves the window. The
 * text helpers turn CR LF into LF, split on LF, and take the widest line as measured by
 * QFontMetrics. ShortenText accepts any measuring function, so its truncation rule does not depend
 * on a font. MulDiv does the rounding for every dpi conversion.
 */
#include "ui/win_utils.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include "foundation/string_utils.h"

namespace sv {

int MulDiv(int a, int b, int c) {
  // A zero divisor gives -1 instead of dividing by zero; ScaleFromDpi with from_dpi 0 therefore
  // returns -1.
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;
  const int64_t half = std::abs(static_cast<int64_t>(c)) / 2;
  const bool negative = (p < 0) != (c < 0);
  // Rounds half away from zero on magnitudes and then reapplies the sign: MulDiv(5, 1, 2) = (5 +
  // 1) / 2 = 3, and MulDiv(-5, 1, 2) = -3.
  const int64_t q = (std::abs(p) + half) / std::abs(static_cast<int64_t>(c));
  return static_cast<int>(negative ? -q : q);
}

void FitIntoWorkArea(const QRect& work_area, int dpi, int& left, int& top, int height, int width) {
  // The edges are exclusive (left + width), unlike QRect::right(). Example: area 0..1920, width
  // 400, left 1700, dpi 96 gives 2100 > 1920, so left = 1920 - 400 - 20 = 1500.
  const int right = work_area.left() + work_area.width();
  const int bottom = work_area.top() + work_area.height();
  if (left + width > right) left = right - width - MulDiv(20, dpi, 96);
  if (left < work_area.left()) left = work_area.left() + MulDiv(20, dpi, 96);
  if (top + height > bottom) top = bottom - height - MulDiv(30, dpi, 96);
  if (top < work_area.top()) top = work_area.top() + MulDiv(20, dpi, 96);
}

int NearestRectIndex(const QVector<QRect>& rects, const QPoint& point) {
  // A containing rectangle wins outright, even over one listed earlier that is closer to its edge.
  for (int i = 0; i < rects.size(); ++i)
    if (rects[i].contains(point)) return i;
  int best = -1;
  int64_t best_distance = std::numeric_limits<int64_t>::max();
  for (int i = 0; i < rects.size(); ++i) {
    const QRect& g = rects[i];
    // The distance to the rectangle's nearest edge is 0 inside its span. Example: rect
    // (0,0,100,100) with right() 99 and point (150,50) gives dx 51, dy 0 and a squared distance of
    // 2601.
    const int dx = point.x() < g.left() ? g.left() - point.x() : std::max(0, point.x() - g.right());
    const int dy = point.y() < g.top() ? g.top() - point.y() : std::max(0, point.y() - g.bottom());
    const int64_t d = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
    // A strict less-than keeps the first of two equally near rectangles.
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

QScreen* ScreenNearest(const QPoint& point) {
  if (QScreen* s = QGuiApplication::screenAt(point)) return s;
  const QList<QScreen*> screens = QGuiApplication::screens();
  QVector<QRect> areas;
  for (QScreen* s : screens) areas.push_back(s->geometry());
  const int i = NearestRectIndex(areas, point);
  // -1 comes only when there are no screens, and then the primary screen is returned, which may
  // itself be null.
  return i < 0 ? QGuiApplication::primaryScreen() : screens[i];
}

namespace {

// A top-level window's frame size; a window not shown yet has none, so its
// size is taken.
QSize FrameSize(const QWidget& form) {
  const QRect frame = form.frameGeometry();
  // A shown window's frame includes its title bar and borders, so it is used for fitting only
  // while visible and valid.
  return frame.isValid() && form.isVisible() ? frame.size() : form.size();
}

void MoveInsideScreen(QWidget& form, int left, int top) {
  QScreen* screen = ScreenNearest(QPoint(left, top));
  if (screen) {
    const QSize size = FrameSize(form);
    // The margins are fixed at 96 dpi because Qt positions are already device-independent.
    FitIntoWorkArea(screen->availableGeometry(), 96, left, top, size.height(), size.width());
  }
  form.move(left, top);
}

}  // namespace

void KeepFormOnScreen(QWidget& form) { MoveInsideScreen(form, form.x(), form.y()); }

void SetFormPosition(QWidget& form, QPoint point, bool above) {
  // The centre markers have a negative x, so they must be tested before the keep-current-left rule
  // below.
  if (point == kCenterOnScreen || point == kCenterOnMainForm) {
    QWidget* owner = point == kCenterOnMainForm ? form.parentWidget() : nullptr;
    if (owner) owner = owner->window();
    QRect area;
    if (owner) {
      area = owner->frameGeometry();
    } else {
      QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
      if (!screen) return;
      area = screen->availableGeometry();
    }
    const QSize size = FrameSize(form);
    // Centres the frame in the area, e.g. a 1920x1080 area and a 400x300 form give (760, 390), and
    // then clamps the result to the screen.
    MoveInsideScreen(form, area.left() + (area.width() - size.width()) / 2,
                     area.top() + (area.height() - size.height()) / 2);
    return;
  }
  int left = point.x() < 0 ? form.x() : point.x();
  int top = point.y() < 0 ? form.y() : point.y();
  // With `above`, the point becomes the bottom edge, so the form opens above the control it
  // belongs to.
  if (above) top -= FrameSize(form).height();
  MoveInsideScreen(form, left, top);
}

QPoint ControlTopLeft(const QWidget& control) { return control.mapToGlobal(QPoint(0, 0)); }
QPoint ControlBottomLeft(const QWidget& control) {
  return control.mapToGlobal(QPoint(0, control.height()));
}
QPoint ControlTopRight(const QWidget& control) {
  return control.mapToGlobal(QPoint(control.width(), 0));
}
QPoint ControlBottomRight(const QWidget& control) {
  return control.mapToGlobal(QPoint(control.width(), control.height()));
}
QPoint ControlBottomLeftOffset(const QWidget& control, QPoint offset) {
  return ControlBottomLeft(control) + offset;
}
QPoint ControlTopRightOffset(const QWidget& control, QPoint offset) {
  return ControlTopRight(control) + offset;
}
QPoint GetCursorPosition() { return QCursor::pos(); }

void FitClientToButton(QWidget& form, const QWidget& button, int margin) {
  // The geometry's right() and bottom() are inclusive, so +1 turns them into widths before the
  // margin is added.
  form.resize(button.geometry().right() + 1 + margin, button.geometry().bottom() + 1 + margin);
}

void FitClientWidthToButton(QWidget& form, const QWidget& button, int margin) {
  form.resize(button.geometry().right() + 1 + margin, form.height());
}

namespace {
QStringList SplitLines(const QString& text) {
  QString t = text;
  // A lone CR is left in the text, because only CR LF pairs and LF split lines.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return t.split(QLatin1Char('\n'));
}
}  // namespace

int GetTextWidth(const QString& text, const QFont& font) {
  return QFontMetrics(font).horizontalAdvance(text);
}

int GetMultiLineTextWidth(const QString& text, const QFont& font) {
  return GetStringsWidth(SplitLines(text), font);
}

int GetStringsWidth(const QStringList& strings, const QFont& font) {
  const QFontMetrics fm(font);
  int w = 0;
  for (const QString& s : strings) w = std::max(w, fm.horizontalAdvance(s));
  return w;
}

int CountLines(std::string_view text) {
  // Starts at 1, so an empty text counts as one line and "a\n" counts as two.
  int n = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++n;
  }
  return n;
}

QSize GetTextExtent(const QString& text, const QFont& font) {
  const QFontMetrics fm(font);
  return QSize(GetMultiLineTextWidth(text, font),
               fm.boundingRect(QStringLiteral("X")).height() * CountLines(text.toStdString()));
}

QString ShortenText(const QString& text, int width,
                    const std::function<int(const QString&)>& measure) {
  const QString dots = QStringLiteral("...");
  if (text.size() <= 3) return text;
  // Example with 10 pixels per character and width 70: "abc..." is 60 < 70 and "abcdefgh" is 80 >
  // 70, so the loop drops characters until "abcd..." measures 70, which is not above 70.
  if (measure(text.left(3) + dots) >= width) return text.left(3) + dots;
  if (measure(text) <= width) return text;
  QString s = text;
  while (s.size() > 3 && measure(s + dots) > width) s.chop(1);
  return s + dots;
}

QString ShortenText(const QString& text, const QFont& font, int width) {
  const QFontMetrics fm(font);
  return ShortenText(text, width, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
}

int ScaleToFormDpi(int n, const QWidget& form) {
  return MulDiv(n, form.logicalDpiX(), 96);
}

int ScaleFromDpi(int n, int from_dpi, const QWidget& form) {
  return MulDiv(n, form.logicalDpiX(), from_dpi);
}

void SetReadOnlyTabStops(QWidget& parent, bool value) {
  const Qt::FocusPolicy policy = value ? Qt::TabFocus : Qt::NoFocus;
  for (QWidget* w : parent.findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(w)) {
      w->setFocusPolicy(policy);
    } else if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly()) {
      w->setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && t->isReadOnly()) {
      w->setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
    } else if (auto* r = qobject_cast<QTextEdit*>(w); r && r->isReadOnly()) {
      w->setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
    }
  }
}

int FindFilterIndex(std::string_view filter, std::string_view text) {
  if (filter.empty()) return 1;
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t bar = filter.find('|', start);
    // With no further bar, npos as the count takes the rest of the string.
    parts.emplace_back(filter.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  // The masks sit at odd indexes; for "Text|*.txt|All|*.*" the pairs are 2, and a trailing
  // description without a mask is dropped by the integer division.
  const int pairs = static_cast<int>(parts.size() / 2);
  for (int i = 0; i < pairs; ++i) {
    if (ContainsText(parts[2 * i + 1], text)) return i + 1;
  }
  // A filter with no bar has 0 pairs and still returns 1.
  return std::max(pairs, 1);
}

}  // namespace sv
