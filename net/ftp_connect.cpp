// Building and connecting the client of a tool run.
#include "net/ftp_connect.h"

#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "foundation/settings_location.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "net/client_certificates.h"

namespace sv {

// Both prompt texts use CRLF line breaks and the same order: address, port, user.
std::string FtpPasswordPromptText(const TFtpParams& FtpPar) {
  return Format(_("Connection to FTP server: %s:%u\r\nfor user: %s\r\nrequires a password!"),
                {FtpPar.Host, FtpPar.Port, FtpPar.Username});
}

std::string FtpProxyPasswordPromptText(const TFtpParams& FtpPar) {
  return Format(_("Connection to FTP proxy server: %s:%u\r\nfor user: %s\r\nrequires a password!"),
                {FtpPar.Proxy.Server, FtpPar.Proxy.Port, FtpPar.Proxy.Username});
}

TConfirmPeerCert PinnedOrConfirmedCert(const std::string& pin, const TConfirmPeerCert& confirm) {
  // pin and confirm are captured by value, so the handler outlives the caller's objects. An empty
  // pin matches nothing, so without a stored fingerprint every certificate goes to confirm, and
  // without confirm it is refused.
  return [pin, confirm](const TCerticateInfo& info) {
    if (!pin.empty() && SameText(info.Fingerprint, pin)) return true;
    return confirm && confirm(info);
  };
}

std::unique_ptr<TExtFtp> ConnectToFtpServer(const TFtpParams& FtpPar, const TFtpPasswordPrompt& prompt,
                                            std::string& error, const TConfirmPeerCert& confirm) {
  // error is cleared first, so it is empty after the early null returns for a missing host or user
  // and for a refused prompt.
  error.clear();
  if (FtpPar.Host.empty() || FtpPar.Username.empty()) return nullptr;
  auto ftp = std::make_unique<TExtFtp>(AddPathDelimiter(AppPath()), kClientRootFile, kClientCertFile,
                                       kClientKeyFile, kClientKeyPassword);
  ftp->SetTempDir(GetWorkTempDir());
  ftp->SetLogname(AddPathDelimiter(GetLogDir()) + "SvFtp.log");
  ftp->SetParams(FtpPar);
  ftp->OnConfirmCert = PinnedOrConfirmedCert(FtpPar.Fingerprint, confirm);
  std::string password = FtpPar.Password;
  // The prompt is asked only when no password is stored; a missing prompt counts as a refusal.
  if (password.empty() && !(prompt && prompt(_("FTP connection"), FtpPasswordPromptText(FtpPar), password)))
    return nullptr;
  if (FtpPar.Proxy.Mode != 0) {
    ftp->ProxySettings.ProxyType = static_cast<TFtpProxyType>(FtpPar.Proxy.Mode);
    ftp->ProxySettings.Host = FtpPar.Proxy.Server;
    ftp->ProxySettings.Port = static_cast<uint16_t>(FtpPar.Proxy.Port);
    ftp->ProxySettings.UserName = FtpPar.Proxy.Username;
    std::string proxy_password = FtpPar.Proxy.Password;
    // The proxy password is asked for only when a proxy user is set; without a proxy user an empty
    // password is passed on.
    if (proxy_password.empty() && !FtpPar.Proxy.Username.empty() &&
        !(prompt && prompt(_("FTP connection"), FtpProxyPasswordPromptText(FtpPar), proxy_password)))
      return nullptr;
    ftp->ProxySettings.Password = proxy_password;
  }
  ftp->SetPassword(password);
  // The certificate is judged on every connection: a server whose
  // certificate no longer is the stored one must not receive the password.
  if (!ftp->DoConnect(FtpPar.ConnAttempts < 1 ? 1 : FtpPar.ConnAttempts, true)) {
    error = ftp->IndyError();
    return nullptr;
  }
  if (!FtpPar.Directory.empty() && !ftp->SetRemoteDir(FtpPar.Directory)) {
    error = ftp->IndyError();
    // A connection that cannot enter the folder is closed before null is returned.
    ftp->Disconnect();
    return nullptr;
  }
  return ftp;
}

}  // namespace sv
