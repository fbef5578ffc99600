/*
 * Checks how TAutoTask writes an automatic start entry to an INI section, reads it back, describes
 * its schedule and takes a schedule dialog choice. SaveToIni writes a fixed key order and packs
 * several fields into single integers. LoadFromIni unpacks them and falls back to defaults or
 * repairs values judged against the current clock. SaveScheduleToIni rewrites only the run state.
 * Every fixture installs a fixed time source and suite globals for its lifetime, so "today" is
 * always kJan3 at 10:00.
 */
#include "foundation/auto_task.h"

#include <gtest/gtest.h>

#include <chrono>

#include "foundation/date_time.h"
#include "foundation/ini_file.h"
#include "platform/time_source.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

using namespace std::chrono;

constexpr double kJan1 = 45292;  // 2024-01-01, a Monday
constexpr double kJan3 = 45294;  // Wednesday: "today" in these tests

// Tests run with TZ=UTC, so the fixed UTC instant is also local time.
class AutoTaskTest : public ::testing::Test {
 protected:
  // The fixed instant is kJan3 at 10:00, so "today", "tomorrow" and the current ISO weekday (3) in
  // every expectation follow from it.
  FixedTimeSource clock_{sys_days{year{2024} / 1 / 3} + hours{10}};
  ScopedTimeSource use_clock_{clock_};
  TSuiteGlobals globals_;
  // Members are built in declaration order, so each scoped installer is constructed after the
  // object it installs and destroyed before it.
  ScopedSuiteGlobals use_globals_{globals_};
  test::TempDir dir_;
  std::string file_ = dir_ / "SvMain.ini";
};

// LastTime is kJan1 plus 6:30:15 expressed as a fraction of a day, which is 23415 s and is saved
// as 23415000 ms.
TAutoTask SampleEntry() {
  TAutoTask t("/home/me/tasks/Daily.buj");
  t.BuProcess = asDailyAt;
  t.AutoEnd = iaQuiet;
  t.ThPr = tpLower;
  t.SchedProps = {1, 0, 3, 1, 14, 3, smIncr};
  t.WeekDay = 31;
  t.RunIfMissed = true;
  t.LastTime = kJan1 + (6 * 3600 + 30 * 60 + 15) / 86400.0;
  t.NextTime = kJan3 + 1 + 0.5 / 86400000.0;  // 500 ms after midnight
  return t;
}

// The stray "Obsolete" key written first must be gone afterwards, so SaveToIni replaces the whole
// section rather than adding to it.
TEST_F(AutoTaskTest, SavedKeysInTableOrder) {
  {
    auto ini = TUnicodeIniFile::CreateForWrite(file_, false);
    ini.WriteString("AutoTask0", "Obsolete", "x");
    TAutoTask t = SampleEntry();
    t.SaveToIni(ini, "AutoTask0");
  }
  auto ini = TUnicodeIniFile::CreateForRead(file_);
  // Packed values traced: Cycles 3014 = 3 * 1000 + 14; ActCycle 1003 = 1000 * WeekZyk 1 + AktZyk
  // 3; WeekDay 799 = days 31 plus 768 in the higher bits, which read back as WeekDay 31 with
  // RunIfMissed; LastDate 738886 is kJan1 as a day number and BackupDate 738889 is three days
  // later; Caption is the file name without its extension.
  EXPECT_EQ(ini.ReadSectionValues("AutoTask0"), (std::vector<std::string>{
                                                     "Name=/home/me/tasks/Daily.buj",
                                                     "Caption=Daily",
                                                     "Mode=3",
                                                     "AutoEnd=2",
                                                     "Priority=2",
                                                     "ErrorStatus=0",
                                                     "StepMode=1",
                                                     "Cycles=3014",
                                                     "ActCycle=1003",
                                                     "SchedMode=2",
                                                     "LastCycle=0",
                                                     "WeekDay=799",
                                                     "LastDate=738886 ; 2024-01-01",
                                                     "LastTime=23415000 ; 06:30:15",
                                                     "BackupDate=738889 ; 2024-01-04",
                                                     "BackupTime=0 ; 00:00:00",
                                                 }));

  TAutoTask back("/home/me/tasks/Daily.buj");
  back.LoadFromIni(ini, "AutoTask0");
  TAutoTask want = SampleEntry();
  EXPECT_EQ(back.BuProcess, want.BuProcess);
  EXPECT_EQ(back.AutoEnd, want.AutoEnd);
  EXPECT_EQ(back.ThPr, want.ThPr);
  EXPECT_EQ(back.WeekDay, 31u);
  EXPECT_TRUE(back.RunIfMissed);
  EXPECT_EQ(back.SchedProps.FullZyk, 3);
  EXPECT_EQ(back.SchedProps.NumZyk, 14);
  EXPECT_EQ(back.SchedProps.WeekZyk, 1);
  EXPECT_EQ(back.SchedProps.AktZyk, 3);
  EXPECT_EQ(back.SchedProps.SchedMode, smIncr);
  EXPECT_EQ(back.SchedProps.LastZyk, 0);
  EXPECT_NEAR(back.LastTime, want.LastTime, 1e-9);
  // The 500 ms of NextTime are lost on saving (BackupTime=0), so only the midnight of kJan3 + 1
  // comes back.
  EXPECT_DOUBLE_EQ(back.NextTime, kJan3 + 1);
}

