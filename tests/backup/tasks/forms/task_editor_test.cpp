// The task editor's window over real task files: what the widgets change
// is what the core writes, the option states follow the rule function, the
// source list adds, removes and replaces folders, the file selection
// survives the file, and scans run off the window's thread.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QUrl>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "backup/run/source_rescan.h"
#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/option_rules.h"
#include "backup/tasks/source_removal.h"
#include "backup/tasks/type_list_file.h"
#include "backup/tasks/type_moves.h"
#include "foundation/mem_ini_file.h"
#include "foundation/date_time.h"
#include "foundation/ini_file.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/support/test_support.h"
#include "ui/history_combo.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temp folder with six 100-byte files under "Source files" (in a/, b/, "c
// d/" and at the top), two destination folders, and a task file with one source entry over src_
// that backs up to dest1.
class TaskEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    src_ = tmp_ / "Source files";
    for (const char* f : {"a/one.txt", "a/two.doc", "b/three.txt", "c d/ü.txt", "top.txt", "x"})
      test::WriteFile(fs::path(src_) / f, std::string(100, 'z'));
    fs::create_directories(tmp_.path() / "dest1");
    fs::create_directories(tmp_.path() / "dest2");
    task_ = tmp_ / "task.buj";
    TBackupForm core;
    core.NewEmptyTask();
    core.Task.Destination = tmp_ / "dest1";
    auto e = std::make_unique<TExtensionList>(TBackupForm::DefaultPeriod(), sdmNormal);
    e->VPath = e->SPath = src_;
    core.AddDir(std::move(e));
    // If the task cannot be written, the assertion ends SetUp and the test body does not run.
    ASSERT_TRUE(core.WriteTaskFile(task_));
  }

  // Every key of every section of a task file.
  static std::map<std::string, std::string> Keys(const std::string& file) {
    // Keys are named "Section/Key", so two task files can be compared as single ordered maps no
    // matter in which order their sections were written.
    std::map<std::string, std::string> keys;
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    for (const std::string& s : ini.ReadSections())
      for (const std::string& k : ini.ReadSection(s)) keys[s + "/" + k] = ini.ReadString(s, k, "");
    return keys;
  }

  // TreeItem searches only the direct children of the first top-level item; it returns null when
  // the tree is empty or no child has that name.
  QTreeWidgetItem* TreeItem(TBackupFormView& view, const QString& name) {
    QTreeWidgetItem* root = view.DirTreeView->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
      if (root->child(i)->text(0) == name) return root->child(i);
    return nullptr;
  }

  test::TempDir tmp_;
  std::string src_;
  std::string task_;
  test::RecordingPrompts prompts_;
};

// Edits made through the window must produce the same keys that the core writes for the same two
// changes made directly.
TEST_F(TaskEditorTest, EditedTaskIsWhatTheCoreWrites) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  // orig.buj is copied before any edit, so the core below starts from the same file the window
  // opened.
  const std::string orig_file = tmp_ / "orig.buj";
  fs::copy_file(task_, orig_file);
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  ASSERT_EQ(view.SelectedDirBox->count(), 1);
  EXPECT_EQ(form.EditStatus, esSaved);
  // The destination typed, one sub-folder ticked.
  view.BuZiel->lineEdit()->clear();
  // Typing the text key by key goes through the edit's change handling, which is what marks the
  // task as changed.
  QTest::keyClicks(view.BuZiel->lineEdit(), QString::fromStdString(tmp_ / "dest2"));
  QTreeWidgetItem* a = TreeItem(view, "a");
  ASSERT_TRUE(a);
  // Ticking "a" makes it a listed sub-folder; afterwards the entry's list text contains " [-1]
  // [all]".
  a->setCheckState(0, Qt::Checked);
  EXPECT_EQ(form.EditStatus, esChanged);
  EXPECT_NE(view.SelectedDirBox->item(0)->text().indexOf(" [-1] [all]"), -1)
      << view.SelectedDirBox->item(0)->text().toStdString();
  QTest::mouseClick(view.btnSave, Qt::LeftButton);
  EXPECT_EQ(form.EditStatus, esSaved);
  EXPECT_TRUE(prompts_.Errors.empty());

  TBackupForm orig;
  ASSERT_TRUE(orig.ReadTaskFile(task_, true, iaNone));
  EXPECT_EQ(orig.Task.Destination, tmp_ / "dest2");
  ASSERT_EQ(orig.DirCount(), 1);
  // The saved entry lists "a" as an absolute path with a trailing slash and the flag false, and
  // IncludeDirs is off.
  EXPECT_EQ(orig.Dir(0).SubDirList.Entries(),
            (std::vector<TSubDirList::Entry>{{src_ + "/a/", false}}));
  EXPECT_FALSE(orig.Dir(0).IncludeDirs);
  // Key by key the file the core writes with the same two changes (and the
  // same count of the folder).
  TBackupForm core;
  ASSERT_TRUE(core.ReadTaskFile(orig_file, true, iaNone));
  core.Task.Destination = tmp_ / "dest2";
  core.Dir(0).SubDirList.Add(src_ + "/a/");
  TSelectionContext context;
  context.Heute = Today();
  // The scan recomputes the counts that the window stores; the cancel callback always returns
  // false, so the scan runs to the end.
  ASSERT_TRUE(ScanSourceDir(core.Dir(0), core.Task, context, [] { return false; }));
  const std::string expected = tmp_ / "expected.buj";
  ASSERT_TRUE(core.WriteTaskFile(expected));
  EXPECT_EQ(Keys(task_), Keys(expected));
  std::map<std::string, std::string> k = Keys(task_);
  EXPECT_EQ(k["Dir000/SubCount"], "1");
  // The file stores the sub-folder relative to the source as "a", although it was added as an
  // absolute path ending in a slash.
  EXPECT_EQ(k["Dir000/SubDir000"], "a");
  EXPECT_EQ(k["Global/Destination"], tmp_ / "dest2");
  EXPECT_EQ(k["Dir000/FileCount"], "4");  // the three files outside "a", and "x"
}

