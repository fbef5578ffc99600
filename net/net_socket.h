// TNetSocket: one TCP connection (or listening socket) with time-outs, over
// IPv4 or IPv6, that can be switched to TLS after it is connected. The FTP
// control and data channels and the mail sender all run on it.
//
// Every operation returns 0 or a Windows error code (platform/win_errors.h)
// and leaves a readable reason in Message(): ERROR_TIMEOUT when the time-out
// passed, ERROR_BROKEN_PIPE when the peer closed the connection while we
// wrote, ERROR_CONNECTION_REFUSED, other socket errors mapped from errno, and
// ERROR_INVALID_FUNCTION for a failed TLS handshake or TLS record error.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_session_st SSL_SESSION;

namespace sv {

// Which address family a host name may resolve to.
enum class TIpVersion { Any, V4, V6 };

class TNetSocket {
 public:
  TNetSocket() = default;
  ~TNetSocket();
  TNetSocket(TNetSocket&& other) noexcept;
  TNetSocket& operator=(TNetSocket&& other) noexcept;
  TNetSocket(const TNetSocket&) = delete;
  TNetSocket& operator=(const TNetSocket&) = delete;

  // Resolves host and connects to the first address that answers within
  // timeout_ms (each address gets the whole time-out). 0 or the code of the
  // last address tried.
  int Connect(const std::string& host, uint16_t port, TIpVersion version, int timeout_ms);
  // Connects to a numeric address (the data channel of a server).
  int ConnectAddress(const std::string& address, uint16_t port, int timeout_ms);
  // Listens on `address` (numeric) with a port chosen by the system.
  int Listen(const std::string& address);
  // Waits up to timeout_ms for one connection on a listening socket; the
  // connection replaces `out`.
  int Accept(TNetSocket& out, int timeout_ms);

  // TLS client handshake on the connected socket. `server_name` is sent as
  // SNI when it is a name; `session` (may be nullptr) is offered for
  // resumption; `app_data` is attached to the SSL before the handshake (the
  // context's callbacks find their owner by it). 0 or ERROR_INVALID_FUNCTION
  // / ERROR_TIMEOUT.
  int StartTls(SSL_CTX* context, const std::string& server_name, SSL_SESSION* session,
               int timeout_ms, void* app_data = nullptr);
  // Processes TLS records that have arrived (session tickets) without
  // waiting; application data read so is discarded.
  void PumpTls();
  bool IsTls() const { return ssl_ != nullptr; }
  SSL* Ssl() const { return ssl_; }
  // The handshake resumed the offered session.
  bool SessionReused() const;

  // Sends all `count` bytes; each wait for room gets timeout_ms.
  int Send(const void* data, size_t count, int timeout_ms);
  int SendText(const std::string& text, int timeout_ms) { return Send(text.data(), text.size(), timeout_ms); }
  // Receives up to `count` bytes; `got` 0 with result 0 means the peer
  // closed the connection.
  int Receive(void* data, size_t count, size_t& got, int timeout_ms);
  // True when data (or the peer's close) can be read right now.
  bool Readable(int timeout_ms) const;

  // Ends TLS politely (close_notify, no wait for the answer) and closes.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Numeric addresses of both ends; empty when not connected.
  std::string LocalAddress() const;
  std::string PeerAddress() const;
  uint16_t LocalPort() const;
  int Family() const;  // AF_INET, AF_INET6 or 0
  const std::string& Message() const { return message_; }

 private:
  int Fail(int code, std::string message);
  int FailErrno(const std::string& what, int err);
  int FailTls(const std::string& what);
  int ConnectTo(const sockaddr* addr, socklen_t len, int timeout_ms);
  // Waits for the socket to become readable or writable; 0 or ERROR_TIMEOUT.
  int WaitFor(bool for_write, int timeout_ms);
  int fd_ = -1;
  SSL* ssl_ = nullptr;
  std::string message_;
};

// True for addresses that are not reachable from the internet: RFC 1918,
// loopback, link-local, carrier-grade NAT, unique-local IPv6 and 0.0.0.0.
bool IsPrivateAddress(const std::string& numeric_address);

// The address a passive data channel connects to: the one the server
// offered, unless that is 0.0.0.0 or a private address while the control
// channel reached the server at a public one (a server behind NAT names
// its inner address); then the control channel's peer.
std::string PassiveDataAddress(const std::string& offered, const std::string& control_peer);

}  // namespace sv
