// The failure families of the FTP protocol layer. TExtFtp's protocol steps
// raise EFtpFault inside the client; every public operation of the client
// catches it and turns it into its result (False, -1 or an FTP error code)
// and the stored error text, so nothing raises out of the client.
#pragma once

#include <stdexcept>
#include <string>

namespace sv {

enum class TFtpFault {
  ReadTimeout,   // no answer within the read time-out
  Socket,        // the connection failed (reset, refused, TLS error)
  Closed,        // the server closed the connection (or sent 421)
  Protocol,      // the server refused a command (reply of 400 or more)
  NotConnected,  // a command without a connection
  Untrusted,     // the server's certificate is not trusted
  Other
};

class EFtpFault : public std::runtime_error {
 public:
  EFtpFault(TFtpFault kind, const std::string& message, int reply_code = 0)
      : std::runtime_error(message), kind_(kind), reply_code_(reply_code) {}
  TFtpFault Kind() const { return kind_; }
  int ReplyCode() const { return reply_code_; }
  // Read time-out, socket error or closed connection: a reconnect may help.
  bool IsConnectionLoss() const {
    return kind_ == TFtpFault::ReadTimeout || kind_ == TFtpFault::Socket ||
           kind_ == TFtpFault::Closed || kind_ == TFtpFault::NotConnected;
  }

 private:
  TFtpFault kind_;
  int reply_code_;
};

}  // namespace sv