// Across destination modes 0 to 7, the drive ID button is visible only for 0 and 6, and it always
// matches the visibility given by OptionStates.
TEST_F(TaskEditorTest, OptionStatesFollowTheRules) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  // show is needed because isVisible is false for every widget while the window itself is hidden.
  view.show();
  ASSERT_TRUE(view.OpenTask(task_));
  const struct {
    int mode;
    bool drive_id;
  } cases[] = {{0, true}, {1, false}, {2, false}, {3, false},
               {4, false}, {5, false}, {6, true}, {7, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    form.Task.DestMode = c.mode;
    // DestMode is set on the model directly, so ShowTask must run before the widgets reflect the
    // new mode.
    view.ShowTask();
    EXPECT_EQ(view.bbDriveId->isVisible(), c.drive_id);
    EXPECT_EQ(view.bbDriveId->isVisible(), form.OptionStates().DriveIdButton.Visible);
  }
}

TEST_F(TaskEditorTest, SourceFoldersAddRemoveReplace) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  const std::string other = tmp_ / "Other";
  test::WriteFile(fs::path(other) / "f.bin", "12345");
  // AddSourceDir returns the new entry's index, here 1; that entry becomes current, is ticked, and
  // is scanned at once (f.bin gives ICount 1).
  ASSERT_EQ(view.AddSourceDir(other, false), 1);
  EXPECT_EQ(form.DirCount(), 2);
  EXPECT_EQ(view.CurrentIndex(), 1);
  EXPECT_EQ(form.Dir(1).ICount, 1);
  EXPECT_EQ(view.SelectedDirBox->item(1)->checkState(), Qt::Checked);
  // Overlapping folders are only added when the user says so.
  prompts_.Answer = false;
  // src_/a lies inside entry 0, which the question calls "entry 1"; when the answer is No the call
  // returns -1 and nothing is added.
  EXPECT_EQ(view.AddSourceDir(src_ + "/a", false), -1);
  EXPECT_EQ(form.DirCount(), 2);
  ASSERT_EQ(prompts_.Questions.size(), 1u);
  EXPECT_EQ(prompts_.Questions[0], "Overlapping directories:\r\n" + src_ +
                                      "/a\r\noverlaps existing entry 1:\r\n" + src_ +
                                      "\r\n=> Add directory anyway?");
  // A folder that is not there on a disk that is there is refused.
  EXPECT_EQ(view.AddSourceDir(tmp_ / "no such folder", false), -1);
  // A path that does not exist is refused with a "not found" error and -1.
  EXPECT_EQ(form.DirCount(), 2);
  EXPECT_EQ(prompts_.Errors.back(), "Directory \"" + (tmp_ / "no such folder") + "\" not found!");
  // A missing replacement leaves the entry as it was.
  EXPECT_FALSE(view.ReplaceSourceDir(1, tmp_ / "missing"));
  EXPECT_EQ(form.Dir(1).SPath, other);
  EXPECT_EQ(prompts_.Errors.back(), "Directory \"" + (tmp_ / "missing") + "\" not found!");
  const std::string third = tmp_ / "Third";
  test::WriteFile(fs::path(third) / "g.txt", "1");
  test::WriteFile(fs::path(third) / "h.txt", "1");
  // A successful replacement rescans, so ICount becomes 2 from g.txt and h.txt.
  EXPECT_TRUE(view.ReplaceSourceDir(1, third));
  EXPECT_EQ(form.Dir(1).SPath, third);
  EXPECT_EQ(form.Dir(1).ICount, 2);
  // Removal asks; No keeps the folder.
  view.AskRemoveDirectory = [this](const std::string&, const std::string&, bool& delete_copy) {
    delete_copy = false;
    return prompts_.Answer;
  };
  prompts_.Answer = false;
  // The answer is No, so both entries stay; the button click below runs with Yes, and the current
  // index then falls back to 0.
  view.RemoveCurrentDir();
  EXPECT_EQ(form.DirCount(), 2);
  prompts_.Answer = true;
  QTest::mouseClick(view.RemBtn, Qt::LeftButton);
  EXPECT_EQ(form.DirCount(), 1);
  EXPECT_EQ(view.CurrentIndex(), 0);
  // A folder that went away is disabled, then removed with the menu.
  ASSERT_EQ(view.AddSourceDir(other, false), 1);
  fs::remove_all(other);
  // After the folder is deleted on disk, UpdateDirAvailability marks the entry unavailable and
  // disables its list item, while the remove menu item stays enabled.
  view.UpdateDirAvailability();
  EXPECT_FALSE(form.Dir(1).IsAvailable);
  EXPECT_FALSE(view.SelectedDirBox->item(1)->flags() & Qt::ItemIsEnabled);
  EXPECT_NE(view.SelectedDirBox->item(1)->text().indexOf("(not available)"), -1);
  EXPECT_TRUE(view.pmiRemove->isEnabled());
  view.pmiRemove->trigger();
  EXPECT_EQ(form.DirCount(), 1);
  // Single files become one files-only entry of their folder.
  const std::string files = tmp_ / "Files";
  test::WriteFile(fs::path(files) / "a.txt", "1");
  test::WriteFile(fs::path(files) / "b.txt", "22");
  test::WriteFile(fs::path(files) / "c.txt", "333");
  test::WriteFile(fs::path(files) / "sub/d.txt", "4444");
  // Two of the four files in Files become one entry in sdmFiles mode with the filter
  // "a.txt|b.txt"; c.txt and sub/d.txt are not counted, so IBytes is 1 + 2 = 3.
  ASSERT_TRUE(view.AddSourceFiles({files + "/a.txt", files + "/b.txt"}));
  const int i = view.CurrentIndex();
  EXPECT_EQ(form.Dir(i).SubDirMode, sdmFiles);
  EXPECT_EQ(form.Dir(i).FFilter->Filter(), "a.txt|b.txt");
  EXPECT_EQ(form.Dir(i).ICount, 2);
  EXPECT_EQ(form.Dir(i).IBytes, 3);
}

