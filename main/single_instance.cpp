/*
 * Encodes and decodes hand-over frames and keeps one instance per user and settings file using
 * flock and a Unix-domain socket. CheckInstance loops until a deadline. It tries a non-blocking
 * exclusive lock; when it wins, it replaces any stale socket file, binds and listens, and returns
 * a TFirstInstance that owns both descriptors. When the lock is held elsewhere, it asks decide
 * once, connects, sends the frame and waits for the one-byte 'K'. The first instance's Receive
 * accepts one connection, checks the peer's user, reads the header and then the payload, decodes
 * them and sends the 'K'.
 */
#include "main/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/unique_fd.h"

namespace sv {
namespace {

constexpr char kMagic[] = "SVHO";
constexpr uint32_t kVersion = 1;
// These are the 4 magic bytes, the version word and the length word that come before the payload.
constexpr size_t kHeaderSize = 12;
// How long one side waits for the other's next bytes once connected.
constexpr int kIoWaitMs = 5000;

// Least significant byte first: 0x0A0B0C0D becomes the bytes 0D 0C 0B 0A.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool GetU32(const std::string& in, size_t& pos, uint32_t& v) {
  // pos never goes past in.size(), so the subtraction cannot wrap; on failure neither v nor pos is
  // changed.
  if (in.size() - pos < 4) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
  pos += 4;
  return true;
}

void PutString(std::string& out, const std::string& s) {
  PutU32(out, static_cast<uint32_t>(s.size()));
  out += s;
}

bool GetString(const std::string& in, size_t& pos, std::string& s) {
  uint32_t n = 0;
  // The stored length is checked against the bytes that remain before anything is copied, so a
  // huge length fails instead of reading past the end.
  if (!GetU32(in, pos, n) || in.size() - pos < n) return false;
  s.assign(in, pos, n);
  pos += n;
  return true;
}

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Waits for `events` on `fd`; false on time-out or error.
bool WaitFor(int fd, short events, int wait_ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    // After an EINTR the full wait starts over, so the total wait can be longer than wait_ms.
    const int r = ::poll(&p, 1, wait_ms);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    if (!WaitFor(fd, POLLOUT, kIoWaitMs)) return false;
    // MSG_NOSIGNAL makes a peer that has closed give an EPIPE error instead of a SIGPIPE that
    // would end the process.
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadExact(int fd, std::string& out, size_t count) {
  out.clear();
  char buf[4096];
  while (out.size() < count) {
    if (!WaitFor(fd, POLLIN, kIoWaitMs)) return false;
    const ssize_t n = ::recv(fd, buf, std::min(sizeof buf, count - out.size()), 0);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    // A return of 0 means the peer closed before count bytes arrived.
    if (n == 0) return false;
    out.append(buf, static_cast<size_t>(n));
  }
  return true;
}

bool SocketAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The path must fit together with its terminating NUL, which the memcpy copies.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// 64-bit FNV-1a: a stable short name for a settings file's path.
uint64_t NameHash(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Connects to the first instance's socket; -1 when nobody listens.
int Connect(const std::string& socket_path, std::string& error) {
  sockaddr_un addr;
  if (!SocketAddress(socket_path, addr)) {
    error = "Socket name too long: " + socket_path;
    return -1;
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) {
    error = ErrnoText("socket");
    return -1;
  }
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error = ErrnoText("connect");
    return -1;
  }
  // release gives the descriptor to the caller; on every failure path above, UniqueFd closes the
  // socket.
  return fd.release();
}

}  // namespace

// The default message (ShowWindow, two empty strings, no arguments) has a 16-byte payload and a
// 28-byte frame. An empty return is the only sign that the message is too large.
std::string EncodeHandOver(const THandOver& msg) {
  std::string payload;
  PutU32(payload, static_cast<uint32_t>(msg.Mode));
  PutString(payload, msg.TaskFile);
  PutString(payload, msg.WorkDir);
  PutU32(payload, static_cast<uint32_t>(msg.Args.size()));
  for (const std::string& a : msg.Args) {
    PutString(payload, a);
    // The size is checked inside the loop so that a huge argument list stops early instead of
    // building the whole payload.
    if (payload.size() > kMaxHandOverPayload) return {};
  }
  if (payload.size() > kMaxHandOverPayload) return {};
  std::string frame(kMagic, 4);
  PutU32(frame, kVersion);
  PutU32(frame, static_cast<uint32_t>(payload.size()));
  return frame + payload;
}

bool DecodeHandOver(const std::string& frame, THandOver& out) {
  if (frame.size() < kHeaderSize || frame.compare(0, 4, kMagic, 4) != 0) return false;
  size_t pos = 4;
  uint32_t version = 0, length = 0;
  GetU32(frame, pos, version);
  GetU32(frame, pos, length);
  // The length must match the bytes that follow exactly; both missing and extra bytes are refused.
  if (version != kVersion || length > kMaxHandOverPayload || frame.size() - pos != length)
    return false;
  THandOver msg;
  uint32_t mode = 0, argc = 0;
  // Any mode above ShowWindow (2) is refused.
  if (!GetU32(frame, pos, mode) || mode > static_cast<uint32_t>(THandOverMode::ShowWindow))
    return false;
  msg.Mode = static_cast<THandOverMode>(mode);
  if (!GetString(frame, pos, msg.TaskFile) || !GetString(frame, pos, msg.WorkDir) ||
      !GetU32(frame, pos, argc))
    return false;
  // Every argument takes at least its length word: a count beyond that is a lie.
  if (argc > (frame.size() - pos) / 4) return false;
  // This line is reached only after the bound above, so with 8 bytes left at most 2 arguments are
  // allocated.
  msg.Args.resize(argc);
  for (std::string& a : msg.Args)
    if (!GetString(frame, pos, a)) return false;
  // Bytes left over after the last argument make the frame malformed.
  if (pos != frame.size()) return false;
  // out is assigned only here, so every failure leaves it untouched.
  out = std::move(msg);
  return true;
}

TInstanceNames InstanceNames(const std::string& runtime_dir, unsigned uid,
                             const std::string& settings_file) {
  // For example, runtime "/run/user/1000" and uid 1000 give "/run/user/1000/Savrin-1000-" followed
  // by the 16 hex digits, then ".lock" or ".sock".
  std::string dir = runtime_dir.empty() ? std::string("/tmp") : runtime_dir;
  // dir is never empty at this point, so back() is valid.
  if (dir.back() != '/') dir += '/';
  // This holds 16 hex digits plus the NUL that snprintf writes.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(NameHash(settings_file)));
  const std::string base = dir + "Savrin-" + std::to_string(uid) + "-" + hash;
  return {base + ".lock", base + ".sock"};
}

TInstanceNames CurrentInstanceNames(const std::string& settings_file) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return InstanceNames(runtime ? runtime : "", ::getuid(), settings_file);
}

