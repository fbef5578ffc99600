// The run log: line forms, level filtering, numbering, the summary,
// rotation, the locked-file fall-back and the "SvErrors.log" block.
#include "backup/run/run_log.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/bu_consts.h"
#include "platform/time_source.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The constructor points the log, temp and settings directories of globals_ into the temporary
// folder. scoped_ is declared after tmp_ and globals_, so both exist when scoped_ is built from
// globals_.
class RunLogTest : public ::testing::Test {
 protected:
  RunLogTest() : scoped_(globals_) {
    globals_.ProgramSettings.Directories.LogDir = tmp_ / "logs/";
    globals_.ProgramSettings.Directories.TempDir = tmp_ / "temp/";
    globals_.SettingsDir = tmp_ / "settings/";
  }
  // The file is read from the logs folder, run.log by default.
  std::string Text(const std::string& name = "run.log") {
    return ReadFile(tmp_.path() / "logs" / name);
  }
  TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  TRunLog log_;
};

struct LevelCase {
  int mode;        // log mode word
  int line_level;  // level of the line written
  bool written;
};

// With mode 1, lines of level 1 and 5 pass while 2 and 6 do not, and bit 4 lets 6 through. Mode 2
// passes 2 and 6 but not 3, and 2|4 still stops 7.
TEST_F(RunLogTest, LinesPassByLevel) {
  const LevelCase cases[] = {
      {1, 1, true},  {1, 2, false}, {1, 5, true},  {1, 6, false}, {1 | 4, 6, true},
      {2, 2, true},  {2, 3, false}, {2, 6, true},  {3, 3, true},   {2 | 4, 7, false},
  };
  for (const LevelCase& c : cases) {
    // A written row is followed by rows that expect no "probe", so the check holds only if opening
    // with 0x100 starts the file afresh instead of appending.
    ASSERT_EQ(log_.OpenLogFile(c.mode | 0x100, "run.log", false), 0);
    log_.WriteToLog(c.line_level, "probe");
    log_.CloseLogFile(false, 0);
    EXPECT_EQ(Text().find("probe") != std::string::npos, c.written)
        << "mode " << c.mode << " level " << c.line_level;
  }
}

// Tagged errors get a running number and "->" detail lines, and the summary repeats them with
// "=>". The level-6 warning gets no number and stays out of the summary, and the empty tag still
// takes number 2 as "(2):". The file starts with a UTF-8 byte order mark and lines end in CR LF.
TEST_F(RunLogTest, NumberedErrorsAndSummaryByteForByte) {
  ASSERT_EQ(log_.OpenLogFile(2 | 0x80, "run.log", false), 0);
  log_.WriteErrorToLog("B", "first", "detail one", "detail two");
  log_.WriteErrorToLog(6, "B", "a warning");
  log_.WriteErrorToLog("", "untagged", 0);
  log_.WriteErrorSummary();
  log_.CloseLogFile(false, 0);
  EXPECT_EQ(Text(),
            "\xEF\xBB\xBF"
            "  *** (1) B: first\r\n"
            "      -> detail one\r\n"
            "      -> detail two\r\n"
            "  *** a warning\r\n"
            "  *** (2): untagged\r\n"
            "  *** Summary of errors:\r\n"
            "      => (1) B: first\r\n"
            "      => (2): untagged\r\n"
            "\r\n");
}

// In mode 1 the same call writes only the message, without tag, number or details, and the summary
// adds only the closing empty line.
TEST_F(RunLogTest, ShortLogHasPlainErrorsWithoutDetails) {
  ASSERT_EQ(log_.OpenLogFile(1 | 0x80, "run.log", false), 0);
  log_.WriteErrorToLog("B", "broken", "detail", "");
  log_.WriteErrorSummary();
  log_.CloseLogFile(false, 0);
  EXPECT_EQ(Text(), "\xEF\xBB\xBF  *** broken\r\n\r\n");
}