TEST_F(TaskEditorTest, FileSelectionRoundTrip) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  view.show();
  ASSERT_TRUE(view.OpenTask(task_));
  view.pcSelection->setCurrentWidget(view.tsFiles);
  view.cbTimeSlot->setCurrentIndex(tmLastDays);
  view.reDays->setValue(7);
  // The period of the last 7 days takes effect only through btnApplyTime.
  QTest::mouseClick(view.btnApplyTime, Qt::LeftButton);
  // An invalid maximum keeps the old one; the mode is stored all the same.
  const int64_t old_max = form.Dir(0).SizeLimits.MaxSize;
  // "abc" is not a size: an error is reported and MaxSize keeps its old value, but choosing
  // szSmaller is still stored.
  view.edMax->setText("abc");
  view.rbSize[szSmaller]->setChecked(true);
  EXPECT_EQ(prompts_.Errors.back(), "Invalid size value!");
  EXPECT_EQ(form.Dir(0).SizeLimits.Mode, szSmaller);
  EXPECT_EQ(form.Dir(0).SizeLimits.MaxSize, old_max);
  view.edMax->setText("10 KiB");
  // "10 KiB" is accepted (ReadSizeEdits returns 0) and is saved as 10 × 1024 = 10240.
  EXPECT_EQ(view.ReadSizeEdits(2), 0);
  // "Only" hidden after "Not" hidden.
  view.cbAttrNot[2]->setChecked(true);
  // For one attribute, "only" and "not" exclude each other: ticking "only" clears "not". Index 2
  // is Hidden and index 3 is System, and Archive stays amIgnore.
  view.cbAttrOnly[2]->setChecked(true);
  EXPECT_FALSE(view.cbAttrNot[2]->isChecked());
  EXPECT_EQ(form.Dir(0).Attributes.Hidden, amInclude);
  view.cbAttrNot[3]->setChecked(true);
  ASSERT_TRUE(view.SaveTask());

  TBackupForm back;
  ASSERT_TRUE(back.ReadTaskFile(task_, true, iaNone));
  const TExtensionList& e = back.Dir(0);
  EXPECT_EQ(e.TmPeriod.Mode, tmLastDays);
  EXPECT_EQ(e.TmPeriod.Days, 7);
  EXPECT_EQ(e.SizeLimits.Mode, szSmaller);
  EXPECT_EQ(e.SizeLimits.MaxSize, 10240);
  EXPECT_EQ(e.Attributes.Hidden, amInclude);
  EXPECT_EQ(e.Attributes.System, amExclude);
  EXPECT_EQ(e.Attributes.Archive, amIgnore);
  // Shown again as stored.
  TBackupForm form2;
  form2.SetPrompts(&prompts_);
  TBackupFormView view2(form2);
  ASSERT_TRUE(view2.OpenTask(task_));
  EXPECT_EQ(view2.cbTimeSlot->currentIndex(), tmLastDays);
  EXPECT_EQ(view2.reDays->value(), 7);
  EXPECT_TRUE(view2.rbSize[szSmaller]->isChecked());
  EXPECT_TRUE(view2.cbAttrOnly[2]->isChecked());
  EXPECT_TRUE(view2.cbAttrNot[3]->isChecked());
  EXPECT_EQ(form2.EditStatus, esSaved);
}

