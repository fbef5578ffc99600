// The new-task wizard driven through its widgets: each step's checks keep
// it on the step, the schedule step follows its mode, and the task it makes
// is stored by the editor's command and backed up by the real program.
#include <sys/stat.h>

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/shortcut_dialog.h"
#include "backup/tasks/forms/task_wizard.h"
#include "backup/tasks/task_commands.h"
#include "foundation/date_time.h"
#include "foundation/file_times.h"
#include "foundation/shell_services.h"
#include "tests/backup/tasks/forms/modal_answers.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/support/test_support.h"
#include "ui/check_boxes.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Fixture that swaps each of the wizard's dialogs for a lambda: errors and questions are recorded,
// and the answers come from yes_, folder_, password_ and save_name_, so a test sets those fields
// before the click that opens the dialog.
class WizardTest : public ::testing::Test {
 protected:
  // Docs/Letters lets a destination sit inside a source, and Other/Docs gives a second source
  // whose last name is also Docs for the unique-names check of the method step.
  void SetUp() override {
    fs::create_directories(tmp_.path() / "Docs/Letters");
    fs::create_directories(tmp_.path() / "Other/Docs");
    fs::create_directories(tmp_.path() / "backup");
    wizard_.ShowError = [this](const std::string& e) { errors_.push_back(e); };
    // yes_ stays false, so every question is answered "No", and a root destination keeps the
    // wizard on step 1.
    wizard_.Confirm = [this](const std::string& q) {
      questions_.push_back(q);
      return yes_;
    };
    wizard_.SelectFolder = [this](const std::string&, const std::string&) { return folder_; };
    wizard_.SelectFolders = [this](const std::string&, const std::string&) {
      return std::vector<std::string>{folder_};
    };
    // An empty password_ makes the password dialog report a cancel; any other value is written
    // back as the chosen password.
    wizard_.NewPassword = [this](std::string& p) {
      p = password_;
      return !password_.empty();
    };
    // An empty save_name_ plays the cancelled name dialog, which the first click on Done relies
    // on.
    wizard_.SelectSaveName = [this](const std::string&) { return save_name_; };
    // Starting from a default task gives each test the same widget state.
    wizard_.Preset(TBackupTask());
  }
  // A real mouse click runs the button's own signal path, as a user's click would.
  void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

  test::TempDir tmp_;
  // Declared before wizard_ because members are built in declaration order and wizard_ keeps this
  // vector's address from its constructor; 16 entries match the schedule limit the schedule test
  // hits.
  std::vector<TAutoTask> slots_ = std::vector<TAutoTask>(16);
  TWizardDialog wizard_{&slots_};
  std::vector<std::string> errors_;
  std::vector<std::string> questions_;
  bool yes_ = false;
  std::string folder_;
  std::string password_;
  std::string save_name_;
};

