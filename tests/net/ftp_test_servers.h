// Real FTP servers on loopback for the client's tests: pyftpdlib (through
// tests/net/ftp_test_server.py) and vsftpd in the foreground with a
// configuration written by the test. Each server runs in a process of its
// own on a free port, is stopped by its process id when the object goes
// away (also when an assertion ended the test early), and is given a bounded
// time to start. A server never outlives the test program: it is killed when
// the program dies (a crash, a time-out of the test driver), and it writes
// its diagnostics to a file of the test, not to the program's output, which
// a leftover server would otherwise keep open.
//
// A test whose server package is missing is skipped with a message on a
// developer machine; under CI (the environment variable CI is set) it fails.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

#include "net/ftp_params.h"

namespace sv::test {

inline const char* kPython = "/usr/bin/python3";
inline const char* kVsftpd = "/usr/sbin/vsftpd";

inline int RunQuiet(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HavePyftpdlib() {
  return access(kPython, X_OK) == 0 && RunQuiet({kPython, "-c", "import pyftpdlib"}) == 0;
}
// A script of tests/net, found from the test data folder every test gets.
inline std::string NetTestScript(const std::string& script) {
#ifdef SV_NET_TEST_DIR
  return (std::filesystem::path(SV_NET_TEST_DIR) / script).string();
#else
  const char* data = std::getenv("SV_TEST_DATA");
  return (std::filesystem::path(data ? data : "tests/data") / ".." / "net" / script).string();
#endif
}

inline bool HaveAiosmtpd() {
  return access(kPython, X_OK) == 0 && RunQuiet({kPython, "-c", "import aiosmtpd"}) == 0;
}
inline bool HavePyOpenSsl() { return RunQuiet({kPython, "-c", "import OpenSSL"}) == 0; }
inline bool HaveVsftpd() { return access(kVsftpd, X_OK) == 0; }

// Skips (or under CI fails) the test when `available` is false.
#define SV_REQUIRE_PACKAGE(available, package)                                             \
  do {                                                                                     \
    if (!(available)) {                                                                    \
      if (std::getenv("CI")) FAIL() << package << " is missing (scripts/setup-deps)";      \
      GTEST_SKIP() << package << " is not installed: run scripts/setup-deps to test FTP";  \
    }                                                                                      \
  } while (0)

// A self-signed certificate and key made with openssl for this run.
struct TTestCertificate {
  std::string Cert, Key;
  bool Make(const std::filesystem::path& dir) {
    Cert = (dir / "server.crt").string();
    Key = (dir / "server.key").string();
    return RunQuiet({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                     Key, "-out", Cert, "-days", "2", "-subj", "/CN=localhost/O=Savrin Test"}) == 0;
  }
};

inline uint16_t FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

inline bool CanConnect(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  ::close(fd);
  return ok;
}

// Whether a connection to `port` on loopback is still established in the
// kernel's table (IPv4): false once the server has hung up on every client
// of this port, whose sockets then wait in CLOSE_WAIT.
inline bool HasOpenConnectionTo(uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    // "  sl  local_address rem_address   st ..."; addresses are "HEX:PORT".
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    if (!(fields >> slot >> local >> remote >> state)) continue;
    const size_t colon = remote.find(':');
    if (colon == std::string::npos) continue;
    if (std::stoul(remote.substr(colon + 1), nullptr, 16) == port && state == "01") return true;
  }
  return false;
}

// Waits until the server on `port` has closed its control connections (an
// idle time-out that ran out), instead of sleeping for a time that a loaded
// machine may outlast. False if it is still connected after `limit`.
inline bool WaitForServerHangUp(uint16_t port, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (HasOpenConnectionTo(port)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class TTestFtpServer {
 public:
  TTestFtpServer() = default;
  ~TTestFtpServer() { Stop(); }
  TTestFtpServer(const TTestFtpServer&) = delete;
  TTestFtpServer& operator=(const TTestFtpServer&) = delete;

  uint16_t Port() const { return port_; }

  // A task's settings for this server on 127.0.0.1: user "tester" with
  // `password`, remote folder `dir`, time-outs of 15 s.
  void TaskParams(TFtpParams& par, const std::string& dir, const std::string& password = "secret") const {
    par.Host = "127.0.0.1";
    par.Port = port_;
    par.Username = "tester";
    par.Password = password;
    par.Directory = dir;
    par.ConnTimeout = 15000;
    par.ResponseTimeOut = 15000;
  }

  // pyftpdlib serving `root` for user "tester" / password "secret";
  // `options` are further arguments of ftp_test_server.py.
  bool StartPyftpd(const std::filesystem::path& work, const std::filesystem::path& root,
                   const std::vector<std::string>& options) {
    std::vector<std::string> args = {"--root", root.string()};
    args.insert(args.end(), options.begin(), options.end());
    return StartScript(work, "ftp_test_server.py", args);
  }

  // One of the Python servers of tests/net: `script` is run with `args`
  // and "--port-file <file>"; it writes the port it listens on there.
  bool StartScript(const std::filesystem::path& work, const std::string& script,
                   const std::vector<std::string>& args) {
    const std::string port_file = (work / (script + ".port")).string();
    std::filesystem::remove(port_file);
    std::vector<std::string> argv = {kPython, ScriptPath(script), "--port-file", port_file};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string errors = (work / (script + ".stderr")).string();
    if (!Spawn(argv, errors)) return false;
    // The script writes the port once it listens; a loaded machine may take
    // seconds to start Python.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(port_file);
      int port = 0;
      if (in >> port && port > 0) {
        port_ = static_cast<uint16_t>(port);
        return true;
      }
      if (!Running()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    // Why it did not start is in its diagnostics.
    std::ifstream why(errors);
    std::cerr << script << " did not start\n";
    if (why.peek() != std::ifstream::traits_type::eof()) std::cerr << why.rdbuf() << "\n";
    return false;
  }

  // vsftpd in the foreground, anonymous with write rights in `root`, on a
  // free loopback port; `extra` lines are added to its configuration.
  bool StartVsftpd(const std::filesystem::path& work, const std::filesystem::path& root,
                   const std::vector<std::string>& extra) {
    // Its own empty folder: a fresh machine may lack the package's
    // /var/run/vsftpd/empty (made at boot by systemd-tmpfiles).
    const std::filesystem::path empty = work / "vsftpd-empty";
    std::filesystem::create_directories(empty);
    for (int attempt = 0; attempt < 3; ++attempt) {
      port_ = FreeLoopbackPort();
      const std::string conf = (work / "vsftpd.conf").string();
      std::ofstream out(conf);
      out << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port_
          << "\nbackground=NO\nanonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\n"
             "anon_upload_enable=YES\nanon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
             "anon_world_readable_only=NO\nanon_umask=022\nno_anon_password=YES\n"
             "run_as_launching_user=YES\nseccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
             "connect_from_port_20=NO\nxferlog_enable=NO\nuse_localtime=NO\nmdtm_write=YES\n"
             "pasv_address=127.0.0.1\nanon_root="
          << root.string() << "\nvsftpd_log_file=" << (work / "vsftpd.log").string()
          << "\nsecure_chroot_dir=" << empty.string() << "\n";
      for (const std::string& line : extra) out << line << "\n";
      out.close();
      if (!Spawn({kVsftpd, conf}, (work / "vsftpd.stderr").string())) return false;
      // Ready once the port accepts. A loaded machine (sanitizers, parallel
      // tests) may take seconds to get there, so the wait is a generous
      // deadline that ends at once when the server accepts or has died
      // (a port taken in the meantime: the next attempt takes another).
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (Running() && std::chrono::steady_clock::now() < deadline) {
        if (CanConnect(port_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      Stop();
    }
    return false;
  }

  // The server and the session processes it forked are one process group.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
      ended = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Whatever is left of the group (sessions of a server that ended first)
    // goes too; the group's id is not handed out again while it has members.
    ::kill(-pid_, SIGKILL);
    if (!ended) ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  static std::string ScriptPath(const std::string& script) { return NetTestScript(script); }
  // Reaps a server that has ended, so that its id is never signalled again.
  bool Running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = 0;
    return false;
  }
  // The server in a process group of its own (Stop ends its sessions too),
  // with SIGKILL as its parent-death signal. Between fork and exec only
  // async-signal-safe calls: everything is prepared before the fork.
  bool Spawn(const std::vector<std::string>& argv, const std::string& stderr_file) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int err = ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const pid_t parent = ::getpid();
    const pid_t pid = (in >= 0 && out >= 0 && err >= 0) ? ::fork() : -1;
    if (pid == 0) {
      ::setpgid(0, 0);
      // The signal comes when the thread that forked ends: the tests start
      // their servers from the test's own thread.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);  // the program died before prctl
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::execve(args[0], args.data(), environ);
      ::_exit(127);
    }
    for (int fd : {in, out, err})
      if (fd >= 0) ::close(fd);
    if (pid < 0) return false;
    ::setpgid(pid, pid);  // also here: Stop may come before the child ran
    pid_ = pid;
    return true;
  }
  pid_t pid_ = 0;
  uint16_t port_ = 0;
};

}  // namespace sv::test
