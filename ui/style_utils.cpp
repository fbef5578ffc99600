/*
 * Sets up the application's light or dark look: a Fusion-based proxy style plus one of two fixed
 * palettes built from a role table. SystemPrefersDark decides whether dark is wanted from the
 * desktop portal's colour scheme, the GTK_THEME variable or the GTK 3 settings file, in that
 * order. It takes these as plain values, and IsSystemDarkMode gathers them. SelectDarkStyle
 * installs style and palette and records the name in an application property, which
 * ActiveStyleName and its callers read back.
 */
#include "ui/style_utils.h"

#include <cmath>
#include <cstdlib>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "foundation/mem_ini_file.h"
#include "foundation/string_utils.h"
#include "foundation/unicode.h"

namespace sv {
namespace {

// The application property holding the installed style name; it stays empty until SelectDarkStyle
// first installs a style.
constexpr const char* kStyleProperty = "svStyleName";

// Fusion with one change for the dark look: Fusion draws the frame of check
// boxes and radio buttons a little darker than the window, which vanishes on
// a dark background, so the dark look adds a frame that shows.
class TSuiteStyle : public QProxyStyle {
 public:
  // QProxyStyle takes ownership of the Fusion style passed to it.
  explicit TSuiteStyle(bool dark) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), dark_(dark) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (!dark_) return;
    if (element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck ||
        element == PE_IndicatorRadioButton) {
      // save and restore leave the pen, brush and hints as the caller set them.
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setBrush(Qt::NoBrush);
      painter->setPen(option->palette.color(QPalette::Disabled, QPalette::WindowText));
      // Inset by half a pixel so the one-pixel pen lies inside the indicator rectangle and is not
      // cut at its edges.
      const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
      if (element == PE_IndicatorRadioButton)
        painter->drawEllipse(r);
      else
        painter->drawRoundedRect(r, 1.5, 1.5);
      painter->restore();
    }
  }

 private:
  bool dark_;
};

}  // namespace

namespace {

// The colours of one look, role by role.
struct TLookColours {
  QColor Window, Text, Base, AlternateBase, ToolTipBase, Button, BrightText;
  QColor Light, Midlight, Mid, Dark, Shadow, Highlight, Link, LinkVisited, Disabled;
};

QPalette MakePalette(const TLookColours& c) {
  // setColor without a group sets every group; the disabled overrides at the end must come after
  // these calls to take effect.
  QPalette p;
  p.setColor(QPalette::Window, c.Window);
  p.setColor(QPalette::WindowText, c.Text);
  p.setColor(QPalette::Base, c.Base);
  p.setColor(QPalette::AlternateBase, c.AlternateBase);
  p.setColor(QPalette::ToolTipBase, c.ToolTipBase);
  p.setColor(QPalette::ToolTipText, c.Text);
  p.setColor(QPalette::PlaceholderText, c.Disabled);
  p.setColor(QPalette::Text, c.Text);
  p.setColor(QPalette::Button, c.Button);
  p.setColor(QPalette::ButtonText, c.Text);
  p.setColor(QPalette::BrightText, c.BrightText);
  p.setColor(QPalette::Light, c.Light);
  p.setColor(QPalette::Midlight, c.Midlight);
  p.setColor(QPalette::Mid, c.Mid);
  p.setColor(QPalette::Dark, c.Dark);
  p.setColor(QPalette::Shadow, c.Shadow);
  p.setColor(QPalette::Highlight, c.Highlight);
  p.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
  p.setColor(QPalette::Link, c.Link);
  p.setColor(QPalette::LinkVisited, c.LinkVisited);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, c.Disabled);
  // Disabled input fields take the window colour and blend with the window behind them.
  p.setColor(QPalette::Disabled, QPalette::Base, c.Window);
  return p;
}

}  // namespace