// Step 0 is the welcome page, left by Start; 1 is the destination, 2 the folders, 3 the method, 4
// the schedule with Done, and an invalid Next stays put and reports.
TEST_F(WizardTest, EachStepChecksBeforeItGoesOn) {
  wizard_.show();
  EXPECT_EQ(wizard_.Step(), 0);
  EXPECT_FALSE(wizard_.btnNext->isVisible());
  Click(wizard_.btnStart);
  ASSERT_EQ(wizard_.Step(), 1);
  // From the first real step there is no way back to the welcome page.
  EXPECT_FALSE(wizard_.btnBack->isEnabled());

  // Destination: empty, then a root after "No" and "Yes".
  Click(wizard_.btnNext);
  EXPECT_EQ(wizard_.Step(), 1);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Please select a destination directory for your backup!");
  // "/" sets off the root question; the recorded "No" keeps step 1.
  wizard_.edDest->setText("/");
  Click(wizard_.btnNext);
  EXPECT_EQ(wizard_.Step(), 1);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_NE(questions_[0].find("Root folder selected as backup destination!"), std::string::npos);
  // The folder picker on a drive root proposes a folder in it.
  folder_ = "/";
  // With the picker answering "/", the field gets "/Backup" and not the bare root.
  Click(wizard_.btnSelDest);
  EXPECT_EQ(wizard_.edDest->text().toStdString(), "/Backup");
  // This destination lies inside Docs, which is added as a source next, so the overlap check on
  // step 2 fires.
  wizard_.edDest->setText(QString::fromStdString(tmp_ / "Docs/Letters/Backup"));
  Click(wizard_.btnNext);
  ASSERT_EQ(wizard_.Step(), 2);

  // Folders: none, then one that holds the destination.
  Click(wizard_.btnNext);
  EXPECT_EQ(errors_.back(), "You must select at least one directory for backup!");
  folder_ = tmp_ / "Docs";
  Click(wizard_.btnAddDir);
  Click(wizard_.btnAddDir);  // the same folder only once
  ASSERT_EQ(wizard_.lbDirs->count(), 1);
  Click(wizard_.btnNext);
  EXPECT_EQ(wizard_.Step(), 2);
  EXPECT_EQ(errors_.back(), "Overlapping of source and destination directories is not allowed!");
  // Back keeps the folder list, so after a destination outside Docs and one Next the Docs entry is
  // still there.
  Click(wizard_.btnBack);
  wizard_.edDest->setText(QString::fromStdString(tmp_ / "backup/%date%"));
  Click(wizard_.btnNext);
  // A second folder whose last name is also Docs, for the method check.
  folder_ = tmp_ / "Other/Docs";
  Click(wizard_.btnAddDir);
  Click(wizard_.btnNext);
  ASSERT_EQ(wizard_.Step(), 3);

  // Method: two folders named "Docs" cannot each get a folder of their own.
  wizard_.SetMethod(3);
  Click(wizard_.btnNext);
  EXPECT_EQ(wizard_.Step(), 3);
  EXPECT_NE(errors_.back().find("unique names"), std::string::npos);
  // The failed check also changes the method, to 0.
  EXPECT_EQ(wizard_.Method(), 0);  // switched to the method that fits
  // Method 5 disables the name field and shows the placeholder text; method 4 clears it, so a
  // typed name is needed.
  wizard_.SetMethod(5);
  EXPECT_FALSE(wizard_.edZipName->isEnabled());
  EXPECT_EQ(wizard_.edZipName->text(), "<root directory>");
  wizard_.SetMethod(4);
  EXPECT_TRUE(wizard_.edZipName->text().isEmpty());
  Click(wizard_.btnNext);
  EXPECT_EQ(errors_.back(), "No name specified for zip archive!");
  wizard_.edZipName->setText("Docs-%date%");
  wizard_.cbEncrypt->setChecked(true);
  // With a non-empty password the password dialog reports success, so this Next can pass the
  // encryption setting.
  password_ = "a fixed password";
  Click(wizard_.btnNext);
  ASSERT_EQ(wizard_.Step(), 4);
  // No schedule is chosen by default, so the schedule group starts disabled.
  EXPECT_FALSE(wizard_.gbSchedule->isEnabled());
  EXPECT_TRUE(wizard_.btnDone->isVisible());
  EXPECT_FALSE(wizard_.btnNext->isVisible());

  // Done: the name dialog cancelled keeps the wizard open.
  Click(wizard_.btnDone);
  EXPECT_TRUE(wizard_.isVisible());
  save_name_ = tmp_ / "Docs task.buj";
  Click(wizard_.btnDone);
  // 6 is the code the editor's commands take as a finished wizard; Configure gives 7.
  EXPECT_EQ(wizard_.result(), 6);
  const TBackupTask t = wizard_.Result();
  EXPECT_EQ(t.NewTaskName, tmp_ / "Docs task.buj");
  EXPECT_EQ(t.TargetDir, tmp_ / "backup/%date%");
  // Folders come back in the order they were added.
  EXPECT_EQ(WizardDirs(t), (std::vector<std::string>{tmp_ / "Docs", tmp_ / "Other/Docs"}));
  EXPECT_EQ(t.TargetMode, 4);
  EXPECT_EQ(t.ZipName, "Docs-%date%");
  EXPECT_EQ(t.EncPwd, "a fixed password");
  // Only the encrypt bit is set: no other option was chosen.
  EXPECT_EQ(t.Options, BackupOptionBit(boEncrypt));
  // -1 means the task holds no schedule slot.
  EXPECT_EQ(t.AutoNr, -1);
}

