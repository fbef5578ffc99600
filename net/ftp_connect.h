// ConnectToFtpServer: the connected client of a tool run (verify, restore,
// clean-up) or of a dialog that lists a server. It builds the client with
// the program's certificate files, temporary folder and protocol log, asks
// for a missing server or proxy password, connects with the task's number
// of attempts and enters (creating it when missing) the task's remote
// folder.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "net/ext_ftp.h"
#include "net/ftp_params.h"

namespace sv {

// Asks for a password: title, text; true with `password` set to go on.
using TFtpPasswordPrompt =
    std::function<bool(const std::string& title, const std::string& text, std::string& password)>;

// The client, connected and in the task's folder; null when the host or the
// user name is empty, a password prompt was refused, the connection failed
// or the folder could not be entered. The reason of a failure stays in
// `error` (the client's stored error) and in the protocol log. The entered
// passwords are used for this connection only. With CertVerify 2 a server
// that shows another certificate than the stored fingerprint is refused.
// With CertVerify 1 the stored fingerprint, when there is one, is the pin
// the user accepted before: that certificate is trusted without a question;
// a new or changed one goes to `confirm` (may be empty: refused, which is
// what a run without a display needs).
std::unique_ptr<TExtFtp> ConnectToFtpServer(const TFtpParams& FtpPar, const TFtpPasswordPrompt& prompt,
                                            std::string& error,
                                            const TConfirmPeerCert& confirm = nullptr);

// The certificate judgement of a client with CertVerify 1 (its
// OnConfirmCert): a certificate whose fingerprint is `pin` (the one the user
// accepted before) is trusted without a question; any other goes to
// `confirm`, and without one it is refused.
TConfirmPeerCert PinnedOrConfirmedCert(const std::string& pin, const TConfirmPeerCert& confirm);

// The texts of the two password prompts.
std::string FtpPasswordPromptText(const TFtpParams& FtpPar);
std::string FtpProxyPasswordPromptText(const TFtpParams& FtpPar);

}  // namespace sv
