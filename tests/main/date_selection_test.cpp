/*
 * Checks date arithmetic for date selections. RelativeDate steps back from a moment by a count of
 * days, weeks, months or years, keeping the time and clamping the day to the month's end.
 * DateSelectionCutOff uses the stored date in fixed mode and a relative date otherwise, and
 * LogDeletionPreset derives a preset date from the unit alone.
 */
#include "main/date_selection.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

std::string Day(TDateTime dt) { return FormatDateTime("yyyy-mm-dd hh:nn", dt); }

TEST(DateSelection, RelativeDates) {
  const TDateTime now = EncodeDateTime(2024, 3, 31, 14, 30, 0, 0);
  // From 2024-03-31, one month back clamps to the leap day 2024-02-29, and thirteen months back
  // clamps to 2023-02-28.
  struct Case {
    int unit, count;
    const char* expected;
  } cases[] = {
      {duDays, 1, "2024-03-30 14:30"},  {duDays, 31, "2024-02-29 14:30"},
      {duWeeks, 2, "2024-03-17 14:30"}, {duMonths, 1, "2024-02-29 14:30"},  // clamped: leap February
      {duMonths, 13, "2023-02-28 14:30"}, {duMonths, 3, "2023-12-31 14:30"},
      {duYears, 1, "2023-03-31 14:30"}, {duYears, 4, "2020-03-31 14:30"},
      {7, 1, "2023-03-31 14:30"},  // any other unit counts as years
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unit << " x " << c.count);
    EXPECT_EQ(Day(RelativeDate(now, c.unit, c.count)), c.expected);
  }
}

TEST(DateSelection, CutOffOfFixedAndRelative) {
  const TDateTime now = EncodeDateTime(2024, 6, 15, 12, 0, 0, 0);
  // In fixed mode the count 9 is ignored, and the cut-off is the stored date at midnight.
  TDateSelection fixed{duFixed, 9, 1, EncodeDate(2020, 1, 2)};
  EXPECT_EQ(Day(DateSelectionCutOff(fixed, now)), "2020-01-02 00:00");
  TDateSelection weeks{duWeeks, 2, 1, 0};
  EXPECT_EQ(Day(DateSelectionCutOff(weeks, now)), "2024-06-01 12:00");
}

TEST(DateSelection, LogDeletionPresetLeavesTheSettingAlone) {
  const TDateTime now = EncodeDateTime(2024, 6, 15, 12, 0, 0, 0);
  struct Case {
    int unit;
    const char* fixed_day;
  } cases[] = {{duDays, "2024-06-08 12:00"},  {duWeeks, "2024-05-18 12:00"},
               {duMonths, "2023-12-15 12:00"}, {duYears, "2023-06-15 12:00"},
               {duFixed, "2023-12-15 12:00"}};
  // Although the count is 5, the preset steps back a set span per unit: 7 days, 4 weeks, 6 months
  // or 1 year, and 6 months for a fixed setting.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const TDateSelection setting{c.unit, 5, 2, 123.0};
    const TDateSelection copy = setting;
    TDateSelection sel = LogDeletionPreset(setting, now);
    EXPECT_EQ(sel.Mode, c.unit);
    EXPECT_EQ(sel.Count, 5);
    EXPECT_EQ(Day(sel.Date), c.fixed_day);
    EXPECT_EQ(setting.Date, copy.Date);
  }
}

}  // namespace
}  // namespace sv
