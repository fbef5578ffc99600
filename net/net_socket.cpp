/*
 * Implements TNetSocket on POSIX sockets and OpenSSL, keeping every descriptor non-blocking so
 * each call that would block loops and waits in poll through WaitFor, which is where all time-outs
 * come from. Failures go through Fail, FailErrno or FailTls, which store a readable reason in
 * message_ and return a Windows error code. A connection made by Connect, ConnectAddress or Accept
 * can be upgraded with StartTls; after that, Send and Receive go through ssl_ instead of the raw
 * descriptor. Close frees ssl_ before closing fd_, and the move operations leave the source at -1
 * and nullptr.
 */
#include "net/net_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "foundation/format.h"
#include "foundation/translate.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// With the descriptor non-blocking, connect, send, recv and accept return at once, and WaitFor's
// poll sets how long anything waits.
void SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// A numeric IPv4 or IPv6 address with a port as a socket address.
bool NumericAddress(const std::string& address, uint16_t port, sockaddr_storage& ss,
                    socklen_t& len) {
  // Zeroing first leaves the scope id, flow info and padding at 0. Any colon selects IPv6; a host
  // name has no colon, fails the IPv4 parse and yields false, so names are never accepted here.
  ss = sockaddr_storage{};
  if (address.find(':') != std::string::npos) {
    auto& a6 = reinterpret_cast<sockaddr_in6&>(ss);
    a6.sin6_family = AF_INET6;
    a6.sin6_port = htons(port);
    len = sizeof(a6);
    return ::inet_pton(AF_INET6, address.c_str(), &a6.sin6_addr) == 1;
  }
  auto& a4 = reinterpret_cast<sockaddr_in&>(ss);
  a4.sin_family = AF_INET;
  a4.sin_port = htons(port);
  len = sizeof(a4);
  return ::inet_pton(AF_INET, address.c_str(), &a4.sin_addr) == 1;
}

// An unknown family leaves buf zeroed, so the result is an empty string.
std::string AddressText(const sockaddr_storage& ss) {
  char buf[INET6_ADDRSTRLEN] = {0};
  if (ss.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(ss).sin_addr, buf, sizeof(buf));
  } else if (ss.ss_family == AF_INET6) {
    const auto& a6 = reinterpret_cast<const sockaddr_in6&>(ss);
    // An IPv4 peer reached over a dual-stack socket reads as IPv4.
    if (IN6_IS_ADDR_V4MAPPED(&a6.sin6_addr)) {
      ::inet_ntop(AF_INET, &a6.sin6_addr.s6_addr[12], buf, sizeof(buf));
    } else {
      ::inet_ntop(AF_INET6, &a6.sin6_addr, buf, sizeof(buf));
    }
  }
  return buf;
}

// Milliseconds left of a deadline; never below 0.
class TDeadline {
 public:
  // The end point is fixed once, so successive waits share one budget: with 5000 ms, a first wait
  // of 3000 ms leaves 2000 ms for the next.
  explicit TDeadline(int timeout_ms)
      : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms)) {}
  int Left() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end_ - std::chrono::steady_clock::now());
    // poll treats a negative time-out as waiting without limit, so an expired deadline becomes 0,
    // which only checks and returns.
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
  }

 private:
  std::chrono::steady_clock::time_point end_;
};

// OpenSSL writes to the socket itself, without MSG_NOSIGNAL: a peer that
// has gone away would end the whole program with SIGPIPE. A write error is
// what the caller needs instead.
void IgnoreSigPipe() {
  // The check runs once per process, even when several sockets start TLS from different threads.
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    // Only the default disposition is replaced, so a SIGPIPE handler the program installed stays
    // in place.
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGPIPE, &ignore, nullptr);
    }
  });
}

// Drains this thread's whole OpenSSL error queue, joined with "; ", so the next TLS call starts
// with an empty queue; the result is empty when nothing was queued.
std::string TlsErrorText() {
  std::string text;
  unsigned long e;
  while ((e = ERR_get_error()) != 0) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof(buf));
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text;
}

}  // namespace

