// The editor's commands on a whole task: "Save as" with the task password,
// the fixed encryption password and the automatic starts of the old file;
// the new task of the wizard; desktop launchers and their option files.
#include "backup/tasks/task_commands.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "foundation/desktop_entry.h"
#include "foundation/win_execute.h"
#include "net/mail_profiles.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Answers QueryPassword with Entry and records the dialog title. An empty Entry acts as a
// cancelled dialog.
class PasswordPrompts : public test::RecordingPrompts {
 public:
  bool QueryPassword(const std::string& title, const std::string&, std::string& pwd) override {
    Questions.push_back(title);
    if (Entry.empty()) return false;
    pwd = Entry;
    return true;
  }
  std::string Entry;
};

// A host with 16 automatic-start slots that records change notices, added task files and
// background requests. This lets tests see every side effect the commands have outside the form.
class RecordingHost : public TEditorHost {
 public:
  RecordingHost() : slots(16) {}
  std::vector<TAutoTask>* AutoTasks() override { return &slots; }
  void AutoTasksChanged() override { ++changes; }
  void AddBackupTask(const std::string& file) override { added.push_back(file); }
  void KeepRunningInBackground() override { background = true; }
  std::vector<TAutoTask> slots;
  std::vector<std::string> added;
  int changes = 0;
  bool background = false;
};

class SaveAsCommandTest : public ::testing::Test {
 protected:
  // Every test starts with one available source, an existing destination and the task already
  // saved as 'Old task.buj'. The form therefore holds a named task whose file exists.
  void SetUp() override {
    fs::create_directories(tmp_.path() / "src");
    fs::create_directories(tmp_.path() / "dest");
    form_.SetPrompts(&prompts_);
    form_.NewEmptyTask();
    auto e = std::make_unique<TExtensionList>(form_.NewPeriod, sdmNormal);
    e->VPath = e->SPath = tmp_ / "src";
    e->IsAvailable = true;
    form_.AddDir(std::move(e));
    form_.Task.Destination = tmp_ / "dest";
    old_ = tmp_ / "Old task.buj";
    ASSERT_TRUE(form_.SaveAsNewTask(old_));
  }

  // Builds the dialog callbacks for SaveTaskAs. The password choice returns choice and records its
  // title, and the file dialog returns name. The new-password dialog counts as cancelled when
  // new_pwd is empty. Confirmations are recorded and answered with yes.
  TSaveAsDialogs Dialogs(const std::string& name, int choice = pcRetain,
                         const std::string& new_pwd = "", bool yes = true) {
    TSaveAsDialogs d;
    d.ChoosePassword = [this, choice](const std::string& title, const std::string&) {
      choice_titles_.push_back(title);
      return choice;
    };
    d.SelectSaveName = [name](const std::string&) { return name; };
    d.NewPassword = [new_pwd](std::string& pwd) {
      pwd = new_pwd;
      return !new_pwd.empty();
    };
    d.Confirm = [this, yes](const std::string& q) {
      confirms_.push_back(q);
      return yes;
    };
    return d;
  }

  // Reads a task file into a fresh form. A failed read is reported, but the data of the fresh form
  // is still returned.
  static TBackupTaskData Read(const std::string& file) {
    TBackupForm f;
    EXPECT_TRUE(f.ReadTaskFile(file, true, iaNone)) << file;
    return f.Task;
  }

  test::TempDir tmp_;
  PasswordPrompts prompts_;
  TBackupForm form_;
  RecordingHost host_;
  std::string old_;
  std::vector<std::string> choice_titles_;
  std::vector<std::string> confirms_;
};

TEST_F(SaveAsCommandTest, SaveAsUnderANewNameDropsTheTaskPassword) {
  // Saving a task that has a task password asks for it through QueryPassword, so Entry must match
  // first.
  form_.Task.TaskPwd = "guard";
  prompts_.Entry = "guard";
  ASSERT_TRUE(form_.SaveTask());
  prompts_.Entry.clear();
  prompts_.Questions.clear();
  const std::string copy = tmp_ / "Copy.buj";
  // The task password belongs to the file it protects. A new file is written without it and
  // without asking, and the host is told to add the new file.
  ASSERT_TRUE(SaveTaskAs(form_, host_, Dialogs(copy), true));
  EXPECT_TRUE(prompts_.Questions.empty());  // no task password asked for a new file
  EXPECT_TRUE(Read(copy).TaskPwd.empty());
  EXPECT_EQ(Read(old_).TaskPwd, "guard");  // the original keeps its protection
  EXPECT_EQ(form_.ActTaskName, copy);
  EXPECT_EQ(form_.EditStatus, esSaved);
  EXPECT_EQ(host_.added, std::vector<std::string>{copy});
}