TEST_F(TaskEditorTest, TypesMoveWithTheirCounts) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  TExtensionList& e = form.Dir(0);
  // A fresh scan lists every type as backed up.
  EXPECT_EQ(e.ICount, 6);
  EXPECT_EQ(view.lvInclude->topLevelItemCount(), 3);  // TXT, DOC, <none>
  for (int i = 0; i < view.lvInclude->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = view.lvInclude->topLevelItem(i);
    item->setSelected(item->text(0) == "TXT" || item->text(0) == "<none>");
  }
  QTest::mouseClick(view.AusBtn, Qt::LeftButton);
  EXPECT_EQ(e.Exclude.Count(), 2);
  EXPECT_EQ(e.ICount, 1);
  EXPECT_EQ(e.IBytes, 100);
  EXPECT_EQ(e.ECount, 5);
  EXPECT_EQ(view.lvExclude->topLevelItemCount(), 2);
  EXPECT_NE(view.SelectedDirBox->item(0)->text().indexOf("[E]"), -1);
  ASSERT_TRUE(view.SaveTask());
  TBackupForm back;
  ASSERT_TRUE(back.ReadTaskFile(task_, true, iaNone));
  EXPECT_EQ(back.Dir(0).InclMode, buExclude);
  std::vector<std::string> ex = back.Dir(0).Exclude.Names();
  std::sort(ex.begin(), ex.end());
  EXPECT_EQ(ex, (std::vector<std::string>{"<ohne>", "TXT"}));
}

