/*
 * Tests the main window's backup and tool pages. The fixture writes three task files into a
 * temporary folder and fills the settings' backup and restore lists. Each test builds a
 * TBuMainForm from those settings, shows it and drives it by mouse clicks or direct calls. The
 * window writes choices back into the same settings object (CurrentTask, CurrentRest, RestoreList)
 * and puts questions through its Answer callback, which the tests replace so they can record the
 * text and choose the reply. Later tests cover resizing, deleting files under a run's lock, volume
 * mounts and the two start dialogs.
 */
#include "main/windows/main_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QPushButton>
#include <QStatusBar>
#include <QStackedWidget>
#include <QTest>

#include <filesystem>

#include "foundation/ini_file.h"
#include "main/windows/backup_task_panel.h"
#include "main/windows/start_dialogs.h"
#include "main/windows/tool_task_panel.h"
#include "tests/main/windows/window_test_settings.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

using Keys = std::vector<std::tuple<std::string, std::string, std::string>>;

class MainWindowTest : public ::testing::Test {
 protected:
  // Writes an ini file under tmp_/Tasks with each (section, key, value) triple and returns its
  // full path. The folder is created first because the writer is given a path inside it. Close
  // runs before returning so the window never reads a half-written task.
  std::string Task(const std::string& name, const Keys& keys) {
    const std::string file = tmp_ / ("Tasks/" + name);
    std::filesystem::create_directories(tmp_.path() / "Tasks");
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
    for (const auto& [section, key, value] : keys) ini.WriteString(section, key, value);
    ini.Close();
    return file;
  }

  void SetUp() override {
    test::UseTestFolders(settings_, tmp_);
    // The Note shows how a description is stored: a part between # marks keeps its comma, and
    // other commas split lines. So the description expected after clicking Documents is "Tax,
    // 2020\nletters".
    docs_ = Task("Documents.buj", {{"Global", "Destination", tmp_ / "backup"},
                                   {"Global", "Note", "#Tax, 2020#,letters"},
                                   {"Global", "LastBackup", "2020-02-03 04:05:06"}});
    // With these keys the destination is shown as photos/SV-Zip-%date%.zip, which both the first
    // test and the start-dialog test expect.
    photos_ = Task("Photos 2024.buj", {{"Global", "Destination", tmp_ / "photos"},
                                       {"Global", "DestMode", "4"},
                                       {"Global", "Compress", "1"}});
    // Mode 3 with TimeCount 1 is described on the tool page as "All files older than 1
    // day\noverwrite no files".
    restore_ = Task("Documents.rsj", {{"Restore", "Source", tmp_ / "backup"}, {"Restore", "Mode", "3"},
                                      {"Restore", "TimeCount", "1"}});
    // Row 0 is a comment line, so the task rows are 1 (Documents) and 2 (Photos). Because
    // CurrentTask is photos_, row 2 is the one selected at start. Gone.rsj has no file behind it,
    // which the tool-page test relies on.
    settings_.BackupList = {{"==> Daily", true}, {"Documents.buj", false}, {"Photos 2024.buj", false}};
    settings_.RestoreList = {{"Documents.rsj", false}, {"Gone.rsj", false}};
    settings_.CurrentTask = photos_;
  }

  // Clicks row `row` of a list as the user does.
  static void Click(QListWidget* box, int row) {
    // Item rectangles are in viewport coordinates, so the click goes to the viewport. It passes
    // through the normal mouse handling, and the selection signals fire as they would for a user.
    const QRect r = box->visualItemRect(box->item(row));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, r.center());
  }

  test::TempDir tmp_;
  TProgramSettings settings_;
  std::string docs_, photos_, restore_;
};

