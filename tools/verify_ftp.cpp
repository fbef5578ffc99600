// The verify run over a backup on an FTP server: the remote tree is listed
// once, folder by folder (the count of the progress comes from that
// listing), then every stored file of it is downloaded by a compare worker
// and compared with its reference file. Every folder is named by its full
// remote path, so a folder that cannot be entered is left out and never
// confused with another one.
#include <algorithm>
#include <cmath>

#include "engine/aes_encryption.h"
#include "engine/copy_result.h"
#include "foundation/destinations.h"
#include "foundation/error_texts.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "net/ext_ftp.h"
#include "net/ftp_connect.h"
#include "net/ftp_copy_threads.h"
#include "net/ftp_paths.h"
#include "tools/backup_location.h"
#include "tools/ftp_drive_folders.h"
#include "tools/tool_task_common.h"
#include "tools/verify_engine.h"
#include "tools/verify_codes.h"
#include "tools/tool_ftp_connect.h"

namespace sv {

// What a stored file of the server stands for.

TVerifyEngine::TFtpStored TVerifyEngine::JudgeFtpName(const std::string& name) const {
  TFtpStored f;
  f.ref_name = name;
  f.encrypted = HasExt(name, ".gze");
  f.zip = HasExt(name, ".zip");
  if (task_.UnCompress && (HasExt(name, ".gz") || f.encrypted || f.zip)) {
    f.compressed = true;
    for (const char* ext : {".gz", ".gze", ".zip"}) f.ref_name = StripExt(f.ref_name, ext);
  } else {
    f.zip = false;
    f.encrypted = false;
    if (!task_.NoDecrypt && HasExt(name, ".enc")) {
      f.encrypted = true;
      f.ref_name = StripExt(name, ".enc");
    }
  }
  return f;
}

bool TVerifyEngine::FtpFileTakesPart(const std::string& name, const TFtpFileInfo& info,
                                     TFtpStored& f) {
  if (IsBackupInfoFile(true, name) || IsLinkFile(name)) return false;
  f = JudgeFtpName(name);
  return PassesFilters(f.ref_name, std::string(), ListedUnixTime(info));
}

// One listing of each folder: the files and the sub-folders come from it.
void TVerifyEngine::ListFtpTree(const std::string& D, const std::string& P,
                                std::vector<TFtpListedFolder>& tree) {
  // A folder that cannot be entered is left out: nothing of another folder
  // is ever taken for its content.
  if (Stopped() || !ftp_->ChangeToDir(D)) return;
  TFileList files;
  TDirectoryList dirs;
  if (!ftp_->GetFileList(files)) return;
  const size_t index = tree.size();
  tree.push_back({D, P, {}, 0});
  for (int i : files.NameOrder()) {
    TFtpStored f;
    if (FtpFileTakesPart(files.Names(i), files.Objects(i), f))
      tree[index].Files.push_back({files.Names(i), files.Objects(i).FSize, f});
  }
  if (ftp_->GetDirList(dirs)) {
    for (const std::string& d : dirs.SortedNames()) {
      if (Stopped()) break;
      ListFtpTree(JoinRemotePath(D, d), P + d + "/", tree);
    }
  }
  tree[index].End = tree.size();
}

void TVerifyEngine::VerifyFtpTree(const std::string& reference, const std::string& remote) {
  std::vector<TFtpListedFolder> tree;
  ListFtpTree(remote, std::string(), tree);
  TotalFiles = 0;
  for (const TFtpListedFolder& folder : tree) TotalFiles += static_cast<int>(folder.Files.size());
  if (TotalFiles > 0 && CheckReferenceDir(reference)) VerifyFtpTreeFiles(reference, tree);
}

TBuResult TVerifyEngine::RunFtpTask(TInteraction IaMode, int wait) {
  std::string failure;
  ftp_ = ConnectToolFtp(ctx_, task_.FtpPar, IaMode, failure);
  if (!ftp_) {
    ReportStartFailure(failure, IaMode);
    return brError;
  }
  const TBuResult result = DoVerifyFtp(IaMode, wait);
  ftp_->Disconnect();
  ftp_.reset();
  return result;
}

TBuResult TVerifyEngine::DoVerifyFtp(TInteraction IaMode, int wait) {
  decryption_.reset();
  workers_.ResetCancel();
  const bool quiet = IsQuietInteraction(IaMode);
  age_ = GetAgeSelection(task_.AgeMode, task_.TimeCount, task_.Date, Today());
  if (quiet) wait = -1;
  // Security copies are not told apart on the server: no exclusions.
  ffilter_.SetMode(fmOff);
  bak_dir_mask_.clear();
  sync_dir_mask_.clear();
  rfilter_.SetRegular(task_.FilterRegular);
  try {
    rfilter_.SetFilter(task_.FilterText);
  } catch (const EFilterError&) {
  }
  rfilter_.SetMode(task_.FilterMode);
  Verified = NotFound = Errors = TotalFiles = 0;
  Compared = false;
  crypt_pwd_.clear();
  start_time_ = Now();
  const std::string title = VJobName.empty() ? _("Verifying") : _("Verify task") + ": " + VJobName;
  ctx_.Log.BeginLog(start_time_, title);
  if (const TLogLine tls = FtpSecurityLine(task_.FtpPar, ftp_->TlsUse() != tuNoTls); tls.Level > 0)
    ctx_.Log.WriteToLog(tls.Level, tls.Text);
  std::string root = ftp_->CurrentDir();
  if (root.empty() || root[0] != '/') root = "/" + root;
  const std::string url = MakeFtpUrl(task_.FtpPar, root);
  ctx_.Log.WriteToLog(1, "  " + _("Directory") + ": " + url);
  const std::string selection = SelectionLine(age_.Text, task_.FilterMode, task_.FilterText);
  ctx_.Log.WriteToLog(2, selection);
  ctx_.Ui().ShowProgressWindow(title);

  const std::string ident = CompleteDriveIdent(task_.DriveIdent);
  if (!task_.Origin) {
    Compared = true;
    const std::string reference = AddPathDelimiter(Slashes(task_.DestDir));
    VerifyFtpTree(reference, root);
  } else {
    // A drive folder on the way to the remote folder names the drive the data came from.
    if (const std::string reference = LocalFolderOfFtpPath(root, ident); !reference.empty()) {
      Compared = true;
      LogComparePair(url, reference, false);
      VerifyFtpTree(reference, root);
    } else {
      for (const auto& [folder, drive] : ListFtpDriveFolders(*ftp_, root, ident)) {
        if (Stopped()) break;
        const std::string remote = JoinRemotePath(root, folder);
        Compared = true;
        LogComparePair(AddPathDelimiter(url) + folder, drive, false);
        VerifyFtpTree(drive, remote);
      }
    }
  }
  return FinishRun(wait);
}

void TVerifyEngine::VerifyFtpTreeFiles(const std::string& R, const std::vector<TFtpListedFolder>& tree) {
  size_t i = 0;
  while (i < tree.size() && !Stopped()) {
    const TFtpListedFolder& folder = tree[i];
    const std::string ref_folder = AddPathDelimiter(R) + folder.Rel;
    ctx_.Ui().SetPrompt(_("is being scanned:"), folder.Remote);
    bool go_on = true;
    for (const TFtpListedFile& file : folder.Files) {
      if (Stopped()) return;
      go_on = VerifyFtpFile(folder.Remote, ref_folder, folder.Rel, file.Name, file.Size, file.Stored);
      if (!go_on) break;
    }
    // A lost connection leaves the rest of this folder and its sub-folders.
    i = go_on ? i + 1 : folder.End;
  }
}

bool TVerifyEngine::VerifyFtpFile(const std::string& D, const std::string& ref_folder,
                                  const std::string& rel_dir, const std::string& name, int64_t size,
                                  TFtpStored f) {
  ++Verified;
  const std::string rel = rel_dir + name;
  std::string reference = ref_folder + f.ref_name;
  if (!XlFileExists(reference) && XlFileExists(ref_folder + name)) {
    reference = ref_folder + name;
    f.compressed = f.zip = f.encrypted = false;
  }
  const int buffer = std::max(4096, TSuiteGlobals::Current().ProgramSettings.CopySettings.FTPBufferSize);
  TCompareSource source;
  source.rel = rel;
  source.password_shown = rel;
  source.prompt_shown = rel;
  source.size = size;
  source.failure_detail = true;
  source.ready = [&] {
    // The comparison happens only in the folder the file was listed in.
    if (ftp_->ReConnect(D, true, true) && ftp_->ChangeToDir(D)) return true;
    ctx_.Ui().SetStatus(2, _("FTP connection lost!"));
    ctx_.Log.WriteErrorToLog(1, "V", _("FTP connection lost!"), ftp_->IndyError(), std::string());
    ++Errors;
    workers_.Cancel();
    return false;
  };
  source.compare = [&](TEncryption* decryptor, std::string& sys_msg) {
    TCompareFtpThread thread(*ftp_, name, reference, size, decryptor, f.compressed && !f.zip, f.zip, buffer);
    return WaitForCompareThread(thread, sys_msg);
  };
  return CompareWithReference(f, reference, source);
}

}  // namespace sv
