/*
 * Checks the helpers that turn tasks into desktop launchers and start plans. ToolShortcut derives
 * a link name, description and icon index from a task's kind and file name, CreateToolShortcut
 * writes the desktop entry, and a separate Python parser reads its Exec line back, so the test
 * compares the exact argument vector the desktop would pass. Further tests pick backup task files
 * out of a list model, join them for a multi-task launcher and for the scheduler, choose how a
 * backup run starts, and build the command lines that start the window or a sequence of tasks.
 * Each test works in its own temporary directory.
 */
#include "main/task_launchers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/desktop_entry.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// The argument vector a launcher's Exec line gives the program, read by an
// independent parser written from the desktop-entry rules: the string
// escapes of the file, "%%" for "%", blanks between arguments, double
// quotes in which a backslash escapes '"', '`', '$' and '\'.
std::vector<std::string> LaunchedArgs(const std::string& desktop_file) {
  // The script's exit status comes back in rc. A non-zero status fails the check below, and the
  // printed output then shows the Python error.
  int rc = -1;
  // The script uses the last Exec= line and works in two passes in this order: first it undoes the
  // file's string escapes, then it splits the result into arguments. For example, the file text
  // "x\\$y" becomes "x\$y" after the first pass and the argument x$y after the second. The have
  // flag lets a bare "" still yield an empty argument.
  const std::string script = R"PY(
import sys
exec_line = None
for line in open(sys.argv[1], encoding='utf-8'):
    if line.startswith('Exec='):
        exec_line = line[5:].rstrip('\n')
out, i, v = [], 0, ''
while i < len(exec_line):
    c = exec_line[i]
    if c == '\\' and i + 1 < len(exec_line):
        n = exec_line[i + 1]
        v += {'s': ' ', 'n': '\n', 't': '\t', 'r': '\r', '\\': '\\'}.get(n, '\\' + n)
        i += 2
    else:
        v += c
        i += 1
args, cur, quoted, have, i = [], '', False, False, 0
while i < len(v):
    c = v[i]
    if c == '%' and i + 1 < len(v) and v[i + 1] == '%':
        cur += '%'; have = True; i += 2; continue
    if quoted:
        if c == '\\' and i + 1 < len(v) and v[i + 1] in '"`$\\':
            cur += v[i + 1]; i += 2; continue
        if c == '"':
            quoted = False
        else:
            cur += c
    elif c == '"':
        quoted = True; have = True
    elif c in ' \t':
        if have or cur:
            args.append(cur)
        cur, have = '', False
    else:
        cur += c
    i += 1
if have or cur:
    args.append(cur)
sys.stdout.write(''.join(a + '\x01' for a in args))
)PY";
  // Each argument is written with a 0x01 byte after it, so arguments holding blanks, quotes or
  // newlines come back unambiguously. Both the script and the path are shell-quoted for the shell
  // that runs python3.
  const std::string out = test::CommandOutput("/usr/bin/python3 -c " + test::ShellQuote(script) +
                                                  " " + test::ShellQuote(desktop_file),
                                              &rc);
  EXPECT_EQ(rc, 0) << out;
  std::vector<std::string> args;
  size_t start = 0;
  // Every argument ends in 0x01, so splitting at each one loses nothing, and an empty argument
  // stays an empty string. For example, "a\x01\x01" gives {"a", ""}.
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x01') {
      args.push_back(out.substr(start, i - start));
      start = i + 1;
    }
  }
  return args;
}