TEST_F(WizardTest, ScheduleStep) {
  // GoToStep jumps to the schedule page without the checks of the earlier steps.
  wizard_.GoToStep(4);
  // A non-empty TaskPath marks a slot as taken, so with all 16 taken the automatic choice is
  // refused and the radio falls back.
  for (TAutoTask& s : slots_) s.TaskPath = "/t.buj";
  wizard_.rbAuto->click();
  EXPECT_EQ(errors_.back(), "The maximum number of 16 backup schedules is exceeded!");
  EXPECT_TRUE(wizard_.rbNoAuto->isChecked());
  EXPECT_EQ(wizard_.Result().AutoNr, -1);

  // Slot 6 is the only free one, so the task gets AutoNr 6.
  slots_[6].TaskPath.clear();
  wizard_.rbAuto->click();
  EXPECT_TRUE(wizard_.gbSchedule->isEnabled());
  EXPECT_EQ(wizard_.cbAutoMode->currentIndex(), asDailyAt);
  TBackupTask t = wizard_.Result();
  EXPECT_EQ(t.AutoNr, 6);
  EXPECT_EQ(t.AutoMode, asDailyAt);
  // 127 has seven bits set.
  EXPECT_EQ(t.AutoDays, 127u);
  EXPECT_TRUE(t.Resume);

  // Shown, so the isVisible checks below reflect the mode; a hidden dialog reports every child as
  // invisible.
  wizard_.show();
  // Each mode sets its own defaults: the time field with 8:00, the weekday boxes, and whether
  // Resume is checked or shown.
  wizard_.SetAutoMode(asLogoff);
  EXPECT_EQ(wizard_.teTime->time(), QTime(8, 0));
  EXPECT_TRUE(wizard_.teTime->isVisible());
  EXPECT_FALSE(wizard_.cbWeekdays->isVisible());
  EXPECT_FALSE(wizard_.cbResume->isChecked());
  wizard_.SetAutoMode(asWeekly);  // "On first logon"
  EXPECT_TRUE(wizard_.cbWeekdays->isVisible());
  EXPECT_FALSE(wizard_.teTime->isVisible());
  EXPECT_EQ(wizard_.cbWeekdays->Selected(), 1u);
  EXPECT_TRUE(wizard_.cbResume->isChecked());
  wizard_.SetAutoMode(asByRequest);
  EXPECT_EQ(wizard_.cbWeekdays->Selected(), 127u);
  EXPECT_FALSE(wizard_.cbResume->isVisible());
  t = wizard_.Result();
  EXPECT_EQ(t.AutoMode, asByRequest);
  EXPECT_FALSE(t.Resume);

  // Turning scheduling off clears both the slot number and the mode.
  wizard_.rbNoAuto->click();
  EXPECT_FALSE(wizard_.gbSchedule->isEnabled());
  EXPECT_EQ(wizard_.Result().AutoNr, -1);
  EXPECT_EQ(wizard_.Result().AutoMode, asNone);
}

