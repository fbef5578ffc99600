/*
 * Turns a date selection into a cut-off moment. RelativeDate steps back from now by days or weeks
 * as plain day arithmetic, and by months or years through MonthsBack. DateSelectionCutOff picks
 * either the fixed date or the relative one, and LogDeletionPreset builds the first selection the
 * deletion dialog shows.
 */
#include "main/date_selection.h"

#include <algorithm>
#include <cmath>

namespace sv {

namespace {

TDateTime MonthsBack(TDateTime now, int months) {
  int y, m, d;
  DecodeDate(now, y, m, d);
  const double time = now - std::floor(now);
  // Months are counted from year zero so that the subtraction can cross years: March 2024 minus 5
  // gives total 24285, which is year 2023, month 10.
  int total = y * 12 + (m - 1) - months;
  int ny = total / 12, nm = total % 12 + 1;
  if (ny < 1) return EncodeDate(1, 1, 1) + time;
  TDateTime date;
  if (!TryEncodeDate(ny, nm, std::min(d, DaysInMonth(ny, nm)), date)) return now;
  return date + time;
}

}  // namespace

TDateTime RelativeDate(TDateTime now, int unit, int count) {
  switch (unit) {
    case duDays: return now - count;
    case duWeeks: return now - 7.0 * count;
    case duMonths: return MonthsBack(now, count);
    default: return MonthsBack(now, 12 * count);
  }
}

TDateTime DateSelectionCutOff(const TDateSelection& sel, TDateTime now) {
  if (sel.Mode == duFixed) return sel.Date;
  return RelativeDate(now, sel.Mode, sel.Count);
}

TDateSelection LogDeletionPreset(const TDateSelection& setting, TDateTime now) {
  TDateSelection sel;
  sel.Mode = setting.Mode;
  sel.Count = setting.Count;
  sel.Auto = setting.Auto;
  switch (setting.Mode) {
    case duDays: sel.Date = now - 7; break;
    case duWeeks: sel.Date = now - 28; break;
    case duYears: sel.Date = MonthsBack(now, 12); break;
    default: sel.Date = MonthsBack(now, 6); break;
  }
  return sel;
}

}  // namespace sv