// Of 117 numbered errors the summary lists 100 and then counts the rest: 117 - 100 = 17.
TEST_F(RunLogTest, SummaryStopsAfterHundredItems) {
  ASSERT_EQ(log_.OpenLogFile(2 | 0x80, "run.log", false), 0);
  for (int i = 0; i < 117; ++i) log_.WriteErrorToLog("B", "e");
  log_.WriteErrorSummary();
  log_.CloseLogFile(false, 0);
  const std::string text = Text();
  EXPECT_NE(text.find("      => (100) B: e\r\n      => 17 more errors\r\n"), std::string::npos);
  EXPECT_EQ(text.find("      => (101)"), std::string::npos);
}

// The stamp "  hh:nn:ss.zzz: " ends in ": ", and four of the six leading blanks of "      stamped"
// are removed, leaving ":   stamped". Counting back from that colon, the three millisecond digits
// come first and then the '.' at offset -4.
TEST_F(RunLogTest, HeaderAndStartLines) {
  ASSERT_EQ(log_.OpenLogFile(3 | 4, "run.log", false), 0);
  log_.InitLog("Data backup");
  log_.BeginLog(EncodeDateTime(2024, 5, 31, 20, 15, 7, 0), "Backup task: x.buj");
  log_.LogTime = true;
  log_.WriteToLog(3, "      stamped");
  log_.CloseLogFile(false, 0);
  const std::string text = Text();
  EXPECT_NE(text.find(" [07] - Data backup\r\n  Operating system: "), std::string::npos) << text;
  EXPECT_NE(text.find("  ==> Start: 2024-05-31 20:15:07 - Backup task: x.buj\r\n"), std::string::npos);
  // Time stamp "  hh:nn:ss.zzz: " and at most four leading blanks removed.
  const size_t stamped = text.find(":   stamped\r\n");
  ASSERT_NE(stamped, std::string::npos) << text;
  EXPECT_EQ(text[stamped - 4], '.');
}

// The limit is 1024 bytes, and a file of exactly that size is not rotated. Closing a log without
// writing to it adds the two bytes of the "\r\n" that ends every closed log here.
TEST_F(RunLogTest, RotationByDateOncePerDay) {
  // The dated name is made and checked on one day.
  test::DayClock clock;
  ScopedTimeSource scoped_clock(clock);
  globals_.ProgramSettings.LogSettings.LogSize = 1;  // 1 KiB
  WriteFile(tmp_.path() / "logs/run.log", std::string(1024, 'x'));
  ASSERT_EQ(log_.OpenLogFile(1, "run.log", false), 0);
  log_.CloseLogFile(false, 0);
  EXPECT_EQ(fs::file_size(tmp_.path() / "logs/run.log"), 1024u + 2) << "exactly the limit stays";
  // The file now has 1026 bytes, over the limit. Opening moves it to "run yyyy-mm-dd.log" and
  // starts run.log with a line naming that file.
  ASSERT_EQ(log_.OpenLogFile(1, "run.log", false), 0);
  log_.WriteToLog("next");
  log_.CloseLogFile(false, 0);
  const std::string dated = "run " + FormatDateTime("yyyy-mm-dd", Now()) + ".log";
  ASSERT_TRUE(fs::exists(tmp_.path() / "logs" / dated));
  EXPECT_EQ(Text(), "\xEF\xBB\xBF" "Continuation of \"" + (tmp_ / "logs/") + dated +
                        "\"\r\n\r\nnext\r\n\r\n");
  // A second rotation the same day cannot move the file: it keeps growing.
  WriteFile(tmp_.path() / "logs/run.log", std::string(2000, 'y'));
  ASSERT_EQ(log_.OpenLogFile(1, "run.log", false), 0);
  log_.CloseLogFile(false, 0);
  // A size above the 2000 bytes written shows the second open appended instead of rotating.
  EXPECT_GT(fs::file_size(tmp_.path() / "logs/run.log"), 2000u);
}

