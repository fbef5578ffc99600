// The task editor's confirmation, file and password dialogs driven on the
// offscreen platform: what each gives back for the user's answers.
#include <filesystem>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/forms/editor_confirm_dialogs.h"
#include "backup/tasks/forms/editor_file_dialogs.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/encryption_options.h"
#include "backup/tasks/forms/method_page.h"
#include "foundation/text_filter.h"
#include "tests/backup/tasks/forms/modal_answers.h"
#include "tests/backup/tasks/forms/sample_task.h"
#include "tests/support/test_support.h"
#include "ui/account_dialog.h"
#include "ui/password_dialogs.h"
#include "ui/show_msg_dialog.h"
#include "ui/time_compare_dialog.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Answers the next message box; its text into `text`.
QTimer* AnswerMessage(std::string* text) {
  // The callback runs on the next modal window. Rejecting the message box closes it so the code
  // that showed it can go on. The returned timer lets a caller drop an answerer that was never
  // needed.
  return test::OnNextModal([text](QWidget* w) {
    auto* box = qobject_cast<TShowMsgDialog*>(w);
    ASSERT_TRUE(box);
    if (text) *text = box->stInfo->text().toStdString();
    box->reject();
  });
}

class EditorDialogs : public ::testing::Test {
 protected:
  // Four files, one hidden and one with a non-ASCII name, plus a subfolder with a file of its own.
  // The file list is expected to offer only the four top-level files.
  void SetUp() override {
    for (const char* name : {"a b.txt", "report.docx", ".hidden", "ü.txt"})
      test::WriteFile(tmp_.path() / name, "x");
    fs::create_directories(tmp_.path() / "sub" / "deeper");
    test::WriteFile(tmp_.path() / "sub" / "in sub.txt", "y");
  }
  test::TempDir tmp_;
};

TEST_F(EditorDialogs, SelectFilesGivesTheFilterTextBackUnchanged) {
  TTextFilter filter(true, true);
  filter.SetFilter("a b.txt|report.docx");
  filter.SetMode(fmInclude);
  TSelectFilesDialog d;
  // The filter's '|'-separated names fill the selected list, and fmInclude leaves the exclude box
  // unticked.
  d.Prepare(QPoint(-1, -1), QString::fromStdString(tmp_.path().string()), filter);
  EXPECT_EQ(d.lbSelected->count(), 2);
  EXPECT_EQ(d.FileListBox->count(), 4);  // hidden files are offered too
  EXPECT_FALSE(d.cbExclude->isChecked());

  // Adding a file that is already selected does not add it twice.
  d.FileListBox->clearSelection();
  for (int i = 0; i < d.FileListBox->count(); ++i) {
    const QString n = d.FileListBox->item(i)->text();
    // Selects "a b.txt", which is already chosen, and "ü.txt"; Add appends only the new one, at
    // the end.
    d.FileListBox->item(i)->setSelected(n == "a b.txt" || n == "ü.txt");
  }
  d.btnAdd->click();
  EXPECT_EQ(d.SelectedNames(), (std::vector<std::string>{"a b.txt", "report.docx", "ü.txt"}));
  d.lbSelected->item(2)->setSelected(true);
  d.btnRemove->click();
  EXPECT_EQ(d.SelectedNames(), (std::vector<std::string>{"a b.txt", "report.docx"}));

  // Pressing OK without changes returns true and writes back the same text and mode.
  test::OnNextModal([](QWidget* w) { qobject_cast<TSelectFilesDialog*>(w)->OKBtn->click(); });
  EXPECT_TRUE(SelectFiles(tmp_.path().string(), filter));
  EXPECT_EQ(filter.Filter(), "a b.txt|report.docx");
  EXPECT_EQ(filter.Mode(), fmInclude);
}

TEST_F(EditorDialogs, SelectFilesEmptyListAndExcludeMode) {
  TTextFilter filter(true, true);
  filter.SetFilter("report.docx");
  filter.SetMode(fmInclude);
  // Removing every name and ticking the exclude box turns the filter into "*" in fmExclude.
  test::OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TSelectFilesDialog*>(w);
    ASSERT_TRUE(d);
    d->lbSelected->selectAll();
    d->btnRemove->click();
    d->cbExclude->setChecked(true);
    d->OKBtn->click();
  });
  EXPECT_TRUE(SelectFilesAt(QPoint(40, 40), tmp_.path().string(), filter));
  EXPECT_EQ(filter.Filter(), "*");  // an empty text passes everything
  EXPECT_EQ(filter.Mode(), fmExclude);
  // Cancel changes nothing.
  filter.SetFilter("a b.txt");
  // Cancel returns false and leaves the text the test set just before.
  test::OnNextModal([](QWidget* w) { qobject_cast<TSelectFilesDialog*>(w)->CancelBtn->click(); });
  EXPECT_FALSE(SelectFiles(tmp_.path().string(), filter));
  EXPECT_EQ(filter.Filter(), "a b.txt");
}