TEST_F(SaveAsCommandTest, SaveAsUnderTheSameNameNeedsTheTaskPassword) {
  form_.Task.TaskPwd = "guard";
  prompts_.Entry = "guard";
  ASSERT_TRUE(form_.SaveTask());
  const std::string before = test::ReadFile(old_);
  form_.Task.Destination = tmp_ / "dest/other";
  const struct {
    std::string entry;
    bool saved;
  } cases[] = {{"", false}, {"Guard", false}, {"guard", true}};
  for (const auto& c : cases) {
    prompts_.Entry = c.entry;
    prompts_.Errors.clear();
    EXPECT_EQ(SaveTaskAs(form_, host_, Dialogs(old_), true), c.saved) << c.entry;
    if (!c.saved) {
      EXPECT_EQ(test::ReadFile(old_), before) << c.entry;
      EXPECT_EQ(prompts_.Errors.back(), "Unauthorized attempt to overwrite the taskfile!");
    }
  }
  EXPECT_EQ(Read(old_).Destination, tmp_ / "dest/other");
  EXPECT_EQ(Read(old_).TaskPwd, "guard");
}

TEST_F(SaveAsCommandTest, FixedPasswordChoice) {
  // With encryption and a fixed password, the choice dialog appears once per save. Retain keeps
  // the password, and edit takes the new one unless that dialog is cancelled. Clear turns the
  // fixed password off, and cancel writes no file.
  const struct {
    int choice;
    std::string new_pwd;
    bool saved, fixed;
    std::string pwd;
  } cases[] = {
      {pcRetain, "", true, true, "secret-1"},
      {pcEdit, "changed-2", true, true, "changed-2"},
      {pcEdit, "", true, true, "secret-1"},  // the new-password dialog cancelled
      {pcClear, "", true, false, ""},
      {pcCancel, "", false, true, "secret-1"},
  };
  // Each row saves to its own file, so a cancelled row can be checked by the file's absence.
  int n = 0;
  for (const auto& c : cases) {
    form_.Task.Encrypt = true;
    form_.Task.FixPassword = true;
    form_.Task.CryptPwd = "secret-1";
    const std::string file = tmp_ / ("choice" + std::to_string(n++) + ".buj");
    choice_titles_.clear();
    EXPECT_EQ(SaveTaskAs(form_, host_, Dialogs(file, c.choice, c.new_pwd), true), c.saved);
    ASSERT_EQ(choice_titles_.size(), 1u);
    EXPECT_EQ(fs::exists(file), c.saved) << c.choice;
    if (!c.saved) continue;
    const TBackupTaskData t = Read(file);
    EXPECT_EQ(t.FixPassword, c.fixed) << c.choice;
    EXPECT_EQ(t.CryptPwd, c.pwd) << c.choice;
  }
  // Without a fixed password there is nothing to choose.
  form_.Task.FixPassword = false;
  choice_titles_.clear();
  EXPECT_TRUE(SaveTaskAs(form_, host_, Dialogs(tmp_ / "plain.buj", pcCancel), true));
  EXPECT_TRUE(choice_titles_.empty());
}

