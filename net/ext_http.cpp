/*
 * Fetches an HTTP or HTTPS URL with libcurl's easy interface and hands the body to a sink
 * function. Perform builds one handle per request from the client's time-outs, TLS files, proxy
 * settings and Cancel flag, runs it, and turns any failure into a text in ErrorMsg. Get collects
 * the body in a string up to a limit, and GetToFile writes it to a file. The callbacks reach the
 * sink and the client through a TTransfer on Perform's stack, so it only exists during one Perform
 * call.
 */
#include "net/ext_http.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "foundation/format.h"
#include "foundation/translate.h"

namespace sv {

namespace {

// Only an existing regular file counts, and an empty name is false without a stat call, so a
// folder or a missing file leaves the matching TLS option unset.
bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// curl_global_init is not thread-safe: done once, before the first handle.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// Per-request state the callbacks reach through curl's user pointer: the sink to feed, the client
// whose Cancel and OnProgress apply, and whether the sink refused data.
struct TTransfer {
  const std::function<bool(const char*, size_t)>* sink = nullptr;
  TExtHttp* owner = nullptr;
  bool sink_failed = false;
};

size_t OnCurlData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  const size_t n = size * count;
  if (!(*t->sink)(data, n)) {
    t->sink_failed = true;
    return 0;  // makes curl stop with CURLE_WRITE_ERROR
  }
  return n;
}

int OnCurlProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  auto* t = static_cast<TTransfer*>(user);
  // Checked on each progress call, so a cancel takes effect at curl's next progress tick; a
  // non-zero return aborts with CURLE_ABORTED_BY_CALLBACK.
  if (t->owner->Cancel.load()) return 1;
  if (t->owner->OnProgress) t->owner->OnProgress(done, total);
  return 0;
}

}  // namespace

void MakeSSLParams(const std::string& Path, const std::string& Root, const std::string& Cert,
                   const std::string& Key, const std::string& CertPwd, THttpSSLParams& Params) {
  Params = THttpSSLParams{Path, Root, Cert, Key, CertPwd};
}

TExtHttp::TExtHttp(const THttpSSLParams& ssl) : ssl_(ssl) { GlobalInit(); }

bool TExtHttp::Perform(const std::string& url, const std::function<bool(const char*, size_t)>& sink) {
  ErrorMsg.clear();
  effective_url_.clear();
  if (url.empty()) {
    ErrorMsg = _("Invalid IP Address");
    return false;
  }
  std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
  if (!curl) {
    ErrorMsg = _("Unknown error");
    return false;
  }
  CURL* c = curl.get();
  // curl writes its detailed error text here, and the buffer must outlive curl_easy_perform, which
  // this stack frame ensures.
  char error[CURL_ERROR_SIZE] = {0};
  TTransfer transfer{&sink, this, false};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Turns an HTTP status of 400 or above into a failure, so the error page never reaches the sink.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Savrin update check");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeout));
  if (ReadTimeout > 0) {
    // No byte for ReadTimeout ms ends the transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // curl counts whole seconds: 10000 ms gives 10 s, while 500 ms would give 0 and is raised to 1
    // s by max.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(ReadTimeout / 1000)));
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnCurlData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnCurlProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  // TLS: the system's trust store stays on; the program's root file adds to it.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ssl_.Root.empty() && FileExists(ssl_.Path + ssl_.Root)) {
    curl_easy_setopt(c, CURLOPT_CAINFO, (ssl_.Path + ssl_.Root).c_str());
  }
  if (!ssl_.Cert.empty() && !ssl_.Key.empty() && FileExists(ssl_.Path + ssl_.Cert) &&
      FileExists(ssl_.Path + ssl_.Key)) {
    curl_easy_setopt(c, CURLOPT_SSLCERT, (ssl_.Path + ssl_.Cert).c_str());
    curl_easy_setopt(c, CURLOPT_SSLKEY, (ssl_.Path + ssl_.Key).c_str());
    curl_easy_setopt(c, CURLOPT_KEYPASSWD, ssl_.CertPwd.c_str());
  }
  if (Proxy.UseProxy && !Proxy.Server.empty()) {
    curl_easy_setopt(c, CURLOPT_PROXY, Proxy.Server.c_str());
    if (Proxy.Port > 0) curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(Proxy.Port));
    if (!Proxy.Username.empty() && !Proxy.Password.empty()) {
      curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, Proxy.Username.c_str());
      curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, Proxy.Password.c_str());
      curl_easy_setopt(c, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    }
  } else {
    // No proxy unless the settings ask for one (not the environment's).
    curl_easy_setopt(c, CURLOPT_PROXY, "");
  }
  const CURLcode rc = curl_easy_perform(c);
  char* effective = nullptr;
  // Read even on failure, so EffectiveUrl shows where a redirect chain ended.
  if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
    effective_url_ = effective;
  if (rc == CURLE_OK) return true;
  // Cancel is tested first. A refused sink comes next because curl then reports only a generic
  // write error. Otherwise curl's buffer text is preferred over the code's generic text.
  if (rc == CURLE_ABORTED_BY_CALLBACK) ErrorMsg = _("Operation aborted.");
  else if (transfer.sink_failed) ErrorMsg = _("Error writing the downloaded data");
  else ErrorMsg = error[0] ? std::string(error) : std::string(curl_easy_strerror(rc));
  // A proxy's credentials may be echoed in curl's texts.
  if (!Proxy.Password.empty()) {
    // Each search restarts at the beginning of the text and replaces each occurrence with ***.
    for (size_t p = ErrorMsg.find(Proxy.Password); p != std::string::npos; p = ErrorMsg.find(Proxy.Password))
      ErrorMsg.replace(p, Proxy.Password.size(), "***");
  }
  return false;
}

bool TExtHttp::Get(const std::string& url, std::string& text, size_t limit) {
  text.clear();
  return Perform(url, [&text, limit](const char* data, size_t n) {
    // With the default limit of 1048576 bytes, 1048000 held plus a 1000-byte chunk gives 1049000,
    // so the sink refuses, Perform reports a write error, and text keeps what came before.
    if (text.size() + n > limit) return false;
    text.append(data, n);
    return true;
  });
}

bool TExtHttp::GetToFile(const std::string& url, const std::string& file_name) {
  // O_TRUNC empties an existing file; if the transfer then fails, the file keeps whatever was
  // already written.
  const int fd = ::open(file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ErrorMsg = Format(_("Error creating \"%s\""), {file_name});
    return false;
  }
  bool ok = Perform(url, [fd](const char* data, size_t n) {
    // write may take only part of the chunk or be interrupted, so the loop advances past what was
    // written and retries on EINTR until all n bytes are out.
    while (n > 0) {
      const ssize_t w = ::write(fd, data, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  });
  // A close error replaces the result only when the transfer itself succeeded, so an earlier
  // transfer error text is kept.
  if (::close(fd) != 0 && ok) {
    ok = false;
    ErrorMsg = _("Error writing the downloaded data");
  }
  return ok;
}

}  // namespace sv
