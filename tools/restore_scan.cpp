// The restore scans: separate files, one zip archive, zip archives per
// folder, the newest versions, and the target scan of the synchronisation.
#include <algorithm>
#include <cmath>

#include "backup/tasks/security_copy_names.h"
#include "engine/backup_probes.h"
#include "engine/zip_names.h"
#include "engine/zip_reader.h"
#include "foundation/destinations.h"
#include "foundation/error_texts.h"
#include "foundation/exceptions.h"
#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/file_times.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/unicode.h"
#include "foundation/translate.h"
#include "foundation/wildcards.h"
#include "tools/backup_location.h"
#include "tools/restore_engine.h"
#include "tools/tool_task_common.h"

namespace sv {

namespace {

// Inverse of the conversion in DownloadFtpFile: t = 129600 gives 129600 / 86400 + 25569 = 25570.5.
TDateTime UnixToStamp(int64_t t) { return static_cast<double>(t) / 86400.0 + 25569.0; }

std::string FoundText(int n) {
  return _("Found: ") + FormatCount(_("No files"), _("1 file"), _("%u files"), true, n);
}

// An invalid DOS time gives 0 instead of throwing.
int64_t DosToUnix(uint32_t dos) {
  FILETIME ft{};
  if (!TryLocalDosTimeToFileTime(static_cast<int32_t>(dos), ft)) return 0;
  return FileTimeToUnixTime(ft);
}

}  // namespace

// ---- Selection ------------------------------------------------------------------------

std::string TRestoreEngine::FileExclusionMasks() const {
  // No exclusion masks at all while the exclusion filter is off.
  return ffilter_.Mode() == fmOff ? std::string() : ffilter_.Filter();
}

// Builds the age range from the task and today's date, then the name filter. An invalid filter
// text does not stop the run; PassesNameFilter turns match errors into rejections.
void TRestoreEngine::PrepareSelection() {
  age_ = GetAgeSelection(task_.AgeMode, task_.TimeCount, task_.Date, Today());
  rfilter_.SetRegular(task_.FilterRegular);
  try {
    rfilter_.SetFilter(task_.FilterText);
  } catch (const EFilterError&) {
  }
  rfilter_.SetMode(task_.FilterMode);
  // Security-copy exclusions: the kinds that are not in a selection are
  // left out, while security copies are taken into account at all.
  TSecSelections bak_excluded, sync_excluded;
  // Only with security copies on: each of ssFiles and ssDirs missing from a selection goes into
  // that side's exclusion set. BuildSecCopyExclusions then fills ffilter_ and the two folder
  // masks.
  if (task_.SecurityCopies) {
    for (TSecSelection kind : {ssFiles, ssDirs}) {
      if (!task_.BakSec.Selection.Contains(kind)) bak_excluded.Include(kind);
      if (!task_.SyncSec.Selection.Contains(kind)) sync_excluded.Include(kind);
    }
  }
  BuildSecCopyExclusions(task_.BakSec, bak_excluded, task_.SyncSec, sync_excluded, ffilter_,
                         bak_dir_mask_, sync_dir_mask_);
}

// A filter error while matching counts as no match, so the file is left out.
bool TRestoreEngine::PassesNameFilter(const std::string& name) {
  try {
    return rfilter_.MatchesFilter(name);
  } catch (const EFilterError&) {
    return false;
  }
}

// roAll takes everything, and a target that does not exist is always taken. Under roOlder an
// existing target is replaced only when the backup is more than DeltaTime seconds newer. With
// DstIgnore, a difference within DeltaTime of exactly one hour is also refused. For example, with
// DeltaTime 2 and delta 3601, 3601 > 2 but |3601 − 3600| = 1 ≤ 2, so the file is skipped. Every
// refusal counts in Skipped.
bool TRestoreEngine::TakeByOverwriteRule(int64_t t, const std::string& target) {
  if (task_.Overwrite == roAll) return true;
  TSearchRec rec;
  const bool exists = FindFirst(target, faAnyFile & ~faDirectory, rec) == 0;
  FindClose(rec);
  if (!exists) return true;
  if (task_.Overwrite == roOlder) {
    const int32_t delta = static_cast<int32_t>(static_cast<int32_t>(t) -
                                               static_cast<int32_t>(FileTimeToUnixTime(rec.FindData.ftLastWriteTime)));
    if (delta > task_.DeltaTime &&
        (!task_.DstIgnore || std::abs(static_cast<int64_t>(delta) - 3600) > task_.DeltaTime))
      return true;
  }
  ++Skipped;
  return false;
}

// ---- Targets and the scan -------------------------------------------------------------

bool TRestoreEngine::ScanBackup(const std::string& source_folder, const std::string& archive) {
  List.Clear();
  Targets.clear();
  ScanFailed = false;
  Skipped = Found = Selected = 0;
  const std::string R = AddPathDelimiter(source_folder);
  // Links take part only in restore mode 0, separate files.
  links_take_part_ = task_.AllowJunctions && task_.RestMode == 0;
  // Mode 0 scans separate files. Mode 2 without Origin scans one archive. All other cases check
  // the archive password first. Answer 1 scans the archives per folder and keeps the newest
  // versions, 3 marks the scan failed, and a cancelled password (2) scans nothing without marking
  // a failure.
  auto scan_into = [&](const std::string& root, const std::string& target) {
    Targets.push_back(target);
    if (task_.RestMode == 0) {
      ScanSeparatedFiles(root, target, std::string());
    } else if (task_.RestMode == 2 && !task_.Origin) {
      ScanZipArchive(root, archive, target);
    } else {
      const int answer = CheckZipPassword(root, archive);
      if (answer == 1) {
        ScanZipArchivesPerDir(root, archive, target, std::string());
        SelectNewestVersions();
      } else if (answer == 3) {
        ScanFailed = true;
      }
    }
  };
  if (!task_.Origin) {
    scan_into(R, AddPathDelimiter(task_.DestDir));
    return !Stopped();
  }
  // Origin: a drive folder on the way to the backup names the drive.
  const std::string ident = CompleteDriveIdent(task_.DriveIdent);
  // Walks the backup path from its start; the first folder name that maps to a drive root decides
  // the target. Folders after it are appended to that root: for parts "x", "D", "y", with D's root
  // "/r", the target is "/r/y/". The whole of R is still scanned into that target.
  const std::vector<std::string> parts = SplitString(RemovePathDelimiters(R), '/');
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    const std::string name = DriveNameFromFolder(parts[i], ident);
    const std::string root = name.empty() ? std::string() : DriveRootOfName(name);
    if (root.empty()) continue;
    std::string rest;
    for (size_t j = i + 1; j < parts.size(); ++j) rest += parts[j] + "/";
    const std::string target = AddPathDelimiter(root) + rest;
    List.AddItem("=> " + target, ftTarget, std::string(), std::string(), 0, 0);
    scan_into(R, target);
    return !Stopped();
  }
  // For archive modes, no drive folder on the path means nothing is scanned.
  if (task_.RestMode != 0) return !Stopped();  // nothing says where the archives belong
  TSearchRec rec;
  std::vector<std::pair<std::string, std::string>> drives;
  // Separate files only: each subfolder of R that names a drive becomes its own target, skipping
  // symlinked folders. Targets are scanned in sorted order of their backup paths.
  for (int r = FindFirst(R + "*", faDirectory, rec); r == 0; r = FindNext(rec)) {
    if (!(rec.Attr & faDirectory) || (rec.Attr & faSymLink)) continue;
    const std::string name = DriveNameFromFolder(rec.Name, ident);
    const std::string root = name.empty() ? std::string() : DriveRootOfName(name);
    if (!root.empty()) drives.emplace_back(R + rec.Name + "/", AddPathDelimiter(root));
  }
  FindClose(rec);
  std::sort(drives.begin(), drives.end());
  for (const auto& [backup, target] : drives) {
    if (Stopped()) break;
    List.AddItem("=> " + target, ftTarget, std::string(), std::string(), 0, 0);
    scan_into(backup, target);
  }
  return !Stopped();
}