// An entry that never ran stores 0 for its last date and time. Its next run defaults to 08:00
// (28800000 ms), and its default WeekDay 127 is stored with the same 768 added, giving 895.
TEST_F(AutoTaskTest, NeverRunEntryAndEntryWithoutTask) {
  {
    auto ini = TUnicodeIniFile::CreateForWrite(file_, false);
    TAutoTask fresh("/t/a.buj");
    fresh.SaveToIni(ini, "AutoTask1");
    TAutoTask empty;
    empty.BuProcess = asLogon;
    empty.TaskName = "left over";
    empty.SaveToIni(ini, "AutoTask2");
    // Saving an entry without a task name writes empty Name and Caption and Mode 0, and also sets
    // the object's own mode to asNone.
    EXPECT_EQ(empty.BuProcess, asNone);
  }
  auto ini = TUnicodeIniFile::CreateForRead(file_);
  EXPECT_EQ(ini.ReadString("AutoTask1", "LastDate", "?"), "0");
  EXPECT_EQ(ini.ReadString("AutoTask1", "LastTime", "?"), "0 ; 00:00:00");
  EXPECT_EQ(ini.ReadString("AutoTask1", "BackupTime", "?"), "28800000 ; 08:00:00");
  EXPECT_EQ(ini.ReadString("AutoTask1", "WeekDay", "?"), "895");
  EXPECT_EQ(ini.ReadString("AutoTask2", "Name", "?"), "");
  EXPECT_EQ(ini.ReadString("AutoTask2", "Caption", "?"), "");
  EXPECT_EQ(ini.ReadString("AutoTask2", "Mode", "?"), "0");

  TAutoTask t("/t/a.buj");
  t.LoadFromIni(ini, "AutoTask1");
  EXPECT_EQ(t.LastTime, 0);
}

// Each case loads one section into a fresh entry and checks every unpacked field.
TEST_F(AutoTaskTest, ReadingRules) {
  struct Case {
    const char* lines;
    TAutoStart mode;
    uint32_t week_day;
    bool run_if_missed;
    int full, num, week, akt;
    double last, next;
  } cases[] = {
      // Cycles split only for daily steps; ActCycle always above 1000.
      {"Mode=3\nWeekDay=799\nStepMode=1\nCycles=3014\nActCycle=2005", asDailyAt, 31, true, 3, 14,
       2, 5, 0, kJan3 + 1.0 / 3},
      {"Mode=1\nWeekDay=31\nStepMode=2\nCycles=3014", asLogon, 31, false, 0, 14, 0, 1, 0,
       kJan3 + 1.0 / 3},
      // Stored before the weekday marker: a daily start at a time runs daily.
      {"Mode=3\nWeekDay=31", asDailyAt, 127, false, 0, 1, 0, 1, 0, kJan3 + 1.0 / 3},
      // A last run after the start of tomorrow means a wrong clock; a next
      // date before 1900 keeps the time of day for today.
      {"LastDate=738889\nLastTime=3600000\nBackupDate=5 ; x\nBackupTime=43200000", asNone, 127,
       false, 0, 1, 0, 1, 0, kJan3 + 0.5},
      {"LastDate=738888 ; 2024-01-03\nLastTime=0\nBackupDate=738890\nBackupTime=1000", asNone,
       127, false, 0, 1, 0, 1, kJan3, kJan3 + 2 + 1.0 / 86400},
      // Out of range and unreadable values give the defaults.
      {"Mode=99\nLastDate=abc\nBackupTime=99999999999", asNone, 127, false, 0, 1, 0, 1, 0,
       kJan3 + 1.0 / 3},
  };
  for (const Case& c : cases) {
    TMemIniFile ini("");
    // The "[AutoTask0]" header is prepended because each case only holds the key lines.
    ini.SetText(std::string("[AutoTask0]\n") + c.lines);
    TAutoTask t("/t/x.buj");
    t.LoadFromIni(ini, "AutoTask0");
    // The trace is set after loading, so it labels only the EXPECT failures below.
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(t.BuProcess, c.mode);
    EXPECT_EQ(t.WeekDay, c.week_day);
    EXPECT_EQ(t.RunIfMissed, c.run_if_missed);
    EXPECT_EQ(t.SchedProps.FullZyk, c.full);
    EXPECT_EQ(t.SchedProps.NumZyk, c.num);
    EXPECT_EQ(t.SchedProps.WeekZyk, c.week);
    EXPECT_EQ(t.SchedProps.AktZyk, c.akt);
    EXPECT_NEAR(t.LastTime, c.last, 1e-9);
    EXPECT_NEAR(t.NextTime, c.next, 1e-9);
    // TaskName is taken from the path passed to the constructor, not from the section, so
    // "/t/x.buj" gives "x" in every case.
    EXPECT_EQ(t.TaskName, "x");
  }
}

