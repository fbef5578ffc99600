// The editor's task commands through its window: Save of a read-only file,
// Start of a changed task, Save as with a fixed password, import.
#include <sys/stat.h>

#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/default_task.h"
#include "tests/backup/tasks/forms/sample_task.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Each test starts from a sample task file with source src and destination dest. The form's
// questions go to RecordingPrompts instead of real boxes.
class EditorCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_.path() / "src");
    fs::create_directories(tmp_.path() / "other");
    fs::create_directories(tmp_.path() / "dest");
    task_ = tmp_ / "Task.buj";
    ASSERT_TRUE(test::WriteSampleTask(task_, tmp_ / "src", tmp_ / "dest"));
    form_.SetPrompts(&prompts_);
  }
  test::TempDir tmp_;
  test::RecordingPrompts prompts_;
  TBackupForm form_;
  std::string task_;
};

// With the file read-only, Save tells the user once, asks for another name through AskSaveName and
// writes there. The original bytes stay unchanged, and the form now points at the copy, which
// holds the changed destination.
TEST_F(EditorCommandsTest, ReadOnlyTaskIsSavedUnderAnotherName) {
  TBackupFormView view(form_);
  ASSERT_TRUE(view.OpenTask(task_));
  const std::string before = test::ReadFile(task_);
  ASSERT_EQ(chmod(task_.c_str(), 0444), 0);
  std::vector<std::string> infos;
  view.InfoMessage = [&](const std::string& t) { infos.push_back(t); };
  const std::string copy = tmp_ / "Copy.buj";
  view.AskSaveName = [&] { return copy; };
  form_.Task.Destination = tmp_ / "dest/new";
  form_.SetEditStatus(esChanged);
  ASSERT_TRUE(view.SaveTaskCommand());
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0], "The loaded task file is read only, save task using another name!");
  EXPECT_EQ(test::ReadFile(task_), before);
  EXPECT_EQ(form_.ActTaskName, copy);
  TBackupForm read;
  ASSERT_TRUE(read.ReadTaskFile(copy, true, iaNone));
  EXPECT_EQ(read.Task.Destination, tmp_ / "dest/new");
}

TEST_F(EditorCommandsTest, StartSavesAChangedTaskFirst) {
  TBackupFormView view(form_);
  ASSERT_TRUE(view.OpenTask(task_));
  std::vector<std::string> runs;
  std::string destination_at_run;
  // Reads the task file at the moment of the run, so the destination it sees shows that the save
  // happened before the run started.
  view.RunBackup = [&](const std::string& file) {
    runs.push_back(file);
    TBackupForm read;
    EXPECT_TRUE(read.ReadTaskFile(file, true, iaNone));
    destination_at_run = read.Task.Destination;
    return 0;
  };
  form_.Task.Destination = tmp_ / "dest/changed";
  form_.SetEditStatus(esChanged);
  // "Cancel" to the save question starts nothing.
  view.AskSaveQuestion = [](const std::string&) { return 2; };
  view.StartBackupCommand();
  EXPECT_TRUE(runs.empty());
  // Answer 6 saves the task under its own name, runs that file and marks the form saved.
  view.AskSaveQuestion = [](const std::string&) { return 6; };
  QTest::mouseClick(view.btnStartBackup, Qt::LeftButton);
  ASSERT_EQ(runs, std::vector<std::string>{task_});
  EXPECT_EQ(destination_at_run, tmp_ / "dest/changed");
  EXPECT_EQ(form_.EditStatus, esSaved);
}

TEST_F(EditorCommandsTest, SaveAsWithAFixedPasswordOffersTheChoice) {
  TBackupFormView view(form_);
  ASSERT_TRUE(view.OpenTask(task_));
  form_.Task.Encrypt = true;
  form_.Task.FixPassword = true;
  form_.Task.CryptPwd = "old-password";
  std::vector<std::string> titles;
  // Returning 1 picks editing the fixed password. AskNewPassword then supplies the new one, and
  // the copy must carry it with FixPassword still set.
  view.ChoosePassword = [&](const std::string& title, const std::string&) {
    titles.push_back(title);
    return 1;  // Edit
  };
  view.AskNewPassword = [](std::string& p) {
    p = "new-password";
    return true;
  };
  const std::string copy = tmp_ / "Encrypted.buj";
  view.AskSaveName = [&] { return copy; };
  QTest::mouseClick(view.btnSaveAs, Qt::LeftButton);
  // The choice is asked exactly once, titled with the name of the loaded file rather than the new
  // one.
  ASSERT_EQ(titles, std::vector<std::string>{"Backup task: Task.buj"});
  TBackupForm read;
  ASSERT_TRUE(read.ReadTaskFile(copy, true, iaNone));
  EXPECT_TRUE(read.Task.FixPassword);
  EXPECT_EQ(read.Task.CryptPwd, "new-password");
  EXPECT_EQ(form_.ActTaskName, copy);
}

