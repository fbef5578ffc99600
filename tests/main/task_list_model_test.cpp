/*
 * Checks TTaskListModel, an ordered list of task entries and comment lines for one task kind, tied
 * to the folder that relative names are stored against. The search, delete-guard and settings
 * helpers around it are tested here too. Small helpers turn '#'-prefixed strings into comment
 * entries and back, so each case states its list before and after an operation as plain text. The
 * tests cover storing and resolving names, placing, trimming, sorting, moving, removing and
 * searching entries, and writing the lists into the settings file without touching other sections.
 */
#include "main/task_list_model.h"

#include <gtest/gtest.h>

#include "foundation/ini_file.h"
#include "tests/support/test_support.h"

#include <string>
#include <vector>

namespace sv {
namespace {

// Entries written as text: "#text" is a comment line.
std::vector<TTaskListEntry> L(const std::vector<std::string>& names) {
  // Only a leading '#' marks a comment, and it is removed from the name, so "#x" becomes entry "x"
  // with Marked set. Names puts the '#' back.
  std::vector<TTaskListEntry> out;
  for (const std::string& n : names)
    out.push_back(n.starts_with("#") ? TTaskListEntry{n.substr(1), true} : TTaskListEntry{n, false});
  return out;
}

std::vector<std::string> Names(const TTaskListModel& m) {
  std::vector<std::string> out;
  for (const TTaskListEntry& e : m.Entries()) out.push_back((e.Marked ? "#" : "") + e.Name);
  return out;
}

TTaskListModel Backup(const std::vector<std::string>& names) {
  // With this folder, a bare name such as "c" resolves to "/home/u/Tasks/c.buj" in the Remove
  // cases.
  TTaskListModel m(TTaskKind::Backup, "/home/u/Tasks/");
  m.SetEntries(L(names));
  return m;
}

TEST(TaskListModel, StoredFormAndResolve) {
  const TTaskListModel m(TTaskKind::Restore, "/home/u/Tasks");
  // The folder prefix is dropped only for paths inside the folder. "/home/u/Tasks2" shares the
  // text prefix but is another folder, so that path stays absolute, even though the model was
  // built without a trailing slash.
  EXPECT_EQ(m.StoredForm("/home/u/Tasks/a.rsj"), "a.rsj");
  EXPECT_EQ(m.StoredForm("/home/u/Tasks/sub dir/ä.rsj"), "sub dir/ä.rsj");
  EXPECT_EQ(m.StoredForm("/home/u/Tasks2/a.rsj"), "/home/u/Tasks2/a.rsj");
  EXPECT_EQ(m.StoredForm("/media/stick/a.rsj"), "/media/stick/a.rsj");

  // Resolve adds the kind's extension unless the name already ends in it, ignoring case. So
  // "a.RSJ" is kept, while "/abs/x.buj" gets ".rsj". It also collapses "..", and an empty name
  // stays empty.
  EXPECT_EQ(m.Resolve("a.rsj"), "/home/u/Tasks/a.rsj");
  EXPECT_EQ(m.Resolve("a.RSJ"), "/home/u/Tasks/a.RSJ");
  EXPECT_EQ(m.Resolve("sub/a"), "/home/u/Tasks/sub/a.rsj");
  EXPECT_EQ(m.Resolve("../x.rsj"), "/home/u/x.rsj");
  EXPECT_EQ(m.Resolve("/abs/x.buj"), "/abs/x.buj.rsj");
  EXPECT_EQ(m.Resolve(""), "");
}

TEST(TaskListModel, PlaceNeverMakesASecondEntry) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string file;
    int index;
    std::vector<std::string> after;
    int result;
  };
  const std::vector<Case> cases = {
      {"new at top", {"a.buj", "b.buj"}, "/home/u/Tasks/c.buj", -1, {"c.buj", "a.buj", "b.buj"}, 0},
      {"new at index", {"a.buj", "b.buj"}, "/home/u/Tasks/c.buj", 1, {"a.buj", "c.buj", "b.buj"}, 1},
      {"new beyond end", {"a.buj"}, "/x/c.buj", 9, {"a.buj", "/x/c.buj"}, 1},
      {"present, to top", {"a.buj", "b.buj"}, "/home/u/Tasks/b.buj", -1, {"b.buj", "a.buj"}, 0},
      {"present, index kept", {"a.buj", "b.buj"}, "/home/u/Tasks/b.buj", 0, {"a.buj", "b.buj"}, 1},
      {"comment of same text is no task", {"#b.buj"}, "/home/u/Tasks/b.buj", 0, {"b.buj", "#b.buj"}, 0},
  };
  for (const Case& c : cases) {
    TTaskListModel m = Backup(c.before);
    // Place returns the entry's final index. An index of -1 means the top, and an index past the
    // end appends. A file already listed moves to the top for -1 but stays where it is for any
    // other index, which is returned. A comment with the same text does not count as the file.
    EXPECT_EQ(m.Place(c.file, c.index), c.result) << c.name;
    EXPECT_EQ(Names(m), c.after) << c.name;
  }
}

