#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/secure_wipe.h"
#include "platform/win_errors.h"

extern char** environ;

namespace sv {
namespace {

// After the child ended, whatever is left in the pipe is at most one pipe
// buffer and arrives at once; output after that comes from a grandchild that
// inherited the pipe, and we do not wait for it longer than this.
constexpr int kDrainAfterEndMs = 1000;
constexpr int kDrainPollMs = 100;
// Without pidfd (kernels before 5.3) the end of the child is polled.
constexpr int kReapPollMs = 10;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CloseFd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}


// Writes to a pipe whose reader may have gone without letting SIGPIPE end the
// whole program: the signal is blocked for this thread and a SIGPIPE raised by
// this write is taken out of the pending set again.
ssize_t WriteWithoutSigpipe(int fd, const char* data, size_t size) {
  sigset_t pipe_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t old_mask;
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_mask);
  ssize_t n;
  do {
    n = ::write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  const int err = errno;
  if (n < 0 && err == EPIPE && !was_pending) {
    const timespec zero{};
    while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  errno = err;
  return n;
}

int PidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

class PosixChild : public ChildProcess {
 public:
  PosixChild(pid_t pid, int pidfd, int out_fd, int in_fd, std::string input,
             std::string input_after, bool terminal)
      : pid_(pid), pidfd_(pidfd), out_fd_(out_fd), in_fd_(in_fd),
        input_(std::move(input)), input_after_(std::move(input_after)), terminal_(terminal) {
    if (in_fd_ >= 0 && input_.empty()) CloseFd(in_fd_);
    prompt_seen_ = input_after_.empty();
    input_ready_ = prompt_seen_ && !terminal_;
  }

  ~PosixChild() override {
    if (!ended_) {
      // Left running (a time-out the caller accepted): someone must still
      // collect its exit status when it ends, or it stays a zombie.
      const pid_t pid = pid_;
      std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    }
    CloseFd(pidfd_);
    CloseFd(out_fd_);
    CloseFd(in_fd_);
    WipeString(input_);
  }

  int Pid() const override { return pid_; }

  bool Wait(int timeout_ms) override {
    if (ended_) return true;
    const int64_t deadline = timeout_ms < 0 ? 0 : NowMs() + timeout_ms;
    for (;;) {
      pollfd fds[3];
      int count = 0;
      int pid_slot = -1, out_slot = -1, in_slot = -1;
      if (pidfd_ >= 0) {
        pid_slot = count;
        fds[count++] = {pidfd_, POLLIN, 0};
      }
      if (out_fd_ >= 0) {
        out_slot = count;
        fds[count++] = {out_fd_, POLLIN, 0};
      }
      if (!input_ready_ && prompt_seen_) input_ready_ = TerminalStoppedEcho();
      if (in_fd_ >= 0 && input_ready_) {
        in_slot = count;
        fds[count++] = {in_fd_, POLLOUT, 0};
      }
      int slice = -1;
      if (timeout_ms >= 0) slice = static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
      if (pidfd_ < 0 || (in_fd_ >= 0 && !input_ready_ && prompt_seen_))
        slice = slice < 0 ? kReapPollMs : std::min(slice, kReapPollMs);

      const int ready = ::poll(fds, count, slice);
      if (ready < 0 && errno != EINTR) {
        // Nothing to poll on is left working; fall back to looking at the
        // child's state only, in short steps.
        ::usleep(kReapPollMs * 1000);
      }
      if (ready > 0) {
        if (out_slot >= 0 && fds[out_slot].revents != 0) ReadAvailable();
        if (in_slot >= 0 && fds[in_slot].revents != 0) FeedInput();
      }
      if (pid_slot < 0 || (ready > 0 && fds[pid_slot].revents != 0) || ready < 0) {
        TryReap();
      }
      if (ended_) {
        CloseFd(in_fd_);
        WipeString(input_);
        DrainAfterEnd();
        return true;
      }
      if (timeout_ms >= 0 && NowMs() >= deadline) return false;
    }
  }

  int GetExitCode(uint32_t* code) override {
    if (!ended_ && !Wait(0)) {
      *code = kStillActive;
      return ERROR_SUCCESS;
    }
    if (!status_known_) return ErrnoToWinError(wait_errno_);
    if (WIFEXITED(status_)) {
      *code = static_cast<uint32_t>(WEXITSTATUS(status_));
    } else if (WIFSIGNALED(status_)) {
      *code = 128u + static_cast<uint32_t>(WTERMSIG(status_));
    } else {
      *code = 128u;  // not reachable with WEXITED; never success
    }
    return ERROR_SUCCESS;
  }

  int TermSignal() const override {
    return ended_ && status_known_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  }

  std::string TakeOutput() override {
    std::string out;
    out.swap(output_);
    return out;
  }

  int Terminate() override {
    if (ended_ || Wait(0)) return ERROR_SUCCESS;
    // The child is not reaped yet, so its pid cannot have been reused.
    if (::kill(pid_, SIGKILL) != 0 && errno != ESRCH) return LastOsError();
    Wait(-1);
    return ERROR_SUCCESS;
  }

 private:
  void ReadAvailable() {
    char buffer[65536];
    while (out_fd_ >= 0) {
      const ssize_t n = ::read(out_fd_, buffer, sizeof buffer);
      if (n > 0) {
        output_.append(buffer, static_cast<size_t>(n));
        if (!prompt_seen_) LookForPrompt(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        CloseFd(out_fd_);
      } else if (errno == EINTR) {
        continue;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return;
      } else {
        CloseFd(out_fd_);
      }
    }
  }

  // Keeps just enough of the output to find the prompt across reads.
  void LookForPrompt(const char* data, size_t size) {
    prompt_window_.append(data, size);
    if (prompt_window_.find(input_after_) != std::string::npos) {
      prompt_seen_ = true;
      prompt_window_.clear();
    } else if (prompt_window_.size() >= input_after_.size()) {
      prompt_window_.erase(0, prompt_window_.size() - (input_after_.size() - 1));
    }
  }

  // A password prompt prints its text first and switches echo off after: the
  // input must wait for that, as switching flushes what is unread.
  bool TerminalStoppedEcho() const {
    if (!terminal_) return true;
    termios mode;
    return in_fd_ >= 0 && ::tcgetattr(in_fd_, &mode) == 0 && (mode.c_lflag & ECHO) == 0;
  }

  void FeedInput() {
    while (in_fd_ >= 0 && input_pos_ < input_.size()) {
      const ssize_t n = WriteWithoutSigpipe(in_fd_, input_.data() + input_pos_,
                                            input_.size() - input_pos_);
      if (n > 0) {
        input_pos_ += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        break;  // the child closed its input; what it did not read is dropped
      }
    }
    CloseFd(in_fd_);
    WipeString(input_);
  }

  void TryReap() {
    for (;;) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        ended_ = true;
        status_known_ = true;
        status_ = status;
        return;
      }
      if (r == 0) return;
      if (errno == EINTR) continue;
      // Someone else reaped it (SIGCHLD ignored, a foreign waitpid): it has
      // ended, but how is unknown, and that must not read as success.
      ended_ = true;
      status_known_ = false;
      wait_errno_ = errno;
      return;
    }
  }

  void DrainAfterEnd() {
    const int64_t stop = NowMs() + kDrainAfterEndMs;
    while (out_fd_ >= 0) {
      const int64_t left = stop - NowMs();
      if (left <= 0) break;
      pollfd fd{out_fd_, POLLIN, 0};
      const int ready = ::poll(&fd, 1, static_cast<int>(std::min<int64_t>(left, kDrainPollMs)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      ReadAvailable();
    }
  }

  pid_t pid_;
  int pidfd_;
  int out_fd_;
  int in_fd_;
  std::string input_;
  size_t input_pos_ = 0;
  std::string input_after_;
  std::string prompt_window_;
  bool terminal_ = false;
  bool prompt_seen_ = true;
  bool input_ready_ = true;
  std::string output_;
  bool ended_ = false;
  bool status_known_ = false;
  int status_ = 0;
  int wait_errno_ = 0;
};

// Owns the spawn attribute objects for one Start call.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// A new pseudo-terminal: *read_fd and *write_fd are two descriptors of its
// master side (so either can be closed alone), *slave_name the child's side.
int OpenTerminal(int* read_fd, int* write_fd, std::string* slave_name) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return LastOsError();
  char name[128];
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      ::ptsname_r(master, name, sizeof name) != 0) {
    const int err = LastOsError();
    ::close(master);
    return err;
  }
  const int second = ::fcntl(master, F_DUPFD_CLOEXEC, 0);
  if (second < 0) {
    const int err = LastOsError();
    ::close(master);
    return err;
  }
  *read_fd = master;
  *write_fd = second;
  *slave_name = name;
  return ERROR_SUCCESS;
}

PosixProcessRunner g_real_runner;
std::atomic<ProcessRunner*> g_current_runner{&g_real_runner};

}  // namespace

