// A tiny FTP control-channel peer on 127.0.0.1 for tests of command
// sequences that no real test server can be made to show (proxy logons,
// odd replies): it accepts connections one after the other, greets, records
// every command line and answers each with the reply the test's function
// gives (several lines are sent as they are). No data channels.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sv::test {

class TScriptedFtpServer {
 public:
  // Returns the reply text (CR LF added) for one command line.
  using TAnswer = std::function<std::string(const std::string& command)>;

  explicit TScriptedFtpServer(TAnswer answer, std::string greeting = "220 scripted ready")
      : answer_(std::move(answer)), greeting_(std::move(greeting)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(listen_fd_, 4);
    socklen_t len = sizeof(a);
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TScriptedFtpServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_fd_);
  }
  TScriptedFtpServer(const TScriptedFtpServer&) = delete;
  TScriptedFtpServer& operator=(const TScriptedFtpServer&) = delete;

  uint16_t Port() const { return port_; }
  std::vector<std::string> Commands() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }

 private:
  static bool WaitReadable(int fd, std::atomic<bool>& stop) {
    pollfd p{fd, POLLIN, 0};
    while (!stop) {
      if (::poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }
  static void SendAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
      const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void Serve() {
    while (WaitReadable(listen_fd_, stop_)) {
      const int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      SendAll(fd, greeting_ + "\r\n");
      std::string buffer;
      bool open = true;
      while (open && WaitReadable(fd, stop_)) {
        char buf[1024];
        const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) break;
        buffer.append(buf, static_cast<size_t>(n));
        size_t lf;
        while ((lf = buffer.find("\r\n")) != std::string::npos) {
          const std::string line = buffer.substr(0, lf);
          buffer.erase(0, lf + 2);
          {
            std::lock_guard<std::mutex> lock(mutex_);
            commands_.push_back(line);
          }
          SendAll(fd, answer_(line) + "\r\n");
          if (line == "QUIT") open = false;
        }
      }
      ::close(fd);
    }
  }

  TAnswer answer_;
  std::string greeting_;
  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> commands_;
  std::thread thread_;
};

// Answers of a plain server that knows the logon, FEAT (with `features`),
// TYPE, PWD and QUIT; everything else gets `fallback`.
inline std::string BasicAnswer(const std::string& c, const std::vector<std::string>& features,
                               const std::string& fallback = "502 Command not implemented.") {
  auto starts = [&c](const char* p) { return c.rfind(p, 0) == 0; };
  if (starts("USER ")) return "331 Password required.";
  if (starts("PASS ")) return "230 Logged in.";
  if (c == "FEAT") {
    std::string r = "211-Features:";
    for (const std::string& f : features) r += "\r\n " + f;
    return r + "\r\n211 End";
  }
  if (starts("TYPE")) return "200 Type set to I.";
  if (c == "PWD") return "257 \"/\" is the current directory.";
  if (c == "QUIT") return "221 Bye.";
  return fallback;
}

}  // namespace sv::test
