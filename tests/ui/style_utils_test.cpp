/*
 * Checks the look helpers: the colour distance, the choice between dark and light from the option,
 * the system and the desktop settings, switching the application's palette and style both ways,
 * and that text stands out from its background in both palettes. Each case table pairs inputs with
 * the expected answer and is checked in a loop, with the inputs added to the failure message. The
 * palette test needs a shown widget and processed events, because widgets take a new palette from
 * a posted event.
 */
#include "ui/style_utils.h"

#include <QApplication>
#include <QProxyStyle>
#include <QWidget>
#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(ColorDistanceTest, RootOfTheMeanSquaredDifference) {
  const struct {
    uint32_t a, b;
    int expected;
  } cases[] = {
      {0x000000, 0xFFFFFF, 255},     // black, white
      {0x0000FF, 0xFF0000, 208},     // pure red, pure blue
      {0x123456, 0x123456, 0},       // equal
      {0x8000000F, 0x00000F, 255},   // a system colour and a literal one
      {0x8000000F, 0x80000005, 6},   // two system colours: their low bytes
  };
  // Red and blue differ by 255 in two channels: sqrt((255² + 255²) / 3) = 208.2 gives 208. The two
  // system colours differ by 10 in one channel: sqrt(100 / 3) = 5.77 gives 6, so the result is
  // rounded. A system and a literal colour always give the maximum, 255.
  for (const auto& c : cases) EXPECT_EQ(ColorDistance(c.a, c.b), c.expected) << std::hex << c.a << " " << c.b;
  EXPECT_EQ(ColorDistance(QColor(Qt::black), QColor(Qt::white)), 255);
}

TEST(DarkModeChoiceTest, OptionWinsThenTheSystemWhenFollowed) {
  const struct {
    bool option, follow, system, dark;
  } cases[] = {
      {true, false, false, true},  {false, true, true, true},  {false, true, false, false},
      {false, false, true, false}, {true, true, false, true},
  };
  // The option alone gives dark; otherwise the system's answer counts only when it is followed.
  for (const auto& c : cases)
    EXPECT_EQ(ChooseDarkMode(c.option, c.follow, c.system), c.dark)
        << c.option << c.follow << c.system;
}

TEST(SystemDarkModeTest, PortalFirstThenGtkThemeNameThenPreferDark) {
  const struct {
    std::optional<uint32_t> portal;
    const char* env;
    const char* ini;
    bool dark;
  } cases[] = {
      {1u, "", "", true},
      {2u, "Adwaita:dark", "", false},  // the portal says light
      {0u, "Adwaita:dark", "", true},   // no preference: the theme name
      {std::nullopt, "Adwaita-Dark", "", true},
      {std::nullopt, "Adwaita", "[Settings]\ngtk-theme-name=Breeze-Dark\n", false},  // env wins
      {std::nullopt, "", "[Settings]\ngtk-theme-name = Breeze-Dark\n", true},
      {std::nullopt, "", "[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=1\n", true},
      {std::nullopt, "", "[Settings]\ngtk-theme-name=Adwaita\n", false},
      {std::nullopt, "", "", false},
  };
  // Portal value 1 means dark and 2 light; 0 or no portal falls through to the theme name, which
  // is dark when it contains "dark" in any case. A non-empty environment name wins over the
  // settings file; in the file, blanks around "=" are allowed, and prefer-dark-theme=1 makes a
  // light-named theme dark.
  for (const auto& c : cases)
    EXPECT_EQ(SystemPrefersDark(c.portal, c.env, c.ini), c.dark) << c.env << " | " << c.ini;
}

TEST(SelectDarkStyleTest, SwitchesTheApplicationsPaletteBothWays) {
  QWidget w;
  w.show();
  SelectDarkStyle(true);
  QApplication::processEvents();  // widgets take the palette from a posted event
  EXPECT_TRUE(IsDarkStyleActive());
  EXPECT_TRUE(IsCustomStyleActive());
  EXPECT_EQ(ActiveStyleName().toStdString(), kDarkStyleName);
  EXPECT_LT(w.palette().color(QPalette::Window).lightness(), 80);
  EXPECT_GT(w.palette().color(QPalette::WindowText).lightness(), 180);
  // The dark look installs a proxy style whose base is Fusion.
  auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->baseStyle()->name().toLower().toStdString(), "fusion");
  // While the custom style is active, the palette's colour is returned and the fallback red is
  // ignored.
  EXPECT_EQ(StyledColor(QPalette::Base, Qt::red), DarkPalette().color(QPalette::Base));

  SelectDarkStyle(false);
  QApplication::processEvents();
  EXPECT_FALSE(IsDarkStyleActive());
  EXPECT_EQ(ActiveStyleName().toStdString(), kLightStyleName);
  EXPECT_GT(w.palette().color(QPalette::Window).lightness(), 200);
  EXPECT_LT(w.palette().color(QPalette::WindowText).lightness(), 80);
}

TEST(PaletteTest, TextStandsOutFromItsBackgroundInBothLooks) {
  for (const QPalette& p : {LightPalette(), DarkPalette()}) {
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button}, {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::ToolTipText, QPalette::ToolTipBase}};
    // 100 is the least distance accepted between each text colour and its background.
    for (auto [fore, back] : pairs)
      EXPECT_GE(ColorDistance(p.color(fore), p.color(back)), 100) << fore << " on " << back;
  }
}

}  // namespace
}  // namespace sv
