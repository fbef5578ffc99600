// TAutoTask: one automatic-start entry of the main program (start at logon,
// daily at a time, at logoff, on weekdays, on request) with its alternating
// full/differential/incremental cycle (TSchedule). Entries live in sections
// "AutoTask0" .. "AutoTask15" of the settings file; this class reads and
// writes one section and builds the entry's display texts. Deciding when an
// entry is due is the scheduler's business.
//
// "Today" and "tomorrow" come from TimeSource::Current(), so tests fix them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/bu_consts.h"

namespace sv {

class TMemIniFile;
class TUnicodeIniFile;

class TAutoTask {
 public:
  TAutoStart BuProcess = asNone;  // asNone: the entry is inactive
  TThreadPriority ThPr = tpNormal;
  TInteraction AutoEnd = iaDelay;
  int32_t ErrStatus = 0;          // exit state of the last run
  TSchedule SchedProps;
  uint32_t WeekDay = 127;         // bit 0 Monday .. bit 6 Sunday
  bool RunIfMissed = true;
  double LastTime = 0;            // TDateTime of the last run; 0 when none
  double NextTime = 0;            // next run; its time of day is the start time
  std::string TaskName;           // caption of the entry
  std::string TaskPath;           // full name of the task file

  // An entry for the task file `name`: TaskName is its file name without
  // extension; everything else as Reset leaves it.
  explicit TAutoTask(std::string_view name = {});

  // Inactive, ends with a count-down, normal priority, no alternating
  // schedule (step 1 of 1, cycle start pending), all weekdays, catch up on
  // missed runs, never run, start time 08:00.
  void Reset();

  // Reads the section `sekt` (TaskPath stays: the main window reads "Name").
  // Values out of range read as their defaults; the remark after ";" in the
  // date and time keys is ignored.
  void LoadFromIni(const TMemIniFile& ini, std::string_view sekt);
  // Empties the section (keeping it) and writes every key in the fixed
  // order. An entry without TaskPath is reset and its names cleared first.
  void SaveToIni(TUnicodeIniFile& ini, std::string_view sekt);
  // After a run: ErrStatus := exit_code and "ErrorStatus" written; when the
  // backup ended normally also the cycle and the last and next run.
  void SaveScheduleToIni(TUnicodeIniFile& ini, std::string_view sekt, int32_t exit_code,
                         bool bu_succeeded);

  // The bit of dt's ISO weekday is set in WeekDay.
  bool WeekdayInSchedule(double dt) const;
  bool IsActive() const { return BuProcess != asNone; }

  // One line for the entry lists ("On next logon", "Today at 08:00", ...);
  // empty without TaskPath.
  std::string GetScheduleDesc() const;
  // The lines of the alternating schedule, joined by "\n".
  std::string GetScheduleInfo() const;
  // Short form of the alternating schedule ("D3/7-I"); empty without one.
  std::string GetAltSchedDesc() const;

 private:
  void WriteActCycle(TUnicodeIniFile& ini, std::string_view sekt) const;
  void WriteTimeKeys(TUnicodeIniFile& ini, std::string_view sekt) const;
};

// Day number of a TDateTime counted with 0001-01-01 as day 1 (1899-12-30 is
// day 693,594), and the milliseconds of its day, as the settings file keeps
// them.
int32_t DateToDayNumber(double dt);
int32_t TimeToMilliseconds(double dt);

// What the "Alternating schedule" dialog chose, and the schedule it makes of
// it when confirmed: the recurrence (0 none, 1 daily, 2 weekly, 3 one per
// week), the backup mode, the steps per cycle and current step as shown,
// the day of the full backup (0 Monday), whether the full-backup group is
// shown and "Immediately" is chosen, and the pending cycle start.
struct TScheduleChoice {
  int Recurrence = 0;
  TSchedMode Mode = smNormal;
  int Steps = 1;
  int CurrentStep = 1;
  int FullDay = 0;
  bool FullVisible = false;
  bool Immediately = false;
  int32_t PendingLastZyk = 1000;
};
// Fills `sched` from the dialog's choice: "2x" modes double the steps; a
// daily cycle of whole weeks starts at today's ISO weekday and keeps the
// full-backup day; an immediate start clears WeekZyk and LastZyk.
void ApplyScheduleChoice(const TScheduleChoice& choice, TSchedule& sched);

}  // namespace sv
