// The option list of "Other options" over real task files: every page
// applied through its widgets stores exactly its own settings (the whole
// task read back is compared, so a page that clears what it does not show
// fails), a page left without "Apply changes" changes nothing, the widgets
// mirror the rule states, and the external programs keep their switches
// through the page, the dialog and the file.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "backup/tasks/comma_text.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/misc_pages.h"
#include "backup/tasks/forms/other_options_page.h"
#include "tests/backup/tasks/forms/sample_task.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/support/test_support.h"
#include "foundation/unicode.h"
#include "ui/add_programs_dialog.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }

template <class W>
W* Get(QWidget* root, const char* name) {
  W* w = root->findChild<W*>(name);
  if (!w) throw std::runtime_error(std::string("no widget ") + name);
  return w;
}

// Typing any text (QTest's key clicks take ASCII only).
void Keys(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

void Type(QLineEdit* e, const QString& text) {
  e->selectAll();
  Keys(e, text);
}

// The password prompt answers with a set text (or cancels).
class PasswordPrompts : public test::RecordingPrompts {
 public:
  bool QueryPassword(const std::string&, const std::string& text, std::string& pwd) override {
    Questions.push_back(text);
    if (!Give) return false;
    pwd = *Give;
    return true;
  }
  std::optional<std::string> Give;
};

constexpr int32_t kPreWait = epShowConsole | epIgnoreTimeout | epRunAsAdmin | 30;
constexpr int32_t kPostWait = epEnabled | epRunAsAdmin;
constexpr int32_t kLogMode = 2 | 0x04 | 0x40 | 0x100;

class OptionPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string src = tmp_ / "My files";
    test::WriteFile(fs::path(src) / "a.txt", "x");
    fs::create_directories(tmp_.path() / "dest");
    task_ = tmp_ / "Tägliche Sicherung.buj";
    ASSERT_TRUE(test::WriteSampleTask(task_, src, tmp_ / "dest", [](TBackupTaskData& t) {
      // Settings no page of the list shows, which every page must keep.
      t.TaskProtMode = kLogMode;
      t.TaskLogName = "own.log";
      t.BuPreCmd = {"/usr/local/bin/mount-backup --all", 3, kPreWait};
      t.BuPostCmd = {"\"/opt/my tools/after.sh\"", epSkipOnErrors | epIgnoreExitCode, kPostWait};
      t.MailMode = mmError;
      t.TaskNote = "old note";
    }));
  }

  // The task's settings as a file would hold them, written aside (the
  // form keeps its file name and status); the source folders' sections,
  // whose counters a scan updates, are left out.
  std::string Snapshot(TBackupForm& form) {
    const std::string scratch = tmp_ / "snapshot.buj";
    std::vector<int32_t> all;
    for (int i = 0; i < form.DirCount(); ++i) all.push_back(i);
    EXPECT_TRUE(form.WriteTaskFile(scratch, &all));
    std::string text = Utf16LeToUtf8(test::ReadFile(scratch).substr(2));
    text = text.substr(0, text.find("[Dir000]"));
    // The stored password differs each time it is written: its text counts.
    const size_t pwd = text.find("TaskPwd=");
    if (pwd != std::string::npos)
      text.replace(pwd, text.find('\r', pwd) - pwd, "TaskPwd is " + form.Task.TaskPwd);
    return text;
  }

  test::TempDir tmp_;
  std::string task_;
  PasswordPrompts prompts_;
};

struct PageCase {
  const char* name;
  int page;
  // Changes the page through its widgets.
  std::function<void(QWidget* page)> edit;
  // The same change made to the task directly.
  std::function<void(TBackupTaskData& t)> expect;
};

