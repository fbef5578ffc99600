// The file-date selection of a source folder (and of a run started with a
// time slot on the command line): which files a backup takes by their age.
#pragma once

#include <cstdint>

#include "foundation/date_time.h"

namespace sv {

// Ordinals 0-10, as task files store them.
enum TTimeMode : uint8_t {
  tmAll,       // every file
  tmNewer,     // files since Dat1
  tmOlder,     // files before Dat2
  tmSpan,      // files from Dat1 up to and including the day Dat2
  tmToday,     // files of today from DayTime on
  tmLastDays,  // files not older than Days days
  tmPrevDays,  // files older than Days days
  tmUpdate,    // only what update mode selects (newer than the last backup)
  tmOff,       // no period set, or the dialog was cancelled
  tmError,     // the command line gave an invalid period: nothing is selected
  tmPrompt,    // ask for the period when the run starts
};

// Which file time is compared.
enum TTimeRef : uint8_t { trModify, trCreate, trBoth };

struct TTimePeriod {
  TTimeMode Mode = tmAll;
  TTimeRef TmRef = trModify;
  int32_t Days = 0;        // for tmLastDays and tmPrevDays
  TDateTime DayTime = 0;   // time of day (fraction only) for tmToday
  TDateTime Dat1 = 0;      // whole days: start for tmNewer and tmSpan
  TDateTime Dat2 = 0;      // whole days: end for tmOlder and tmSpan
};

// Whether one local file time `t` passes `Period` by its mode alone (TmRef
// is not looked at). `Today` is the run's date (whole days, taken once at
// its start), `LastBackupTime` the previous backup of the task. tmOff,
// tmError and tmPrompt pass nothing.
bool MatchesTimeSlot(const TTimePeriod& Period, TDateTime t, TDateTime Today,
                     TDateTime LastBackupTime);

// The date test of a file: with trModify the last-write time is tested,
// with trCreate the creation time, with trBoth the file passes when either
// does (local times).
bool MatchesTimePeriod(const TTimePeriod& Period, TDateTime WriteTime, TDateTime CreationTime,
                       TDateTime Today, TDateTime LastBackupTime);

}  // namespace sv