void TRestoreEngine::AddRoot(const std::string& text_source, const std::string& source,
                             const std::string& target) {
  List.AddItem(ShortenPath(text_source, 50), ftRoot, source, target, 0, 0);
}

// Removes the security-copy folders from a relative path so their files go back to their original
// folder. The mask is built from a side's folder prefix and suffix. For example, "a/P1/b/" becomes
// "a/b/" when "P1" matches the mask. The first side that drops a part decides the result, which
// then ends in "/" or is empty. Otherwise rel comes back unchanged.
std::string TRestoreEngine::MapSecCopyDir(const std::string& rel) const {
  if (!task_.SecurityCopies) return rel;
  for (const TSecSettings* sec : {&task_.BakSec, &task_.SyncSec}) {
    if (!sec->Selection.Contains(ssDirs) || sec->DirPrefix.empty()) continue;
    // The folder a security copy was moved into: prefix, then suffix.
    const std::string mask = BakSuffixToMask(sec->DirPrefix + sec->DirSuffix) + "*";
    std::string out;
    bool dropped = false;
    for (const std::string& part : SplitString(RemovePathDelimiters(rel), '/')) {
      if (part.empty()) continue;
      if (MatchesMask(part, mask)) {
        dropped = true;
        continue;
      }
      out += part + "/";
    }
    if (dropped) return out;
  }
  return rel;
}

