/*
 * Tests the export of the settings file and the task files into one zip archive, and the import
 * back from such an archive. TaskSetup builds a settings file and five task files with known, even
 * modification times, plus two files that must stay out of the export. Exports are checked with
 * unzip and python's zipfile. Imports are checked by file contents, times and modes, for archives
 * with backslash names, a "Tasks" prefix, a missing settings entry and entries that try to reach
 * outside the target folders. The last test checks the report texts built from the results.
 */
#include "main/settings_export.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// 2020-03-01 10:00:00 UTC (the tests run with TZ=UTC): an even second, as
// zip times keep two-second steps.
constexpr int64_t kOldTime = 1583056800;

// Sets access and modification time together, since utimensat takes the pair in that order; flag 0
// follows links, and AT_FDCWD resolves relative paths from the working directory.
void SetTime(const fs::path& p, int64_t secs) {
  timespec t[2] = {{secs, 0}, {secs, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, 0), 0) << p;
}

// Returns whole seconds only, which is what the kOldTime-based values are compared against.
int64_t MTime(const fs::path& p) {
  struct stat st;
  EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
  return st.st_mtime;
}

// Runs python's zipfile on a script; the archive path is in sys.argv[1].
std::string Python(const std::string& script, const std::string& zip, int* rc = nullptr) {
  // Errors are merged into the output so that a failing script's traceback appears in the
  // assertion message; the script and the path are shell-quoted because paths hold blanks.
  return test::CommandOutput("/usr/bin/python3 -c " + test::ShellQuote(script) + " " +
                                 test::ShellQuote(zip) + " 2>&1",
                             rc);
}

// Members are initialised in declaration order, so dir must stay first: settings and tasks are
// built from its path.
struct TaskSetup {
  test::TempDir dir;
  std::string settings = dir / "cfg/SvMain.ini";
  std::string tasks = dir / "tasks";
  std::map<std::string, std::string> task_files = {
      {"Daily docs.buj", std::string("\xFF\xFE[\0G\0]\0", 8)},
      {"Restore ü.rsj", "restore"},
      {"check.vfj", "verify"},
      {"old.cuj", "clean"},
      {"phone.dbj", "device"},
  };
  TaskSetup() {
    test::WriteFile(settings, "[Config]\r\nJobDir=\r\n");
    SetTime(settings, kOldTime);
    for (const auto& [name, text] : task_files) {
      test::WriteFile(tasks + "/" + name, text);
      // The offset is twice the content length, so it stays even for the zip's two-second steps;
      // e.g. "clean" (5 bytes) gets kOldTime + 10.
      SetTime(tasks + "/" + name, kOldTime + 2 * static_cast<int64_t>(text.size()));
    }
    // Neither file may be exported: notes.txt lacks a task extension and inner.buj lies in a
    // subfolder (checked further down).
    test::WriteFile(tasks + "/notes.txt", "not a task");
    test::WriteFile(tasks + "/sub/inner.buj", "below the folder");
  }
};

TEST(SettingsExport, ExportOpensInStandardToolsWithSettingsFirst) {
  TaskSetup s;
  const std::string zip = s.dir / "stick/SvSave.zip";
  fs::create_directories(s.dir / "stick");
  const TExportResult r = ExportSettings(zip, s.settings, s.tasks);
  EXPECT_EQ(r.ErrorText, "");
  // Five counts only the task files, not the settings file.
  EXPECT_EQ(r.TaskCount, 5);
  EXPECT_TRUE(r.Errors.empty());
  // A finished export must leave no ".tmp" file next to the archive.
  EXPECT_FALSE(fs::exists(zip + ".tmp"));
  int rc = -1;
  // unzip -t tests every entry quietly; exit code 0 means all entries passed.
  test::CommandOutput("unzip -tqq " + test::ShellQuote(zip), &rc);
  EXPECT_EQ(rc, 0);
  const std::string names = Python(
      "import sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "print('|'.join(i.filename for i in z.infolist()))\n",
      zip, &rc);
  EXPECT_EQ(rc, 0) << names;
  // rfind with position 0 is a prefix test: the settings file must be the first entry.
  EXPECT_EQ(names.rfind("SvMain.ini|", 0), 0u) << names;
  for (const auto& [name, text] : s.task_files)
    EXPECT_NE(names.find("Tasks/" + name), std::string::npos) << names;
  EXPECT_EQ(names.find("notes.txt"), std::string::npos);
  EXPECT_EQ(names.find("inner.buj"), std::string::npos);
}

