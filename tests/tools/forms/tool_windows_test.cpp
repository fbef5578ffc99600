// The tool windows on Qt's offscreen platform: a task made in a window is
// saved and loaded back into a fresh window unchanged; closing after a load
// brings back what was there before; verify, restore and clean-up started
// from their windows run in a worker thread on backups made by our own run;
// the confirmation list acts only on what stays ticked; the external
// programs dialog.
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "foundation/date_time.h"
#include "foundation/file_times.h"
#include "foundation/long_path_files.h"
#include "tests/backup/run/run_test_support.h"
#include "tools/cleanup_dialog.h"
#include "tools/forms/cleanup_window.h"
#include "tools/forms/confirm_files_dialog.h"
#include "tools/forms/external_viewer_dialog.h"
#include "tools/forms/restore_window.h"
#include "tools/forms/tool_run_panel.h"
#include "tools/forms/verify_window.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;
using Set = std::set<std::string>;

// Collects the paths of all regular files below root, relative to it and recursing into folders. A
// missing root gives an empty set instead of letting the iterator throw.
Set FilesBelow(const fs::path& root) {
  Set out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
  return out;
}

void SetYear(const fs::path& p, int year) {
  // Local midnight of 1 March, turned into UTC seconds, plus twelve hours is local noon, which
  // keeps the date on 1 March whatever the zone's offset.
  const int64_t t = DateTimeToUnixTime(LocalToUtc(EncodeDate(year, 3, 1))) + 12 * 3600;
  // The time is turned back into a local file time before XlSetFileTime writes it.
  XlSetFileTime(p.string(), FileTimeToLocalFileTime(UnixTimeToFileTime(t)), false);
}

// Unticks in the confirmation window every file row whose name is in
// `drop` (through the widgets, as a user clicks), then answers Yes.
bool PruneAndConfirm(QWidget* parent, const TConfirmRequest& request, TFileTransferList& list,
                     const Set& drop) {
  // The dialog builds its folder tree and file rows from request and list.
  TConfirmFilesDialog dialog(parent, request, list, std::string());
  QTreeWidget* tree = dialog.Folders();
  std::vector<QTreeWidgetItem*> folders;
  // All folder items are gathered first; the loop below then selects each in turn.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) folders.push_back(*it);
  // A list without folder nodes, as in directory mode, shows its rows under node -1 instead.
  if (folders.empty()) dialog.ShowFolder(-1);
  // Runs at least one pass, so the flat list of node -1 is walked too.
  for (size_t f = 0; f < std::max<size_t>(folders.size(), 1); ++f) {
    if (!folders.empty()) tree->setCurrentItem(folders[f]);
    // Files is fetched again after each selection because it shows the rows of the current folder.
    QTreeWidget* files = dialog.Files();
    for (int i = 0; i < files->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = files->topLevelItem(i);
      // Only the last part of the path in the row's first column is compared with drop.
      const std::string name = fs::path(row->text(0).toStdString()).filename().string();
      if (drop.count(name)) row->setCheckState(0, Qt::Unchecked);
    }
  }
  dialog.YesButton()->click();
  // True only when Yes closed the dialog as accepted.
  return dialog.result() == QDialog::Accepted;
}

// The window restores into `folder`, answering every message with yes.
void RestoreInto(TRestoreWindow& w, const std::string& folder) {
  w.SelectRadio()->setChecked(true);
  w.DestCombo()->setEditText(QString::fromStdString(folder));
  w.RunPanel()->MessageHook = [](const std::string&) { return true; };
}

class ToolWindowTest : public test::BackupRunFixture {
 protected:
  // Adds a file whose name has umlauts and blanks to the source tree, then gives every source file
  // the mode 0600.
  ToolWindowTest() {
    WriteSourceTree();
    WriteFile(fs::path(src_) / "Grüße und Spaß.txt", "umlauts and spaces");
    for (const auto& e : fs::recursive_directory_iterator(src_))
      if (e.is_regular_file()) chmod(e.path().c_str(), 0600);
    restored_ = tmp_ / "restored";
    // The path has no extension; each test adds .vfj, .rsj or .cuj to it.
    task_file_ = tmp_ / "tasks/window-task";
  }

