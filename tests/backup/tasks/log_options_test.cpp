// The log settings without a window: which options a level shows for
// each kind of run, the mode the controls give back, and how a typed log
// name is stored.
#include "backup/tasks/log_options.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

// Bits of a log mode: the low two give the level, 0x04 the warning box, 0x40 print, 0x80 summary;
// 0x86 is level 2 with warning and summary, and 0x400 in 0x486 is not given back.
TEST(LogOptionsTest, LevelShowsTheOptionsOfItsKind) {
  const struct {
    int32_t mode;
    TLogKind kind;
    bool options, warning, warning_checked, skipped_text, summary, summary_checked, print;
  } cases[] = {
      {0x86, lkBackup, true, true, true, true, true, true, false},
      {0x486, lkBackup, true, true, true, true, true, true, false},
      {0x86, lkFtpBackup, true, false, false, true, true, true, false},
      {1 | 0x04 | 0x40, lkCleanup, true, false, false, false, false, false, true},
      {1 | 0x04, lkVerify, true, true, true, false, false, false, false},
      {3 | 0x04 | 0x80, lkBackup, true, false, false, false, true, true, false},
      {0 | 0x04 | 0x80, lkBackup, false, true, true, true, false, false, false},
      {0 | 0x04, lkRestore, false, false, false, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " kind " << c.kind);
    const TLogLevelView v = LogLevelView(c.mode, c.kind);
    EXPECT_EQ(v.Level, c.mode & 3);
    EXPECT_EQ(v.OptionsVisible, c.options);
    EXPECT_EQ(v.WarningVisible, c.warning);
    EXPECT_EQ(v.WarningChecked, c.warning_checked);
    // The warning text is only compared where the box is shown.
    if (c.warning) {
      EXPECT_EQ(v.WarningIsSkipped, c.skipped_text);
    }
    EXPECT_EQ(v.SummaryVisible, c.summary);
    EXPECT_EQ(v.SummaryChecked, c.summary_checked);
    EXPECT_EQ(v.PrintChecked, c.print);
    // What is shown comes back as it was; nothing else does.
    EXPECT_EQ(LogModeFromControls(v.Level, v.WarningChecked, v.PrintChecked, v.SummaryChecked),
              (c.mode & 3) | (v.WarningChecked ? 0x04 : 0) | (c.print ? 0x40 : 0) |
                  (c.summary_checked ? 0x80 : 0));
    // A clicked level starts with every box unchecked.
    const TLogLevelView clicked = LogLevelView(c.mode, c.kind, false);
    EXPECT_FALSE(clicked.WarningChecked || clicked.SummaryChecked || clicked.PrintChecked);
  }
  EXPECT_EQ(LogModeFromControls(2, true, false, true), 0x86);
}

// Names are trimmed and get ".log" when they have no extension or end in a dot, a typed extension
// keeps its case, the log folder prefix is cut only at a folder boundary ("Logsbook" stays whole),
// other paths stay absolute, and blank input gives "".
TEST(LogOptionsTest, TypedNamesAreStoredRelativeToTheLogFolder) {
  const std::string dir = "/home/anna/.config/SvMain6/Logs/";
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"report", "report.log"},
      {"  report.LOG ", "report.LOG"},
      {"report.", "report.log"},
      {"%dest%/Logs/%taskname%.log", "%dest%/Logs/%taskname%.log"},
      {"%taskname% %date%", "%taskname% %date%.log"},
      {"/home/anna/.config/SvMain6/Logs/daily.log", "daily.log"},
      {"/home/anna/.config/SvMain6/Logs/2020/daily", "2020/daily.log"},
      {"/home/anna/.config/SvMain6/Logsbook/x.log", "/home/anna/.config/SvMain6/Logsbook/x.log"},
      {"/var/log/savrin/run.log", "/var/log/savrin/run.log"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(StoredLogName(c.typed, dir), c.stored);
  }
}

TEST(LogOptionsTest, FolderLineAndNamesByKind) {
  // %DEST% in either case, like an absolute path, puts the log outside the log folder.
  EXPECT_FALSE(LogNameInLogDir("%DEST%/x.log"));
  EXPECT_FALSE(LogNameInLogDir("/var/log/x.log"));
  EXPECT_TRUE(LogNameInLogDir("%taskname%.log"));
  EXPECT_TRUE(LogNameInLogDir("sub/x.log"));
  EXPECT_EQ(TaskLogNameTemplate(lkBackup), "%taskname%.log");
  EXPECT_EQ(TaskLogNameTemplate(lkFtpBackup), "%taskname%.log");
  EXPECT_EQ(TaskLogNameTemplate(lkVerify), "V-%taskname%.log");
  EXPECT_EQ(TaskLogNameTemplate(lkRestore), "R-%taskname%.log");
  EXPECT_EQ(TaskLogNameTemplate(lkCleanup), "C-%taskname%.log");
  EXPECT_EQ(LogDialogCaption(lkCleanup), "Settings for Cleanup log");
  EXPECT_EQ(LogDialogCaption(lkFtpBackup), "Settings for Backup log");
}

}  // namespace
}  // namespace sv