TNetSocket::~TNetSocket() { Close(); }

TNetSocket::TNetSocket(TNetSocket&& other) noexcept
    : fd_(other.fd_), ssl_(other.ssl_), message_(std::move(other.message_)) {
  // The source keeps no descriptor or SSL, so its destructor's Close cannot close what this object
  // now owns.
  other.fd_ = -1;
  other.ssl_ = nullptr;
}

TNetSocket& TNetSocket::operator=(TNetSocket&& other) noexcept {
  // Without this check, Close would close the very descriptor about to be taken over.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    ssl_ = other.ssl_;
    message_ = std::move(other.message_);
    other.fd_ = -1;
    other.ssl_ = nullptr;
  }
  return *this;
}

// message_ is cleared on success only by ConnectTo; other calls that succeed leave the previous
// text in place.
int TNetSocket::Fail(int code, std::string message) {
  message_ = std::move(message);
  return code;
}

int TNetSocket::FailErrno(const std::string& what, int err) {
  // EPIPE and ECONNRESET both mean the peer is gone and share ERROR_BROKEN_PIPE. The message reads
  // "what: " followed by the system's text for err.
  const int code = err == EPIPE || err == ECONNRESET ? ERROR_BROKEN_PIPE
                   : err == ECONNREFUSED             ? ERROR_CONNECTION_REFUSED
                   : err == ETIMEDOUT                ? ERROR_TIMEOUT
                                                     : ErrnoToWinError(err);
  return Fail(code, what + ": " + std::strerror(err));
}

int TNetSocket::FailTls(const std::string& what) {
  std::string detail = TlsErrorText();
  // With nothing in the OpenSSL queue, the message is the bare description.
  return Fail(ERROR_INVALID_FUNCTION, detail.empty() ? what : what + ": " + detail);
}

int TNetSocket::WaitFor(bool for_write, int timeout_ms) {
  pollfd p{fd_, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
  // The deadline is taken before the loop, so a restart after EINTR polls only for the time left,
  // not for a fresh timeout_ms.
  TDeadline deadline(timeout_ms);
  for (;;) {
    const int n = ::poll(&p, 1, deadline.Left());
    // Any event counts, including POLLERR or POLLHUP, which poll reports without being asked; the
    // following send, recv or getsockopt then reports the actual error.
    if (n > 0) return 0;
    if (n == 0) return Fail(ERROR_TIMEOUT, _("Timeout waiting for the server"));
    if (errno != EINTR) return FailErrno("poll", errno);
  }
}

bool TNetSocket::Readable(int timeout_ms) const {
  if (fd_ < 0) return false;
  // OpenSSL may already hold decrypted bytes that the socket no longer shows, so poll alone would
  // report nothing to read.
  if (ssl_ && SSL_pending(ssl_) > 0) return true;
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, timeout_ms) > 0;
}

int TNetSocket::ConnectTo(const sockaddr* addr, socklen_t len, int timeout_ms) {
  // Reusing an object drops its previous connection first.
  Close();
  fd_ = ::socket(addr->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return FailErrno("socket", errno);
  SetNonBlocking(fd_);
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  // A non-blocking connect normally answers EINPROGRESS. The socket turns writable when the
  // attempt ends, and SO_ERROR then tells success from refusal.
  if (::connect(fd_, addr, len) != 0) {
    if (errno != EINPROGRESS) {
      const int err = errno;
      Close();
      return FailErrno(_("Could not connect"), err);
    }
    // The code from WaitFor (a time-out or a poll error) is kept, but its message is replaced.
    if (int code = WaitFor(true, timeout_ms)) {
      Close();
      return Fail(code, _("Connection timed out"));
    }
    int err = 0;
    socklen_t elen = sizeof(err);
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &elen);
    if (err != 0) {
      Close();
      return FailErrno(_("Could not connect"), err);
    }
  }
  message_.clear();
  return 0;
}