// Always returns true. The search record gives the defaults: for a link description only the
// ".svlink" ending is removed, and nothing is read from it.
bool TRestoreEngine::ProbeStoredFile(const std::string& path, const std::string& name,
                                     const TSearchRec& rec, TStoredFile& f) {
  f = TStoredFile();
  f.type = IsLinkFile(name) ? ftLink : ftFile;
  f.name = name;
  f.attr = rec.Attr;
  f.size = rec.Size;
  f.usize = rec.Size;
  f.time = FileTimeToUnixTime(rec.FindData.ftLastWriteTime);
  if (f.type == ftLink) {
    f.name = StripExt(name, ".svlink");
    return true;
  }
  try {
    TGzFileInfo info;
    // gz/gze and zip headers are read only when their unpacking is enabled. A header with a stored
    // name supplies name, time, encryption and unpacked size. A header error leaves the file to be
    // restored as it is.
    if (task_.UnpackGz() && (IsGzFile(name) || IsGzeFile(name)) && GetGzFileInfo(path, info) &&
        !info.Filename.empty()) {
      f.name = info.Filename;
      f.time = info.UnixTime;
      f.encrypted = info.Encrypted;
      f.usize = info.USize;
      f.compressed = true;
    } else if (task_.UnpackZip() && IsZipFile(name) && GetZipFileInfo(path, info) == 0 &&
               !info.Filename.empty()) {
      f.name = info.Filename;
      f.time = info.UnixTime;
      f.encrypted = info.Encrypted;
      f.usize = info.USize;
      f.compressed = f.zip = true;
    }
  } catch (const Exception&) {
    // Unreadable: restored as it is.
  }
  if (!f.compressed) {
    f.encrypted = IsEncFile(name);
    if (f.encrypted) {
      TGzFileInfo info;
      try {
        if (GetEncFileInfo(path, info)) {
          // An ".enc" header time of 0 keeps the file's own time, and an attribute of 0xFFFF keeps
          // the search record's attributes.
          f.time = info.UnixTime != 0 ? info.UnixTime : f.time;
          if (info.Attr != 0xFFFF) f.attr = info.Attr;
          f.usize = info.USize;
        }
      } catch (const Exception&) {
      }
      f.name = StripExt(name, ".enc");
    } else if (task_.SecurityCopies) {
      // The backup or synchronisation file suffix is removed only when that side's selection is
      // empty.
      if (task_.BakSec.Selection.Empty()) f.name = RemoveBakSuffix(f.name, task_.BakSec.FileSuffix);
      if (task_.SyncSec.Selection.Empty()) f.name = RemoveBakSuffix(f.name, task_.SyncSec.FileSuffix);
    }
  }
  return true;
}