  void Backup() {
    // Writes a plain task over src_ and runs it headless. Any non-zero result stops the test and
    // prints the log.
    WritePlainTask({src_}, nullptr);
    THeadlessRunInterface ui;
    ASSERT_EQ(RunTask(ui), 0) << Log();
  }

  // A MessageHook that answers yes to every message.
  static bool AnswerYes(const std::string&) { return true; }

  std::string restored_, task_file_;
};

TEST_F(ToolWindowTest, VerifyTaskRoundTripsThroughTheWindow) {
  TVerifyDialog core;
  TVerifyWindow w(core);
  w.SourceCombo()->setEditText("/backups/Docs.zip");
  w.ModeRadio(2)->setChecked(true);
  w.DestCombo()->setEditText("/home/me/compare here");
  w.SelectRadio()->setChecked(true);
  // The age mode 7, the count 5 and the date come back unchanged through AgeMode, Count and Date.
  w.Age()->SetValues(7, 5, EncodeDate(2021, 2, 3));
  w.UnCompressBox()->setChecked(false);
  w.Filter().Mode->setCurrentIndex(fmExclude);
  w.Filter().Text->setText("*.tmp|*.bak");
  ASSERT_TRUE(w.SaveTaskFile(task_file_ + ".vfj")) << core.LastError;
  // After the save nothing is unsaved, so Save is disabled.
  EXPECT_FALSE(w.SaveButton()->isEnabled());

  TVerifyDialog core2;
  TVerifyWindow w2(core2);
  ASSERT_TRUE(w2.LoadTaskFile(task_file_ + ".vfj"));
  EXPECT_EQ(w2.SourceCombo()->currentText(), "/backups/Docs.zip");
  EXPECT_TRUE(w2.ModeRadio(2)->isChecked());
  EXPECT_EQ(w2.DestCombo()->currentText(), "/home/me/compare here");
  EXPECT_EQ(w2.Age()->AgeMode(), 7);
  EXPECT_EQ(w2.Age()->Count(), 5);
  EXPECT_EQ(w2.Age()->Date(), EncodeDate(2021, 2, 3));
  EXPECT_FALSE(w2.UnCompressBox()->isChecked());
  EXPECT_EQ(w2.Filter().Mode->currentIndex(), fmExclude);
  EXPECT_EQ(w2.Filter().Text->text(), "*.tmp|*.bak");
  // The title shows the task file's name, without its extension, in brackets.
  EXPECT_NE(w2.windowTitle().toStdString().find("[window-task]"), std::string::npos);
}

TEST_F(ToolWindowTest, RestoreTaskRoundTripsThroughTheWindow) {
  TRestoreDialog core;
  TRestoreWindow w(core);
  w.SourceCombo()->setEditText(QString::fromStdString(dest_));
  w.SelectRadio()->setChecked(true);
  w.DestCombo()->setEditText(QString::fromStdString(restored_));
  w.OverwriteRadio(roOlder)->setChecked(true);
  w.ToleranceSpin()->setValue(7);
  w.Box("Gz")->setChecked(true);
  w.Box("Zip")->setChecked(false);
  w.Box("EmptyDirs")->setChecked(true);
  w.Box("SyncMode")->setChecked(true);
  w.Age()->SetValues(2, 0, EncodeDate(2020, 5, 6));
  ASSERT_TRUE(w.SaveTaskFile(task_file_ + ".rsj")) << core.LastError;

  TRestoreDialog core2;
  TRestoreWindow w2(core2);
  ASSERT_TRUE(w2.LoadTaskFile(task_file_ + ".rsj"));
  EXPECT_EQ(w2.DestCombo()->currentText().toStdString(), restored_);
  EXPECT_TRUE(w2.SelectRadio()->isChecked());
  EXPECT_TRUE(w2.OverwriteRadio(roOlder)->isChecked());
  EXPECT_EQ(w2.ToleranceSpin()->value(), 7);
  EXPECT_TRUE(w2.Box("Gz")->isChecked());
  EXPECT_FALSE(w2.Box("Zip")->isChecked());
  EXPECT_TRUE(w2.Box("EmptyDirs")->isChecked());
  EXPECT_TRUE(w2.Box("SyncMode")->isChecked());
  EXPECT_EQ(w2.Age()->AgeMode(), 2);
  // The save and load keep the destination, the overwrite choice, the tolerance, the four boxes
  // and the age.
  EXPECT_EQ(w2.Age()->Date(), EncodeDate(2020, 5, 6));

  // Closing brings back what the window showed before the load, without
  // the task's own options.
  w2.close();
  // Closing unloads the task, so LoadedTask is false again.
  EXPECT_FALSE(core2.LoadedTask);
  EXPECT_FALSE(w2.Box("SyncMode")->isChecked());
  EXPECT_FALSE(w2.Box("EmptyDirs")->isChecked());
  EXPECT_NE(w2.DestCombo()->currentText().toStdString(), restored_);
}