int TNetSocket::Connect(const std::string& host, uint16_t port, TIpVersion version,
                        int timeout_ms) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_family = version == TIpVersion::V4 ? AF_INET
                    : version == TIpVersion::V6 ? AF_INET6
                                                : AF_UNSPEC;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0 || !list) {
    return Fail(ERROR_BAD_NETPATH,
                Format(_("Host \"%s\" not found: %s"), {host, std::string(gai_strerror(rc))}));
  }
  // For an empty list, code stays ERROR_BAD_NETPATH. Each ConnectTo overwrites code and message_,
  // so both end up describing the last address tried.
  int code = ERROR_BAD_NETPATH;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    code = ConnectTo(ai->ai_addr, ai->ai_addrlen, timeout_ms);
    if (code == 0) break;
  }
  ::freeaddrinfo(list);
  // Host and port are appended once, after every address has been tried, giving for example "Could
  // not connect: Connection refused (host:21)".
  if (code != 0 && !message_.empty())
    message_ = Format("%s (%s:%u)", {message_, host, static_cast<unsigned>(port)});
  return code;
}

int TNetSocket::ConnectAddress(const std::string& address, uint16_t port, int timeout_ms) {
  sockaddr_storage ss{};
  socklen_t len = 0;
  if (!NumericAddress(address, port, ss, len))
    return Fail(ERROR_INVALID_PARAMETER, Format(_("Invalid address: %s"), {address}));
  return ConnectTo(reinterpret_cast<sockaddr*>(&ss), len, timeout_ms);
}

int TNetSocket::Listen(const std::string& address) {
  Close();
  sockaddr_storage ss{};
  socklen_t len = 0;
  // Port 0 lets the system choose; LocalPort reads the chosen port afterwards. The backlog of 1
  // allows one pending connection.
  if (!NumericAddress(address, 0, ss, len))
    return Fail(ERROR_INVALID_PARAMETER, Format(_("Invalid address: %s"), {address}));
  fd_ = ::socket(ss.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return FailErrno("socket", errno);
  SetNonBlocking(fd_);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(fd_, 1) != 0) {
    const int err = errno;
    Close();
    return FailErrno(_("Could not open a port for the data connection"), err);
  }
  return 0;
}

int TNetSocket::Accept(TNetSocket& out, int timeout_ms) {
  // A listening socket turns readable when a connection is waiting to be accepted.
  if (int code = WaitFor(false, timeout_ms))
    return Fail(code, _("The server did not open the data connection in time"));
  const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return FailErrno("accept", errno);
  // Whatever `out` held is closed before it takes the new descriptor. The listening socket stays
  // open.
  out.Close();
  out.fd_ = fd;
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  return 0;
}

int TNetSocket::StartTls(SSL_CTX* context, const std::string& server_name, SSL_SESSION* session,
                         int timeout_ms, void* app_data) {
  if (fd_ < 0) return Fail(ERROR_NOT_CONNECTED, _("Not connected"));
  IgnoreSigPipe();
  // Emptying the queue first makes FailTls report only this handshake's errors.
  ERR_clear_error();
  ssl_ = SSL_new(context);
  if (!ssl_) return FailTls(_("Error creating SSL session."));
  SSL_set_fd(ssl_, fd_);
  if (app_data) SSL_set_app_data(ssl_, app_data);
  // An address literal is not sent as SNI, so the name goes out only when both parses fail; an
  // in6_addr is large enough for either result.
  in6_addr probe;
  if (!server_name.empty() && ::inet_pton(AF_INET, server_name.c_str(), &probe) != 1 &&
      ::inet_pton(AF_INET6, server_name.c_str(), &probe) != 1) {
    SSL_set_tlsext_host_name(ssl_, server_name.c_str());
  }
  if (session) SSL_set_session(ssl_, session);
  // One deadline covers the whole handshake, unlike Send and Receive, where each wait gets the
  // full timeout_ms.
  TDeadline deadline(timeout_ms);
  for (;;) {
    const int r = SSL_connect(ssl_);
    if (r == 1) return 0;
    const int e = SSL_get_error(ssl_, r);
    int wait = 0;
    if (e == SSL_ERROR_WANT_READ) {
      wait = WaitFor(false, deadline.Left());
    } else if (e == SSL_ERROR_WANT_WRITE) {
      wait = WaitFor(true, deadline.Left());
    } else {
      const int code = FailTls(_("TLS handshake failed"));
      // ssl_ is freed on failure, so IsTls turns false while fd_ stays connected as plain TCP.
      SSL_free(ssl_);
      ssl_ = nullptr;
      return code;
    }
    if (wait != 0) {
      SSL_free(ssl_);
      ssl_ = nullptr;
      return Fail(wait, _("TLS handshake timed out"));
    }
  }
}

