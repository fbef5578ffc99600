// TBackupRun::BackupDirectory: one source folder and its subtree.
#include "backup/run/directory_backup.h"

#include <unistd.h>

#include <map>
#include <set>
#include <vector>

#include "backup/run/copy_extras.h"
#include "backup/run/copy_decision.h"
#include "backup/run/copy_temp_names.h"
#include "backup/run/dest_links.h"
#include "backup/run/dir_walk.h"
#include "backup/run/run_files.h"
#include "backup/run/security_copies.h"
#include "backup/tasks/task_limits.h"
#include "engine/copy_result.h"
#include "engine/zip_names.h"
#include "foundation/bu_consts.h"
#include "foundation/error_texts.h"
#include "foundation/file_attributes.h"
#include "foundation/file_links.h"
#include "foundation/file_times.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/probe_files.h"
#include "foundation/path_utils.h"
#include "foundation/process_messages.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/volumes.h"
#include "platform/file_system.h"
#include "platform/snapshots.h"
#include "platform/win_errors.h"

namespace sv {

std::string TargetName(const std::string& name, const TBackupTaskData& task) {
  std::string s = name;
  if (task.FnMode == tcLower) s = LowerCase(s);
  else if (task.FnMode == tcUpper) s = UpperCase(s);
  if (task.ReplMode == cpSimple) {
    const std::string repl = CodePointToUtf8(SafeReplacementChar(task.ReplChar));
    std::string out;
    for (char c : s) {
      if (static_cast<unsigned char>(c) < 32 || std::string("\"*/:<>?\\|").find(c) != std::string::npos)
        out += repl;
      else
        out += c;
    }
    s = out;
  }
  return s;
}

// What the task says about comparing a file with its copy.
TCopyRules CopyRulesFor(const TBackupTaskData& task, bool use_arch, int dst_ignore, bool compress,
                        bool encrypt) {
  TCopyRules rules;
  rules.ArchiveMode = use_arch;
  rules.CompareMode = task.CompareMode;
  rules.DeltaTime = task.DeltaTime;
  // Only bit 0 of dst_ignore counts: 1 or 3 set HourTolerance, 2 does not.
  rules.HourTolerance = (dst_ignore & 1) != 0;
  rules.CompareAttributes = !task.CopyNoAttributes;
  // Packed is set for any stored form other than a plain copy: a zip, a compressed copy or an
  // encrypted one.
  rules.Packed = task.CompressAsZip || compress || encrypt;
  rules.Encrypt = encrypt;
  rules.CheckZipEncryption = task.CompressAsZip && task.EncChg;
  return rules;
}

// What is known of a source file and of its copy `dest_name` (`dest` null
// when there is none).
TCopyFacts CopyFactsFor(const TBackupTaskData& task, const TFileInfo& source,
                        const std::string& dest_name, const TFileInfo* dest, bool compress,
                        bool encrypt) {
  // Without a copy, only the source fields are filled and DestExists keeps its default. With a
  // copy, StoredSize and DestZipEncrypted are lambdas that capture the name by value, so the copy
  // is opened only if DecideCopy calls them.
  TCopyFacts facts;
  facts.SourceAttr = source.Attr;
  facts.SourceSize = source.Size;
  facts.SourceTime = FileTimeToUnixTime(source.FileTime);
  if (!dest) return facts;
  facts.DestExists = true;
  facts.DestAttr = dest->Attr;
  facts.DestSize = dest->Size;
  facts.DestTime = FileTimeToUnixTime(dest->FileTime);
  const bool as_zip = task.CompressAsZip;
  facts.StoredSize = [dest_name, as_zip, compress, encrypt] {
    return StoredSourceSize(dest_name, as_zip, compress, encrypt);
  };
  facts.DestZipEncrypted = [dest_name] {
    // key_mode starts at -1, so an answer that leaves it unset counts as not encrypted, as does 0.
    int key_mode = -1;
    return IsEncryptedZip(dest_name, key_mode) && key_mode > 0;
  };
  return facts;
}

namespace {

// A destination folder is never more open than its source folder. While
// the run writes into it (`writing`) its owner keeps full access; a folder
// the run did not make for this source (`narrow_only`, the destination
// root) is only ever narrowed.
// 0 or the Windows error code of the first step that failed.
int ApplyFolderMode(const std::string& source, const std::string& dest, bool writing, bool narrow_only) {
  FileSystem& fs = FileSystem::Current();
  FileStat s, d;
  // SrcDir carries a trailing '/', which is removed before the lookup.
  if (const int r = fs.Stat(RemovePathDelimiters(source), true, &s)) return r;
  if (const int r = fs.Stat(dest, true, &d)) return r;
  uint32_t mode = s.mode & 07777;
  if (writing) mode |= 0700;
  if (narrow_only) mode &= (d.mode & 07777) | (writing ? 0700u : 0u);
  // Ownership is copied only in the final pass of a folder the run made, and only when the process
  // runs with effective user id 0.
  if (!writing && !narrow_only && ::geteuid() == 0)
    if (const int r = fs.Chown(dest, true, s.uid, s.gid)) return r;
  // chmod is skipped when the bits already match.
  return mode != (d.mode & 07777) ? fs.Chmod(dest, mode) : 0;
}

}  // namespace

// A file that is not a link is left as it is and counts as found. For a link, the target's size
// and modification time replace the link's, and the link bit is cleared, so the later steps handle
// it as a plain file. A failed lookup, or a target that is not a regular file (a folder or a
// device), gives false.
bool FollowFileLink(const std::string& path, TFileInfo& info) {
  if (!(info.Attr & faSymLink)) return true;
  FileStat target;
  if (FileSystem::Current().Stat(path, true, &target) != 0 || !target.IsRegular()) return false;
  info.Size = static_cast<int64_t>(target.size);
  info.FileTime = TimespecToFileTime(target.mtime);
  info.DateTime = FileTimeToLocalDateTime(info.FileTime);
  info.Attr &= ~static_cast<uint32_t>(faSymLink);
  return true;
}

namespace {

// The largest file a FAT32 volume holds.
constexpr int64_t kFat32MaxFileSize = 4294967295LL;

}  // namespace

// The text is three lines, each ending in "\r\n": a fixed first line, the target path, and Kind as
// its integer value.
std::string LinkFileContent(const std::string& Target, TReparseType Kind) {
  std::string s = "\xEF\xBB\xBF# Junction\r\n";
  s += Target + "\r\n";
  s += std::to_string(static_cast<int>(Kind)) + "\r\n";
  return s;
}

std::string TBackupRun::LinkFileName(const std::string& DestLinkDir) {
  // The whole name of the link is kept: "v1.2" gives "v1.2.svlink".
  return RemovePathDelimiters(DestLinkDir) + ".svlink";
}

bool TBackupRun::WriteLinkFile(const std::string& DestLinkDir, const std::string& Target,
                               TReparseType Kind) {
  const std::string name = LinkFileName(DestLinkDir);
  const std::string parent = name.substr(0, name.find_last_of('/'));
  // The folder that holds the info file is made first, because the link's own destination folder
  // is never created.
  if (!file_ops_.ForceDirLogged(parent)) return false;
  // A link of that name is replaced, never written through.
  if (IsSymbolicLink(name) && XlDeleteFile(name, true) != 0) return false;
  return WriteWholeFile(name, LinkFileContent(Target, Kind)) == 0;
}

bool TBackupRun::EnterSourceFolder(const std::string& Dir, TRunCounters& C) {
  // Without a guard, every folder is entered.
  if (!WalkGuard) return true;
  const TSourceWalkGuard::TRefusal refusal = WalkGuard->Enter(Dir);
  if (refusal == TSourceWalkGuard::wrEnter) return true;
  // Only a refusal for depth counts in C.Errors; any other refusal is a level-2 log line. Either
  // way the caller leaves the folder out.
  if (refusal == TSourceWalkGuard::wrTooDeep) {
    // What lies deeper is not backed up: an error of the run.
    Log.WriteErrorToLog("B", TSourceWalkGuard::RefusalText(refusal, Dir));
    ++C.Errors;
  } else {
    Log.WriteToLog(2, TSourceWalkGuard::RefusalText(refusal, Dir));
  }
  return false;
}

bool TBackupRun::SkipOwnOrSpecialFile(const std::string& Path) {
  // One look answers both questions.
  FileStat st;
  // A file that cannot be looked up is not skipped here; the caller decides what to do with it.
  if (FileSystem::Current().Stat(Path, true, &st) != 0) return false;
  return SkipOwnOrSpecialFile(Path, st);
}

bool TBackupRun::SkipOwnOrSpecialFile(const std::string& Path, const FileStat& St) {
  // Files of this run, such as its log or archive, are checked before the special kinds; an empty
  // kind means an ordinary file.
  if (WalkGuard && WalkGuard->IsOwnFile(St)) {
    Log.WriteToLog(2, "      " + Format(_("Left out: \"%s\" (log or archive of this backup)"), {Path}));
    return true;
  }
  const std::string kind = TSourceWalkGuard::SpecialFileKind(St);
  if (kind.empty()) return false;
  Log.WriteToLog(2, TSourceWalkGuard::SpecialFileText(kind, Path));
  return true;
}

void TBackupRun::FolderModeLogged(const std::string& Source, const std::string& Dest, bool Writing,
                                  bool NarrowOnly) {
  // A failure is logged at level 6 but not counted in the run's errors, and the walk goes on.
  if (const int error = ApplyFolderMode(Source, Dest, Writing, NarrowOnly))
    Log.WriteErrorToLog(6, "B", Format(_("Error setting attributes of \"%s\""), {Dest}), error);
}

// Called when no new copy is made. It prunes security copies, brings the copy's attributes up to
// date if the decision asks for it, clears the source's archive bit, and logs the result at the
// detail the log mode asks for.
void TBackupRun::FileUpToDate(const TCopyProps& Props, const TFileInfo& DestInfo,
                              const TCopyDecision& Decision, TRunCounters& C) {
  const TBackupTaskData& task = form_.Task;
  const TFileInfo& info = Props.SInfo;
  const std::string source_time = TimeStampToText(info.DateTime);
  const std::string dest_time = TimeStampToText(FileTimeToLocalDateTime(DestInfo.FileTime));
  const bool verbose = Log.CurrentLogMode() >= lmVerbose;
  if (task.KeepBak) PruneSecurityCopies(*this, CurDestRoot, Props.DName, Props.EName);
  // The copy takes the source's read-only, hidden and system bits.
  if (Decision.AttrUpdate) {
    // Only the kSettableAttributes bits of the source carry over, and ResetArchiveDest also drops
    // the archive bit from the copy.
    uint32_t attr = info.Attr & kSettableAttributes;
    if (task.ResetArchiveDest) attr &= ~faArchive;
    if (verbose)
      Log.WriteToLog(lmVerbose, std::string(9, ' ') + " " + AttrToLetters(int32_t(info.Attr)) + " " +
                                    source_time + " -> " + AttrToLetters(int32_t(attr)) + " " + dest_time);
    file_ops_.SetAttributesLogged(Props.EName, attr, "B", false);
  }
  // An unchanged source loses its archive bit once its copy is known good.
  std::string a_text;
  if (ArchBit && (info.Attr & faArchive) && Decision.Reason != crArchiveBit) {
    // The time and size passed are those the decision was made on. On a failure the bit stays, an
    // error is counted, and " (A)" is not shown.
    const int error = ClearArchiveIfUnchanged(Props.SName, info.FileTime, info.Size);
    if (error == 0) {
      a_text = " (A)";
    } else {
      // The source keeps its bit, so the next run looks at it again.
      Log.WriteErrorToLog(lmLong | lmWarnings, "B",
                          GetCopyErrorText(int(etCopy) | int(cwAttributes), Props.SName,
                                           AttrToLetters(int32_t(info.Attr))),
                          error);
      ++C.Errors;
    }
  }
  const std::string size_text = " (" + FormatSizeText(info.Size) + ")";
  // Below verbose, a line appears only at lmLong with details shown. Verbose mode gives the
  // archive-bit case its own line and, otherwise, adds a line that compares attributes and times.
  if (!verbose) {
    if (Log.CurrentLogMode() == lmLong && Log.ShowsDetails())
      Log.WriteToLog(lmLong, "      * " + Format(_("File at destination is up to date: \"%s\""), {Props.RelName}) +
                                 size_text + a_text);
    return;
  }
  if (Decision.Reason == crArchiveBit) {
    Log.WriteToLog(lmVerbose,
                   "      " + Format(_("Skipped - archive bit not set at source: \"%s\""), {Props.RelName}));
    return;
  }
  Log.WriteToLog(lmVerbose, "      " + Format(_("File at destination is up to date: \"%s\""), {Props.RelName}) +
                                size_text + a_text);
  Log.WriteToLog(lmVerbose, std::string(9, ' ') + " " + AttrToLetters(int32_t(info.Attr)) + " " + source_time +
                                " <-> " + dest_time);
}

// The folder's sub-folders are walked before its own files, so each one is finished, with its
// empty-folder removal and its times, before the parent's EndOfDirectory. A return before
// EndOfDirectory leaves the folder without its end steps.
void TBackupRun::BackupDirectory(const std::string& SourceRoot, const std::string& DestRoot,
                                 TExtensionList& List, TRunCounters& C, bool Interactive,
                                 bool ParentIncluded, uint32_t DirAttr,
                                 const TFileTimestamps& DirTimestamps, const std::string& LinkRoot,
                                 const std::string& RelDir) {
  TDirWalk W(SourceRoot, DestRoot, List, RelDir, Interactive, DirAttr, DirTimestamps);
  W.IsRoot = RelDir.empty();
  // Example: SourceRoot "/data", DestRoot "/bak" and RelDir "a/b" give SrcDir "/data/a/b/" and
  // DestDir "/bak/a/b". At the root, the results are "/data/" and "/bak".
  W.SrcDir = AddPathDelimiter(SourceRoot) + (W.IsRoot ? "" : AddPathDelimiter(RelDir));
  W.DestDir = RemovePathDelimiters(AddPathDelimiter(DestRoot) + RelDir);
  // Inclusion is worked out before the link check, because FollowsDirLink returns false for a link
  // in a folder that is not included.
  W.Included = IsDirIncluded(List, W.SrcDir, W.IsRoot, ParentIncluded);
  W.LinkRoot = RemovePathDelimiters(W.SrcDir);
  // Only non-root folders are checked as links; a link that is not followed ends the folder here,
  // with nothing logged as a directory.
  if (!W.IsRoot && (DirAttr & faSymLink) && !FollowsDirLink(W, LinkRoot)) return;
  if (!EnterSourceFolder(W.SrcDir, C)) return;
  // walk_scope lives for the rest of the call, covering the recursion into the sub-folders.
  const TSourceWalkGuard::TScope walk_scope(WalkGuard.get());
  if (!LogDirectoryLine(W)) return;
  if (!PrepareDestDir(W, C)) return;
  if (!ListSourceDir(W, C)) return;
  BackupSubDirs(W, C);
  // DirKeptArchive is reset after the sub-folders have run and before this folder's own files.
  DirKeptArchive = false;
  // Files are skipped when the user stopped the run, when the status is not bsOK, or when the
  // folder is not included; EndOfDirectory still runs.
  if (!ui_.Stopped() && BuStatus == bsOK && W.Included) BackupFiles(W, C);
  EndOfDirectory(W, C);
}

bool TBackupRun::FollowsDirLink(TDirWalk& W, const std::string& LinkRoot) {
  const TBackupTaskData& task = form_.Task;
  std::string target;
  TReparseType kind = rtNone;
  // W.LinkRoot still holds the folder's own path here, so the link itself is read.
  GetReparseInfo(W.LinkRoot, int32_t(W.DirAttr), target, kind);
  if (!W.Included) return false;
  const char* fmt = kind == rtJunction ? "Directory junction: \"%s\" => \"%s\""
                    : kind == rtSymbolic ? "Symbolic link: \"%s\" => \"%s\""
                                         : "Other reparse point: \"%s\" => \"%s\"";
  const std::string text = Format(_(fmt), {W.LinkRoot, target});
  // Without UseJunctions, a link is never followed. An info file is written only when links are
  // not ignored, the target is known and DestMode is below dmZipTask. Anything else gives an
  // "ignored" line.
  if (!task.UseJunctions) {
    if (!task.IgnoreJunctions && !target.empty() && task.DestMode < dmZipTask) {
      if (Ftp) WriteFtpLinkFile(W.DestDir, target, kind);
      else WriteLinkFile(W.DestDir, target, kind);
      Log.WriteToLog(2, "      " + text + " - " + _("write info"));
    } else {
      Log.WriteToLog(2, "      " + text + " - " + _("ignored"));
    }
    return false;
  }
  // At the first followed link under the root, the parent passes an empty LinkRoot, and the source
  // root is used.
  const std::string holder = LinkRoot.empty() ? RemovePathDelimiters(W.SourceRoot) : LinkRoot;
  if (TSourceWalkGuard::IsRecursiveLink(W.SrcDir, target, holder)) {
    Log.WriteToLog(3, "      " + text + " - " + _("recursive (skipped)"));
    return false;
  }
  Log.WriteToLog(2, "      " + text);
  // The target replaces LinkRoot, and BackupSubDirs passes it down for the recursion check of
  // deeper links.
  W.LinkRoot = target;
  return true;
}

bool TBackupRun::LogDirectoryLine(const TDirWalk& W) {
  const std::string letters = AttrToLetters(int32_t(W.DirAttr));
  if (W.Included)
    Log.WriteToLog(3, "      " + Format(_("Current directory: \"%s\" (%s)"), {W.SrcDir, letters}));
  else if (W.List.IncludeDirs)
    Log.WriteToLog(3, "      " + Format(_("Not selected: \"%s\" (%s)"), {W.SrcDir, letters}));
  else
    Log.WriteToLog(3, "      " + Format(_("Excluded directory: \"%s\" (%s)"), {W.SrcDir, letters}));
  // A folder that is not included but walked under IncludeDirs goes on, so that its sub-folders
  // are reached; otherwise the whole subtree is left out.
  return W.Included || W.List.IncludeDirs;
}

bool TBackupRun::PrepareDestDir(const TDirWalk& W, TRunCounters& C) {
  const TBackupTaskData& task = form_.Task;
  // FTP destinations are prepared by EnterFtpDir, so none of the local checks below apply.
  if (Ftp) return EnterFtpDir(W, C);
  if (!W.IsRoot && IsSymbolicLink(W.DestDir)) {
    // Planted in the destination: its folder is never written through.
    Log.WriteErrorToLog("B", DestinationLinkText(W.DestDir));
    ++C.Errors;
    return false;
  }
  // With "delete empty folders" a destination folder is made by its first copy.
  if (W.Included && !task.EmptyDirs) {
    // Without this step, CopySelectedFile makes the folder at the first copy, so a folder that
    // gets no copy is never created.
    if (!file_ops_.ForceDirLogged(W.DestDir, "B", true)) {
      ++C.Errors;
      return false;
    }
    // While the run writes, the owner keeps full access; the root is only narrowed.
    if (task.DestMode < dmZipTask) FolderModeLogged(W.SrcDir, W.DestDir, true, W.IsRoot);
  }
  // DestFoldsCase is set once, at the root, for the whole run. Example: for "/bak/new" with only
  // "/bak" present, the probe climbs to "/bak". For "/bak" missing, the probe reaches "", and case
  // is taken as not folded.
  if (W.IsRoot && task.DestMode < dmZipTask) {
    // Names that differ only in case would share one copy on a destination
    // that folds case: find out by trying the nearest existing folder.
    std::string probe = W.DestDir;
    while (!probe.empty() && !XlDirectoryExists(probe)) probe = probe.substr(0, probe.find_last_of('/'));
    DestFoldsCase = !probe.empty() && FolderFoldsCase(probe);
  }
  return true;
}

bool TBackupRun::ListSourceDir(TDirWalk& W, TRunCounters& C) {
  TSearchRec rec;
  int code = FindFirst(W.SrcDir + "*", faAnyFile, rec);
  while (code == 0) {
    // Entries with faDirectory go to Dirs. Everything else goes to Files, with its info filled
    // from the same search record.
    if (rec.Attr & faDirectory)
      W.Dirs.push_back({rec.Name, uint32_t(rec.Attr)});
    else
      SearchRecToFileInfo(rec, W.Files.emplace_back(TDirEntry{rec.Name, uint32_t(rec.Attr), {}}).Info);
    code = FindNext(rec);
  }
  FindClose(rec);
  // A folder that ends with no-more-files or not-found counts as listed, even when it is empty.
  // Any other code is an error, and the folder is left before its sub-folders, files and end
  // steps.
  if (code != 0 && code != ERROR_NO_MORE_FILES && code != ERROR_FILE_NOT_FOUND) {
    Log.WriteErrorToLog("B", Format(GetDirErrorFormat(code), {W.SrcDir}), code);
    ++C.Errors;
    return false;
  }
  return true;
}

void TBackupRun::BackupSubDirs(const TDirWalk& W, TRunCounters& C) {
  for (const TDirEntry& d : W.Dirs) {
    if (ui_.Stopped()) break;
    // Under a folder that is not included, linked sub-folders are passed over, while real ones are
    // still walked for included descendants.
    if (!W.Included && (d.Attr & faSymLink)) continue;
    if (IsSnapshotName(d.Name)) continue;  // a snapshot of a run, taken of this tree
    TFileTimestamps times;
    // Each sub-folder's timestamps are read from the source before its recursion.
    // SetDestDirProperties applies them to the copy at the end of that folder.
    XlGetDirTimestamps(W.SrcDir + d.Name, false, times);
    BackupDirectory(W.SourceRoot, W.DestRoot, W.List, C, W.Interactive,
                    InclusionPassedDown(W.List, W.SrcDir, W.IsRoot, W.Included), d.Attr, times, W.LinkRoot,
                    AddPathDelimiter(W.RelDir) + d.Name);
    // A status other than bsOK stops the remaining sibling folders, as well as this folder's files
    // in BackupDirectory.
    if (BuStatus != bsOK) break;
  }
}

void TBackupRun::BackupFiles(TDirWalk& W, TRunCounters& C) {
  const TBackupTaskData& task = form_.Task;
  // With IncludeDirs, only the chosen folders hold files, so files directly in the root are left
  // out.
  if (W.List.IncludeDirs && W.IsRoot) {
    Log.WriteToLog(3, "      " + _("Files in root directory are excluded"));
    return;
  }
  ui_.SetPrompt(_("is being scanned:"), W.SrcDir);
  Log.WriteToLog(3, "      " + Format(_("Scan for files in \"%s\""), {W.SrcDir}));
  if (Ftp && !ListFtpDir(W, C)) return;
  if (!Ftp && task.DestMode < dmZipTask && XlDirectoryExists(W.DestDir)) {
    // Copies a killed run left half written.
    std::set<std::string> keep;
    // The target names of all listed files are handed over as the names to keep.
    for (const TDirEntry& f : W.Files) keep.insert(TargetName(f.Name, task));
    if (const int removed = RemoveTempLeftovers(W.DestDir, keep))
      Log.WriteToLog(3, "      " + Format(_("Temporary files of an interrupted run were deleted: %s"),
                                           {std::to_string(removed)}));
  }
  // DestNames is loaded once per folder and cleared in EndOfDirectory.
  if (!Ftp && task.DestMode < dmZipTask) DestNames.Load(W.DestDir, DestFoldsCase);
  DirTargetNames.clear();
  // DirTargetNames holds every file's target name before the first copy starts.
  for (const TDirEntry& f : W.Files) DirTargetNames.insert(TargetName(f.Name, task));
  for (const TDirEntry& f : W.Files) {
    if (ui_.Stopped()) break;
    ProcessMessages();
    // A false result (a stop while a copy was pending) ends this folder's files; skipped files
    // return true.
    if (!BackupFile(W, f, C)) break;
  }
}

bool TBackupRun::ReadSelectedFile(const TDirWalk& W, const TDirEntry& F, TFileInfo& Info,
                                  std::string& Type) {
  const std::string& Name = F.Name;
  // This one name is never backed up.
  if (Name == "SvMain.lock") return false;
  const std::string source = W.SrcDir + Name;
  // A file gone since its folder was listed is passed over; otherwise the
  // listing's look at it stands (one look per file).
  FileStat st;
  // The first look follows links. If it fails, a second look at the entry itself decides: an entry
  // still there (a link with a missing target) goes on to FollowFileLink, which logs it; an entry
  // that is gone is passed over silently.
  if (FileSystem::Current().Stat(source, true, &st) != 0) {
    if (FileSystem::Current().Stat(source, false, &st) != 0) return false;
  } else if (SkipOwnOrSpecialFile(source, st)) {
    return false;
  }
  // The listing's info is used, not st, and FollowFileLink then replaces the size and time for a
  // link.
  Info = F.Info;
  Info.Name = Name;
  const std::string rel_shown = W.RelDir.empty() ? Name : AddPathDelimiter(W.RelDir) + Name;
  // A link to a file is backed up as the file it points to: the copy holds
  // the target's data and is judged by the target's time and size, so a
  // change of the target is copied next time. (A folder link is written as
  // an info file; a file link is data the user reads through it, and
  // restoring a link alone would lose it.) A link whose target is missing
  // is skipped with a line.
  if (!FollowFileLink(source, Info)) {
    Log.WriteToLog(3, "      " + Format(_("Not selected: \"%s\""), {rel_shown}) + " (" +
                          _("link target missing") + ")");
    return false;
  }
  // IsTypeSelected fills Type, which BackupFile uses to decide whether to compress.
  bool selected = IsTypeSelected(Name, W.List, Type) && IsFileSelected(Info, W.List, Selection);
  // Read through a replacement drive (a shadow copy), the file must be
  // there, and its size and times are those of the state that is read: a
  // file changed since the snapshot keeps its archive bit.
  if (selected && !ReplSourceDrv.empty()) {
    TFileInfo read_info;
    // Both the size and the link are read through ReadPath; a file missing there is not selected.
    if (GetFileInfo(ReadPath(source), read_info) && FollowFileLink(ReadPath(source), read_info)) {
      read_info.Name = Name;
      Info = read_info;
    } else {
      selected = false;
    }
  }
  if (!selected)
    Log.WriteToLog(3, "      " + Format(_("Not selected: \"%s\""), {rel_shown}) + " (" +
                          FormatSizeText(Info.Size) + " " + AttrToLetters(int32_t(Info.Attr)) + ")");
  return selected;
}

bool TBackupRun::ClaimTargetName(TDirWalk& W, const TCopyProps& Props, TRunCounters& C) {
  // Two sources must never share one copy (names that differ only in case
  // on a destination that folds case, a changed case, "x" and "x.gz" when
  // only one of them is compressed).
  const std::string target = Props.EName.substr(Props.DDir.size() + 1);
  const auto [it, fresh] = W.Taken.emplace(DestFoldsCase ? LowerCase(target) : target, Props.SInfo.Name);
  if (fresh) return true;
  // The first source keeps the name; each later one is counted as failed and left uncopied.
  Log.WriteErrorToLog("B", Format(_("File names collide at the destination: \"%s\" and \"%s\""),
                                  {W.SrcDir + it->second, Props.SName}));
  ++C.Errors;
  C.FailedBytes += Props.SInfo.Size;
  return false;
}

bool TBackupRun::BackupFile(TDirWalk& W, const TDirEntry& F, TRunCounters& C) {
  const TBackupTaskData& task = form_.Task;
  // FTP destinations take their own path for each file.
  if (Ftp) return BackupFtpFile(W, F, C);
  TFileInfo info;
  std::string type;
  if (!ReadSelectedFile(W, F, info, type)) return true;
  ++C.SelectedFiles;
  C.SelectedBytes += info.Size;
  const std::string rel_shown = W.RelDir.empty() ? F.Name : AddPathDelimiter(W.RelDir) + F.Name;
  const bool has_archive = (info.Attr & faArchive) != 0;
  // A file is counted as selected before this check, so a skip for a missing archive bit still
  // counts in SelectedFiles and SelectedBytes.
  if (UseArch && (task.OnlyArch || ClearDest || task.DestMode > dmRootFolder) && !has_archive) {
    Log.WriteToLog(3, "      " + Format(_("Skipped - archive bit not set at source: \"%s\""), {rel_shown}));
    return true;
  }
  // Form of the target.
  bool compress = task.Compress;
  if (compress) {
    // The file types in AktNoComp are compared without regard to case, and a match turns
    // compression off for this file.
    for (const std::string& t : task.AktNoComp)
      if (SameText(t, type)) compress = false;
  }
  const bool encrypt = Encryption != nullptr;
  TCopyProps props;
  props.SName = W.SrcDir + F.Name;
  props.RName = ReadPath(props.SName);
  props.DDir = W.DestDir;
  props.DName = W.DestDir + "/" + TargetName(F.Name, task);
  props.RelName = rel_shown;
  props.SInfo = info;
  // The order decides the suffix: a zip first, then .gze, .gz and .enc. For example, "a.txt",
  // compressed and encrypted, becomes "a.txt.gze".
  if (task.CompressAsZip) props.EName = props.DName + ".zip";
  else if (compress && encrypt) props.EName = props.DName + ".gze";
  else if (compress) props.EName = props.DName + ".gz";
  else if (encrypt) props.EName = props.DName + ".enc";
  else props.EName = props.DName;
  if (task.DestMode < dmZipTask && !ClaimTargetName(W, props, C)) return true;
  // Does the copy need renewing?
  TFileInfo dinfo;
  // GetFileInfo runs only for names that DestNames.MayExist allows; otherwise dinfo keeps its
  // defaults and there is no copy.
  props.DExist = DestNames.MayExist(props.EName) && GetFileInfo(props.EName, dinfo);
  if (props.DExist) props.LwTime = dinfo.FileTime;
  const TCopyDecision decision =
      DecideCopy(CopyRulesFor(task, UseArch, DstIgnore, compress, encrypt),
                 CopyFactsFor(task, info, props.EName, props.DExist ? &dinfo : nullptr, compress, encrypt));
  // reason is Decision.Reason for a copy and crUpToDate otherwise. The FAT32 check below runs only
  // when reason >= 0, and FileUpToDate only when reason < 0.
  const int reason = decision.Copy ? decision.Reason : crUpToDate;
  // Only plain copies larger than 4294967295 bytes are refused, and only when the target file
  // system is FAT or not known.
  if (reason >= 0 && !compress && !task.CompressAsZip && info.Size > kFat32MaxFileSize &&
      (TargetType == fsFat || TargetType == fsNotAvail)) {
    Log.WriteErrorToLog("B", Format(_("File size exceeds maximum of 4GB for FAT32 destinations: \"%s\""),
                                    {rel_shown}) + " (" + FormatSizeText(info.Size) + ")");
    ++C.Errors;
    C.FailedBytes += info.Size;
    return true;
  }
  if (reason < 0) {
    FileUpToDate(props, dinfo, decision, C);
    UpdateTotalProgress(C);
    return true;
  }
  return CopySelectedFile(W, props, decision, compress, encrypt, C);
}

void TBackupRun::LogCopyStart(const TCopyProps& Props, const TCopyDecision& Decision, bool Compress,
                              bool Encrypt) {
  const TBackupTaskData& task = form_.Task;
  const TFileInfo& info = Props.SInfo;
  std::string letters = Compress ? "C" : "N";
  if (Encrypt) letters += "E";
  if (task.Verify) letters += "V";
  if (task.CreationTime) letters += "T";
  if (task.ResetArchiveDest) letters += "R";
  if (task.CopyNoAttributes) letters += "X";
  Log.WriteToLog(3, "      " + Format(GetCopyActionText(false, Compress, Encrypt),
                                       {Props.RelName, FormatSizeText(info.Size), Props.EName}) +
                        " [" + letters + "]");
  std::string why;
  switch (Decision.Reason) {
    case crArchiveBit: why = _("Archive bit is set"); break;
    case crSize:
      // A stored size that DecideCopy left negative is read from the copy here.
      why = "(" + FormatSizeText(Decision.StoredSize >= 0
                                     ? Decision.StoredSize
                                     : StoredSourceSize(Props.EName, task.CompressAsZip, Compress, Encrypt)) +
            ")";
      break;
    case crTime: why = TimeStampToText(FileTimeToLocalDateTime(Props.LwTime)); break;
    default: why = _("not present"); break;
  }
  Log.WriteToLog(3, std::string(9, ' ') + " " + AttrToLetters(int32_t(info.Attr)) + " " +
                        TimeStampToText(info.DateTime) + " -> " + why);
}

// The previous pending copy is finished before this one starts. Then the destination folder is
// made if needed, and StartCopy leaves the new copy pending. False means stop.
bool TBackupRun::CopySelectedFile(const TDirWalk& W, TCopyProps& Props, const TCopyDecision& Decision, bool Compress,
                          bool Encrypt, TRunCounters& C) {
  const TBackupTaskData& task = form_.Task;
  const int64_t size = Props.SInfo.Size;
  // Close the pending copy first.
  bool stop = false;
  FinishPendingCopy(C, W.Interactive, W.SourceRoot, stop);
  if (stop || ui_.Stopped()) return false;
  // Every copy, new or replacing, is written under a reserved name and
  // renamed into place once it is complete.
  Props.TName = ReservedTempName(Props.EName);
  if (Log.CurrentLogMode() >= lmVerbose) LogCopyStart(Props, Decision, Compress, Encrypt);
  ui_.SetPrompt(_("is being copied"), Props.SName);
  // CurDir is the last folder made by a copy, so ForceDirLogged and the mode run once for each
  // folder.
  if (W.DestDir != CurDir) {
    if (!file_ops_.ForceDirLogged(W.DestDir, "B", true)) {
      ++C.Errors;
      return false;
    }
    FolderModeLogged(W.SrcDir, W.DestDir, true, W.IsRoot);
    CurDir = W.DestDir;
  }
  // Space is checked only for plain copies above the FAT32 limit. A shortfall counts an error and
  // returns true, so the next file is still tried.
  if (!Compress && !task.CompressAsZip && size > kFat32MaxFileSize &&
      GetDiskFree(W.DestDir) <= static_cast<uint64_t>(size)) {
    Log.WriteErrorToLog("B", Format(_("Not enough free space on \"%s\" to copy file \"%s\""),
                                    {W.DestDir, Props.EName}) + " (" + FormatSizeText(size) + ")");
    ++C.Errors;
    return true;
  }
  StartCopy(Props, Compress);
  return true;
}

void TBackupRun::EndOfDirectory(const TDirWalk& W, TRunCounters& C) {
  const TBackupTaskData& task = form_.Task;
  // The pending copy never outlives its folder.
  bool stop_end = false;
  // The last argument marks the end of the folder; the walk's end steps need no copy still open
  // here.
  FinishPendingCopy(C, W.Interactive, W.SourceRoot, stop_end, true);
  DestNames.Clear();
  if (Ftp) {
    // Remote folders keep the server's times; empty ones go at the end of
    // the source folder.
    UpdateTotalProgress(C);
    return;
  }
  // Sub-folders finish first, so empty ones are removed bottom-up. For example, an empty
  // "/bak/a/b" is removed at the end of b, and then "/bak/a", now empty, is removed at the end of
  // a. The root is never removed.
  if (!W.IsRoot && XlDirectoryExists(W.DestDir)) {
    if (task.EmptyDirs && XlIsEmptyDirectory(W.DestDir)) {
      const int error = XlRemoveDirectoryEx(W.DestDir, true);
      if (error == 0)
        Log.WriteToLog(3, "      " + Format(_("Empty directory was deleted: \"%s\""), {W.DestDir}));
      else
        Log.WriteErrorToLog("B", Format(_("Error deleting directory: \"%s\""), {W.DestDir}) + " (" +
                                     AttrToLetters(XlFileGetAttr(W.DestDir)) + ")", error);
    } else {
      SetDestDirProperties(W);
    }
  }
  // At the root, the final pass only narrows, with owner access no longer added.
  if (W.IsRoot && task.DestMode < dmZipTask && XlDirectoryExists(W.DestDir))
    FolderModeLogged(W.SrcDir, W.DestDir, false, true);
  // Only bit 0 of DelSourceDelDir counts, and only a non-root source folder left empty is removed.
  if (task.DeleteSource && (task.DelSourceDelDir & 1) && !W.IsRoot && XlIsEmptyDirectory(W.SrcDir)) {
    const int error = XlRemoveDirectory(RemovePathDelimiters(W.SrcDir));
    if (error == 0)
      Log.WriteToLog(3, "      " + Format(_("Empty directory was deleted: \"%s\""), {W.SrcDir}));
    else
      Log.WriteErrorToLog("B", Format(_("Error deleting directory: \"%s\""), {W.SrcDir}) + " (" +
                                   AttrToLetters(int32_t(W.DirAttr)) + ")", error);
  }
  UpdateTotalProgress(C);
}

void TBackupRun::SetDestDirProperties(const TDirWalk& W) {
  const TBackupTaskData& task = form_.Task;
  // faDirectory is always added to the source folder's settable bits.
  if (!task.CopyNoAttributes)
    file_ops_.SetAttributesLogged(W.DestDir, (W.DirAttr & kSettableAttributes) | faDirectory, "B", false);
  if (task.DestMode < dmZipTask) {
    // The final pass copies the source's full mode, and its ownership when running as root.
    FolderModeLogged(W.SrcDir, W.DestDir, false, false);
    CopyFolderPermissions(task, SourceType, W.SrcDir, W.DestDir, Log);
  }
  // Times go last, after the folder's entries are written, because adding or removing entries
  // changes a folder's modification time.
  if (W.DirTimestamps.Valid) {
    const int error = XlSetDirTimestamps(W.DestDir, W.DirTimestamps, true, task.CreationTime);
    if (error != 0)
      Log.WriteErrorToLog(6, "B", GetCopyErrorText(int(etCopy) | int(cwTimeStamp), W.DestDir), error);
  }
}

}  // namespace sv
