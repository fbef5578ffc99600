/*
 * Tests text helpers for sizes, dates, counts, log modes, error messages, task summaries, command
 * lines, captions, window placement and waiting. Many results depend on TSuiteGlobals, so the
 * fixture installs a fresh set with ScopedSuiteGlobals, and cases change single fields, such as
 * the decimal-size flag, between calls.
 */
#include "foundation/shared_texts.h"

#include <gtest/gtest.h>

#include "foundation/destinations.h"
#include "foundation/mem_ini_file.h"
#include "foundation/process_messages.h"
#include "foundation/program_identity.h"

namespace sv {
namespace {

class SharedTextsTest : public ::testing::Test {
 protected:
  TSuiteGlobals globals_;
  ScopedSuiteGlobals use_{globals_};
};

TEST_F(SharedTextsTest, Sizes) {
  struct Case {
    bool decimal;
    int64_t bytes;
    const char* text;
  } cases[] = {
      {false, 1023, "1023 B"},     {false, 1536, "1.50 KiB"},       {false, 0, "0 B"},
      {true, 1500000, "1.50 MB"},  {true, 1500000000, "1.50 GB"},   {true, 999, "999 B"},
      {true, 25300, "25.3 kB"},    {true, 250000, "250 kB"},        {false, 5LL << 40, "5120.00 GiB"},
  };
  // Binary mode divides by 1024 and shows two decimals: 1536 gives 1.50 KiB, and 5<<40 stays in
  // GiB as 5120.00. Decimal mode divides by 1000 with three significant digits: 25300 gives 25.3
  // kB and 250000 gives 250 kB. Values under one unit stay in bytes.
  for (const Case& c : cases) {
    globals_.ProgramSettings.LogSettings.DecimalSizes = c.decimal;
    EXPECT_EQ(FormatSizeText(c.bytes), c.text);
  }
}

TEST_F(SharedTextsTest, DatesAndCounts) {
  // Timestamps are checked against a range: 0 and 219148 are rejected, while 219147.5 is still
  // formatted.
  EXPECT_EQ(TimeStampToText(0), "Invalid timestamp");
  EXPECT_EQ(TimeStampToText(219147.5), "2499-12-31 12:00:00");
  EXPECT_EQ(TimeStampToText(219148), "Invalid timestamp");
  EXPECT_EQ(DateTimeToShortText(36525.9), "");
  EXPECT_EQ(DateTimeToShortText(45292.75), "2024-01-01 18:00");
  EXPECT_EQ(DateRemark(0), "");
  EXPECT_EQ(DateRemark(45292.75), " ; 2024-01-01");
  // Weekday bits start at Mon as 1, so 1|4|64 gives Mon, Wed and Sun.
  EXPECT_EQ(WeekdaysToText(1 | 4 | 64), "Mon,Wed,Sun");
  EXPECT_EQ(WeekdaysToText(0), "");

  struct Ordinal {
    int n;
    const char* text;
  } ordinals[] = {{0, "no "}, {1, "1st "}, {2, "2nd "}, {3, "3rd "},
                  {4, "4th "}, {11, "11th "}, {21, "21th "}};
  // 1, 2 and 3 get st, nd and rd; 4, 11 and also 21 get th; and 0 gives "no ".
  for (const Ordinal& o : ordinals) EXPECT_EQ(OrdinalText(o.n), o.text);

  EXPECT_EQ(GetFileCountText(0), "No files");
  EXPECT_EQ(GetFileCountText(1, true), " (1 file)");
  // Counts use a comma as thousands separator, and with true the text is wrapped as " (1 file)".
  EXPECT_EQ(GetFileCountText(12000), "12,000 files");
  EXPECT_EQ(GetCopyProgressText(3, 10, 1536, 2048), "3 of 10 files copied (1.50 KiB of 2.00 KiB)");
  EXPECT_EQ(GetCopyProgressText(12000, 13000, 0, 0),
            "12,000 of 13,000 files copied (0 B of 0 B)");
}

TEST_F(SharedTextsTest, ModesAndErrors) {
  struct LogCase {
    int mode;
    const char* text;
  } logs[] = {{0x86, "Long (SE)"}, {0x41, "Short (P)"}, {0x05, "Short (W)"},
              {0xC4, "Off"},       {0x03, "Verbose"},   {0xC7, "Verbose (SEP)"}};
  // Each mode gives a level word, some followed by letters in parentheses; the mode is printed
  // when a row fails.
  for (const LogCase& c : logs) EXPECT_EQ(GetLogModeText(c.mode), c.text) << c.mode;

  // Every log flag except lmRestore is set, and asking for lmRestore then yields 0.
  globals_.ProgramSettings.LogSettings.LogMode = 0xFF & ~lmRestore;
  EXPECT_EQ(GetActionLogMode(lmVerify), 0x47);
  EXPECT_EQ(GetActionLogMode(lmRestore), 0);

  EXPECT_EQ(GetBackupErrorText(2), "Destination path not found!");
  EXPECT_EQ(GetBackupErrorText(6), "Invalid task configuration!");
  EXPECT_EQ(GetBackupErrorText(7), "Unexpected error!");
  // Codes outside the table, such as 0 and 7, fall back to the same text.
  EXPECT_EQ(GetBackupErrorText(0), "Unexpected error!");
  EXPECT_EQ(GetDirErrorFormat(3), "Directory \"%s\" not found!");
  EXPECT_EQ(GetDirErrorFormat(5), "Error accessing directory: \"%s\"");
  EXPECT_EQ(GetCopyActionText(false, true, true),
            "Compressing and encrypting of \"%s\" (%s) to \"%s\"");
  EXPECT_EQ(GetCopyActionText(true, false, true), "Decrypting of \"%s\" (%s) to \"%s\"");
  EXPECT_EQ(GetCopyActionText(true, false, false), "Copying of \"%s\" (%s) to \"%s\"");
  EXPECT_EQ(GetDestModeText(1, 0), "Separate files - Full original directory structure");
  EXPECT_EQ(GetDestModeText(6, 0), "Zip archive(s) - Separated by drive and subdirectory");
  // A size limit is appended and formatted as a size, so 2048 bytes shows as 2.00 KiB.
  EXPECT_EQ(GetDestModeText(4, 2048), "Zip archive(s) - All files into one zip archive (<= 2.00 KiB)");
  // Level 3 ends its indent with an arrow, while level 1 gets spaces only.
  EXPECT_EQ(GetLogIndent(3), "     -> ");
  EXPECT_EQ(GetLogIndent(1), "      ");
  EXPECT_TRUE(IsQuietInteraction(iaQuietError));
  EXPECT_FALSE(IsQuietInteraction(iaDelay));
  EXPECT_TRUE(IsErrorPromptInteraction(iaQuietError));
  EXPECT_FALSE(IsErrorPromptInteraction(iaQuiet));
  EXPECT_EQ(FormatExtension(".txt"), "txt");
  EXPECT_EQ(FormatExtension("."), "<ohne>");
  EXPECT_EQ(GetBitnessText(), sizeof(void*) == 8 ? " - 64-bit" : " - 32-bit");
  globals_.LogonUserName = "me";
  EXPECT_EQ(GetUserNameText(), "User name: me");
}

TEST_F(SharedTextsTest, TaskSummaries) {
  // An empty task has no source folders and reports Update mode.
  TMemIniFile task("");
  EXPECT_EQ(GetSourceDirsText(task), "No directory specified!");
  EXPECT_EQ(GetTaskModeText(task), "Backup mode: Update");
  task.SetText(
      "[Global]\nDirCount=3\nClearDest=1\nUseArch=1\nArchBit=1\n"
      "[Dir000]\nSource=/home/me/Docs/\nFileCount=2\nByteCountH=0\nByteCountL=1024\n"
      "[Dir001]\nSource=/srv/off\nEnabled=0\nFileCount=5\n"
      "[Dir002]\nSource=/data\nFileCount=-1\nByteCountH=1\nByteCountL=-1\n");
  // Dir001 is disabled and skipped, and trailing slashes are dropped. Bytes join a high and low
  // 32-bit half, with the low half unsigned: Dir002 gives 2^32 + 4294967295, plus 1024 from
  // Dir000, about 8.00 GiB. Its file count -1 adds nothing, so 2 files remain.
  EXPECT_EQ(GetSourceDirsText(task),
            "  /home/me/Docs\r\n  /data\r\n  2 files totaling 8.00 GiB");
  EXPECT_EQ(GetTaskModeText(task), "Backup mode: Incremental");
  // A source on a labelled drive is shown in its volume form.
  task.WriteString("Dir001", "Enabled", "1");
  task.WriteString("Dir001", "Volume", "USB");
  std::string volume_form = MakeVolumePath("/srv/off", "USB");
  EXPECT_NE(GetSourceDirsText(task).find("\r\n  " + volume_form + "\r\n"), std::string::npos);
  task.WriteBool("Global", "ClearDest", false);
  task.WriteInteger("Global", "SyncMode", 3);
  // Without ClearDest and with SyncMode 3, the synchronise text is chosen.
  EXPECT_EQ(GetTaskModeText(task), "Update/Synchronize - Selected files, delete other");
}

TEST_F(SharedTextsTest, CommandLinesAndNames) {
  std::string cmd = "SvMain";
  AddOption(cmd, "force");
  AddOptionValue(cmd, "ini", "/home/me/My Settings");
  AddOptionInt(cmd, "xinst", 3);
  // Each option gets a slash, and a value with a space is quoted together with its option name.
  EXPECT_EQ(cmd, "SvMain /force \"/ini:/home/me/My Settings\" /xinst:3");

  struct Item {
    size_t pos;
    const char* item;
  } items[] = {{0, "a.buj"}, {4, "a.buj"}, {5, "a.buj"}, {6, "b.vfj"}, {99, "c"}};
  // The item at a position is the comma-separated item containing it, trimmed. Positions 0 to 5
  // fall in a.buj, with 5 being its comma; 6 is the space before b.vfj; and a position past the
  // end gives the last item.
  for (const Item& i : items) EXPECT_EQ(ExtractCommaItemAt("a.buj, b.vfj,c", i.pos), i.item);

  // Only the first item's extension decides, in any letter case.
  EXPECT_EQ(GetTaskTypeName("x.VFJ,y.buj"), "Verify task");
  EXPECT_EQ(GetTaskTypeName("/t/r.rsj"), "Restore task");
  EXPECT_EQ(GetTaskTypeName("c.cuj"), "Cleanup task");
  EXPECT_EQ(GetTaskTypeName("plain"), "Backup task");
  EXPECT_EQ(DefaultZipName(), "SV-Zip-%date%");

  globals_.CurrentTaskDir = "/home/me/SvMain";
  struct Task {
    const char* name;
    const char* ext;
    const char* full;
  } tasks[] = {
      {"", "buj", ""},
      {"daily", "buj", "/home/me/SvMain/daily.buj"},
      {"sub/../daily.BUJ", ".buj", "/home/me/SvMain/daily.BUJ"},
      {"/srv/t/check", "vfj", "/srv/t/check.vfj"},
      {"/srv/t/check.vfj", "", "/srv/t/check.vfj"},
  };
  // Relative names are joined to CurrentTaskDir and normalised, and a missing extension is added
  // whether given with or without its dot. An extension in another case is kept, and an empty name
  // stays empty.
  for (const Task& t : tasks) EXPECT_EQ(ExpandTaskFileName(t.name, t.ext), t.full) << t.name;

  // The result is 1 when the first date is earlier, -1 when it is later, and 0 when a text cannot
  // be compared.
  EXPECT_EQ(CompareDateTexts("2024-01-01 10:00:00", "2024-01-02 09:00:00"), 1);
  EXPECT_EQ(CompareDateTexts("2024-01-02", "2024-01-01"), -1);
  EXPECT_EQ(CompareDateTexts("junk", ""), 0);
}

TEST_F(SharedTextsTest, Captions) {
  ScopedProgramIdentity program("/opt/savrin/", "SvMain");
  std::string title = ProgramTitle();
  EXPECT_FALSE(title.empty());
  EXPECT_EQ(MakeWindowCaption(""), title);
  EXPECT_EQ(MakeWindowCaption("Show log file", "/home/me/logs/daily.log"),
            title + " - Show log file [daily.log]");
  EXPECT_EQ(GetProgramTitle(0), title + GetBitnessText());
  // Level 2 adds a version in parentheses after the title and bitness.
  EXPECT_EQ(GetProgramTitle(2).rfind(title + GetBitnessText() + " (Version ", 0), 0u);
}

TEST(SharedTextsPlacement, WindowsStayInsideTheWorkArea) {
  const TScreenRect work{0, 0, 1920, 1040};
  struct Case {
    TFormPos pos;
    bool multi;
    int dpi;
    int left, top, w, h;
    bool stored_size;
  } cases[] = {
      // Wider than the screen: 50 narrower than the area, 50 from its left.
      {{100, 100, 0, 0, 2500, 600, 0, 96}, false, 96, 50, 100, 1870, 600, true},
      // Passing the right and bottom edges.
      {{1800, 900, 0, 0, 400, 300, 0, 96}, false, 96, 1470, 690, 400, 300, true},
      // Multi-monitor position; another pixel density keeps the designed size.
      {{10, 10, 300, 200, 400, 300, 0, 96}, true, 144, 300, 200, 400, 300, false},
      // At the top-left corner.
      {{0, -5, 0, 0, 400, 1200, 0, 96}, false, 96, 50, 50, 400, 940, true},
  };
  // A form wider than the area becomes 50 narrower than the area and sits 50 from its left (1920 -
  // 50 = 1870). Past the right or bottom edge it is pulled back to keep a 50 margin (1920 - 400 -
  // 50 = 1470, 1040 - 300 - 50 = 690). At the top-left corner both offsets become 50, and height
  // 1200 shrinks to 1040 - 100 = 940. With the multi-monitor flag, the position comes from the
  // third and fourth fields, and a density other than the stored 96 drops the stored size.
  for (Case& c : cases) {
    TFormPlacement p = PlaceFormPos(c.pos, c.multi, work, c.dpi);
    EXPECT_EQ(p.Left, c.left);
    EXPECT_EQ(p.Top, c.top);
    // PlaceFormPos adjusts width and height in the passed TFormPos itself.
    EXPECT_EQ(c.pos.w, c.w);
    EXPECT_EQ(c.pos.h, c.h);
    EXPECT_EQ(p.UseStoredSize, c.stored_size);
  }
}

TEST(SharedTextsWait, ZeroSecondsReturnsAtOnce) {
  struct CountingPump : MessagePump {
    int calls = 0;
    void ProcessMessages() override { ++calls; }
  } pump;
  ScopedMessagePump use(pump);
  // Zero and negative waits return without pumping any messages.
  WaitSeconds(0);
  WaitSeconds(-3);
  EXPECT_EQ(pump.calls, 0);
}

}  // namespace
}  // namespace sv
