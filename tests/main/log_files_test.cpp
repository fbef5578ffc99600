/*
 * Tests the old-log clean-up: DeleteOldLogs, its report text, the FTP log code page and the
 * listing of the suite's logs. Each test builds a temporary folder, backdates its files with
 * SetWriteTime and compares the count DeleteOldLogs returns with the files that are gone. The
 * LogFolder fixture puts the suite's logs beside look-alikes from other programs, a sub-folder, a
 * symbolic link and a file of another type. All of them get the same old date, so age alone cannot
 * tell them apart.
 */
#include "main/log_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "foundation/date_time.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Fixed reference time passed as "now", so every cut-off is computed from it and not from the
// clock.
const TDateTime kNow = EncodeDateTime(2024, 6, 15, 12, 0, 0, 0);

void SetWriteTime(const std::string& path, TDateTime local) {
  // The local time is first turned into UTC and then into Unix seconds, so the file's time reads
  // back as the local time that was asked for.
  const int64_t secs = DateTimeToUnixTime(LocalToUtc(local));
  // Access and modification time alike, whole seconds.
  timespec times[2] = {{secs, 0}, {secs, 0}};
  // AT_SYMLINK_NOFOLLOW would date a link itself rather than its target.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A run log's header: UTF-8 byte order mark, CRLF line ends.
constexpr const char* kRunHeader =
    "\xEF\xBB\xBFSavrin (64-bit) (6.0.0) [02] - Data backup\r\n  Operating system: Linux\r\n";

// A shared log folder: the suite's logs beside other programs' logs, a
// link, a sub-folder and a file of another type, all of them old.
struct LogFolder {
  test::TempDir dir;
  // Kept so the test can check that each foreign file survives with its content unchanged.
  std::map<std::string, std::string> foreign;  // name -> content

  LogFolder() {
    // The eight files expected to be deleted. "SvErrors.log" holds only "x" and "SvSmtp.log" is
    // empty, while the task log and "continued.log" have no fixed name but start with the run
    // header or a continuation line.
    const std::map<std::string, std::string> ours = {
        {"SvErrors.log", "x"},
        {"SvFtp.log", "220 ready\r\n"},
        {"SvSmtp.log", ""},
        {"SvMain.log", kRunHeader},
        {"SvMain 2024-01-05.log", kRunHeader},
        {"SvMain-2.log", kRunHeader},
        {"Backup of my docs.log", kRunHeader},
        {"continued.log", "\xEF\xBB\xBF" "Continuation of \"/logs/continued 2024-01-01.log\"\r\n"},
    };
    // Look-alikes: "SvMainframe.log" begins with "SvMain", and "notes.log" names the program and
    // contains "[02] -".
    foreign = {
        {"Xorg.0.log", "[    12.345] X.Org X Server 1.21\n"},
        {"dpkg.log", "2020-01-02 10:00:00 startup archives unpack\n"},
        {"notes.log", "my notes about Savrin\n[02] - nothing of ours\n"},
        {"SvMainframe.log", "a mainframe emulator's log\n"},
        {"empty.log", ""},
    };
    for (const auto& [name, text] : ours) Write(name, text);
    for (const auto& [name, text] : foreign) Write(name, text);
    Write("SvErrors.txt", "not a log");
    Write("sub/SvErrors.log", "x");
    // The link's target lies outside the log folder under a suite name and is dated even earlier,
    // 2020-01-01.
    test::WriteFile(dir / "elsewhere/SvFtp.log", "kept");
    SetWriteTime(dir / "elsewhere/SvFtp.log", EncodeDate(2020, 1, 1));
    fs::create_symlink(dir / "elsewhere/SvFtp.log", dir / "logs/link.log");
  }
  // Each file goes under logs/ and is dated 2020-03-01, more than a year before kNow.
  void Write(const std::string& name, const std::string& text) {
    test::WriteFile(dir / ("logs/" + name), text);
    SetWriteTime(dir / ("logs/" + name), EncodeDate(2020, 3, 1));
  }
  std::string Logs() const { return dir / "logs"; }
  bool Exists(const std::string& name) const {
    // symlink_status, so a link counts as present whatever its target.
    return fs::exists(fs::symlink_status(dir / ("logs/" + name)));
  }
};

TEST(LogFiles, DeleteOldLogsLeavesOtherProgramsLogsAlone) {
  LogFolder f;
  TDateSelection sel;
  // One year back from kNow: every file here is older than that.
  sel.Mode = 4;  // years
  sel.Count = 1;
  // 8 is exactly the size of `ours`. The default log lies in another folder, yet "SvMain.log" and
  // its rotated forms here are still counted.
  EXPECT_EQ(DeleteOldLogs(f.Logs(), sel, kNow, "/settings/SvMain.log"), 8);
  for (const auto& [name, text] : f.foreign) {
    ASSERT_TRUE(f.Exists(name)) << name;
    EXPECT_EQ(test::ReadFile(f.dir / ("logs/" + name)), text) << name;
  }
  EXPECT_TRUE(f.Exists("SvErrors.txt"));
  EXPECT_TRUE(f.Exists("sub/SvErrors.log"));
  // Neither the link nor its target may be touched, although the target bears a suite name.
  EXPECT_TRUE(f.Exists("link.log"));
  EXPECT_EQ(test::ReadFile(f.dir / "elsewhere/SvFtp.log"), "kept");
  EXPECT_FALSE(f.Exists("SvErrors.log"));
  EXPECT_FALSE(f.Exists("Backup of my docs.log"));
  EXPECT_FALSE(f.Exists("continued.log"));
}

// A custom settings file names the default log; its rotated forms are ours.
TEST(LogFiles, DefaultLogOfACustomSettingsFileCounts) {
  test::TempDir dir;
  // "officer.log" only shares the prefix "office", so it is not a rotated form and must stay.
  for (const char* name : {"office.log", "office 2023-02-03.log", "office-3.log", "officer.log"}) {
    test::WriteFile(dir / name, "plain text");
    SetWriteTime(dir / name, EncodeDate(2020, 3, 1));
  }
  TDateSelection sel{4, 1, 1, 0};
  EXPECT_EQ(DeleteOldLogs(dir.path().string(), sel, kNow, "/home/me/cfg/office.log"), 3);
  EXPECT_TRUE(fs::exists(dir / "officer.log"));
}

// Cut-offs of every unit: five logs of the suite of different ages.
TEST(LogFiles, CutOffsOfEachUnit) {
  // Ages in days before kNow. The two dated SvErrors logs fall either side of 14 days and both on
  // 1 June.
  const struct {
    const char* name;
    double age_days;
  } files[] = {{"SvErrors.log", 3},  {"SvFtp.log", 10}, {"SvSmtp.log", 20},
               {"SvVss.log", 40},    {"SvMain.log", 400}, {"SvErrors 2024-05-31.log", 13.9},
               {"SvErrors 2024-05-30.log", 14.1}};
  const struct {
    int mode, count;
    TDateTime date;
    std::vector<std::string> deleted;
  } cases[] = {
      {1, 7, 0, {"SvFtp.log", "SvSmtp.log", "SvVss.log", "SvMain.log",
                 "SvErrors 2024-05-31.log", "SvErrors 2024-05-30.log"}},
      // Two weeks: more than 14 days ago.
      {2, 2, 0, {"SvSmtp.log", "SvVss.log", "SvMain.log", "SvErrors 2024-05-30.log"}},
      {3, 1, 0, {"SvVss.log", "SvMain.log"}},  // before 2024-05-15 12:00
      {4, 1, 0, {"SvMain.log"}},
      // A fixed day counts from its midnight; the time of day is ignored
      // (the logs of 1 June, 9:36 and 14:24, stay).
      {0, 0, EncodeDateTime(2024, 6, 1, 18, 30, 0, 0), {"SvSmtp.log", "SvVss.log", "SvMain.log"}},
  };
  // A fresh folder for each case, since the previous case deleted files.
  for (const auto& c : cases) {
    test::TempDir dir;
    for (const auto& file : files) {
      test::WriteFile(dir / file.name, "x");
      // TDateTime counts in days, so 13.9 days gives 2024-06-01 14:24 and 14.1 gives 09:36.
      SetWriteTime(dir / file.name, kNow - file.age_days);
    }
    // Case 0's cut-off is 2024-06-01 00:00, so both June-1 logs stay and the 20-day-old one (26
    // May) goes.
    TDateSelection sel{c.mode, c.count, 1, c.date};
    EXPECT_EQ(DeleteOldLogs(dir.path().string(), sel, kNow),
              static_cast<int>(c.deleted.size()))
        << "mode " << c.mode;
    for (const auto& file : files) {
      const bool gone = std::find(c.deleted.begin(), c.deleted.end(), file.name) != c.deleted.end();
      // A file must exist exactly when the case does not list it.
      EXPECT_EQ(fs::exists(dir / file.name), !gone) << "mode " << c.mode << " " << file.name;
    }
  }
}

TEST(LogFiles, TextsAndCodePages) {
  // Folder, CRLF, then the count, with "No files" for zero and the singular only for one.
  EXPECT_EQ(DeletedLogsText("/l", 0), "/l\r\nNo files deleted");
  EXPECT_EQ(DeletedLogsText("/l", 1), "/l\r\n1 file deleted");
  EXPECT_EQ(DeletedLogsText("/l", 12), "/l\r\n12 files deleted");
  EXPECT_EQ(FtpLogCodePage(1), 850);
  EXPECT_EQ(FtpLogCodePage(2), 65001);
  // 0 maps to 20127.
  EXPECT_EQ(FtpLogCodePage(0), 20127);
}

TEST(LogFiles, ListSuiteLogsIsSortedAndOwnOnly) {
  LogFolder f;
  const std::vector<std::string> logs = ListSuiteLogs(f.Logs(), "SvMain.log");
  std::vector<std::string> names;
  for (const std::string& l : logs) names.push_back(fs::path(l).filename().string());
  // Byte order: capitals sort before "continued.log", and space (0x20) before '-' (0x2D) before
  // '.' (0x2E), which orders the three SvMain files. No foreign file, link or sub-folder entry
  // appears.
  EXPECT_EQ(names, (std::vector<std::string>{"Backup of my docs.log", "SvErrors.log", "SvFtp.log",
                                             "SvMain 2024-01-05.log", "SvMain-2.log",
                                             "SvMain.log", "SvSmtp.log", "continued.log"}));
}

}  // namespace
}  // namespace sv
