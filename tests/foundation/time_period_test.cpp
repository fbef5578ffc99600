/*
 * Tests whether a time falls inside a TTimePeriod, given today's date and the last backup time.
 * MatchesTimeSlot checks one time, and MatchesTimePeriod chooses the modify time, the create time
 * or both by TmRef.
 */
#include "foundation/time_period.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(TimePeriod, OneTimeByMode) {
  const TDateTime today = EncodeDate(2024, 3, 20);
  const TDateTime last_backup = EncodeDateTime(2024, 3, 18, 22, 0, 0, 0);
  // The period fields are given by position: mode, time reference, day count, time of day as a
  // fraction of a day, start date, end date.
  struct Case {
    TTimePeriod period;
    TDateTime t;
    bool passes;
  } cases[] = {
      {{tmAll}, 0, true},
      {{tmNewer, trModify, 0, 0, EncodeDate(2024, 3, 1)}, EncodeDate(2024, 3, 1), true},
      {{tmNewer, trModify, 0, 0, EncodeDate(2024, 3, 1)}, EncodeDate(2024, 3, 1) - 0.001, false},
      {{tmOlder, trModify, 0, 0, 0, EncodeDate(2024, 3, 1)}, EncodeDate(2024, 3, 1), false},
      {{tmOlder, trModify, 0, 0, 0, EncodeDate(2024, 3, 1)}, EncodeDate(2024, 2, 29) + 0.99, true},
      // the end day of a span counts whole
      {{tmSpan, trModify, 0, 0, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 5)},
       EncodeDateTime(2024, 3, 5, 23, 59, 0, 0), true},
      {{tmSpan, trModify, 0, 0, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 5)},
       EncodeDate(2024, 3, 6), false},
      {{tmSpan, trModify, 0, 0, EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 5)},
       EncodeDate(2024, 2, 29), false},
      // today from 14:37
      {{tmToday, trModify, 0, 877.0 / 1440}, EncodeDateTime(2024, 3, 20, 14, 37, 0, 0), true},
      {{tmToday, trModify, 0, 877.0 / 1440}, EncodeDateTime(2024, 3, 20, 14, 36, 0, 0), false},
      // not older than 2 days: from the 18th on, whatever the time of day
      {{tmLastDays, trModify, 2}, EncodeDateTime(2024, 3, 18, 0, 1, 0, 0), true},
      {{tmLastDays, trModify, 2}, EncodeDateTime(2024, 3, 17, 23, 59, 0, 0), false},
      {{tmPrevDays, trModify, 2}, EncodeDateTime(2024, 3, 17, 23, 59, 0, 0), true},
      {{tmPrevDays, trModify, 2}, EncodeDate(2024, 3, 18), false},
      {{tmUpdate}, last_backup + 0.0001, true},
      {{tmUpdate}, last_backup, false},
      {{tmOff}, today, false},
      {{tmError}, today, false},
      {{tmPrompt}, today, false},
  };
  // Newer includes its boundary and older excludes it; a span's end date counts up to the next
  // midnight; 877/1440 of a day is 14:37, which counts for today; two last days from the 20th
  // start at midnight of the 18th and prev days is the rest; update needs a time strictly after
  // the last backup; off, error and prompt never pass.
  int i = 0;
  for (const Case& c : cases) {
    // The case index is streamed so a failure names its row.
    EXPECT_EQ(MatchesTimeSlot(c.period, c.t, today, last_backup), c.passes) << "case " << i;
    ++i;
  }
}

TEST(TimePeriod, TimeReference) {
  const TDateTime today = EncodeDate(2024, 3, 20);
  const TDateTime old_time = EncodeDate(2023, 1, 1);
  const TDateTime new_time = EncodeDate(2024, 3, 19);
  TTimePeriod p{tmNewer, trModify, 0, 0, EncodeDate(2024, 1, 1)};
  // The modify time comes first and the create time second: trModify tests the first, trCreate the
  // second, and trBoth passes when either passes, so only two old times fail.
  EXPECT_TRUE(MatchesTimePeriod(p, new_time, old_time, today, 0));
  EXPECT_FALSE(MatchesTimePeriod(p, old_time, new_time, today, 0));
  p.TmRef = trCreate;
  EXPECT_FALSE(MatchesTimePeriod(p, new_time, old_time, today, 0));
  EXPECT_TRUE(MatchesTimePeriod(p, old_time, new_time, today, 0));
  p.TmRef = trBoth;
  EXPECT_TRUE(MatchesTimePeriod(p, new_time, old_time, today, 0));
  EXPECT_TRUE(MatchesTimePeriod(p, old_time, new_time, today, 0));
  EXPECT_FALSE(MatchesTimePeriod(p, old_time, old_time, today, 0));
}

}  // namespace
}  // namespace sv
