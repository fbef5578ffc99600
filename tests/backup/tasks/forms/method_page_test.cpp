// The "Task settings" page over real task files: the method, backup mode,
// zip fields, compression and encryption set through the widgets are what
// the core reads back, and the widgets mirror the rule function's states.
#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/method_page.h"
#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/option_rules.h"
#include "tests/backup/tasks/task_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

class MethodPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"Photos 2020", "Letters"}) {
      const std::string src = tmp_ / dir;
      test::WriteFile(fs::path(src) / "ü file.txt", std::string(100, 'z'));
      sources_.push_back(src);
    }
    fs::create_directories(tmp_.path() / "dest");
    task_ = tmp_ / "task.buj";
    TBackupForm core;
    core.NewEmptyTask();
    core.Task.Destination = tmp_ / "dest";
    core.Task.DestMode = 0;
    core.Task.ZipName = "Mine-%date%";
    core.Task.UserZipName = "Mine-%date%";
    auto e = std::make_unique<TExtensionList>(TBackupForm::DefaultPeriod(), sdmNormal);
    e->VPath = e->SPath = sources_[0];
    core.AddDir(std::move(e));
    ASSERT_TRUE(core.WriteTaskFile(task_));
  }

  // Shows the view on the task in `file` with the method page current;
  // null when the task did not open or the page is missing.
  TMethodPage* ShowPage(TBackupFormView& view, const std::string& file) {
    view.show();
    if (!view.OpenTask(file)) {
      ADD_FAILURE() << "task did not open: " << file;
      return nullptr;
    }
    auto* page = view.findChild<TMethodPage*>("tsSettings");
    EXPECT_TRUE(page);
    if (page) view.pcMain->setCurrentWidget(page);
    return page;
  }


  test::TempDir tmp_;
  std::vector<std::string> sources_;
  std::string task_;
  test::RecordingPrompts prompts_;
};

// A click on the box or button itself (left of its text).
void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }

// Shown as the page's own window would have it.
bool Shown(QWidget* w, QWidget* page) { return w->isVisibleTo(page); }

