// The rules of the folder picker, the preview, the name-filter and the
// external-programs dialogs, without windows.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "foundation/mem_ini_file.h"
#include "tests/support/test_support.h"
#include "ui/add_programs_rules.h"
#include "ui/file_preview_rules.h"
#include "ui/filter_dialog_rules.h"
#include "ui/history_list.h"
#include "ui/shell_dir_rules.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Checks the pure text rules behind the filter dialog. A leading "+" marks evaluation of all items
// together: SetFilterEvaluation adds it only once, removes it when false, and passes text without
// it through unchanged.
TEST(FilterDialogRulesTest, TextTransforms) {
  EXPECT_EQ(SetFilterEvaluation("*.doc|*.txt", true), "+*.doc|*.txt");
  EXPECT_EQ(SetFilterEvaluation("+*.doc|*.txt", true), "+*.doc|*.txt");
  EXPECT_EQ(SetFilterEvaluation("+*.doc|*.txt", false), "*.doc|*.txt");
  EXPECT_EQ(SetFilterEvaluation("*.doc", false), "*.doc");
  // Only the bare match-all text is swapped, "*" as a mask and "." as an expression; other text
  // such as "*.doc" stays as it is.
  EXPECT_EQ(SwitchFilterKind("*", true), ".");
  EXPECT_EQ(SwitchFilterKind(".", false), "*");
  EXPECT_EQ(SwitchFilterKind("*.doc", true), "*.doc");
  // The "+" is dropped before splitting on "|", and the empty item between the two bars is kept,
  // so three items come back; only a wholly empty text yields none.
  EXPECT_EQ(SplitFilterItems("+*.doc||a?c"), (std::vector<std::string>{"*.doc", "", "a?c"}));
  EXPECT_TRUE(SplitFilterItems("").empty());
  EXPECT_EQ(JoinFilterItems({"*.doc", "*.txt"}, true), "+*.doc|*.txt");
  EXPECT_EQ(JoinFilterItems({"*.doc"}, false), "*.doc");
  EXPECT_EQ(FilterExampleMessage(false), "Invalid filter mask!\r\nShould resemble * or [ab]*");
  EXPECT_EQ(FilterExampleMessage(true), "Invalid filter mask!\r\nShould resemble \\D or A+[bc].");
}