// At most one entry per target path. When "x" and "x.enc" both map to target "x", the later one
// replaces the earlier only if it passed the age check and the earlier is unselected (ftNone) or
// is an older file entry. Replacing an ftNone entry counts toward Selected.
void TRestoreEngine::AddCandidate(const TStoredFile& f, const std::string& source,
                                  const std::string& target, bool age_ok) {
  const TDateTime stamp = UnixToStamp(f.time);
  // A file outside the age range, which only security-copy runs let through, is listed as ftNone
  // and not counted. A later version for the same target can still take its place.
  const TFileType type = age_ok ? f.type : ftNone;
  const int existing = List.IndexOfDestFile(target);
  if (existing >= 0) {
    TFileTransferInfo* old = List.Entry(existing);
    if (age_ok && (old->FType == ftNone || (IsFileEntry(old->FType) && old->FTimeStamp < stamp))) {
      if (old->FType == ftNone) ++Selected;
      old->FType = f.type;
      old->FSource = source;
      old->FTimeStamp = stamp;
      old->FAttr = f.attr;
      old->USize = f.usize;
      old->FSize = f.size;
      old->Compressed = f.compressed;
      old->ZipCompressed = f.zip;
      old->Encrypted = f.encrypted;
      old->IsSelected = true;
    }
    return;
  }
  List.AddItem(f.name, type, source, target, stamp, f.attr, 0, f.usize, f.size, f.compressed,
               false, f.encrypted, true);
  // AddItem has no zip flag, so it is set on the entry just added.
  if (TFileTransferInfo* e = List.Entry(List.Count() - 1)) e->ZipCompressed = f.zip;
  if (age_ok) ++Selected;
}