void TNetSocket::PumpTls() {
  if (!ssl_) return;
  char buf[1024];
  // A TLS 1.3 server sends its tickets right after the handshake; a short
  // transfer may end before they are here.
  const int first_wait = SSL_version(ssl_) == TLS1_3_VERSION ? 100 : 0;
  // At most 16 reads; only the first check waits, for up to 100 ms on TLS 1.3, and later ones
  // return at once.
  for (int i = 0; i < 16 && Readable(i == 0 ? first_wait : 0); ++i) {
    ERR_clear_error();
    const int r = SSL_read(ssl_, buf, sizeof(buf));
    if (r <= 0) {
      // Errors are cleared so a later FailTls does not report them.
      ERR_clear_error();
      break;
    }
  }
}

bool TNetSocket::SessionReused() const { return ssl_ && SSL_session_reused(ssl_) == 1; }

int TNetSocket::Send(const void* data, size_t count, int timeout_ms) {
  if (fd_ < 0) return Fail(ERROR_NOT_CONNECTED, _("Not connected"));
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < count) {
    if (ssl_) {
      ERR_clear_error();
      // SSL_write takes an int, so writes are capped at 1 << 20 = 1048576 bytes; 3 MiB therefore
      // needs at least three writes.
      const int r = SSL_write(ssl_, p + done, static_cast<int>(std::min<size_t>(count - done, 1 << 20)));
      if (r > 0) {
        done += static_cast<size_t>(r);
        continue;
      }
      const int e = SSL_get_error(ssl_, r);
      int wait = 0;
      // TLS may need to read during a write, so WANT_READ waits for readability before retrying.
      if (e == SSL_ERROR_WANT_WRITE) wait = WaitFor(true, timeout_ms);
      else if (e == SSL_ERROR_WANT_READ) wait = WaitFor(false, timeout_ms);
      else if (e == SSL_ERROR_SYSCALL && errno != 0) return FailErrno(_("Send error"), errno);
      else if (e == SSL_ERROR_ZERO_RETURN || e == SSL_ERROR_SYSCALL)
        return Fail(ERROR_BROKEN_PIPE, _("Connection closed by the server"));
      else return FailTls(_("TLS write error"));
      // Each wait gets the full timeout_ms, so a transfer that keeps making slow progress can run
      // well past it in total.
      if (wait) return wait;
      continue;
    }
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a signal.
    const ssize_t n = ::send(fd_, p + done, count - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (int wait = WaitFor(true, timeout_ms)) return wait;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return FailErrno(_("Send error"), errno);
  }
  return 0;
}

