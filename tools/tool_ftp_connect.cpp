/*
 * Opens the FTP connection for a tool run, with the password prompt and the certificate check
 * routed through the run context. Both refuse at once in quiet interaction. On failure the run's
 * exit state becomes 3 and `failure` gets the translated message with the server's URL and any
 * error text.
 */
#include "tools/tool_ftp_connect.h"

#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "net/ftp_connect.h"

namespace sv {

std::unique_ptr<TExtFtp> ConnectToolFtp(TToolRunContext& ctx, const TFtpParams& FtpPar,
                                        TInteraction IaMode, std::string& failure) {
  std::string error;
  const TFtpPasswordPrompt prompt = [&ctx, IaMode](const std::string& title, const std::string& text,
                                                   std::string& password) {
    if (IsQuietInteraction(IaMode)) return false;
    return ctx.AskPassword(title, text, false, password) == paOK;
  };
  const TConfirmPeerCert confirm = [&ctx, IaMode](const TCerticateInfo& info) {
    if (IsQuietInteraction(IaMode) || !ctx.ConfirmCertificate(info)) return false;
    // Only a certificate the user confirmed has its fingerprint stored in the context.
    ctx.AcceptedFingerprint = info.Fingerprint;
    return true;
  };
  std::unique_ptr<TExtFtp> ftp = ConnectToFtpServer(FtpPar, prompt, error, confirm);
  if (!ftp) {
    ctx.SetExitState(3);
    failure = _("Connection to FTP server failed") + ": " + FtpParamsToUrl(FtpPar);
    if (!error.empty()) failure += " (" + error + ")";
  }
  return ftp;
}

}  // namespace sv
