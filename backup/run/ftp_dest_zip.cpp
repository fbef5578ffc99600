// TBackupRun::UploadZipToFtp: a finished zip archive (with its segments)
// goes to the FTP server part by part.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "backup/run/backup_run.h"
#include "backup/run/zip_backup.h"
#include "engine/zip_names.h"
#include "foundation/error_texts.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/long_path_files.h"
#include "foundation/process_messages.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "net/ext_ftp.h"
#include "net/ftp_copy_threads.h"

namespace sv {

std::string TBackupRun::ZipSizeText(int Segments, int64_t Size) {
  std::string text = " (" + FormatSizeText(Size);
  if (Segments > 1) text += " - " + std::to_string(Segments) + " " + _("segments");
  return text + ")";
}

namespace {

// Deletes the archive Name with its numbered parts from the client's
// current folder, as far as its listing shows them.
void DeleteRemoteZipParts(TExtFtp& Ftp, const std::string& Name) {
  if (!Ftp.GetFileList()) return;
  const TFileList list = Ftp.FileList();
  if (list.IndexOf(Name) >= 0) Ftp.DeleteFile(Name, false);
  for (int i = 0; i < 99 && list.IndexOf(GetZipSegmentName(Name, i)) >= 0; ++i)
    Ftp.DeleteFile(GetZipSegmentName(Name, i), false);
}

}  // namespace

int TBackupRun::UploadZipToFtp(const std::string& LocalZip, const std::string& RemoteDir, bool DeleteLocal,
                               int64_t& TotalSize, int& Segments, const std::string& ZipName) {
  const TBackupTaskData& task = form_.Task;
  const int extra = GetZipSegmentCount(LocalZip);
  Segments = extra + 1;
  TotalSize = GetZipTotalSize(LocalZip);
  const std::string temp = TZipBackup::TempArchiveName(ZipName);
  struct TPart {
    std::string Local, RemoteTemp, RemoteFinal;
  };
  std::vector<TPart> parts;
  for (int i = 0; i < Segments; ++i) {
    const bool last = i == Segments - 1;
    parts.push_back({last ? LocalZip : GetZipSegmentName(LocalZip, i), last ? temp : GetZipSegmentName(temp, i),
                     last ? ZipName : GetZipSegmentName(ZipName, i)});
  }
  const auto enter = [&] { return Ftp->ReConnect(RemoteDir, true, false) && EnterFtpPath(RemoteDir); };
  const auto fail = [&](int code, const std::string& name) {
    Log.WriteErrorToLog("B", GetCopyErrorText(code, name), Ftp->IndyError(), std::string());
    return code;
  };
  // Every part travels under its temporary name first: the archive the
  // server holds stays whole until the new one is there completely.
  int result = 0;
  for (const TPart& part : parts) {
    if (result != 0) break;
    ui_.SetPrompt(_("is being copied"), AddPathDelimiter(RemoteDir) + part.RemoteFinal);
    int code = 0;
    if (!enter()) {
      code = feClosed;
    } else if (Ftp->FtpFileExists(part.RemoteTemp) && !Ftp->DeleteFile(part.RemoteTemp, true)) {
      code = 294;
    } else {
      TCopyOptions options = 0;
      if (task.Verify) options |= CopyOptionBit(coVerify);
      for (int attempt = 0; attempt < 2; ++attempt) {
        code = RunFtpUpload(part.Local, RemoteDir, part.RemoteTemp, nullptr, options);
        if ((code & 0xFF) != (feClosed & 0xFF) || ui_.Stopped()) break;
        if (!enter()) break;
      }
      if (code & 0x200) code = 0;  // a warning: the part is there
      if (code == 0 && ui_.Stopped()) code = 0x1000 | 0x100 | 128;
    }
    if (code != 0) result = fail(code, part.RemoteTemp);
  }
  // A set of parts cannot take its names in one step: when the new or the
  // previous archive has more than one part, the previous one steps aside
  // first, so that the name never stands for old and new parts mixed.
  const std::string aside = TZipBackup::AsideArchiveName(ZipName);
  std::vector<std::pair<std::string, std::string>> set_aside;
  if (result == 0) {
    if (!enter() || !Ftp->GetFileList()) {
      result = fail(feClosed, temp);
    } else if (Ftp->FileList().IndexOf(ZipName) >= 0 &&
               (Segments > 1 || Ftp->FileList().IndexOf(GetZipSegmentName(ZipName, 0)) >= 0)) {
      // (The ".zip" part first: without it no name is read as the archive.)
      std::vector<std::pair<std::string, std::string>> moves = {{ZipName, aside}};
      for (int i = 0; i < 99 && Ftp->FileList().IndexOf(GetZipSegmentName(ZipName, i)) >= 0; ++i)
        moves.emplace_back(GetZipSegmentName(ZipName, i), GetZipSegmentName(aside, i));
      DeleteRemoteZipParts(*Ftp, aside);
      for (const auto& [from, to] : moves) {
        if (!Ftp->RenameFile(from, to, true)) {
          result = fail(291, from);
          break;
        }
        set_aside.emplace_back(from, to);
      }
    }
  }
  // Then the parts take their names, the segments before the ".zip" part
  // that counts them.
  std::vector<const TPart*> placed;
  for (const TPart& part : parts) {
    if (result != 0) break;
    if (!enter()) {
      result = fail(feClosed, part.RemoteTemp);
      break;
    }
    bool moved = Ftp->RenameFile(part.RemoteTemp, part.RemoteFinal, true);
    if (!moved && set_aside.empty() && Ftp->FtpFileExists(part.RemoteFinal) &&
        Ftp->DeleteFile(part.RemoteFinal, true))
      moved = Ftp->RenameFile(part.RemoteTemp, part.RemoteFinal, true);
    if (!moved) result = fail(291, part.RemoteTemp);
    else placed.push_back(&part);
  }
  // A failure puts the previous archive back under its name.
  if (result != 0 && !set_aside.empty() && enter()) {
    for (const TPart* part : placed) Ftp->RenameFile(part->RemoteFinal, part->RemoteTemp, true);
    for (auto it = set_aside.rbegin(); it != set_aside.rend(); ++it) Ftp->RenameFile(it->second, it->first, true);
  }
  if (result == 0 && enter() && Ftp->GetFileList()) {
    // Segments of a previous archive that had more of them are no part of
    // the new one, nor are parts a killed run left under temporary names,
    // nor the previous archive set aside.
    DeleteRemoteZipParts(*Ftp, aside);
    for (const std::string& name : {ZipName, temp}) {
      for (int i = extra; i < 99; ++i) {
        const std::string stale = GetZipSegmentName(name, i);
        if (Ftp->FileList().IndexOf(stale) < 0) break;
        if (!Ftp->DeleteFile(stale, false))
          Log.WriteErrorToLog("B", Format(_("Error deleting file: \"%s\""), {stale}), Ftp->IndyError(),
                              std::string());
      }
    }
  }
  if (result != 0 && Ftp->Connected() && EnterFtpPath(RemoteDir) && Ftp->GetFileList()) {
    for (const TPart& part : parts)
      if (Ftp->FileList().IndexOf(part.RemoteTemp) >= 0) Ftp->DeleteFile(part.RemoteTemp, false);
  }
  if (DeleteLocal)
    for (const TPart& part : parts) XlDeleteFileIfExists(part.Local, true);
  return result;
}

}  // namespace sv
