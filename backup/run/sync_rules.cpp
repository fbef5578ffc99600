// The destination-independent decisions of the synchronisation.
#include "backup/run/sync_rules.h"

#include <vector>

#include "backup/run/backup_run.h"
#include "backup/run/source_scan.h"
#include "backup/tasks/extension_list.h"
#include "backup/tasks/security_copy_names.h"
#include "foundation/file_search.h"
#include "foundation/path_utils.h"
#include "foundation/settings_location.h"
#include "foundation/string_utils.h"
#include "foundation/text_filter.h"
#include "foundation/unicode.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// Case-insensitive suffix test; a string shorter than the tail never matches.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && SameText(s.substr(s.size() - tail.size()), tail);
}

bool InList(const std::vector<std::string>& list, const std::string& type) {
  for (const std::string& t : list)
    if (SameText(t, type)) return true;
  return false;
}

// Without a task file suffix and with folder mode sdNone, the program-wide suffix applies;
// otherwise the task's file suffix is used, even when it is empty.
std::string BakMask(const TBackupTaskData& task) {
  const TSvSecCopySettings& g = TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
  return task.BakSec.FileSuffix.empty() && task.BakSec.DirMode == sdNone ? g.BakSuffix : task.BakSec.FileSuffix;
}

}  // namespace

// A second stat without following links tells whether the path itself is a link. Any error other
// than file or path not found gives prUnknown, so callers keep what they cannot judge.
TPresence PathPresence(const std::string& path, bool follow_links, bool* is_link) {
  FileStat st;
  const int r = FileSystem::Current().Stat(path, follow_links, &st);
  if (r == 0) {
    if (is_link) {
      FileStat lst;
      *is_link = FileSystem::Current().Stat(path, false, &lst) == 0 && lst.IsSymlink();
    }
    return prPresent;
  }
  return (r == ERROR_FILE_NOT_FOUND || r == ERROR_PATH_NOT_FOUND) ? prMissing : prUnknown;
}

// The forms are tested in the order zip, gz, enc, and only those the task uses count: with
// CompressAsZip, "a.txt.zip" gives Form 1, Source "a.txt" and Ext ".zip".
TSyncName SyncSourceName(TBackupRun& Run, const std::string& t) {
  TBackupRun& run = Run;
  const TBackupTaskData& task = run.Form().Task;
  TSyncName n;
  n.Source = t;
  const bool encrypt = run.Encryption != nullptr;
  if (task.CompressAsZip && EndsWithNoCase(t, ".zip")) {
    n.Form = 1;
  } else if (task.Compress && (EndsWithNoCase(t, ".gz") || EndsWithNoCase(t, ".gze"))) {
    n.Form = 2;
  } else if (encrypt && EndsWithNoCase(t, ".enc")) {
    n.Form = 3;
  }
  if (n.Form != 0) n.Source = t.substr(0, t.find_last_of('.'));
  // A backup security copy stands for its file.
  if ((n.Form == 0 || n.Form == 3) && task.KeepBak && HasBakSuffix(n.Source, BakMask(task), true))
    n.Source = RemoveBakSuffix(n.Source, BakMask(task));
  // Ext is set only for a packed or encrypted form; a plain security copy whose suffix was removed
  // changes Source but keeps Ext empty.
  n.Ext = n.Source != t && n.Form != 0 ? t.substr(t.find_last_of('.')) : std::string();
  return n;
}