TEST_F(SaveAsCommandTest, SaveAsMovesTheAutomaticStartsOfTheOldFileWhenAsked) {
  // Slots 0 and 2 start the old file and slot 5 starts another task. The confirmation lists the
  // old file's slots numbered from 1, giving '1,3'.
  host_.slots[0].TaskPath = old_;
  host_.slots[2].TaskPath = old_;
  host_.slots[5].TaskPath = tmp_ / "Other.buj";
  TSuiteGlobals globals = TSuiteGlobals::Current();
  globals.ProgramSettings.Directories.TaskDir = tmp_.path().string();
  ScopedSuiteGlobals scope(globals);

  const std::string kept = tmp_ / "Kept.buj";
  // Answering no still saves the file, but keeps every slot and sends no change notice.
  ASSERT_TRUE(SaveTaskAs(form_, host_, Dialogs(kept, pcRetain, "", false), true));
  ASSERT_EQ(confirms_.size(), 1u);
  EXPECT_EQ(confirms_[0],
            "The task \"Old task.buj\" is used for automatic backup 1,3.\r\n"
            "Do you want to replace it by the new task \"Kept.buj\"?");
  EXPECT_EQ(host_.slots[0].TaskPath, old_);
  EXPECT_EQ(host_.changes, 0);

  // SaveTaskAs switched the editor to the saved file, so ActTaskName is pointed back at the old
  // file before each further attempt.
  form_.ActTaskName = old_;
  // A save that fails leaves the starts where they were.
  test::WriteFile(tmp_.path() / "blocked", "x");
  // A regular file named 'blocked' stands where a folder is needed, so writing the task file
  // fails.
  EXPECT_FALSE(SaveTaskAs(form_, host_, Dialogs(tmp_ / "blocked/New.buj"), true));
  EXPECT_EQ(host_.slots[0].TaskPath, old_);

  form_.ActTaskName = old_;
  const std::string moved = tmp_ / "Moved.buj";
  // After a yes, only the old file's slots get the new path and the file name without extension.
  // The host is notified once.
  ASSERT_TRUE(SaveTaskAs(form_, host_, Dialogs(moved), true));
  EXPECT_EQ(host_.slots[0].TaskPath, moved);
  EXPECT_EQ(host_.slots[0].TaskName, "Moved");
  EXPECT_EQ(host_.slots[2].TaskPath, moved);
  EXPECT_EQ(host_.slots[5].TaskPath, tmp_ / "Other.buj");
  EXPECT_EQ(host_.changes, 1);
}

TEST_F(SaveAsCommandTest, ExportKeepsTheEditedTaskAsItIs) {
  fs::create_directories(tmp_.path() / "src2");
  auto e = std::make_unique<TExtensionList>(form_.NewPeriod, sdmNormal);
  e->VPath = e->SPath = tmp_ / "src2";
  form_.AddDir(std::move(e));
  form_.Task.Encrypt = true;
  form_.Task.FixPassword = true;
  form_.Task.CryptPwd = "kept-secret";
  form_.Task.TaskPwd = "guard";
  const std::string file = tmp_ / "Exported.buj";
  // ExportTask writes only the listed entries, here index 1. With pcClear it drops the fixed
  // password, and the exported file carries no task password either.
  ASSERT_TRUE(ExportTask(form_, {1}, file, pcClear, Dialogs(file)));
  TBackupForm read;
  ASSERT_TRUE(read.ReadTaskFile(file, true, iaNone));
  ASSERT_EQ(read.DirCount(), 1);
  EXPECT_EQ(read.Dir(0).SPath, tmp_ / "src2");
  EXPECT_FALSE(read.Task.FixPassword);
  EXPECT_TRUE(read.Task.CryptPwd.empty());
  EXPECT_TRUE(read.Task.TaskPwd.empty());
  // The editor still holds its task, passwords and all.
  EXPECT_EQ(form_.ActTaskName, old_);
  EXPECT_TRUE(form_.Task.FixPassword);
  EXPECT_EQ(form_.Task.CryptPwd, "kept-secret");
  EXPECT_EQ(form_.Task.TaskPwd, "guard");
  EXPECT_EQ(form_.DirCount(), 2);
  // An empty index list or a cancelled password choice exports nothing.
  EXPECT_FALSE(ExportTask(form_, {}, tmp_ / "none.buj", pcRetain, Dialogs(file)));
  EXPECT_FALSE(ExportTask(form_, {0}, tmp_ / "none.buj", pcCancel, Dialogs(file)));
  EXPECT_FALSE(fs::exists(tmp_ / "none.buj"));
}

TEST_F(SaveAsCommandTest, SaveAsRefusedByTheChecksWritesNothing) {
  // With no sources the checks fail before anything is written, and the editor keeps its current
  // task name.
  form_.ClearDirList();
  const std::string file = tmp_ / "none.buj";
  EXPECT_FALSE(SaveTaskAs(form_, host_, Dialogs(file), true));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(form_.ActTaskName, old_);
}