// The dialog stays inside its start folder. Up is disabled there and a click on it does nothing,
// and OpenFolder ignores a path outside the start folder. Folder paths end in '/'.
TEST_F(EditorDialogs, ShowFilesNeverLeavesItsFolder) {
  TShowFilesDialog d;
  ASSERT_TRUE(d.Prepare("", QString::fromStdString(tmp_.path().string())));
  EXPECT_EQ(d.windowTitle(), "Show files");
  EXPECT_FALSE(d.btnUp->isEnabled());
  d.OpenFolder(QString::fromStdString((tmp_.path() / "sub").string()));
  EXPECT_TRUE(d.btnUp->isEnabled());
  EXPECT_TRUE(d.lbFolder->text().endsWith("/sub/"));
  d.btnUp->click();
  EXPECT_FALSE(d.btnUp->isEnabled());
  d.btnUp->click();  // nothing above the start folder
  EXPECT_EQ(d.CurrentFolder().toStdString(), tmp_.path().string() + "/");
  d.OpenFolder("/");  // not below the start folder
  EXPECT_EQ(d.CurrentFolder().toStdString(), tmp_.path().string() + "/");
}

// For a folder that does not exist, Prepare shows a message naming it and returns false.
// AnswerMessage is queued first because the box is modal.
TEST_F(EditorDialogs, ShowFilesOfAMissingFolderOnlySaysSo) {
  std::string text;
  AnswerMessage(&text);
  TShowFilesDialog d;
  EXPECT_FALSE(d.Prepare("Files", QString::fromStdString((tmp_.path() / "gone").string())));
  EXPECT_NE(text.find("Directory not found:"), std::string::npos) << text;
  EXPECT_NE(text.find("gone"), std::string::npos);
}

// The int passed in and out holds the two boxes. From the cases, the sub-folder box counts 1 and
// the root-folder box 2: 2 opens with only the root box ticked, and both boxes ticked give 3. No
// returns false and leaves the value as it was.
TEST(EditorConfirmDialogs, SourceDeletionBoxes) {
  struct Case { int32_t before; std::function<void(TConfirmDeleteDialog&)> act; bool yes; int32_t after; };
  const Case cases[] = {
      {2, [](TConfirmDeleteDialog& d) {
         EXPECT_FALSE(d.cbDelSubDirs->isChecked());
         EXPECT_TRUE(d.cbDelRootDirs->isChecked());
         d.cbDelRootDirs->setChecked(false);
         d.btnYes->click();
       }, true, 0},
      {0, [](TConfirmDeleteDialog& d) {
         d.cbDelSubDirs->setChecked(true);
         d.cbDelRootDirs->setChecked(true);
         d.btnYes->click();
       }, true, 3},
      {1, [](TConfirmDeleteDialog& d) {
         d.cbDelRootDirs->setChecked(true);
         d.btnNo->click();
       }, false, 1},
  };
  for (const Case& c : cases) {
    int32_t dirs = c.before;
    auto act = c.act;
    test::OnNextModal([act](QWidget* w) {
      auto* d = qobject_cast<TConfirmDeleteDialog*>(w);
      ASSERT_TRUE(d);
      EXPECT_EQ(d->windowTitle(), "Savrin - Configure backup task");
      act(*d);
    });
    EXPECT_EQ(ConfirmSourceDelete("Savrin - Configure backup task", dirs), c.yes);
    EXPECT_EQ(dirs, c.after);
  }
}

