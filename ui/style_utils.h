// The suite's two looks: Qt's Fusion style with our light or our dark
// palette. "Dark" is chosen by the program shell: the "dark" option forces
// it; otherwise, when the shared configuration asks to follow the system
// ([Config] DarkMode), the desktop's preference decides (the freedesktop
// settings portal's colour scheme, else a GTK theme name holding "dark");
// else the light look. The active look is kept on the application object,
// so every window and owner-drawn control asks the same place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QColor>
#include <QPalette>
#include <QString>

namespace sv {

inline constexpr const char* kLightStyleName = "Savrin Light";
inline constexpr const char* kDarkStyleName = "Savrin Dark";

// The suite's palettes (Fusion).
QPalette LightPalette();
QPalette DarkPalette();

// The dark look decision: the option wins; else follow the system when the
// configuration says so; else light.
bool ChooseDarkMode(bool dark_option, bool follow_system, bool system_prefers_dark);

// The desktop's preference from what Qt 6.4 can see: the portal's
// "org.freedesktop.appearance" "color-scheme" value (1 prefer dark, 2 prefer
// light, 0 or absent no preference), else the GTK theme name (GTK_THEME or
// gtk-theme-name of the GTK settings file) holding "dark", else the GTK
// setting gtk-application-prefer-dark-theme.
bool SystemPrefersDark(std::optional<uint32_t> portal_color_scheme, std::string_view gtk_theme_env,
                       std::string_view gtk_settings_ini);
// Queries the portal over the session bus (no bus: no answer) and reads
// GTK_THEME and ~/.config/gtk-3.0/settings.ini, then SystemPrefersDark.
bool IsSystemDarkMode();

// Switches the application to the dark or the light look (Fusion style and
// palette). Does nothing when that look is active already.
void SelectDarkStyle(bool dark);
// SelectDarkStyle(IsSystemDarkMode()).
void FollowSystemDarkMode();
// The name of the active look: kLightStyleName, kDarkStyleName, or "" while
// none was selected (the platform's own style).
QString ActiveStyleName();
// True when the dark look is active.
bool IsDarkStyleActive();
// True when one of the suite's looks is active (not the platform's style).
bool IsCustomStyleActive();

// The colour to use for a palette role: `default_color` while no look of the
// suite is active (the plain style keeps what the control was given), else
// the active palette's colour.
QColor StyledColor(QPalette::ColorRole role, const QColor& default_color);

// The distance of two colours of the form 0x00BBGGRR: 0 when equal; 255 when
// exactly one is a system colour (0x01000000 or more); otherwise the
// rounded root of the mean of the squared differences of red, green and
// blue. Black-white 255, red-blue 208.
int ColorDistance(uint32_t a, uint32_t b);
int ColorDistance(const QColor& a, const QColor& b);

}  // namespace sv