TEST_F(SaveAsCommandTest, TimeSchedule) {
  // This host offers schedules. AddSchedule records whether it was asked to confirm and returns
  // fill as the user's answer.
  class ScheduleHost : public RecordingHost {
   public:
    bool OffersSchedules() const override { return true; }
    bool AddSchedule(const std::string& f, bool ask) override {
      calls.push_back("add " + f + (ask ? " ask" : ""));
      return fill;
    }
    void ShowSchedule(int index) override { calls.push_back("show " + std::to_string(index)); }
    std::vector<std::string> calls;
    bool fill = true;
  } host;
  int choice = scAdd;
  std::vector<std::string> asked;
  const auto choose = [&](const std::string& title, const std::string& text) {
    asked.push_back(title + "|" + text);
    return choice;
  };
  // No schedule yet: added after the host's own question.
  EXPECT_TRUE(TimeScheduleCommand(form_, host, choose));
  EXPECT_TRUE(asked.empty());
  host.fill = false;
  EXPECT_FALSE(TimeScheduleCommand(form_, host, choose));  // the user declined: editor stays
  // Once slot 4 starts the task, choose decides. Add calls AddSchedule without confirmation, edit
  // shows slot 4, and cancel calls nothing and returns false.
  host.slots[4].TaskPath = old_;
  host.fill = true;
  EXPECT_TRUE(TimeScheduleCommand(form_, host, choose));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Backup task: Old task.buj|This task has already a time schedule!\r\n"
                      "Add new or edit existing time schedule?");
  choice = scEdit;
  EXPECT_TRUE(TimeScheduleCommand(form_, host, choose));
  choice = scCancel;
  EXPECT_FALSE(TimeScheduleCommand(form_, host, choose));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"add " + old_ + " ask", "add " + old_ + " ask",
                                                  "add " + old_, "show 4"}));
  // A task never saved has nothing to schedule.
  form_.ActTaskName.clear();
  // The call list stays at four entries, so nothing reached the host.
  EXPECT_FALSE(TimeScheduleCommand(form_, host, choose));
  EXPECT_EQ(host.calls.size(), 4u);
}

TEST_F(SaveAsCommandTest, NewTaskFromWizard) {
  TSuiteGlobals globals = TSuiteGlobals::Current();
  // With the wizard turned off, the command returns 7 without running the callback and leaves an
  // empty editor.
  globals.ProgramSettings.OtherSettings.UseWizard = false;
  globals.ProgramSettings.CopySettings.BufferSize = 1 << 20;
  {
    ScopedSuiteGlobals scope(globals);
    int runs = 0;
    EXPECT_EQ(NewTaskFromWizard(form_, host_, [&](TBackupTask&) { return ++runs, 6; }, "", false,
                                TFtpParams()),
              7);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(form_.DirCount(), 0);
    EXPECT_TRUE(form_.ActTaskName.empty());
  }
  globals.ProgramSettings.OtherSettings.UseWizard = true;
  ScopedSuiteGlobals scope(globals);
  // The callback's result is passed through. With 2 the loaded task stays, and with 6 a new task
  // is built and saved.
  ASSERT_TRUE(form_.LoadTask(old_));
  // Cancelled: the task in the editor stays as it was.
  EXPECT_EQ(NewTaskFromWizard(form_, host_, [](TBackupTask&) { return 2; }, "", false,
                              TFtpParams()),
            2);
  EXPECT_EQ(form_.ActTaskName, old_);
  EXPECT_EQ(form_.DirCount(), 1);

  const std::string file = tmp_ / "From wizard.buj";
  std::string preset;
  const int r = NewTaskFromWizard(
      form_, host_,
      [&](TBackupTask& t) {
        // TargetDir arrives preset with the given destination. Values set here flow into the task
        // file, into the automatic-start slot numbered by AutoNr and to the host.
        preset = t.TargetDir;
        t.NewTaskName = file;
        t.TargetDir = tmp_ / "dest/wiz";
        SetWizardDirs(t, {tmp_ / "src", tmp_ / "dest/../src2"});
        t.TargetMode = 4;
        t.ZipName = "Docs-%date%";
        t.Options = WizardOptions(4, fpZip, true, true);
        t.EncPwd = "wizard-pass";
        t.AutoNr = 3;
        t.AutoMode = asDailyAt;
        t.AutoTime = 0.75;
        t.AutoDays = 0x1F;
        t.Resume = true;
        return 6;
      },
      "/preset/dest", false, TFtpParams());
  EXPECT_EQ(r, 6);
  EXPECT_EQ(preset, "/preset/dest");
  EXPECT_EQ(form_.ActTaskName, file);
  const TBackupTaskData t = Read(file);
  EXPECT_EQ(t.Destination, tmp_ / "dest/wiz");
  EXPECT_EQ(t.DestMode, 4);
  EXPECT_EQ(t.ZipName, "Docs-%date%");
  EXPECT_TRUE(t.Verify);
  EXPECT_TRUE(t.Encrypt);
  EXPECT_TRUE(t.FixPassword);
  EXPECT_EQ(t.CryptPwd, "wizard-pass");
  // The buffer size comes from the program's copy settings, not from the wizard.
  EXPECT_EQ(t.TaskBufferSize, 1 << 20);
  TBackupForm read;
  ASSERT_TRUE(read.ReadTaskFile(file, true, iaNone));
  ASSERT_EQ(read.DirCount(), 2);
  EXPECT_EQ(read.Dir(0).SPath, tmp_ / "src");
  // AutoNr 3 lands in slot index 3, named after the file without extension. The slot takes the
  // wizard's start mode and days, with Resume as RunIfMissed, and the host is asked to keep
  // running in the background.
  EXPECT_EQ(host_.slots[3].TaskPath, file);
  EXPECT_EQ(host_.slots[3].TaskName, "From wizard");
  EXPECT_EQ(host_.slots[3].BuProcess, asDailyAt);
  EXPECT_EQ(host_.slots[3].WeekDay, 0x1Fu);
  EXPECT_TRUE(host_.slots[3].RunIfMissed);
  EXPECT_TRUE(host_.background);
  EXPECT_EQ(host_.added.back(), file);
}

