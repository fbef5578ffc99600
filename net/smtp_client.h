// TSmtpClient: one SMTP session (RFC 5321) on TNetSocket: greeting, EHLO
// (HELO for old servers), STARTTLS (RFC 3207) or TLS from the first byte,
// SASL authentication (LOGIN, PLAIN, CRAM-MD5, CRAM-SHA1), the envelope and
// the DATA phase, QUIT. Used by TmMailer; one session per mail.
//
// Every step throws ESmtpError with a readable text (the server's reply, a
// socket or time-out message) when it fails; the session is closed then.
// The protocol log never holds the password: AUTH arguments and the
// answers to the server's challenges are written as "***", and the
// password is masked wherever else it might appear.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/ftp_reply.h"
#include "net/net_socket.h"
#include "net/protocol_log.h"

namespace sv {

class TTlsContext;

class ESmtpError : public std::runtime_error {
 public:
  explicit ESmtpError(const std::string& message, int code = 0)
      : std::runtime_error(message), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// How the session uses TLS.
enum class TSmtpTls { None, IfOffered, Required, Implicit };

// SASL mechanisms the client can use, in the order it prefers them.
enum class TSaslMechanism { CramSha1, CramMd5, Plain, Login };
const char* SaslName(TSaslMechanism mechanism);
// The answer to a CRAM challenge (the server's text, base64-decoded):
// user + " " + lower-case hex HMAC of the challenge keyed with the password.
std::string CramResponse(TSaslMechanism mechanism, const std::string& user,
                         const std::string& password, const std::string& challenge);

class TSmtpClient {
 public:
  // Progress of the DATA phase: bytes sent so far.
  using TProgress = std::function<void(int64_t sent)>;

  explicit TSmtpClient(TProtocolLog& log) : log_(log) {}
  ~TSmtpClient();
  TSmtpClient(const TSmtpClient&) = delete;
  TSmtpClient& operator=(const TSmtpClient&) = delete;

  int ConnectTimeout = 30000;  // ms
  int ReadTimeout = 30000;     // ms

  // Connects, reads the greeting and says EHLO; with IfOffered or Required
  // TLS is started when the server offers STARTTLS (Required fails when it
  // does not), with Implicit before the greeting. `tls` may be null when no
  // TLS is asked for.
  void Connect(const std::string& host, uint16_t port, TSmtpTls mode, TTlsContext* tls,
               const std::string& helo_name);
  // Authenticates with the best mechanism the server offers among
  // `allowed`; "Authentication Failed" when it offers none of them or
  // refuses the credentials.
  void Authenticate(const std::string& user, const std::string& password,
                    const std::vector<TSaslMechanism>& allowed);
  // MAIL FROM with the sender's address (BODY=8BITMIME when offered).
  void MailFrom(const std::string& address);
  // RCPT TO; false with the reply text in `refusal` when the server refuses
  // the address (a 4xx or 5xx reply).
  bool RcptTo(const std::string& address, std::string& refusal);
  // DATA with the message (dot-stuffed here) and its final reply.
  void Data(const std::string& message, const TProgress& progress);
  // QUIT (errors ignored), then closes.
  void Quit();
  bool Connected() const { return socket_.IsOpen(); }
  bool IsTls() const { return socket_.IsTls(); }
  // Keywords of the EHLO reply, upper case ("AUTH CRAM-MD5 PLAIN", "STARTTLS", ...).
  const std::vector<std::string>& Extensions() const { return extensions_; }

 private:
  TFtpReply Command(const std::string& line, const std::string& logged);
  TFtpReply Command(const std::string& line) { return Command(line, line); }
  TFtpReply ReadReply();
  std::string ReadLine();
  void SendRaw(const std::string& text);
  void Expect(const TFtpReply& reply, int first_digit, const std::string& what);
  void Ehlo(const std::string& helo_name);
  bool HasExtension(const std::string& keyword) const;
  [[noreturn]] void Fail(const std::string& message, int code = 0);

  TProtocolLog& log_;
  TNetSocket socket_;
  std::string buffer_;
  std::string host_;
  std::vector<std::string> extensions_;
};

}  // namespace sv
