// Removing source folders from the task, replacing a folder while keeping
// its place and settings slot, and the folders that are no longer there.
#include <filesystem>

#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>

#include "backup/tasks/forms/backup_form_view.h"
#include "backup/tasks/forms/view_support.h"
#include "backup/tasks/source_removal.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/placeholders.h"
#include "foundation/string_utils.h"
#include "foundation/volumes.h"

namespace sv {

using namespace view;
namespace fs = std::filesystem;

// Edits the task's list of source folders held in form_. It can remove the selected folder,
// optionally deleting its backup copy. It can replace a folder in place, keeping its slot, after
// checks on the backup method, overlap and readability. It can replace, remove or untick every
// folder marked unavailable. Each operation changes form_ first, then resets current_ and runs the
// refresh chain (RebuildDirList, SetCurrent or ShowDirEntry, UpdateReplaceMenuItems,
// UpdateSummary) before calling Changed(). ReplaceUnavailableDirs does its work by calling
// ReplaceSourceDir once for each folder the user picks.
void TBackupFormView::RemoveCurrentDir() {
  if (current_ < 0 || current_ >= form_.DirCount()) return;
  const TRemovalPlan plan = PlanSourceRemoval(form_, current_);
  bool delete_copy = false;
  // The question that can also offer to delete the backup copy is shown only when the plan offers
  // one and a handler is set; otherwise a plain confirmation is asked. Refusing either one returns
  // before anything changes.
  if (plan.OfferCopy && AskRemoveDirectory) {
    if (!AskRemoveDirectory(form_.Dir(current_).SPath, plan.CopyDir, delete_copy)) return;
  } else if (!form_.Prompts().Confirm(_("Remove selected directory from task") + "?")) {
    return;
  }
  if (delete_copy) {
    // A failed deletion is reported; the folder leaves the task all the same.
    int deleted = 0;
    if (!fs::exists(plan.CopyDir)) {
      form_.Prompts().ShowError(Format(_("Directory \"%s\" not found!"), {plan.CopyDir}));
    } else if (DeleteBackupCopy(plan, deleted)) {
      const std::string count = FormatCountStr(_("No files deleted"), _("1 file deleted"),
                                               _("%u files deleted"), true, "", deleted);
      if (InfoMessage)
        InfoMessage(Format(_("Directory was deleted: \"%s\""), {plan.CopyDir}) + "\r\n" + count);
    } else {
      form_.Prompts().ShowError(Format(_("Error deleting directory: \"%s\""), {plan.CopyDir}));
    }
  }
  form_.SelectedDirBox.erase(form_.SelectedDirBox.begin() + current_);
  // The erase has already shortened the list, so the neighbour that slid into the slot is
  // preferred. For example, removing entry 2 of 3 gives min(2, 1) = 1, the new last entry.
  // Removing the only entry gives min(0, -1) = -1, which means no selection.
  int next = std::min(current_, form_.DirCount() - 1);
  // An unavailable neighbour is passed over for the first available entry; if there is none, the
  // selection stays at -1.
  if (next >= 0 && !form_.Dir(next).IsAvailable) {
    next = -1;
    for (int i = 0; i < form_.DirCount() && next < 0; ++i)
      if (form_.Dir(i).IsAvailable) next = i;
  }
  current_ = next;
  RebuildDirList();
  SetCurrent(next);
  SyncShellTree();
  UpdateReplaceMenuItems();
  UpdateSummary();
  Changed();
}

bool TBackupFormView::ReplaceSourceDir(int index, const std::string& given) {
  // A negative index is clamped to 0, so it replaces the first entry. An index past the end fails
  // without any change.
  if (index < 0) index = 0;
  if (index >= form_.DirCount()) return false;
  pcSelection->setCurrentWidget(tsSubDir);
  std::string path = given;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::string spath = ExpandPathPlaceholders(path);
  const int kind = GetPathKind(spath);
  std::string label;
  // Only when GetPathKind returns 3 is a volume label read, and a failed read leaves the label
  // empty rather than half-filled.
  if (kind == 3 && !ReadVolumeLabel(spath, label)) label.clear();
  if (!form_.CheckMethodAgainstSources(spath, label, index)) return false;
  // The overlap is searched while skipping the entry being replaced; the message shows its index
  // one-based (overlap + 1).
  const int overlap = form_.FindOverlap(spath, index);
  if (overlap >= 0 &&
      !form_.Prompts().Confirm(Format(
          _("Overlapping directories:\r\n%s\r\noverlaps existing entry %u:\r\n%s\r\n=> Add "
            "directory anyway?"),
          {spath, overlap + 1, form_.Dir(overlap).SPath})))
    return false;
  TExtensionList& e = form_.Dir(index);
  // Everything the folder's old contents decided goes; the old folder comes
  // back when the new one cannot be read.
  const TExtensionList old(e);
  e.Clear();
  e.VPath = path;
  e.SPath = spath;
  e.VName = label;
  // A path of kind 0 counts as unavailable even if the directory exists. ScanEntry runs only for
  // an available folder, and a failed scan also restores the old entry.
  e.IsAvailable = kind != 0 && XlDirectoryExists(spath);
  if (!e.IsAvailable || !ScanEntry(e)) {
    e.Assign(old);
    form_.Prompts().ShowError(Format(_("Directory \"%s\" not found!"), {spath}));
    return false;
  }
  // The replaced entry is ticked and marked for an update, whatever its old state was.
  e.Selected = true;
  e.DoUpdate = true;
  current_ = index;
  RebuildDirList();
  UpdateReplaceMenuItems();
  ShowDirEntry(index, false);
  UpdateSummary();
  Changed();
  return true;
}

void TBackupFormView::ReplaceUnavailableDirs() {
  const int keep = current_;
  // Indices are collected first. ReplaceSourceDir never changes the number of entries, so these
  // indices stay valid through the loop.
  std::vector<int> missing;
  for (int i = 0; i < form_.DirCount(); ++i)
    if (!form_.Dir(i).IsAvailable) missing.push_back(i);
  for (int i : missing) {
    std::string folder = form_.Dir(i).VPath;
    // The folder dialog opens at the stored path and writes the chosen folder back into folder.
    // Cancelling skips only this entry.
    if (!form_.Prompts().SelectFolder(Format(_("Replacement for %s"), {form_.Dir(i).SPath}),
                                      folder, folder))
      continue;
    ReplaceSourceDir(i, folder);
  }
  // Each successful replacement moves current_ to the replaced entry, so the earlier selection is
  // restored, but only if that entry is available now.
  if (keep >= 0 && keep < form_.DirCount() && form_.Dir(keep).IsAvailable) SetCurrent(keep);
}

void TBackupFormView::RemoveUnavailableDirs() {
  bool removed = false;
  // Walking backwards keeps the indices that are not yet visited valid while entries are erased.
  for (int i = form_.DirCount() - 1; i >= 0; --i) {
    if (form_.Dir(i).IsAvailable) continue;
    form_.SelectedDirBox.erase(form_.SelectedDirBox.begin() + i);
    removed = true;
  }
  if (!removed) return;
  // Example: with current_ 4 and three entries left, next becomes 2. If nothing was selected (-1)
  // but entries remain, the first one is selected.
  int next = std::min(current_, form_.DirCount() - 1);
  if (next < 0 && form_.DirCount() > 0) next = 0;
  current_ = next;
  RebuildDirList();
  SetCurrent(next);
  UpdateReplaceMenuItems();
  UpdateSummary();
  Changed();
}

void TBackupFormView::DisableUnavailableDirs() {
  bool changed = false;
  // Entries stay in the list and are only unticked, so they can still be replaced later. Nothing
  // is refreshed when no entry changes.
  for (int i = 0; i < form_.DirCount(); ++i) {
    TExtensionList& e = form_.Dir(i);
    if (!e.IsAvailable && e.Selected) {
      e.Selected = false;
      changed = true;
    }
  }
  if (!changed) return;
  UpdateDirAvailability();
  UpdateSummary();
  Changed();
}

}  // namespace sv