// Recursive scan of one backup folder, with R, T and Q as in the FTP scan. The target folder
// passes through MapSecCopyDir. Reparse points below the top are not entered.
void TRestoreEngine::ScanSeparatedFiles(const std::string& R, const std::string& T,
                                        const std::string& Q) {
  if (Stopped()) return;
  const std::string F = AddPathDelimiter(R) + Q;
  const std::string TF = AddPathDelimiter(T) + MapSecCopyDir(Q);
  if (!Q.empty() && XlIsReparsePoint(RemovePathDelimiters(F))) return;
  TFileTimestamps times;
  GetDirTimestamps(RemovePathDelimiters(F), false, times);
  // Without valid folder timestamps the entry gets the stamp 0.
  const TDateTime dir_stamp = times.Valid ? FileTimeToLocalDateTime(times.LastWriteTime) : 0;
  if (Q.empty()) {
    AddRoot(RemovePathDelimiters(F), F, T);
    List.AddItem(".", ftDir, F, TF, dir_stamp, XlFileGetAttr(F), 0, 0, 0, false, false, false, true);
  } else {
    if (Selected == 0) List.AddItem(ShortenPath(RemovePathDelimiters(F), 50), ftSubRoot, F, TF, 0, 0);
    List.AddItem("./" + RemovePathDelimiters(Q), ftDir, F, TF, dir_stamp, XlFileGetAttr(F), 0, 0, 0,
                 false, false, false, true);
  }
  const int dir_index = List.Count() - 1;
  ctx_.Ui().SetPrompt(_("Directory"), F);
  TSearchRec rec;
  std::vector<std::string> dirs;
  std::vector<TSearchRec> files;
  for (int r = FindFirst(F + "*", faAnyFile, rec); r == 0; r = FindNext(rec)) {
    if (rec.Attr & faDirectory) {
      if ((rec.Attr & faSymLink) == 0) dirs.push_back(rec.Name);
      continue;
    }
    if (IsBackupInfoFile(true, rec.Name)) continue;
    if (IsLinkFile(rec.Name) && !links_take_part_) continue;
    // The copies drop their find handle so that only rec owns it until FindClose. Files are then
    // handled in name order.
    TSearchRec copy = rec;
    copy.FindHandle.reset();
    files.push_back(copy);
  }
  FindClose(rec);
  std::sort(files.begin(), files.end(), [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
  std::sort(dirs.begin(), dirs.end());
  for (const TSearchRec& r : files) {
    if (Stopped()) return;
    // An error in the exclusion filter lets the file through.
    try {
      if (!ffilter_.MatchesFilter(r.Name)) continue;
    } catch (const EFilterError&) {
    }
    TStoredFile f;
    ProbeStoredFile(F + r.Name, r.Name, r, f);
    const bool age_ok = MatchesVerifyAge(age_.Kind, f.time, age_.Limit);
    // With security copies on, files outside the age range still go on, to be listed unselected by
    // AddCandidate.
    if (!PassesNameFilter(f.name) || (!age_ok && !task_.SecurityCopies)) continue;
    ++Found;
    const std::string target = TF + (f.type == ftLink ? r.Name : f.name);
    if (!TakeByOverwriteRule(f.time, f.type == ftLink ? StripExt(target, ".svlink") : target)) continue;
    AddCandidate(f, F + r.Name, target, age_ok);
    ctx_.ProcessMessages();
  }
  ctx_.Ui().SetStatus(1, FoundText(Selected));
  if (dir_index == List.Count() - 1) List.SetFileType(dir_index, ftEmpty);
  for (const std::string& d : dirs) {
    if (Stopped()) return;
    // Subfolders matching a security-copy folder mask are not entered.
    if ((!bak_dir_mask_.empty() && MatchesMask(d, bak_dir_mask_)) ||
        (!sync_dir_mask_.empty() && MatchesMask(d, sync_dir_mask_)))
      continue;
    ScanSeparatedFiles(R, T, Q + d + "/");
  }
}

// ---- Zip archives ---------------------------------------------------------------------

int TRestoreEngine::CheckZipPassword(const std::string& folder, const std::string& archive) {
  // Returns 1 when the directory can be read, 2 when the password prompt was cancelled, and 3 when
  // no archive is found or it cannot be opened. In mode 2 the archive must lie in the folder
  // itself. Otherwise the first file with that name is searched depth-first below it.
  key_mode_ = 0;
  const std::string path = AddPathDelimiter(folder) + archive;
  if (task_.RestMode == 2 && !XlFileExists(path)) return 3;
  // The first archive found tells whether the names need a password.
  std::string first = path;
  if (!XlFileExists(first)) {
    TSearchRec rec;
    std::vector<std::string> stack{AddPathDelimiter(folder)};
    first.clear();
    while (!stack.empty() && first.empty()) {
      const std::string dir = stack.back();
      stack.pop_back();
      for (int r = FindFirst(dir + "*", faAnyFile, rec); r == 0; r = FindNext(rec)) {
        if (rec.Attr & faDirectory) {
          if ((rec.Attr & faSymLink) == 0) stack.push_back(dir + rec.Name + "/");
        } else if (rec.Name == archive) {
          first = dir + rec.Name;
        }
      }
      FindClose(rec);
    }
    if (first.empty()) return 3;
  }
  try {
    TZipRead zip(first, BufferSize, 0, std::string());
    try {
      // A directory that cannot be read without a password leaves the list empty, which is then
      // treated as encrypted names.
      zip.ReadDirectory();
    } catch (const Exception&) {
      // Names that need a password: asked below.
    }
    bool encrypted = false;
    for (const auto& e : zip.Directory()) {
      // key_mode_ ends as the EncMode of the last header that has one. Bit 0 of the
      // general-purpose flag marks an encrypted entry.
      if (e.Header && e.Header->EncMode > 0) key_mode_ = e.Header->EncMode;
      if (e.Header && (e.Header->GpFlag & 1)) encrypted = true;
    }
    // An empty archive also counts as encrypted, so it leads to a password request unless a
    // password is already known.
    if (zip.Directory().empty()) encrypted = true;  // names encrypted, or nothing to read
    if (!encrypted || !crypt_pwd_.empty()) return 1;
  } catch (const Exception&) {
    return 3;
  }
  // A default password is taken without asking.
  if (!task_.DefPwd.empty()) {
    crypt_pwd_ = task_.DefPwd;
    return 1;
  }
  std::string pwd;
  const TPasswordAnswer answer = ctx_.AskPassword(
      Caption,
      Format(_("The zip archive \"%s\" \r\nhas encrypted filenames and\r\nrequires a password to read the directory!"),
             {archive}),
      false, pwd);
  if (answer != paOK) return 2;
  crypt_pwd_ = pwd;
  return 1;
}

std::unique_ptr<TZipRead> TRestoreEngine::OpenArchive(const std::string& archive,
                                                      std::string& error) {
  // At most three tries. Only an error with copy reason 11 leads to a new password request, and
  // only when there is no default password. Any other error returns null with its text in error,
  // as does the end of the tries.
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      auto zip = std::make_unique<TZipRead>(archive, BufferSize, key_mode_, crypt_pwd_);
      zip->SetOnProgress([this](TFileAction, int64_t count, bool) { ShowCopyProgress(count); });
      zip->ReadDirectory([this](int, const std::string& s) { ctx_.Ui().SetStatus(2, s); });
      return zip;
    } catch (const EZipError& e) {
      error = e.what();
      if (CopyReason(e.ZipError) != 11 || !task_.DefPwd.empty()) return nullptr;
      crypt_pwd_.clear();
      std::string pwd;
      if (ctx_.AskPassword(Caption,
                           Format(_("The password entered for\r\n%s\r\nis invalid! Please try again!"),
                                  {ShortenPath(archive, 50)}),
                           false, pwd) != paOK)
        return nullptr;
      crypt_pwd_ = pwd;
    } catch (const Exception& e) {
      error = e.what();
      return nullptr;
    }
  }
  return nullptr;
}