// The processing radio follows the program's CompMode preference (0 copy, 1 zip, 2 gz, 3 zip
// again), while the destination, local target and method 0 come from the preset.
TEST_F(WizardTest, PresetsFollowTheProgramAndTheEditor) {
  // A copy of the current globals; each loop pass installs it with its own CompMode through the
  // scope object.
  TSuiteGlobals globals = TSuiteGlobals::Current();
  const struct {
    int pref;
    // A pointer to member lets one table row name which radio button must be checked.
    QRadioButton* TWizardDialog::*button;
  } cases[] = {{0, &TWizardDialog::rbCopy},
               {1, &TWizardDialog::rbCompZip},
               {2, &TWizardDialog::rbCompGz},
               {3, &TWizardDialog::rbCompZip}};
  for (const auto& c : cases) {
    globals.ProgramSettings.CopySettings.CompMode = c.pref;
    ScopedSuiteGlobals scope(globals);
    TBackupTask preset;
    preset.TargetDir = "/media/me/Backup";
    wizard_.Preset(preset);
    EXPECT_TRUE((wizard_.*c.button)->isChecked()) << c.pref;
    EXPECT_EQ(wizard_.edDest->text().toStdString(), "/media/me/Backup");
    EXPECT_TRUE(wizard_.rbLocal->isChecked());
    EXPECT_EQ(wizard_.Method(), 0);
  }
  // Configure task: the editor without the wizard.
  wizard_.show();
  // Configure ends the wizard with 7, which opens the editor without wizard data.
  Click(wizard_.btnConfigure);
  EXPECT_EQ(wizard_.result(), 7);
}

TEST_F(WizardTest, EditorCommandNewUsesTheWizardAndTheSlots) {
  TBackupForm form;
  test::RecordingPrompts prompts;
  form.SetPrompts(&prompts);
  TBackupFormView view(form);
  TEditorHost host;
  view.SetHost(&host);
  int runs = 0;
  // The fake wizard fills in name, destination and one folder and returns 6; runs proves the
  // command goes through RunWizard once.
  view.RunWizard = [&](TBackupTask& t) {
    ++runs;
    t.NewTaskName = tmp_ / "new.buj";
    t.TargetDir = tmp_ / "backup";
    SetWizardDirs(t, {tmp_ / "Docs"});
    return 6;
  };
  view.NewTaskCommand();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(form.ActTaskName, tmp_ / "new.buj");
  // The command writes the new task file, not just the editor's fields.
  EXPECT_TRUE(fs::exists(tmp_ / "new.buj"));
  EXPECT_EQ(view.SelectedDirBox->count(), 1);
  // A cancelled wizard leaves the task in the editor alone.
  view.RunWizard = [](TBackupTask&) { return 2; };
  view.NewTaskCommand();
  EXPECT_EQ(form.ActTaskName, tmp_ / "new.buj");
}

TEST_F(WizardTest, HelpAndNavigationMenus) {
  TBackupForm form;
  TBackupFormView view(form);
  std::vector<std::string> topics;
  view.OpenHelpTopic = [&](const std::string& t) {
    topics.push_back(t);
    return 0;
  };
  view.show();
  // The window must be active so key clicks reach its focused widget.
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  // F1 and F2 on the first page give two topics, F1 on the settings page a third, and F1 with
  // FilterBtn focused on the files page the fourth.
  QTest::keyClick(&view, Qt::Key_F1);
  QTest::keyClick(&view, Qt::Key_F2);
  view.pcMain->setCurrentIndex(1);
  QTest::keyClick(&view, Qt::Key_F1);
  view.pcMain->setCurrentIndex(0);
  view.pcSelection->setCurrentIndex(1);
  ASSERT_GE(view.AddSourceDir(tmp_ / "Docs", false), 0);
  // The selection page is set again after the folder is added, so the files page is current when
  // FilterBtn takes focus.
  view.pcSelection->setCurrentIndex(1);
  view.FilterBtn->setFocus();
  ASSERT_EQ(view.focusWidget(), view.FilterBtn);
  QTest::keyClick(&view, Qt::Key_F1);
  EXPECT_EQ(topics, (std::vector<std::string>{"sv-task.html#budialog", "sv-task.html",
                                              "sv-settings.html",
                                              "sv-selections.html#filesel"}));
  // Every item of the navigation menu reaches its page.
  ASSERT_TRUE(view.pmHelper);
  // Each helper item both switches the page and, for phiZipDir, sets DestMode to 6.
  QAction* zip = view.pmHelper->findChild<QAction*>("phiZipDir");
  ASSERT_TRUE(zip);
  zip->trigger();
  EXPECT_EQ(view.pcMain->currentWidget()->objectName(), "tsSettings");
  EXPECT_EQ(form.Task.DestMode, 6);
  view.pmHelper->findChild<QAction*>("phiFileSel")->trigger();
  EXPECT_EQ(view.pcMain->currentWidget(), view.tsDirectories);
  EXPECT_EQ(view.pcSelection->currentWidget(), view.tsFiles);
  view.pmHelper->findChild<QAction*>("phiSync")->trigger();
  EXPECT_EQ(view.pcMain->currentWidget()->objectName(), "tsOther");
  QAction* help = view.pmMain->findChild<QAction*>("itLicense");
  ASSERT_TRUE(help);
  help->trigger();
  EXPECT_EQ(topics.back(), "sv-info.html#license");
}