TEST(ShortcutTest, NamesAndArguments) {
  // The launcher name and description come from the file name without extension. The first
  // argument quotes the path and escapes '$' and '"' with a backslash. When a slot number is
  // given, the argument becomes '#' and that number instead.
  EXPECT_EQ(ProposedShortcutName("/home/me/Tasks/Daily.buj"), "Sv-Bu-Daily");
  EXPECT_EQ(ProposedShortcutDescription("/home/me/Tasks/Daily.buj"), "Backup: Daily");
  EXPECT_EQ(ShortcutFirstArgument("/home/me/My tasks/Daily.buj", -1),
            "\"/home/me/My tasks/Daily.buj\"");
  EXPECT_EQ(ShortcutFirstArgument("/home/me/Daily.buj", 2), "#2");
  EXPECT_EQ(ShortcutFirstArgument("/home/me/Costs $1 \"a\".buj", -1),
            "\"/home/me/Costs \\$1 \\\"a\\\".buj\"");
  std::vector<TAutoTask> slots(16);
  slots[1].TaskPath = "/t/A.buj";
  slots[1].TaskName = "A";
  slots[4].TaskPath = "/t/B c.buj";
  slots[4].TaskName = "B c";
  // The choices list the filled slots numbered from 1, each quoted and separated by commas.
  EXPECT_EQ(AutoStartChoices(slots), "\"2: A\",\"5: B c\"");
  EXPECT_EQ(ShortcutFile("/home/me/Desktop", "Sv-Bu-Daily"), "/home/me/Desktop/Sv-Bu-Daily.desktop");
  // With the second argument true, quoted parts keep their quotes and extra spaces produce no
  // empty pieces.
  EXPECT_EQ(SplitCommandLine("\"/a b/c.buj\" /f  /x", true),
            (std::vector<std::string>{"\"/a b/c.buj\"", "/f", "/x"}));
}

TEST(ShortcutTest, LauncherFileStartsTheTaskWithForce) {
  test::TempDir tmp;
  const std::string file = ShortcutFile(tmp / "Desktop", "Sv-Bu-Daily");
  const std::string args = ShortcutFirstArgument("/home/me/My tasks/Daily 100%.buj", -1) + " /force";
  // The launcher is a desktop entry. '%' in the task path is doubled in the Exec line, the file is
  // made executable with mode 0755, and reading it back returns the original arguments.
  ASSERT_EQ(WriteTaskShortcut(file, "/opt/savrin/SvMain", args, false, "Backup: Daily",
                              "/home/me/My tasks"),
            0);
  const std::string text = test::ReadFile(file);
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Type=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Name=Sv-Bu-Daily\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Comment=Backup: Daily\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Path=/home/me/My tasks\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=/opt/savrin/SvMain \"/home/me/My tasks/Daily 100%%.buj\" /force\n"),
            std::string::npos)
      << text;
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  TDesktopShortcut back;
  ASSERT_EQ(ReadDesktopShortcut(file, &back), 0);
  EXPECT_EQ(back.Arguments, args);
}