TEST(EditorConfirmDialogs, RemovingAFolderAnswers) {
  struct Case { bool check; bool yes; int result; };
  // Yes with the box ticked gives 6, Yes without it gives 7, and No gives 2. The box starts
  // unticked at each call, and the label's tooltip shows the full source path.
  for (const Case& c : {Case{true, true, 6}, Case{false, true, 7}, Case{true, false, 2}}) {
    test::OnNextModal([c](QWidget* w) {
      auto* d = qobject_cast<TConfirmDelDirDialog*>(w);
      ASSERT_TRUE(d);
      EXPECT_FALSE(d->cbDelete->isChecked());  // unchecked at each call
      EXPECT_EQ(d->lbSourceDir->toolTip(), "/home/anna/Fotos 2020");
      d->cbDelete->setChecked(c.check);
      (c.yes ? d->btnYes : d->btnNo)->click();
    });
    EXPECT_EQ(ConfirmRemoveDirectory(QPoint(10, 10), "/home/anna/Fotos 2020",
                                     "/media/backup/home/anna/Fotos 2020"),
              c.result);
  }
}

// Types into the new-password dialog and presses OK.
void TypeNewPassword(QWidget* w, const QString& pwd, const QString& repeated) {
  auto* d = qobject_cast<TNewPwdDialog*>(w);
  ASSERT_TRUE(d);
  d->edtPwd->setText(pwd);
  d->edtRepPwd->setText(repeated);
  d->OKBtn->click();
}

// A mismatched repetition brings an error box, answered by the AnswerMessage queued before the OK
// click, and the password dialog stays open for a second try. The matching pair is then stored as
// the fixed password.
TEST(EncryptionOptionsDialogs, FixedPasswordThroughThePasswordDialogs) {
  TBackupForm form;
  form.Task.Encrypt = true;
  QWidget anchor;
  // A repetition that does not match is refused; the dialog stays and the
  // mended one is taken.
  std::string error;
  test::OnNextModal([&error](QWidget* w) {
    auto* d = qobject_cast<TNewPwdDialog*>(w);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->paConfirm->isVisibleTo(d));
    d->edtPwd->setText("Correct horse 2020!");
    // A long mixed password scores above 50 on the strength bar.
    EXPECT_GT(d->imgBar->Score(), 50);
    AnswerMessage(&error);
    TypeNewPassword(w, "Correct horse 2020!", "Correct horse 2021!");
    EXPECT_TRUE(d->isVisible());
    TypeNewPassword(w, "Correct horse 2020!", "Correct horse 2020!");
  });
  EXPECT_TRUE(FixedPasswordBoxClicked(&anchor, form, true));
  EXPECT_NE(error.find("Passwords do not match!"), std::string::npos) << error;
  EXPECT_TRUE(form.Task.FixPassword);
  EXPECT_EQ(form.Task.CryptPwd, "Correct horse 2020!");

  // Removing it needs the current password.
  test::OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TPasswordDialog*>(w);
    ASSERT_TRUE(d);
    EXPECT_NE(d->lblPrompt->text().indexOf("remove"), -1);
    d->edtPwd->setText("Correct horse 2020!");
    d->OKBtn->click();
  });
  EXPECT_TRUE(FixedPasswordBoxClicked(&anchor, form, false));
  EXPECT_FALSE(form.Task.FixPassword);
  EXPECT_TRUE(form.Task.CryptPwd.empty());
}

// A five-letter password is refused with the eight-character minimum, and cancelling returns false
// with nothing set. An empty pair is accepted by the dialog, but an empty password does not switch
// the fixed password on.
TEST(EncryptionOptionsDialogs, ShortAndEmptyNewPasswords) {
  TBackupForm form;
  form.Task.Encrypt = true;
  // Too short: refused with the minimum length, then cancelled.
  std::string error;
  test::OnNextModal([&error](QWidget* w) {
    auto* d = qobject_cast<TNewPwdDialog*>(w);
    d->edtPwd->setText("short");
    EXPECT_EQ(d->imgBar->Score(), 0);  // below the minimum the bar shows nothing
    AnswerMessage(&error);
    TypeNewPassword(w, "short", "short");
    d->CancelBtn->click();
  });
  EXPECT_FALSE(FixedPasswordBoxClicked(nullptr, form, true));
  EXPECT_NE(error.find("Minimum length of password is 8 characters"), std::string::npos) << error;
  EXPECT_FALSE(form.Task.FixPassword);
  // Empty: the dialog takes it, the box stays off.
  test::OnNextModal([](QWidget* w) { TypeNewPassword(w, "", ""); });
  EXPECT_FALSE(FixedPasswordBoxClicked(nullptr, form, true));
  EXPECT_FALSE(form.Task.FixPassword);
  EXPECT_TRUE(form.Task.CryptPwd.empty());
}