// Each case feeds one dialog answer to a filter holding "*.old" and checks the returned history
// text and the filter afterwards. In the second case an empty text with both flags set still ends
// as the mask "*", with masks chosen.
TEST(FilterDialogRulesTest, OkStoresModeKindAndText) {
  const struct {
    TFilterDialogAnswer answer;
    TFilterMode mode;
    bool regular;
    const char* filter;   // after OK
    const char* history;  // what goes to the history
  } cases[] = {
      // "All": off, the text set before stays and is not validated.
      {{fmOff, "*", false, false}, fmOff, false, "*.old", ""},
      {{fmInclude, "", true, true}, fmInclude, false, "*", "*"},
      {{fmExclude, "*.tmp|~*", true, false}, fmExclude, false, "*.tmp|~*", "*.tmp|~*"},
      {{fmInclude, "^a.+z$", true, true}, fmInclude, true, "^a.+z$", "^a.+z$"},
      // A hidden regular-expression box means masks.
      {{fmInclude, "a*", false, true}, fmInclude, false, "a*", "a*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.Text);
    TTextFilter filter(false, true);
    // The earlier text lets the "All" case show that switching off keeps it and returns an empty
    // history entry.
    filter.SetFilter("*.old");
    EXPECT_EQ(ApplyFilterDialogAnswer(filter, c.answer), c.history);
    EXPECT_EQ(filter.Mode(), c.mode);
    EXPECT_EQ(filter.Regular(), c.regular);
    EXPECT_EQ(filter.Filter(), c.filter);
  }
  TTextFilter filter(true, true);
  // An unclosed "[" is refused as a mask with EFilterError, and the filter keeps what it held
  // before the call, here "*" for a freshly made filter.
  EXPECT_THROW(ApplyFilterDialogAnswer(filter, {fmInclude, "[a", true, false}), EFilterError);
  EXPECT_EQ(filter.Filter(), "*");
}

// The first character gives the line's kind: "*" a folder with its file count, " " a file whose
// fields are split by "|", "#" a folder that is left out. Index 3 is a folder counted 0, index 4
// the left-out one.
std::vector<TPreviewLine> PreviewFixture() {
  return {
      {"*Documents", 2},
      {" report.doc|2020-03-14 09:30|12 KB", 0},
      {" notes.txt|2020-03-15 10:00|1 KB", 0},
      {"*Documents/empty", 0},
      {"#Documents/.cache", 0},
      {" docker.txt|2021-01-01 00:00|4 KB", 0},
  };
}

TEST(FilePreviewRulesTest, FolderChoicePicksTheRows) {
  const auto lines = PreviewFixture();
  // pdSelected drops only the "#" line at index 4, and pdNotEmpty also drops the folder counted 0
  // at index 3. The file at index 5, after the left-out folder, stays in every choice.
  EXPECT_EQ(BuildPreviewRows(lines, pdAll), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(BuildPreviewRows(lines, pdSelected), (std::vector<int>{0, 1, 2, 3, 5}));
  EXPECT_EQ(BuildPreviewRows(lines, pdNotEmpty), (std::vector<int>{0, 1, 2, 5}));
}

// A folder's count becomes its text: 0 gives "No files", 1 the singular, 12345 a grouped "12,345
// files". A file line is cut at its first two bars only, so in " a|b.txt|2020-03-14|1 KB"
// everything after "b.txt" stays whole in the second column.
TEST(FilePreviewRulesTest, RowTexts) {
  const struct {
    TPreviewLine line;
    bool exclude;
    TPreviewIcon icon;
    const char *name, *col1, *col2;
  } cases[] = {
      {{"*Documents", 0}, false, piFolder, "Documents", "No files", ""},
      {{"*Documents", 1}, false, piFolder, "Documents", "1 file", ""},
      {{"*Documents", 12345}, false, piFolder, "Documents", "12,345 files", ""},
      {{"#Documents/.cache", 0}, false, piLeftOut, "Documents/.cache", "excluded", ""},
      {{"#Documents/.cache", 0}, true, piLeftOut, "Documents/.cache", "not excluded", ""},
      {{" a|b.txt|2020-03-14|1 KB", 0}, false, piFile, "a", "b.txt", "2020-03-14|1 KB"},
      {{" report.doc|2020-03-14 09:30|12 KB", 0}, false, piFile, "report.doc", "2020-03-14 09:30",
       "12 KB"},
  };
  for (const auto& c : cases) {
    // The flag changes only "#" lines: "excluded" without it, "not excluded" with it.
    const TPreviewRow row = PreviewRowData(c.line, c.exclude);
    EXPECT_EQ(row.Icon, c.icon) << c.line.Text;
    EXPECT_EQ(row.Name, c.name);
    EXPECT_EQ(row.Column1, c.col1);
    EXPECT_EQ(row.Column2, c.col2);
  }
}

TEST(FilePreviewRulesTest, SearchMatchesWholeLinesFromTheStartRow) {
  const auto lines = PreviewFixture();
  const auto rows = BuildPreviewRows(lines, pdAll);
  // A plain word is wrapped into "*doc*" so it matches anywhere; text that already holds a
  // wildcard is used as given.
  EXPECT_EQ(PreviewSearchMask("doc"), "*doc*");
  EXPECT_EQ(PreviewSearchMask("*.txt"), "*.txt");
  // "doc" anywhere (also "Documents"), case ignored; "*.txt" only at the end
  // of the line, which is the size field for files.
  EXPECT_EQ(FindPreviewRow(lines, rows, "*doc*", 0), 0);
  // The start row itself is tested. From 4 the line "#Documents/.cache" matches, and from 5
  // "docker.txt". From 6, one past the last row, nothing is found and -1 comes back.
  EXPECT_EQ(FindPreviewRow(lines, rows, "*doc*", 4), 4);
  EXPECT_EQ(FindPreviewRow(lines, rows, "*doc*", 5), 5);
  EXPECT_EQ(FindPreviewRow(lines, rows, "*doc*", 6), -1);
  EXPECT_EQ(FindPreviewRow(lines, rows, "*.txt", 0), -1);
  // The trailing "*" lets ".txt" sit inside the line, so the first match is "notes.txt" at row 2.
  EXPECT_EQ(FindPreviewRow(lines, rows, "*.txt*", 0), 2);
  EXPECT_EQ(FindPreviewRow(lines, rows, "*2021*", 0), 5);
}

// The cases run down the fallbacks. With nothing given, the desktop opens with no folder. An empty
// folder takes the default, and an existing folder wins over any default. A missing folder goes to
// the documents folder, or to the last argument "/work" when that is empty too. A "//" path opens
// under the network root.
TEST(ShellDirRulesTest, StartFolderFallbacks) {
  const auto is_dir = [](const std::string& d) {
    return d == "/data/photos" || d == "//nas/backup" || d == "/home/anna/Documents";
  };
  const struct {
    const char *folder, *def, *docs;
    TDirRoot root;
    const char* start;
  } cases[] = {
      {"", "", "/home/anna/Documents", TDirRoot::drDesktop, ""},
      {"", "/data/photos", "/home/anna/Documents", TDirRoot::drComputer, "/data/photos"},
      {"/data/photos", "/x", "/home/anna/Documents", TDirRoot::drComputer, "/data/photos"},
      {"/gone/away", "", "/home/anna/Documents", TDirRoot::drComputer, "/home/anna/Documents"},
      {"/gone/away", "", "", TDirRoot::drComputer, "/work"},
      {"//nas/backup", "", "/home/anna/Documents", TDirRoot::drNetwork, "//nas/backup"},
  };
  for (const auto& c : cases) {
    const TStartFolder s = ResolveStartFolder(c.folder, c.def, is_dir, c.docs, "/work");
    EXPECT_EQ(s.Root, c.root) << c.folder;
    EXPECT_EQ(s.Folder, c.start) << c.folder;
  }
}

// The list starts full; the size checks show the maximum is 15. "/DATA/Folder7" differs from
// "/data/folder7" only in case, so it takes that entry's place at the top in its new spelling.
// After that the list is Folder7, 0 to 6, 8 to 14; adding "/new" drops folder14, leaving folder13
// last. An empty name changes nothing.
TEST(ShellDirRulesTest, HistoryMovesRespelledFoldersUpAndDropsTheOldest) {
  std::vector<std::string> history;
  for (int i = 0; i < kShellDirHistoryMax; ++i)
    history.push_back("/data/folder" + std::to_string(i));
  AddToHistoryList(history, "/DATA/Folder7", kShellDirHistoryMax);
  ASSERT_EQ(history.size(), 15u);
  EXPECT_EQ(history[0], "/DATA/Folder7");
  EXPECT_EQ(std::count(history.begin(), history.end(), "/data/folder7"), 0);
  AddToHistoryList(history, "/new", kShellDirHistoryMax);
  ASSERT_EQ(history.size(), 15u);
  EXPECT_EQ(history[0], "/new");
  EXPECT_EQ(history.back(), "/data/folder13");
  AddToHistoryList(history, "", kShellDirHistoryMax);
  EXPECT_EQ(history[0], "/new");
}

// Saving with an empty section or an empty file name fails and creates no file. Each history entry
// has its own key, so the second save must remove the leftover key of the longer list, or
// "/data/b" would load again.
TEST(ShellDirRulesTest, SettingsRoundTripAndNothingWithoutNames) {
  TempDir dir;
  const std::string base = dir.path().string();
  const std::string ini = base + "/SvMain.ini";
  TShellDirSettings s;
  s.History = {"/data/a", "/data/b"};
  s.Top = 120;
  s.Left = 80;
  s.DirWidth = 300;
  s.FileWidth = 260;
  s.Fileview = true;
  EXPECT_FALSE(SaveShellDirSettings(ini, "", s));
  EXPECT_FALSE(SaveShellDirSettings("", "Directories", s));
  EXPECT_FALSE(fs::exists(ini));
  ASSERT_TRUE(SaveShellDirSettings(ini, "Directories", s));
  TShellDirSettings r;
  EXPECT_FALSE(LoadShellDirSettings(ini, "", r));
  ASSERT_TRUE(LoadShellDirSettings(ini, "Directories", r));
  EXPECT_EQ(r.History, s.History);
  EXPECT_EQ(r.Top, 120);
  EXPECT_EQ(r.Left, 80);
  EXPECT_EQ(r.DirWidth, 300);
  EXPECT_EQ(r.FileWidth, 260);
  EXPECT_TRUE(r.Fileview);
  // A shorter history leaves no stale keys behind.
  s.History = {"/data/c"};
  ASSERT_TRUE(SaveShellDirSettings(ini, "Directories", s));
  ASSERT_TRUE(LoadShellDirSettings(ini, "Directories", r));
  EXPECT_EQ(r.History, std::vector<std::string>{"/data/c"});
}

TEST(ShellDirRulesTest, VolumeHintAndFolderCommands) {
  // 500'000'000'000 shown as "500 GB" means the counts are scaled by 10^9; scaling by 2^30 would
  // give about 466.
  EXPECT_EQ(VolumeHintText(2'000'000'000, 500'000'000'000), "2 GB free of 500 GB");
  TempDir dir;
  const std::string base = dir.path().string();
  EXPECT_NE(VolumeHint(base).find(" free of "), std::string::npos);
  EXPECT_EQ(VolumeHint(base + "/missing"), "");

  // Both levels of "new/deeper" are made in one call and the full path comes back; an empty name
  // makes nothing and returns "".
  const std::string made = CreateSubFolder(base, "new/deeper");
  EXPECT_EQ(made, base + "/new/deeper");
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_EQ(CreateSubFolder(base, ""), "");

  fs::create_directories(base + "/tree/a/b");
  std::ofstream(base + "/tree/a/one.txt") << "1";
  std::ofstream(base + "/tree/a/b/two.txt") << "2";
  std::ofstream(base + "/tree/three.txt") << "3";
  // The read-only file must not stop the delete. The counts include the top folder: tree, a and b
  // are 3 folders, and one.txt, two.txt and three.txt are 3 files.
  chmod((base + "/tree/three.txt").c_str(), 0400);
  const TDeleteFolderResult gone = DeleteFolderDefinitely(base + "/tree");
  EXPECT_TRUE(gone.Ok);
  EXPECT_EQ(gone.Folders, 3);
  EXPECT_EQ(gone.Files, 3);
  EXPECT_FALSE(fs::exists(base + "/tree"));

  fs::create_directories(base + "/old/sub");
  std::ofstream(base + "/old/sub/kept.txt") << "kept";
  const std::string trash = base + "/Trash";
  // The trailing slash does not reach the name. The folder lands under files/old with its content,
  // and old.trashinfo is written under info, in the freedesktop trash layout. A second call on the
  // gone folder fails.
  EXPECT_TRUE(DeleteFolderToTrash(base + "/old/", trash).Ok);
  EXPECT_FALSE(fs::exists(base + "/old"));
  EXPECT_TRUE(fs::exists(trash + "/files/old/sub/kept.txt"));
  EXPECT_TRUE(fs::exists(trash + "/info/old.trashinfo"));
  EXPECT_FALSE(DeleteFolderToTrash(base + "/old", trash).Ok);
}

// Wait packs flags and a number of seconds into one value. epEnabled plus 30 shows on, limited, 30
// seconds; epEnabled alone shows no limit and 5 seconds. Other flags with 7 and no epEnabled show
// off with a 7-second limit and come back bit for bit. An empty command shows on but loses
// epEnabled on the way back.
TEST(AddProgramsRulesTest, WaitBitsShowAndComeBack) {
  const struct {
    TExternalProg prog;
    bool enabled, limit;
    int seconds;
    int32_t back;  // Wait after OK without changes
  } cases[] = {
      {{"backup-prep.sh", 1, epEnabled + 30}, true, true, 30, epEnabled + 30},
      {{"backup-prep.sh", 1, epEnabled}, true, false, 5, epEnabled},
      {{"x", 1, epIgnoreTimeout | epRunAsAdmin | epShowConsole | 7}, false, true, 7,
       epIgnoreTimeout | epRunAsAdmin | epShowConsole | 7},
      // An empty command is stored disabled.
      {{"", 1, epEnabled + 10}, true, true, 10, 10},
  };
  for (const auto& c : cases) {
    const TExtProgView view = ExtProgToView(c.prog);
    EXPECT_EQ(view.Enabled, c.enabled);
    EXPECT_EQ(view.LimitWait, c.limit);
    EXPECT_EQ(view.Seconds, c.seconds);
    TExternalProg back = c.prog;
    ExtProgFromView(view, back);
    EXPECT_EQ(back.Wait, c.back) << c.prog.Command;
    EXPECT_EQ(back.Command, c.prog.Command);
  }
}

// CommandProgram gives the program part: a quoted path without its quotes, otherwise the first
// word after leading spaces. UnquoteCommand strips quotes only when one quoted item is the whole
// text.
TEST(AddProgramsRulesTest, CommandItemsAndHistoryEntries) {
  EXPECT_EQ(CommandProgram("\"/opt/My Tool/run.sh\" -x 1"), "/opt/My Tool/run.sh");
  EXPECT_EQ(CommandProgram("  /usr/bin/rsync -a /src /dst"), "/usr/bin/rsync");
  EXPECT_EQ(CommandProgram(""), "");
  EXPECT_EQ(UnquoteCommand("\"/opt/My Tool/run.sh\""), "/opt/My Tool/run.sh");
  EXPECT_EQ(UnquoteCommand("\"/opt/a b/run.sh\" \"x y\""), "\"/opt/a b/run.sh\" \"x y\"");
  // Only the two entries that have a space and end in ".exe" or ".sh" get quotes. Entries with
  // arguments, entries already quoted, entries with no space, and "/opt/my tool/run" all stay as
  // stored; pre and post agree on every case.
  const struct {
    const char *entry, *pre, *post;
  } cases[] = {
      {"C:\\Program Files\\Tool\\run.exe", "\"C:\\Program Files\\Tool\\run.exe\"",
       "\"C:\\Program Files\\Tool\\run.exe\""},
      {"/opt/My Tool/run.sh", "\"/opt/My Tool/run.sh\"", "\"/opt/My Tool/run.sh\""},
      {"C:\\Tools\\run.exe -quiet", "C:\\Tools\\run.exe -quiet", "C:\\Tools\\run.exe -quiet"},
      {"/opt/tool/run.sh /tmp/x", "/opt/tool/run.sh /tmp/x", "/opt/tool/run.sh /tmp/x"},
      {"\"/opt/a b/run.sh\" x", "\"/opt/a b/run.sh\" x", "\"/opt/a b/run.sh\" x"},
      {"/usr/bin/sync", "/usr/bin/sync", "/usr/bin/sync"},
      {"/opt/my tool/run", "/opt/my tool/run", "/opt/my tool/run"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PreCommandFromHistory(c.entry), c.pre) << c.entry;
    EXPECT_EQ(PostCommandFromHistory(c.entry), c.post) << c.entry;
  }
}

}  // namespace
}  // namespace sv
