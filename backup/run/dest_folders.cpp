// Destination folders, backup modes, zip names, clearing and the work on a
// destination folder after its source folder was backed up.
#include "backup/run/dest_folders.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "backup/run/dest_links.h"
#include "backup/run/dest_sync.h"
#include "backup/run/run_files.h"
#include "backup/run/security_copies.h"
#include "backup/run/zip_backup.h"
#include "backup/tasks/selection_description.h"
#include "foundation/bu_consts.h"
#include "foundation/destinations.h"
#include "foundation/error_texts.h"
#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace sv {

void ReportClearedContents(TBackupRun& Run, const std::string& Dir, int Deleted) {
  if (Deleted <= 0) return;
  const std::string text = Format(_("Contents of directory was deleted: \"%s\""), {Dir});
  Run.MailBody.push_back("  ->  " + text);
  std::string count = GetFileCountText(Deleted, true);
  // A count text that does not already start with a space gets one, so the log line reads text
  // plus count. An empty count text is appended as it is.
  if (!count.empty() && count[0] != ' ') count.insert(0, " ");
  Run.Log.WriteToLog(1, "  ->  " + text + count);
}

namespace fs = std::filesystem;

namespace {

// Last folder name of a path (a trailing delimiter ignored).
std::string LastName(const std::string& path) {
  // Trailing delimiters are stripped first, so "/data/photos/" yields "photos" rather than an
  // empty name. A path without any '/' is returned whole.
  const std::string p = RemovePathDelimiters(path);
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

// With a template, the name comes from expanding its destination placeholders with the first
// source volume and the task's backup count. Without one, it is "SV-Zip-" followed by today's
// date.
std::string TBackupRun::MakeZipName(const std::string& Template) {
  std::string name;
  if (!Template.empty()) {
    name = ExpandDestPlaceholders(Template, form_.GetFirstSourceVolume(),
                                  form_.Task.BackupCount);
  } else {
    name = "SV-Zip-" + FormatDateTime("yyyy-mm-dd", Now());
  }
  // One trailing dot is dropped. ".zip" is then appended unless the name already ends in it in any
  // letter case, so "Week." becomes "Week.zip" and "Data.ZIP" is kept as it is.
  if (!name.empty() && name.back() == '.') name.pop_back();
  if (name.size() < 4 || LowerCase(name.substr(name.size() - 4)) != ".zip") name += ".zip";
  return name;
}

// Index 0 to 3 follows the order of ApplyBackupMode's labels. Out-of-range indexes are clamped, so
// -1 gives "Updt" and 7 gives "Incr".
std::string TBackupRun::ReplaceModePlaceholder(const std::string& Dest, int ModeIndex) {
  static const char* const kModes[] = {"Updt", "Full", "Diff", "Incr"};
  return ReplaceWord(Dest, "%mode%", kModes[std::clamp(ModeIndex, 0, 3)]);
}

// Both sides get a trailing delimiter before the prefix test, so "/data/pho" is not taken as
// containing "/data/photo". Index is limited to the folders that exist, and the comparison is
// plain case-sensitive text.
bool TBackupRun::IsNotInEarlierSource(const std::string& Path, int Index) const {
  const int last = std::min(Index, form_.DirCount());
  const std::string p = AddPathDelimiter(Path);
  for (int i = 0; i < last; ++i) {
    const std::string earlier = AddPathDelimiter(form_.Dir(i).SPath);
    if (p.compare(0, earlier.size(), earlier) == 0) return false;
  }
  return true;
}

// A folder that cannot be listed counts as holding more than the stamp. An empty folder counts as
// holding only the stamp.
bool TBackupRun::HoldsOnlyTimeStamp(const std::string& Folder) {
  std::vector<DirEntry> entries;
  if (FileSystem::Current().ListDir(Folder, &entries) != 0) return false;
  for (const DirEntry& entry : entries)
    if (entry.name != kTimeStampFile) return false;
  return true;
}

// The file holds the raw 8 bytes of the TDateTime. An existing file is deleted first, and the
// write is abandoned if that deletion fails. The file's time is then set to Time, and the result
// of that step is ignored.
bool TBackupRun::WriteTimeStampFile(const std::string& Folder, TDateTime Time) {
  const std::string name = AddPathDelimiter(Folder) + kTimeStampFile;
  if (XlFileExists(name) && XlDeleteFile(name, true) != 0) return false;
  static_assert(sizeof(double) == 8);
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &Time, 8);
  if (WriteWholeFile(name, bytes) != 0) return false;
  XlSetFileTime(name, DateTimeToFileTime(Time));
  return true;
}

// A missing, unreadable or short file gives 0, so callers see a zero time rather than an error.
TDateTime TBackupRun::ReadTimeStampFile(const std::string& Folder) {
  std::string bytes;
  if (ReadFileStart(AddPathDelimiter(Folder) + kTimeStampFile, 8, bytes) != 0 || bytes.size() != 8) return 0;
  TDateTime t;
  std::memcpy(&t, bytes.data(), 8);
  return t;
}

// A special mode of 1 to 3 overrides the task's flags bitwise: 1 gives Full (no archive attribute,
// ClearDest left as the task has it), 2 gives Differential and 3 gives Incremental. Otherwise no
// clearing means Update, clearing without the archive attribute means Full, and clearing with it
// means Differential or Incremental, depending on ArchBit.
void TBackupRun::ApplyBackupMode(int& mode_index, std::string& mode_label) {
  TBackupTaskData& task = form_.Task;
  ClearDest = task.ClearDest;
  UseArch = task.UseArch;
  ArchBit = task.ArchBit;
  if (SpecMode >= 1 && SpecMode <= 3) {
    UseArch = (SpecMode & 2) != 0;
    ArchBit = (SpecMode & 1) != 0;
    // Differential and incremental special modes force clearing, except for destination modes
    // numbered from dmZipTask on.
    if (SpecMode >= 2 && task.DestMode < dmZipTask) ClearDest = true;
    mode_index = SpecMode;
  } else if (!ClearDest) {
    mode_index = 0;
  } else if (!UseArch) {
    mode_index = 1;
  } else {
    mode_index = ArchBit ? 3 : 2;
  }
  static const char* const kLabels[] = {"Update", "Full (new)", "Differential", "Incremental"};
  mode_label = _(kLabels[mode_index]);
}

// Builds the destination below BaseDir by the task's layout, with a trailing delimiter, and sets
// DriveLevel to the folder holding the drive subfolders (the base itself in the other layouts).
// With BaseDir "/bak", RelPath "Users/Docs" and dmFullPath, the result is "/bak/Users/Docs/". With
// SourcePath "/srv/Docs" and dmRootFolder, it is "/bak/Docs/".
std::string TBackupRun::DestDirForSource(const std::string& SourcePath, const std::string& Drive,
                                         const std::string& RelPath, std::string& DriveLevel) const {
  const TBackupTaskData& task = form_.Task;
  const std::string base = AddPathDelimiter(BaseDir);
  DriveLevel = base;
  switch (task.DestMode) {
    case dmDriveFolders:
    case dmZipDriveFolders: {
      // An empty DriveId in the task falls back to the default drive id.
      const std::string driveid = task.DriveId.empty() ? GetDefaultDriveId() : task.DriveId;
      DriveLevel = base + MakeDriveFolder(driveid, Drive);
      return AddPathDelimiter(DriveLevel + RelPath);
    }
    case dmFullPath:
    case dmZipFullPath: return AddPathDelimiter(base + RelPath);
    case dmOneFolder: return base;
    case dmRootFolder: {
      const std::string last = LastName(SourcePath);
      // A source with no last name, such as a root, goes straight into the base.
      return last.empty() ? base : AddPathDelimiter(base + last);
    }
    default: return base;
  }
}

// A source lying inside an earlier source is logged as overlapping, and its destination is not
// cleared.
void TBackupRun::ClearDestFolder(int index, const std::string& dest_dir) {
  const TExtensionList& entry = form_.Dir(index);
  if (!IsNotInEarlierSource(entry.SPath, index)) {
    const std::string text = Format(_("Overlapping directory was not deleted: \"%s\""), {dest_dir});
    MailBody.push_back("  *** " + text);
    Log.WriteErrorToLog("B", text);
    return;
  }
  // Subtracting the fractional part keeps only the day. A start at 9:00 on the same day as a stamp
  // written at 8:00 therefore clears nothing, while a start on any later day does.
  if (UseArch && !(StartTime - std::fmod(StartTime, 1.0) > LastTimeStamp - std::fmod(LastTimeStamp, 1.0)))
    return;  // archive-bit mode: one clearing per day
  ui_.SetPrompt(_("is being deleted"), dest_dir);
  int deleted = 0, errors = 0;
  // Totals.DeletedFiles is increased only from the count this call reports back.
  const bool ok = file_ops_.DeleteDirTreeLogged(dest_dir, std::string(), deleted, errors, Totals.DeletedFiles,
                                                0, true, true, false, "B");
  Totals.DeletedFiles += deleted;
  ReportClearedContents(*this, RemovePathDelimiters(dest_dir), deleted);
  // On failure the files that did go are still reported before the error line.
  if (!ok) {
    const std::string text = Format(_("Error deleting contents of directory: \"%s\""), {dest_dir});
    MailBody.push_back("  *** " + text);
    Log.WriteErrorToLog("B", text);
  }
}

// The walk returns the updated totals, and this destination becomes the one AfterAllFolders
// compares with the base. The per-folder count and byte figures are stored on the entry only when
// the status is bsOK or bsFull; otherwise the entry keeps its earlier figures.
void TBackupRun::BackupFolderData(TExtensionList& entry, const std::string& source_dir,
                                  const std::string& dest_dir, uint32_t attr, const TFileTimestamps& times,
                                  bool interactive) {
  Mail1("  ->  " + _("Data backup"));
  const TRunCounters before = Totals;
  Totals = WalkSourceFolder(entry, source_dir, dest_dir, attr, times, interactive);
  LastDestDir = dest_dir;
  LogFolderStatus(before, Totals);
  if (BuStatus == bsOK || BuStatus == bsFull) {
    entry.ICount = Totals.SelectedFiles - before.SelectedFiles;
    entry.IBytes = Totals.SelectedBytes - before.SelectedBytes;
  }
}

void TBackupRun::EndOfFolderWork(const std::string& dest_dir, const std::string& source_dir,
                                 uint32_t attr, const TFileTimestamps& times) {
  const TBackupTaskData& task = form_.Task;
  const std::string dir = RemovePathDelimiters(dest_dir);
  if (!XlDirectoryExists(dir) || IsDriveRoot(dir)) return;
  // With EmptyDirs set, BackupOneFolder has not created the destination beforehand. An empty
  // destination is removed together with each parent that becomes empty, stopping at BaseDir or at
  // the first folder that cannot be removed. The attribute and timestamp steps below are skipped
  // then.
  if (XlIsEmptyDirectory(dir) && task.EmptyDirs) {
    std::string d = dir;
    const std::string base = RemovePathDelimiters(BaseDir);
    while (d != base && XlIsEmptyDirectory(d)) {
      // Unless the task copies no attributes, the folder is reset to archive plus directory before
      // it is removed.
      if (!task.CopyNoAttributes) XlFileSetAttr(d, faArchive | faDirectory);
      const int error = XlRemoveDirectoryEx(d, true);
      if (error != 0) {
        Log.WriteToLog(3, "      " + Format(_("Error deleting directory: \"%s\""), {d}) + " (" +
                              AttrToLetters(XlFileGetAttr(d)) + ")");
        Log.WriteToLog(3, "      => " + Format(_("System error: %s"), {SystemErrorMessage(error)}));
        break;
      }
      Log.WriteToLog(3, "      " + Format(_("Empty directory was deleted: \"%s\""), {d}));
      // Moves one level up, and the loop test stops it at the base.
      d = RemovePathDelimiters(fs::path(d).parent_path().string());
    }
    return;
  }
  // In the one-folder layout every source shares the base, so the base does not take any one
  // source's attributes.
  if (!task.CopyNoAttributes && task.DestMode != dmOneFolder)
    file_ops_.SetAttributesLogged(dir, attr | faDirectory, "B", false);
  // Times are set after the copying, which would otherwise move the folder's write time. They are
  // valid only when they were read from a source that is not a drive root.
  if (times.Valid) {
    const int error = XlSetDirTimestamps(dir, times, true, task.CreationTime);
    if (error != 0)
      Log.WriteErrorToLog(6, "B", GetCopyErrorText(0x1000 | 0x20F, dir), error);
    else
      Log.WriteToLog(3, "      " + Format(_("Set timestamp: \"%s\" => %s"),
                                         {dir, TimeStampToText(FileTimeToLocalDateTime(times.LastWriteTime))}));
  }
  (void)source_dir;
}

// FTP runs finish in their own method. A local base holding nothing but the stamp loses the stamp.
// The folder itself is removed too, unless it is the task's fixed destination: the resolved
// BaseDest, with no date or time placeholder in the destination text.
void TBackupRun::AfterAllFolders() {
  const TBackupTaskData& task = form_.Task;
  if (Ftp) {
    FtpAfterAllFolders();
    return;
  }
  const std::string base = RemovePathDelimiters(BaseDir);
  if (HoldsOnlyTimeStamp(base)) {
    XlDeleteFileIfExists(AddPathDelimiter(base) + kTimeStampFile, true);
    const bool fixed_dest = RemovePathDelimiters(ResolveVolumePathText(BaseDest, false)) == base &&
                            !HasDateTimePlaceholder(task.Destination);
    if (!fixed_dest) XlRemoveDirectory(base);
    return;
  }
  if (ClearDest || task.WriteTsFile) WriteTimeStampFile(base, StartTime);
  // The shadow-copy document goes into the drive-level folder of the last source handled,
  // replacing an earlier copy there. Zip-task runs do not get it, and a failed copy is only
  // logged.
  if (!VssDocument.empty() && task.DestMode != dmZipTask) {
    std::error_code ec;
    fs::copy_file(VssDocument, AddPathDelimiter(DriveLevelDir) + "VssBackupDoc.xml",
                  fs::copy_options::overwrite_existing, ec);
    if (ec) Log.WriteErrorToLog("B", ec.message());
  }
  // When the last folder written was the base itself, outside the one-folder layout,
  // EndOfFolderWork has already given the base its source's times. In every other case the base's
  // write and access times become the run's start time.
  if (RemovePathDelimiters(LastDestDir) != base || task.DestMode == dmOneFolder) {
    TFileTimestamps times;
    times.Valid = true;
    times.LastWriteTime = LocalDateTimeToFileTime(StartTime);
    times.LastAccessTime = times.LastWriteTime;
    const int error = XlSetDirTimestamps(base, times, false, false);
    if (error != 0) Log.WriteErrorToLog("B", GetCopyErrorText(0x1000 | 0x20F, base, TimeStampToText(StartTime)), error);
  }
}

// Only NTFS counts as keeping alternate streams and document summaries. Permissions are also kept
// by LTFS, remote, ReFS and BTRFS sources. Any other type yields a warning for each of these
// options the task turns on.
std::vector<std::string> SourceFileSystemWarnings(const TBackupTaskData& task, TFileSystem source) {
  std::vector<std::string> warnings;
  const std::string where = _("source");
  if (task.CopyAltStreams && source != fsNtfs)
    warnings.push_back(Format(_("The file system at the %s does not support alternate data streams!"), {where}));
  if (task.CopySummary && source != fsNtfs)
    warnings.push_back(Format(_("The file system at the %s does not support document summaries!"), {where}));
  const bool keeps_permissions = source == fsNtfs || source == fsLtfs || source == fsRemote ||
                                 source == fsReFS || source == fsBTRFS;
  if (task.CopyPermissions && !keeps_permissions)
    warnings.push_back(Format(_("The file system at the %s does not support file permissions!"), {where}));
  return warnings;
}

// Returns false only when ResolveSourceDir gives 1223. A folder that is not selected, unavailable,
// behind a link or canceled returns true and reports through the log, mail, Totals or BuStatus.
bool TBackupRun::BackupOneFolder(int index, bool interactive, bool media_prompts) {
  TBackupTaskData& task = form_.Task;
  TExtensionList& entry = form_.Dir(index);
  if (!entry.Selected) {
    Log.WriteToLog(2, "  " + OrdinalText(index + 1) + _("Directory") + ": " +
                          Format(_("Not selected: \"%s\""), {entry.SPath}));
    return true;
  }
  TSourcePlace place;
  // The medium prompt is offered only when prompts are allowed and the task does not skip missing
  // folders.
  const int res = ResolveSourceDir(entry, place.Rel, place.Drive, place.Resolved, media_prompts && !task.SkipDir);
  if (res == 1223) return false;  // the user closed the medium prompt
  if (ReportUnavailableSource(index, entry, place, res, media_prompts)) return true;
  entry.IsAvailable = true;
  // This must come before LogFolderSelection, whose warnings read SourceType.
  NoteSourceFileSystem(place.Resolved);
  LogFolderHeader(index, entry, place.Resolved, place.Rel, place.Drive);
  LogFolderSelection(entry);
  const std::string dest_dir = ShowFolderDestination(place);
  Log.LogTime = true;
  if (Ftp) return BackupFtpFolder(entry, place, dest_dir, interactive);
  // Nothing is cleared, synchronised or written through a link planted
  // between the destination and this folder's place in it.
  const std::string planted = FindDestinationLink(BaseDir, dest_dir);
  if (!planted.empty()) {
    Log.WriteErrorToLog("B", DestinationLinkText(planted));
    MailBody.push_back("  *** " + DestinationLinkText(planted));
    ++Totals.Errors;
    return true;
  }
  // Zip archives are never cleared away: a new one replaces its predecessor
  // only once it is complete.
  if (ClearDest && !ZipRun) ClearDestFolder(index, dest_dir);
  uint32_t attr = faDirectory;
  TFileTimestamps times;
  // A drive root keeps the plain directory attribute and invalid times, so EndOfFolderWork puts no
  // root attributes or times on the destination. A negative attribute result also leaves the
  // default.
  if (!IsDriveRoot(RemovePathDelimiters(place.Resolved))) {
    const int32_t a = XlFileGetAttr(place.Resolved);
    if (a >= 0) attr = static_cast<uint32_t>(a);
    XlGetDirTimestamps(place.Resolved, true, times);
  }
  // The stop check comes after any clearing but before anything is created or copied.
  if (ui_.Stopped()) {
    BuStatus = ui_.CancelAll() ? bsCancelAll : bsCanceled;
    return true;
  }
  // The destination is created now even for an empty source. Failing to create it counts one error
  // and skips the folder.
  if (!task.EmptyDirs && !file_ops_.ForceDirLogged(RemovePathDelimiters(dest_dir), "B", false)) {
    ++Totals.Errors;
    return true;
  }
  CurDestRoot = RemovePathDelimiters(dest_dir);
  // A cleared destination is never synchronised. With SyncBefore the sync runs before the walk;
  // otherwise it runs after it, and only if the walk left the run OK.
  const bool sync = SyncAllowed && !ClearDest;
  const std::string source_dir = AddPathDelimiter(place.Resolved);
  if (sync && task.SyncBefore) RunLocalSync(*this, entry, source_dir, dest_dir, interactive);
  CurDir = RemovePathDelimiters(dest_dir);
  BackupFolderData(entry, source_dir, dest_dir, attr, times, interactive);
  if (sync && !task.SyncBefore && BuStatus == bsOK) RunLocalSync(*this, entry, source_dir, dest_dir, interactive);
  EndOfFolderWork(dest_dir, place.Resolved, attr, times);
  // Aged security folders are pruned only after an OK folder, and the returned count is added to
  // the errors.
  if (BuStatus == bsOK && task.KeepBak)
    Totals.Errors += DeleteAgedSecurityDirs(*this, DatedSecurityDirsFolder(dest_dir, BaseDir));
  return true;
}

// Returns true when the folder is unavailable. The error is the resolve error or, for a resolved
// folder, the error of a listing test. The dialog appears only with media prompts, when missing
// folders are not skipped and res is not 1246. The mail and log always get the line, and the exit
// state is set to source-not-found.
bool TBackupRun::ReportUnavailableSource(int index, TExtensionList& entry, const TSourcePlace& place, int res,
                                         bool media_prompts) {
  int list_error = 0;
  if (res == 0) XlCanListDirectory(place.Resolved, list_error);
  const int error = res != 0 ? res : list_error;
  if (error == 0) return false;
  entry.IsAvailable = false;
  LogFolderHeader(index, entry, place.Resolved, place.Rel, place.Drive);
  const std::string text = Format(GetDirErrorFormat(error), {entry.SPath});
  if (media_prompts && !form_.Task.SkipDir && res != 1246) ui_.ShowError(text);
  MailBody.push_back("  *** " + text);
  Log.WriteErrorToLog("B", text, error);
  ++Totals.Errors;
  exit_state_ = kExitSourceNotFound;
  return true;
}

// The automatic setting relies on TargetType already holding the destination's type. It becomes 3
// only when the two types differ and at least one is FAT or exFAT, and 2 otherwise. An NTFS source
// with a FAT target gives 3, and two FAT volumes give 2.
void TBackupRun::NoteSourceFileSystem(const std::string& Resolved) {
  SourceType = GetDestFileSystem(Resolved);
  DstIgnore = form_.Task.DstIgnore;
  // "Automatic" hour tolerance: only between file systems that keep times
  // differently (FAT keeps local time).
  if (DstIgnore & 2) {
    const bool fat_s = SourceType == fsFat || SourceType == fsExtFat;
    const bool fat_t = TargetType == fsFat || TargetType == fsExtFat;
    DstIgnore = (SourceType == TargetType || (!fat_s && !fat_t)) ? 2 : 3;
  }
}

// Filter details are written only at log mode 2 and above. File-system warnings are skipped only
// for zip runs in layouts numbered below dmZipDriveFolders.
void TBackupRun::LogFolderSelection(const TExtensionList& entry) {
  const TBackupTaskData& task = form_.Task;
  if (Log.CurrentLogMode() >= 2) {
    if (entry.IncludeDirs) Log.WriteToLog(2, "    " + _("Subdirectories") + ": " + _("Selected only"));
    Log.WriteToLog(2, "    " + Format(_("Filter: %s"), {DescribeSelection(entry)}));
  }
  if (!ZipRun || task.DestMode >= dmZipDriveFolders)
    for (const std::string& warning : SourceFileSystemWarnings(task, SourceType))
      Log.WriteToLog(2, "  *** " + warning);
}

// Also records DriveLevelDir, which AfterAllFolders uses for the shadow-copy document. When the
// zip run gives no archive name for this source, the folder is shown instead.
std::string TBackupRun::ShowFolderDestination(const TSourcePlace& place) {
  std::string drive_level;
  const std::string dest_dir = DestDirForSource(place.Resolved, place.Drive, place.Rel, drive_level);
  DriveLevelDir = drive_level;
  ui_.SetDestination(dest_dir);
  // In the zip modes of one archive per task or per folder the destination
  // line names the archive.
  const std::string archive = ZipRun ? ZipRun->ArchiveName(AddPathDelimiter(place.Resolved)) : std::string();
  const std::string dest_shown = archive.empty() ? RemovePathDelimiters(dest_dir) : archive;
  Mail1("  " + _("Dest.: ") + dest_shown, 0);
  Log.WriteToLog(1, "    " + _("Dest.: ") + dest_shown);
  return dest_dir;
}

// Works on a copy of Totals that the caller stores back. A new guard is made for each walk and
// reset afterwards, so excluded places never carry over from another source. The destination is
// excluded in case it lies inside the source.
TRunCounters TBackupRun::WalkSourceFolder(TExtensionList& entry, const std::string& source_dir,
                                          const std::string& dest_dir, uint32_t attr,
                                          const TFileTimestamps& times, bool interactive) {
  TRunCounters c = Totals;
  // The run's own places are left out should they lie inside this source.
  WalkGuard = std::make_unique<TSourceWalkGuard>();
  if (!Ftp) {
    // (Remote folders are no places of the local file system.)
    WalkGuard->AddOwnFolder(BaseDir);
    WalkGuard->AddOwnFolder(dest_dir);
  }
  WalkGuard->AddOwnFolder(GetWorkTempDir());
  // The temporary folder of the settings or of /tempdir: (the log's mail
  // copy, the shadow-copy document and the zip writer's data go there).
  const std::string& temp_dir = TSuiteGlobals::Current().ProgramSettings.Directories.TempDir;
  if (!temp_dir.empty()) WalkGuard->AddOwnFolder(temp_dir);
  WalkGuard->AddOwnFile(Log.LastLogFile);
  if (ZipRun)
    ZipRun->BackupFolder(source_dir, dest_dir, entry, c, interactive);
  else
    BackupDirectory(source_dir, dest_dir, entry, c, interactive, false, attr, times, std::string(), std::string());
  WalkGuard.reset();
  return c;
}

// The mail line carries no error count. The log line adds one when this folder had errors, for
// example "3 files copied (1 error)".
void TBackupRun::LogFolderStatus(const TRunCounters& before, const TRunCounters& after) {
  const int copied = after.CopiedFiles - before.CopiedFiles;
  const int errors = after.Errors - before.Errors;
  std::string status = "    => " + _("Status: ") +
                       FormatCount(_("No files copied"), _("1 file copied"), _("%u files copied"), true, copied);
  if (form_.Task.Verify) status += " " + _("and verified");
  MailBody.push_back(status);
  if (errors > 0) status += " (" + FormatCount("", _("1 error"), _("%u errors"), true, errors) + ")";
  Log.WriteToLog(1, status);
}

}  // namespace sv
