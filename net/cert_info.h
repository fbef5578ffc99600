// TCerticateInfo: the server certificate an FTP client saw during its TLS
// handshake, as the certificate confirmation shows it and as the trust
// decision after the handshake compares it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/date_time.h"

namespace sv {

struct TCerticateInfo {
  int32_t Version = 0;       // the certificate's version number (3 for X.509 v3)
  int32_t SerialNumber = 0;  // 0 when it needs more than 32 bits
  std::string Server;        // ServerName of the connection
  std::string Issuer;        // one-line form: "/C=DE/O=Example/CN=Example CA"
  std::string Fingerprint;   // MD5 digest, "AB:CD:..." (upper case)
  TDateTime ValidUntil = 0;  // end of validity, local time
};

// Asked after the handshake whether the server of `info` is to be trusted
// (verify mode 1). A client without one trusts nobody in that mode, which is
// what an unattended run needs: no question, no connection.
using TConfirmPeerCert = std::function<bool(const TCerticateInfo& info)>;

// Fills in the client-key password.
using TGetPassword = std::function<void(std::string& password)>;

}  // namespace sv
