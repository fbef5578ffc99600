/*
 * Tests a file's times against a task's date period: MatchesTimePeriod picks which time to test
 * (write, creation or either), and MatchesTimeSlot applies the mode's comparison against the run's
 * day or the last backup.
 */
#include "foundation/time_period.h"

#include <cmath>

namespace sv {

bool MatchesTimeSlot(const TTimePeriod& Period, TDateTime t, TDateTime Today,
                     TDateTime LastBackupTime) {
  const TDateTime today = std::floor(Today);
  switch (Period.Mode) {
    case tmAll: return true;
    case tmNewer: return t >= Period.Dat1;
    case tmOlder: return t < Period.Dat2;
    // Example: Dat1 = 100, Dat2 = 105; t = 105.9 passes, and t = 106.0 is the next day and fails.
    case tmSpan: return Period.Dat1 <= t && t < Period.Dat2 + 1;  // Dat2's whole day
    case tmToday: return t >= today + Period.DayTime;
    // Example: Today 200.5 floors to 200; with Days = 3, files dated day 197 or later pass.
    case tmLastDays: return std::floor(t) >= today - Period.Days;
    case tmPrevDays: return std::floor(t) < today - Period.Days;
    case tmUpdate: return t > LastBackupTime;
    default: return false;
  }
}

bool MatchesTimePeriod(const TTimePeriod& Period, TDateTime WriteTime, TDateTime CreationTime,
                       TDateTime Today, TDateTime LastBackupTime) {
  switch (Period.TmRef) {
    case trCreate: return MatchesTimeSlot(Period, CreationTime, Today, LastBackupTime);
    case trBoth:
      return MatchesTimeSlot(Period, WriteTime, Today, LastBackupTime) ||
             MatchesTimeSlot(Period, CreationTime, Today, LastBackupTime);
    default: return MatchesTimeSlot(Period, WriteTime, Today, LastBackupTime);
  }
}

}  // namespace sv
