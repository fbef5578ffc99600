// Zip-archive runs: archives per task, per source folder or per folder.
#include "backup/run/zip_backup.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backup/run/dest_links.h"
#include "backup/run/directory_backup.h"
#include "backup/run/security_copies.h"
#include "backup/run/source_scan.h"
#include "backup/run/throttled_progress.h"
#include "backup/tasks/extension_list.h"
#include "engine/staging_stream.h"
#include "engine/zip_names.h"
#include "engine/zip_records.h"
#include "engine/zip_writer.h"
#include "foundation/destinations.h"
#include "foundation/error_texts.h"
#include "foundation/file_attributes.h"
#include "foundation/file_times.h"
#include "foundation/format.h"
#include "foundation/long_path.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/process_messages.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "net/ext_ftp.h"
#include "foundation/trash.h"
#include "platform/file_system.h"
#include "platform/folder_sync.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

std::string LastName(const std::string& path) {
  const std::string p = RemovePathDelimiters(path);
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Puts the written archive and its parts on the disk, so that a name made
// for it by a rename never stands for data a crash lost. 0 or the error.
int SyncZipParts(const std::string& archive) {
  std::vector<std::string> parts;
  for (int i = 0, count = GetZipSegmentCount(archive); i < count; ++i)
    parts.push_back(GetZipSegmentName(archive, i));
  parts.push_back(MakeXlPath(archive));
  for (const std::string& part : parts) {
    std::unique_ptr<FileHandle> handle;
    if (const int error = FileSystem::Current().Open(part, OpenOptions(), &handle)) return error;
    if (const int error = handle->SyncAndDropCache()) return error;
  }
  return 0;
}

// Deletes an archive that a killed run left with its parts, found by their
// names: an archive cut off has no directory that counts them.
// (The parts are numbered from .z01 without gaps.)
void RemoveKilledArchive(const std::string& archive) {
  for (int i = 0; i < 99; ++i) {
    const std::string part = GetZipSegmentName(archive, i);
    if (!XlFileExists(part, false)) break;
    XlDeleteFile(part, true);
  }
  XlDeleteFileIfExists(archive, true);
}

// A link to a file goes into an archive as the file it points to, as into
// the other forms: `info` and `data` take the target's size and time. False
// when the target is missing or no file.
bool FollowFileLink(const std::string& path, TFileInfo& info, TWin32FindData& data) {
  if (!(info.Attr & faSymLink)) return true;
  if (!sv::FollowFileLink(path, info)) return false;
  data.nFileSizeHigh = static_cast<uint32_t>(static_cast<uint64_t>(info.Size) >> 32);
  data.nFileSizeLow = static_cast<uint32_t>(static_cast<uint64_t>(info.Size) & 0xFFFFFFFFu);
  data.ftLastWriteTime = info.FileTime;
  return true;
}

bool InList(const std::vector<std::string>& list, const std::string& type) {
  for (const std::string& t : list)
    if (SameText(t, type)) return true;
  return false;
}

struct TEntry {
  std::string Name;
  uint32_t Attr = 0;
  TWin32FindData Data;
};

// FinalName with `ending` in place of its ".zip" (behind the name when it
// has none).
std::string ArchiveNameEndingIn(const std::string& FinalName, const char* ending) {
  if (FinalName.size() >= 4 && SameText(FinalName.substr(FinalName.size() - 4), ".zip"))
    return FinalName.substr(0, FinalName.size() - 4) + ending;
  return FinalName + ending;
}

}  // namespace

TZipBackup::TZipBackup(TBackupRun& Run) : run_(Run) {}

TZipBackup::~TZipBackup() { Abandon(task_archive_); }

std::string TZipBackup::TempArchiveName(const std::string& FinalName) {
  return ArchiveNameEndingIn(FinalName, ".tmp.zip");
}

std::string TZipBackup::AsideArchiveName(const std::string& FinalName) {
  return ArchiveNameEndingIn(FinalName, ".~old.zip");
}