// Import appends the other task's folder after the existing one and marks the form changed. The
// destination and the other task settings stay as they were, and the folder list box shows both
// folders.
TEST_F(EditorCommandsTest, ImportAppendsTheFoldersOfAnotherTask) {
  ASSERT_TRUE(test::WriteSampleTask(tmp_ / "Other.buj", tmp_ / "other", tmp_ / "elsewhere"));
  TBackupFormView view(form_);
  ASSERT_TRUE(view.OpenTask(task_));
  view.AskImportFile = [&] { return tmp_ / "Other.buj"; };
  view.ImportCommand();
  ASSERT_EQ(form_.DirCount(), 2);
  EXPECT_EQ(form_.Dir(1).SPath, tmp_ / "other");
  EXPECT_EQ(form_.Task.Destination, tmp_ / "dest");  // the task's own settings stay
  EXPECT_EQ(form_.EditStatus, esChanged);
  EXPECT_EQ(view.SelectedDirBox->count(), 2);
}

// The host verifies from the task file, so a changed task is saved first. Cancelling the save
// question hands nothing to the host.
TEST_F(EditorCommandsTest, VerifyGoesToTheHostWithTheSavedTask) {
  class VerifyHost : public TEditorHost {
   public:
    bool OffersVerify() const override { return true; }
    void VerifyBackup(const std::string& f) override { verified.push_back(f); }
    std::vector<std::string> verified;
  } host;
  TBackupFormView view(form_);
  view.SetHost(&host);
  ASSERT_TRUE(view.OpenTask(task_));
  form_.Task.Destination = tmp_ / "dest/moved";
  form_.SetEditStatus(esChanged);
  view.AskSaveQuestion = [](const std::string&) { return 2; };
  view.VerifyBackupCommand();
  EXPECT_TRUE(host.verified.empty());  // the file does not say yet where the backup is
  view.AskSaveQuestion = [](const std::string&) { return 6; };
  view.VerifyBackupCommand();
  EXPECT_EQ(host.verified, std::vector<std::string>{task_});
  TBackupForm read;
  ASSERT_TRUE(read.ReadTaskFile(task_, true, iaNone));
  EXPECT_EQ(read.Task.Destination, tmp_ / "dest/moved");
}

// A new task has no file yet, so scheduling hands nothing over. A changed, loaded task is saved
// first and passed to AddSchedule, and the editor then accepts so it closes.
TEST_F(EditorCommandsTest, TimeScheduleOfANewTaskDoesNothingAndOfAChangedOneSavesFirst) {
  class ScheduleHost : public TEditorHost {
   public:
    bool OffersSchedules() const override { return true; }
    bool AddSchedule(const std::string& f, bool) override {
      added.push_back(f);
      return true;
    }
    std::vector<std::string> added;
  } host;
  TBackupFormView view(form_);
  view.SetHost(&host);
  view.NewTask();
  view.show();
  view.TimeScheduleCommand();
  EXPECT_TRUE(host.added.empty());
  ASSERT_TRUE(view.OpenTask(task_));
  form_.SetEditStatus(esChanged);
  view.AskSaveQuestion = [](const std::string&) { return 6; };
  view.TimeScheduleCommand();
  EXPECT_EQ(host.added, std::vector<std::string>{task_});
  EXPECT_EQ(form_.EditStatus, esSaved);
  EXPECT_EQ(view.result(), QDialog::Accepted);  // the editor closes for the main window
}

TEST_F(EditorCommandsTest, DefaultTaskDialogStartsAtTheTask) {
  std::string seen_dir;
  QStringList seen_files;
  // The file dialog is modal, so the check is queued on a zero timer that fires inside the
  // dialog's loop. It records where the dialog starts and accepts the preselected file.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    seen_dir = dialog->directory().absolutePath().toStdString();
    seen_files = dialog->selectedFiles();
    QMetaObject::invokeMethod(dialog, "accept");
  });
  std::string chosen = task_;
  ASSERT_TRUE(GetDefaultTask(chosen));
  // The dialog opens in the task file's folder with that file selected, and accepting returns the
  // same path.
  EXPECT_EQ(seen_dir, tmp_.path().string());
  ASSERT_EQ(seen_files.size(), 1);
  EXPECT_EQ(seen_files[0].toStdString(), task_);
  EXPECT_EQ(chosen, task_);
}

}  // namespace
}  // namespace sv
