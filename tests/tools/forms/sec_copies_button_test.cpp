// The security-copy button of the restore, verify and clean-up windows:
// what is set in its dialog lands in the tool task, is shown beside the
// button, survives the task file and a fresh window; Cancel changes
// nothing; the import offers the backup task the window was opened for.
#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "backup/tasks/forms/rest_bak_dialog.h"
#include "tests/backup/tasks/forms/modal_answers.h"
#include "tests/support/test_support.h"
#include "tools/cleanup_dialog.h"
#include "tools/forms/cleanup_window.h"
#include "tools/forms/restore_window.h"
#include "tools/forms/verify_window.h"
#include "tools/restore_dialog.h"
#include "tools/verify_dialog.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

struct TDialogInput {
  bool bak_dirs, bak_files, sync_dirs, sync_files;
  std::string bak_prefix, bak_suffix, sync_prefix, sync_suffix;
};

// Fills the security-copy dialog the next modal window is, then OK (or
// Cancel); what it saw comes back.
struct TSeen {
  bool opened = false;
  bool choices_visible = false;
  QString hint;
};

QTimer* Answer(const TDialogInput& in, bool ok, TSeen& seen) {
  return test::OnNextModal([&in, ok, &seen](QWidget* w) {
    auto* d = qobject_cast<TRestBakDialog*>(w);
    if (!d) {
      w->close();
      return;
    }
    seen.opened = true;
    seen.choices_visible = d->gbBak.gbDirs->isVisibleTo(d);
    seen.hint = d->laHint->text();
    (in.bak_dirs ? d->gbBak.rbDirsInclude : d->gbBak.rbDirsIgnore)->setChecked(true);
    (in.bak_files ? d->gbBak.rbFilesInclude : d->gbBak.rbFilesIgnore)->setChecked(true);
    (in.sync_dirs ? d->gbSync.rbDirsInclude : d->gbSync.rbDirsIgnore)->setChecked(true);
    (in.sync_files ? d->gbSync.rbFilesInclude : d->gbSync.rbFilesIgnore)->setChecked(true);
    d->gbBak.edPrefix->setText(QString::fromStdString(in.bak_prefix));
    d->gbBak.edSuffix->setText(QString::fromStdString(in.bak_suffix));
    d->gbSync.edPrefix->setText(QString::fromStdString(in.sync_prefix));
    d->gbSync.edSuffix->setText(QString::fromStdString(in.sync_suffix));
    (ok ? static_cast<QPushButton*>(d->OKBtn) : static_cast<QPushButton*>(d->CancelBtn))->click();
  });
}

const TDialogInput kInput{true, false, false, true, "~alt Sicherung", "%bdate%_alt",
                          "_sync ü", "sync-#"};

void ExpectInput(const TSecSettings& bak, const TSecSettings& sync) {
  EXPECT_EQ(bak.DirPrefix, kInput.bak_prefix);
  EXPECT_EQ(bak.FileSuffix, kInput.bak_suffix);
  EXPECT_EQ(sync.DirPrefix, kInput.sync_prefix);
  EXPECT_EQ(sync.FileSuffix, kInput.sync_suffix);
}

// kInput chooses the folders of the backup's copies and the files of the
// synchronisation's.
void ExpectInputWithChoices(const TSecSettings& bak, const TSecSettings& sync) {
  EXPECT_EQ(bak.Selection.Bits, 1);   // folders
  EXPECT_EQ(sync.Selection.Bits, 2);  // files
  ExpectInput(bak, sync);
}

QPushButton* SecButton(QWidget& w) { return w.findChild<QPushButton*>("btnSecCopies"); }

class SecCopiesButtonTest : public ::testing::Test {
 protected:
  std::string Task(const char* ext) { return tmp_ / (std::string("Sicherheit 2020.") + ext); }
  test::TempDir tmp_;
};

