// The task editor's dialogs: the naming of security copies during backups
// (a numbered history aged out, and dated folders in the root) and during
// synchronisation (in place, and in a separate folder).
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
}

}  // namespace sv::shots
