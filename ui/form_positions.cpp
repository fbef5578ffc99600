/*
 * Moves a widget's placement between a TFormPos, a TMemIniFile section and the live widget.
 * SaveFormPos and RestoreFormPos both check how many screens exist at the moment of the call. A
 * position taken with several monitors therefore goes to the xmult/ymult pair, one taken with a
 * single monitor goes to xprim/yprim, and the restore reads the same pair back. The usual order is
 * ReadFormPos, RestoreFormPos, then later SaveFormPos and WriteFormPos.
 */
#include "ui/form_positions.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "foundation/mem_ini_file.h"
#include "foundation/shared_texts.h"
#include "ui/win_utils.h"

namespace sv {
namespace {

bool MultiMonitor() { return QGuiApplication::screens().size() > 1; }

int ScreenDpi(const QScreen* screen) {
  // Without a screen 96 is assumed; a logical dpi of 143.9 rounds to 144.
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
}

}  // namespace

void ReadFormPos(const TMemIniFile& ini, std::string_view section, TFormPos& pos) {
  pos.xprim = ini.ReadInteger(section, "Left", pos.xprim);
  pos.yprim = ini.ReadInteger(section, "Top", pos.yprim);
  // The multi-monitor pair defaults to the Left/Top just read, so a section without
  // MultLeft/MultTop gives both pairs the same point.
  pos.xmult = ini.ReadInteger(section, "MultLeft", pos.xprim);
  pos.ymult = ini.ReadInteger(section, "MultTop", pos.yprim);
  pos.w = ini.ReadInteger(section, "Width", pos.w);
  pos.h = ini.ReadInteger(section, "Height", pos.h);
  pos.dpi = ini.ReadInteger(section, "PixelsPerInch", pos.dpi);
}

void WriteFormPos(TMemIniFile& ini, std::string_view section, const TFormPos& pos) {
  ini.WriteInteger(section, "Left", pos.xprim);
  ini.WriteInteger(section, "Top", pos.yprim);
  ini.WriteInteger(section, "MultLeft", pos.xmult);
  ini.WriteInteger(section, "MultTop", pos.ymult);
  ini.WriteInteger(section, "Width", pos.w);
  ini.WriteInteger(section, "Height", pos.h);
  ini.WriteInteger(section, "PixelsPerInch", pos.dpi);
}

void SaveFormPos(TFormPos& pos, const QWidget& form) {
  if (!form.isVisible()) return;
  const QPoint p = form.pos();
  if (MultiMonitor()) {
    pos.xmult = p.x();
    pos.ymult = p.y();
  } else {
    pos.xprim = p.x();
    pos.yprim = p.y();
  }
  pos.w = form.width();
  pos.h = form.height();
  pos.dpi = ScreenDpi(form.screen());
}

void RestoreFormPos(TFormPos& pos, QWidget& form) {
  const bool multi = MultiMonitor();
  QScreen* screen = multi ? ScreenNearest(QPoint(pos.xmult, pos.ymult))
                          : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Right and bottom are left plus width and top plus height, one past the last pixel: a 1920x1040
  // area at 0,0 gives {0, 0, 1920, 1040}.
  const QRect area = screen->availableGeometry();
  const TScreenRect work{area.left(), area.top(), area.left() + area.width(),
                         area.top() + area.height()};
  const TFormPlacement place = PlaceFormPos(pos, multi, work, ScreenDpi(screen));
  form.move(place.Left, place.Top);
  if (place.UseStoredSize) {
    form.resize(pos.w, pos.h);
  } else {
    pos.w = form.width();
    pos.h = form.height();
  }
  pos.wdiff = form.width() - pos.w;
}

}  // namespace sv