TEST_F(WizardTest, ShortcutOfTheEditedTask) {
  TBackupForm form;
  test::RecordingPrompts prompts;
  form.SetPrompts(&prompts);
  TBackupFormView view(form);
  TSuiteGlobals globals = TSuiteGlobals::Current();
  // TaskDir points at tmp_, where the task file named below lives.
  globals.ProgramSettings.Directories.TaskDir = tmp_.path().string();
  ScopedSuiteGlobals scope(globals);
  test::TempDir home;
  const std::string desktop = home / "Desktop";
  // The desktop of a fresh home without user-dirs.dirs.
  const char* old_home = std::getenv("HOME");
  const std::string saved_home = old_home ? old_home : "";
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  const std::string saved_config = old_config ? old_config : "";
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  std::string offered;
  // The offered text joins the quoted task list, the proposed name and the description; the answer
  // adds "/wait:10" as extra arguments.
  view.AskShortcut = [&](const std::string& tasks, const std::string&, TShortcutChoice& c) {
    offered = tasks + "|" + c.Name + "|" + c.Description;
    c.Extra = "/wait:10";
    return true;
  };
  view.CreateShortcut(tmp_ / "My Daily.buj");
  setenv("HOME", saved_home.c_str(), 1);
  // A variable that was unset before is unset again, not set to an empty string.
  if (old_config) setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  // Name and description are built from the file's stem: "Sv-Bu-" plus stem and "Backup: " plus
  // stem.
  EXPECT_EQ(offered, "\"" + tmp_ / "My Daily.buj" + "\"|Sv-Bu-My Daily|Backup: My Daily");
  std::string target, args, desc, dir;
  // Starts true so the check below proves ReadShortcutEx wrote false.
  bool admin = true;
  ASSERT_EQ(ReadShortcutEx(desktop + "/Sv-Bu-My Daily.lnk", target, args, admin, desc, dir), 0)
      << prompts.Errors.size();
  // The extra arguments come after "/force" in the stored shortcut.
  EXPECT_EQ(args, "\"" + tmp_ / "My Daily.buj" + "\" /force /wait:10");
  EXPECT_EQ(desc, "Backup: My Daily");
  EXPECT_FALSE(admin);
}

#ifdef SV_MAIN_BINARY
// Source files as users have them: old, private, odd names.
void WriteFixture(const fs::path& file, const std::string& bytes) {
  test::WriteFile(file, bytes);
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  // 24*365*6 hours is about six years back, ignoring leap days.
  const fs::file_time_type t = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 6);
  fs::last_write_time(file, t);
}

