/*
 * Checks the expansion of %word% placeholders in file names and destinations: date and time words,
 * rotating counters, environment variables, path folders and the predicates around them. The
 * fixture installs a fixed clock and a fake context through scoped objects for each test, and Set
 * on the clock changes the time between cases. The last test uses the process-wide
 * PlaceholderContext::Current, fed by fake system services and suite globals.
 */
#include "foundation/placeholders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>

#include "foundation/bu_consts.h"
#include "platform/system_services.h"
#include "platform/time_source.h"

namespace sv {
namespace {

using namespace std::chrono;

// A fixed local time (tests run with TZ=UTC).
system_clock::time_point At(int y, int m, int d, int hh = 12, int nn = 0, int ss = 0) {
  // The time point is built in UTC, which the tests also use as local time.
  return sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}} +
         hours{hh} + minutes{nn} + seconds{ss};
}

TDateNames EnglishNames() {
  TDateNames n;
  n.ShortDayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  n.LongDayNames = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  n.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                      "July",    "August",   "September", "October", "November", "December"};
  return n;
}

class PlaceholdersTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so clock_ and ctx_ exist before the scoped objects
  // that install them. Moving the scoped members above them would hand over objects that are not
  // yet constructed.
  PlaceholdersTest() : clock_(At(2024, 2, 14, 13, 5, 9)), scoped_clock_(clock_), scoped_ctx_(ctx_) {
    ctx_.User = "anna";
    ctx_.Computer = "box";
    // LOOP's value is itself a placeholder, so the test can show that values are not expanded a
    // second time.
    ctx_.Env = {{"TEMP", "/var/tmp/anna"}, {"HOME", "/home/anna"}, {"LOOP", "%evar(LOOP)%"}};
    // Folders are given with and without a trailing '/', and the expected paths show no doubled
    // delimiter either way. pfFavorites is left out on purpose for the missing-folder case.
    ctx_.Folders = {{TPlaceholderFolder::pfDocuments, "/home/anna/Documents/"},
                    {TPlaceholderFolder::pfRoamingAppData, "/home/anna/.config"},
                    {TPlaceholderFolder::pfProfile, "/home/anna"},
                    {TPlaceholderFolder::pfProgramPath, "/opt/savrin/bin"},
                    {TPlaceholderFolder::pfProgramFiles64, "/opt"}};
  }
  std::string Expand(std::string_view text, int counter) {
    return ExpandDateTimePlaceholdersEx(text, EnglishNames(), counter);
  }

  FakePlaceholderContext ctx_;
  FixedTimeSource clock_;
  ScopedTimeSource scoped_clock_;
  ScopedPlaceholderContext scoped_ctx_;
};

