/*
 * Checks ParseCommandLine and ScanStartOptions: how option words, abbreviations, values, task
 * names and response files map to TCommandLine fields, errors and warnings. The period values of
 * /gap are checked against a fixed clock installed through ScopedTimeSource, so dates relative to
 * today repeat from run to run. Table-driven tests parse each case's own argument list, mostly
 * with an empty settings folder, and the early scan is checked for its start flags and the words
 * it hands on.
 */
#include "main/command_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "foundation/date_time.h"
#include "platform/time_source.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// One table row: the arguments, a check run on the parsed result, and a label for the failure
// trace.
struct ParseCase {
  std::vector<std::string> args;
  std::function<void(const TCommandLine&)> check;
  const char* what;
};

TEST(CommandLineTest, ParsedFields) {
  // Abbreviations are matched by prefix with fixed winners, as the rows show: /p is portable but
  // /pa parallel, /s a scheduled start but /st stay-run, /res restore but /rese reset form, and /r
  // or /re is neither.
  const ParseCase cases[] = {
      {{"/"}, [](auto& c) { EXPECT_TRUE(c.IsPortable); }, "bare / is portable"},
      {{"/p"}, [](auto& c) { EXPECT_TRUE(c.IsPortable); EXPECT_FALSE(c.BuParallel); }, "/p"},
      {{"/pa"}, [](auto& c) { EXPECT_TRUE(c.BuParallel); EXPECT_FALSE(c.IsPortable); }, "/pa"},
      {{"/s"}, [](auto& c) { EXPECT_EQ(c.StartSource, 1); EXPECT_FALSE(c.StayRun); }, "/s sched"},
      {{"/st"}, [](auto& c) { EXPECT_TRUE(c.StayRun); }, "/st stay"},
      {{"/st:svp"}, [](auto& c) { EXPECT_EQ(c.StartSource, 4); }, "/st:x startapp"},
      {{"/sh"}, [](auto& c) { EXPECT_TRUE(c.ProtTask); }, "/sh showlog"},
      {{"/r"}, [](auto& c) { EXPECT_FALSE(c.RestTask); }, "/r retard"},
      {{"/re"}, [](auto& c) { EXPECT_FALSE(c.RestTask); EXPECT_FALSE(c.ResetForm); }, "/re"},
      {{"/res"}, [](auto& c) { EXPECT_TRUE(c.RestTask); }, "/res restore"},
      {{"/rese"}, [](auto& c) { EXPECT_TRUE(c.ResetForm); EXPECT_FALSE(c.RestTask); }, "/rese"},
      {{"/e"}, [](auto& c) { EXPECT_TRUE(c.DoEdit); }, "/e edit"},
      {{"/end"}, [](auto& c) { EXPECT_EQ(c.LogOffMode, dmNone); EXPECT_FALSE(c.DoEdit); }, "/end"},
      {{"/end:"},
       [](auto& c) {
         EXPECT_EQ(c.LogOffMode, dmNone);
         // An empty value after a colon is an error for /end, /mode and /prompt, while an
         // unparsable number as in /wait:x or /logm:x keeps the default.
         EXPECT_EQ(c.Errors.size(), 1u);
       },
       "/end: is an error, never shutdown"},
      {{"/end:sh"}, [](auto& c) { EXPECT_EQ(c.LogOffMode, dmShutdown); EXPECT_TRUE(c.Errors.empty()); }, "sh"},
      {{"/END:LOCK"}, [](auto& c) { EXPECT_EQ(c.LogOffMode, dmShutdown); EXPECT_TRUE(c.LockDown); }, "case"},
      {{"/end:re"}, [](auto& c) { EXPECT_EQ(c.LogOffMode, dmRestart); }, "restart"},
      {{"/end:hib"}, [](auto& c) { EXPECT_EQ(c.SuspendMode, smHibernate); }, "hibernate"},
      {{"/end:bogus"},
       [](auto& c) {
         // An unknown value word leaves the end mode unset and is only warned about.
         EXPECT_EQ(c.LogOffMode, dmNone);
         EXPECT_TRUE(c.Errors.empty());
         EXPECT_EQ(c.Warnings.size(), 1u);
       },
       "unknown value word"},
      {{"/mode:"}, [](auto& c) { EXPECT_EQ(c.BuM, 0); EXPECT_EQ(c.Errors.size(), 1u); }, "/mode:"},
      {{"/prompt:"}, [](auto& c) { EXPECT_EQ(c.InterActiveMode, iaNone); EXPECT_EQ(c.Errors.size(), 1u); }, "/prompt:"},
      {{"-m:i"}, [](auto& c) { EXPECT_EQ(c.BuM, 3); }, "dash and abbreviated value"},
      {{"/prompt:x"}, [](auto& c) { EXPECT_EQ(c.InterActiveMode, iaDelay); }, "prompt other"},
      {{"/prompt:s"}, [](auto& c) { EXPECT_EQ(c.InterActiveMode, iaQuietError); }, "prompt silent"},
      {{"/directory:/src", "/auto"},
       [](auto& c) {
         EXPECT_FALSE(c.ForceTask);
         // /delay counts seconds: 2MR is 2 minutes, so 120, with random on, and R alone gives 1;
         // /user splits at the first colon only, so the password may hold colons.
         EXPECT_TRUE(c.StartTask);
         EXPECT_EQ(c.SDir, "/src");
       },
       "auto after directory clears force"},
      {{"/user:name:pa:ss"}, [](auto& c) { EXPECT_EQ(c.User, "name"); EXPECT_EQ(c.Pwd, "pa:ss"); }, "user"},
      {{"/u:name"}, [](auto& c) { EXPECT_EQ(c.User, "name"); EXPECT_EQ(c.Pwd, ""); }, "user only"},
      {{"/delay:2MR"}, [](auto& c) { EXPECT_EQ(c.StartDelay, 120); EXPECT_TRUE(c.RandomDelay); }, "2MR"},
      {{"/delay:R"}, [](auto& c) { EXPECT_EQ(c.StartDelay, 1); EXPECT_TRUE(c.RandomDelay); }, "R"},
      {{"/delay:30"}, [](auto& c) { EXPECT_EQ(c.StartDelay, 30); EXPECT_FALSE(c.RandomDelay); }, "30"},
      {{"/delay:5m"}, [](auto& c) { EXPECT_EQ(c.StartDelay, 300); }, "minutes"},
      {{"/wait:12 s"}, [](auto& c) { EXPECT_EQ(c.WaitTime, 12); }, "wait"},
      {{"/wait:x"}, [](auto& c) { EXPECT_EQ(c.WaitTime, 5); }, "wait no number"},
      {{"/xinst:2"}, [](auto& c) { EXPECT_EQ(c.SvInstance, 2); }, "xinst"},
      {{"/erractions:16"}, [](auto& c) { EXPECT_EQ(c.NoActionOnError, 16); }, "erractions"},
      {{"/logm:x"}, [](auto& c) { EXPECT_EQ(c.Pm, 0); }, "logmode no number"},
      {{"/speed:s"}, [](auto& c) { EXPECT_EQ(c.BuThPr, tpLowest); }, "speed"},
      {{"/status:b"}, [](auto& c) { EXPECT_EQ(c.StatusStyle, ssBehind); }, "status"},
      {{"/ini:/etc/x.ini"}, [](auto& c) { EXPECT_EQ(c.IniName, "/etc/x.ini"); EXPECT_TRUE(c.CmdTasks.empty()); }, "ini"},
      {{"/force", "/home/me/task.buj"},
       [](auto& c) {
         EXPECT_TRUE(c.ForceTask);
         // An absolute path is taken as a task rather than an option.
         EXPECT_EQ(c.CmdTasks, "/home/me/task.buj");
       },
       "absolute path is a task"},
      {{"/home/me/a:b.buj"}, [](auto& c) { EXPECT_EQ(c.CmdTasks, "/home/me/a:b.buj"); }, "path with colon"},
      {{"/force", "/typo.buj"},
       [](auto& c) {
         // A slash word that names no keyword is still taken as a task when it looks like a path
         // in the root folder, without a warning; /frce likewise becomes a task word.
         EXPECT_EQ(c.CmdTasks, "/typo.buj");
         EXPECT_TRUE(c.Warnings.empty());
       },
       "missing path in the root folder is a task"},
      {{"/frce", "t"}, [](auto& c) { EXPECT_EQ(c.CmdTasks, "/frce,t"); EXPECT_FALSE(c.ForceTask); }, "no keyword"},
      {{"/elevate", "t"}, [](auto& c) { EXPECT_EQ(c.CmdTasks, "t"); EXPECT_TRUE(c.Warnings.empty()); }, "elevate"},
      {{"-typo", "t"},
       [](auto& c) {
         // A dash word that matches no keyword is dropped with a warning instead of becoming a
         // task.
         EXPECT_EQ(c.CmdTasks, "t");
         EXPECT_EQ(c.Warnings.size(), 1u);
       },
       "dash word is an unknown option"},
      {{"a b", "c"}, [](auto& c) { EXPECT_EQ(c.CmdTasks, "\"a b\",c"); }, "blank quoted"},
      {{"a,b.buj", "c"},
       [](auto& c) {
         EXPECT_EQ(c.CmdTasks, "\"a,b.buj\",c");
         // Names holding blanks or commas are quoted in CmdTasks, and SplitTaskList removes the
         // quoting again.
         EXPECT_EQ(SplitTaskList(c.CmdTasks), (std::vector<std::string>{"a,b.buj", "c"}));
       },
       "comma name is one task"},
      {{"#"}, [](auto& c) { EXPECT_EQ(c.CmdTasks, "#"); }, "all schedules"},
      {{"--help"}, [](auto& c) { EXPECT_TRUE(c.Help); }, "--help"},
      {{"/?"}, [](auto& c) { EXPECT_TRUE(c.Help); }, "/?"},
      {{"--force", "t"}, [](auto& c) { EXPECT_TRUE(c.ForceTask); EXPECT_EQ(c.CmdTasks, "t"); }, "--force"},
  };
  for (const ParseCase& tc : cases) {
    SCOPED_TRACE(tc.what);
    tc.check(ParseCommandLine(tc.args, ""));
  }
}