// With the second flag false only ErrorStatus is written. With it true the cycle counters and the
// last and next run dates and times follow, in the order checked below.
TEST_F(AutoTaskTest, ScheduleAfterARun) {
  auto ini = TUnicodeIniFile::CreateForWrite(file_, false);
  TAutoTask t = SampleEntry();
  t.SaveScheduleToIni(ini, "AutoTask3", 5, false);
  EXPECT_EQ(t.ErrStatus, 5);
  EXPECT_EQ(ini.ReadSectionValues("AutoTask3"), (std::vector<std::string>{"ErrorStatus=5"}));
  t.SaveScheduleToIni(ini, "AutoTask3", 0, true);
  EXPECT_EQ(ini.ReadSection("AutoTask3"),
            (std::vector<std::string>{"ErrorStatus", "ActCycle", "LastCycle", "LastDate",
                                      "LastTime", "BackupDate", "BackupTime"}));
  EXPECT_EQ(ini.ReadString("AutoTask3", "ErrorStatus", ""), "0");
  ini.Close();
}

// Against the 10:00 clock on Wednesday kJan3, a daily time that lies in the past is described by
// its time of day for today ("Today at 18:00"), and a date two days ahead is described by its
// weekday.
TEST_F(AutoTaskTest, Descriptions) {
  struct Case {
    TAutoStart mode;
    double next;
    const char* desc;
  } cases[] = {
      {asLogon, kJan3, "On next logon"},
      {asDaily, kJan3, "Tomorrow on logon"},
      {asDailyAt, kJan3 - 7 + 0.75, "Today at 18:00"},
      {asDailyAt, kJan3 + 2 + 1.0 / 3, "Next Friday at 08:00"},
      {asLogoff, kJan3 + 0.5, "On logoff not before 12:00"},
      {asWeekly, kJan1, "On first logon on Monday"},
      {asWeekDay, kJan3 + 7, "Today on next logoff"},
      {asWeekDay, kJan1, "On first logoff on Monday"},
      {asByRequest, kJan3, "By request"},
      {asNone, kJan3, "Deactivated"},
  };
  for (const Case& c : cases) {
    TAutoTask t("/t/x.buj");
    t.BuProcess = c.mode;
    t.NextTime = c.next;
    EXPECT_EQ(t.GetScheduleDesc(), c.desc);
  }
  // An entry without a task name gives an empty description even though its mode still counts as
  // active.
  TAutoTask unnamed;
  unnamed.BuProcess = asLogon;
  EXPECT_EQ(unnamed.GetScheduleDesc(), "");
  EXPECT_TRUE(unnamed.IsActive());

  TAutoTask mondays("/t/x.buj");
  // Bit 1 is Monday and bit 64 is Sunday, as the checks for kJan1 and kJan1 - 1 show. The time of
  // day (0.9) does not affect the check.
  mondays.WeekDay = 1 | 64;
  EXPECT_TRUE(mondays.WeekdayInSchedule(kJan1 + 0.9));
  EXPECT_FALSE(mondays.WeekdayInSchedule(kJan3));
  EXPECT_TRUE(mondays.WeekdayInSchedule(kJan1 - 1));  // Sunday
}