const PageCase kPageCases[] = {
    {"description", TOtherOptionsPage::opDescription,
     [](QWidget* p) {
       auto* memo = Get<QPlainTextEdit>(p, "meDesc");
       memo->selectAll();
       Keys(memo, "First line");
       QTest::keyClick(memo, Qt::Key_Return);
       Keys(memo, "say \"hi\", then go");
     },
     [](TBackupTaskData& t) { t.TaskNote = ListToCommaText({"First line", "say \"hi\", then go"}); }},
    {"security", TOtherOptionsPage::opSecurity,
     [](QWidget* p) {
       Type(Get<QLineEdit>(p, "edTaskPwd"), "Tür-9 x");
       Type(Get<QLineEdit>(p, "edConfPwd"), "Tür-9 x");
     },
     [](TBackupTaskData& t) { t.TaskPwd = "Tür-9 x"; }},
    {"log file", TOtherOptionsPage::opLogFile,
     [](QWidget* p) {
       Type(Get<QLineEdit>(p, "edLogname"), "Logs %date%");
       Click(Get<QCheckBox>(p, "cbDelLog"));
     },
     [](TBackupTaskData& t) {
       t.TaskLogName = "Logs %date%.log";
       t.TaskProtMode &= ~lmDeleteLog;
     }},
    {"log settings", TOtherOptionsPage::opLogSettings,
     [](QWidget* p) {
       Click(Get<QRadioButton>(p, "rbLevel3"));
       Click(Get<QCheckBox>(p, "cbErrSummary"));
     },
     [](TBackupTaskData& t) { t.TaskProtMode = 3 | 0x80 | lmDeleteLog; }},
    {"file names", TOtherOptionsPage::opFileNames,
     [](QWidget* p) {
       Click(Get<QRadioButton>(p, "rbRepl"));
       Type(Get<QLineEdit>(p, "edReplChar"), "_");
       Click(Get<QRadioButton>(p, "rbCaseUpper"));
     },
     [](TBackupTaskData& t) {
       t.ReplMode = cpSimple;
       t.ReplChar = U'_';
       t.FnMode = tcUpper;
     }},
    {"junctions", TOtherOptionsPage::opJunctions,
     [](QWidget* p) {
       Click(Get<QCheckBox>(p, "cbIgnoreJunctions"));
       Click(Get<QCheckBox>(p, "cbUseJunctions"));
       Click(Get<QCheckBox>(p, "cbFollowJunction"));
     },
     [](TBackupTaskData& t) {
       t.IgnoreJunctions = false;
       t.UseJunctions = true;
       t.FollowJunctions = true;
     }},
    {"copy settings", TOtherOptionsPage::opCopySettings,
     [](QWidget* p) {
       Get<QSpinBox>(p, "reBuffer")->setValue(1024);
       Click(Get<QCheckBox>(p, "cbWriteCache"));
       Click(Get<QCheckBox>(p, "cbNoAttributes"));
     },
     [](TBackupTaskData& t) {
       t.TaskBufferSize = 1024 * 1024;
       t.NoWriteCache = true;
       t.CopyNoAttributes = true;
     }},
    {"time out", TOtherOptionsPage::opTimeout,
     [](QWidget* p) {
       Get<QSpinBox>(p, "reTimeout")->setValue(120);
       Get<QSpinBox>(p, "reTimeoutMax")->setValue(9);
     },
     [](TBackupTaskData& t) {
       t.CopyTimeout = 120;
       t.TimeOutMax = 9;
     }},
    {"priority", TOtherOptionsPage::opPriority,
     [](QWidget* p) {
       Click(Get<QRadioButton>(p, "rbPriority4"));
       Click(Get<QCheckBox>(p, "cbReduceCpu"));
     },
     [](TBackupTaskData& t) {
       t.TaskPriority = 5;
       t.FullSpeed = false;
     }},
    {"speed", TOtherOptionsPage::opSpeed,
     [](QWidget* p) { Get<QSpinBox>(p, "reSpeed")->setValue(2500); },
     [](TBackupTaskData& t) { t.MaxRate = 2500; }},
    {"timestamp", TOtherOptionsPage::opTimestamp,
     [](QWidget* p) { Click(Get<QCheckBox>(p, "cbTimestamp")); },
     [](TBackupTaskData& t) { t.WriteTsFile = true; }},
    {"skip", TOtherOptionsPage::opSkipDirs,
     [](QWidget* p) { Click(Get<QCheckBox>(p, "cbSkipDir")); },
     [](TBackupTaskData& t) { t.SkipDir = true; }},
    {"scan", TOtherOptionsPage::opScanDirs,
     [](QWidget* p) { Click(Get<QCheckBox>(p, "cbScanDirs")); },
     [](TBackupTaskData& t) { t.ScanDirs = true; }},
    {"status display", TOtherOptionsPage::opStatusDisplay,
     [](QWidget* p) {
       Click(Get<QCheckBox>(p, "cbDisplayOff"));
       Click(Get<QCheckBox>(p, "cbShowErrors"));
     },
     [](TBackupTaskData& t) {
       t.DisplayOff = true;
       t.ShowErrors = true;
       // The list of errors is built from the error summary.
       t.TaskProtMode |= 0x80;
     }},
    {"removable media", TOtherOptionsPage::opRemovable,
     [](QWidget* p) { Click(Get<QCheckBox>(p, "cbNoVolCheck")); },
     [](TBackupTaskData& t) { t.NoVolCheck = true; }},
};