// Names, descriptions and arguments of each kind, written into a desktop
// folder of its own; task names with blanks, dots, quotes, '$', '%' and
// non-ASCII letters reach the program unchanged.
TEST(TaskLaunchers, ToolLaunchersPerKind) {
  test::TempDir dir;
  const std::string desktop = dir / "Desktop";
  const std::string tasks = dir / "tasks";
  // The fields are the task file name inside the tasks folder, the expected link name,
  // description, Exec option, icon index and dialog title. The cleanup row puts '$', quotes and
  // '%' through the Exec escaping.
  const struct {
    TToolKind kind;
    const char* file;
    const char* link;
    const char* desc;
    const char* option;
    int icon;
    const char* title;
  } cases[] = {
      {TToolKind::kRestore, "Photos 2024.rsj", "Sv-Rest-Photos 2024", "Restore: Photos 2024", "/r", 2,
       "Restore task"},
      {TToolKind::kVerify, "my.check.vfj", "Sv-Ver-my.check", "Verify: my.check", "/v", 3,
       "Verify task"},
      {TToolKind::kCleanup, "Größe $HOME \"100%\".cuj", "Sv-Clean-Größe $HOME \"100%\"",
       "Cleanup: Größe $HOME \"100%\"", "/c", 1, "Cleanup task"},
  };
  for (const auto& c : cases) {
    const std::string task = tasks + "/" + c.file;
    const TToolShortcut s = ToolShortcut(c.kind, task, desktop, "/opt/savrin");
    EXPECT_EQ(s.LinkName, c.link);
    EXPECT_EQ(s.Description, c.desc);
    EXPECT_EQ(s.LinkFile, desktop + "/" + c.link + ".desktop");
    EXPECT_EQ(s.IconFile, "/opt/savrin/ReDozod.dll");
    EXPECT_EQ(s.IconIndex, c.icon);
    // The question is title, '|', then the prompt. The last argument chooses the replace wording,
    // which quotes the link name; the create wording quotes the task's stem, so "my.check.vfj"
    // appears as "my.check".
    EXPECT_EQ(ToolShortcutQuestion(c.kind, task, s, false),
              std::string(c.title) + "|Create desktop shortcut for \"" +
                  fs::path(c.file).stem().string() + "\"?");
    ASSERT_EQ(CreateToolShortcut(s, "/opt/savrin/SvMain", tasks), 0) << c.file;
    ASSERT_TRUE(fs::exists(s.LinkFile)) << s.LinkFile;
    EXPECT_EQ(ToolShortcutQuestion(c.kind, task, s, true),
              std::string(c.title) + "|Replace existing desktop shortcut \"" + c.link + "\"?");
    // The desktop passes the program, the full task path as one argument, the kind's option and
    // "/h".
    EXPECT_EQ(LaunchedArgs(s.LinkFile),
              (std::vector<std::string>{"/opt/savrin/SvMain", task, c.option, "/h"}));
    TDesktopShortcut read;
    ASSERT_EQ(ReadDesktopShortcut(s.LinkFile, &read), 0);
    EXPECT_EQ(read.Name, c.link);
    EXPECT_EQ(read.Description, c.desc);
    // The working directory is the tasks folder given to CreateToolShortcut, not the desktop
    // folder.
    EXPECT_EQ(read.WorkDir, tasks);
    EXPECT_FALSE(read.RunAsAdmin);
  }
}

TEST(TaskLaunchers, SeveralBackupTasks) {
  test::TempDir dir;
  TTaskListModel list(TTaskKind::Backup, dir / "tasks/");
  list.SetEntries({{"Weekly", true}, {"docs.buj", false}, {"My photos", false}, {"/mnt/x,y.buj", false}});
  // The comment entry at 0 and the index 9 outside the list give no file. A name without an
  // extension gets ".buj" and is resolved against the tasks folder, while the absolute
  // "/mnt/x,y.buj" stays as it is.
  const std::vector<std::string> files = SelectedTaskFiles(list, {0, 1, 2, 3, 9});
  ASSERT_EQ(files.size(), 3u);  // the comment line and the index outside are left out
  EXPECT_EQ(files[0], dir / "tasks/docs.buj");
  EXPECT_EQ(files[1], dir / "tasks/My photos.buj");

  // The link is named after the first file's stem, and the description lists every stem. TaskList
  // quotes each file and joins them with blanks.
  const TMultiShortcut m = MultiBackupShortcut(files[0], files);
  EXPECT_EQ(m.LinkName, "Sv-Bu-docs");
  EXPECT_EQ(m.Description, "Backup: docs, My photos, x,y");
  EXPECT_EQ(m.TaskList, "\"" + files[0] + "\" \"" + files[1] + "\" \"/mnt/x,y.buj\"");

  // SchedulerTaskList joins with commas. In these cases an entry is quoted when it holds a blank
  // or a comma, and left bare otherwise.
  EXPECT_EQ(SchedulerTaskList(files),
            files[0] + ",\"" + files[1] + "\",\"/mnt/x,y.buj\"");
  EXPECT_EQ(SchedulerTaskList({"/a b.buj", "/c.buj", "/d.buj"}), "\"/a b.buj\",/c.buj,/d.buj");
}