// Scans the single archive in folder into target T. The root and "." lines are added even when the
// archive cannot be opened; the error is then listed and the scan marked failed.
void TRestoreEngine::ScanZipArchive(const std::string& folder, const std::string& archive,
                                    const std::string& T) {
  const std::string path = AddPathDelimiter(folder) + archive;
  ctx_.Ui().SetPrompt(_("File: "), archive);
  const int answer = CheckZipPassword(folder, archive);
  if (answer == 3) ScanFailed = true;
  if (answer != 1) return;
  AddRoot(archive, path, T);
  std::string error;
  std::unique_ptr<TZipRead> zip = OpenArchive(path, error);
  List.AddItem(".", ftZipName, path, T, GetFileAge(path), XlFileGetAttr(path), 0, 0, 0, false,
               false, false, true);
  if (!zip) {
    List.AddError(error + "\r\n" + path);
    ScanFailed = true;
    return;
  }
  // A start value no member folder equals, so the first member with a folder always gets its
  // folder line.
  std::string last_dir = "\x01";
  const auto& dir = zip->Directory();
  for (size_t i = 0; i < dir.size(); ++i) {
    if (Stopped()) return;
    const TPkHeader& h = *dir[i].Header;
    if (h.IsDir) continue;
    const std::string member = dir[i].Name;
    const std::string M = ExtractFilePath(member);
    const std::string N = ExtractFileName(member);
    const int64_t t = DosToUnix(h.TimeStamp);
    if (!PassesNameFilter(N) || !MatchesVerifyAge(age_.Kind, t, age_.Limit)) continue;
    ++Found;
    const std::string target = AddPathDelimiter(T) + member;
    if (!TakeByOverwriteRule(t, target)) continue;
    // A folder line is added whenever the member folder differs from the previous member's.
    // Members of one folder that are not next to each other in the directory get a second line.
    // Members at the top get none.
    if (!SameText(M, last_dir)) {
      if (!M.empty())
        List.AddItem("./" + RemovePathDelimiters(M), ftDir, M, AddPathDelimiter(T) + M, 0, 0, 0, 0,
                     0, false, false, false, true);
      last_dir = M;
    }
    // The member's index in the directory is kept with the entry so the member can be found again
    // at restore time.
    List.AddItem(member, ftZipFile, member, target, UnixToStamp(t), h.Attr, static_cast<int32_t>(i),
                 h.USize, h.CSize, h.CompMethod != 0, true, (h.GpFlag & 1) != 0, true);
    ++Selected;
  }
  ctx_.Ui().SetStatus(1, FoundText(Selected));
}