TEST_F(ToolWindowTest, CleanupTaskRoundTripsThroughTheWindow) {
  TCleanupDialog core;
  TCleanupWindow w(core);
  w.DirCombo()->setEditText(QString::fromStdString(dest_));
  // Age index 1 with unit index 2 is stored in the task as AgeMode 3, as core2 shows after the
  // load.
  w.AgeCombo()->setCurrentIndex(1);
  w.UnitCombo()->setCurrentIndex(2);  // months
  w.CountSpin()->setValue(6);
  w.TypesCombo()->setCurrentIndex(2);
  w.TypesEdit()->setText("tmp,bak");
  w.RetainEmptyBox()->setChecked(true);
  w.ConsiderEncBox()->setChecked(false);
  w.SyncCombo()->setCurrentIndex(sySelect);
  w.SyncDirCombo()->setEditText("/data/Docs");
  ASSERT_TRUE(w.SaveTaskFile(task_file_ + ".cuj")) << core.LastError;

  TCleanupDialog core2;
  TCleanupWindow w2(core2);
  ASSERT_TRUE(w2.LoadTaskFile(task_file_ + ".cuj"));
  EXPECT_EQ(w2.DirCombo()->currentText().toStdString(), dest_);
  EXPECT_EQ(core2.Task.AgeMode, 3);
  EXPECT_EQ(w2.AgeCombo()->currentIndex(), 1);
  EXPECT_EQ(w2.UnitCombo()->currentIndex(), 2);
  EXPECT_EQ(w2.CountSpin()->value(), 6);
  EXPECT_EQ(w2.TypesCombo()->currentIndex(), 2);
  EXPECT_EQ(w2.TypesEdit()->text(), "tmp,bak");
  EXPECT_TRUE(w2.RetainEmptyBox()->isChecked());
  // Retaining empty folders retains the empty root too.
  EXPECT_TRUE(w2.RetainRootBox()->isChecked());
  EXPECT_FALSE(w2.ConsiderEncBox()->isChecked());
  EXPECT_EQ(w2.SyncCombo()->currentIndex(), sySelect);
  EXPECT_EQ(w2.SyncDirCombo()->currentText(), "/data/Docs");
}

TEST_F(ToolWindowTest, VerifyFromTheWindowFindsAChangedByte) {
  Backup();
  TVerifyDialog core;
  // VerifyNew sets the verify up from the task the fixture's backup ran.
  core.VerifyNew(task_);
  TVerifyWindow w(core);
  w.RunPanel()->MessageHook = AnswerYes;
  w.StartRun();
  EXPECT_EQ(w.RunPanel()->LastExitState(), 0) << w.RunPanel()->Messages().toStdString();
  // The controls are enabled again once the run is over.
  EXPECT_TRUE(w.Controls()->isEnabled());

  const fs::path stored = fs::path(dest_) / "Docs/sub/b.txt";
  std::string bytes = ReadFile(stored);
  // Flips the lowest bit of the third byte of the stored copy under dest_, so verifying must now
  // report a difference, seen as exit state 4.
  bytes[2] ^= 1;
  WriteFile(stored, bytes);
  w.StartRun();
  EXPECT_EQ(w.RunPanel()->LastExitState(), 4) << w.RunPanel()->Messages().toStdString();
}