TEST_F(MethodPageTest, ChangesThroughTheWidgetsAreWhatTheCoreReads) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  TMethodPage* page = ShowPage(view, task_);
  ASSERT_TRUE(page);

  // Zip archives, one archive per source folder: the typed name is kept.
  Click(page->rbZip);
  EXPECT_EQ(form.Task.DestMode, 4);
  EXPECT_EQ(page->pcMethod->currentWidget(), page->tsZip);
  Click(page->rbMode[5]);
  EXPECT_EQ(page->ZipNameEdit->text(), "<root directory>");
  EXPECT_FALSE(page->ZipNameEdit->isEnabled());
  Click(page->rbMode[4]);
  EXPECT_EQ(page->ZipNameEdit->text(), "Mine-%date%");
  EXPECT_TRUE(page->ZipNameEdit->isEnabled());
  page->ZipNameEdit->selectAll();
  QTest::keyClicks(page->ZipNameEdit, "Jahr %date%");
  // A size typed: 64 KiB is the least a volume may hold.
  page->cbZipSize->lineEdit()->selectAll();
  QTest::keyClicks(page->cbZipSize->lineEdit(), "60 KiB");
  EXPECT_FALSE(page->SetZipSize(view::S(page->cbZipSize->currentText())));
  ASSERT_FALSE(prompts_.Errors.empty());
  EXPECT_EQ(prompts_.Errors.back(), "Invalid size value!");
  EXPECT_EQ(page->cbZipSize->currentIndex(), 0);
  EXPECT_EQ(form.Task.MaxZipSize, 0);
  EXPECT_TRUE(page->SetZipSize("64 KiB"));
  EXPECT_EQ(form.Task.MaxZipSize, 65536);
  page->cbZipSize->setCurrentIndex(2);
  emit page->cbZipSize->activated(2);
  EXPECT_EQ(form.Task.MaxZipSize, 100 * 1024 * 1024);
  // Encryption of a zip forces compression on.
  Click(page->cbEncrypt);
  EXPECT_TRUE(page->cbCompress->isChecked());
  EXPECT_FALSE(page->cbCompress->isEnabled());
  EXPECT_TRUE(Shown(page->pnZipEnc, page));
  Click(page->rbKey256);
  Click(page->cbEncNames);
  EXPECT_EQ(form.EditStatus, esChanged);
  QTest::mouseClick(view.btnSave, Qt::LeftButton);
  EXPECT_EQ(form.EditStatus, esSaved);

  TBackupForm back;
  ASSERT_TRUE(back.ReadTaskFile(task_, true, iaNone));
  EXPECT_EQ(back.Task.DestMode, 4);
  EXPECT_EQ(back.Task.ZipName, "Jahr %date%");
  EXPECT_EQ(back.Task.MaxZipSize, 100 * 1024 * 1024);
  EXPECT_TRUE(back.Task.Encrypt);
  EXPECT_TRUE(back.Task.Compress);
  EXPECT_EQ(back.Task.KeyLength, kl256);
  EXPECT_TRUE(back.Task.EncryptFilenames);
  EXPECT_FALSE(back.Task.ClearDest);

  // Back to separate files with a differential backup and "as zip".
  Click(page->cbEncrypt);
  Click(page->rbSingle);
  EXPECT_EQ(form.Task.DestMode, 0);
  Click(page->rbMode[1]);
  page->BuModeCB->setCurrentIndex(2);
  emit page->BuModeCB->activated(2);
  EXPECT_FALSE(page->UseArchivCB->isEnabled());
  EXPECT_FALSE(Shown(page->cbArchFile, page));
  ASSERT_TRUE(page->cbCompress->isEnabled());
  if (page->cbCompress->isChecked()) Click(page->cbCompress);
  EXPECT_FALSE(Shown(page->cbZipCompress, page));
  Click(page->cbCompress);
  EXPECT_TRUE(Shown(page->cbZipCompress, page));
  EXPECT_TRUE(page->cbZipCompress->isChecked());
  // "Save" checks the task: a mode that clears the destination is confirmed.
  prompts_.Answer = true;
  QTest::mouseClick(view.btnSave, Qt::LeftButton);
  EXPECT_EQ(form.EditStatus, esSaved);
  ASSERT_FALSE(prompts_.Questions.empty());
  EXPECT_NE(prompts_.Questions.back().find("This will delete the destination directory"),
            std::string::npos);

  TBackupForm again;
  ASSERT_TRUE(again.ReadTaskFile(task_, true, iaNone));
  EXPECT_EQ(again.Task.DestMode, 1);
  EXPECT_TRUE(again.Task.ClearDest);
  EXPECT_TRUE(again.Task.UseArch);
  EXPECT_FALSE(again.Task.ArchBit);
  EXPECT_FALSE(again.Task.Encrypt);
  EXPECT_TRUE(again.Task.Compress);
  EXPECT_TRUE(again.Task.CompressAsZip);
  // The name typed for the archive survives the separate-files layout.
  EXPECT_EQ(again.Task.ZipName, "Jahr %date%");
}