// Each folder of the backup may hold one archive named Z. Only members without a "/" in their name
// are taken, and they go into the matching target folder.
void TRestoreEngine::ScanZipArchivesPerDir(const std::string& R, const std::string& Z,
                                           const std::string& T, const std::string& Q) {
  if (Stopped()) return;
  const std::string F = AddPathDelimiter(R) + Q;
  const std::string TF = AddPathDelimiter(T) + Q;
  if (!Q.empty() && XlIsReparsePoint(RemovePathDelimiters(F))) return;
  if (Q.empty()) {
    AddRoot(RemovePathDelimiters(F), F, T);
    List.AddItem(".", ftDir, F, TF, GetDirDateTime(F, false), XlFileGetAttr(F), 0, 0, 0, false,
                 false, false, true);
  } else {
    if (Selected == 0) List.AddItem(ShortenPath(RemovePathDelimiters(F), 50), ftSubRoot, F, TF, 0, 0);
    List.AddItem("./" + RemovePathDelimiters(Q), ftDir, F, TF, GetDirDateTime(F, false),
                 XlFileGetAttr(F), 0, 0, 0, false, false, false, true);
  }
  const int dir_index = List.Count() - 1;
  ctx_.Ui().SetPrompt(_("Directory: "), ShortenPath(F, 75));
  const std::string path = F + Z;
  if (XlFileExists(path)) {
    List.AddItem(path, ftZipName, path, TF, GetFileAge(path), XlFileGetAttr(path), 0, 0, 0, false,
                 false, false, true);
    const int zip_index = List.Count() - 1;
    std::string error;
    std::unique_ptr<TZipRead> zip = OpenArchive(path, error);
    // An archive that cannot be opened keeps its error on its line and also ends the scan of this
    // folder's subfolders.
    if (!zip) {
      List.SetError(zip_index, error + "\r\n" + path);
      return;
    }
    int taken = 0;
    const auto& dir = zip->Directory();
    for (size_t i = 0; i < dir.size(); ++i) {
      if (Stopped()) return;
      const TPkHeader& h = *dir[i].Header;
      const std::string member = dir[i].Name;
      // Members of the archive's own folder; an empty file is a file too.
      if (h.IsDir || member.find('/') != std::string::npos) continue;
      const int64_t t = DosToUnix(h.TimeStamp);
      if (!PassesNameFilter(member) || !MatchesVerifyAge(age_.Kind, t, age_.Limit)) continue;
      ++Found;
      const std::string target = TF + member;
      if (!TakeByOverwriteRule(t, target)) continue;
      List.AddItem(member, ftZipFile, member, target, UnixToStamp(t), h.Attr,
                   static_cast<int32_t>(i), h.USize, h.CSize, h.CompMethod != 0, true,
                   (h.GpFlag & 1) != 0, true);
      ++Selected;
      ++taken;
    }
    // An archive from which nothing was taken marks both its own line and the folder line as
    // ftEmpty.
    if (taken == 0) {
      List.SetFileType(zip_index, ftEmpty);
      List.SetFileType(dir_index, ftEmpty);
    }
  }
  if (dir_index == List.Count() - 1) List.SetFileType(dir_index, ftEmpty);
  ctx_.Ui().SetStatus(1, FoundText(Selected));
  TSearchRec rec;
  std::vector<std::string> dirs;
  for (int r = FindFirst(F + "*", faDirectory, rec); r == 0; r = FindNext(rec))
    if ((rec.Attr & faDirectory) && !(rec.Attr & faSymLink)) dirs.push_back(rec.Name);
  FindClose(rec);
  std::sort(dirs.begin(), dirs.end());
  for (const std::string& d : dirs) ScanZipArchivesPerDir(R, Z, T, Q + d + "/");
}

