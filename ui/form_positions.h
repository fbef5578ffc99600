// Remembered window placement: a form's position and client size kept in a
// TFormPos (foundation/bu_consts.h) and stored in a settings file, restored
// so that the form lands on a screen that exists now (a position stored on a
// monitor that is gone moves to the nearest one) and inside its work area.
// The geometry is the core's PlaceFormPos; this applies it to a widget.
#pragma once

#include <string_view>

#include "foundation/bu_consts.h"

class QWidget;

namespace sv {

class TMemIniFile;

// The placement keys of `section`: Left, Top (one monitor), MultLeft,
// MultTop (several), Width, Height (client size), PixelsPerInch.
void ReadFormPos(const TMemIniFile& ini, std::string_view section, TFormPos& pos);
void WriteFormPos(TMemIniFile& ini, std::string_view section, const TFormPos& pos);

// Only for a visible form: its top-left into xprim/yprim (one screen) or
// xmult/ymult (several), its client size into w/h, the screen's dpi.
void SaveFormPos(TFormPos& pos, const QWidget& form);
// Places the form by PlaceFormPos on the screen of the stored point (the
// primary screen with one screen, else the nearest one); the stored client
// size is used when the screen's dpi is the stored one, otherwise the form
// keeps its size and pos takes it. wdiff := client width - pos.w.
void RestoreFormPos(TFormPos& pos, QWidget& form);

}  // namespace sv