// The widgets mirror the rule function for tasks across the rules' table.
TEST_F(MethodPageTest, WidgetsMirrorTheOptionStates) {
  struct Case {
    int dest_mode;
    int backup_mode;
    bool encrypt;
    bool compress;
    bool as_zip;
    bool two_sources;
  };
  const Case cases[] = {
      {0, 0, false, true, false, false}, {0, 3, false, false, false, false},
      {2, 1, false, true, true, true},   {3, 0, true, true, true, false},
      {4, 0, true, false, false, false}, {5, 0, false, true, false, true},
      {6, 0, false, false, false, false}, {1, 2, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.dest_mode << " backup " << c.backup_mode);
    TBackupForm core;
    ASSERT_TRUE(core.ReadTaskFile(task_, true, iaNone));
    core.Task.DestMode = c.dest_mode;
    core.Task.ClearDest = c.backup_mode != 0;
    core.Task.UseArch = (c.backup_mode & 2) != 0;
    core.Task.ArchBit = (c.backup_mode & 1) != 0;
    core.Task.Encrypt = c.encrypt;
    core.Task.Compress = c.compress;
    core.Task.CompressAsZip = c.as_zip;
    if (c.two_sources) {
      auto e = std::make_unique<TExtensionList>(TBackupForm::DefaultPeriod(), sdmNormal);
      e->VPath = e->SPath = sources_[1];
      core.AddDir(std::move(e));
    }
    const std::string file = tmp_ / "case.buj";
    ASSERT_TRUE(core.WriteTaskFile(file));

    TBackupForm form;
    form.SetPrompts(&prompts_);
    TBackupFormView view(form);
    TMethodPage* page = ShowPage(view, file);
    ASSERT_TRUE(page);
    const TOptionStates st = form.OptionStates();
    EXPECT_EQ(page->BuModeCB->currentIndex(), st.BackupModeIndex);
    EXPECT_EQ(page->BuModeCB->isEnabled(), st.BackupModeBox.Enabled);
    EXPECT_EQ(page->cbCompress->isEnabled(), st.Compress.Enabled);
    EXPECT_EQ(Shown(page->cbZipCompress, page), st.CompressAsZip.Visible);
    EXPECT_EQ(Shown(page->pnNoComp, page), st.NoCompList.Visible);
    EXPECT_EQ(Shown(page->pnZipEnc, page), st.ZipEncPanel.Visible);
    EXPECT_EQ(page->cbEncNames->isEnabled(), st.EncryptFilenames.Enabled);
    EXPECT_EQ(page->UseArchivCB->isEnabled(), st.UseArch.Enabled);
    EXPECT_EQ(Shown(page->ResArchivCB, page), st.ArchBit.Visible);
    EXPECT_EQ(Shown(page->cbArchFile, page), st.OnlyArch.Visible);
    EXPECT_EQ(Shown(page->ZipNameEdit, page), st.ZipName.Visible);
    EXPECT_EQ(page->ZipNameEdit->isEnabled(), st.ZipName.Enabled);
    EXPECT_EQ(page->rbMode[c.dest_mode]->isChecked(), true);
    EXPECT_EQ(page->rbZip->isChecked(), c.dest_mode > 3);
    // What the rules force is what the page shows checked.
    EXPECT_EQ(page->cbCompress->isChecked(), form.Task.Compress);
    if (st.Compress.Force == ofOn) {
      EXPECT_TRUE(page->cbCompress->isChecked());
    }
  }
}

// A second folder in the one-folder layout leaves only "Update".
TEST_F(MethodPageTest, OneFolderForSeveralSourcesOnlyUpdates) {
  TBackupForm form;
  form.SetPrompts(&prompts_);
  TBackupFormView view(form);
  TMethodPage* page = ShowPage(view, task_);
  ASSERT_TRUE(page);
  Click(page->rbMode[2]);
  page->BuModeCB->setCurrentIndex(1);
  emit page->BuModeCB->activated(1);
  EXPECT_TRUE(form.Task.ClearDest);
  ASSERT_GE(view.AddSourceDir(sources_[1], false), 0);
  view.UpdateOptionStates();
  EXPECT_FALSE(page->BuModeCB->isEnabled());
  EXPECT_EQ(page->BuModeCB->currentIndex(), 0);
  prompts_.Answer = true;
  QTest::mouseClick(view.btnSave, Qt::LeftButton);
  TBackupForm back;
  ASSERT_TRUE(back.ReadTaskFile(task_, true, iaNone));
  EXPECT_EQ(back.DirCount(), 2);
  EXPECT_FALSE(back.Task.ClearDest);
}

}  // namespace
}  // namespace sv
