// The two security-copy naming dialogs: what OK stores for a table of
// settings and edits, that Cancel stores nothing, the refusal of suffixes
// and prefixes that would make a path, and the example line computed by
// the run's naming routines.
#include <functional>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backup/tasks/forms/security_copy_naming_dialog.h"
#include "backup/tasks/forms/sync_naming_dialog.h"
#include "backup/tasks/security_copy_names.h"
#include "tests/backup/tasks/forms/modal_answers.h"
#include "ui/show_msg_dialog.h"
#include "ui/zk_buttons.h"

namespace sv {
namespace {

// Starts from the program's backup defaults and overrides only the suffix, the folder mode and the
// number of kept copies.
TSecSettings BakSettings(const char* suffix, TSecDirMode mode, int max_hist = 1) {
  TSecSettings s;
  InitBakSecSettings(s);
  s.FileSuffix = suffix;
  s.DirMode = mode;
  s.MaxHist = max_hist;
  return s;
}

// Runs the dialog with `edit` applied to it and then OK (or Cancel).
template <typename Dialog, typename Run>
bool RunWith(const std::function<void(Dialog&)>& edit, bool ok, Run run) {
  // The handler is armed before run() so that it fires inside the dialog's own event loop. run()
  // returns what Execute returned, which the cases expect to be true after OK and false after
  // Cancel.
  test::OnNextModal([edit, ok](QWidget* w) {
    auto* d = qobject_cast<Dialog*>(w);
    ASSERT_TRUE(d);
    edit(*d);
    if (ok) {
      d->OKBtn->click();
    } else {
      d->CancelBtn->click();
    }
  });
  return run();
}

// stored is compared with MakeBakSuffix of the result. For example, the first case edits max 5,
// age 4 and min 2 on suffix "bak", giving "bak-#5/4/2".
struct BakCase {
  const char* what;
  TSecSettings before;
  TBakOptions options;
  bool sep_drives;
  std::function<void(TSuffixDialog&)> edit;
  const char* stored;  // MakeBakSuffix of the result
  TSecDirMode mode;
  const char* prefix;
};

TEST(NamingDialogs, BackupDialogStoresWhatTheControlsSay) {
  const BakCase cases[] = {
      {"five copies aged out", BakSettings("bak", sdNone), boDefault, true,
       [](TSuffixDialog& d) {
         d.edMaxCounter->setValue(5);
         d.edAge->setValue(4);
         d.edMinCounter->setValue(2);
       },
       "bak-#5/4/2", sdNone, "~"},
      {"history shown without counter and kept", BakSettings("bak-#", sdNone, 5), boDefault, true,
       [](TSuffixDialog& d) { EXPECT_EQ(d.edtSuffix->text(), "bak"); }, "bak-#5", sdNone, "~"},
      {"dated root folders", BakSettings("bak", sdNone), boDefault, true,
       [](TSuffixDialog& d) {
         d.rbRoot->click();
         d.cbUseBuDate->click();
         EXPECT_TRUE(d.gbFiles->isHidden());
         d.edAge->setValue(8);
       },
       "/8/1", sdRootDate, "~"},
      {"drive folders in the root", BakSettings("old", sdNone), boDefault, true,
       [](TSuffixDialog& d) {
         d.rbRoot->click();
         d.cbSepDrives->click();
       },
       "old", sdRootDrive, "~"},
      {"own prefix in a sub-folder", BakSettings("%bdate%", sdNone), boDefault, false,
       [](TSuffixDialog& d) {
         EXPECT_FALSE(d.edMaxCounter->isEnabled());
         d.rbDir->click();
         d.edPrefix->setText("alt ");
       },
       "%bdate%", sdSubDir, "alt "},
      {"FTP keeps copies near", BakSettings("bak", sdRootDir), boFTP, false,
       [](TSuffixDialog& d) {
         EXPECT_TRUE(d.rbSepDir->isHidden());
         EXPECT_TRUE(d.gbAge->isHidden());
         EXPECT_TRUE(d.rbDir->isChecked());
       },
       "bak", sdSubDir, "~"},
      {"drive folders need drive folders", BakSettings("bak", sdRootDrive), boDefault, false,
       [](TSuffixDialog& d) { EXPECT_FALSE(d.cbSepDrives->isChecked()); }, "bak", sdRootDir, "~"},
      {"zip: no placeholders", BakSettings("bak-#", sdNone, 3), boZip, false,
       [](TSuffixDialog& d) {
         EXPECT_TRUE(d.btnBDate->isHidden());
         // For zip archives the date buttons are hidden and the counter appears before ".zip".
         EXPECT_TRUE(d.lbExample->text().endsWith("Backup.bak-01.zip")) << d.lbExample->text().toStdString();
       },
       "bak-#3", sdNone, "~"},
  };
  for (const BakCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSecSettings s = c.before;
    TSuffixDialog dialog;
    EXPECT_TRUE(RunWith<TSuffixDialog>(c.edit, true,
                                       [&] { return dialog.Execute(c.options, c.sep_drives, s); }));
    EXPECT_EQ(MakeBakSuffix(s.FileSuffix, s.MaxHist, s.MinHist, s.AgeInWeeks), c.stored);
    EXPECT_EQ(s.DirMode, c.mode);
    EXPECT_EQ(s.DirPrefix, c.prefix);

    // Cancel stores nothing (beyond the corrections made on opening).
    TSecSettings again = c.before;
    TSuffixDialog second;
    EXPECT_FALSE(RunWith<TSuffixDialog>(c.edit, false,
                                        [&] { return second.Execute(c.options, c.sep_drives, again); }));
    // Only the suffix and the history fields are compared, because opening may alter the folder
    // mode and the prefix (as in the FTP case).
    EXPECT_EQ(again.FileSuffix, c.before.FileSuffix);
    EXPECT_EQ(again.MaxHist, c.before.MaxHist);
    EXPECT_EQ(again.AgeInWeeks, c.before.AgeInWeeks);
  }
}

// OK with the edits as they stand: true when the dialog closed.
template <typename Dialog>
bool PressOk(Dialog& d, std::string* error) {
  // The result is reset first, so an earlier Accepted cannot be mistaken for this press. A
  // refusing message box has its text copied and is rejected, which leaves the dialog open. The
  // timer is deleted here only when no box came; otherwise it already deleted itself.
  d.setResult(QDialog::Rejected);
  QTimer* waiting = test::OnNextModal([error](QWidget* w) {
    auto* box = qobject_cast<TShowMsgDialog*>(w);
    ASSERT_TRUE(box);
    *error = box->stInfo->text().toStdString();
    box->reject();
  });
  d.OKBtn->click();
  const bool closed = d.result() == QDialog::Accepted;
  if (closed) delete waiting;  // no message came
  return closed;
}

TEST(NamingDialogs, BackupDialogRefusesNamesThatMakeAPath) {
  struct Case { const char* suffix; bool move; const char* prefix; bool ok; const char* error; };
  // An empty suffix is refused while copies stay next to the originals, but it is accepted once
  // they move into a sub-folder. Suffixes with "../" or "/" are refused, and so are prefixes with
  // "../" or a backslash. Non-ASCII letters and spaces pass.
  const Case cases[] = {
      {"", false, "~", false, "Invalid suffix for backup copies!"},
      {"", true, "~", true, ""},
      {"../bak", false, "~", false, "Invalid suffix for backup copies!"},
      {"b/k", true, "~", false, "Invalid suffix for backup copies!"},
      {"bak", true, "../x", false, "Invalid directory prefix!"},
      {"bak", true, "a\\b", false, "Invalid directory prefix!"},
      {"bäk ü", true, "~ ü", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix + std::string(" ") + c.prefix);
    TSecSettings s = BakSettings("bak", sdNone);
    TSuffixDialog d;
    d.Prepare(boDefault, true, s);
    if (c.move) d.rbDir->click();
    d.edtSuffix->setText(c.suffix);
    d.edPrefix->setText(c.prefix);
    std::string error;
    EXPECT_EQ(PressOk(d, &error), c.ok);
    if (!c.ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      // A refusal is also written into the example line, not only shown in the message box.
      EXPECT_NE(d.lbExample->text().toStdString().find(c.error), std::string::npos);
    }
  }
}

TEST(NamingDialogs, BackupExampleFollowsTheEdits) {
  TSecSettings s = BakSettings("bak", sdNone);
  TSuffixDialog d;
  d.Prepare(boDefault, true, s);
  // The example uses a fixed sample file, and %fdate% expands to a fixed time, 2020-05-17-14-30.
  // The suffix goes between the name and the extension.
  EXPECT_EQ(d.lbExample->text(), "Example: Documents/Letters/report 2020.bak.docx");
  d.edtSuffix->setText("v%fdate%");
  EXPECT_EQ(d.lbExample->text(), "Example: Documents/Letters/report 2020.v2020-05-17-14-30.docx");
  // A date placeholder in the suffix disables the counter. Conversely, a counter of 12 disables
  // the date button and writes the first copy as "-01".
  EXPECT_FALSE(d.edMaxCounter->isEnabled());
  d.edtSuffix->setText("bak");
  d.edMaxCounter->setValue(12);
  EXPECT_FALSE(d.btnBDate->isEnabled());
  EXPECT_EQ(d.lbExample->text(), "Example: Documents/Letters/report 2020.bak-01.docx");
  d.rbSepDir->click();
  // The separate folder is named from the prefix "~" and the suffix, "~bak", and sits directly
  // under Documents.
  EXPECT_EQ(d.lbExample->text(), "Example: Documents/~bak/Letters/report 2020.bak-01.docx");
}

// Sync defaults with the file suffix, the folder suffix and the folder mode overridden.
TSecSettings SyncSettings(const char* suffix, TSecDirMode mode, const char* dir_suffix = "") {
  TSecSettings s;
  InitSyncSecSettings(s);
  s.FileSuffix = suffix;
  s.DirSuffix = dir_suffix;
  s.DirMode = mode;
  return s;
}

struct SyncCase {
  const char* what;
  TSecSettings before;
  bool ftp, sep_drives;
  std::function<void(TSyncSuffixDialog&)> edit;
  const char* file_suffix;
  const char* dir_suffix;
  TSecDirMode mode;
  const char* prefix;
};

TEST(NamingDialogs, SynchronisationDialogStoresWhatTheControlsSay) {
  const SyncCase cases[] = {
      {"cleared suffix in place", SyncSettings("sync", sdNone), false, true,
       [](TSyncSuffixDialog& d) { d.edtSuffix->clear(); }, "sync", "", sdNone, "_"},
      {"leading dots go", SyncSettings("sync", sdNone), false, true,
       [](TSyncSuffixDialog& d) { d.edtSuffix->setText("..old"); }, "old", "", sdNone, "_"},
      {"sub-folder with dated folders", SyncSettings("+sync", sdNone), false, true,
       [](TSyncSuffixDialog& d) {
         d.rbDir->click();
         d.edPrefix->setText("del_");
         d.edDirSuffix->setText("%bdate%");
         // In sub-folder mode the second prefix edit is hidden and edPrefix is the one that
         // counts.
         EXPECT_TRUE(d.edPrefix1->isHidden());
       },
       "+sync", "%bdate%", sdSubDir, "del_"},
      {"drive folders kept on opening", SyncSettings("sync", sdRootDrive), false, true,
       [](TSyncSuffixDialog& d) { EXPECT_TRUE(d.cbSepDrives->isChecked()); }, "sync", "",
       sdRootDrive, "_"},
      {"FTP has no separate folder", SyncSettings("sync", sdSepDir), true, false,
       [](TSyncSuffixDialog& d) {
         EXPECT_TRUE(d.rbSepDir->isHidden());
         EXPECT_FALSE(d.btnFDate->isEnabled());
         EXPECT_FALSE(d.btnDirFDate->isEnabled());
       },
       "sync", "", sdSubDir, "_"},
      {"empty prefix is the program's", SyncSettings("sync", sdNone), false, false,
       [](TSyncSuffixDialog& d) {
         d.edPrefix1->setText("");
         // QLineEdit::setText does not emit textEdited, so the signal is sent by hand to run the
         // dialog's handler. An emptied prefix is stored as "_".
         emit d.edPrefix1->textEdited("");
       },
       "sync", "", sdNone, "_"},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSecSettings s = c.before;
    TSyncSuffixDialog dialog;
    EXPECT_TRUE(RunWith<TSyncSuffixDialog>(c.edit, true,
                                           [&] { return dialog.Execute(c.ftp, c.sep_drives, s); }));
    EXPECT_EQ(s.FileSuffix, c.file_suffix);
    EXPECT_EQ(s.DirSuffix, c.dir_suffix);
    EXPECT_EQ(s.DirMode, c.mode);
    EXPECT_EQ(s.DirPrefix, c.prefix);

    TSecSettings again = c.before;
    TSyncSuffixDialog second;
    EXPECT_FALSE(RunWith<TSyncSuffixDialog>(
        c.edit, false, [&] { return second.Execute(c.ftp, c.sep_drives, again); }));
    // Only the two suffixes are compared after Cancel, because the folder mode may be altered on
    // opening.
    EXPECT_EQ(again.FileSuffix, c.before.FileSuffix);
    EXPECT_EQ(again.DirSuffix, c.before.DirSuffix);
  }
}

TEST(NamingDialogs, SynchronisationPrefixEditsAreOneValue) {
  TSecSettings s = SyncSettings("sync", sdNone);
  TSyncSuffixDialog d;
  d.Prepare(false, true, s);
  d.edPrefix1->setText("x");
  // The two prefix edits mirror each other through their textEdited handlers, in both directions,
  // so each edit is followed by a hand-sent signal.
  emit d.edPrefix1->textEdited("x");
  EXPECT_EQ(d.edPrefix->text(), "x");
  d.rbDir->click();
  d.edPrefix->setText("y");
  emit d.edPrefix->textEdited("y");
  EXPECT_EQ(d.edPrefix1->text(), "y");
}

TEST(NamingDialogs, SynchronisationDialogRefusesNamesThatMakeAPath) {
  struct Case { const char* file; const char* dir; const char* prefix; bool ok; const char* error; };
  const Case cases[] = {
      {"+../x", "", "_", false, "Invalid suffix for files to be deleted!"},
      {"a/b", "", "_", false, "Invalid suffix for files to be deleted!"},
      {"sync", "x/%bdate%", "_", false, "Invalid suffix for directories to be deleted!"},
      {"sync", "", "../", false, "Invalid directory prefix!"},
      {"gelöscht", "%btime%", "alt ", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TSecSettings s = SyncSettings("sync", sdNone);
    TSyncSuffixDialog d;
    d.Prepare(false, true, s);
    d.rbDir->click();
    d.edtSuffix->setText(c.file);
    d.edDirSuffix->setText(c.dir);
    d.edPrefix->setText(c.prefix);
    std::string error;
    EXPECT_EQ(PressOk(d, &error), c.ok);
    if (!c.ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(NamingDialogs, SynchronisationExampleFollowsTheEdits) {
  TSecSettings s = SyncSettings("sync", sdNone);
  TSyncSuffixDialog d;
  d.Prepare(false, true, s);
  // Two example lines appear, one for a deleted file and one for a deleted folder. With the
  // defaults the file suffix goes before the extension and the folder gets the "_" prefix.
  EXPECT_EQ(d.lbExample->text(),
            "Example: Documents/Letters/report 2020.sync.docx\nExample: Documents/Letters/_Old letters/");
  d.rbSepDir->click();
  d.edtSuffix->setText("+del");
  d.edDirSuffix->setText("%fdate%");
  // A suffix starting with "+" is appended after the extension (".docx.del"), and the folder
  // suffix %fdate% is joined to the folder name with "-".
  EXPECT_EQ(d.lbExample->text(),
            "Example: Documents/_sync/Letters/report 2020.docx.del\n"
            "Example: Documents/_sync/Letters/Old letters-2020-05-17-14-30/");
}

}  // namespace
}  // namespace sv