TEST(ShortcutTest, LongArgumentsGoIntoAnOptionFile) {
  test::TempDir tmp;
  std::string args;
  // A short list keeps the arguments inline, with '/f' and the extra options appended, and writes
  // no option file.
  ASSERT_EQ(MultiShortcutArguments("\"/t/A.buj\" \"/t/B.buj\" \"/t/C.buj\"", "/p", tmp.path().string(),
                                   "Sv-Bu-A", args),
            0);
  EXPECT_EQ(args, "\"/t/A.buj\" \"/t/B.buj\" \"/t/C.buj\" /f /p");
  EXPECT_FALSE(fs::exists(tmp.path() / "Sv-Bu-A.scopt"));

  std::string names;
  // Forty quoted names exceed 1024 characters, so the arguments move into '<name>.scopt' in the
  // given folder. The file holds one argument per line with '/f' last, giving 41 lines. The
  // launcher then takes '"@' followed by that path.
  for (int i = 0; i < 40; ++i) names += (i ? " " : "") + ("\"/home/me/Backup tasks/Task number " + std::to_string(i) + ".buj\"");
  ASSERT_GE(names.size(), 1024u);
  ASSERT_EQ(MultiShortcutArguments(names, "", tmp.path().string(), "Sv-Bu-Many", args), 0);
  const std::string scopt = tmp / "Sv-Bu-Many.scopt";
  EXPECT_EQ(args, "\"@" + scopt + "\"");
  const std::string text = test::ReadFile(scopt);
  EXPECT_EQ(text.rfind("\"/home/me/Backup tasks/Task number 0.buj\"\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n\"/home/me/Backup tasks/Task number 39.buj\"\n/f\n"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 41);
  // An option file that cannot be written is an error, not a silent launcher.
  test::WriteFile(tmp.path() / "file", "x");
  // A regular file given as the folder makes the write fail with a nonzero result.
  EXPECT_NE(MultiShortcutArguments(names, "", tmp / "file", "X", args), 0);
}

TEST(DefaultTaskTest, DialogStartsAtTheTasksFolderOrTheTaskFolder) {
  test::TempDir tmp;
  fs::create_directories(tmp.path() / "mine");
  TSuiteGlobals globals = TSuiteGlobals::Current();
  globals.ProgramSettings.Directories.TaskDir = tmp / "tasks";
  ScopedSuiteGlobals scope(globals);
  // The dialog starts in the task's own folder when that folder exists. A missing folder or an
  // empty path falls back to the program's task folder, always with a trailing '/'.
  TDefaultTaskStart s = DefaultTaskStart(tmp / "mine/Daily.buj");
  EXPECT_EQ(s.Folder, tmp / "mine/");
  EXPECT_EQ(s.FileName, "Daily.buj");
  s = DefaultTaskStart(tmp / "gone/Weekly.buj");
  EXPECT_EQ(s.Folder, tmp / "tasks/");
  EXPECT_EQ(s.FileName, "Weekly.buj");
  s = DefaultTaskStart("");
  EXPECT_EQ(s.Folder, tmp / "tasks/");
  EXPECT_EQ(s.FileName, "");
}

TEST(HelpTopicTest, ByContext) {
  const struct {
    THelpContext c;
    const char* topic;
  } cases[] = {
      {{1, true, 1, true}, "sv-settings.html"},
      {{2, false, 0, false}, "sv-options.html"},
      {{0, true, 1, false}, "sv-selections.html#filesel"},
      {{0, true, 2, false}, "sv-selections.html#types"},
      {{0, true, 0, false}, "sv-selections.html#subdir"},
      {{0, false, 1, true}, "sv-task.html#ftp"},
      {{0, false, 1, false}, "sv-task.html#budialog"},
  };
  // When the first field is nonzero it picks the page alone. With 0, the other fields pick the
  // page and anchor, as the rows show.
  for (const auto& c : cases) EXPECT_EQ(BackupHelpTopic(c.c), c.topic);
}

TEST(CompressionPreferenceTest, OneRuleForNewTasksAndTheWizard) {
  const struct {
    int pref;
    TFileProcessing processing;
    bool compress, as_zip;
  } cases[] = {{0, fpCopy, false, false}, {1, fpZip, true, true}, {2, fpGz, true, false},
               {3, fpZip, true, true},    {9, fpZip, true, true}, {-1, fpZip, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultFileProcessing(c.pref), c.processing) << c.pref;
    TSuiteGlobals globals;
    globals.ProgramSettings.CopySettings.CompMode = c.pref;
    ScopedSuiteGlobals scope(globals);
    TBackupForm form;
    form.NewEmptyTask();
    EXPECT_EQ(form.Task.Compress, c.compress) << c.pref;
    EXPECT_EQ(form.Task.CompressAsZip, c.as_zip) << c.pref;
  }
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST(ThunderbirdTaskTest, ProfilesChoiceAndTemplate) {
  test::TempDir tmp;
  test::RecordingPrompts prompts;
  TBackupForm form;
  form.SetPrompts(&prompts);
  form.NewEmptyTask();
  std::vector<std::string> infos;
  std::vector<std::string> offered;
  TTbDialogs d;
  d.Info = [&](const std::string& t) { infos.push_back(t); };
  // Records the preset and the number of profiles offered, and always picks 'work'. The
  // destination and task file lie in the temporary folder.
  d.ChooseProfile = [&](TProfileList& list, const std::string& preset) {
    offered.push_back(preset + "/" + std::to_string(list.Count()));
    return std::string("work");
  };
  d.SelectDestination = [&](const std::string&) { return tmp / "mail backup"; };
  d.SelectSaveName = [&](const std::string&) { return tmp / "Mail.buj"; };
  std::string name;
  // No profiles: an error, nothing written.
  EXPECT_FALSE(NewTbTask(form, {tmp / "none"}, d, name));
  EXPECT_EQ(prompts.Errors.back(), "No Thunderbird profiles found!");

  const std::string tb = tmp / "tb/";
  fs::create_directories(tb + "p1.default-release");
  fs::create_directories(tb + "p2.work");
  test::WriteFile(tb + "profiles.ini",
                  "[Profile0]\nName=default-release\nIsRelative=1\nPath=p1.default-release\n"
                  "Default=1\n\n[General]\nStartWithLastProfile=1\n");
  // The folders are searched in order, and a missing one is passed over. A single profile is taken
  // without asking, with only an info message, and its folder becomes the first entry.
  ASSERT_TRUE(NewTbTask(form, {tmp / "none", tb}, d, name));
  EXPECT_EQ(name, tmp / "Mail.buj");
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0], "Single Thunderbird profile \"default-release\" found!");
  EXPECT_TRUE(offered.empty());
  TBackupForm read;
  ASSERT_TRUE(read.ReadTaskFile(name, true, iaNone));
  ASSERT_EQ(read.DirCount(), 3);
  EXPECT_EQ(read.Dir(0).SPath, tb + "p1.default-release");
  EXPECT_EQ(read.Task.Destination, tmp / "mail backup");

  test::WriteFile(tb + "profiles.ini",
                  "[Profile0]\nName=default-release\nIsRelative=1\nPath=p1.default-release\n"
                  "Default=1\n\n[Profile1]\nName=work\nIsRelative=1\nPath=p2.work\n");
  // With two profiles the choice is offered with the default profile preset, and the chosen
  // profile's folder becomes the first entry.
  ASSERT_TRUE(NewTbTask(form, {tb}, d, name));
  ASSERT_EQ(offered, std::vector<std::string>{"default-release/2"});
  TBackupForm again;
  ASSERT_TRUE(again.ReadTaskFile(name, true, iaNone));
  EXPECT_EQ(again.Dir(0).SPath, tb + "p2.work");
  // Cancelling the choice writes nothing.
  fs::remove(name);
  // An empty choice counts as cancelled, so no task file is written.
  d.ChooseProfile = [](TProfileList&, const std::string&) { return std::string(); };
  EXPECT_FALSE(NewTbTask(form, {tb}, d, name));
  EXPECT_FALSE(fs::exists(tmp / "Mail.buj"));
}

}  // namespace
}  // namespace sv