TEST(TaskListModel, ToolListKeepsTheFirst25) {
  TTaskListModel m(TTaskKind::Restore, "/t/");
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("r" + std::to_string(i) + ".rsj");
  names.insert(names.begin() + 3, "R1.RSJ");  // a repeat, ignoring case
  m.SetEntries(L(names));
  // For a restore list, Normalise first drops repeats that differ only in case, so "R1.RSJ" goes
  // and 30 names remain, then keeps the first 25, r0 to r24. The backup list below keeps all 31,
  // the repeat included.
  m.Normalise();
  ASSERT_EQ(m.Count(), 25);
  EXPECT_EQ(m.Entries().front().Name, "r0.rsj");
  EXPECT_EQ(m.Entries()[3].Name, "r3.rsj");
  EXPECT_EQ(m.Entries().back().Name, "r24.rsj");

  TTaskListModel b = Backup(names);
  b.Normalise();
  EXPECT_EQ(b.Count(), 31);
}

TEST(TaskListModel, SortKeepsCommentLinesAsGroupHeadings) {
  struct Case {
    TTaskKind kind;
    std::vector<std::string> before;
    int keep;
    std::vector<std::string> after;
    int kept_at;
  };
  const std::vector<Case> cases = {
      {TTaskKind::Backup, {"b", "a", "#Group", "d", "c"}, 0, {"a", "b", "#Group", "c", "d"}, 1},
      {TTaskKind::Backup, {"#Z", "y", "X", "#A", "b", "a"}, 4, {"#Z", "X", "y", "#A", "a", "b"}, 5},
      {TTaskKind::Backup, {"b", "a"}, -1, {"a", "b"}, -1},
      {TTaskKind::Backup, {}, -1, {}, -1},
      {TTaskKind::Verify, {"b.vfj", "C.vfj", "a.vfj"}, 1, {"a.vfj", "b.vfj", "C.vfj"}, 2},
  };
  for (const Case& c : cases) {
    TTaskListModel m(c.kind, "/t/");
    m.SetEntries(L(c.before));
    // Entries are sorted ignoring case only within each run between comment lines, which keep
    // their places. The return value is the new index of the entry at keep. In the second case "b"
    // at 4 moves to 5 under "#A", and -1 stays -1.
    EXPECT_EQ(m.Sort(c.keep), c.kept_at);
    EXPECT_EQ(Names(m), c.after);
  }
}