int PosixProcessRunner::Start(const ProcessSpec& spec,
                              std::unique_ptr<ChildProcess>* child) {
  child->reset();
  if (spec.Program.empty()) return ERROR_FILE_NOT_FOUND;
  if (!spec.WorkDir.empty()) {
    struct stat st;
    if (::stat(spec.WorkDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_DIRECTORY;
  }
  std::string path;
  if (spec.Program.find('/') == std::string::npos) {
    path = FindProgram(spec.Program);
    if (path.empty()) return ERROR_FILE_NOT_FOUND;
  } else {
    // Resolved against our folder, not the child's, as the caller wrote it.
    std::error_code ec;
    path = std::filesystem::absolute(spec.Program, ec).string();
    if (ec) path = spec.Program;
  }

  // [0] is the parent's end, [1] the child's (-1 when there is none).
  int out_pipe[2] = {-1, -1};
  int in_pipe[2] = {-1, -1};
  auto close_all = [&] {
    CloseFd(out_pipe[0]);
    CloseFd(out_pipe[1]);
    CloseFd(in_pipe[0]);
    CloseFd(in_pipe[1]);
  };
  std::string terminal_name;
  if (spec.Terminal) {
    const int err = OpenTerminal(&out_pipe[0], &in_pipe[1], &terminal_name);
    if (err != ERROR_SUCCESS) return err;
  } else {
    if (spec.CaptureOutput && ::pipe2(out_pipe, O_CLOEXEC) != 0) return LastOsError();
    if (spec.Input == ChildInput::Data && ::pipe2(in_pipe, O_CLOEXEC) != 0) {
      const int err = LastOsError();
      close_all();
      return err;
    }
  }

  SpawnSetup setup;
  int rc = 0;
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (spec.Terminal) {
    // A new session without a terminal: the first terminal it opens becomes
    // its controlling terminal.
    flags |= POSIX_SPAWN_SETSID;
    rc = posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, terminal_name.c_str(),
                                          O_RDWR, 0);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.actions, STDIN_FILENO, STDOUT_FILENO);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.actions, STDIN_FILENO, STDERR_FILENO);
  } else if (spec.Input == ChildInput::Null) {
    rc = posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  } else if (spec.Input == ChildInput::Data) {
    rc = posix_spawn_file_actions_adddup2(&setup.actions, in_pipe[0], STDIN_FILENO);
  }
  if (rc == 0 && spec.CaptureOutput && !spec.Terminal) {
    rc = posix_spawn_file_actions_adddup2(&setup.actions, out_pipe[1], STDOUT_FILENO);
    if (rc == 0 && spec.CaptureErrors)
      rc = posix_spawn_file_actions_adddup2(&setup.actions, out_pipe[1], STDERR_FILENO);
  }
  if (rc == 0 && !spec.WorkDir.empty())
    rc = posix_spawn_file_actions_addchdir_np(&setup.actions, spec.WorkDir.c_str());

  // The child starts with nothing blocked and the usual signal actions, even
  // when this program blocks or ignores some of them.
  sigset_t empty_mask, defaults;
  sigemptyset(&empty_mask);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
    sigaddset(&defaults, sig);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.attr, &empty_mask);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  if (rc == 0) rc = posix_spawnattr_setflags(&setup.attr, flags);

  std::vector<std::string> args = spec.Args;
  if (args.empty()) args.push_back(spec.Program);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  if (rc == 0) rc = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  // The child's ends belong to the child alone now.
  CloseFd(out_pipe[1]);
  CloseFd(in_pipe[0]);
  if (rc != 0) {
    close_all();
    return ErrnoToWinError(rc);
  }

  if (out_pipe[0] >= 0) ::fcntl(out_pipe[0], F_SETFL, ::fcntl(out_pipe[0], F_GETFL) | O_NONBLOCK);
  if (in_pipe[1] >= 0) ::fcntl(in_pipe[1], F_SETFL, ::fcntl(in_pipe[1], F_GETFL) | O_NONBLOCK);
  const int pidfd = PidfdOpen(pid);
  const bool feed = spec.Input == ChildInput::Data;
  if (!feed) CloseFd(in_pipe[1]);
  *child = std::make_unique<PosixChild>(pid, pidfd, out_pipe[0], in_pipe[1],
                                        feed ? spec.InputData : std::string(),
                                        feed ? spec.InputAfter : std::string(), spec.Terminal);
  return ERROR_SUCCESS;
}

