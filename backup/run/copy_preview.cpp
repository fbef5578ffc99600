#include "backup/run/copy_preview.h"

#include "backup/run/copy_decision.h"
#include "backup/run/directory_backup.h"
#include "backup/tasks/source_removal.h"
#include "foundation/bu_consts.h"
#include "foundation/destinations.h"
#include "foundation/file_attributes.h"
#include "foundation/path_utils.h"
#include "foundation/unicode.h"

namespace sv {

namespace {

// The hour tolerance as the run settles it for this pair of file systems.
int HourTolerance(const TBackupTaskData& task, const std::string& source, const std::string& dest) {
  int dst_ignore = task.DstIgnore;
  if (dst_ignore & 2) {
    const TFileSystem s = GetDestFileSystem(source);
    const TFileSystem t = GetDestFileSystem(dest);
    const bool fat_s = s == fsFat || s == fsExtFat;
    const bool fat_t = t == fsFat || t == fsExtFat;
    dst_ignore = (s == t || (!fat_s && !fat_t)) ? 2 : 3;
  }
  return dst_ignore;
}

}  // namespace

TCopyPlace CopyPlaceOf(TBackupForm& Form, int Index) {
  TCopyPlace place;
  if (Index < 0 || Index >= Form.DirCount() || Form.Task.BuFtp) return place;
  const std::string base = ResolvedTaskDestination(Form);
  if (base.empty()) return place;
  place.DestDir = BuildDestDir(Form.Task.DestMode, Form.Task.DriveId, AddPathDelimiter(base),
                               Form.Dir(Index).SPath);
  if (!place.DestDir.empty()) place.DestDir = AddPathDelimiter(place.DestDir);
  return place;
}

bool ListFilesToBackUp(TExtensionList& Entry, const TBackupTaskData& Task,
                       const TSelectionContext& Context, const TCopyPlace& Place,
                       bool NotCopied, bool FullPaths, TSelectionListing& Out,
                       const std::function<bool()>& Stopped) {
  const bool use_arch = Task.UseArch;
  // The bit alone picks the files (the run skips those without it).
  const bool archive_picks =
      use_arch && (Task.OnlyArch || Task.ClearDest || Task.DestMode > dmRootFolder);
  // Plain copies are compared one by one; a destination the run clears
  // first holds nothing to compare with, nor does an archive.
  const bool compare = !Place.DestDir.empty() && !Task.ClearDest && Task.DestMode < dmZipTask;
  const int dst_ignore = compare ? HourTolerance(Task, Entry.SPath, Place.DestDir) : 0;
  const bool root_files = !Entry.IncludeDirs;
  const TListingJudge judge = [&](const std::string& rel_dir, const std::string& path,
                                  const TFileInfo& found, const std::string& type) {
    // In "tagged only" mode the run never copies the files of the root.
    if (rel_dir.empty() && !root_files) return false;
    TFileInfo info = found;
    if (!FollowFileLink(path, info)) return false;
    if (archive_picks && !(info.Attr & faArchive)) return false;
    if (!compare) return true;
    bool compress = Task.Compress;
    for (const std::string& t : Task.AktNoComp)
      if (SameText(t, type)) compress = false;
    const bool encrypt = Task.Encrypt;
    std::string name = Place.DestDir + rel_dir + TargetName(info.Name, Task);
    if (Task.CompressAsZip) name += ".zip";
    else if (compress && encrypt) name += ".gze";
    else if (compress) name += ".gz";
    else if (encrypt) name += ".enc";
    TFileInfo dest;
    const bool exists = GetFileInfo(name, dest) && !(dest.Attr & faDirectory);
    return DecideCopy(CopyRulesFor(Task, use_arch, dst_ignore, compress, encrypt),
                      CopyFactsFor(Task, info, name, exists ? &dest : nullptr, compress, encrypt))
        .Copy;
  };
  return ListJudgedSelection(Entry, Task, Context, judge, NotCopied, FullPaths, Out, Stopped);
}

}  // namespace sv
