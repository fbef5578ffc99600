// The task editor's dialogs: the naming of security copies during backups
// (a numbered history aged out, and dated folders in the root) and during
// synchronisation (in place, and in a separate folder); the confirmations
// of removing a source folder and of deleting the sources; the list of
// single files of a folder and the files browser; the account dialog; the
// security copies a restore takes into account.
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include "backup/tasks/forms/editor_confirm_dialogs.h"
#include "backup/tasks/forms/editor_file_dialogs.h"
#include "backup/tasks/forms/rest_bak_dialog.h"
#include "foundation/text_filter.h"
#include "ui/account_dialog.h"
#include "backup/tasks/forms/security_copy_naming_dialog.h"
#include "backup/tasks/forms/sync_naming_dialog.h"
#include "backup/tasks/security_copy_names.h"
#include "tests/ui/screenshots/renders.h"

namespace sv::shots {

void RenderTaskDialogs(Shot& shot) {
  {
    TSecSettings s;
    InitBakSecSettings(s);
    s.FileSuffix = "bak-#";
    s.MaxHist = 5;
    s.MinHist = 2;
    s.AgeInWeeks = 4;
    TSuffixDialog d;
    d.Prepare(boDefault, true, s);
    Show(d);
    shot.Save(d, "naming-backup-history");
    s.DirMode = sdRootDate;
    s.FileSuffix.clear();
    s.MaxHist = s.MinHist = 1;
    TSuffixDialog dated;
    dated.Prepare(boDefault, true, s);
    Show(dated);
    shot.Save(dated, "naming-backup-dated");
  }
  {
    TSecSettings s;
    InitSyncSecSettings(s);
    TSyncSuffixDialog d;
    d.Prepare(false, true, s);
    Show(d);
    shot.Save(d, "naming-sync-in-place");
    s.DirMode = sdSepDir;
    s.FileSuffix = "+deleted-%bdate%";
    s.DirSuffix = "%fdate%";
    s.DirPrefix = "old_";
    TSyncSuffixDialog moved;
    moved.Prepare(false, true, s);
    Show(moved);
    shot.Save(moved, "naming-sync-separate");
  }
  {
    TConfirmDelDirDialog d;
    d.Prepare(QPoint(100, 100), "/home/anna/Pictures/Holidays 2020/Scotland and the islands",
              "/media/anna/Backup/Drive-C/home/anna/Pictures/Holidays 2020/Scotland and the islands");
    d.cbDelete->setChecked(true);
    Show(d);
    shot.Save(d, "confirm-remove-folder");
  }
  {
    TConfirmDeleteDialog d;
    d.Prepare("Savrin - Configure backup task", kDelEmptySubDirs);
    Show(d);
    shot.Save(d, "confirm-source-delete");
  }
  QTemporaryDir dir;
  for (const char* name : {"Budget 2020.ods", "Letter to Anna.odt", "notes.txt", "Übersicht.pdf",
                           "photo 0001.jpg", "photo 0002.jpg"}) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write("x");
  }
  QDir(dir.path()).mkdir("Archive");
  {
    TTextFilter filter(true, true);
    filter.SetFilter("Budget 2020.ods|notes.txt");
    TSelectFilesDialog d;
    d.Prepare(QPoint(100, 100), dir.path(), filter);
    d.FileListBox->item(3)->setSelected(true);
    d.show();
    shot.Save(d, "select-files");
  }
  {
    TShowFilesDialog d;
    d.Prepare("Files of Documents", dir.path());
    d.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    shot.Save(d, "show-files");
  }
  {
    TAccountDialog d;
    d.Prepare("Data backup", "User account for connection to\n//nas/backup", 0, true, false, "secret",
              "anna");
    Show(d);
    shot.Save(d, "account");
  }
  {
    TSecSettings bak, sync;
    InitBakSecSettings(bak);
    InitSyncSecSettings(sync);
    bak.DirPrefix = "~bak";
    bak.FileSuffix = "bak-#";
    bak.Selection.Include(ssFiles);
    sync.DirPrefix = "_sync";
    sync.Selection.Include(ssDirs);
    sync.Selection.Include(ssFiles);
    TRestBakDialog d;
    d.Prepare(taRestore, "Restore: Documents", bak, sync, "");
    Show(d);
    shot.Save(d, "restore-security-copies");
  }
}

}  // namespace sv::shots