std::string TZipBackup::FolderArchiveName(const std::string& SourceDir) const {
  const TBackupTaskData& task = run_.Form().Task;
  std::string part;
  const size_t dash = task.ZipName.find('-');
  if (dash != std::string::npos) {
    part = ExpandDestPlaceholders(task.ZipName.substr(dash),
                                  run_.Form().GetFirstSourceVolume(),
                                  task.BackupCount);
    if (part.size() >= 4 && SameText(part.substr(part.size() - 4), ".zip")) part.resize(part.size() - 4);
  }
  std::string name = LastName(SourceDir);
  if (name.empty() || name == "/") name = "root";
  return AddPathDelimiter(run_.BaseDir) + name + part + ".zip";
}

std::string TZipBackup::ArchiveName(const std::string& SourceDir) const {
  switch (run_.Form().Task.DestMode) {
    case dmZipTask: return AddPathDelimiter(run_.BaseDir) + run_.ZipName;
    case dmZipRootFolder: return FolderArchiveName(SourceDir);
    default: return std::string();
  }
}

bool TZipBackup::Stopped() {
  if (run_.Ui().Stopped()) {
    if (run_.BuStatus == bsOK) run_.BuStatus = run_.Ui().CancelAll() ? bsCancelAll : bsCanceled;
    return true;
  }
  return run_.BuStatus != bsOK;
}

bool TZipBackup::Open(TOpenArchive& A, const std::string& FinalName, const std::string& BaseDir,
                      TRunCounters& C) {
  const TBackupTaskData& task = run_.Form().Task;
  A = TOpenArchive();
  A.FinalName = FinalName;
  A.TempName = TempArchiveName(FinalName);
  if (run_.Ftp) {
    // Built in a private folder of this run, uploaded when complete; the
    // folder goes with the archive, and a killed run's is removed by the
    // next run.
    A.Staging = std::make_unique<TStagingFolder>();
    if (const int error = A.Staging->Create(GetWorkTempDir(), "SvTemp")) {
      run_.Log.WriteErrorToLog("B", Format(_("Could not create directory: \"%s\""), {GetWorkTempDir()}), error);
      ++C.Errors;
      A = TOpenArchive();
      return false;
    }
    A.TempName = A.Staging->Path() + "SvTemp.zip";
  }
  const std::string folder = FinalName.substr(0, FinalName.find_last_of('/'));
  // A server's folders are made when the archive is uploaded.
  if (!run_.Ftp && !run_.FileOps().ForceDirLogged(folder, "B", true)) {
    ++C.Errors;
    return false;
  }
  // Left-overs of an earlier run that was killed: the archive it was
  // writing goes; a previous archive it had set aside goes back under its
  // name unless the new one had taken that already.
  if (!run_.Ftp) RemoveKilledArchive(A.TempName);
  const std::string aside = AsideArchiveName(FinalName);
  if (!run_.Ftp && XlFileExists(aside, false)) {
    if (XlFileExists(FinalName, false)) RemoveKilledArchive(aside);
    else RenameZipSegments(aside, FinalName, 0);
  }
  const std::string password = run_.Encrypt ? run_.ActPwd : std::string();
  try {
    A.Zip = std::make_unique<TZipWrite>(A.TempName, task.TaskBufferSize,
                                        password.empty() ? 0 : run_.Form().GetEncryptionMode(password),
                                        password, task.MaxZipSize, BaseDir);
    A.Zip->SetTempDir(GetWorkTempDir());
    A.Zip->SetEncryptNames(task.EncryptFilenames);
    A.Zip->SetResetArchiveBit(task.ResetArchiveDest);
    A.Zip->SetThreadPriority(run_.CopyPriority);
    // The entries are written at no more than the task's speed limit; a
    // wait ends when the user cancels the run.
    TFileProgressEvent throttled;
    if (task.MaxRate > 0) {
      TRunInterface& ui = run_.Ui();
      throttled = ThrottledProgress(run_.NewSpeedLimit(), [&ui] { return ui.Stopped(); }, nullptr);
    }
    A.Zip->SetOnProgress(CountingProgress(bytes_, std::move(throttled)));
    TZipWrite* zip = A.Zip.get();
    A.Zip->SetOnTimeout([this, zip] { return WhileWaiting(*zip); });
  } catch (const EZipError& e) {
    run_.Log.WriteErrorToLog("B", GetCopyErrorText(e.ZipError, A.FinalName), e.what(), e.SysErrorMsg);
    ++C.Errors;
    A = TOpenArchive();
    return false;
  }
  run_.Log.WriteToLog(2, "   => " + _("Write to zip archive: ") + "\"" + A.FinalName + "\"");
  // An archive never takes in itself or the archive it replaces.
  if (run_.WalkGuard) {
    run_.WalkGuard->AddOwnFile(A.TempName);
    run_.WalkGuard->AddOwnFile(A.FinalName);
  }
  return true;
}