// What the wizard makes is a task the program runs.
TEST_F(WizardTest, TheWizardsTaskIsBackedUpByTheProgram) {
  const fs::path docs = tmp_.path() / "Docs";
  // One file in a subfolder, one with a non-ASCII name and one large enough for compression to
  // matter.
  WriteFixture(docs / "Letters/2020 letter.txt", std::string(5000, 'l'));
  WriteFixture(docs / "Grüße an Oma.odt", "greetings");
  WriteFixture(docs / "notes with spaces.txt", std::string(300000, 'n'));
  const struct {
    int mode;
    QRadioButton* TWizardDialog::*processing;
    const char* zip;
  } cases[] = {{3, &TWizardDialog::rbCompGz, ""}, {4, nullptr, "Docs archive"}};
  for (const auto& c : cases) {
    const std::string dest = tmp_ / ("backup/mode" + std::to_string(c.mode));
    TBackupForm form;
    test::RecordingPrompts prompts;
    form.SetPrompts(&prompts);
    TEditorHost host;
    const std::string task = tmp_ / ("wizard " + std::to_string(c.mode) + ".buj");
    // The callback drives the fixture's hidden wizard through its NextStep and Finish calls, which
    // return false where a click would stay on the step.
    const int r = NewTaskFromWizard(
        form, host,
        [&](TBackupTask& t) {
          wizard_.Preset(t);
          wizard_.GoToStep(1);
          wizard_.edDest->setText(QString::fromStdString(dest));
          EXPECT_TRUE(wizard_.NextStep());
          wizard_.AddDirs({docs.string()});
          EXPECT_TRUE(wizard_.NextStep());
          wizard_.SetMethod(c.mode);
          if (c.processing) (wizard_.*c.processing)->setChecked(true);
          wizard_.edZipName->setText(c.zip);
          wizard_.cbVerify->setChecked(true);
          EXPECT_TRUE(wizard_.NextStep()) << (errors_.empty() ? "" : errors_.back());
          // Set before Finish, so the name dialog answers with this path.
          save_name_ = task;
          EXPECT_TRUE(wizard_.Finish());
          t = wizard_.Result();
          return 6;
        },
        "", false, TFtpParams());
    ASSERT_EQ(r, 6);
    ASSERT_TRUE(fs::exists(task));
    int code = -1;
    // DISPLAY and WAYLAND_DISPLAY are removed so the program runs without a window; its ini and
    // logs live under tmp_, and stderr joins the output shown on failure.
    const std::string out = test::CommandOutput(
        "env -u DISPLAY -u WAYLAND_DISPLAY " + test::ShellQuote(SV_MAIN_BINARY) + " " +
            test::ShellQuote("/ini:" + (tmp_ / "settings/SvMain.ini")) + " " +
            test::ShellQuote("/logdir:" + (tmp_ / "logs")) + " /force " + test::ShellQuote(task) +
            " 2>&1",
        &code);
    ASSERT_EQ(code, 0) << out;
    // Mode 3 gzips each file on its own under dest/Docs and keeps the tree.
    if (c.mode == 3) {
      const std::string gz = dest + "/Docs/notes with spaces.txt.gz";
      ASSERT_TRUE(fs::exists(gz)) << out;
      EXPECT_EQ(test::CommandOutput("gzip -dc " + test::ShellQuote(gz)), std::string(300000, 'n'));
      EXPECT_TRUE(fs::exists(dest + "/Docs/Letters/2020 letter.txt.gz"));
      // A type that is compressed already is copied as it is.
      EXPECT_EQ(test::ReadFile(dest + "/Docs/Grüße an Oma.odt"), "greetings");
    } else {
      const std::string zip = dest + "/Docs archive.zip";
      ASSERT_TRUE(fs::exists(zip)) << out;
      // The script prints testzip's result (None when every entry reads back), the sorted names,
      // then the sorted set of compression types.
      const std::string listing = test::CommandOutput(
          "python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
          "print(z.testzip()); print(sorted(i.filename for i in z.infolist())); "
          "print(sorted({i.compress_type for i in z.infolist()}))' " +
          test::ShellQuote(zip));
      EXPECT_NE(listing.find("None\n"), std::string::npos) << listing;
      EXPECT_NE(listing.find("notes with spaces.txt"), std::string::npos) << listing;
      EXPECT_NE(listing.find("Grüße an Oma.odt"), std::string::npos) << listing;
      EXPECT_NE(listing.find("2020 letter.txt"), std::string::npos) << listing;
      // The wizard's zip methods leave "Compress files" off: the entries are stored.
      EXPECT_NE(listing.find("\n[0]\n"), std::string::npos) << listing;
    }
  }
}
#endif

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// The editor's "New" with the wizard choosing an FTP destination through
// the FTP settings dialog of the editor's prompts: the stored task reads
// back with that server and folder.
class FtpPrompts : public test::RecordingPrompts {
 public:
  // Answers the FTP settings dialog with fixed values, including a non-ASCII password with a
  // space; edits counts how often the wizard asks.
  bool EditFtpParams(TFtpParams& params) override {
    ++edits;
    params.Host = "127.0.0.1";
    params.Port = 2121;
    params.Username = "backup user";
    params.Password = "pä ss";
    params.Directory = "Sicherung/%date%";
    params.Passive = true;
    return true;
  }
  int edits = 0;
};