TEST_F(OptionPagesTest, EveryPageStoresItsOwnSettingsAndNothingElse) {
  std::vector<int> covered;
  for (const PageCase& c : kPageCases) {
    SCOPED_TRACE(c.name);
    covered.push_back(c.page);
    // The task in its first state.
    SetUp();
    TBackupForm form;
    form.SetPrompts(&prompts_);
    TBackupFormView view(form);
    auto* page = test::OpenTaskOnPage<TOtherOptionsPage>(view, task_, "tsOther");
    ASSERT_TRUE(page);
    page->lbOptions->setCurrentRow(c.page);
    ASSERT_EQ(page->ShownPage(), c.page);
    const std::string before = Snapshot(form);

    // Left without applying: nothing changes.
    c.edit(page);
    EXPECT_TRUE(page->btnApply->isEnabled());
    page->lbOptions->setCurrentRow(c.page == 0 ? 1 : 0);
    EXPECT_EQ(Snapshot(form), before);
    EXPECT_EQ(form.EditStatus, esSaved);

    // Applied: the page shows the task again, and the change is stored.
    page->lbOptions->setCurrentRow(c.page);
    c.edit(page);
    Click(page->btnApply);
    EXPECT_FALSE(page->btnApply->isEnabled());
    EXPECT_EQ(form.EditStatus, esChanged);
    // Saving a protected task asks for its password.
    prompts_.Give = "Tür-9 x";
    Click(view.btnSave);
    ASSERT_EQ(form.EditStatus, esSaved);

    TBackupForm back;
    ASSERT_TRUE(back.ReadTaskFile(task_, true, iaNone));
    // What the file should hold: the first state with this page's change.
    TBackupForm first;
    SetUp();
    ASSERT_TRUE(first.ReadTaskFile(task_, true, iaNone));
    c.expect(first.Task);
    EXPECT_EQ(Snapshot(back), Snapshot(first));
  }
  // Every page of the list is in the table.
  std::sort(covered.begin(), covered.end());
  covered.erase(std::unique(covered.begin(), covered.end()), covered.end());
  EXPECT_EQ(covered.size(), static_cast<size_t>(TOtherOptionsPage::opCount));
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

class OtherOptionsGroupsTest : public OptionPagesTest {
 protected:
  TOtherOptionsPage* Open(TBackupForm& form, TBackupFormView& view) {
    form.SetPrompts(&prompts_);
    return test::OpenTaskOnPage<TOtherOptionsPage>(view, task_, "tsOther");
  }
  TBackupTaskData Reread() {
    TBackupForm back;
    EXPECT_TRUE(back.ReadTaskFile(task_, true, iaNone));
    return back.Task;
  }
};

// Switching a program off and on again keeps its time-out and its console,
// time-out and administrator choices, in the task and in the file.
TEST_F(OtherOptionsGroupsTest, ProgramSwitchesKeepTheProgramsSettings) {
  TBackupForm form;
  TBackupFormView view(form);
  TOtherOptionsPage* page = Open(form, view);
  ASSERT_TRUE(page);
  int dialogs = 0;
  page->EditPrograms = [&](TExternalProg&, TExternalProg&, int32_t&) {
    ++dialogs;
    return false;
  };
  EXPECT_FALSE(page->cbPreC->isChecked());
  EXPECT_TRUE(page->cbPostC->isChecked());
  EXPECT_EQ(page->cbPostC->toolTip(), "\"/opt/my tools/after.sh\"");

  const struct {
    bool pre_on, post_on;
  } steps[] = {{true, false}, {false, true}, {true, true}, {false, false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.pre_on << s.post_on);
    if (page->cbPreC->isChecked() != s.pre_on) Click(page->cbPreC);
    if (page->cbPostC->isChecked() != s.post_on) Click(page->cbPostC);
    const int32_t pre = s.pre_on ? kPreWait | epEnabled : kPreWait;
    const int32_t post = s.post_on ? kPostWait : kPostWait & ~epEnabled;
    EXPECT_EQ(form.Task.BuPreCmd.Wait, pre);
    EXPECT_EQ(form.Task.BuPostCmd.Wait, post);
    EXPECT_EQ(form.EditStatus, esChanged);
    Click(view.btnSave);
    const TBackupTaskData back = Reread();
    EXPECT_EQ(back.BuPreCmd.Wait, pre);
    EXPECT_EQ(back.BuPostCmd.Wait, post);
    EXPECT_EQ(back.BuPreCmd.Command, "/usr/local/bin/mount-backup --all");
    EXPECT_EQ(back.BuPostCmd.ErrorLevel, epSkipOnErrors | epIgnoreExitCode);
  }
  // Programs with a command line need no dialog to be switched on.
  EXPECT_EQ(dialogs, 0);
}

// A program without a command line is asked for when it is switched on;
// cancelling leaves it off, "Settings" edits both.
TEST_F(OtherOptionsGroupsTest, ProgramsWithoutCommandAskForIt) {
  TBackupForm form;
  TBackupFormView view(form);
  TOtherOptionsPage* page = Open(form, view);
  ASSERT_TRUE(page);
  form.Task.BuPreCmd = {"", 1, epRunAsAdmin};
  view.ShowTask();
  page->EditPrograms = [](TExternalProg&, TExternalProg&, int32_t&) { return false; };
  Click(page->cbPreC);
  EXPECT_FALSE(page->cbPreC->isChecked());
  EXPECT_EQ(form.Task.BuPreCmd.Wait, epRunAsAdmin);

  page->EditPrograms = [](TExternalProg& pre, TExternalProg& post, int32_t& enc) {
    EXPECT_NE(pre.Wait & epEnabled, 0);  // the switch the user turned on
    pre.Command = "/usr/bin/mount /media/backup";
    pre.Wait |= 120;
    post.Wait &= ~epEnabled;
    enc = 1;
    return true;
  };
  Click(page->cbPreC);
  EXPECT_TRUE(page->cbPreC->isChecked());
  EXPECT_FALSE(page->cbPostC->isChecked());
  EXPECT_EQ(page->cbPreC->toolTip(), "/usr/bin/mount /media/backup");
  Click(view.btnSave);
  TBackupTaskData back = Reread();
  EXPECT_EQ(back.BuPreCmd.Command, "/usr/bin/mount /media/backup");
  EXPECT_EQ(back.BuPreCmd.Wait, epRunAsAdmin | epEnabled | 120);
  EXPECT_EQ(back.BuPostCmd.Wait, kPostWait & ~epEnabled);
  EXPECT_EQ(back.CmdEnc, 1);

  page->EditPrograms = [](TExternalProg&, TExternalProg& post, int32_t&) {
    post.Wait |= epEnabled | epShowConsole;
    return true;
  };
  Click(page->btnPrograms);
  EXPECT_TRUE(page->cbPostC->isChecked());
  Click(view.btnSave);
  back = Reread();
  EXPECT_EQ(back.BuPostCmd.Wait, kPostWait | epShowConsole);
  EXPECT_EQ(back.BuPostCmd.Command, "\"/opt/my tools/after.sh\"");
}

// The external-programs dialog gives back every bit of Wait it was given.
TEST(ExternalProgramsDialogTest, WaitBitsComeBackUnchanged) {
  const int32_t waits[] = {0,
                           epEnabled | 30,
                           kPreWait,
                           epEnabled | epShowConsole | epIgnoreTimeout | epRunAsAdmin | 3600,
                           epRunAsAdmin};
  for (int32_t wait : waits) {
    SCOPED_TRACE(wait);
    TAddProgramsDialog dialog;
    const TExternalProg pre{"/usr/bin/true", 7, wait};
    const TExternalProg post{"/usr/bin/false", epSkipWhenCancelled | epSkipWhenNothingToDo, wait};
    dialog.Prepare("/tmp", pre, 0, post);
    TExternalProg pre_back, post_back;
    dialog.Collect(pre_back, post_back);
    EXPECT_EQ(pre_back, pre);
    EXPECT_EQ(post_back, post);
  }
}

TEST_F(OtherOptionsGroupsTest, MailReportIsSetUpWhenSwitchedOn) {
  TBackupForm form;
  TBackupFormView view(form);
  TOtherOptionsPage* page = Open(form, view);
  ASSERT_TRUE(page);
  // The file had no server: the report is off.
  EXPECT_FALSE(page->cbMail->isChecked());
  page->EditMail = [](TMailData&, TMailMode&) { return false; };
  Click(page->cbMail);
  EXPECT_FALSE(page->cbMail->isChecked());
  EXPECT_EQ(form.Task.MailMode, mmNone);
  EXPECT_EQ(form.EditStatus, esSaved);

  page->EditMail = [](TMailData& data, TMailMode& mode) {
    EXPECT_EQ(mode, mmAlways);
    data.SMTP = "127.0.0.1";
    data.Recipients = "anna@example.org";
    mode = mmError;
    return true;
  };
  Click(page->cbMail);
  EXPECT_TRUE(page->cbMail->isChecked());
  Click(view.btnSave);
  EXPECT_EQ(Reread().MailMode, mmError);

  Click(page->cbMail);
  EXPECT_EQ(form.Task.MailMode, mmNone);
  Click(view.btnSave);
  EXPECT_EQ(Reread().MailMode, mmNone);
}

TEST_F(OtherOptionsGroupsTest, PasswordChangesNeedTheCurrentPassword) {
  TBackupForm form;
  TBackupFormView view(form);
  TOtherOptionsPage* page = Open(form, view);
  ASSERT_TRUE(page);
  page->ShowOptionsPage(TOtherOptionsPage::opSecurity);
  auto* pwd = Get<QLineEdit>(page, "edTaskPwd");
  auto* conf = Get<QLineEdit>(page, "edConfPwd");

  // Two different texts are refused; the page stays to be corrected.
  Type(pwd, "first");
  Type(conf, "frist");
  Click(page->btnApply);
  ASSERT_EQ(prompts_.Errors.size(), 1u);
  EXPECT_EQ(prompts_.Errors.back(), "Passwords do not match!");
  EXPECT_TRUE(page->btnApply->isEnabled());
  EXPECT_EQ(form.Task.TaskPwd, "");
  Type(conf, "first");
  Click(page->btnApply);
  EXPECT_EQ(form.Task.TaskPwd, "first");

  // Changing it needs the one it has.
  const struct {
    std::optional<std::string> given;
    const char* stored;
  } cases[] = {{std::nullopt, "first"}, {"wrong", "first"}, {"first", "second"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.value_or("<cancel>"));
    prompts_.Errors.clear();
    prompts_.Give = c.given;
    Type(pwd, "second");
    Type(conf, "second");
    Click(page->btnApply);
    EXPECT_EQ(form.Task.TaskPwd, c.stored);
    const bool refused = std::string(c.stored) == "first";
    EXPECT_EQ(page->btnApply->isEnabled(), refused);
    if (refused) {
      ASSERT_EQ(prompts_.Errors.size(), 1u);
      EXPECT_EQ(prompts_.Errors.back(), "Unauthorized attempt to change the password!");
    }
  }
}

// The pages mirror the rule states for destinations of every kind.
TEST_F(OtherOptionsGroupsTest, PagesMirrorTheOptionStates) {
  TBackupForm form;
  TBackupFormView view(form);
  TOtherOptionsPage* page = Open(form, view);
  ASSERT_TRUE(page);
  const struct {
    bool ftp;
    int dest_mode;
    bool use_junctions;
  } cases[] = {{false, 0, true}, {false, 4, true}, {false, 6, true},
               {true, 0, true},  {false, 1, true}, {false, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ftp << " " << c.dest_mode << " " << c.use_junctions);
    form.Task.BuFtp = c.ftp;
    form.Task.FtpPar.Host = c.ftp ? "127.0.0.1" : "";
    form.Task.DestMode = c.dest_mode;
    form.Task.IgnoreJunctions = !c.use_junctions;
    form.Task.UseJunctions = c.use_junctions;
    form.Task.TaskBufferSize = 64 * 1024 * 1024;
    form.ApplyOptionRules();
    view.ShowTask();
    const TOptionStates st = form.OptionStates();

    page->ShowOptionsPage(TOtherOptionsPage::opFileNames);
    EXPECT_EQ(Get<QGroupBox>(page, "gbReplMode")->isVisibleTo(page), st.ReplModeGroup.Visible);
    page->ShowOptionsPage(TOtherOptionsPage::opCopySettings);
    EXPECT_EQ(Get<QCheckBox>(page, "cbWriteCache")->isVisibleTo(page), st.WriteCache.Visible);
    EXPECT_EQ(Get<QCheckBox>(page, "cbNoAttributes")->isVisibleTo(page),
              st.NoAttributes.Visible);
    auto* buffer = Get<QSpinBox>(page, "reBuffer");
    EXPECT_EQ(buffer->maximum(), c.ftp ? 16384 : 524288);
    EXPECT_EQ(buffer->value(), c.ftp ? 16384 : 65536);
    page->ShowOptionsPage(TOtherOptionsPage::opJunctions);
    auto* follow = Get<QCheckBox>(page, "cbFollowJunction");
    EXPECT_EQ(follow->isEnabled(), st.FollowJunctions.Enabled);
    // The box follows the rules while it is being clicked, too.
    auto* use = Get<QCheckBox>(page, "cbUseJunctions");
    if (use->isEnabled()) {
      Click(use);
      EXPECT_FALSE(follow->isEnabled() && !use->isChecked());
    }
  }
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST_F(OtherOptionsGroupsTest, LogLineOfTheTaskSettingsOpensLogSettings) {
  TBackupForm form;
  TBackupFormView view(form);
  TOtherOptionsPage* page = Open(form, view);
  ASSERT_TRUE(page);
  page->ShowOptionsPage(TOtherOptionsPage::opSpeed);
  auto* line = view.findChild<QLabel*>("paTaskLog");
  ASSERT_TRUE(line);
  view.pcMain->setCurrentIndex(view.pcMain->indexOf(line->parentWidget()));
  Click(line);
  EXPECT_EQ(view.pcMain->currentWidget(), page);
  EXPECT_EQ(page->ShownPage(), TOtherOptionsPage::opLogSettings);
  EXPECT_TRUE(page->rbLevel[kLogMode & 3]->isChecked());
}

// An FTP task keeps the case of the server's names, not of local copies.
TEST_F(OtherOptionsGroupsTest, CaseOfNamesOnAServer) {
  TBackupForm form;
  TBackupFormView view(form);
  TOtherOptionsPage* page = Open(form, view);
  ASSERT_TRUE(page);
  form.Task.BuFtp = true;
  form.Task.FtpPar.Host = "127.0.0.1";
  form.Task.FtpPar.CaseMode = tcUpper;
  view.ShowTask();
  page->ShowOptionsPage(TOtherOptionsPage::opFileNames);
  EXPECT_TRUE(Get<QRadioButton>(page, "rbCaseUpper")->isChecked());
  Click(Get<QRadioButton>(page, "rbCaseLower"));
  Click(page->btnApply);
  EXPECT_EQ(form.Task.FtpPar.CaseMode, tcLower);
  EXPECT_EQ(form.Task.FnMode, tcNone);
  // A replacement that would make a path is refused.
  form.Task.BuFtp = false;
  view.ShowTask();
  page->ShowOptionsPage(TOtherOptionsPage::opFileNames);
  Click(Get<QRadioButton>(page, "rbRepl"));
  Type(Get<QLineEdit>(page, "edReplChar"), "/");
  Click(page->btnApply);
  EXPECT_EQ(form.Task.ReplMode, cpNot);
  EXPECT_EQ(form.Task.ReplChar, U'~');
  EXPECT_TRUE(page->btnApply->isEnabled());
  ASSERT_FALSE(prompts_.Errors.empty());
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Stored values the pages cannot show as they are.
TEST_F(OtherOptionsGroupsTest, ValuesOutsideTheChoicesShowAsTheirNeighbours) {
  TBackupForm form;
  TBackupFormView view(form);
  TOtherOptionsPage* page = Open(form, view);
  ASSERT_TRUE(page);
  const struct {
    int32_t stored;
    int button;  // 0 Normal, 1 Very low, 2 Low, 3 High, 4 Very high
    int32_t applied;
  } priorities[] = {{0, 0, 3}, {6, 0, 3}, {3, 0, 3}, {1, 1, 1}, {2, 2, 2}, {4, 3, 4}, {5, 4, 5}};
  for (const auto& c : priorities) {
    SCOPED_TRACE(c.stored);
    form.Task.TaskPriority = c.stored;
    page->ShowOptionsPage(TOtherOptionsPage::opPriority);
    EXPECT_TRUE(Get<QRadioButton>(page, ("rbPriority" + std::to_string(c.button)).c_str())
                    ->isChecked());
    page->OptionsChange();
    Click(page->btnApply);
    EXPECT_EQ(form.Task.TaskPriority, c.applied);
  }
  // A buffer of 1 MiB shows as 1024 KiB.
  form.Task.TaskBufferSize = 1024 * 1024;
  page->ShowOptionsPage(TOtherOptionsPage::opCopySettings);
  EXPECT_EQ(Get<QSpinBox>(page, "reBuffer")->value(), 1024);
  // Without a time-out there is no count of time-outs to set.
  form.Task.CopyTimeout = 0;
  page->ShowOptionsPage(TOtherOptionsPage::opTimeout);
  EXPECT_FALSE(Get<QSpinBox>(page, "reTimeoutMax")->isEnabled());
  Get<QSpinBox>(page, "reTimeout")->setValue(30);
  EXPECT_TRUE(Get<QSpinBox>(page, "reTimeoutMax")->isEnabled());
}

}  // namespace
}  // namespace sv
