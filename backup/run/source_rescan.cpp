// Counting the selection of source folders.
#include "backup/run/source_rescan.h"

#include <vector>

#include "backup/run/backup_run.h"
#include "backup/run/dest_links.h"
#include "backup/run/source_walk_guard.h"
#include "backup/tasks/backup_form.h"
#include "foundation/date_time.h"
#include "foundation/file_attributes.h"
#include "foundation/file_links.h"
#include "foundation/path_utils.h"
#include "foundation/process_messages.h"
#include "foundation/translate.h"
#include "platform/file_system.h"

namespace sv {

namespace {

// Walks one source folder depth first and counts into the entry it holds by reference. Task,
// context and the stop callback are held by reference too, so they must outlive the scan, as they
// do for the temporary made in ScanSourceDir.
class TTreeScan {
 public:
  TTreeScan(TExtensionList& entry, const TBackupTaskData& task, const TSelectionContext& context,
            const std::function<bool()>& stopped)
      : entry_(entry), task_(task), context_(context), stopped_(stopped) {}

  // The folder Base + Sub; false when stopped.
  bool Scan(const std::string& base, const std::string& sub, bool inherited, const std::string& link_root,
            int depth) {
    // Example: base "/data", sub "a/b" gives "/data/a/b/"; an empty sub means the source root
    // itself.
    const std::string F = AddPathDelimiter(base) + (sub.empty() ? "" : AddPathDelimiter(sub));
    FileSystem& fs = FileSystem::Current();
    std::string root_below;
    // A refused folder (not a folder, too deep, a link not followed or leading round) is skipped
    // but counts as done, not as a stop. root_below becomes the link root of its sub-folders.
    if (!TSourceWalkGuard::MayWalkSelectionFolder(F, sub.empty(), task_.UseJunctions, link_root, depth,
                                                  root_below))
      return true;
    // Runs once per folder, so the window stays responsive during long walks.
    ProcessMessages();
    // "Tagged only": the source folder itself counts only when tagged.
    const bool selected = IsDirIncluded(entry_, F, false, inherited);
    // In IncludeDirs mode sub-folders inherit this folder's own selection; otherwise the inherited
    // value is just passed through.
    const bool pass_down = entry_.IncludeDirs ? selected : inherited;
    std::vector<DirEntry> entries;
    // A folder that cannot be listed is skipped quietly and still counts as success.
    if (fs.ListDir(RemovePathDelimiters(F), &entries) != 0) return true;
    // Sub-folders come before the files and are walked only in normal sub-folder mode. They are
    // walked only when this folder is selected or IncludeDirs is set, because a tagged folder may
    // lie below an untagged one. A false from any child is a stop and ends the whole walk.
    if (entry_.SubDirMode == sdmNormal && (selected || entry_.IncludeDirs)) {
      for (const DirEntry& e : entries) {
        if (!TSourceWalkGuard::IsFolderEntry(F + e.name, e)) continue;
        if (!Scan(base, sub.empty() ? e.name : AddPathDelimiter(sub) + e.name, pass_down, root_below,
                  depth + 1))
          return false;
      }
    }
    if (!selected) return true;
    for (const DirEntry& e : entries) {
      // The stop is checked before each file as well as through the recursion.
      if (stopped_ && stopped_()) return false;
      // Folders and links to folders were handled above; the lock file named SvMain.lock is never
      // counted.
      if (TSourceWalkGuard::IsFolderEntry(F + e.name, e) || e.name == "SvMain.lock") continue;
      CountFile(F + e.name, e.name);
    }
    return true;
  }