TEST_F(TaskEditorTest, ScanRunsOffTheWindowThreadAndCanBeCancelled) {
  const std::string big = tmp_ / "Big";
  // 20 folders of 1000 one-byte files each give the 20000 files counted below.
  for (int d = 0; d < 20; ++d) {
    const fs::path dir = fs::path(big) / ("d" + std::to_string(d));
    fs::create_directories(dir);
    for (int f = 0; f < 1000; ++f) std::ofstream(dir / ("f" + std::to_string(f) + ".dat")) << "x";
  }
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  TExtensionList entry(TBackupForm::DefaultPeriod(), sdmNormal);
  entry.VPath = entry.SPath = big;
  entry.IsAvailable = true;

  std::atomic<bool> release{false};
  int ticks = 0;
  QTimer timer;
  // release is set only from this timer, and the hook waits for it, so ScanEntry can return only
  // if the window's event loop keeps running during the scan.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 3) release = true;  // the window's events went on meanwhile
  });
  timer.start(1);
  view.BeforeScanHook = [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  ASSERT_TRUE(view.ScanEntry(entry));
  EXPECT_GE(ticks, 3);
  // LastScanThread records the thread that did the scan, which must differ from the test's thread.
  EXPECT_NE(view.LastScanThread, std::this_thread::get_id());
  EXPECT_EQ(entry.ICount, 20000);
  EXPECT_EQ(entry.TCount, 20000);

  // Cancelled while the worker runs: the entry keeps what it had.
  release = false;
  ticks = 0;
  // All earlier timer connections are removed, so the first handler can no longer set release.
  QObject::disconnect(&timer, nullptr, nullptr, nullptr);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // On the second tick, if the progress dialog exists, its button is clicked and then the worker
    // is released; the cancelled scan returns false, and ICount stays 20000 instead of counting
    // more.dat.
    if (++ticks == 2 && view.ScanProgress()) {
      QPushButton* cancel = view.ScanProgress()->findChild<QPushButton*>();
      if (cancel) cancel->click();
      release = true;
    }
  });
  test::WriteFile(fs::path(big) / "more.dat", "y");
  EXPECT_FALSE(view.ScanEntry(entry));
  EXPECT_EQ(entry.ICount, 20000);
  timer.stop();
}

TEST_F(TaskEditorTest, ClosingAChangedTaskAsksAndAFailedSaveStays) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  view.show();
  ASSERT_TRUE(view.OpenTask(task_));
  int asked = 0;
  view.AskSaveQuestion = [&](const std::string&) {
    ++asked;
    return 6;  // Yes
  };
  view.BuZiel->setCurrentText(QString::fromStdString(tmp_ / "dest2"));
  ASSERT_EQ(form.EditStatus, esChanged);
  // The file cannot be written: the window stays, the change is kept.
  test::WriteFile(tmp_.path() / "blocked", "x");
  form.ActTaskName = tmp_ / "blocked/task.buj";
  EXPECT_FALSE(view.close());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(view.isVisible());
  EXPECT_EQ(form.EditStatus, esChanged);
  EXPECT_FALSE(prompts_.Errors.empty());
  // Written where it can be: the window closes.
  form.ActTaskName = task_;
  // The close asks again, so the question count reaches 2; this time the save works and the window
  // closes.
  EXPECT_TRUE(view.close());
  EXPECT_EQ(asked, 2);
  TBackupForm back;
  ASSERT_TRUE(back.ReadTaskFile(task_, true, iaNone));
  EXPECT_EQ(back.Task.Destination, tmp_ / "dest2");
}

TEST_F(TaskEditorTest, NamedTypeListsAndTheirFiles) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  TExtensionList& e = form.Dir(0);
  // Moving type index 0 to the exclude list gives the one left-out type that both new lists copy.
  ASSERT_EQ(MoveTypes(e, false, {0}), 0);  // one type left out
  const std::string left_out = e.Exclude.Strings(0);
  ASSERT_TRUE(view.NewTypeList("Office"));
  ASSERT_TRUE(view.NewTypeList("Second"));
  EXPECT_EQ(view.FilterListe->count(), 2);
  // The lists are built from exclusions, so the filter text reads "all except these file types".
  EXPECT_EQ(view.FilterTyp->text().toStdString(), "all except these file types");
  ASSERT_EQ(view.TypenListe->count(), 1);
  EXPECT_EQ(view.TypenListe->item(0)->text().toStdString(), left_out);
  // Exchanged as a ".but" file and read back under the same name.
  view.FilterListe->setCurrentIndex(0);
  const std::string but = tmp_ / "office list.but";
  // The ".but" file keeps the list name "Office"; loading it back clashes with that name, and the
  // answer No makes the load return false with still two lists.
  ASSERT_TRUE(view.SaveTypeListFile(but));
  EXPECT_EQ(ReadTypeListFile(but).Name, "Office");
  prompts_.Answer = false;  // the name exists: No changes nothing
  EXPECT_FALSE(view.LoadTypeListFile(but));
  EXPECT_EQ(view.State().TypeLists.size(), 2u);
  // Applying a list switches the folder's name filter off.
  e.FFilter->SetFilter("*.txt");
  e.FFilter->SetMode(fmInclude);
  e.Exclude.Clear();
  // Applying the list turns the folder's name filter off, replaces Exclude with the list's names,
  // and marks the task changed.
  view.ApplyTypeList();
  EXPECT_EQ(e.FFilter->Mode(), fmOff);
  EXPECT_EQ(e.Exclude.Names(), std::vector<std::string>{left_out});
  EXPECT_EQ(form.EditStatus, esChanged);
  // Deleting the first list leaves none chosen.
  prompts_.Answer = true;
  view.FilterListe->setCurrentIndex(0);
  // After the first list is removed with Yes, one list remains, nothing is chosen (index -1) and
  // the type list is empty.
  view.RemoveTypeList();
  EXPECT_EQ(view.State().TypeLists.size(), 1u);
  EXPECT_EQ(view.FilterListe->currentIndex(), -1);
  EXPECT_EQ(view.TypenListe->count(), 0);
  // The lists and the window's state go to the settings file and come back.
  TMemIniFile ini("");
  view.SaveToIni(ini);
  EXPECT_EQ(ini.ReadInteger("Backup", "FilterCount", 0), 1);
  EXPECT_EQ(ini.ReadString("Filter0", "Name", ""), "Second");
  TBackupForm form2;
  form2.SetPrompts(&prompts_);
  TBackupFormView view2(form2);
  view2.LoadFromIni(ini);
  ASSERT_EQ(view2.FilterListe->count(), 1);
  EXPECT_EQ(view2.FilterListe->currentIndex(), 0);
  EXPECT_EQ(view2.TypenListe->count(), 1);
}