// An archive that is not stored holds nothing: what was added to it does
// not count as copied.
void TZipBackup::Uncount(const TOpenArchive& A, TRunCounters& C) {
  C.CopiedFiles -= A.FilesAdded;
  for (const TOpenArchive::TStoredSource& s : A.Sources) {
    C.CopiedBytes -= s.Size;
    C.FailedBytes += s.Size;
  }
}

void TZipBackup::Abandon(TOpenArchive& A) {
  if (A.Zip) {
    try {
      A.Zip->Cancel();
      A.Zip->DeleteZipFile();
    } catch (const std::exception&) {
    }
    A.Zip.reset();
  }
  if (!A.TempName.empty()) {
    DeleteZipSegments(A.TempName);
    XlDeleteFileIfExists(A.TempName, true);
  }
  A = TOpenArchive();
}

bool TZipBackup::Finish(TOpenArchive& A, bool KeepVersions, bool AddVssDocument, TRunCounters& C) {
  const TBackupTaskData& task = run_.Form().Task;
  if (!A.Zip) return false;
  if (Stopped()) {
    const std::string name = A.FinalName;
    Uncount(A, C);
    Abandon(A);
    run_.Log.WriteErrorToLog("B", Format(_("Zip archive \"%s\" was not created!"), {name}));
    return false;
  }
  int code = 0;
  std::string message;
  if (A.Zip->ErrorFlag()) code = 0x4000;
  if (code == 0) {
    try {
      if (AddVssDocument && !run_.VssDocument.empty() && XlFileExists(run_.VssDocument)) {
        int ratio = -1;
        A.Zip->AddFile(run_.VssDocument, std::string("VssBackupDoc.xml"), true, ratio);
      }
      A.Zip->WriteDirectory();
      if (task.Verify) {
        A.Zip->Verify();
        run_.Log.WriteToLog(2, "      " + Format(_("Zip archive \"%s\" was verified"), {A.FinalName}));
      }
    } catch (const EZipError& e) {
      code = e.ZipError != 0 ? e.ZipError : 0x4000;
      message = e.what();
    }
  }
  if (code != 0 || Stopped()) {
    const std::string name = A.FinalName;
    Uncount(A, C);
    Abandon(A);
    if (code != 0) {
      run_.Log.WriteErrorToLog("B", Format(_("Zip archive \"%s\" was not created!"), {name}),
                               message, std::string());
      ++C.Errors;
    }
    return false;
  }
  A.Zip.reset();
  if (run_.Ftp) return FinishOnFtp(A, C);
  if (A.FilesAdded == 0 && (task.EmptyDirs || XlFileExists(A.FinalName, false))) {
    // Nothing new: the previous archive stays what it is.
    DeleteZipSegments(A.TempName);
    XlDeleteFileIfExists(A.TempName, true);
    run_.Log.WriteToLog(2, "   => " + _("Delete empty zip archive: ") + A.FinalName);
    A = TOpenArchive();
    return false;
  }
  if (const int error = SyncZipParts(A.TempName)) {
    const std::string name = A.FinalName;
    run_.Log.WriteErrorToLog("B", Format(_("Error writing to \"%s\""), {A.TempName}), error);
    run_.Log.WriteErrorToLog("B", Format(_("Zip archive \"%s\" was not created!"), {name}));
    ++C.Errors;
    Uncount(A, C);
    Abandon(A);
    return false;
  }
  const std::string folder = A.FinalName.substr(0, A.FinalName.find_last_of('/'));
  const int wait = TSuiteGlobals::Current().ProgramSettings.OtherSettings.MaxWaitTime;
  // An archive of one file replaces the previous one of one file in one
  // step: a crash leaves either of them under the name, never neither.
  if (!KeepVersions && XlFileExists(A.FinalName, false) && GetZipSegmentCount(A.TempName) == 0 &&
      GetZipSegmentCount(A.FinalName) == 0) {
    if (const int error = FileSystem::Current().Rename(MakeXlPath(A.TempName), MakeXlPath(A.FinalName))) {
      run_.Log.WriteErrorToLog("B", Format(_("Error renaming %s: \"%s\" to \"%s\""),
                                           {_("File"), A.TempName, A.FinalName}), error);
      ++C.Errors;
      Uncount(A, C);
      Abandon(A);
      return false;
    }
    if (const int error = SyncFolder(folder))
      run_.Log.WriteErrorToLog(6, "B", Format(_("Error writing to \"%s\""), {folder}), error);
    AfterStored(A, C);
    A = TOpenArchive();
    return true;
  }
  // Otherwise the previous archive steps aside rather than being deleted,
  // so that a failed rename of the new one can put it back.
  std::string aside;
  if (KeepVersions) {
    if (!RotateZipHistory(run_, A.FinalName)) {
      ++C.Errors;
      Uncount(A, C);
      Abandon(A);
      return false;
    }
  } else if (XlFileExists(A.FinalName, false)) {
    aside = AsideArchiveName(A.FinalName);
    DeleteZipSegments(aside);
    const int error = RenameZipSegments(A.FinalName, aside, wait);
    if (error != 0) {
      run_.Log.WriteErrorToLog("B", Format(_("Error deleting file: \"%s\""), {A.FinalName}), error);
      ++C.Errors;
      Uncount(A, C);
      Abandon(A);
      return false;
    }
  }
  const int error = RenameZipSegments(A.TempName, A.FinalName, wait);
  if (error != 0) {
    run_.Log.WriteErrorToLog("B", Format(_("Error renaming %s: \"%s\" to \"%s\""),
                                         {_("File"), A.TempName, A.FinalName}), error);
    ++C.Errors;
    const std::string final_name = A.FinalName;
    Uncount(A, C);
    Abandon(A);
    if (!aside.empty()) RenameZipSegments(aside, final_name, wait);
    return false;
  }
  // The new names are on the disk before the previous archive goes.
  if (const int error = SyncFolder(folder))
    run_.Log.WriteErrorToLog(6, "B", Format(_("Error writing to \"%s\""), {folder}), error);
  if (!aside.empty()) {
    const int del = DeleteZipSegments(aside);
    if (del != 0) {
      run_.Log.WriteErrorToLog("B", Format(_("Error deleting file: \"%s\""), {aside}), del);
      ++C.Errors;
    }
  }
  AfterStored(A, C);
  A = TOpenArchive();
  return true;
}