 private:
  void CountFile(const std::string& path, const std::string& name) {
    FileStat st;
    // The stat follows links, so broken links and anything not a regular file (FIFOs, devices) are
    // ignored. TCount counts only files that get past this and GetFileInfo, whether selected or
    // not.
    if (FileSystem::Current().Stat(path, true, &st) != 0 || !st.IsRegular()) return;
    TFileInfo info;
    if (!GetFileInfo(path, info)) return;
    info.Name = name;
    // The size from the stat replaces whatever GetFileInfo filled in.
    info.Size = static_cast<int64_t>(st.size);
    ++entry_.TCount;
    const std::string type = FileTypeName(name);
    const bool selected = IsFileSelected(info, entry_, context_);
    // Which list the type belongs to.
    bool included;
    // An active type filter decides alone. Otherwise, in exclude mode, a type is included unless
    // it is on the Exclude list; in include mode only when it is on the Include list.
    if (entry_.EFilter && entry_.EFilter->Mode() != fmOff)
      included = entry_.EFilter->MatchesFilter(type);
    else if (entry_.InclMode == buExclude)
      included = entry_.Exclude.IndexOf(type) < 0;
    else
      included = entry_.Include.IndexOf(type) >= 0;
    TExtTypeList& list = included ? entry_.Include : entry_.Exclude;
    // The type is registered in its list even for unselected files, so the lists show every type
    // seen; the counts go to the item at the index Add returns.
    const int i = list.Add(type);
    if (!selected) return;
    ++list.Objects(i).FileCount;
    list.Objects(i).SizeCount += info.Size;
    if (included) {
      ++entry_.ICount;
      entry_.IBytes += info.Size;
    } else {
      ++entry_.ECount;
      entry_.EBytes += info.Size;
    }
  }

  TExtensionList& entry_;
  const TBackupTaskData& task_;
  const TSelectionContext& context_;
  const std::function<bool()>& stopped_;
};

}  // namespace

bool ScanSourceDir(TExtensionList& Entry, const TBackupTaskData& Task, const TSelectionContext& Context,
                   const std::function<bool()>& Stopped) {
  // Copy taken first so a missing root or a stop can restore the entry exactly.
  const std::unique_ptr<TExtensionList> saved = TExtensionList::CreateAssign(Entry);
  if (Entry.EFilter && Entry.EFilter->Mode() != fmOff)
    Entry.Clear();
  else
    Entry.Reset();
  FileStat st;
  const std::string root = RemovePathDelimiters(Entry.SPath);
  // The root must exist and be a folder (links followed); otherwise the entry is restored and
  // false returned.
  bool ok = FileSystem::Current().Stat(root, true, &st) == 0 && st.IsDirectory();
  if (ok) ok = TTreeScan(Entry, Task, Context, Stopped).Scan(root, std::string(), false, std::string(), 0);
  if (!ok) Entry.Assign(*saved);
  return ok;
}

void ScanSelectedDirs(TBackupForm& Form, bool All, const TSelectionContext& Context,
                      const std::function<bool()>& Stopped) {
  for (int i = 0; i < Form.DirCount(); ++i) {
    TExtensionList& entry = Form.Dir(i);
    // Skipped unless marked DoUpdate, or All is set and the folder is ticked.
    if (!entry.DoUpdate && !(All && entry.Selected)) continue;
    // After a stop the remaining folders keep DoUpdate, so they are still counted on a later scan.
    if (!ScanSourceDir(entry, Form.Task, Context, Stopped)) break;
    entry.SyncCount = 0;
    entry.DoUpdate = false;
  }
}

void RescanBeforeRun(TBackupRun& Run) {
  TBackupForm& form = Run.Form();
  TSelectionContext context;
  // One context for all folders, so every folder is tested against the same today and last-backup
  // time.
  context.Heute = Today();
  context.LastBackupTime = form.Task.LastBackupTime;
  context.CmdTmPeriod = form.CmdTmPeriod;
  Run.Ui().SetPrompt(_("Scanning directories"), std::string());
  // Only a scan that has something to count shows its status window.
  bool any = false;
  // Same condition ScanSelectedDirs applies with All = ScanDirs, so the status window opens only
  // when at least one folder will be scanned.
  for (int i = 0; i < form.DirCount(); ++i)
    any = any || form.Dir(i).DoUpdate || (form.Task.ScanDirs && form.Dir(i).Selected);
  if (any) Run.Ui().ShowScanStatus(_("Scanning directories"));
  ScanSelectedDirs(form, form.Task.ScanDirs, context, [&Run] { return Run.Ui().Stopped(); });
  if (any) Run.Ui().CloseScanStatus();
}

}  // namespace sv