TEST_F(MainWindowTest, SelectionDescribesTheTaskFromItsFile) {
  TBuMainForm form(settings_);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.lbMyBackups->count(), 3);
  // Row 2 is selected because the fixture set CurrentTask to the Photos task.
  EXPECT_EQ(form.lbMyBackups->currentRow(), 2);
  EXPECT_EQ(form.backupPanel->laBackupName->text(), "Photos 2024");
  EXPECT_EQ(form.backupPanel->edBuDest->text().toStdString(), tmp_ / "photos/SV-Zip-%date%.zip");

  Click(form.lbMyBackups, 1);
  // Selecting a row writes that row's task path back into the settings object the window was built
  // from.
  EXPECT_EQ(settings_.CurrentTask, docs_);
  EXPECT_EQ(form.backupPanel->laBackupName->text(), "Documents");
  EXPECT_EQ(form.backupPanel->meBackupDesc->toPlainText(), "Tax, 2020\nletters");
  EXPECT_EQ(form.backupPanel->laLastBuTime->text(), "Last backed up: 2020-02-03 04:05:06");
  // The destination state comes from a worker thread.
  QTRY_VERIFY_WITH_TIMEOUT(form.backupPanel->State() >= 0, 20000);
  EXPECT_FALSE(form.backupPanel->StateText().isEmpty());

  // A comment line describes nothing.
  Click(form.lbMyBackups, 0);
  EXPECT_EQ(form.backupPanel->laBackupName->text(), "");
  EXPECT_EQ(form.backupPanel->edBuDest->text(), "");

  // A task file edited meanwhile is read again when it is described.
  {
    // The inner block ends the writer before the click, so the window finds the finished file when
    // it describes the task again.
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(docs_, false);
    ini.WriteString("Global", "Note", "changed");
  }
  Click(form.lbMyBackups, 1);
  EXPECT_EQ(form.backupPanel->meBackupDesc->toPlainText(), "changed");
}

TEST_F(MainWindowTest, ToolPageDescribesAndDropsMissingRestoreTasks) {
  TBuMainForm form(settings_);
  std::vector<QString> messages;
  // Returning true confirms every question; the vector keeps each text so the test can count the
  // messages.
  form.Answer = [&messages](const QString& text) {
    messages.push_back(text);
    return true;
  };
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.ShowToolsPage(0);
  // Page index 1 of pcMain is the tools page; index 0 is the backup page.
  EXPECT_EQ(form.pcMain->currentIndex(), 1);
  ASSERT_EQ(form.lbTools[0]->count(), 2);
  EXPECT_EQ(form.toolPanels[0]->edTask->text(), "Documents");
  EXPECT_EQ(form.toolPanels[0]->laInfo->text(), "All files older than 1 day\noverwrite no files");
  EXPECT_EQ(settings_.CurrentRest, restore_);

  Click(form.lbTools[0], 1);  // its file is not there
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains("Gone.rsj")) << messages[0].toStdString();
  // Clicking the row whose file is missing reports it once and removes the row from the list.
  EXPECT_EQ(form.lbTools[0]->count(), 1);
  // Copies the window's lists back into settings_, so the dropped entry is missing from
  // RestoreList as well.
  form.StoreLists();
  EXPECT_EQ(settings_.RestoreList.size(), 1u);
}

TEST_F(MainWindowTest, ListsWidenWithTheWindow) {
  TBuMainForm form(settings_);
  form.resize(900, 600);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const int narrow = form.lbMyBackups->width();
  form.resize(1500, 600);
  // Waits until the resize has actually reached the window; processEvents then lets the layouts
  // spread out the new width.
  QTRY_VERIFY(form.width() == 1500);
  QApplication::processEvents();
  // Most of the new room goes to the list; the description gets the rest.
  EXPECT_GE(form.lbMyBackups->width() - narrow, 300) << narrow << " -> " << form.lbMyBackups->width();
  // The description panel must still be wider than 40 average characters of the window's font.
  EXPECT_GT(form.backupPanel->width(), form.fontMetrics().averageCharWidth() * 40);
}

TEST_F(MainWindowTest, DeletingTaskFilesKeepsScheduledTasksAndStopsWhileARunHoldsTheLock) {
  // A schedule entry that points at photos_ makes the window refuse to delete that file.
  settings_.AutoTasks[4] = TAutoTask(photos_);
  settings_.AutoTasks[4].TaskPath = photos_;
  settings_.AutoTasks[4].BuProcess = asByRequest;
  const std::string other = tmp_ / "elsewhere/notes.txt";
  test::WriteFile(other, "x");
  TBuMainForm form(settings_);
  std::vector<QString> asked;
  bool answer = true;
  form.Answer = [&asked, &answer](const QString& text) {
    asked.push_back(text);
    return answer;
  };
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Click(form.lbMyBackups, 1);
  ASSERT_EQ(settings_.CurrentTask, docs_);

  // A run holds the lock file in the settings folder: nothing at all.
  test::WriteFile(tmp_ / "settings/SvMain.lock", "Documents");
  // Even though Answer would say yes, the lock stops the whole call after one notice, and not even
  // the file outside Tasks is removed.
  EXPECT_TRUE(form.DeleteTaskFiles({docs_, other, restore_}).empty());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].contains("A backup is currently running")) << asked[0].toStdString();
  EXPECT_TRUE(std::filesystem::exists(docs_));
  std::filesystem::remove(tmp_ / "settings/SvMain.lock");

  // "No" keeps a file; the scheduled task is refused; the rest go.
  asked.clear();
  answer = false;
  EXPECT_TRUE(form.DeleteTaskFiles({restore_}).empty());
  EXPECT_TRUE(std::filesystem::exists(restore_));
  asked.clear();
  answer = true;
  // The result lists only the removed paths, in the order they were given. The scheduled task is
  // refused first, then the open task and the outside file are each confirmed.
  const std::vector<std::string> deleted = form.DeleteTaskFiles({photos_, docs_, other});
  EXPECT_EQ(deleted, (std::vector<std::string>{docs_, other}));
  EXPECT_TRUE(std::filesystem::exists(photos_));
  EXPECT_FALSE(std::filesystem::exists(docs_));
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_TRUE(asked[0].contains("associated time schedules")) << asked[0].toStdString();
  EXPECT_TRUE(asked[1].startsWith("Delete currently opened Backup task")) << asked[1].toStdString();
  EXPECT_TRUE(asked[2].startsWith("Delete File")) << asked[2].toStdString();
  // The deleted task left its list; the one shown now is described.
  EXPECT_EQ(form.lbMyBackups->count(), 2);
  EXPECT_EQ(form.List(TTaskKind::Backup).IndexOfFile(docs_), -1);
  EXPECT_EQ(form.backupPanel->laBackupName->text(), "Photos 2024");
}

