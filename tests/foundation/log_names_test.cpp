/*
 * Checks how log file names are built from templates, with placeholder words such as %date%,
 * %dest%, %drive% and %volume% expanded against a fixed clock and a fake placeholder context. The
 * fixture installs both fakes for each test, so every expansion sees the same moment, user,
 * computer and the single volume label. A name is then either placed in the log folder, left
 * absolute, or replaced by the default log when its destination cannot be resolved. Task and job
 * files are written to a temporary folder and read back by GetTaskLogName and GetSectionLogName,
 * which take LogName and Destination from their sections.
 */
#include "foundation/log_names.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "foundation/placeholders.h"
#include "foundation/unicode.h"
#include "platform/time_source.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

using namespace std::chrono;

class LogNamesTest : public ::testing::Test {
 protected:
  // ctx_ and clock_ are declared before the two scoped guards, so they are built before the guards
  // that install them and destroyed only after those guards are gone.
  LogNamesTest()
      : clock_(sys_days{year{2024} / December / 30} + hours{10} + minutes{20} + seconds{30}),
        scoped_clock_(clock_),
        scoped_ctx_(ctx_) {
    ctx_.User = "anna";
    ctx_.Computer = "box";
    // Labels maps a volume label to its mount folder. ":BACKUP:" destinations resolve through this
    // entry, while ":ABSENT:" has none and stands for a medium that cannot be found.
    ctx_.Labels = {{"BACKUP", "/media/anna/BACKUP"}};
    ctx_.LogFolder = "/logs/";
    // DefaultLog is what the tests below expect whenever a full name cannot be formed.
    ctx_.DefaultLog = "/logs/SvMain.log";
  }

  // A task file as the suite writes them: UTF-16LE with byte-order mark.
  std::string WriteTask(const std::string& name, const std::string& ini_text) {
    std::string file = dir_ / name;
    // The two mark bytes go before the converted text; the Plain.buj case further down shows that
    // a UTF-8 file without them is read as well.
    test::WriteFile(file, "\xFF\xFE" + Utf8ToUtf16Le(ini_text));
    return file;
  }

  FakePlaceholderContext ctx_;
  FixedTimeSource clock_;
  ScopedTimeSource scoped_clock_;
  ScopedPlaceholderContext scoped_ctx_;
  test::TempDir dir_;
};

// %drive% yields the mount folder, the //server/share or \\server\share root, or the drive letter
// of the destination, and an empty text when a label is unknown. %volume% yields the label name
// only for labelled media, not for shares or home folders. Unknown words such as %foo% stay as
// written.
TEST_F(LogNamesTest, LogWords) {
  struct Case {
    const char* text;
    const char* dest;
    const char* expected;
  } cases[] = {
      {"%date%_%time%", "", "2024-12-30_102030"},
      {"%yaw%", "", "2025-01"},  // ISO week 1 of 2025
      {"%YAM%|%year%", "", "2024-12|2024"},
      {"%username%@%computername%", "", "anna@box"},
      {"%dest%/run.log", "/media/anna/BACKUP/bak", "/media/anna/BACKUP/bak/run.log"},
      {"%drive%", "/media/anna/BACKUP/bak", "/media/anna/BACKUP"},
      {"%drive%", "//srv/share/bak", "//srv/share"},
      {"%drive%", "\\\\srv\\share\\bak", "\\\\srv\\share"},
      {"%drive%", "E:\\Bak", "E:"},
      {"%drive%", ":BACKUP:/bak", "/media/anna/BACKUP"},
      {"%drive%", ":ABSENT:/bak", ""},
      {"%volume%", "/media/anna/BACKUP/bak", "BACKUP"},
      {"%volume%", ":BACKUP:/bak", "BACKUP"},
      {"%volume%", "//srv/share/bak", ""},
      {"%volume%", "/home/anna", ""},
      {"%foo%_%date%", "", "%foo%_2024-12-30"},
      {"plain.log", "/x", "plain.log"},
  };
  for (const Case& c : cases) {
    // The streamed text and destination identify which case failed.
    EXPECT_EQ(ExpandLogPlaceholders(c.text, c.dest), c.expected) << c.text << " / " << c.dest;
  }
}

