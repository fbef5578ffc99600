// Which files of a source folder a run would copy now: the folder's
// selection, then the run's own decision against the copies already at the
// destination (times, sizes, the archive bit, a destination the run
// clears first). Lines as the selection listing writes them.
#pragma once

#include <functional>
#include <string>

#include "backup/run/selection_listing.h"
#include "backup/tasks/backup_form.h"

namespace sv {

// Where the run would put the copies of one source folder.
struct TCopyPlace {
  // The folder's copy (trailing '/'); empty when no copy can be looked at
  // (an FTP server, a destination that cannot be resolved): every selected
  // file then counts as to be copied, unless the archive bit decides.
  std::string DestDir;
};

// The copy folder of entry `Index` of the form's task.
TCopyPlace CopyPlaceOf(TBackupForm& Form, int Index);

// Lists the files of `Entry` that the run would copy (with `NotCopied`:
// the selected files it would leave as they are). False when the source
// folder is missing or `Stopped` said so.
bool ListFilesToBackUp(TExtensionList& Entry, const TBackupTaskData& Task,
                       const TSelectionContext& Context, const TCopyPlace& Place,
                       bool NotCopied, bool FullPaths, TSelectionListing& Out,
                       const std::function<bool()>& Stopped = nullptr);

}  // namespace sv