TEST_F(TaskEditorTest, PanelProportionsComeBack) {
  TMemIniFile ini("");
  // AutoWidth 250 read by ReadPerMille puts the right panel at about 25 % of the width, within 3
  // points.
  ini.WriteString("MainWindow", "AutoWidth", "250\xE2\x80\xB0");
  ini.WriteString("MainWindow", "SelectionsHeight", "900\xE2\x80\xB0");  // beyond its bounds
  ini.WriteInteger("MainWindow", "Width", 1200);
  ini.WriteInteger("MainWindow", "Height", 1100);
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  view.LoadFromIni(ini);
  view.show();
  // Events are processed so the layout is applied before any widths or heights are read.
  QCoreApplication::processEvents();
  const double tools = double(view.paRight->width()) /
                       (view.paRight->width() + view.pcMain->width());
  EXPECT_NEAR(tools, 0.25, 0.03);
  const double selections = double(view.pnSelections->height()) / view.splitMain->height();
  EXPECT_NEAR(selections, 0.6, 0.05);  // the design proportion
  TMemIniFile out("");
  view.SaveToIni(out);
  // The proportion written back is within 30 of the 250 that was loaded.
  EXPECT_NEAR(ReadPerMille(out.ReadString("MainWindow", "AutoWidth", "")), 250, 30);
}

TEST_F(TaskEditorTest, TypeColumnsSortByTheirNumbers) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  // big.bin adds a fourth type, BIN, whose 5000 bytes exceed TXT's 400.
  test::WriteFile(fs::path(src_) / "big.bin", std::string(5000, 'b'));
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  QTreeWidget* list = view.lvInclude;
  ASSERT_EQ(list->topLevelItemCount(), 4);
  EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "<none>");  // by type first
  // Column 2 sorts by bytes with the largest first (BIN); a second click reverses the order,
  // putting BIN last at row 3; column 1 sorts by file count, so TXT with 4 files comes first.
  emit list->header()->sectionClicked(2);
  EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "BIN");  // largest first
  emit list->header()->sectionClicked(2);
  EXPECT_EQ(list->topLevelItem(3)->text(0).toStdString(), "BIN");
  emit list->header()->sectionClicked(1);
  EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "TXT");  // most files first
}

TEST_F(TaskEditorTest, DroppedFolderAndFiles) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  view.show();
  ASSERT_TRUE(view.OpenTask(task_));
  const std::string folder = tmp_ / "Dropped folder";
  test::WriteFile(fs::path(folder) / "in.txt", "1");
  const std::string loose = tmp_ / "Loose";
  test::WriteFile(fs::path(loose) / "a.txt", "1");
  test::WriteFile(fs::path(loose) / "b.txt", "22");
  test::WriteFile(fs::path(loose) / "c.txt", "333");
  // The folder becomes a normal entry, and the two loose files become one files-only entry of
  // Loose; c.txt is left out, so ICount is 2 and with the original entry there are 3.
  view.DropUrls({QUrl::fromLocalFile(QString::fromStdString(folder)),
                 QUrl::fromLocalFile(QString::fromStdString(loose + "/a.txt")),
                 QUrl::fromLocalFile(QString::fromStdString(loose + "/b.txt"))});
  ASSERT_EQ(form.DirCount(), 3);
  std::map<std::string, const TExtensionList*> by_path;
  // Entries are looked up by SPath because their order is not checked.
  for (int i = 0; i < form.DirCount(); ++i) by_path[form.Dir(i).SPath] = &form.Dir(i);
  ASSERT_TRUE(by_path.count(folder));
  EXPECT_EQ(by_path[folder]->SubDirMode, sdmNormal);
  ASSERT_TRUE(by_path.count(loose));
  EXPECT_EQ(by_path[loose]->SubDirMode, sdmFiles);
  EXPECT_EQ(by_path[loose]->FFilter->Filter(), "a.txt|b.txt");
  EXPECT_EQ(by_path[loose]->ICount, 2);
}