QPalette LightPalette() {
  return MakePalette({.Window = QColor(0xef, 0xf0, 0xf1),
                      .Text = QColor(0x23, 0x26, 0x29),
                      .Base = QColor(0xff, 0xff, 0xff),
                      .AlternateBase = QColor(0xf7, 0xf7, 0xf7),
                      .ToolTipBase = QColor(0xff, 0xff, 0xe1),
                      .Button = QColor(0xf4, 0xf4, 0xf5),
                      .BrightText = QColor(0xc0, 0x1c, 0x28),
                      .Light = QColor(0xff, 0xff, 0xff),
                      .Midlight = QColor(0xe0, 0xe1, 0xe2),
                      .Mid = QColor(0xb8, 0xba, 0xbc),
                      .Dark = QColor(0x88, 0x8a, 0x8c),
                      .Shadow = QColor(0x47, 0x4a, 0x4c),
                      .Highlight = QColor(0x30, 0x8c, 0xc6),
                      .Link = QColor(0x1c, 0x71, 0xd8),
                      .LinkVisited = QColor(0x81, 0x3d, 0x9c),
                      .Disabled = QColor(0x8a, 0x8d, 0x90)});
}

QPalette DarkPalette() {
  return MakePalette({.Window = QColor(0x2b, 0x2d, 0x30),
                      .Text = QColor(0xe8, 0xe8, 0xe7),
                      .Base = QColor(0x1e, 0x1f, 0x22),
                      .AlternateBase = QColor(0x26, 0x28, 0x2b),
                      .ToolTipBase = QColor(0x3a, 0x3c, 0x40),
                      .Button = QColor(0x3a, 0x3c, 0x40),
                      .BrightText = QColor(0xf6, 0x61, 0x51),
                      .Light = QColor(0x4a, 0x4d, 0x51),
                      .Midlight = QColor(0x42, 0x45, 0x48),
                      .Mid = QColor(0x32, 0x34, 0x37),
                      .Dark = QColor(0x1a, 0x1b, 0x1d),
                      .Shadow = QColor(0x0c, 0x0c, 0x0d),
                      .Highlight = QColor(0x3d, 0x8e, 0xd6),
                      .Link = QColor(0x62, 0xa0, 0xea),
                      .LinkVisited = QColor(0xc0, 0x61, 0xcb),
                      .Disabled = QColor(0x80, 0x83, 0x86)});
}

// An explicit dark option wins; otherwise the system preference counts only when following it is
// asked for.
bool ChooseDarkMode(bool dark_option, bool follow_system, bool system_prefers_dark) {
  if (dark_option) return true;
  return follow_system && system_prefers_dark;
}

bool SystemPrefersDark(std::optional<uint32_t> portal_color_scheme, std::string_view gtk_theme_env,
                       std::string_view gtk_settings_ini) {
  // Portal colour-scheme values: 1 prefers dark, 2 prefers light; 0 and any other value fall
  // through to the GTK checks.
  if (portal_color_scheme && *portal_color_scheme == 1) return true;
  if (portal_color_scheme && *portal_color_scheme == 2) return false;
  // A non-empty GTK_THEME decides alone, by whether it contains "dark".
  if (!gtk_theme_env.empty()) return ContainsText(gtk_theme_env, "dark");
  // The GTK settings file: [Settings] gtk-theme-name=..., and
  // gtk-application-prefer-dark-theme=1|true.
  std::string theme, prefer;
  size_t start = 0;
  // The <= test reads the text after the last newline once more, which is empty when the text ends
  // with one; an empty file gives one empty line. Lines without '=' are skipped, sections are not
  // checked, and a later key overrides an earlier one.
  while (start <= gtk_settings_ini.size()) {
    size_t end = gtk_settings_ini.find('\n', start);
    if (end == std::string_view::npos) end = gtk_settings_ini.size();
    std::string line = Trim(gtk_settings_ini.substr(start, end - start));
    const size_t eq = line.find('=');
    if (eq != std::string::npos) {
      const std::string key = Trim(line.substr(0, eq));
      const std::string value = Trim(line.substr(eq + 1));
      if (SameText(key, "gtk-theme-name")) theme = value;
      if (SameText(key, "gtk-application-prefer-dark-theme")) prefer = value;
    }
    start = end + 1;
  }
  // A theme name containing "dark" is enough; otherwise prefer must be exactly "1" or match "true"
  // by SameText.
  if (ContainsText(theme, "dark")) return true;
  return prefer == "1" || SameText(prefer, "true");
}