TEST(CommandLineTest, Periods) {
  using namespace std::chrono;
  // The fixed clock puts today at the same date as the today constant below, at noon.
  FixedTimeSource clock(sys_days{year{2024} / 6 / 15} + hours{12});
  ScopedTimeSource scoped(clock);
  struct Case {
    const char* value;
    TTimeMode mode;
    TTimeRef ref;
    TDateTime dat1, dat2;
    int days;
  };
  const TDateTime jan1 = EncodeDate(2024, 1, 1), jan31 = EncodeDate(2024, 1, 31);
  const TDateTime today = EncodeDate(2024, 6, 15);
  // An empty value gives tmOff with the default span of yesterday to today and 1 day. A leading C
  // or b selects creation time or both; + and - make the date a lower or upper bound, with today
  // or yesterday filling the other end; D and o take a day count; T, U and X pick fixed modes.
  // Malformed dates, month 13, a letter without a date or a count that is not a number give
  // tmError.
  const Case cases[] = {
      {"", tmOff, trModify, today - 1, today, 1},
      {"20240101-20240131", tmSpan, trModify, jan1, jan31, 1},
      {"20240101", tmSpan, trModify, jan1, jan1, 1},
      {"C+20240101", tmNewer, trCreate, jan1, today, 1},
      {"b-20240131", tmOlder, trBoth, today - 1, jan31, 1},
      {"D7", tmLastDays, trModify, today - 1, today, 7},
      {"o30", tmPrevDays, trModify, today - 1, today, 30},
      {"T20240101", tmToday, trModify, jan1, today, 1},
      {"U", tmUpdate, trModify, today - 1, today, 1},
      {"X", tmPrompt, trModify, today - 1, today, 1},
      {"20240101-2024", tmError, trModify, jan1, today, 1},
      {"20241301", tmError, trModify, today - 1, today, 1},
      {"C", tmError, trCreate, today - 1, today, 1},
      {"Dx", tmError, trModify, today - 1, today, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const TCommandLine cl = ParseCommandLine({std::string("/gap:") + c.value}, "");
    EXPECT_EQ(cl.tp.Mode, c.mode);
    EXPECT_EQ(cl.tp.TmRef, c.ref);
    // The dates of an error case are not checked, but its day count is.
    if (c.mode != tmError) {
      EXPECT_DOUBLE_EQ(cl.tp.Dat1, c.dat1);
      EXPECT_DOUBLE_EQ(cl.tp.Dat2, c.dat2);
    }
    EXPECT_EQ(cl.tp.Days, c.days);
  }
  // /timeslot is another spelling of /gap; without a period option the mode stays tmOff.
  EXPECT_EQ(ParseCommandLine({"/timeslot:D3"}, "").tp.Mode, tmLastDays);
  EXPECT_EQ(ParseCommandLine({"/force"}, "").tp.Mode, tmOff);
}

TEST(CommandLineTest, ResponseFiles) {
  test::TempDir dir;
  // Three lines: an option, a comment line, a task with a note; then a
  // quoted task holding a comma and a path with blanks.
  test::WriteFile(dir.path() / "jobs.txt",
                  "/force\r\n; just a comment\r\n  my task.buj ; the daily one\r\n"
                  "\"a,b.buj\"\n/home/me/My Tasks/x.buj\n\n@nested.txt\n");
  // The file's words are spliced in where the @ word stands, before later arguments: comment
  // lines, empty lines and trailing notes after a semicolon are dropped, lines are trimmed, quotes
  // are removed, blanks inside a line are kept, and an @ line inside the file stays a plain task
  // word.
  const TCommandLine cl = ParseCommandLine({"@" + (dir / "jobs.txt"), "last"}, "");
  EXPECT_TRUE(cl.ForceTask);
  EXPECT_TRUE(cl.Errors.empty());
  EXPECT_EQ(cl.TaskWords, (std::vector<std::string>{"my task.buj", "a,b.buj",
                                                    "/home/me/My Tasks/x.buj", "@nested.txt",
                                                    "last"}));
  EXPECT_EQ(SplitTaskList(cl.CmdTasks), cl.TaskWords);

  // Relative names are looked up in the settings folder.
  test::WriteFile(dir.path() / "rel.txt", "/mode:full\n");
  // A bare @ name is resolved against the settings folder passed as the second argument.
  EXPECT_EQ(ParseCommandLine({"@rel.txt"}, dir.path().string()).BuM, 1);

  // UTF-16LE with its mark.
  std::string utf16 = "\xFF\xFE";
  const std::u16string text = u"/quiet\r\nt\u00e4sk\r\n";
  // Each UTF-16 unit is written low byte first, after the byte-order mark.
  for (char16_t c : text) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  test::WriteFile(dir.path() / "u16.txt", utf16);
  const TCommandLine u = ParseCommandLine({"@" + (dir / "u16.txt")}, "");
  EXPECT_EQ(u.InterActiveMode, iaQuiet);
  // The non-ASCII task name comes out as UTF-8.
  EXPECT_EQ(u.CmdTasks, "t\xC3\xA4sk");

  const TCommandLine missing = ParseCommandLine({"@" + (dir / "none.txt"), "/force"}, "");
  // A missing response file gives one error naming it, and the remaining arguments are still
  // parsed.
  ASSERT_EQ(missing.Errors.size(), 1u);
  EXPECT_NE(missing.Errors[0].find("none.txt"), std::string::npos);
  EXPECT_TRUE(missing.ForceTask);
}

TEST(CommandLineTest, RootPathThatExistsIsATask) {
  // "/tmp" has the form of an option but names an existing folder and no
  // keyword; "/f" is a keyword whether or not such a file exists.
  const TCommandLine cl = ParseCommandLine({"/tmp", "/f"}, "");
  EXPECT_EQ(cl.CmdTasks, "/tmp");
  EXPECT_TRUE(cl.ForceTask);
}

TEST(CommandLineTest, EarlyScan) {
  struct Case {
    std::vector<std::string> args;
    int options;
  };
  // Forced, restore, showlog and directory runs count as batch starts, an end action adds its own
  // flag, and task names set no flag, even one whose name contains a keyword.
  const Case cases[] = {
      {{"/force", "t.buj"}, soBatch},
      {{"/r"}, soBatch},  // the early scan counts /r as restore
      {{"/sh"}, soBatch},
      {{"/directory:/x"}, soBatch},
      {{"/a"}, soAuto},
      {{"/e"}, soEdit},
      {{"/ini:x"}, soIniGiven},
      {{"/portable"}, soIniGiven},
      {{"/end:shutdown", "/f"}, soEndAction | soBatch},
      {{"/elevate"}, soElevate},
      {{"/home/me/force.buj"}, 0},
      {{"task.buj"}, 0},
  };
  for (const Case& c : cases) {
    const TStartScan scan = ScanStartOptions(c.args);
    EXPECT_EQ(scan.StartOptions, c.options) << c.args[0];
  }
  const TStartScan scan = ScanStartOptions({"/elevate", "/force", "x"});
  // /elevate is blanked in place, so the remaining words keep their positions.
  EXPECT_EQ(scan.Words, (std::vector<std::string>{"", "/force", "x"}));
}

}  // namespace
}  // namespace sv
