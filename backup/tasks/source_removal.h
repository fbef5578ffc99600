// Taking a source folder out of a task: whether the editor may offer to
// delete the copy that earlier backups made of it, where that copy lies,
// and deleting it.
#pragma once

#include <string>

#include "backup/tasks/backup_form.h"

namespace sv {

// The task's local destination as the run resolves it (placeholders, the
// extra sub-folder, a volume name); empty when it cannot be resolved.
std::string ResolvedTaskDestination(TBackupForm& Form);

struct TRemovalPlan {
  // Offer "Delete all files backed-up from this directory": only for plain
  // copies (no zip method, no mode that clears the destination) on a local
  // destination that does not lie inside the folder itself.
  bool OfferCopy = false;
  std::string Base;     // the destination as the run would resolve it
  std::string CopyDir;  // the folder's copy below it (trailing '/')
};
TRemovalPlan PlanSourceRemoval(TBackupForm& Form, int Index);

// Deletes the copy (never the destination itself: the copy must lie below
// Base). True when it is gone; `Deleted` counts the files removed.
bool DeleteBackupCopy(const TRemovalPlan& Plan, int& Deleted);

}  // namespace sv