TEST(EncryptionOptionsDialogs, AccountDialogRules) {
  TAccountDialog d;
  // Prepared with a six-character minimum, the repeat field shown and "anna" filled in. OK checks
  // the length before the match, so each fault brings its own message box.
  d.Prepare("Data backup", "User account for connection to\n//nas/backup", 6, true, true, "", "anna");
  EXPECT_EQ(d.edtName->text(), "anna");
  EXPECT_TRUE(d.paConfirm->isVisibleTo(&d));
  d.edtPwd->setText("12345");
  d.edtRepPwd->setText("12345");
  std::string error;
  QTimer* waiting = AnswerMessage(&error);
  d.OKBtn->click();
  EXPECT_NE(error.find("Minimum length of password is 6 characters"), std::string::npos) << error;
  d.edtPwd->setText("123456");
  waiting = AnswerMessage(&error);
  d.OKBtn->click();
  EXPECT_NE(error.find("Passwords do not match!"), std::string::npos) << error;
  d.edtRepPwd->setText("123456");
  // Resetting the result first means the Accepted check proves it was this OK click that accepted
  // the dialog.
  d.setResult(0);
  // No box is expected this time. The answerer is queued in case one appears, and deleted
  // afterwards so it cannot act on a later modal window.
  waiting = AnswerMessage(nullptr);
  d.OKBtn->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  delete waiting;

  // The editor's account: name and password as typed.
  TBackupForm form;
  form.Task.Destination = "//nas/backup";
  // For the editor's own account the repeat field is hidden, and the name and password go into the
  // task as typed.
  test::OnNextModal([](QWidget* w) {
    auto* a = qobject_cast<TAccountDialog*>(w);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->paConfirm->isVisibleTo(a));
    a->edtName->setText("backup-user");
    a->edtPwd->setText("geheim");
    a->OKBtn->click();
  });
  EXPECT_TRUE(UserAccountClicked(nullptr, form));
  EXPECT_EQ(form.Task.UserAccount, "backup-user");
  EXPECT_EQ(form.Task.UserPwd, "geheim");
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// The "Task settings" page's protection options, through the widgets and
// the real dialogs, into the task file.
class TaskSettingsProtection : public ::testing::Test {
 protected:
  // The task is written with encryption on and SyncMode 1, so the page can offer the
  // fixed-password box and source deletion has a synchronisation setting to switch off. The source
  // folder has a space in its name and its file a non-ASCII name.
  void SetUp() override {
    const std::string src = tmp_ / "Photos 2020";
    test::WriteFile(fs::path(src) / "ü file.txt", std::string(100, 'z'));
    fs::create_directories(tmp_.path() / "dest");
    task_ = tmp_ / "task.buj";
    ASSERT_TRUE(test::WriteSampleTask(task_, src, tmp_ / "dest", [](TBackupTaskData& t) {
      t.Encrypt = true;
      t.SyncMode = 1;
    }));
  }
  // Opens the task in the view and shows the "tsSettings" page, returning that page so its widgets
  // can be reached.
  TMethodPage* OpenSettingsPage(TBackupFormView& view) {
    return test::OpenTaskOnPage<TMethodPage>(view, task_, "tsSettings");
  }
  test::TempDir tmp_;
  std::string task_;
};

// A real mouse click 6 pixels from the left edge at mid height, so the page reacts as it would to
// the user rather than to a setChecked call.
void ClickBox(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }

TEST_F(TaskSettingsProtection, FixedPasswordAndSourceDeletion) {
  TBackupForm form;
  TBackupFormView view(form);
  TMethodPage* page = OpenSettingsPage(view);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->cbFixPwd->isEnabled());
  EXPECT_TRUE(page->cbFixPwd->isVisibleTo(page));
  EXPECT_TRUE(page->gbOther->isVisibleTo(page));
  EXPECT_TRUE(page->btnCompare->isVisibleTo(page));
  // The password button stays disabled until a fixed password is set.
  EXPECT_FALSE(page->btnCryptPassword->isEnabled());

  test::OnNextModal([](QWidget* w) { TypeNewPassword(w, "Pass phrase 2020", "Pass phrase 2020"); });
  ClickBox(page->cbFixPwd);
  EXPECT_TRUE(page->cbFixPwd->isChecked());
  EXPECT_TRUE(page->btnCryptPassword->isEnabled());

  // Cancelling the removal keeps the box and the password.
  test::OnNextModal([](QWidget* w) { qobject_cast<TPasswordDialog*>(w)->CancelBtn->click(); });
  ClickBox(page->cbFixPwd);
  EXPECT_TRUE(page->cbFixPwd->isChecked());
  EXPECT_EQ(form.Task.CryptPwd, "Pass phrase 2020");

  // Deleting the sources: confirmed with the sub-folder box, then Yes to
  // switching synchronisation off.
  test::OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TConfirmDeleteDialog*>(w);
    ASSERT_TRUE(d);
    d->cbDelSubDirs->setChecked(true);
    // The synchronisation question appears on top of the deletion dialog, so its answerer is
    // queued from inside the first callback, with d passed along, before Yes is clicked.
    test::OnNextModal([](QWidget* q) { qobject_cast<QDialog*>(q)->done(mrYes); }, d);
    d->btnYes->click();
  });
  ClickBox(page->cbSourceDelete);
  EXPECT_TRUE(page->cbSourceDelete->isChecked());
  // Confirming source deletion also ticks verification and sets SyncMode to 0. The saved file
  // carries the same values, with the sub-folder box stored as kDelEmptySubDirs.
  EXPECT_TRUE(page->cbVerify->isChecked());
  EXPECT_EQ(form.Task.SyncMode, 0);
  ASSERT_TRUE(view.SaveTask());

  TBackupForm back;
  ASSERT_TRUE(back.ReadTaskFile(task_, true, iaNone));
  EXPECT_TRUE(back.Task.FixPassword);
  EXPECT_EQ(back.Task.CryptPwd, "Pass phrase 2020");
  EXPECT_TRUE(back.Task.DeleteSource);
  EXPECT_EQ(back.Task.DelSourceDelDir, kDelEmptySubDirs);
  EXPECT_TRUE(back.Task.Verify);
  EXPECT_EQ(back.Task.SyncMode, 0);

  // "No" to the deletion confirmation leaves the box off.
  test::OnNextModal([](QWidget* w) { qobject_cast<TConfirmDeleteDialog*>(w)->btnNo->click(); });
  ClickBox(page->cbSourceDelete);  // off: no question
  EXPECT_FALSE(form.Task.DeleteSource);
  // The first click unticks without a dialog, so the queued No waits for this second click. No
  // then leaves the box unticked and DelSourceDelDir at 0.
  ClickBox(page->cbSourceDelete);
  EXPECT_FALSE(page->cbSourceDelete->isChecked());
  EXPECT_EQ(form.Task.DelSourceDelDir, 0);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// AskRemoveDirectory returns true only for Yes and then sets delete_copy to the box's state; for