namespace {

std::optional<uint32_t> PortalColorScheme() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus there is no value, and the GTK checks decide.
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
  call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
  // Blocks for at most 500 ms; an error, a timeout or a reply without arguments gives no value.
  QDBusMessage reply = bus.call(call, QDBus::Block, 500);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    return std::nullopt;
  // The value comes as a variant, nested once more by older portals.
  QVariant v = reply.arguments().first();
  while (v.canConvert<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
  bool ok = false;
  const uint32_t scheme = v.toUInt(&ok);
  // A value that does not convert to a number gives no value rather than 0.
  if (!ok) return std::nullopt;
  return scheme;
}

}  // namespace

bool IsSystemDarkMode() {
  const char* env = std::getenv("GTK_THEME");
  QString settings;
  // A missing or unreadable file leaves the settings empty, which on its own never yields dark.
  QFile file(QDir::homePath() + QStringLiteral("/.config/gtk-3.0/settings.ini"));
  if (file.open(QIODevice::ReadOnly)) settings = QString::fromUtf8(file.readAll());
  // An unset GTK_THEME counts as empty, so it does not decide.
  return SystemPrefersDark(PortalColorScheme(), env ? env : "", settings.toStdString());
}

void SelectDarkStyle(bool dark) {
  const QString name = QString::fromLatin1(dark ? kDarkStyleName : kLightStyleName);
  // Nothing happens when the same look is already installed (names compared without case), nor
  // without a QApplication, since styles and palettes belong to the widget application.
  if (ActiveStyleName().compare(name, Qt::CaseInsensitive) == 0) return;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // QApplication takes ownership of the style and deletes the previous one.
  QApplication::setStyle(new TSuiteStyle(dark));
  QApplication::setPalette(dark ? DarkPalette() : LightPalette());
  // The name is recorded last, only once style and palette are in place.
  qApp->setProperty(kStyleProperty, name);
}

void FollowSystemDarkMode() { SelectDarkStyle(IsSystemDarkMode()); }

QString ActiveStyleName() {
  if (!QCoreApplication::instance()) return QString();
  return QCoreApplication::instance()->property(kStyleProperty).toString();
}

bool IsDarkStyleActive() { return ActiveStyleName() == QLatin1String(kDarkStyleName); }

bool IsCustomStyleActive() { return !ActiveStyleName().isEmpty(); }

QColor StyledColor(QPalette::ColorRole role, const QColor& default_color) {
  // Until SelectDarkStyle has installed a style, the caller's colour is kept.
  if (!IsCustomStyleActive()) return default_color;
  return QApplication::palette().color(role);
}

int ColorDistance(uint32_t a, uint32_t b) {
  if (a == b) return 0;
  // A value with any bit set in its top byte and one without count as fully apart (255); two such
  // values that differ are measured by their low three bytes only.
  const bool sys_a = a >= 0x01000000u, sys_b = b >= 0x01000000u;
  if (sys_a != sys_b) return 255;
  const int dr = static_cast<int>(a & 0xff) - static_cast<int>(b & 0xff);
  const int dg = static_cast<int>((a >> 8) & 0xff) - static_cast<int>((b >> 8) & 0xff);
  const int db = static_cast<int>((a >> 16) & 0xff) - static_cast<int>((b >> 16) & 0xff);
  // Root mean square of the three channel differences, rounded: 0x000000 against 0x0000ff gives dr
  // = -255, sqrt(65025 / 3) ≈ 147.2, so 147.
  return static_cast<int>(std::nearbyint(std::sqrt((dr * dr + dg * dg + db * db) / 3.0)));
}

int ColorDistance(const QColor& a, const QColor& b) {
  // Packs red into the low byte, then green and blue, the layout the integer overload reads; alpha
  // is dropped, so colours differing only in alpha give 0.
  auto pack = [](const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
  };
  return ColorDistance(pack(a), pack(b));
}

}  // namespace sv
