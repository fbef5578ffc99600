// "Take security copies into account on restore": the choices and names
// into both records on OK, nothing on Cancel (also after an import), the
// import from a backup task file, and the verify form without choices.
#include "backup/tasks/forms/rest_bak_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/security_copy_names.h"
#include "foundation/ini_file.h"
#include "tests/backup/tasks/forms/modal_answers.h"
#include "tests/support/test_support.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

// Sec builds a security-copy record from the given names; a kind is put in Selection only when its
// flag is true, so Sec(p, s, false, false) leaves Selection empty.
TSecSettings Sec(const char* prefix, const char* suffix, bool dirs, bool files) {
  TSecSettings s;
  s.DirPrefix = prefix;
  s.FileSuffix = suffix;
  if (dirs) s.Selection.Include(ssDirs);
  if (files) s.Selection.Include(ssFiles);
  return s;
}

// WriteTask writes only three Global keys, and there is no SyncPrefix key; every call in one
// TempDir writes the same path "Docs 2020.buj", so later calls replace the earlier file.
std::string WriteTask(const test::TempDir& tmp, const char* bak_suffix) {
  const std::string file = tmp / "Docs 2020.buj";
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
  ini.WriteString("Global", "BakPrefix", "old_");
  ini.WriteString("Global", "BakSuffix", bak_suffix);
  ini.WriteString("Global", "SyncSuffix", "gone");
  ini.UpdateFile();
  return file;
}

// bak starts with files only and sync with folders only, so the dialog must first show exactly
// those choices before the test flips them.
TEST(RestBakDialog, ChoicesAndNamesOnOkNothingOnCancel) {
  TSecSettings bak = Sec("~bak", "bak", false, true), sync = Sec("_sync", "sync", true, false);
  test::OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<TRestBakDialog*>(w);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Restore task");
    EXPECT_EQ(d->laHint->text(), "Specify the same settings used for the backup to be restored.");
    EXPECT_TRUE(d->gbBak.rbFilesInclude->isChecked());
    EXPECT_TRUE(d->gbBak.rbDirsIgnore->isChecked());
    d->gbBak.rbDirsInclude->setChecked(true);
    d->gbSync.rbDirsIgnore->setChecked(true);
    d->gbBak.edSuffix->clear();
    // The "-#" checked for bak.FileSuffix after OK comes from this click on the emptied suffix
    // field.
    d->btnHistory->click();
    d->gbSync.edPrefix->setText("Gelöscht ");
    d->OKBtn->click();
  });
  // On OK, ShowRestBakDialog returns true and writes the choices and names back into both records.
  EXPECT_TRUE(ShowRestBakDialog(taRestore, "Restore task", bak, sync, ""));
  EXPECT_TRUE(bak.Selection.Contains(ssDirs));
  EXPECT_TRUE(bak.Selection.Contains(ssFiles));
  EXPECT_EQ(bak.FileSuffix, "-#");
  // sync held only ssDirs, so checking "ignore folders" leaves it with no kind at all.
  EXPECT_TRUE(sync.Selection.Empty());
  EXPECT_EQ(sync.DirPrefix, "Gelöscht ");

  // Cancel after an import leaves both records as they were.
  test::TempDir tmp;
  // The task stores "bak-#5/4/2" as BakSuffix; the import shows "bak-#5" in the suffix field.
  const std::string task = WriteTask(tmp, "bak-#5/4/2");
  const TSecSettings bak_before = bak, sync_before = sync;
  test::OnNextModal([task](QWidget* w) {
    auto* d = qobject_cast<TRestBakDialog*>(w);
    d->AskTaskFile = [task](const std::string&, const std::string&) { return task; };
    d->btnImport->click();
    EXPECT_EQ(d->gbBak.edSuffix->text(), "bak-#5");
    d->CancelBtn->click();
  });
  // Cancel returns false even though the import had already changed the fields, and the title may
  // be empty.
  EXPECT_FALSE(ShowRestBakDialog(taCleanup, "", bak, sync, ""));
  EXPECT_EQ(bak.FileSuffix, bak_before.FileSuffix);
  EXPECT_EQ(bak.Selection, bak_before.Selection);
  EXPECT_EQ(sync.DirPrefix, sync_before.DirPrefix);
}

TEST(RestBakDialog, ImportReadsTheBackupTask) {
  test::TempDir tmp;
  struct Case { const char* stored; const char* suffix; };
  // Each case pairs the stored BakSuffix with the text the import shows: "bak-#5/4/2" gives
  // "bak-#5", "bak-#5" gives "bak-#", and "%bdate%" stays unchanged.
  for (const Case& c : {Case{"bak-#5/4/2", "bak-#5"}, Case{"bak-#5", "bak-#"},
                        Case{"%bdate%", "%bdate%"}}) {
    const std::string task = WriteTask(tmp, c.stored);
    TRestBakDialog d;
    TSecSettings bak = Sec("x", "y", true, false), sync = Sec("p", "q", false, true);
    // Prepare receives the task path, and that path is what AskTaskFile is offered below as the
    // start folder and file name.
    d.Prepare(taCleanup, "Clean-up", bak, sync, task);
    std::string asked_dir, asked_name;
    d.AskTaskFile = [&](const std::string& dir, const std::string& name) {
      asked_dir = dir;
      asked_name = name;
      return task;
    };
    d.btnImport->click();
    EXPECT_EQ(asked_dir, tmp.path().string());
    EXPECT_EQ(asked_name, "Docs 2020.buj");
    // The field shows "old_bak" although the file stores only "old_" as BakPrefix.
    EXPECT_EQ(d.gbBak.edPrefix->text(), "old_bak");
    EXPECT_EQ(d.gbBak.edSuffix->text(), c.suffix) << c.stored;
    EXPECT_EQ(d.gbSync.edPrefix->text(), "_sync");  // missing keys: the program's
    // SyncSuffix is present in the file, so its value "gone" replaces the "q" passed in.
    EXPECT_EQ(d.gbSync.edSuffix->text(), "gone");
    // The choices stay as they were.
    EXPECT_TRUE(d.gbBak.rbDirsInclude->isChecked());
    EXPECT_TRUE(d.gbSync.rbFilesInclude->isChecked());
  }
}

// For taVerify the folder choices of bak and the file choices of sync are hidden; only the names
// can still be edited.
TEST(RestBakDialog, VerifyAsksOnlyForNames) {
  TRestBakDialog d;
  TSecSettings bak = Sec("~bak", "bak", true, false), sync = Sec("_sync", "sync", false, true);
  d.Prepare(taVerify, "Verify", bak, sync, "");
  EXPECT_FALSE(d.gbBak.gbDirs->isVisibleTo(&d));
  EXPECT_FALSE(d.gbSync.gbFiles->isVisibleTo(&d));
  EXPECT_EQ(d.laHint->text(), "Specify the same settings used for the backup to be verified.");
  d.gbBak.edSuffix->setText("old");
  // Store writes the edited suffix but leaves every hidden choice exactly as it was passed in.
  d.Store(bak, sync);
  // The hidden choices keep what was passed in.
  EXPECT_TRUE(bak.Selection.Contains(ssDirs));
  EXPECT_FALSE(bak.Selection.Contains(ssFiles));
  EXPECT_TRUE(sync.Selection.Contains(ssFiles));
  EXPECT_EQ(bak.FileSuffix, "old");
}

}  // namespace
}  // namespace sv