// The short form joins the step kind (D, DW, W), the current step and the number of steps, and the
// backup mode suffix. A zero step mode yields no short form and a warning text.
TEST_F(AutoTaskTest, AlternatingScheduleTexts) {
  struct Case {
    TSchedule sched;
    const char* alt;
    const char* info;
  } cases[] = {
      {{0, 1000, 1, 0, 1, 0, smNormal}, "", "No schedule configured!"},
      {{1, 0, 3, 0, 7, 0, smIncr}, "D3/7-I",
       "Mode: As in task + Incremental\nDaily - 1-week cycle\nFull on each Monday\n"
       "Current step: Wed"},
      {{1, 0, 3, 1, 14, 3, smDiff}, "D3/14-D",
       "Mode: As in task + Differential\nDaily - 2-week cycle\nFull on each 2nd Thursday\n"
       "Current step: Wed, 2nd week"},
      {{1, 0, 5, 0, 28, 6, smIncr2}, "D5/28-I2",
       "Mode: As in task + Incremental\nDaily - 4-week cycle\nFull on each 2nd Sunday\n"
       "Current step: Fri, 1st week"},
      {{1, 0, 4, 0, 10, 0, smNormal}, "D4/10",
       "Mode: As defined in task\nDaily change (10 days)\nCurrent step: 4th day"},
      {{2, 0, 2, 0, 4, 0, smNormal}, "DW2/4",
       "Mode: As defined in task\nDaily - weekly change (4 weeks)\nCurrent step: 2nd week"},
      {{3, 0, 1, 0, 8, 0, smDiff2}, "W1/8-D2",
       "Mode: As in task + Differential\nWeekly change (2x4 weeks)\nCurrent step: 1st week"},
  };
  for (const Case& c : cases) {
    TAutoTask t("/t/x.buj");
    t.SchedProps = c.sched;
    EXPECT_EQ(t.GetAltSchedDesc(), c.alt);
    EXPECT_EQ(t.GetScheduleInfo(), c.info);
  }
}

// A daily choice sets AktZyk to today's ISO weekday, which is 3 for the Wednesday clock, and
// copies the full step, the step count and the last cycle value from the choice.
TEST_F(AutoTaskTest, ScheduleDialogChoice) {
  TSchedule s{};
  TScheduleChoice daily{1, smDiff, 14, 2, 4, true, false, 1000};
  ApplyScheduleChoice(daily, s);
  EXPECT_EQ(s.AktZyk, 3);  // today's ISO weekday
  EXPECT_EQ(s.FullZyk, 4);
  EXPECT_EQ(s.NumZyk, 14);
  EXPECT_EQ(s.LastZyk, 1000);

  // With smIncr2 the same 14 steps come out as 28. Choosing "Immediately" resets WeekZyk and
  // LastZyk to 0.
  daily.Mode = smIncr2;
  daily.Immediately = true;
  s.WeekZyk = 2;
  ApplyScheduleChoice(daily, s);
  EXPECT_EQ(s.NumZyk, 28);
  EXPECT_EQ(s.WeekZyk, 0);
  EXPECT_EQ(s.LastZyk, 0);

  // A weekly choice takes its current step (2) from the choice and sets FullZyk to 0.
  TScheduleChoice weekly{2, smNormal, 4, 2, 5, false, true, 1000};
  ApplyScheduleChoice(weekly, s);
  EXPECT_EQ(s.AktZyk, 2);
  EXPECT_EQ(s.FullZyk, 0);
  EXPECT_EQ(s.LastZyk, 1000);
}

// Day numbers count from year one: date 0 maps to 693594, so kJan1 gives 45292 + 693594 = 738886,
// the LastDate stored above. Half a day is 43200000 ms.
TEST(AutoTaskDayNumbers, CountFromYearOne) {
  EXPECT_EQ(DateToDayNumber(0), 693594);
  EXPECT_EQ(DateToDayNumber(kJan1), 738886);
  EXPECT_EQ(TimeToMilliseconds(kJan1 + 0.5), 43200000);
}

}  // namespace
}  // namespace sv
