/*
 * Checks the window helpers of ui/win_utils.h and the stored form positions with table-driven
 * gtest cases. The cases cover integer scaling with MulDiv, fitting a window into a work area with
 * dpi-scaled margins, shortening text with a fake measure of 10 pixels per character, counting
 * lines, measuring text and finding a file filter index. The last two tests need a primary screen.
 * They place a QWidget at points near, far outside, above and centred on the screen. They also
 * write a form position far off the screen to a temporary ini file, read it back and restore it.
 * Each table case prints its inputs when it fails.
 */
#include "ui/win_utils.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "foundation/mem_ini_file.h"
#include "tests/support/test_support.h"
#include "ui/form_positions.h"

namespace sv {
namespace {

// Worked cases: 20*144/96 = 30 exactly; 3*1/2 = 1.5 rounds to 2 and -1.5 to -2; a zero divisor
// answers -1; 2000000000*3 exceeds the int range, so the expected 1500000000 shows the product is
// formed wider than int.
TEST(MulDivTest, RoundsHalfAwayFromZeroAndAnswersMinusOneForZeroDivisor) {
  const struct {
    int a, b, c, expected;
  } cases[] = {
      {20, 144, 96, 30}, {30, 144, 96, 45}, {20, 96, 96, 20}, {3, 1, 2, 2},
      {-3, 1, 2, -2},    {5, 0, 7, 0},      {1, 1, 0, -1},    {2000000000, 3, 4, 1500000000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// At 96 dpi the margins are 20 on the left, top and right and 30 at the bottom; at 144 dpi they
// scale by 144/96, to 30 and 45, the values MulDiv gives above.
TEST(FitIntoWorkAreaTest, KeepsAWindowInsideTheAreaWithScaledMargins) {
  const QRect area(0, 0, 1920, 1040);
  const struct {
    int dpi, left, top, width, height, want_left, want_top;
  } cases[] = {
      {96, 1900, 1000, 400, 300, 1500, 710},   // past right and bottom
      {144, 1900, 1000, 400, 300, 1490, 695},  // margins 30 and 45
      {96, -50, -10, 400, 300, 20, 20},        // left of and above the area
      {96, 100, 100, 400, 300, 100, 100},      // inside: unchanged
      {96, 100, 100, 2500, 1200, 20, 20},      // larger than the area
  };
  // First case: 1920 - 400 - 20 = 1500 and 1040 - 300 - 30 = 710; for a window wider and taller
  // than the area, the left and top margins win, giving 20, 20.
  for (const auto& c : cases) {
    int left = c.left, top = c.top;
    // FitIntoWorkArea takes the height before the width and changes left and top in place.
    FitIntoWorkArea(area, c.dpi, left, top, c.height, c.width);
    EXPECT_EQ(left, c.want_left) << c.left << "," << c.top << " at " << c.dpi;
    EXPECT_EQ(top, c.want_top) << c.left << "," << c.top << " at " << c.dpi;
  }
}

// With 10 pixels per character, text plus three dots must fit: for width 79, "Abcd..." is 70
// pixels while "Abcde..." would be 80; for width 60, "Abc..." fills it exactly; a two-character
// text comes back whole even at width 5.
TEST(ShortenTextTest, CutsAtTheEndUntilTextAndDotsFit) {
  // Every character 10 pixels wide.
  auto measure = [](const QString& s) { return static_cast<int>(s.size()) * 10; };
  const struct {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {
      {"Ab", 5, "Ab"},               // never shortened
      {"Abcdefgh", 60, "Abc..."},    // even the short form does not fit
      {"Abcdefgh", 80, "Abcdefgh"},  // fits
      {"Abcdefgh", 79, "Abcd..."},
      {"Abcdefghij", 90, "Abcdef..."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortenText(c.text, c.width, measure).toStdString(), c.expected) << c.text;
}

// A trailing CR LF counts as a further, empty line, so "a\r\n" gives 2.
TEST(CountLinesTest, CountsEveryBreakAlsoAtTheEnd) {
  EXPECT_EQ(CountLines("abc"), 1);
  EXPECT_EQ(CountLines("a\r\n"), 2);
  EXPECT_EQ(CountLines("a\r\nb\r\nc"), 3);
}

// A multi-line text measures as its widest line, here the last one; an empty list of strings
// measures 0.
TEST(TextWidthTest, MultiLineWidthMeasuresEveryLineTheLastOneIncluded) {
  QFont font;
  EXPECT_EQ(GetMultiLineTextWidth("i\r\nWWWWWW", font), GetTextWidth("WWWWWW", font));
  EXPECT_EQ(GetStringsWidth({}, font), 0);
}

TEST(FindFilterIndexTest, FindsTheFirstPairWhoseMaskHoldsTheText) {
  const struct {
    const char* filter;
    const char* text;
    int expected;
  } cases[] = {
      {"Text|*.txt|All|*.*", ".TXT", 1},
      {"Text|*.txt|All|*.*", ".log", 2},
      {"Logs|*.log|Text|*.txt;*.asc|All|*.*", ".asc", 2},
      {"", ".txt", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(FindFilterIndex(c.filter, c.text), c.expected) << c.filter;
}

// Works from the primary screen's available geometry, so the expectations hold on whatever desktop
// the test runs.
TEST(SetFormPositionTest, PlacesNextToAPointButKeepsTheWindowOnTheScreen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  QWidget form;
  form.resize(300, 200);
  SetFormPosition(form, QPoint(area.left() + 40, area.top() + 50));
  EXPECT_EQ(form.pos(), QPoint(area.left() + 40, area.top() + 50));
  // Far outside every screen: pulled back inside with the margins.
  SetFormPosition(form, QPoint(area.right() + 5000, area.bottom() + 5000));
  EXPECT_TRUE(area.contains(QRect(form.pos(), form.size()))) << form.x() << "," << form.y();
  // Above: the bottom edge at the point.
  SetFormPosition(form, QPoint(area.left() + 100, area.top() + 400), true);
  // Placed above a point at top + 400 with height 200, the top edge lands at top + 200.
  EXPECT_EQ(form.y(), area.top() + 200);
  // Centred on the screen.
  SetFormPosition(form, kCenterOnScreen);
  // Centres are compared after dividing by ten, so a rounding difference of a pixel or two does
  // not fail the test.
  EXPECT_EQ(form.geometry().center().x() / 10, area.center().x() / 10);
}

TEST(FormPositionsTest, StoredPositionOnAMissingMonitorComesBackOnTheScreen) {
  test::TempDir dir;
  const std::string ini_name = dir / "settings.ini";
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen->availableGeometry();
  const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
  {
    // Written by a run on a desktop whose second monitor lay far right.
    TMemIniFile ini(ini_name);
    // The stored coordinates lie 3000 pixels right of the primary area, and the stored dpi equals
    // the screen's, so the size is restored unscaled.
    TFormPos pos{area.right() + 3000, 100, area.right() + 3000, 100, 500, 300, 0, dpi};
    WriteFormPos(ini, "StatusWindow", pos);
    ini.UpdateFile();
  }
  TMemIniFile ini(ini_name);
  TFormPos pos;
  ReadFormPos(ini, "StatusWindow", pos);
  EXPECT_EQ(pos.w, 500);
  EXPECT_EQ(pos.dpi, dpi);
  QWidget form;
  form.resize(200, 100);
  RestoreFormPos(pos, form);
  EXPECT_TRUE(area.contains(QRect(form.pos(), form.size())))
      << form.x() << "," << form.y() << " " << form.width() << "x" << form.height();
  EXPECT_EQ(form.size(), QSize(500, 300));  // same dpi: the stored size
  // Shown before SaveFormPos, whose saved xprim must then equal the window's x.
  form.show();
  TFormPos saved;
  SaveFormPos(saved, form);
  EXPECT_EQ(saved.xprim, form.x());
  EXPECT_EQ(saved.w, 500);
}

}  // namespace
}  // namespace sv
