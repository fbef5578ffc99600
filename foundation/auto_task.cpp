/*
 * TAutoTask holds one scheduled task: its start mode, weekday mask, last and next start times, and
 * the step-cycle state in SchedProps. LoadFromIni reads these from an ini section and replaces
 * out-of-range values with defaults. SaveToIni rewrites the whole section. SaveScheduleToIni,
 * after a run, writes the error status and, only when the run succeeded, the cycle and time keys.
 * Dates and times are stored as a day number and a millisecond count, each followed by " ; " and
 * readable text. Several keys pack two numbers as high * 1000 + low. The Get...Desc and Get...Info
 * methods turn this state into display texts.
 */
#include "foundation/auto_task.h"

#include <filesystem>

#include "foundation/date_time.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"

namespace sv {
namespace {

// LoadFromIni treats day numbers outside this range as invalid.
constexpr int32_t kFirstValidDay = 693596;  // 1900-01-01
constexpr int32_t kLastValidDay = 3652059;  // 9999-12-31
constexpr int32_t kMsPerDay = 86400000;
// Reset and LoadFromIni fall back to this start time when no valid time is stored.
constexpr int32_t kDefaultStartMs = 28800000;  // 08:00

// ISO weekday (1 Monday .. 7 Sunday) of a TDateTime.
int IsoWeekday(double dt) { return (DayOfWeek(dt) + 5) % 7 + 1; }

// The number before the ";" of a date or time key.
int64_t ReadStamp(const TMemIniFile& ini, std::string_view sekt, std::string_view key,
                  int64_t def) {
  // Only the number before ";" is parsed; the readable text that WriteTimeKeys appends after it is
  // ignored.
  return FirstItemInt64(ini.ReadString(sekt, key, ""), U';', def);
}

// Callers range-check day and ms before calling this, so the TTimeStamp is always valid.
double StampToDateTime(int64_t day, int64_t ms) {
  TTimeStamp ts;
  ts.Date = static_cast<int>(day);
  ts.Time = static_cast<int>(ms);
  return TimeStampToDateTime(ts);
}

// Any stored integer below 0 or above last yields def instead of an undefined enum value.
template <typename E>
E EnumOrDefault(int32_t v, E last, E def) {
  return v >= 0 && v <= static_cast<int32_t>(last) ? static_cast<E>(v) : def;
}

std::string TimeDisplay(double dt) {
  return FormatDateTime(TSuiteGlobals::Current().TimeDisplayFormat, dt);
}

}  // namespace

int32_t DateToDayNumber(double dt) { return DateTimeToTimeStamp(dt).Date; }

int32_t TimeToMilliseconds(double dt) { return DateTimeToTimeStamp(dt).Time; }

// The stem becomes the default caption, e.g. "tasks/Daily.ini" gives "Daily"; LoadFromIni may
// replace it with the Caption key.
TAutoTask::TAutoTask(std::string_view name) : TaskPath(name) {
  TaskName = std::filesystem::path(TaskPath).stem().string();
  Reset();
}

void TAutoTask::Reset() {
  BuProcess = asNone;
  AutoEnd = iaDelay;
  ErrStatus = 0;
  ThPr = tpNormal;
  SchedProps.StepMode = 0;
  SchedProps.AktZyk = 1;
  SchedProps.WeekZyk = 0;
  SchedProps.NumZyk = 1;
  SchedProps.FullZyk = 0;
  SchedProps.SchedMode = smNormal;
  SchedProps.LastZyk = 1000;
  // All seven weekday bits set, Monday (bit 0) through Sunday (bit 6).
  WeekDay = 127;
  RunIfMissed = true;
  LastTime = 0;
  // NextTime holds only a time of day here (1/3 of a day), with no date part.
  NextTime = kDefaultStartMs / static_cast<double>(kMsPerDay);
}

void TAutoTask::LoadFromIni(const TMemIniFile& ini, std::string_view sekt) {
  std::string caption = ini.ReadString(sekt, "Caption", TaskName);
  if (!caption.empty()) TaskName = caption;
  BuProcess = EnumOrDefault(ini.ReadInteger(sekt, "Mode", 0), asByRequest, asNone);
  AutoEnd = EnumOrDefault(ini.ReadInteger(sekt, "AutoEnd", iaDelay), iaNone, iaDelay);
  ThPr = EnumOrDefault(ini.ReadInteger(sekt, "Priority", tpNormal), tpTimeCritical, tpNormal);
  ErrStatus = ini.ReadInteger(sekt, "ErrorStatus", 0);

  int32_t week_day = ini.ReadInteger(sekt, "WeekDay", 127);
  // SaveToIni packs the key as mask + 256 for RunIfMissed + 512 as the marker tested below.
  RunIfMissed = (week_day & 0x100) != 0;
  // Entries stored before the weekday marker (bit 9) held no weekdays for a
  // daily start at a time: they run every day.
  if ((week_day & 0x200) != 0 || BuProcess != asDailyAt)
    WeekDay = static_cast<uint32_t>(week_day) & 0xFF;
  else
    WeekDay = 127;

  double today = Today();
  int64_t last_day = ReadStamp(ini, sekt, "LastDate", 0);
  int64_t last_ms = ReadStamp(ini, sekt, "LastTime", 0);
  // A stored date or time outside the valid ranges means the task never ran.
  if (last_day < kFirstValidDay || last_day > kLastValidDay || last_ms < 0 || last_ms >= kMsPerDay)
    LastTime = 0;
  else
    LastTime = StampToDateTime(last_day, last_ms);
  if (LastTime > today + 1) LastTime = 0;  // a clock that was wrong once

  // When no next date is stored, the default is today.
  int64_t next_day = ReadStamp(ini, sekt, "BackupDate", DateToDayNumber(today));
  int64_t next_ms = ReadStamp(ini, sekt, "BackupTime", kDefaultStartMs);
  // An invalid next date keeps the (checked) time but moves it to today, e.g. day 5 with 36000000
  // ms becomes today at 10:00.
  if (next_ms < 0 || next_ms >= kMsPerDay) next_ms = kDefaultStartMs;
  if (next_day < kFirstValidDay || next_day > kLastValidDay)
    NextTime = today + next_ms / static_cast<double>(kMsPerDay);
  else
    NextTime = StampToDateTime(next_day, next_ms);

  SchedProps.StepMode = ini.ReadInteger(sekt, "StepMode", 0);
  int32_t cycles = ini.ReadInteger(sekt, "Cycles", 1);
  // Only step mode 1 keeps the thousands part (the full-backup day), e.g. Cycles 3014 gives
  // FullZyk 3 and NumZyk 14; with step mode 2 the same key gives FullZyk 0 and NumZyk 14.
  if (SchedProps.StepMode != 1) cycles %= 1000;
  if (cycles > 1000) {
    SchedProps.FullZyk = cycles / 1000;
    SchedProps.NumZyk = cycles % 1000;
  } else {
    SchedProps.FullZyk = 0;
    SchedProps.NumZyk = cycles;
  }
  // Packed like Cycles, e.g. 2005 gives WeekZyk 2 and AktZyk 5. WriteActCycle packs it back.
  int32_t act = ini.ReadInteger(sekt, "ActCycle", 1);
  if (act > 1000) {
    SchedProps.WeekZyk = act / 1000;
    SchedProps.AktZyk = act % 1000;
  } else {
    SchedProps.WeekZyk = 0;
    SchedProps.AktZyk = act;
  }
  SchedProps.SchedMode = EnumOrDefault(ini.ReadInteger(sekt, "SchedMode", 0), smIncr2, smNormal);
  SchedProps.LastZyk = ini.ReadInteger(sekt, "LastCycle", 1000);
}

void TAutoTask::WriteActCycle(TUnicodeIniFile& ini, std::string_view sekt) const {
  ini.WriteInteger(sekt, "ActCycle", SchedProps.WeekZyk * 1000 + SchedProps.AktZyk);
}

void TAutoTask::WriteTimeKeys(TUnicodeIniFile& ini, std::string_view sekt) const {
  int32_t last_day = DateToDayNumber(LastTime);
  // Writing such dates as 0 makes LoadFromIni's range check read them back as LastTime 0.
  if (last_day <= 693595) last_day = 0;
  ini.WriteString(sekt, "LastDate", std::to_string(last_day) + DateRemark(LastTime));
  ini.WriteString(sekt, "LastTime",
                  std::to_string(TimeToMilliseconds(LastTime)) + " ; " + TimeToStr(LastTime));
  ini.WriteString(sekt, "BackupDate",
                  std::to_string(DateToDayNumber(NextTime)) + " ; " + DateToStr(NextTime));
  int32_t next_ms = TimeToMilliseconds(NextTime);
  // Times under one second are written as exactly midnight.
  if (next_ms < 1000) next_ms = 0;
  ini.WriteString(sekt, "BackupTime", std::to_string(next_ms) + " ; " + TimeToStr(NextTime));
}

void TAutoTask::SaveToIni(TUnicodeIniFile& ini, std::string_view sekt) {
  // A task without a path is written with default values and an empty caption.
  if (TaskPath.empty()) {
    Reset();
    TaskName.clear();
  }
  // The section is emptied first, so no key from an earlier save survives.
  ini.EraseSectionValues(sekt);
  ini.WriteString(sekt, "Name", TaskPath);
  ini.WriteString(sekt, "Caption", TaskName);
  ini.WriteInteger(sekt, "Mode", BuProcess);
  ini.WriteInteger(sekt, "AutoEnd", AutoEnd);
  ini.WriteInteger(sekt, "Priority", ThPr);
  ini.WriteInteger(sekt, "ErrorStatus", ErrStatus);
  ini.WriteInteger(sekt, "StepMode", SchedProps.StepMode);
  ini.WriteInteger(sekt, "Cycles", SchedProps.FullZyk * 1000 + SchedProps.NumZyk);
  WriteActCycle(ini, sekt);
  ini.WriteInteger(sekt, "SchedMode", SchedProps.SchedMode);
  ini.WriteInteger(sekt, "LastCycle", SchedProps.LastZyk);
  // Example: mask 31 (Monday to Friday) with RunIfMissed is written as 31 + 512 + 256 = 799.
  ini.WriteInteger(sekt, "WeekDay",
                   static_cast<int32_t>((WeekDay & 0xFF) + 512 + (RunIfMissed ? 256 : 0)));
  WriteTimeKeys(ini, sekt);
}

void TAutoTask::SaveScheduleToIni(TUnicodeIniFile& ini, std::string_view sekt,
                                  int32_t exit_code, bool bu_succeeded) {
  ErrStatus = exit_code;
  ini.WriteInteger(sekt, "ErrorStatus", ErrStatus);
  // After a failed run, only the error status is written; the cycle and time keys keep their
  // previous values.
  if (!bu_succeeded) return;
  WriteActCycle(ini, sekt);
  ini.WriteInteger(sekt, "LastCycle", SchedProps.LastZyk);
  WriteTimeKeys(ini, sekt);
}

bool TAutoTask::WeekdayInSchedule(double dt) const {
  // Example: a Wednesday has ISO weekday 3 and tests bit 2 (value 4).
  return (WeekDay >> (IsoWeekday(dt) - 1)) & 1;
}

std::string TAutoTask::GetScheduleDesc() const {
  if (TaskPath.empty()) return {};
  // This compares only weekdays, not full dates.
  bool on_today = IsoWeekday(NextTime) == IsoWeekday(Today());
  std::string day_name = GetLongDayName(IsoWeekday(NextTime));
  switch (BuProcess) {
    case asLogon:
      return _("On next logon");
    case asDaily:
      return _("Tomorrow on logon");
    case asDailyAt:
      if (on_today) return _("Today at ") + TimeDisplay(NextTime);
      return Format(_("Next %s at %s"), {day_name, TimeDisplay(NextTime)});
    case asLogoff:
      return Format(_("On logoff not before %s"), {TimeDisplay(NextTime)});
    case asWeekly:
      return _("On first logon on ") + day_name;
    case asWeekDay:
      if (on_today) return _("Today on next logoff");
      return _("On first logoff on ") + day_name;
    case asByRequest:
      return _("By request");
    case asNone:
      break;
  }
  // asNone, and any mode not listed above, is shown as deactivated.
  return _("Deactivated");
}

std::string TAutoTask::GetScheduleInfo() const {
  const TSchedule& s = SchedProps;
  if (s.StepMode < 1) return _("No schedule configured!");
  // For these two modes ApplyScheduleChoice doubled NumZyk, so the texts below halve it again.
  bool twice = s.SchedMode == smDiff2 || s.SchedMode == smIncr2;
  std::string mode_text;
  switch (s.SchedMode) {
    case smDiff:
    case smDiff2:
      mode_text = _("As in task + Differential");
      break;
    case smIncr:
    case smIncr2:
      mode_text = _("As in task + Incremental");
      break;
    default:
      mode_text = _("As defined in task");
  }
  std::string text = _("Mode: ") + mode_text + "\n";
  // A daily schedule with a mode other than smNormal and a whole number of weeks is shown by
  // weekday. Example: NumZyk 14 with smIncr2 gives 2 weeks and a full backup each week on FullZyk
  // + 1.
  if (s.StepMode == 1 && s.SchedMode != smNormal && s.NumZyk > 0 && s.NumZyk % 7 == 0) {
    int weeks = s.NumZyk / 7;
    text += Format(_("Daily - %u-week cycle"), {weeks}) + "\n";
    int every = twice ? weeks / 2 : weeks;
    std::string each = _("each ");
    if (every > 1) each += OrdinalText(every);
    text += Format(_("Full on %s"), {each + GetLongDayName(s.FullZyk + 1)}) + "\n";
    std::string step = GetShortDayName(s.AktZyk);
    // The week ordinal appears only when the cycle spans more than one week.
    if (s.NumZyk > 7) step += ", " + OrdinalText(s.WeekZyk + 1) + _("week");
    return text + Format(_("Current step: %s"), {step});
  }
  // Example: NumZyk 8 in a doubled mode is shown as "2x4".
  std::string count = twice ? "2x" + std::to_string(s.NumZyk / 2) : std::to_string(s.NumZyk);
  if (s.StepMode == 1)
    text += Format(_("Daily change (%s days)"), {count}) + "\n";
  else if (s.StepMode == 2)
    text += Format(_("Daily - weekly change (%s weeks)"), {count}) + "\n";
  else
    text += Format(_("Weekly change (%s weeks)"), {count}) + "\n";
  std::string step = OrdinalText(s.AktZyk) + (s.StepMode == 1 ? _("day") : _("week"));
  return text + Format(_("Current step: %s"), {step});
}

std::string TAutoTask::GetAltSchedDesc() const {
  const TSchedule& s = SchedProps;
  if (s.StepMode < 1) return {};
  // Example: StepMode 2, AktZyk 3, NumZyk 4 and smIncr give "DW3/4-I".
  std::string code = s.StepMode == 1 ? "D" : s.StepMode == 2 ? "DW" : "W";
  code += std::to_string(s.AktZyk) + "/" + std::to_string(s.NumZyk);
  switch (s.SchedMode) {
    case smDiff: return code + "-D";
    case smIncr: return code + "-I";
    case smDiff2: return code + "-D2";
    case smIncr2: return code + "-I2";
    case smNormal: break;
  }
  return code;
}

void ApplyScheduleChoice(const TScheduleChoice& choice, TSchedule& sched) {
  sched.StepMode = choice.Recurrence;
  sched.SchedMode = choice.Mode;
  sched.NumZyk = choice.Steps;
  // Doubled modes cover the chosen step count twice.
  if (choice.Mode == smDiff2 || choice.Mode == smIncr2) sched.NumZyk *= 2;
  bool daily_weeks = choice.Recurrence == 1 && sched.NumZyk % 7 == 0;
  // For a daily cycle of whole weeks, the current step is today's ISO weekday, which
  // GetScheduleInfo shows as a day name.
  sched.AktZyk = daily_weeks ? IsoWeekday(Today()) : choice.CurrentStep;
  sched.FullZyk = choice.Recurrence == 1 ? choice.FullDay : 0;
  // Starting immediately resets the week and last-cycle counters. Otherwise WeekZyk is left
  // unchanged.
  if (choice.FullVisible && choice.Immediately) {
    sched.WeekZyk = 0;
    sched.LastZyk = 0;
  } else {
    sched.LastZyk = choice.PendingLastZyk;
  }
}

}  // namespace sv