TSyncFileVerdict JudgeSyncFile(TBackupRun& Run, TExtensionList& List, const std::string& SourceDir,
                               const std::string& t, const TSyncName& Name, bool AllOrphans, bool IsRoot) {
  const TBackupTaskData& task = Run.Form().Task;
  const std::string S_dir = RemovePathDelimiters(SourceDir);
  const std::string P = AddPathDelimiter(S_dir) + Name.Source;
  const std::string& src = Name.Source;
  bool orphan;
  TPresence pp = prMissing;
  // When the source folder is gone, or in mode 3 with IncludeDirs at the root, every file counts
  // as an orphan and no stat is made.
  if (AllOrphans || (task.SyncMode == 3 && List.IncludeDirs && IsRoot)) {
    orphan = true;
  } else {
    pp = PathPresence(P, false);
    // An unknown presence keeps the file before any selection test is made.
    if (pp == prUnknown) return sfKeepUnknown;
    if (Name.Form == 1) {
      orphan = pp == prMissing;
    } else if (Name.Form == 2) {
      // A file that is never compressed may itself end in ".gz".
      orphan = pp == prMissing &&
               !(InList(task.AktNoComp, FileTypeName(t)) && PathPresence(AddPathDelimiter(S_dir) + t, false) == prPresent);
    } else {
      // A plain copy of what should be packed or encrypted is outdated.
      const bool should_pack = task.CompressAsZip || (task.Compress && !InList(task.AktNoComp, FileTypeName(src)));
      const bool should_encrypt = Run.Encryption != nullptr && Name.Form != 3;
      // For a plain or encrypted copy, the file is an orphan when packing would now apply, when
      // encryption applies and this copy is not encrypted, or when the source is missing.
      orphan = should_pack || should_encrypt || pp == prMissing;
    }
  }
  bool remove = orphan;
  // In mode 1, or when the source folder is gone, the orphan test alone decides.
  if (task.SyncMode >= 2 && !AllOrphans) {
    std::string type;
    bool selected = IsTypeSelected(src, List, type) && (!List.FFilter || List.FFilter->MatchesFilter(src));
    if (task.SyncMode == 2) {
      // Only the run's full selection may remove a file whose source is
      // there (a copy in an outdated form).
      if (selected && pp == prPresent) {
        // The date, size and attribute selection is judged on the source file, under the source
        // name.
        TFileInfo info;
        if (GetFileInfo(P, info)) {
          info.Name = src;
          selected = IsFileSelected(info, List, Run.Selection);
        }
      }
      // Mode 2 removes only orphans that the selection still takes, and never in the root when
      // IncludeDirs is set.
      remove = orphan && selected && !(IsRoot && List.IncludeDirs);
    } else {
      // Date, size and attributes decide what this run copies, not what
      // the destination may keep: a file that is still at the source and
      // passes the name and type selection stays.
      remove = orphan || !selected;
    }
  }
  if (remove) return sfRemove;
  // Every kept file whose source is not present, whether missing or not selected, is reported as
  // sfKeepExcluded.
  return pp == prPresent ? sfKeepPresent : sfKeepExcluded;
}

TSyncDirStep JudgeSyncSubDir(TBackupRun& Run, const TExtensionList& List, const std::string& S,
                             bool AllOrphans, bool Included) {
  const TBackupTaskData& task = Run.Form().Task;
  TSyncDirStep step;
  bool is_link = false;
  TPresence p = AllOrphans ? prMissing : PathPresence(S, true, &is_link);
  // In mode 1 without junctions, a link to a folder counts as missing, so its destination copy is
  // removed.
  if (p == prPresent && is_link && task.SyncMode == 1 && !task.UseJunctions) p = prMissing;
  if (p == prUnknown) {
    step.Unknown = true;
    return step;
  }
  // SubDirList holds paths with a trailing delimiter, so S gets one before the lookup.
  const bool in_list = List.SubDirList.Contains(AddPathDelimiter(S));
  if (task.SyncMode == 1) {
    step.Walk = p == prPresent;
    step.WalkIncluded = true;
    step.Remove = p != prPresent;
  } else if (List.IncludeDirs) {
    if (p == prPresent) {
      step.Walk = true;
      step.WalkIncluded = Included || in_list;
      step.RemoveIfLeaf = !step.WalkIncluded && task.SyncMode == 3;
    } else {
      step.Remove = Included || in_list || task.SyncMode == 3;
    }
  } else if (!in_list) {
    step.Walk = p == prPresent;
    step.WalkIncluded = true;
    step.Remove = p != prPresent;
  } else {
    // An excluded folder is never walked; only mode 3 removes it.
    step.Remove = task.SyncMode == 3;
  }
  return step;
}

}  // namespace sv