TEST(TaskLaunchers, BackupStartPlans) {
  test::TempDir dir;
  const std::string task = dir / "t.buj";
  test::WriteFile(task, "x");
  const struct {
    std::string current;
    int selected;
    bool running;
    TBackupStart kind;
    const char* text;
  } cases[] = {
      {"", 1, false, TBackupStart::kNewTask, ""},
      {task, 1, false, TBackupStart::kSingle, ""},
      {dir / "gone.buj", 1, false, TBackupStart::kMissing, "File\r\n\"{gone}\"\r\nnot found!"},
      {task, 2, false, TBackupStart::kChoose, "2 backup tasks selected\r\nChoose how to run the backups:"},
      // A parallel run of the window still going: even one task asks.
      {task, 1, true, TBackupStart::kChoose, "1 backup tasks selected\r\nChoose how to run the backups:"},
  };
  for (const auto& c : cases) {
    // An empty current task gives kNewTask, and a current file that does not exist gives kMissing.
    // More than one selected task, or a parallel run still going, gives kChoose with the count in
    // the text. The texts use CRLF line breaks.
    const TBackupStartPlan p = PlanBackupStart(c.current, c.selected, c.running);
    EXPECT_EQ(p.Kind, c.kind) << c.current << " " << c.selected;
    std::string text = c.text;
    const size_t at = text.find("{gone}");
    // The missing path is only known at run time, so the six-character placeholder "{gone}" is
    // replaced with it.
    if (at != std::string::npos) text.replace(at, 6, dir / "gone.buj");
    EXPECT_EQ(p.Text, text);
  }
  bool close = true;
  // Each call writes close: it starts true and comes back false after the cancel code. Only the
  // code 257 among these asks for the window to close.
  EXPECT_EQ(DecodeStartChoice(-1, &close), TStartChoice::kCancel);
  EXPECT_FALSE(close);
  EXPECT_EQ(DecodeStartChoice(0, &close), TStartChoice::kSequence);
  EXPECT_FALSE(close);
  EXPECT_EQ(DecodeStartChoice(257, &close), TStartChoice::kParallel);
  EXPECT_TRUE(close);
}

TEST(TaskLaunchers, StartCommandLines) {
  test::TempDir dir;
  const std::string a = dir / "a b.buj", c = dir / "c.buj";
  test::WriteFile(a, "x");
  test::WriteFile(c, "x");
  // The first argument puts "/prompt:delay" rather than "/prompt:wait" in the third place. The ini
  // path stays one "/ini:" word even when it holds blanks.
  const auto delay = WindowStartOptions(true, "/home/me/My cfg/SvMain.ini");
  EXPECT_EQ(delay, (std::vector<std::string>{"/force", "/noaction", "/prompt:delay",
                                             "/ini:/home/me/My cfg/SvMain.ini", "/hide"}));
  EXPECT_EQ(WindowStartOptions(false, "/s.ini")[2], "/prompt:wait");
  // Words holding a blank, the program among them, are quoted; the others stay bare.
  EXPECT_EQ(WindowStartCommandLine("/opt/My Savrin/SvMain", delay),
            "\"/opt/My Savrin/SvMain\" /force /noaction /prompt:delay "
            "\"/ini:/home/me/My cfg/SvMain.ini\" /hide");
  // A deleted task is left out; none left: nothing starts.
  const std::vector<std::string> args =
      SequentialStartArgs("/p/SvMain", {"/force"}, {a, dir / "deleted.buj", c});
  // The options come between the program and the tasks. A task file that does not exist is
  // skipped, and with none left the result is empty, so no start is made.
  EXPECT_EQ(args, (std::vector<std::string>{"/p/SvMain", "/force", a, c}));
  EXPECT_TRUE(SequentialStartArgs("/p/SvMain", {"/force"}, {dir / "deleted.buj"}).empty());
}

}  // namespace
}  // namespace sv