// Closing with 0 writes no SvErrors.log. Closing with 5 copies the start line and the abort line
// there but leaves FailedRuns at 0.
TEST_F(RunLogTest, ErrorLogBlockForFailedRunsOnly) {
  ASSERT_EQ(log_.OpenLogFile(1, "run.log", false), 0);
  log_.InitLog("Data backup");
  log_.BeginLog(EncodeDateTime(2024, 5, 31, 20, 15, 7, 0), "Backup task: x.buj");
  log_.CloseLogFile(true, 0);
  EXPECT_FALSE(fs::exists(tmp_.path() / "logs/SvErrors.log"));
  ASSERT_EQ(log_.OpenLogFile(1, "run.log", false), 0);
  log_.InitLog("Data backup");
  log_.BeginLog(EncodeDateTime(2024, 5, 31, 20, 15, 7, 0), "Backup task: x.buj");
  log_.CloseLogFile(true, 5);
  EXPECT_EQ(log_.FailedRuns, 0) << "a cancelled run is not counted";
  const std::string text = Text("SvErrors.log");
  EXPECT_NE(text.find("  ==> Start: 2024-05-31 20:15:07 - Backup task: x.buj\r\n"
                      "  *** The backup was aborted by the user or due to an error!\r\n\r\n"),
            std::string::npos)
      << text;
}

// Mode 0 with the mail flag makes no run.log, only a temporary copy whose name starts with "SV ".
// It takes level-1 lines but not level-2 lines. CloseTempLog must come before the copy is read,
// and CloseLogFile then deletes it.
TEST_F(RunLogTest, MailCopyWithLogOff) {
  ASSERT_EQ(log_.OpenLogFile(0, "run.log", true), 0);
  ASSERT_TRUE(log_.TempProt);
  const std::string temp = log_.TempLogName;
  EXPECT_EQ(fs::path(temp).filename().string().substr(0, 3), "SV ");
  log_.WriteToLog(1, "for the mail");
  log_.WriteToLog(2, "not for the mail");
  log_.CloseTempLog();
  EXPECT_EQ(ReadFile(temp), "\xEF\xBB\xBF" "for the mail\r\n");
  log_.CloseLogFile(false, 0);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_FALSE(fs::exists(tmp_.path() / "logs/run.log"));
}

// The fixed clock puts both opens in the same second. The names still differ but have the same
// length and folder, and each copy is readable and writable only by its owner.
TEST_F(RunLogTest, RunsOfOneSecondKeepTheirOwnMailCopies) {
  // Parallel runs start together: each mail copy is its own, the later one
  // named after the next free second, and the end of one run leaves the
  // copy of the other.
  FixedTimeSource clock(std::chrono::system_clock::from_time_t(1717186507));
  ScopedTimeSource use(clock);
  TRunLog other;
  ASSERT_EQ(log_.OpenLogFile(0, "run.log", true), 0);
  ASSERT_EQ(other.OpenLogFile(0, "other.log", true), 0);
  const std::string mine = log_.TempLogName, theirs = other.TempLogName;
  ASSERT_NE(mine, theirs);
  EXPECT_EQ(fs::path(mine).filename().string().size(), fs::path(theirs).filename().string().size());
  EXPECT_EQ(fs::path(mine).parent_path(), fs::path(theirs).parent_path());
  EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  log_.WriteToLog(1, "mine");
  other.WriteToLog(1, "theirs");
  log_.CloseLogFile(false, 0);
  EXPECT_FALSE(fs::exists(mine));
  other.CloseTempLog();
  EXPECT_EQ(ReadFile(theirs), "\xEF\xBB\xBF" "theirs\r\n");
  other.CloseLogFile(false, 0);
  EXPECT_FALSE(fs::exists(theirs));
}

}  // namespace
}  // namespace sv