// Works on groups of entries separated by ftDir and ftEmpty lines. Within a group, a file entry
// stays selected only when no entry with the same name, ignoring case, is strictly newer. For "a"
// at times 5, 7 and 7, the first pass deselects the 5 and keeps both 7s.
void TRestoreEngine::SelectNewestVersions() {
  int group_start = 0;
  auto settle = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      TFileTransferInfo* e = List.Entry(i);
      if (!IsFileEntry(e->FType)) continue;
      int best = i;
      for (int j = from; j < to; ++j) {
        const TFileTransferInfo& o = List.GetFileTransferInfo(j);
        if (!IsFileEntry(o.FType) || !SameText(List.Strings(j), List.Strings(i))) continue;
        if (o.FTimeStamp > List.GetFileTransferInfo(best).FTimeStamp) best = j;
      }
      e->IsSelected = best == i;
    }
  };
  for (int i = 0; i <= List.Count(); ++i) {
    if (i == List.Count() || List.GetFileType(i) == ftDir || List.GetFileType(i) == ftEmpty) {
      settle(group_start, i);
      group_start = i;
    }
  }
  // The first one on equal times: a later equal one was left selected too.
  for (int i = 0; i < List.Count(); ++i) {
    if (!List.GetSelected(i) || !IsFileEntry(List.GetFileType(i))) continue;
    for (int j = i + 1; j < List.Count() && List.GetFileType(j) != ftDir; ++j)
      if (IsFileEntry(List.GetFileType(j)) && SameText(List.Strings(j), List.Strings(i)))
        List.SetSelected(j, false);
  }
}

// ---- Synchronisation ------------------------------------------------------------------

void TRestoreEngine::ScanSyncTarget(const std::string& R, const std::string& T,
                                    const std::string& Q) {
  if (Stopped()) return;
  const std::string TF = AddPathDelimiter(T) + Q;
  const std::string BF = AddPathDelimiter(R) + Q;
  ctx_.Ui().SetPrompt(_("Directory"), TF);
  if (!Q.empty() && XlIsReparsePoint(RemovePathDelimiters(TF))) return;
  if (Q.empty()) {
    List.AddSourceItem(ShortenPath(TF, 50), ftRoot, std::string(), 0, 0, 0);
    List.AddSourceItem(RemovePathDelimiters(TF), ftDir, TF, 0, 0, 0);
  } else {
    List.AddSourceItem("./" + RemovePathDelimiters(Q), ftDir, TF, 0, 0, 0);
  }
  TSearchRec rec;
  std::vector<std::string> dirs;
  for (int r = FindFirst(TF + "*", faAnyFile, rec); r == 0; r = FindNext(rec)) {
    if (rec.Attr & faDirectory) {
      if (!(rec.Attr & faSymLink)) dirs.push_back(rec.Name);
      continue;
    }
    if (IsLinkFile(rec.Name) || !PassesNameFilter(rec.Name)) continue;
    const std::string b = BF + rec.Name;
    bool in_backup = XlFileExists(b) || XlFileExists(b + ".enc") || XlFileExists(b + ".gz") ||
                     XlFileExists(b + ".gze");
    // A ".zip" counts only when its file info can be read; a read error counts as not in the
    // backup.
    if (!in_backup && XlFileExists(b + ".zip")) {
      TGzFileInfo info;
      try {
        in_backup = GetZipFileInfo(b + ".zip", info) == 0;
      } catch (const Exception&) {
      }
    }
    if (in_backup) continue;
    // The entry's source is the backup path the file would have and its target is the existing
    // file.
    List.AddItem(rec.Name, ftFile, b, TF + rec.Name, rec.TimeStamp, rec.Attr, 0, 0, rec.Size, false,
                 false, false, true);
  }
  FindClose(rec);
  std::sort(dirs.begin(), dirs.end());
  for (const std::string& d : dirs) ScanSyncTarget(R, T, Q + d + "/");
}

}  // namespace sv