TFirstInstance::~TFirstInstance() {
  // The socket file first: a start that sees the lock free never meets a
  // stale socket of ours.
  if (listen_fd_ >= 0) {
    ::unlink(socket_path_.c_str());
    ::close(listen_fd_);
  }
  // Closing the lock descriptor releases the flock, which lets the next start take over.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool TFirstInstance::Receive(THandOver& out, int wait_ms, std::string* error) {
  auto fail = [error](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  // A time-out fails with an empty text, so the caller can tell "nothing came" apart from a real
  // error.
  if (!WaitFor(listen_fd_, POLLIN, wait_ms)) return fail("");
  UniqueFd client(::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC));
  // The listening socket is non-blocking, so a connection that vanished between the poll and the
  // accept gives EAGAIN, which is treated like a time-out.
  if (client.get() < 0) return fail(errno == EAGAIN ? "" : ErrnoText("accept"));
  // Only the same user may hand over: the runtime folder is the user's, but
  // the fallback folder is shared.
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
      cred.uid != ::getuid())
    return fail("Hand-over from another user refused");
  std::string header, payload;
  if (!ReadExact(client.get(), header, kHeaderSize)) return fail("Hand-over incomplete");
  // The length word sits at offset 8; the version is left for DecodeHandOver to check.
  size_t pos = 8;
  uint32_t length = 0;
  GetU32(header, pos, length);
  // Magic and length are checked before the payload is read, so a bad header never causes a large
  // read.
  if (header.compare(0, 4, kMagic, 4) != 0 || length > kMaxHandOverPayload)
    return fail("Hand-over malformed");
  if (!ReadExact(client.get(), payload, length)) return fail("Hand-over incomplete");
  THandOver msg;
  if (!DecodeHandOver(header + payload, msg)) return fail("Hand-over malformed");
  // The reply is sent only after a successful decode; its result is ignored, and the message is
  // kept even if the sender has already gone.
  WriteAll(client.get(), "K");
  out = std::move(msg);
  return true;
}

