// TBackupRun::UploadZipToFtp: a finished zip archive (with its segments)
// goes to the FTP server part by part.
#include <chrono>
#include <string>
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
  // Then the parts take their names, the segments before the ".zip" part
  // that counts them.
  for (const TPart& part : parts) {
    if (result != 0) break;
    if (!enter()) {
      result = fail(feClosed, part.RemoteTemp);
      break;
    }
    bool moved = Ftp->RenameFile(part.RemoteTemp, part.RemoteFinal, true);
    if (!moved && Ftp->FtpFileExists(part.RemoteFinal) && Ftp->DeleteFile(part.RemoteFinal, true))
      moved = Ftp->RenameFile(part.RemoteTemp, part.RemoteFinal, true);
    if (!moved) result = fail(291, part.RemoteTemp);
  }
  if (result == 0 && enter() && Ftp->GetFileList()) {
    // Segments of a previous archive that had more of them are no part of
    // the new one, nor are parts a killed run left under temporary names.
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
