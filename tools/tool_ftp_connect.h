// The connection a tool run (verify, restore, clean-up) makes to the server
// its task names.
#pragma once

#include <memory>
#include <string>

#include "foundation/bu_consts.h"
#include "net/ext_ftp.h"
#include "net/ftp_params.h"
#include "tools/tool_run_context.h"

namespace sv {

// Connects to the task's server, asking `ctx` for a missing password and
// for a new or changed server certificate (CertVerify 1) unless the
// interaction is quiet; an accepted certificate's fingerprint is left in
// ctx.AcceptedFingerprint. The connected client, or null with exit state 3
// set on `ctx` and `failure` holding the line the run reports.
std::unique_ptr<TExtFtp> ConnectToolFtp(TToolRunContext& ctx, const TFtpParams& FtpPar,
                                        TInteraction IaMode, std::string& failure);

}  // namespace sv