bool TZipBackup::RemoteArchiveExists(const std::string& Dir, const std::string& Name) {
  TExtFtp& ftp = *run_.Ftp;
  if (!ftp.ReConnect(std::string(), true, false)) return true;
  // A folder that is not there holds nothing.
  if (!ftp.ChangeToDir(Dir)) return !ftp.Connected();
  return ftp.FtpFileExists(Name) || !ftp.Connected();
}

bool TZipBackup::FinishOnFtp(TOpenArchive& A, TRunCounters& C) {
  const TBackupTaskData& task = run_.Form().Task;
  const size_t slash = A.FinalName.find_last_of('/');
  const std::string dir = slash == 0 ? std::string("/") : A.FinalName.substr(0, slash);
  const std::string name = A.FinalName.substr(slash + 1);
  if (A.FilesAdded == 0 && (task.EmptyDirs || RemoteArchiveExists(dir, name))) {
    // Nothing new: whatever the server holds stays.
    DeleteZipSegments(A.TempName);
    XlDeleteFileIfExists(A.TempName, true);
    run_.Log.WriteToLog(2, "   => " + _("Delete empty zip archive: ") + A.FinalName);
    A = TOpenArchive();
    return false;
  }
  int64_t size = 0;
  int segments = 0;
  // The task's one archive may be kept by the user when its upload fails:
  // its parts stay until that is decided.
  const bool may_keep = task.DestMode == dmZipTask && interactive_;
  const int code = run_.UploadZipToFtp(A.TempName, dir, !may_keep, size, segments, name);
  if (code != 0) {
    const std::string text = _("Error writing to FTP server: ") + A.FinalName;
    run_.MailBody.push_back("  *** " + GetCopyErrorText(code, A.FinalName));
    run_.Log.WriteToLog(1, "  *** " + text + TBackupRun::ZipSizeText(segments, size));
    ++C.Errors;
    if (run_.RunErrorText.empty()) run_.RunErrorText = text;
    run_.StatusText = _("Failed");
    if (may_keep) KeepFailedUpload(A);
    Uncount(A, C);
    Abandon(A);
    return false;
  }
  run_.Log.WriteToLog(2, "   => " + Format(_("Zip archive \"%s\" was copied to FTP server"), {A.FinalName}) +
                             (task.Verify ? " " + _("and verified") : std::string()) +
                             TBackupRun::ZipSizeText(segments, size));
  AfterStored(A, C);
  A = TOpenArchive();
  return true;
}