// Mounts a small RAM file system for its life, where the test may (root).
class ScopedTmpfs {
 public:
  // Mounting needs privileges. The volume counts as mounted only when the mount command exits with
  // 0, and the test skips otherwise.
  explicit ScopedTmpfs(const std::string& dir) : dir_(dir) {
    std::filesystem::create_directories(dir);
    int rc = -1;
    test::CommandOutput("mount -t tmpfs -o size=1m savrin-test " + test::ShellQuote(dir) + " 2>&1", &rc);
    mounted_ = rc == 0;
  }
  ~ScopedTmpfs() { Unmount(); }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
  bool Mounted() const { return mounted_; }
  // Clearing mounted_ keeps the destructor from unmounting a second time after an explicit
  // Unmount.
  void Unmount() {
    if (mounted_) test::CommandOutput("umount " + test::ShellQuote(dir_) + " 2>&1");
    mounted_ = false;
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

TEST_F(MainWindowTest, VolumesComingAndGoingAreNoticed) {
  TBuMainForm form(settings_);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const std::string point = tmp_ / "USB Stick";
  ScopedTmpfs volume(point);
  if (!volume.Mounted()) GTEST_SKIP() << "mounting is not permitted here";
  // Other mounts of the machine may come and go meanwhile: the message
  // names every mount point that changed.
  const QString added = "Volume added: " + QString::fromStdString(point);
  QTRY_VERIFY_WITH_TIMEOUT(form.statusBar()->currentMessage().contains(added), 20000);
  volume.Unmount();
  const QString removed = "Volume removed: " + QString::fromStdString(point);
  QTRY_VERIFY_WITH_TIMEOUT(form.statusBar()->currentMessage().contains(removed), 20000);
}

TEST_F(MainWindowTest, StartDialogShowsTheTask) {
  TStartDialog dialog;
  ASSERT_TRUE(dialog.Prepare("Savrin 6.0", photos_, &settings_.AutoTasks, ""));
  EXPECT_EQ(dialog.windowTitle(), "Savrin 6.0");
  EXPECT_EQ(dialog.laFeatures->text(), "Compress files");
  EXPECT_EQ(dialog.edDest->text().toStdString(), tmp_ / "photos/SV-Zip-%date%.zip");
  EXPECT_TRUE(dialog.meNote->isHidden());
  EXPECT_TRUE(dialog.StartBtn->isDefault());
  // A zero-delay shot runs only after exec's event loop has started, so the click reaches the
  // dialog while it is shown modally.
  QTimer::singleShot(0, &dialog, [&dialog] { dialog.PanelBtn->click(); });
  EXPECT_EQ(dialog.exec(), kStartPanel);
}

TEST_F(MainWindowTest, StartNowDialogNearTheTopLeftCornerStaysInside) {
  TStartImmDialog dialog;
  // Asked for at (5,5), the dialog is moved so it stays at least 10 pixels inside the screen's
  // available area.
  dialog.Prepare(QPoint(5, 5), "Documents");
  EXPECT_EQ(dialog.windowTitle(), "Backup task: Documents");
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_GE(dialog.x(), area.left() + 10);
  EXPECT_GE(dialog.y(), area.top() + 10);
}

}  // namespace
}  // namespace sv