TEST_F(TaskEditorTest, DestinationHistoryMenu) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  // Two destinations set in turn fill the history with two items, and dest1 is the current one.
  view.SetDestination(tmp_ / "dest2");
  view.SetDestination(tmp_ / "dest1");
  ASSERT_EQ(view.BuZiel->count(), 2);
  QMenu* menu = view.DestinationMenu();
  const QList<QAction*> a = menu->actions();
  EXPECT_FALSE(a[0]->isEnabled());  // nothing selected to cut
  // Once text is selected, the cut action (index 0) is enabled; index 5 is the action that clears
  // the list.
  view.BuZiel->lineEdit()->selectAll();
  menu = view.DestinationMenu();
  EXPECT_TRUE(a[0]->isEnabled());
  ASSERT_TRUE(a[5]->isEnabled());
  prompts_.Answer = true;
  a[5]->trigger();  // "Clear whole list"
  // With Yes, clearing keeps only the current destination, dest1, both in the box and in the task.
  ASSERT_EQ(view.BuZiel->count(), 1);
  EXPECT_EQ(view.BuZiel->itemText(0).toStdString(), tmp_ / "dest1");
  EXPECT_EQ(view.BuZiel->currentText().toStdString(), tmp_ / "dest1");
  EXPECT_EQ(form.Task.Destination, tmp_ / "dest1");
}

TEST_F(TaskEditorTest, RemovingAFolderMayDeleteItsBackedUpCopy) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  // In mode 3, PlanSourceRemoval offers the entry's backed-up copy folder, CopyDir, which is
  // filled with two files here.
  form.Task.DestMode = 3;
  const TRemovalPlan plan = PlanSourceRemoval(form, 0);
  ASSERT_TRUE(plan.OfferCopy);
  test::WriteFile(fs::path(plan.CopyDir) / "one.txt", "1");
  test::WriteFile(fs::path(plan.CopyDir) / "a/two.doc", "2");
  std::string asked_copy, info;
  bool tick = false;
  view.AskRemoveDirectory = [&](const std::string&, const std::string& copy, bool& delete_copy) {
    asked_copy = copy;
    delete_copy = tick;
    return true;
  };
  view.InfoMessage = [&](const std::string& text) { info = text; };
  // Yes without the box: the folder goes, its copy stays.
  ASSERT_EQ(view.AddSourceDir(tmp_ / "dest2", false), 1);
  view.SetCurrent(0);
  // Entry 0 (src_) is removed with the box unticked: the question names CopyDir, and the copy
  // stays.
  view.RemoveCurrentDir();
  EXPECT_EQ(asked_copy, plan.CopyDir);
  EXPECT_EQ(form.DirCount(), 1);
  EXPECT_TRUE(fs::exists(fs::path(plan.CopyDir) / "one.txt"));
  // With the box ticked the copy goes too, and nothing else.
  ASSERT_EQ(view.AddSourceDir(src_, false), 1);
  view.SetCurrent(1);
  tick = true;
  // With the box ticked, the src_ entry goes and CopyDir is deleted with its 2 files, while dest1
  // itself remains.
  view.RemoveCurrentDir();
  EXPECT_EQ(form.DirCount(), 1);
  EXPECT_FALSE(fs::exists(plan.CopyDir));
  EXPECT_TRUE(fs::exists(tmp_.path() / "dest1"));
  EXPECT_EQ(info, "Directory was deleted: \"" + plan.CopyDir + "\"\r\n2 files deleted");
  // A zip method only asks the plain question.
  ASSERT_EQ(view.AddSourceDir(src_, false), 1);
  form.Task.DestMode = 5;
  asked_copy.clear();
  prompts_.Answer = true;
  // In mode 5, AskRemoveDirectory is not called; the plain question goes through prompts_ instead.
  view.RemoveCurrentDir();
  EXPECT_TRUE(asked_copy.empty());
  EXPECT_EQ(prompts_.Questions.back(), "Remove selected directory from task?");
}