TEST(SettingsExport, RoundTripRestoresContentsAndTimes) {
  TaskSetup s;
  const std::string zip = s.dir / "SvSave.zip";
  ASSERT_EQ(ExportSettings(zip, s.settings, s.tasks).TaskCount, 5);

  // A fresh installation elsewhere: the settings name another task folder.
  test::TempDir other;
  const std::string settings2 = other / "cfg/SvMain.ini";
  test::WriteFile(settings2, "current");
  const std::string new_tasks = other / "imported tasks";
  int reloads = 0;
  // With settings imported, the task folder comes from the callback, which must run exactly once;
  // the fourth argument is not where tasks land in this case.
  const TImportResult r = ImportSettings(zip, true, settings2, other / "unused",
                                         [&] { ++reloads; return new_tasks; });
  EXPECT_EQ(r.ErrorText, "");
  EXPECT_TRUE(r.SettingsImported);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(r.TaskCount, 5);
  EXPECT_EQ(r.TaskDir, new_tasks);
  EXPECT_TRUE(r.Skipped.empty());
  EXPECT_EQ(test::ReadFile(settings2), "[Config]\r\nJobDir=\r\n");
  // The settings file gets its archived time back, not the time of the import.
  EXPECT_EQ(MTime(settings2), kOldTime);
  for (const auto& [name, text] : s.task_files) {
    const fs::path p = fs::path(new_tasks) / name;
    ASSERT_TRUE(fs::exists(p)) << name;
    EXPECT_EQ(test::ReadFile(p), text) << name;
    EXPECT_EQ(MTime(p), kOldTime + 2 * static_cast<int64_t>(text.size())) << name;
    // Every imported task file is left with mode 0600.
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms(0600)) << name;
  }
  const auto msgs = ImportReport(r, zip);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].Text, "5 tasks successfully imported from \"" + zip + "\" to \"" +
                              new_tasks + "\"");

  // Without the settings: the tasks come back, the settings stay.
  test::WriteFile(settings2, "mine");
  fs::remove_all(new_tasks);
  fs::create_directories(new_tasks);
  // Without the settings flag the given folder receives the tasks, and no callback is needed.
  const TImportResult r2 = ImportSettings(zip, false, settings2, new_tasks, nullptr);
  EXPECT_EQ(r2.TaskCount, 5);
  EXPECT_EQ(test::ReadFile(settings2), "mine");
}