TInstanceCheck CheckInstance(const TInstanceNames& names, const THandOver& msg, int timeout_ms,
                             const std::function<bool(THandOver&)>& decide) {
  TInstanceCheck result;
  THandOver message = msg;
  std::string frame;
  // Without decide, the message is encoded once up front, and a message that is too large fails
  // before any lock is tried.
  bool decided = !decide;
  const auto encode = [&result, &frame, &message] {
    frame = EncodeHandOver(message);
    if (frame.empty())
      result.Error = "The arguments are too long to hand over to the running program.";
    return !frame.empty();
  };
  if (decided && !encode()) return result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string last_error;
  for (;;) {
    // The lock file is opened again on every pass, and UniqueFd closes it at the end of each pass,
    // which drops any lock that was not handed on.
    UniqueFd lock(::open(names.LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0) {
      result.Error = ErrnoText(("open " + names.LockPath).c_str());
      return result;
    }
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      // Ours: whatever socket file is there belongs to an instance that
      // ended without removing it.
      sockaddr_un addr;
      if (!SocketAddress(names.SocketPath, addr)) {
        result.Error = "Socket name too long: " + names.SocketPath;
        return result;
      }
      ::unlink(names.SocketPath.c_str());
      UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
      if (listener.get() < 0 ||
          ::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
          ::chmod(names.SocketPath.c_str(), 0600) != 0 || ::listen(listener.get(), 8) != 0) {
        result.Error = ErrnoText(("listen " + names.SocketPath).c_str());
        ::unlink(names.SocketPath.c_str());
        return result;
      }
      result.Role = TInstanceRole::First;
      // Both descriptors move into the instance, so the lock stays held for as long as it lives.
      result.First.reset(new TFirstInstance(lock.release(), listener.release(), names.SocketPath));
      return result;
    }
    // EWOULDBLOCK means another process holds the lock; any other error ends the check.
    if (errno != EWOULDBLOCK && errno != EINTR) {
      result.Error = ErrnoText(("lock " + names.LockPath).c_str());
      return result;
    }
    if (!decided) {
      // Another instance runs: what to send (if anything) is asked once.
      decided = true;
      if (!decide(message)) {
        result.Role = TInstanceRole::Declined;
        return result;
      }
      if (!encode()) return result;
      // The user may have taken a while to answer: the wait starts now.
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    }
    // A failed connect leaves its reason in last_error for the final message.
    UniqueFd conn(Connect(names.SocketPath, last_error));
    if (conn.get() >= 0) {
      std::string ack;
      if (WriteAll(conn.get(), frame) && ReadExact(conn.get(), ack, 1) && ack == "K") {
        result.Role = TInstanceRole::HandedOver;
        return result;
      }
      // Sent but not confirmed: sending again could open the task twice.
      result.Error = "The running program did not confirm the hand-over.";
      return result;
    }
    // The deadline is checked only after a failed connect, so at least one attempt is always made.
    if (std::chrono::steady_clock::now() >= deadline) break;
    // The holder is still starting, or ending: look again shortly.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  result.Error = "No answer from the running program: " + last_error;
  return result;
}

}  // namespace sv