TEST(TaskListModel, MoveSelectedEntries) {
  struct Case {
    const char* name;
    std::vector<int> selected;
    bool up;
    std::vector<std::string> after;
    std::vector<int> selection;
  };
  const std::vector<std::string> start = {"1", "2", "3", "4", "5"};
  const std::vector<Case> cases = {
      {"first two up stay", {0, 1}, true, {"1", "2", "3", "4", "5"}, {0, 1}},
      {"2 and 4 up", {1, 3}, true, {"2", "1", "4", "3", "5"}, {0, 2}},
      {"last two down stay", {3, 4}, false, {"1", "2", "3", "4", "5"}, {4, 3}},
      {"1 and 3 down", {0, 2}, false, {"2", "1", "4", "3", "5"}, {3, 1}},
      {"block moves up", {2, 3}, true, {"1", "3", "4", "2", "5"}, {1, 2}},
      {"first stays, third moves", {0, 2}, true, {"1", "3", "2", "4", "5"}, {0, 1}},
      {"out of range ignored", {7, -1}, true, {"1", "2", "3", "4", "5"}, {}},
  };
  for (const Case& c : cases) {
    TTaskListModel m = Backup(start);
    // Each selected entry moves one place, and one at an edge, or blocked by a selected entry that
    // cannot move, stays. Downward moves are handled from the bottom, so {0,2} down first turns
    // 3,4 into 4,3 and then 1,2 into 2,1, returning {3,1}. Indices out of range are dropped.
    EXPECT_EQ(m.Move(c.selected, c.up), c.selection) << c.name;
    EXPECT_EQ(Names(m), c.after) << c.name;
  }
}

TEST(TaskListModel, RemoveMakesTheNextEntryCurrent) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::vector<int> selected;
    std::vector<std::string> after;
    std::string current;
  };
  const std::vector<Case> cases = {
      {"middle", {"a", "b", "c"}, {1}, {"a", "c"}, "/home/u/Tasks/c.buj"},
      {"last", {"a", "b", "c"}, {2}, {"a", "b"}, "/home/u/Tasks/b.buj"},
      {"only", {"a"}, {0}, {}, ""},
      {"several", {"a", "b", "c", "d"}, {2, 0}, {"b", "d"}, "/home/u/Tasks/b.buj"},
      {"comment lands there", {"a", "#x", "c"}, {0}, {"#x", "c"}, ""},
      {"nothing selected", {"a"}, {}, {"a"}, ""},
  };
  for (const Case& c : cases) {
    TTaskListModel m = Backup(c.before);
    // The selection may come in any order. The result is the resolved path of the entry now at the
    // first removed place, or of the new last entry when the end was removed. It is empty when
    // nothing remains, nothing was selected, or a comment lands there.
    EXPECT_EQ(m.Remove(c.selected), c.current) << c.name;
    EXPECT_EQ(Names(m), c.after) << c.name;
  }
}

TEST(TaskListModel, SearchGoesOnAfterAHitAndStartsAgainAfterAMiss) {
  const TTaskListModel m = Backup({"Daily.buj", "#Photos", "photos-2020.buj", "music.buj"});
  TTaskSearch s;
  std::string msg;
  // The search ignores case, includes comment lines, starts at FindLast and sets it just past the
  // hit. A miss resets FindLast to 0 so the next call starts again at the top. The message differs
  // depending on whether this search object had found anything before.
  EXPECT_EQ(s.Next(m, "PHOTO", msg), 1);  // comment lines count
  EXPECT_EQ(s.FindLast, 2);
  EXPECT_EQ(s.Next(m, "photo", msg), 2);
  EXPECT_EQ(s.Next(m, "photo", msg), -1);
  EXPECT_EQ(msg, "No more matching tasks found!");
  EXPECT_EQ(s.FindLast, 0);
  EXPECT_EQ(s.Next(m, "photo", msg), 1);

  TTaskSearch t;
  EXPECT_EQ(t.Next(m, "video", msg), -1);
  EXPECT_EQ(msg, "No matching task found!");
}

