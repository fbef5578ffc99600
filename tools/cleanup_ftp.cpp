// The clean-up of a backup folder on an FTP server. The scan and the rules
// are the local run's (security copies are told apart by their names, so
// "Preserve security copies" holds here too); every deletion first enters
// the folder its entry was listed in, by full path, and deletes nothing
// when that fails.
#include <algorithm>

#include "foundation/destinations.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "net/ext_ftp.h"
#include "net/ftp_connect.h"
#include "tools/backup_location.h"
#include "tools/cleanup_engine.h"
#include "tools/tool_task_common.h"
#include "tools/verify_task.h"
#include "tools/tool_ftp_connect.h"

namespace sv {

namespace {

// "/a/b/c" -> "/a/b" and "c"; "/c" -> "/" and "c".
void SplitRemote(const std::string& path, std::string& dir, std::string& name) {
  const std::string p = path.size() > 1 ? RemovePathDelimiter(path) : path;
  const size_t slash = p.rfind('/');
  dir = slash == std::string::npos || slash == 0 ? std::string("/") : p.substr(0, slash);
  name = slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

TCleanupEngine::~TCleanupEngine() = default;

TBuResult TCleanupEngine::RunFtpTask(TInteraction IaMode, int wait) {
  std::string failure;
  ftp_ = ConnectToolFtp(ctx_, task_.FtpPar, IaMode, failure);
  if (!ftp_) {
    ReportStartFailure(failure, IaMode);
    return brError;
  }
  const TBuResult result = DoCleanFtp(IaMode, wait);
  ftp_->Disconnect();
  ftp_.reset();
  return result;
}

TBuResult TCleanupEngine::DoCleanFtp(TInteraction IaMode, int wait) {
  FailureText.clear();
  SourceMissing = false;
  List.Clear();
  Found = FilesDeleted = DirsDeleted = Errors = 0;
  // Neither the free-space rule nor the trash exist on a server.
  task_.FreeSpace = false;
  task_.UseRecycler = false;
  std::string root = ftp_->CurrentDir();
  if (root.empty() || root[0] != '/') root = "/" + root;
  folder_ = AddPathDelimiter(root);
  // Never the server's root folder, and no local path compares with it.
  if (folder_ == "/") {
    ctx_.SetExitState(6);
    return brError;
  }
  real_folder_ = "ftp:" + folder_;
  if (task_.SyncMode == sySelect && task_.SyncDir.empty()) {
    ctx_.SetExitState(6);
    return brError;
  }
  return CollectAndDelete(IaMode, wait, MakeFtpUrl(task_.FtpPar, root));
}

std::vector<TSyncOrigin> TCleanupEngine::FtpSyncOrigins(const std::string& folder, const std::string& ident) {
  std::vector<TSyncOrigin> origins;
  const std::vector<std::string> parts = SplitString(RemovePathDelimiter(folder), '/');
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    const std::string drive = DriveNameFromFolder(parts[i], ident);
    if (drive.empty()) continue;
    TSyncOrigin o{AddPathDelimiter(folder), std::string(), drive};
    const std::string root = DriveRootOfName(drive);
    if (!root.empty()) {
      o.Source = AddPathDelimiter(root);
      for (size_t j = i + 1; j < parts.size(); ++j)
        if (!parts[j].empty()) o.Source += parts[j] + "/";
    }
    origins.push_back(o);
    return origins;
  }
  TDirectoryList dirs;
  if (!ftp_->ChangeToDir(RemovePathDelimiter(folder)) || !ftp_->GetDirList(dirs)) return origins;
  for (int i = 0; i < dirs.Count(); ++i) {
    const std::string drive = DriveNameFromFolder(dirs.Names(i), ident);
    if (drive.empty()) continue;
    const std::string root = DriveRootOfName(drive);
    origins.push_back({AddPathDelimiter(folder) + dirs.Names(i) + "/",
                       root.empty() ? std::string() : AddPathDelimiter(root), drive});
  }
  std::sort(origins.begin(), origins.end(),
            [](const TSyncOrigin& a, const TSyncOrigin& b) { return a.Backup < b.Backup; });
  return origins;
}

int TCleanupEngine::DeleteFtpFile(const std::string& path, std::string& error) {
  std::string dir, name;
  SplitRemote(path, dir, name);
  if (path.compare(0, folder_.size(), folder_) != 0 || name.empty() || name == "." || name == "..") {
    error = _("The entry lies outside the folder being cleaned");
    return 1;
  }
  // Only in the folder the entry was listed in: a folder that cannot be
  // entered (or re-entered after a reconnect) deletes nothing.
  if (!ftp_->ReConnect(dir, true, false) || !ftp_->ChangeToDir(dir) || ftp_->CurrentDir() != dir) {
    error = Format(_("Could not change to directory: \"%s\""), {dir}) + " (" + ftp_->IndyError() + ")";
    return 2;
  }
  if (!ftp_->DeleteFile(name, false)) {
    error = ftp_->IndyError();
    return 3;
  }
  return 0;
}

bool TCleanupEngine::DeleteFtpTree(const std::string& path, bool remove_self, int& files) {
  std::string dir, name;
  SplitRemote(path, dir, name);
  if (path.compare(0, folder_.size(), folder_) != 0 || name.empty() || name == "." || name == "..")
    return false;
  if (!ftp_->ReConnect(dir, true, false) || !ftp_->ChangeToDir(dir) || ftp_->CurrentDir() != dir) {
    ctx_.Log.WriteErrorToLog(1, "C", Format(_("Could not change to directory: \"%s\""), {dir}),
                             ftp_->IndyError(), std::string());
    return false;
  }
  return ftp_->DeleteTree(name, remove_self, files);
}

bool TCleanupEngine::RemoveFtpEmptyDirs(const std::string& folder, bool remove_self) {
  std::string dir, name;
  SplitRemote(folder, dir, name);
  if (!ftp_->ReConnect(dir, true, false) || !ftp_->ChangeToDir(dir) || ftp_->CurrentDir() != dir) {
    ++Errors;
    ctx_.Log.WriteErrorToLog(1, "C", Format(_("Could not change to directory: \"%s\""), {dir}),
                             ftp_->IndyError(), std::string());
    return false;
  }
  int count = 0;
  const bool ok = ftp_->DeleteEmptyDirs(name, remove_self, count, [this] { return Stopped(); });
  ctx_.Log.WriteToLog(3, "      " + FormatCount(_("No directory deleted"), _("1 directory deleted"),
                                                _("%u directories deleted"), true, count));
  return ok;
}

}  // namespace sv