// No it returns false and sets delete_copy to false. Each case starts delete_copy at the opposite
// of the expected value, so the test can see it was written.
TEST(EditorConfirmDialogs, TheEditorAsksWithTheRemovalDialog) {
  TBackupForm form;
  TBackupFormView view(form);
  struct Case { bool check, yes, result, delete_copy; };
  for (const Case& c : {Case{true, true, true, true}, Case{false, true, true, false},
                        Case{true, false, false, false}}) {
    test::OnNextModal([c](QWidget* w) {
      auto* d = qobject_cast<TConfirmDelDirDialog*>(w);
      ASSERT_TRUE(d);
      d->cbDelete->setChecked(c.check);
      (c.yes ? d->btnYes : d->btnNo)->click();
    });
    bool delete_copy = !c.delete_copy;
    EXPECT_EQ(view.AskRemoveDirectory("/home/anna/a", "/media/b/a", delete_copy), c.result);
    EXPECT_EQ(delete_copy, c.delete_copy);
  }
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Adding a single file makes a files-only entry. Its filter button opens the file chooser with
// that file selected, and adding "ü.txt" gives the names joined by '|' in list order.
TEST_F(EditorDialogs, FilesOnlyEntryChoosesItsFilesInTheList) {
  TBackupForm form;
  form.NewEmptyTask();
  TBackupFormView view(form);
  view.show();
  ASSERT_TRUE(view.AddSourceFiles({(tmp_.path() / "a b.txt").string()}));
  ASSERT_EQ(form.DirCount(), 1);
  ASSERT_EQ(form.Dir(0).SubDirMode, sdmFiles);
  view.SetCurrent(0);
  test::OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TSelectFilesDialog*>(w);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->SelectedNames(), std::vector<std::string>{"a b.txt"});
    for (int i = 0; i < d->FileListBox->count(); ++i)
      d->FileListBox->item(i)->setSelected(d->FileListBox->item(i)->text() == "ü.txt");
    d->btnAdd->click();
    d->OKBtn->click();
  });
  view.FilterBtn->click();
  EXPECT_EQ(form.Dir(0).FFilter->Filter(), "a b.txt|ü.txt");
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// The destination menu's account item opens the account dialog with the destination in its hint.
// OK stores the account and marks the task changed.
TEST(EncryptionOptionsDialogs, DestinationMenuEditsTheAccount) {
  TBackupForm form;
  form.NewEmptyTask();
  form.Task.Destination = "//nas/backup";
  TBackupFormView view(form);
  auto* item = view.findChild<QAction*>("pmiDestUser");
  ASSERT_TRUE(item);
  test::OnNextModal([](QWidget* w) {
    auto* a = qobject_cast<TAccountDialog*>(w);
    ASSERT_TRUE(a);
    EXPECT_NE(a->laHint->text().indexOf("//nas/backup"), -1);
    a->edtName->setText("anna");
    a->edtPwd->setText("pw 2020");
    a->OKBtn->click();
  });
  item->trigger();
  EXPECT_EQ(form.Task.UserAccount, "anna");
  EXPECT_EQ(form.Task.UserPwd, "pw 2020");
  EXPECT_EQ(form.EditStatus, esChanged);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST_F(TaskSettingsProtection, EncryptionOffAsksWhileAFixedPasswordIsSet) {
  TBackupForm form;
  TBackupFormView view(form);
  TMethodPage* page = OpenSettingsPage(view);
  ASSERT_TRUE(page);
  form.Task.FixPassword = true;
  form.Task.CryptPwd = "Pass phrase 2020";
  // The fields were set directly, so UpdateOptionStates brings the page's boxes in line with them.
  view.UpdateOptionStates();
  ASSERT_TRUE(page->cbEncrypt->isChecked());

  std::string question;
  // Unticking encryption while a fixed password is set asks first, and mrNo keeps both the
  // encryption and the password.
  test::OnNextModal([&question](QWidget* w) {
    auto* box = qobject_cast<TShowMsgDialog*>(w);
    ASSERT_TRUE(box);
    question = box->stInfo->text().toStdString();
    box->done(mrNo);
  });
  ClickBox(page->cbEncrypt);
  EXPECT_NE(question.find("Do you really want to disable the encryption?"), std::string::npos);
  EXPECT_TRUE(page->cbEncrypt->isChecked());
  EXPECT_EQ(form.Task.CryptPwd, "Pass phrase 2020");

  // mrYes switches encryption off, clears the password and disables the fixed-password box.
  test::OnNextModal([](QWidget* w) { qobject_cast<QDialog*>(w)->done(mrYes); });
  ClickBox(page->cbEncrypt);
  EXPECT_FALSE(page->cbEncrypt->isChecked());
  EXPECT_FALSE(form.Task.Encrypt);
  EXPECT_TRUE(form.Task.CryptPwd.empty());
  EXPECT_FALSE(page->cbFixPwd->isEnabled());
}

TEST_F(TaskSettingsProtection, ComparisonSettingsStartFromTheFileSystems) {
  TBackupForm form;
  TBackupFormView view(form);
  TMethodPage* page = OpenSettingsPage(view);
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->btnCompare->isVisible());
  // With DstIgnore 2 stored and an NTFS source against a FAT target, the comparison dialog opens
  // with its box ticked. Choosing time and size then stores CompareMode 2 and DstIgnore 1 and
  // marks the task changed.
  form.Task.DstIgnore = 2;
  form.SourceType = fsNtfs;
  form.TargetType = fsFat;
  bool preset = false;
  test::OnNextModal([&preset](QWidget* w) {
    auto* d = qobject_cast<TTimeCompareDialog*>(w);
    ASSERT_TRUE(d);
    preset = d->cbDstIgnore->isChecked();
    d->rbTimeSize->setChecked(true);
    d->OKBtn->click();
  });
  page->btnCompare->click();
  EXPECT_TRUE(preset);
  EXPECT_EQ(form.Task.DstIgnore, 1);
  EXPECT_EQ(form.Task.CompareMode, 2);
  EXPECT_EQ(form.EditStatus, esChanged);
}

}  // namespace
}  // namespace sv