void TZipBackup::AfterStored(TOpenArchive& A, TRunCounters& C) {
  const TBackupTaskData& task = run_.Form().Task;
  for (const auto& [source, attr, write_time, file_size] : A.Sources) {
    if (run_.ArchBit && (attr & faArchive)) {
      const int error = ClearArchiveIfUnchanged(source, write_time, file_size);
      if (error != 0) {
        run_.Log.WriteErrorToLog("B", Format(_("Error setting attributes of \"%s\""), {source}), error);
        ++C.Errors;
      }
    }
    if (task.DeleteSource) {
      const int error = MoveToTrash(source);
      if (error == 0) {
        run_.Log.WriteToLog(3, "      " + Format(_("File was moved to Recycle Bin: \"%s\""), {source}));
      } else {
        run_.Log.WriteErrorToLog("B", _("Could not delete source file: ") + source, error);
        ++C.Errors;
      }
    }
  }
}

bool TZipBackup::WhileWaiting(TZipWrite& Zip) {
  // Asked again for every worker of the archive: a new one starts unheld.
  const bool paused = run_.Ui().Paused() && !run_.Ui().Stopped();
  if (paused) Zip.Suspend();
  else if (zip_paused_) Zip.Resume();
  zip_paused_ = paused;
  run_.ReportStep(*bytes_);
  return false;
}

bool TZipBackup::AddFile(TOpenArchive& A, const std::string& Source, const std::string& RelName,
                         const TWin32FindData& Data, bool Compress, TRunCounters& C) {
  const int64_t size = FindDataSize(Data);
  run_.Ui().SetPrompt(_("is being copied"), Source + " (" + FormatSizeText(size) + ")");
  run_.Ui().SetStepAmount(size);
  bytes_->Clear();
  run_.Log.WriteToLog(3, "      " + _("Add to zip archive: ") + RelName);
  int ratio = -1;
  try {
    A.Zip->AddFileFrom(run_.ReadPath(Source), Source, Compress, ratio, Data);
  } catch (const EZipError& e) {
    const int code = e.ZipError;
    run_.Log.WriteErrorToLog(3, "B", GetCopyErrorText(code, RelName), e.what(), std::string());
    if ((code & 0xFF) == 7) {
      // An error of the run: the summary of errors lists it.
      run_.Log.WriteErrorToLog("B", _("Canceled because of full destination volume") + ": " + RelName);
      ++C.Errors;
      run_.BuStatus = bsFull;
      run_.Ui().Stop();
      return false;
    }
    if ((code & 0xFF) == 128 || Stopped()) return false;
    ++C.Errors;
    C.FailedBytes += size;
    return !A.Zip->ErrorFlag();
  }
  ++A.FilesAdded;
  ++C.CopiedFiles;
  C.CopiedBytes += size;
  A.Sources.push_back({Source, Data.dwFileAttributes, Data.ftLastWriteTime, size});
  std::string text = "(" + FormatSizeText(size);
  if (ratio >= 0 && Compress) text += " - " + Format("%.1f", {ratio / 10.0}) + "%";
  text += ")";
  run_.Ui().SetStatus(1, FormatCount(_("No files copied"), _("1 file copied"), _("%u files copied"), true,
                                     C.CopiedFiles));
  run_.Log.WriteToLog(2, GetLogIndent(run_.Log.CurrentLogMode()) + Format(_("Copied: \"%s\" %s"), {RelName, text}));
  return true;
}

