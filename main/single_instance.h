// One SvMain per user and settings file. The first start holds a lock file
// (flock) in the user's runtime folder and listens on a local socket named
// after the same text; a later start finds the lock taken, connects to the
// socket and hands over what it was started with (its task file, its
// working folder and its whole argument list) in one framed message, then
// ends. Nothing is cut: a path of any length goes over whole, and a message
// too large for the protocol is refused with an error, never shortened.
//
// Frame: "SVHO", a 32-bit version (1) and a 32-bit payload length, then the
// payload: the 32-bit mode, the task file, the working folder and the count
// of arguments followed by the arguments, each string as a 32-bit length and
// its bytes (UTF-8). All numbers little-endian. The receiver answers one
// byte 'K' once it has the message, so the sender knows it was taken.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sv {

// What a second start asks of the first one.
enum class THandOverMode : uint32_t {
  Open = 0,        // open the task file (editor or tool dialog)
  Select = 1,      // put the backup task into the list and make it current
  ShowWindow = 2,  // no task file: show the main window
};

struct THandOver {
  THandOverMode Mode = THandOverMode::ShowWindow;
  std::string TaskFile;           // absolute; '' for ShowWindow
  std::string WorkDir;            // the second start's current folder
  std::vector<std::string> Args;  // its arguments, without the program name
  bool operator==(const THandOver&) const = default;
};

// The largest payload a hand-over may have.
inline constexpr uint32_t kMaxHandOverPayload = 1u << 20;

// The frame of a message; empty when it exceeds kMaxHandOverPayload.
std::string EncodeHandOver(const THandOver& msg);
// Reads a whole frame; false (and `out` untouched) for anything malformed.
bool DecodeHandOver(const std::string& frame, THandOver& out);

// Where the lock and the socket lie: "Savrin-<uid>-<16 hex digits of the
// settings file's name>" with ".lock" and ".sock" in `runtime_dir` ('' takes
// "/tmp").
struct TInstanceNames {
  std::string LockPath;
  std::string SocketPath;
};
TInstanceNames InstanceNames(const std::string& runtime_dir, unsigned uid,
                             const std::string& settings_file);
// The names for this process: $XDG_RUNTIME_DIR and the real user.
TInstanceNames CurrentInstanceNames(const std::string& settings_file);

struct TInstanceCheck;

// The first instance: holds the lock and listens while it lives; the socket
// file goes away with it (the lock with the process, whatever ends it).
class TFirstInstance {
 public:
  ~TFirstInstance();
  TFirstInstance(const TFirstInstance&) = delete;
  TFirstInstance& operator=(const TFirstInstance&) = delete;

  // To watch for waiting hand-overs (a window loop's socket notifier).
  int ListenFd() const { return listen_fd_; }
  // Takes one waiting hand-over, waiting at most `wait_ms` for one to
  // arrive. False when none came or it was not a valid message from this
  // user (`error` says which).
  bool Receive(THandOver& out, int wait_ms, std::string* error = nullptr);

 private:
  friend TInstanceCheck CheckInstance(const TInstanceNames&, const THandOver&, int,
                                      const std::function<bool(THandOver&)>&);
  TFirstInstance(int lock_fd, int listen_fd, std::string socket_path)
      : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)) {}
  int lock_fd_;
  int listen_fd_;
  std::string socket_path_;
};

enum class TInstanceRole {
  First,      // this process is the instance; First is set
  HandedOver, // another instance took the message; this one ends
  Declined,   // another instance runs, and `decide` chose to send nothing
  Failed,     // neither within the time allowed; Error says why
};

struct TInstanceCheck {
  TInstanceRole Role = TInstanceRole::Failed;
  std::unique_ptr<TFirstInstance> First;
  std::string Error;
};

// Becomes the first instance when the lock is free, else hands `msg` to the
// one that holds it. A first instance that is still starting (lock held,
// socket not yet there) or one that ends meanwhile is waited for up to
// `timeout_ms`. When another instance holds the lock, `decide` (when given)
// is asked once, before anything is sent: it may change the message, or
// return false to send nothing.
TInstanceCheck CheckInstance(const TInstanceNames& names, const THandOver& msg, int timeout_ms,
                             const std::function<bool(THandOver&)>& decide = nullptr);

}  // namespace sv