TEST_F(ToolWindowTest, RestoreFromTheWindowWritesOnlyWhatStaysTicked) {
  Backup();
  TRestoreDialog core;
  // RestoreDir sets the restore up from the fixture's task.
  core.RestoreDir(task_);
  TRestoreWindow w(core);
  RestoreInto(w, restored_);
  // roAll overwrites every file, so only the ticks decide what is written.
  w.OverwriteRadio(roAll)->setChecked(true);
  w.RunPanel()->ConfirmHook = [&](const TConfirmRequest& r, TFileTransferList& list) {
    // The confirm hook unticks b.txt through the dialog's widgets, then answers Yes.
    return PruneAndConfirm(&w, r, list, {"b.txt"});
  };
  w.StartRun();
  EXPECT_EQ(w.RunPanel()->LastExitState(), 0) << w.RunPanel()->Messages().toStdString();
  // Folder layouts may differ below restored_, so only the file names are compared.
  const Set got = FilesBelow(restored_);
  Set names;
  for (const std::string& f : got) names.insert(fs::path(f).filename().string());
  EXPECT_EQ(names, (Set{"a.txt", "c.dat", "Grüße und Spaß.txt"}));
  for (const std::string& f : got) {
    if (fs::path(f).filename() == "a.txt") {
      EXPECT_EQ(ReadFile(fs::path(restored_) / f), "alpha");
    }
  }
}

TEST_F(ToolWindowTest, NoInTheConfirmationListWritesNothing) {
  Backup();
  TRestoreDialog core;
  core.RestoreDir(task_);
  TRestoreWindow w(core);
  RestoreInto(w, restored_);
  // Answering No stops the run before it writes: restored_ stays empty and the exit state is not
  // 0.
  w.RunPanel()->ConfirmHook = [](const TConfirmRequest&, TFileTransferList&) { return false; };
  w.StartRun();
  EXPECT_TRUE(FilesBelow(restored_).empty());
  EXPECT_NE(w.RunPanel()->LastExitState(), 0);
}

TEST_F(ToolWindowTest, CancelDuringTheRunStopsIt) {
  Backup();
  TRestoreDialog core;
  core.RestoreDir(task_);
  TRestoreWindow w(core);
  RestoreInto(w, restored_);
  // The user presses Cancel while the list is shown and then answers Yes:
  // the run must still stop before writing.
  w.RunPanel()->ConfirmHook = [&](const TConfirmRequest&, TFileTransferList&) {
    // CancelRun is called inside the hook, before its Yes is returned.
    w.RunPanel()->CancelRun();
    return true;
  };
  w.StartRun();
  // The cancelled run ends in exit state 5 and has written nothing.
  EXPECT_EQ(w.RunPanel()->LastExitState(), 5) << w.RunPanel()->Messages().toStdString();
  EXPECT_TRUE(FilesBelow(restored_).empty());
}

TEST_F(ToolWindowTest, CleanupFromTheWindowDeletesOnlyWhatStaysTicked) {
  Backup();
  const fs::path docs = fs::path(dest_) / "Docs";
  // Three stored files get 1 March 2019 as their time, while the umlaut file keeps the time it got
  // in the backup.
  SetYear(docs / "a.txt", 2019);
  SetYear(docs / "sub/b.txt", 2019);
  SetYear(docs / "sub/deep/c.dat", 2019);
  TCleanupDialog core;
  core.CleanupDir(task_);
  TCleanupWindow w(core);
  w.DirCombo()->setEditText(QString::fromStdString(dest_));
  w.AgeCombo()->setCurrentIndex(1);
  w.UnitCombo()->setCurrentIndex(3);  // older than N years
  // With three years as the limit, only the three files dated 2019 are old enough.
  w.CountSpin()->setValue(3);
  w.RunPanel()->MessageHook = AnswerYes;
  w.RunPanel()->ConfirmHook = [&](const TConfirmRequest& r, TFileTransferList& list) {
    // b.txt is unticked, so of the three old files it alone remains.
    return PruneAndConfirm(&w, r, list, {"b.txt"});
  };
  w.StartRun();
  EXPECT_EQ(w.RunPanel()->LastExitState(), 0) << w.RunPanel()->Messages().toStdString();
  const Set left = FilesBelow(docs);
  // The run's messages are added to the failure output.
  EXPECT_TRUE(left.count("sub/b.txt")) << w.RunPanel()->Messages().toStdString();
  EXPECT_FALSE(left.count("a.txt"));
  EXPECT_FALSE(left.count("sub/deep/c.dat"));
  // The file of 2026 (the umlaut one, written today) is too young.
  EXPECT_TRUE(left.count("Grüße und Spaß.txt"));
}