// The folder flag prefixes LogFolder only to relative results, so an absolute template stays as it
// is. A missing task file gives an empty name, while an unusable destination gives the default
// log. In the last case, the relative "logs/E:.log" lands below "/logs/", so the drive colon ends
// up inside the file name.
TEST_F(LogNamesTest, ExpandLogFileName) {
  struct Case {
    const char* templ;
    const char* task;
    const char* dest;
    bool in_log_dir;
    const char* expected;
  } cases[] = {
      {"%taskname%.log", "/tasks/Daily.buj", "", true, "/logs/Daily.log"},
      {"%TASKNAME%.log", "/tasks/Daily.buj", "", false, "Daily.log"},
      {"%taskname%.log", "", "", true, ""},  // no task file: no name
      {"", "/tasks/Daily.buj", "", true, ""},
      {"plain.log", "", "", true, "/logs/plain.log"},
      {"plain.log", "", "", false, "plain.log"},
      {"/var/log/sv.log", "", "", true, "/var/log/sv.log"},
      {"%dest%/%taskname%.log", "/t/A.buj", ":BACKUP:/bak", true,
       "/media/anna/BACKUP/bak/A.log"},
      {"%dest%/%taskname%.log", "/t/A.buj", "/srv/bak", false, "/srv/bak/A.log"},
      // the destination cannot be reached: the default log, never a
      // half-expanded name
      {"%dest%/%taskname%.log", "/t/A.buj", ":ABSENT:/bak", true, "/logs/SvMain.log"},
      {"%dest%/%taskname%.log", "/t/A.buj", "", true, "/logs/SvMain.log"},
      {"logs/%drive%.log", "/t/A.buj", "E:\\Bak", true, "/logs/logs/E:.log"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandLogFileName(c.templ, c.task, c.dest, c.in_log_dir), c.expected)
        << c.templ << " / " << c.task << " / " << c.dest;
  }
  // The thin entry points cover subsets of the same arguments: neither folder nor destination, a
  // destination only, or the folder flag without a destination.
  EXPECT_EQ(ExpandLogName("%taskname%.log", ""), "");
  EXPECT_EQ(ExpandLogName("%taskname%.log", "/t/Week.buj"), "Week.log");
  EXPECT_EQ(ExpandLogNameForDest("%volume%.log", "", "/media/anna/BACKUP/x"), "BACKUP.log");
  EXPECT_EQ(ExpandLogNameInDir("%taskname%.log", "/t/Week.buj", true), "/logs/Week.log");
}

// The destination is expanded before it is used for %dest%. %volume% becomes the Volume of
// [Dir000], and %v#3% becomes a counter that is 2 with BackupCount=5. %evar(HOSTTAG)% is left as
// written in the result.
TEST_F(LogNamesTest, GetTaskLogName) {
  struct Case {
    const char* log_name;
    const char* destination;
    const char* expected;
  } cases[] = {
      {"%taskname%.log", "/srv/bak", "/logs/Daily.log"},
      {"", "/srv/bak", "/logs/SvMain.log"},
      {"/var/log/%taskname%.log", "/srv/bak", "/var/log/Daily.log"},
      {"%dest%/%taskname%-%date%.log", ":BACKUP:/bak/%volume%-%v#3%",
       "/media/anna/BACKUP/bak/SRC-2/Daily-2024-12-30.log"},
      {"%DEST%/x.log", "/srv/bak/%evar(HOSTTAG)%", "/srv/bak/%evar(HOSTTAG)%/x.log"},
      // an absent medium or no destination: the default log, not "%dest%..."
      // and not a log in "/"
      {"%dest%/%taskname%.log", ":ABSENT:/bak", "/logs/SvMain.log"},
      {"%dest%/%taskname%.log", "", "/logs/SvMain.log"},
      {"%dest%", "", "/logs/SvMain.log"},
  };
  for (const Case& c : cases) {
    // Daily.buj is rewritten in place on every pass, so each case reads only its own LogName and
    // Destination.
    std::string task = WriteTask("Daily.buj", std::string("[Unicode]\r\nEncoding=UTF-16LE\r\n") +
                                                  "[Global]\r\nLogName=" + c.log_name +
                                                  "\r\nDestination=" + c.destination +
                                                  "\r\nBackupCount=5\r\n[Dir000]\r\nVolume=SRC\r\n");
    EXPECT_EQ(GetTaskLogName(task), c.expected) << c.log_name << " / " << c.destination;
  }
  // An empty or missing task file gives the default log rather than an error.
  EXPECT_EQ(GetTaskLogName(""), "/logs/SvMain.log");
  EXPECT_EQ(GetTaskLogName(dir_ / "missing.buj"), "/logs/SvMain.log");

  // Without BackupCount the counter is 1; a UTF-8 file without mark reads too.
  std::string file = dir_ / "Plain.buj";
  test::WriteFile(file, "[Global]\nLogName=%dest%/v.log\nDestination=/srv/b%v#3%\n");
  // Without BackupCount, the destination "/srv/b%v#3%" becomes "/srv/b1".
  EXPECT_EQ(GetTaskLogName(file), "/srv/b1/v.log");
}

// Section names are matched without regard to case. Here a %dest% template, an empty LogName, an
// unknown section and a missing file all resolve to the default log.
TEST_F(LogNamesTest, GetSectionLogName) {
  std::string job = WriteTask("Check.vfj", "[Verify]\r\nLogName=%taskname%_%yam%.log\r\n"
                                           "[Restore]\r\nLogName=%dest%/r.log\r\n"
                                           "[Clean]\r\nLogName=\r\n");
  EXPECT_EQ(GetSectionLogName("Verify", job), "/logs/Check_2024-12.log");
  EXPECT_EQ(GetSectionLogName("verify", job), "/logs/Check_2024-12.log");
  EXPECT_EQ(GetSectionLogName("Restore", job), "/logs/SvMain.log");
  EXPECT_EQ(GetSectionLogName("Clean", job), "/logs/SvMain.log");
  EXPECT_EQ(GetSectionLogName("Other", job), "/logs/SvMain.log");
  EXPECT_EQ(GetSectionLogName("Verify", dir_ / "none.vfj"), "/logs/SvMain.log");
}

}  // namespace
}  // namespace sv
