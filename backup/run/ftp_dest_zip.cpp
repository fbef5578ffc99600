// TBackupRun::UploadZipToFtp: a finished zip archive (with its segments)
// goes to the FTP server part by part.
#include <chrono>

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
  int result = 0;
  for (int i = 0; i < Segments; ++i) {
    const bool last = i == Segments - 1;
    const std::string local = last ? LocalZip : GetZipSegmentName(LocalZip, i);
    const std::string remote_temp = last ? temp : GetZipSegmentName(temp, i);
    const std::string remote_final = last ? ZipName : GetZipSegmentName(ZipName, i);
    if (result == 0) {
      ui_.SetPrompt(_("is being copied"), AddPathDelimiter(RemoteDir) + remote_final);
      int code = 0;
      if (!Ftp->ReConnect(RemoteDir, true, false) || !EnterFtpPath(RemoteDir)) {
        code = feClosed;
      } else if (Ftp->FtpFileExists(remote_temp) && !Ftp->DeleteFile(remote_temp, true)) {
        code = 294;
      } else {
        TCopyOptions options = 0;
        if (task.Verify) options |= CopyOptionBit(coVerify);
        for (int attempt = 0; attempt < 2; ++attempt) {
          code = RunFtpUpload(local, RemoteDir, remote_temp, nullptr, options);
          if ((code & 0xFF) != (feClosed & 0xFF) || ui_.Stopped()) break;
          if (!Ftp->ReConnect(RemoteDir, true, false) || !EnterFtpPath(RemoteDir)) break;
        }
        if (code == 0 || (code & 0x200)) {
          code = 0;
          bool moved = Ftp->RenameFile(remote_temp, remote_final, true);
          if (!moved && Ftp->FtpFileExists(remote_final) && Ftp->DeleteFile(remote_final, true))
            moved = Ftp->RenameFile(remote_temp, remote_final, true);
          if (!moved) code = 291;
        }
      }
      if (code != 0) {
        result = code;
        Log.WriteErrorToLog("B", GetCopyErrorText(code, remote_temp), Ftp->IndyError(), std::string());
        if (Ftp->Connected() && EnterFtpPath(RemoteDir) && Ftp->FtpFileExists(remote_temp))
          Ftp->DeleteFile(remote_temp, true);
      }
    }
    if (DeleteLocal) XlDeleteFileIfExists(local, true);
  }
  return result;
}

}  // namespace sv
