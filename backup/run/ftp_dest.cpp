// TBackupRun: an FTP server as the destination of a run. The client is
// connected and entered into the remote working folder before the first
// source folder; the folders and files below it are addressed by absolute
// remote paths, so a folder that cannot be entered never lets a later
// upload or deletion land in another one (the client reports a failed
// change as such, also after a reconnect).
#include <memory>

#include "backup/run/backup_run.h"
#include "backup/run/dest_folders.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_identity.h"
#include "foundation/settings_location.h"
#include "foundation/stream.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "net/client_certificates.h"
#include "net/ext_ftp.h"
#include "net/ftp_connect.h"
#include "net/ftp_params.h"

namespace sv {

namespace {

// "a/b/" and "/a//b" become "/a/b"; the root stays "/".
std::string NormalRemotePath(const std::string& path) {
  std::string out;
  std::string rest = path;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string part = rest.substr(0, slash);
    rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    out += "/" + part;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

bool TBackupRun::EnterFtpPath(const std::string& Path) {
  const std::string target = NormalRemotePath(Path);
  if (Ftp->ChangeToDir(target)) return true;
  // Level by level from the root, creating what is missing. Every step
  // names its folder in full: a step that fails leaves nothing relative to
  // go wrong.
  std::string dir;
  std::string rest = target.substr(1);
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    dir += "/" + rest.substr(0, slash);
    rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    const int r = Ftp->ChangeToNewDir(dir);
    if (r < 0) return false;
    if (r > 0) Log.WriteToLog(3, "      " + Format(_("Creating subdirectory: \"%s\""), {dir}));
  }
  return Ftp->CurrentDir() == target || Ftp->ChangeToDir(target);
}

bool TBackupRun::PrepareFtpDestination(std::string& Folder, bool Prompt) {
  TBackupTaskData& task = form_.Task;
  const TFtpParams& par = task.FtpPar;
  Ftp = std::make_unique<TExtFtp>(AddPathDelimiter(AppPath()), kClientRootFile, kClientCertFile,
                                  kClientKeyFile, kClientKeyPassword);
  Ftp->SetTempDir(GetWorkTempDir());
  Ftp->SetLogname(AddPathDelimiter(GetLogDir()) + "SvFtp.log");
  Ftp->SetParams(par);
  // A certificate that is not the stored pin is put to the user of a run
  // that may ask (a run without a window refuses it); the one accepted
  // becomes the task's pin once the connection stands.
  auto accepted = std::make_shared<std::string>();
  Ftp->OnConfirmCert = PinnedOrConfirmedCert(par.Fingerprint, [this, Prompt, accepted](const TCerticateInfo& info) {
    if (!Prompt || !ui_.ConfirmCertificate(info)) return false;
    *accepted = info.Fingerprint;
    return true;
  });
  const auto not_ready = [this] {
    exit_state_ = kExitDestNotFound;
    Mail1("  ==> " + Format(_("FTP server: %s"), {BaseDest}));
    return false;
  };
  std::string password = par.Password;
  if (!par.Username.empty() && password.empty()) {
    if (!Prompt || !ui_.InputPassword(_("FTP connection"), FtpPasswordPromptText(par), password))
      return not_ready();
  }
  Ftp->SetPassword(password);
  if (par.Proxy.Mode != 0) {
    Ftp->ProxySettings.ProxyType = static_cast<TFtpProxyType>(par.Proxy.Mode);
    Ftp->ProxySettings.Host = par.Proxy.Server;
    Ftp->ProxySettings.Port = static_cast<uint16_t>(par.Proxy.Port);
    Ftp->ProxySettings.UserName = par.Proxy.Username;
    std::string proxy_password = par.Proxy.Password;
    if (!par.Proxy.Username.empty() && proxy_password.empty()) {
      if (!Prompt || !ui_.InputPassword(_("FTP connection"), FtpProxyPasswordPromptText(par), proxy_password))
        return not_ready();
    }
    Ftp->ProxySettings.Password = proxy_password;
  }
  BaseDest = FtpParamsToUrl(par);
  ui_.SetDestination(BaseDest);
  ui_.SetPrompt(_("Trying to connect to FTP server"), std::string());
  if (Ftp->Username.empty()) Ftp->Username = "anonymous";
  Log.WriteToLog(2, "   => " + _("Trying to connect to FTP server") + ": " + Ftp->ServerName());
  if (!Ftp->DoConnect(par.ConnAttempts < 1 ? 1 : par.ConnAttempts, true)) {
    const std::string failed = _("Connection to FTP server failed");
    ui_.SetPrompt(failed, std::string());
    MailBody.push_back("  *** " + failed);
    Log.WriteToLog(1, "  *** " + failed + " (" + Ftp->IndyError() + ")");
    RunErrorText = failed;
    return not_ready();
  }
  if (!accepted->empty()) {
    // As a tool window keeps it: the task's pin, here written to the task
    // file at once (the next run, also one without a window, trusts it).
    form_.Task.FtpPar.Fingerprint = *accepted;
    std::string error;
    if (!ActTaskName.empty() && !StoreFtpPin(ActTaskName, *accepted, error))
      Log.WriteErrorToLog("B", Format(_("Could not update task file: \"%s\""), {ActTaskName}), error, std::string());
  }
  ui_.SetPrompt(_("Connection to FTP server established"), std::string());
  Log.WriteToLog(2, "   => " + _("Connection to FTP server established"));
  Log.WriteToLog(2, "   => " + _("User name: ") + Ftp->Username);
  if (Log.CurrentLogMode() >= lmVerbose) {
    Log.WriteToLog(3, "   => " + _("FTP welcome message:"));
    std::string greeting = Ftp->Greeting();
    while (!greeting.empty()) {
      const size_t br = greeting.find('\n');
      std::string line = greeting.substr(0, br);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Log.WriteToLog(3, "      " + line);
      greeting = br == std::string::npos ? std::string() : greeting.substr(br + 1);
    }
    Log.WriteToLog(3, "   => " + _("Supported features: ") + Ftp->CapabilitiesString());
  }
  // The remote folder: the task's, below the home folder when relative.
  const std::string home = Ftp->CurrentDir().empty() ? std::string("/") : Ftp->CurrentDir();
  std::string folder = ExpandDestPlaceholders(par.Directory, form_.GetFirstSourceVolume(), task.BackupCount);
  folder = ReplaceStr(folder, "\\", "/");
  if (folder.empty() || folder[0] != '/') folder = AddPathDelimiter(home) + folder;
  if (!form_.BuDir.empty()) {
    if (form_.BuDir[0] == '/' || form_.BuDir[0] == '\\' || form_.BuDir.find(':') != std::string::npos) {
      Log.WriteToLog(1, "  *** " + _("Invalid FTP destination directory: ") + form_.BuDir);
    } else {
      folder = AddPathDelimiter(folder) + ReplaceStr(form_.BuDir, "\\", "/");
      if (BaseDest.empty() || BaseDest.back() != '/') BaseDest += "/";
      BaseDest += form_.BuDir;
    }
  }
  folder = NormalRemotePath(folder);
  if (!EnterFtpPath(folder)) {
    const std::string text = Format(_("Could not create directory: \"%s\""), {folder});
    Log.WriteErrorToLog("B", text, _("Response code: ") + std::to_string(Ftp->LastResponseCode()), std::string());
    RunErrorText = Format(_("Could not create directory:\r\n\"%s\""), {folder});
    return not_ready();
  }
  Log.WriteToLog(3, "   => " + _("Directory") + ": " + folder);
  FtpWorkDir = folder;
  Folder = folder;
  return true;
}

void TBackupRun::FtpAfterAllFolders() {
  const TBackupTaskData& task = form_.Task;
  if (!Ftp || BuStatus == bsBroken) return;
  if (!(ClearDest || task.WriteTsFile)) return;
  if (!Ftp->ReConnect(FtpWorkDir, true, false) || !EnterFtpPath(FtpWorkDir)) {
    Log.WriteErrorToLog("B", _("FTP connection lost!"), Ftp->IndyError(), std::string());
    return;
  }
  // The run's start time, as the local destination's time-stamp file has it.
  TMemoryStream stream;
  const double value = StartTime;
  stream.WriteBuffer(&value, sizeof(value));
  stream.SetPosition(0);
  if (Ftp->Flush(stream, kTimeStampFile, false) != 0)
    Log.WriteErrorToLog("B", Format(_("Error writing to FTP server: %s"), {kTimeStampFile}), Ftp->IndyError(), std::string());
}

}  // namespace sv