std::string PosixProcessRunner::FindProgram(const std::string& name) const {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) {
    if (!IsExecutableFile(name)) return {};
    std::error_code ec;
    const auto abs = std::filesystem::absolute(name, ec);
    return ec ? name : abs.string();
  }
  const char* env = std::getenv("PATH");
  const std::string search = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t end = search.find(':', start);
    std::string dir = search.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

ProcessRunner& ProcessRunner::Current() { return *g_current_runner.load(); }

int RunToCompletion(const std::vector<std::string>& argv, uint32_t* exit_code) {
  ProcessSpec spec;
  spec.Program = argv[0];
  spec.Args = argv;
  spec.Input = ChildInput::Null;
  std::unique_ptr<ChildProcess> child;
  const int rc = ProcessRunner::Current().Start(spec, &child);
  if (rc != 0) return rc;
  child->Wait(-1);
  return child->GetExitCode(exit_code);
}

int RunAndCapture(const std::vector<std::string>& argv, std::string* output, uint32_t* exit_code,
                  ProcessRunner* runner) {
  ProcessSpec spec;
  spec.Program = argv[0];
  spec.Args = argv;
  spec.CaptureOutput = true;
  spec.CaptureErrors = true;
  spec.Input = ChildInput::Null;
  std::unique_ptr<ChildProcess> child;
  const int rc = (runner ? *runner : ProcessRunner::Current()).Start(spec, &child);
  if (rc != 0) return rc;
  child->Wait(-1);
  *output = child->TakeOutput();
  return child->GetExitCode(exit_code);
}

ScopedProcessRunner::ScopedProcessRunner(ProcessRunner& runner)
    : previous_(g_current_runner.exchange(&runner)) {}

ScopedProcessRunner::~ScopedProcessRunner() { g_current_runner.store(previous_); }

}  // namespace sv