// Seven entries, all added ticked: 0 the root, 1 the folder "./", 2 one.txt, 3 two.txt, 4 the
// folder sub, 5 three.txt and 6 four.txt.
TEST(ConfirmFilesDialogTest, UntickingARowAndAFolderPrunesOnlyThose) {
  TFileTransferList list;
  list.AddAndSelectItem("/b", ftRoot, "/b", "", 0, 0);
  list.AddAndSelectItem("./", ftDir, "/b", "", 0, 0);
  list.AddAndSelectItem("one.txt", ftFile, "/b/one.txt", "", EncodeDate(2020, 1, 1), 0);
  list.AddAndSelectItem("two.txt", ftFile, "/b/two.txt", "", EncodeDate(2020, 1, 2), 0);
  list.AddAndSelectItem("./sub", ftDir, "/b/sub", "", 0, 0);
  list.AddAndSelectItem("three.txt", ftFile, "/b/sub/three.txt", "", EncodeDate(2020, 1, 3), 0);
  list.AddAndSelectItem("four.txt", ftFile, "/b/sub/four.txt", "", EncodeDate(2020, 1, 4), 0);
  TConfirmRequest request;
  request.Mode = cmCleanupFiles;
  request.Base = "/b";
  TConfirmFilesDialog dialog(nullptr, request, list, std::string());
  QTreeWidget* tree = dialog.Folders();
  ASSERT_GE(tree->topLevelItemCount(), 1);
  // The top folder's files: untick one.
  QTreeWidget* files = dialog.Files();
  // The top folder shows its two files, one.txt and two.txt.
  ASSERT_EQ(files->topLevelItemCount(), 2);
  // Row 1 is two.txt, list index 3. With one file off, the top folder becomes partly checked.
  files->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
  // The sub-folder: untick it as a whole.
  QTreeWidgetItem* sub = tree->topLevelItem(0)->child(0);
  ASSERT_NE(sub, nullptr);
  // Unticking the folder item unticks three.txt and four.txt.
  sub->setCheckState(0, Qt::Unchecked);
  // Only one.txt stays ticked, so the count text starts with "1".
  EXPECT_EQ(dialog.CountLabel()->text().left(1), "1");
  dialog.YesButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Yes writes the ticks back into list, and one.txt is the only file left selected.
  EXPECT_TRUE(list.GetSelected(2));
  EXPECT_FALSE(list.GetSelected(3));
  EXPECT_FALSE(list.GetSelected(5));
  EXPECT_FALSE(list.GetSelected(6));
}

TEST(ExternalViewerDialogTest, CompareProgramSetsItsOptionsAndCancelKeepsTheValues) {
  TExternalViewerDialog dialog;
  dialog.OptionsEdit()->setText("typed before");
  // A WinMerge path, matched without regard to case, replaces the typed options with its fixed
  // set. Any other program clears them.
  dialog.CompareProgramChosen("/opt/WinMerge/WINMERGEU");
  EXPECT_EQ(dialog.OptionsEdit()->text(), "/e /x /s /u /wl /wr");
  dialog.CompareProgramChosen("/usr/bin/meld");
  EXPECT_EQ(dialog.OptionsEdit()->text(), "");

  TExternalPrograms programs{"/usr/bin/less", "/usr/bin/diff", "-u"};
  const TExternalPrograms before = programs;
  // Execute runs the dialog modally. The zero-delay timer fires inside that loop, picks a viewer
  // and rejects.
  QTimer::singleShot(0, &dialog, [&] {
    dialog.ViewerChosen("/usr/bin/other viewer");
    dialog.reject();
  });
  EXPECT_FALSE(dialog.Execute(programs));
  // The reject leaves programs as it was, even though a viewer was chosen.
  EXPECT_EQ(programs, before);
  QTimer::singleShot(0, &dialog, [&] {
    dialog.ViewerChosen("/usr/bin/other viewer");
    dialog.accept();
  });
  // Accepting copies the chosen viewer into programs and keeps the compare program.
  EXPECT_TRUE(dialog.Execute(programs));
  EXPECT_EQ(programs.ViewProg, "/usr/bin/other viewer");
  EXPECT_EQ(programs.CompProg, "/usr/bin/diff");
}

}  // namespace
}  // namespace sv