TEST_F(SecCopiesButtonTest, RestoreTaskKeepsTheChoicesThroughItsFile) {
  TRestoreDialog core;
  TRestoreWindow w(core);
  QPushButton* button = SecButton(w);
  ASSERT_NE(button, nullptr);
  core.Task.SecurityCopies = true;
  w.ShowTask();
  TSeen seen;
  Answer(kInput, true, seen);
  button->click();
  ASSERT_TRUE(seen.opened);
  EXPECT_TRUE(seen.choices_visible);
  EXPECT_EQ(seen.hint.toStdString(), "Specify the same settings used for the backup to be restored.");
  ExpectInputWithChoices(core.Task.BakSec, core.Task.SyncSec);
  EXPECT_EQ(core.EditStatus, esChanged);
  EXPECT_TRUE(w.SaveButton()->isEnabled());
  ASSERT_TRUE(w.SaveTaskFile(Task("rsj"))) << core.LastError;

  TRestoreDialog core2;
  TRestoreWindow w2(core2);
  ASSERT_TRUE(w2.LoadTaskFile(Task("rsj"))) << core2.LastError;
  ExpectInputWithChoices(core2.Task.BakSec, core2.Task.SyncSec);
  // The lines beside the button say the same.
  bool prefix_shown = false, suffix_shown = false;
  for (QLabel* l : w2.findChildren<QLabel*>()) {
    prefix_shown |= l->text().contains("~alt Sicherung");
    suffix_shown |= l->text().contains("sync-#");
  }
  EXPECT_TRUE(prefix_shown);
  EXPECT_TRUE(suffix_shown);

  // Cancel keeps what the task had, and the task is not marked changed.
  TSeen cancel_seen;
  const TDialogInput other{false, false, false, false, "x", "y", "z", "w"};
  Answer(other, false, cancel_seen);
  SecButton(w2)->click();
  ASSERT_TRUE(cancel_seen.opened);
  ExpectInput(core2.Task.BakSec, core2.Task.SyncSec);
  EXPECT_EQ(core2.Task.BakSec.Selection.Bits, 1);  // folders
  EXPECT_NE(core2.EditStatus, esChanged);
}

TEST_F(SecCopiesButtonTest, VerifyTaskAsksOnlyTheNames) {
  TVerifyDialog core;
  TVerifyWindow w(core);
  QPushButton* button = SecButton(w);
  ASSERT_NE(button, nullptr);
  TSeen seen;
  Answer(kInput, true, seen);
  button->click();
  ASSERT_TRUE(seen.opened);
  EXPECT_FALSE(seen.choices_visible);
  EXPECT_EQ(seen.hint.toStdString(), "Specify the same settings used for the backup to be verified.");
  ExpectInput(core.Task.BakSec, core.Task.SyncSec);
  ASSERT_TRUE(w.SaveTaskFile(Task("vfj"))) << core.LastError;

  TVerifyDialog core2;
  TVerifyWindow w2(core2);
  ASSERT_TRUE(w2.LoadTaskFile(Task("vfj"))) << core2.LastError;
  ExpectInput(core2.Task.BakSec, core2.Task.SyncSec);
  // A verify always leaves out both kinds of copies.
  EXPECT_EQ(core2.Task.BakSec.Selection.Bits, 3);
  EXPECT_EQ(core2.Task.SyncSec.Selection.Bits, 3);
}

TEST_F(SecCopiesButtonTest, CleanupTaskStoresSelectionsAndDateSeparator) {
  TCleanupDialog core;
  TCleanupWindow w(core);
  QPushButton* button = SecButton(w);
  ASSERT_NE(button, nullptr);
  w.SubjectCombo()->setCurrentIndex(csSecCopies);
  EXPECT_TRUE(button->isVisibleTo(&w));
  EXPECT_EQ(button->toolTip().toStdString(),
            "Settings to select security copies created at backup and/or synchronization");
  TSeen seen;
  Answer(kInput, true, seen);
  button->click();
  ASSERT_TRUE(seen.opened);
  EXPECT_TRUE(seen.choices_visible);
  EXPECT_EQ(seen.hint.toStdString(),
            "Specify the same settings used for the backup to be cleaned up.");
  EXPECT_EQ(core.Task.BakSec.Selection.Bits, 1);  // folders
  EXPECT_EQ(core.Task.SyncSec.Selection.Bits, 2);  // files
  // The age of a copy is read after "%bdate%" and the character behind it.
  EXPECT_EQ(core.Task.BakSec.BDateSeparator, U'_');
  EXPECT_EQ(core.Task.SyncSec.BDateSeparator, 0);
  ASSERT_TRUE(w.SaveTaskFile(Task("cuj"))) << core.LastError;

  TCleanupDialog core2;
  TCleanupWindow w2(core2);
  ASSERT_TRUE(w2.LoadTaskFile(Task("cuj"))) << core2.LastError;
  ExpectInputWithChoices(core2.Task.BakSec, core2.Task.SyncSec);
  EXPECT_EQ(core2.Task.BakSec.BDateSeparator, U'_');
  bool shown = false;
  for (QLabel* l : w2.findChildren<QLabel*>())
    shown |= l->text() == "Directories with prefix \"~alt Sicherung\"";
  EXPECT_TRUE(shown);

  // Root folders have no security copies to choose.
  w2.SubjectCombo()->setCurrentIndex(csRootDirs);
  EXPECT_FALSE(SecButton(w2)->isVisibleTo(&w2));
  w2.SubjectCombo()->setCurrentIndex(csFiles);
  EXPECT_TRUE(SecButton(w2)->isVisibleTo(&w2));
  EXPECT_EQ(SecButton(w2)->toolTip().toStdString(),
            "Settings to exclude security copies created at backup and/or synchronization");
}

}  // namespace
}  // namespace sv