TEST(TaskListModel, DeleteGuards) {
  const TDeleteSelection sel = SelectTasksForDeletion(
      {"/t/Daily.buj", "/t/daily.rsj", "/t/Weekly.BUJ", "/t/other.txt"},
      {"/t/daily.buj", "/t/weekly.buj", "/t/daily.rsj"});
  // Only backup files that appear in the scheduled list, compared ignoring case, are refused.
  // "/t/daily.rsj" is in that list but is offered anyway, and the refused files keep their own
  // spelling.
  EXPECT_EQ(sel.Offered, (std::vector<std::string>{"/t/daily.rsj", "/t/other.txt"}));
  EXPECT_EQ(sel.Refused, (std::vector<std::string>{"/t/Daily.buj", "/t/Weekly.BUJ"}));
  EXPECT_EQ(sel.RefusedMessage(),
            "The following selected backup tasks have associated time schedules\r\n"
            "and cannot be deleted:\r\n/t/Daily.buj\r\n/t/Weekly.BUJ");
  EXPECT_EQ(SelectTasksForDeletion({"/t/a.buj"}, {}).RefusedMessage(), "");

  // Current holds one open file per kind. DeleteQuestion matches it ignoring case, so "/t/A.buj"
  // counts as opened, and takes the kind's name from the extension, with "File" for unknown ones.
  const std::vector<std::string> current = {"/t/a.buj", "/t/r.rsj", "", ""};
  EXPECT_EQ(DeleteQuestion("/t/A.buj", current), "Delete currently opened Backup task:\r\n\"/t/A.buj\"?");
  EXPECT_EQ(DeleteQuestion("/t/b.cuj", current), "Delete Cleanup task\r\n\"/t/b.cuj\"?");
  EXPECT_EQ(DeleteQuestion("/t/x.log", current), "Delete File\r\n\"/t/x.log\"?");
  EXPECT_EQ(TaskFileKindName("x.VFJ"), "Verify task");
}

TEST(TaskListModel, ListsGoBackIntoTheSettingsFileAndTheRestStays) {
  test::TempDir tmp;
  const std::string ini = tmp / "SvMain.ini";
  {
    TUnicodeIniFile f = TUnicodeIniFile::CreateForWrite(ini, false);
    f.WriteString("Config", "Keep", "me");
    f.WriteInteger("MyRestore", "Count", 3);
    f.WriteString("MyRestore", "Task2", "stale.rsj");
    f.Close();
  }
  test::WriteFile(tmp.path() / "tasks/Tägliche Sicherung.buj", "x");
  test::WriteFile(tmp.path() / "tasks/r.rsj", "x");
  TProgramSettings p;
  p.BackupList = L({"#==> Täglich", "Tägliche Sicherung.buj"});
  p.RestoreList = L({"r.rsj"});
  p.CurrentTask = tmp / "tasks/Tägliche Sicherung.buj";
  p.CurrentRest = tmp / "tasks/r.rsj";
  // SaveTaskLists rewrites the Count and entries of each list section, so the stale Task2
  // disappears, and stores each kind's current file as LastFile. The Config section is left alone.
  SaveTaskLists(ini, p);

  const TUnicodeIniFile f = TUnicodeIniFile::CreateForRead(ini);
  EXPECT_EQ(f.ReadString("Config", "Keep", ""), "me");
  // A comment line is stored with a leading '&' in place of '#', and ReadTaskList turns it back
  // into a marked entry.
  EXPECT_EQ(f.ReadString("MyBackup", "Task0", ""), "&==> Täglich");
  EXPECT_EQ(f.ReadInteger("MyRestore", "Count", 0), 1);
  EXPECT_FALSE(f.ValueExists("MyRestore", "Task2"));
  EXPECT_EQ(f.ReadString("MyRestore", "LastFile", ""), p.CurrentRest);
  EXPECT_EQ(f.ReadString("Backup", "LastFile", ""), p.CurrentTask);
  EXPECT_EQ(ReadTaskList(f, "MyBackup", tmp / "tasks/"), p.BackupList);
  EXPECT_EQ(ReadTaskList(f, "MyRestore", tmp / "tasks/"), p.RestoreList);
}

}  // namespace
}  // namespace sv
