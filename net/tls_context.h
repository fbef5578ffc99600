// TTlsContext: the client side TLS settings of one connection owner: TLS 1.2
// at least, the optional client identity (root certificate, certificate and
// key files; the key may be protected by a password), and the last session
// the server handed out, which the data channels offer for resumption (many
// FTPS servers refuse a data channel that does not resume the control
// channel's session).
//
// Peer certificates are not checked against a trust store during the
// handshake: the owner looks at the certificate afterwards (TCerticateInfo)
// and decides whether it trusts the server.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "net/cert_info.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_session_st SSL_SESSION;

namespace sv {

class TTlsContext {
 public:
  // Supplies the client-key password on demand.
  using TPasswordSource = std::function<std::string()>;

  TTlsContext() = default;
  ~TTlsContext();
  TTlsContext(const TTlsContext&) = delete;
  TTlsContext& operator=(const TTlsContext&) = delete;

  // Creates the OpenSSL context. The three files are used when all exist
  // (root certificates as extra trust anchors, certificate and key as the
  // client's identity); a file that does not load is an error. Returns an
  // empty text on success, else the reason.
  std::string Create(const std::string& root, const std::string& cert, const std::string& key,
                     TPasswordSource password);
  bool IsCreated() const { return ctx_ != nullptr; }
  SSL_CTX* Handle() const { return ctx_; }

  // The session a new data channel offers: the oldest one received and not
  // offered yet (servers may take each TLS 1.3 ticket only once), else the
  // one offered last. Owned by this object; nullptr before the first
  // handshake. Sessions come from every channel whose SSL carries this
  // object as its app data (TNetSocket::StartTls).
  SSL_SESSION* NextSession();
  // Frees every kept session (a new control connection starts afresh).
  void ForgetSession();

 private:
  static int OnNewSession(SSL* ssl, SSL_SESSION* session);
  static int OnPassword(char* buf, int size, int rwflag, void* user);
  SSL_CTX* ctx_ = nullptr;
  std::deque<SSL_SESSION*> fresh_;
  SSL_SESSION* current_ = nullptr;
  TPasswordSource password_;
};

// The description of the certificate `ssl`'s peer presented; `server` is
// put in as Server. All fields cleared when there is none.
TCerticateInfo DescribePeerCertificate(SSL* ssl, const std::string& server);

// "AB:CD:..." from a serial number or digest in bytes.
std::string ColonHex(const unsigned char* data, size_t length);
// The serial number text "01:A2:..." read as one hexadecimal number; 0 when
// it is empty, malformed or needs more than 32 bits.
int32_t SerialNumberFromText(const std::string& colon_hex);

}  // namespace sv
