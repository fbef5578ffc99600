// TExtHttp: the suite's HTTP and HTTPS client for the update check and its
// download, on libcurl: redirects followed (at most 10), an optional proxy
// with basic authentication, a connect and a read time-out, the system's
// trusted certificates (plus the program's root file when it exists) and
// the program's client certificate when its files exist.
//
// Errors are values: Get returns false with a readable text in ErrorMsg
// (an HTTP status of 400 or above counts as failure). Passwords never
// appear in ErrorMsg. One client is used by one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace sv {

// The client certificate files of a program (net/client_certificates.h).
struct THttpSSLParams {
  std::string Path;  // folder with trailing "/"
  std::string Root, Cert, Key;
  std::string CertPwd;
};

struct THttpProxyParams {
  bool UseProxy = false;
  std::string Server;
  std::string Username;
  std::string Password;
  int Port = 0;
};

// SvMain's parameters: its program folder and the built-in file names.
void MakeSSLParams(const std::string& Path, const std::string& Root, const std::string& Cert,
                   const std::string& Key, const std::string& CertPwd, THttpSSLParams& Params);

class TExtHttp {
 public:
  // Progress of a transfer: bytes so far and the total (0 when unknown).
  using TProgress = std::function<void(int64_t done, int64_t total)>;

  explicit TExtHttp(const THttpSSLParams& ssl = THttpSSLParams());
  TExtHttp(const TExtHttp&) = delete;
  TExtHttp& operator=(const TExtHttp&) = delete;

  int ConnectTimeout = 15000;  // ms
  int ReadTimeout = 10000;     // ms without any data; 0: none
  THttpProxyParams Proxy;
  TProgress OnProgress;
  // Set from another thread to stop a running transfer.
  std::atomic<bool> Cancel{false};

  // GETs `url` into `text` (at most `limit` bytes). False with ErrorMsg set.
  bool Get(const std::string& url, std::string& text, size_t limit = 1 << 20);
  // GETs `url` into the file `file_name` (created anew, mode 0644).
  bool GetToFile(const std::string& url, const std::string& file_name);
  // The URL the last request ended at after redirects.
  const std::string& EffectiveUrl() const { return effective_url_; }
  std::string ErrorMsg;

 private:
  bool Perform(const std::string& url, const std::function<bool(const char*, size_t)>& sink);
  THttpSSLParams ssl_;
  std::string effective_url_;
};

}  // namespace sv