TEST(WizardFtpTest, TheWizardsFtpDestinationReachesTheTaskFile) {
  test::TempDir tmp;
  fs::create_directories(tmp.path() / "Docs");
  TBackupForm form;
  FtpPrompts prompts;
  form.SetPrompts(&prompts);
  TBackupFormView view(form);
  TEditorHost host;
  view.SetHost(&host);
  const std::string task = tmp / "ftp task.buj";
  bool driven = false;
  // The hook takes the wizard when NewTaskCommand opens it modally over the view; any error shown
  // fails the test.
  test::OnNextModal([&](QWidget* w) {
    auto* wizard = qobject_cast<TWizardDialog*>(w);
    ASSERT_TRUE(wizard);
    wizard->SelectFolders = [&](const std::string&, const std::string&) {
      return std::vector<std::string>{tmp / "Docs"};
    };
    wizard->SelectSaveName = [&](const std::string&) { return task; };
    wizard->ShowError = [](const std::string& e) { ADD_FAILURE() << e; };
    QTest::mouseClick(wizard->btnStart, Qt::LeftButton);
    // Checking the FTP radio opens the FTP dialog at once, which fills the FTP field.
    wizard->rbFtp->setChecked(true);
    EXPECT_EQ(prompts.edits, 1);
    EXPECT_FALSE(wizard->edFtp->text().isEmpty());
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    EXPECT_EQ(wizard->Step(), 2);
    QTest::mouseClick(wizard->btnAddDir, Qt::LeftButton);
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    EXPECT_EQ(wizard->Step(), 3);
    // The method step keeps its default, so Next passes straight to the schedule step.
    QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
    EXPECT_EQ(wizard->Step(), 4);
    QTest::mouseClick(wizard->btnDone, Qt::LeftButton);
    driven = true;
  }, &view);
  view.NewTaskCommand();
  // driven proves the hook ran and reached Done.
  ASSERT_TRUE(driven);
  ASSERT_EQ(form.ActTaskName, task);
  // A fresh form reads the stored file, so the checks show what was written, not the editor's
  // memory.
  TBackupForm read;
  ASSERT_TRUE(read.ReadTaskFile(task, true, iaNone));
  EXPECT_TRUE(read.Task.BuFtp);
  EXPECT_EQ(read.Task.FtpPar.Host, "127.0.0.1");
  EXPECT_EQ(read.Task.FtpPar.Port, 2121);
  EXPECT_EQ(read.Task.FtpPar.Username, "backup user");
  EXPECT_EQ(read.Task.FtpPar.Password, "pä ss");
  EXPECT_EQ(read.Task.FtpPar.Directory, "Sicherung/%date%");
  ASSERT_EQ(read.DirCount(), 1);
  EXPECT_EQ(read.Dir(0).SPath, tmp / "Docs");
  EXPECT_TRUE(prompts.Errors.empty());
}

}  // namespace
}  // namespace sv