TEST_F(PlaceholdersTest, YearAndWeekUseTheIsoWeekYearAcrossYearEnds) {
  struct Case {
    int y, m, d;
    const char* yaw;
    const char* week;
  } cases[] = {
      {2024, 12, 30, "2025-01", "01"},  // Monday of week 1 of 2025
      {2021, 1, 2, "2020-53", "53"},    // Saturday of week 53 of 2020
      {2020, 12, 31, "2020-53", "53"},
      {2019, 12, 30, "2020-01", "01"},
      {2026, 1, 1, "2026-01", "01"},  // a Thursday: week 1 of its own year
      {2027, 1, 1, "2026-53", "53"},  // a Friday
      {2023, 1, 1, "2022-52", "52"},  // a Sunday
      {2024, 6, 15, "2024-24", "24"},
  };
  for (const Case& c : cases) {
    clock_.Set(At(c.y, c.m, c.d));
    EXPECT_EQ(Expand("%yaw%|%WEEK%", 0), std::string(c.yaw) + "|" + c.week)
        << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST_F(PlaceholdersTest, DateAndTimeWords) {
  // Wednesday 2024-02-14 13:05:09, day 45 of the year, ISO week 7.
  const std::pair<const char*, const char*> cases[] = {
      {"%date%", "2024-02-14"},  {"%DOW%", "Wed"},      {"%ldow%", "Wednesday"},
      {"%dnw%", "3"},            {"%day%", "045"},      {"%week%", "07"},
      {"%dom%", "14"},           {"%wom%", "3"},        {"%month%", "02"},
      {"%lmonth%", "February"},  {"%year%", "2024"},    {"%time%", "130509"},
      {"%hour%", "13"},          {"%minute%", "05"},    {"%user%", "anna"},
      {"%computer%", "box"},     {"%username%", "anna"}, {"%computername%", "box"},
      {"%volume%", ""},          {"%mode%", ""},        {"a%date%b%date%", "a2024-02-14b2024-02-14"},
      // unknown words and stray percent signs stay as they are
      {"%foo%/%date%", "%foo%/2024-02-14"}, {"100%", "100%"}, {"%", "%"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(Expand(text, 1), expected) << text;
  }
  // Names with dots lose them.
  TDateNames dotted = EnglishNames();
  dotted.ShortDayNames[2] = "Mi.";
  EXPECT_EQ(ExpandDateTimePlaceholdersEx("%dow%", dotted, 0), "Mi");
}

TEST_F(PlaceholdersTest, WeekOfTheMonthCountsCalendarRowsFromMonday) {
  // March 2024 begins on a Friday, September 2024 on a Sunday.
  const std::tuple<int, int, const char*> cases[] = {
      {3, 1, "1"}, {3, 3, "1"}, {3, 4, "2"}, {3, 31, "5"}, {9, 1, "1"}, {9, 30, "6"}};
  for (const auto& [m, d, expected] : cases) {
    clock_.Set(At(2024, m, d));
    EXPECT_EQ(Expand("%wom%", 0), expected) << m << "-" << d;
  }
}

TEST_F(PlaceholdersTest, RotatingCounters) {
  // Day 45, ISO week 7, month 2, year 2024.
  struct Case {
    const char* text;
    int counter;
    const char* expected;
  } cases[] = {
      {"%v#3%", 5, "2"},
      {"%d#7%", 5, "3"},
      {"%d#120%", 5, "045"},
      {"%D#7%", 5, "3"},
      {"%w#4%", 5, "3"},
      {"%m#12%", 5, "02"},
      {"%y#10%", 5, "04"},
      {"%v#3%", 3, "3"},
      {"%v#3%", 4, "1"},
      // several counters of one kind, every occurrence
      {"%d#7%-%d#10%-%d#7%", 1, "3-05-3"},
      // invalid cycle lengths remove the counter
      {"a%m#0%b", 5, "ab"},
      {"a%m#ab%b", 5, "ab"},
      {"a%m#-2%b", 5, "ab"},
      {"a%m#%b", 5, "ab"},
      {"a%m#99999999999%b", 5, "ab"},
      // the literal words are removed in any case
      {"a%v#?%b", 5, "ab"},
      {"a%d#?%b", 0, "ab"},
      // Counter 0: counters with a number stay
      {"x%v#5%", 0, "x%v#5%"},
      {"x%d#7%", 0, "x%d#7%"},
      // without the closing "%" the text stays and nothing past it is read
      {"x%d#7", 5, "x%d#7"},
      {"%v#3%-%v#", 5, "2-%v#"},
      {"%v#", 5, "%v#"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Expand(c.text, c.counter), c.expected) << c.text << " counter " << c.counter;
  }
}

TEST_F(PlaceholdersTest, DestinationWithVolumeAndEnvironment) {
  struct Case {
    // %volume% takes the label passed in, %EVAR(...)% ignores case, and an unset or unclosed
    // variable stays as text. Counters use the counter 5 given below.
    const char* text;
    const char* volume;
    const char* expected;
  } cases[] = {
      {"/mnt/%volume%/%date%", "STICK", "/mnt/STICK/2024-02-14"},
      {"%EVAR(TEMP)%/bak", "", "/var/tmp/anna/bak"},
      {"%evar(HOME)%/a/%evar(HOME)%", "", "/home/anna/a//home/anna"},
      {"%evar(UNSET)%/bak", "", "%evar(UNSET)%/bak"},
      {"%evar(TEMP%/bak", "", "%evar(TEMP%/bak"},
      {"%evar(TEMP)", "", "%evar(TEMP)"},
      {"%evar(LOOP)%", "", "%evar(LOOP)%"},  // a value is not expanded again
      {"/b/%v#3%", "", "/b/2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandDestPlaceholders(c.text, c.volume, 5), c.expected) << c.text;
  }
}

TEST_F(PlaceholdersTest, EnvironmentVariables) {
  // Only closed %NAME% pairs are replaced. An unknown pair stays and the scan resumes after it,
  // and "%%" stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"%HOME%/x", "/home/anna/x"},
      {"50%", "50%"},
      {"%UNSET%%HOME%", "%UNSET%/home/anna"},
      {"%UNSET%/%HOME%", "%UNSET%//home/anna"},  // the scan goes on after the pair
      {"%%", "%%"},
      {"a %TEMP% b %TEMP", "a /var/tmp/anna b %TEMP"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ExpandEnvVars(text), expected) << text;
  // An unset variable and an unclosed parenthesis both give an empty string.
  EXPECT_EQ(GetEnvVarInParens("%evar(TEMP)%"), "/var/tmp/anna");
  EXPECT_EQ(GetEnvVarInParens("%evar(UNSET)%"), "");
  EXPECT_EQ(GetEnvVarInParens("%evar(TEMP"), "");
}

TEST_F(PlaceholdersTest, PathWords) {
  // Path words ignore case, and a folder's trailing '/' is not doubled. %user% and %computer% are
  // removed here, while %username% and %computername% expand. Date words are not touched.
  const std::pair<const char*, const char*> cases[] = {
      {"%PersPath%/tasks", "/home/anna/Documents/tasks"},
      {"%apppath%/SvMain6", "/home/anna/.config/SvMain6"},
      {"%progpath%/logs", "/opt/savrin/bin/logs"},
      {"%userprofile%|%profile%", "/home/anna|/home/anna"},
      {"%programfiles%", "/opt"},
      {"%favorites%/x", "/x"},  // no such folder: the word is removed
      {"/bak/%user%/%computer%", "/bak//"},
      {"/bak/%username%@%computername%", "/bak/anna@box"},
      {"/bak/%date%", "/bak/%date%"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ExpandPathPlaceholders(text), expected) << text;
}

TEST(Placeholders, Predicates) {
  // A numbered %v% counter does not count, but a numbered %d% does. An unclosed "%y#" and %mode%
  // count, and %taskname% does not.
  const std::pair<const char*, bool> cases[] = {
      {"/bak/%DATE%", true}, {"%v#?%", true},    {"%v#5%", false}, {"%d#5%", true},
      {"%y#", true},         {"/bak/x", false},  {"%mode%", true}, {"%taskname%", false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(HasDateTimePlaceholder(text), expected) << text;

  // The text is cut after the last '/' before the first '%', so a placeholder in the first
  // component leaves "".
  EXPECT_EQ(CutAtPlaceholder("/data/backup/%date%/x"), "/data/backup/");
  EXPECT_EQ(CutAtPlaceholder("/data/backup"), "/data/backup");
  EXPECT_EQ(CutAtPlaceholder("%date%/x"), "");
  EXPECT_EQ(CutAtPlaceholder("rel/a%b"), "rel/");
  // The width is a minimum, a longer number is not cut, and the sign goes before the zeros.
  EXPECT_EQ(FormatZeroPadded(3, 5), "005");
  EXPECT_EQ(FormatZeroPadded(1, 123), "123");
  EXPECT_EQ(FormatZeroPadded(3, -5), "-005");
  EXPECT_EQ(StripDots("a.b.c."), "abc");
}

TEST(Placeholders, ProcessContextAsksTheSuiteServices) {
  FakeSystemServices system;
  system.User = "sysuser";
  system.Computer = "sysbox";
  system.Home = "/home/sysuser";
  system.Env = {{"HOME", "/home/sysuser"}, {"TEMP", "/t"}};
  ScopedSystemServices scoped_system(system);
  TSuiteGlobals globals;
  globals.SettingsDir = "/cfg/SvMain6";
  ScopedSuiteGlobals scoped_globals(globals);

  // ctx is taken before the globals change below, and LogDir and DefaultLogName then follow the
  // new values. Without a log directory they fall back to SettingsDir plus '/' and "SvMain.log".
  const PlaceholderContext& ctx = PlaceholderContext::Current();
  EXPECT_EQ(ExpandPathPlaceholders("%username%@%computername%"), "sysuser@sysbox");
  EXPECT_EQ(ExpandPathPlaceholders("%apppath%|%profile%"), "/home/sysuser/.config|/home/sysuser");
  EXPECT_EQ(ExpandEnvVars("%TEMP%/x"), "/t/x");
  EXPECT_FALSE(ctx.Folder(TPlaceholderFolder::pfProgramPath).empty());
  EXPECT_EQ(ctx.LogDir(), "/cfg/SvMain6/");
  EXPECT_EQ(ctx.DefaultLogName(), "/cfg/SvMain6/SvMain.log");
  globals.ProgramSettings.Directories.LogDir = "/var/log/sv/";
  globals.DefaultLogName = "/var/log/sv/default.log";
  EXPECT_EQ(ctx.LogDir(), "/var/log/sv/");
  EXPECT_EQ(ctx.DefaultLogName(), "/var/log/sv/default.log");

  std::string ordinary = "/tmp/x";
  // A path without a label gives 0. A ":label:" path whose label is not found gives 2 and leaves
  // the string as it was.
  EXPECT_EQ(ctx.ResolveVolumePath(ordinary), 0);
  std::string absent = ":no-such-label-4711:/x";
  EXPECT_EQ(ctx.ResolveVolumePath(absent), 2);
  EXPECT_EQ(absent, ":no-such-label-4711:/x");
}

}  // namespace
}  // namespace sv