void TZipBackup::ZipDirectory(TOpenArchive* A, const std::string& SourceRoot,
                              const std::string& DestRoot, TExtensionList& List, TRunCounters& C,
                              bool ParentIncluded, const std::string& RelDir) {
  const TBackupTaskData& task = run_.Form().Task;
  const bool per_dir = task.DestMode >= dmZipDriveFolders;
  const bool is_root = RelDir.empty();
  const std::string src_dir = AddPathDelimiter(SourceRoot) + (is_root ? "" : AddPathDelimiter(RelDir));
  const std::string dest_dir = RemovePathDelimiters(AddPathDelimiter(DestRoot) + RelDir);
  const bool included = IsDirIncluded(List, src_dir, is_root, ParentIncluded);
  if (!run_.EnterSourceFolder(src_dir, C)) return;
  const TSourceWalkGuard::TScope walk_scope(run_.WalkGuard.get());
  if (included)
    run_.Log.WriteToLog(3, "      " + Format(_("Current directory: \"%s\" (%s)"), {src_dir, std::string("D")}));
  if (!included && !List.IncludeDirs) return;
  std::vector<TEntry> dirs, files;
  TSearchRec rec;
  int code = FindFirst(src_dir + "*", faAnyFile, rec);
  while (code == 0) {
    if (rec.Attr & faDirectory) {
      // Links to folders are not followed into an archive.
      if (!(rec.Attr & faSymLink)) dirs.push_back({rec.Name, uint32_t(rec.Attr), rec.FindData});
    } else {
      files.push_back({rec.Name, uint32_t(rec.Attr), rec.FindData});
    }
    code = FindNext(rec);
  }
  FindClose(rec);
  if (code != 0 && code != ERROR_NO_MORE_FILES && code != ERROR_FILE_NOT_FOUND) {
    run_.Log.WriteErrorToLog("B", Format(GetDirErrorFormat(code), {src_dir}), code);
    ++C.Errors;
    return;
  }
  std::sort(dirs.begin(), dirs.end(), [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });
  std::sort(files.begin(), files.end(), [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });
  // Folder entry of the shared archive; the source folder itself gets one
  // too unless empty folders are left out.
  bool dir_entry = false;
  if (!per_dir && included && !(is_root && task.EmptyDirs)) {
    try {
      A->Zip->AddDir(RemovePathDelimiters(src_dir));
      dir_entry = true;
    } catch (const EZipError& e) {
      run_.Log.WriteErrorToLog("B", _("Error writing to zip archive") + ": \"" + A->FinalName + "\"",
                               std::string(e.what()), std::string());
      ++C.Errors;
      return;
    }
  }
  const int added_before = A ? A->FilesAdded : 0;
  for (const TEntry& d : dirs) {
    if (Stopped()) return;
    ZipDirectory(A, SourceRoot, DestRoot, List, C, InclusionPassedDown(List, src_dir, is_root, included),
                 AddPathDelimiter(RelDir) + d.Name);
  }
  if (Stopped()) return;
  // Modes 6 and 7: the folder's own archive is opened at its first selected
  // file, so a folder where nothing is selected gets neither an archive nor
  // a destination folder; only the root always gets its archive.
  TOpenArchive own;
  TOpenArchive* target = per_dir ? &own : A;
  const std::string own_name = AddPathDelimiter(dest_dir) + run_.ZipName;
  if (per_dir && included && !is_root && !run_.Ftp && IsSymbolicLink(dest_dir)) {
    run_.Log.WriteErrorToLog("B", DestinationLinkText(dest_dir));
    ++C.Errors;
    return;
  }
  int added_here = 0;
  if (included && !(List.IncludeDirs && is_root)) {
    for (const TEntry& f : files) {
      if (Stopped()) break;
      ProcessMessages();
      if (f.Name == "SvMain.lock") continue;
      const std::string source = src_dir + f.Name;
      if (run_.SkipOwnOrSpecialFile(source)) continue;
      const std::string rel_name = is_root ? f.Name : AddPathDelimiter(RelDir) + f.Name;
      TFileInfo info;
      if (!GetFileInfo(source, info)) continue;
      info.Name = f.Name;
      TWin32FindData data = f.Data;
      if (!FollowFileLink(source, info, data)) {
        run_.Log.WriteToLog(3, "      " + Format(_("Not selected: \"%s\""), {rel_name}) + " (" +
                                   _("link target missing") + ")");
        continue;
      }
      std::string type;
      if (!(IsTypeSelected(f.Name, List, type) && IsFileSelected(info, List, run_.Selection))) {
        run_.Log.WriteToLog(3, "      " + Format(_("Not selected: \"%s\""), {rel_name}));
        continue;
      }
      ++C.SelectedFiles;
      C.SelectedBytes += info.Size;
      if (run_.UseArch && !(info.Attr & faArchive)) {
        run_.Log.WriteToLog(3, "      " + Format(_("Skipped - archive bit not set at source: \"%s\""), {rel_name}));
        continue;
      }
      if (per_dir && !own.Zip && !Open(own, own_name, src_dir, C)) break;
      const bool compress = task.Compress && !InList(task.AktNoComp, type);
      if (!AddFile(*target, source, rel_name, data, compress, C)) break;
      ++added_here;
      run_.UpdateTotalProgress(C);
    }
  }
  if (per_dir && included && is_root && !own.Zip && !Stopped()) Open(own, own_name, src_dir, C);
  if (per_dir) {
    if (own.Zip) Finish(own, false, false, C);
  } else if (dir_entry && task.EmptyDirs && A->FilesAdded == added_before && added_here == 0) {
    try {
      std::string name;
      A->Zip->RemLastDir(name);
      if (!name.empty())
        run_.Log.WriteToLog(3, "      " + Format(_("Empty directory was deleted: \"%s\""), {name}));
    } catch (const EZipError&) {
    }
  }
}

