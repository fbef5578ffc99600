/*
 * Runs a program whose standard input is a pipe, keeping the pipe's writing end in pipe_fd_ and
 * the child's id in pid_. Start releases any earlier child before spawning; Release, also called
 * by the destructor, closes the writing end first and then waits for the child to exit.
 */
#include "platform/held_child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win_errors.h"

extern char** environ;

namespace sv {

HeldChild::~HeldChild() { Release(); }

int HeldChild::Start(const std::vector<std::string>& argv) {
  Release();
  if (argv.empty()) return ERROR_INVALID_PARAMETER;
  int fds[2];
  // Both ends are close-on-exec, so the writing end never reaches the child and closing ours gives
  // it end-of-file; the dup2 onto standard input does not carry the flag over.
  if (pipe2(fds, O_CLOEXEC) != 0) return LastOsError();
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  // posix_spawnp returns its error number rather than setting errno, so rc itself is mapped.
  if (rc != 0) {
    close(fds[1]);
    return ErrnoToWinError(rc);
  }
  pid_ = pid;
  pipe_fd_ = fds[1];
  return 0;
}

int HeldChild::Release() {
  if (pipe_fd_ >= 0) {
    close(pipe_fd_);
    pipe_fd_ = -1;
  }
  if (pid_ <= 0) return 0;
  int status = 0;
  pid_t pid = pid_;
  pid_ = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return LastOsError();
  }
  return 0;
}

}  // namespace sv
