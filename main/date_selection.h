// Rules of a date selection (TDateSelection): a fixed day or a count of days,
// weeks, months or years back from now. The date dialog shows the resulting
// day; deleting old log files uses it as its cut-off.
#pragma once

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"

namespace sv {

// Units of TDateSelection::Mode besides 0 (fixed date).
enum TDateUnit { duFixed = 0, duDays = 1, duWeeks = 2, duMonths = 3, duYears = 4 };

// `count` units back from `now`: days 24 x count hours, weeks 7 x count
// days, months count calendar months, any other unit 12 x count calendar
// months. A calendar step that lands past the end of a month takes the
// month's last day; the time of day stays.
TDateTime RelativeDate(TDateTime now, int unit, int count);

// The cut-off of a selection: the fixed day for Mode 0, else RelativeDate.
TDateTime DateSelectionCutOff(const TDateSelection& sel, TDateTime now);

// What "Delete old log files" offers first: the count and unit of the
// program's automatic setting, and a fixed day preset from the unit (days:
// 168 hours back, weeks: 28 days, months: 6 months, years: 12 months, fixed
// date: 6 months). The setting itself is not changed.
TDateSelection LogDeletionPreset(const TDateSelection& setting, TDateTime now);

}  // namespace sv