void TZipBackup::BackupFolder(const std::string& SourceDir, const std::string& DestDir,
                              TExtensionList& List, TRunCounters& C, bool Interactive) {
  interactive_ = Interactive;
  const TBackupTaskData& task = run_.Form().Task;
  if (open_failed_) return;
  switch (task.DestMode) {
    case dmZipTask: {
      if (!task_archive_.Zip) {
        // Entries keep their path below the mount point of the first source
        // folder, so folders of the same name from different places stay
        // apart; files of other mounts keep their whole path.
        const std::string root = GetPathRoot(SourceDir);
        if (!Open(task_archive_, AddPathDelimiter(run_.BaseDir) + run_.ZipName,
                  root.empty() ? std::string("/") : root, C)) {
          open_failed_ = true;
          run_.RunErrorText = _("Error writing to zip archive") + ": \"" + AddPathDelimiter(run_.BaseDir) +
                              run_.ZipName + "\"";
          return;
        }
      }
      ZipDirectory(&task_archive_, SourceDir, DestDir, List, C, false, std::string());
      break;
    }
    case dmZipRootFolder: {
      // The archive is named after the folder: its entries start below it.
      TOpenArchive a;
      if (!Open(a, FolderArchiveName(SourceDir), SourceDir, C)) return;
      ZipDirectory(&a, SourceDir, DestDir, List, C, false, std::string());
      Finish(a, false, false, C);
      break;
    }
    default:
      ZipDirectory(nullptr, SourceDir, DestDir, List, C, false, std::string());
      break;
  }
}

void TZipBackup::Complete(TRunCounters& C) {
  const TBackupTaskData& task = run_.Form().Task;
  if (task.DestMode != dmZipTask || !task_archive_.Zip) return;
  const std::string name = task_archive_.FinalName;
  const bool stored = Finish(task_archive_, task.KeepBak, true, C);
  if (!stored && run_.BuStatus == bsOK && C.Errors > 0 && run_.RunErrorText.empty())
    run_.RunErrorText = _("Error writing to zip archive") + ": \"" + name + "\"";
}

}  // namespace sv