// An archive of another tool with Windows-style names and a folder whose
// name merely begins with "Tasks".
TEST(SettingsExport, ImportAcceptsBackslashNamesAndTheTasksPrefix) {
  test::TempDir dir;
  const std::string zip = dir / "in.zip";
  int rc = -1;
  // Each "\\\\" here becomes "\\" in the Python source, which is a single backslash inside the
  // entry name.
  const std::string out = Python(
      "import sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1],'w')\n"
      "z.writestr('SvMain.ini','[Config]')\n"
      "z.writestr('Tasks\\\\a.buj','A')\n"
      "z.writestr('TasksOld\\\\b.vfj','B')\n"
      "z.writestr('Other/c.buj','C')\n"
      "z.close()\n",
      zip, &rc);
  ASSERT_EQ(rc, 0) << out;
  const std::string tasks = dir / "tasks";
  fs::create_directories(tasks);
  const TImportResult r = ImportSettings(zip, false, dir / "SvMain.ini", tasks, nullptr);
  // Two files are expected: "Tasks\a.buj" and "TasksOld\b.vfj" are both taken, while "Other/c.buj"
  // is not.
  EXPECT_EQ(r.TaskCount, 2) << r.ErrorText;
  EXPECT_EQ(test::ReadFile(tasks + "/a.buj"), "A");
  EXPECT_EQ(test::ReadFile(tasks + "/b.vfj"), "B");
  EXPECT_FALSE(fs::exists(tasks + "/c.buj"));
  // With the flag false the settings entry is skipped and no settings file is created.
  EXPECT_FALSE(fs::exists(dir / "SvMain.ini"));  // skipped without the settings

  // With the settings flag and a task first: nothing is imported.
  const std::string zip2 = dir / "in2.zip";
  Python("import sys,zipfile\n"
         "z=zipfile.ZipFile(sys.argv[1],'w')\n"
         "z.writestr('Tasks/a.buj','A2')\n"
         "z.writestr('Tasks/x.buj','X')\n"
         "z.close()\n",
         zip2);
  // This archive has no settings entry; with the flag set the whole import stops, and the earlier
  // a.buj keeps its content "A".
  const TImportResult r2 = ImportSettings(zip2, true, dir / "SvMain.ini", tasks, nullptr);
  EXPECT_TRUE(r2.SettingsNotFound);
  EXPECT_EQ(r2.TaskCount, 0);
  EXPECT_EQ(test::ReadFile(tasks + "/a.buj"), "A");
  const auto msgs = ImportReport(r2, zip2);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].Text, "Program preferences not found - Import canceled!");
  EXPECT_EQ(msgs[1].Text, "No tasks imported from \"" + zip2 + "\"!");
}

// A hostile archive: "..", absolute names, a symbolic link entry, a link in
// the task folder that points outside, a world-writable mode, and a name
// that would overwrite the settings through the task folder. Nothing may
// appear or change outside the settings file and the task folder.
TEST(SettingsExport, HostileArchiveWritesNothingOutside) {
  test::TempDir dir;
  const std::string tasks = dir / "home/tasks";
  const std::string settings = dir / "home/cfg/SvMain.ini";
  test::WriteFile(settings, "[Config]");
  test::WriteFile(dir / "outside/victim.buj", "precious");
  fs::create_directories(tasks);
  // A link already in the task folder points outside; the archive's entry of the same name must
  // replace the link rather than write through it.
  fs::create_symlink(dir / "outside/victim.buj", tasks + "/linked.buj");
  const std::string zip = dir / "evil.zip";
  int rc = -1;
  const std::string out = Python(
      "import sys,zipfile,stat\n"
      "z=zipfile.ZipFile(sys.argv[1],'w')\n"
      "z.writestr('SvMain.ini','[Config]\\r\\nJobDir=')\n"
      "z.writestr('Tasks/../../outside/up.buj','X')\n"
      "z.writestr('Tasks\\\\..\\\\..\\\\outside\\\\up2.buj','X')\n"
      "z.writestr('/tmp/Tasks/abs.buj','X')\n"
      "z.writestr('Tasks/SvMain.ini','X')\n"
      "z.writestr('Tasks/.bashrc','X')\n"
      "i=zipfile.ZipInfo('Tasks/link.buj')\n"
      "i.create_system=3\n"
      "i.external_attr=(stat.S_IFLNK|0o777)<<16\n"
      "z.writestr(i,'../../outside/victim.buj')\n"
      "z.writestr('Tasks/linked.buj','replaced')\n"
      "j=zipfile.ZipInfo('Tasks/open.buj')\n"
      "j.create_system=3\n"
      "j.external_attr=(stat.S_IFREG|0o777)<<16\n"
      "z.writestr(j,'open')\n"
      "z.close()\n",
      zip, &rc);
  ASSERT_EQ(rc, 0) << out;

  // Records every existing path so that anything new after the import can be found.
  std::vector<std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    before.push_back(e.path().string());

  const TImportResult r = ImportSettings(zip, true, settings, tasks, [&] { return tasks; });
  EXPECT_EQ(r.ErrorText, "");
  EXPECT_TRUE(r.SettingsImported);
  EXPECT_EQ(r.TaskCount, 2);  // linked.buj (the link itself replaced) and open.buj
  EXPECT_EQ(r.Skipped.size(), 5u);

  // The file the links point at must be unchanged.
  EXPECT_EQ(test::ReadFile(dir / "outside/victim.buj"), "precious");
  EXPECT_EQ(test::ReadFile(settings), "[Config]\r\nJobDir=");
  // linked.buj is now a regular file holding the archived text.
  EXPECT_FALSE(fs::is_symlink(tasks + "/linked.buj"));
  EXPECT_EQ(test::ReadFile(tasks + "/linked.buj"), "replaced");
  // The 0777 mode stored in the archive is not applied; the file gets 0600.
  EXPECT_EQ(fs::status(tasks + "/open.buj").permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_FALSE(fs::exists(tasks + "/link.buj"));
  EXPECT_FALSE(fs::exists(tasks + "/SvMain.ini"));
  EXPECT_FALSE(fs::exists(tasks + "/.bashrc"));
  EXPECT_FALSE(fs::exists("/tmp/Tasks/abs.buj"));
  // Only the two task files are new; nothing else appeared anywhere.
  std::vector<std::string> after;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    const std::string p = e.path().string();
    if (std::find(before.begin(), before.end(), p) == before.end()) after.push_back(p);
  }
  // open.buj is the only new path, because linked.buj already existed as a link before the import.
  EXPECT_EQ(after, (std::vector<std::string>{tasks + "/open.buj"})) << ::testing::PrintToString(after);
}