TEST_F(TaskEditorTest, F11TellsTheStateOfTheFocusedItem) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  view.show();
  ASSERT_TRUE(view.OpenTask(task_));
  std::string info;
  view.InfoMessage = [&](const std::string& text) { info = text; };
  view.SelectedDirBox->setFocus();
  // Unticking the list item clears Selected; F11 then reports on the focused widget's current
  // item.
  view.SelectedDirBox->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(form.Dir(0).Selected);
  QTest::keyClick(&view, Qt::Key_F11);
  EXPECT_EQ(info, "Backup of directory disabled");
  QTreeWidgetItem* a = TreeItem(view, "a");
  ASSERT_TRUE(a);
  a->setCheckState(0, Qt::Checked);
  view.DirTreeView->setFocus();
  view.DirTreeView->setCurrentItem(TreeItem(view, "a"));
  QTest::keyClick(&view, Qt::Key_F11);
  // With the tree focused on the ticked "a", F11 reports it as an excluded subdirectory.
  EXPECT_EQ(info, "Select subdirectories\r\nSubdirectory: a - excluded");
}

TEST_F(TaskEditorTest, PreviewListsTheSelectionOffTheWindowThread) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  // With "a" excluded, the selection covers four files at 100 bytes each, which is 400.
  TreeItem(view, "a")->setCheckState(0, Qt::Checked);
  TSelectionListing taken;
  ASSERT_TRUE(view.ListEntrySelection(false, taken));
  EXPECT_NE(view.LastScanThread, std::this_thread::get_id());
  EXPECT_EQ(taken.Files, 4);
  EXPECT_EQ(taken.Bytes, 400);
  EXPECT_EQ(taken.Lines[1].Text.substr(0, taken.Lines[1].Text.find('|')), " top.txt");
  TSelectionListing left;
  ASSERT_TRUE(view.ListEntrySelection(true, left));
  // Listing what is left out shows "a" as the single line "#a/" and counts no files.
  EXPECT_EQ(left.Files, 0);  // the tagged folder is left out as a whole
  bool has_a = false;
  for (const auto& l : left.Lines) has_a |= l.Text == "#a/";
  EXPECT_TRUE(has_a);
}

#ifdef SV_MAIN_BINARY
// What the editor saved is what a backup of the task copies.
TEST_F(TaskEditorTest, ABackupOfTheEditedTaskTakesExactlyTheSelection) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  ASSERT_TRUE(view.OpenTask(task_));
  QTreeWidgetItem* a = TreeItem(view, "a");
  ASSERT_TRUE(a);
  a->setCheckState(0, Qt::Checked);
  for (int i = 0; i < view.lvInclude->topLevelItemCount(); ++i)
    view.lvInclude->topLevelItem(i)->setSelected(view.lvInclude->topLevelItem(i)->text(0) ==
                                                 "<none>");
  QTest::mouseClick(view.AusBtn, Qt::LeftButton);
  form.Task.DestMode = 3;
  form.Task.Compress = false;
  form.Task.CompressAsZip = false;
  ASSERT_TRUE(view.SaveTask());

  int code = -1;
  // env -u removes the display variables from the child's environment, and the child gets its own
  // ini file, log folder and /force.
  const std::string out = test::CommandOutput(
      "env -u DISPLAY -u WAYLAND_DISPLAY " + test::ShellQuote(SV_MAIN_BINARY) + " " +
          test::ShellQuote("/ini:" + (tmp_ / "settings/SvMain.ini")) + " " +
          test::ShellQuote("/logdir:" + (tmp_ / "logs")) + " /force " + test::ShellQuote(task_) +
          " 2>&1",
      &code);
  EXPECT_EQ(code, 0) << out;
  std::vector<std::string> copied;
  // Only file names are collected, so the folder layout under dest1 does not matter; x, one.txt
  // and two.doc must not be among them.
  for (const auto& f : fs::recursive_directory_iterator(tmp_.path() / "dest1"))
    if (f.is_regular_file()) copied.push_back(f.path().filename().string());
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"three.txt", "top.txt", "ü.txt"}));
}
#endif

}  // namespace
}  // namespace sv