// Returns after the first read that delivers data, which may be fewer than count bytes; callers
// loop for more.
int TNetSocket::Receive(void* data, size_t count, size_t& got, int timeout_ms) {
  got = 0;
  if (fd_ < 0) return Fail(ERROR_NOT_CONNECTED, _("Not connected"));
  for (;;) {
    if (ssl_) {
      ERR_clear_error();
      // Zeroing errno lets SSL_ERROR_SYSCALL with errno still 0 be read as a peer that closed, not
      // as a stale error.
      errno = 0;
      const int r = SSL_read(ssl_, data, static_cast<int>(std::min<size_t>(count, 1 << 20)));
      if (r > 0) {
        got = static_cast<size_t>(r);
        return 0;
      }
      const int e = SSL_get_error(ssl_, r);
      int wait = 0;
      if (e == SSL_ERROR_WANT_READ) wait = WaitFor(false, timeout_ms);
      else if (e == SSL_ERROR_WANT_WRITE) wait = WaitFor(true, timeout_ms);
      else if (e == SSL_ERROR_ZERO_RETURN) return 0;
      // A peer that closes without close_notify: many servers end a data
      // channel so; the caller's size and reply checks judge the data.
      else if (e == SSL_ERROR_SYSCALL && errno == 0) return 0;
      else if (e == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        ERR_clear_error();
        return 0;
      } else if (e == SSL_ERROR_SYSCALL) return FailErrno(_("Receive error"), errno);
      else return FailTls(_("TLS read error"));
      if (wait) return wait;
      continue;
    }
    const ssize_t n = ::recv(fd_, data, count, 0);
    // recv returning 0 is an orderly close, reported as got 0 with result 0.
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (int wait = WaitFor(false, timeout_ms)) return wait;
      continue;
    }
    if (errno == EINTR) continue;
    return FailErrno(_("Receive error"), errno);
  }
}

void TNetSocket::Close() {
  // SSL_shutdown writes on fd_, so TLS is ended before the descriptor closes. Calling Close again
  // does nothing.
  if (ssl_) {
    // close_notify without waiting for the peer's: a data channel ends here.
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

std::string TNetSocket::LocalAddress() const {
  sockaddr_storage ss{};
  socklen_t len = sizeof(ss);
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return {};
  return AddressText(ss);
}

std::string TNetSocket::PeerAddress() const {
  sockaddr_storage ss{};
  socklen_t len = sizeof(ss);
  if (fd_ < 0 || ::getpeername(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return {};
  return AddressText(ss);
}

uint16_t TNetSocket::LocalPort() const {
  sockaddr_storage ss{};
  socklen_t len = sizeof(ss);
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in&>(ss).sin_port);
  // After Listen this gives the port the system chose.
  if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6&>(ss).sin6_port);
  return 0;
}

int TNetSocket::Family() const {
  sockaddr_storage ss{};
  socklen_t len = sizeof(ss);
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  // An IPv4 peer on a dual-stack socket reports AF_INET, matching what AddressText prints.
  if (ss.ss_family == AF_INET6 &&
      IN6_IS_ADDR_V4MAPPED(&reinterpret_cast<sockaddr_in6&>(ss).sin6_addr))
    return AF_INET;
  return ss.ss_family;
}

bool IsPrivateAddress(const std::string& a) {
  in_addr v4;
  if (::inet_pton(AF_INET, a.c_str(), &v4) == 1) {
    // In host order, the first octet is the top byte, so each shift keeps a prefix: x >> 20 keeps
    // 12 bits, which equal 0xAC1 across the whole 172.16/12 range.
    const uint32_t x = ntohl(v4.s_addr);
    return (x >> 24) == 10 || (x >> 24) == 127 || (x >> 24) == 0 || (x >> 20) == 0xAC1 ||
           (x >> 16) == 0xC0A8 || (x >> 16) == 0xA9FE || (x >> 22) == (0x64400000u >> 22);
  }
  in6_addr v6;
  if (::inet_pton(AF_INET6, a.c_str(), &v6) == 1) {
    // Masking the first byte with 0xFE keeps its top 7 bits, matching fc00::/7.
    return IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_LINKLOCAL(&v6) ||
           IN6_IS_ADDR_UNSPECIFIED(&v6) || (v6.s6_addr[0] & 0xFE) == 0xFC;
  }
  return false;
}

std::string PassiveDataAddress(const std::string& offered, const std::string& control_peer) {
  // When the offered and control addresses are both private, the offered one is kept, since the
  // client is on the same kind of inner network.
  if (offered == "0.0.0.0" || (IsPrivateAddress(offered) && !IsPrivateAddress(control_peer)))
    return control_peer;
  return offered;
}

}  // namespace sv