// A failed export keeps the archive that was there and leaves no part.
TEST(SettingsExport, FailedExportKeepsThePreviousArchive) {
  TaskSetup s;
  const std::string zip = s.dir / "SvSave.zip";
  test::WriteFile(zip, "the previous export");
  // A missing settings file makes the export fail; the earlier archive must keep its content and
  // no ".tmp" may remain.
  const TExportResult r = ExportSettings(zip, s.dir / "cfg/missing.ini", s.tasks);
  EXPECT_NE(r.ErrorText, "");
  EXPECT_EQ(r.TaskCount, 0);
  EXPECT_EQ(test::ReadFile(zip), "the previous export");
  EXPECT_FALSE(fs::exists(zip + ".tmp"));
  const auto msgs = ExportReport(r, s.tasks);
  ASSERT_EQ(msgs.size(), 1u);
  // The report gives one error message beginning with this prefix.
  EXPECT_EQ(msgs[0].Text.rfind("Error writing to zip archive: ", 0), 0u) << msgs[0].Text;
}

TEST(SettingsExport, ReportTexts) {
  TExportResult ok;
  ok.ArchiveName = "/m/SvSave.zip";
  ok.TaskCount = 3;
  auto m = ExportReport(ok, "/t");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].Kind, TReportMessage::kInfo);
  EXPECT_EQ(m[0].Text, "3 tasks successfully exported to \"/m/SvSave.zip\"");
  // With zero tasks the report names the task folder instead of the archive.
  TExportResult none = ok;
  none.TaskCount = 0;
  m = ExportReport(none, "/t");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].Text, "No tasks found in \"/t\"!");
  TExportResult some = ok;
  some.Errors = {"a.buj: denied"};
  // A non-empty Errors list turns the report into a single string-list message holding the items,
  // even though TaskCount is still 3.
  m = ExportReport(some, "/t");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].Kind, TReportMessage::kStringList);
  EXPECT_EQ(m[0].Items, (std::vector<std::string>{"a.buj: denied"}));
}

}  // namespace
}  // namespace sv
