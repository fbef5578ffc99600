/*
 * Implements the update check, the setup's location lookup and the verified download.
 * TUpdateThread starts its worker in the constructor. Execute fetches the version file and
 * compares its first item with the running version. If a term check is set, it then asks it until
 * the owner lets it end, and finally calls the end notification. Cancel sets the shared flag,
 * cancels the running request and wakes that wait. GetDownloadInfo and DownloadFile make their own
 * HTTP requests with the given proxy, and the TLS parameters only for https addresses.
 */
#include "net/update_check.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cmath>

#include "foundation/file_hash.h"
#include "foundation/file_stream.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace sv {

namespace {

// Read timeout of the version and location requests; DownloadFile uses 60 s instead.
constexpr int kCheckReadTimeoutMs = 10000;
// Interval between two questions to the term check in Execute.
constexpr int kTermCheckStepMs = 200;
// Block size passed to CalcStreamHash (32 MiB).
constexpr uint32_t kHashBlock = 32u << 20;

// The URL with the extension of its last path component replaced.
std::string ReplaceUrlExt(const std::string& url, const std::string& ext) {
  // A dot before the last slash belongs to a host or folder, so the extension is then appended:
  // "a/b.c/setup" gives "a/b.c/setup.md5", while "dir/sv-setup-64.ver" gives
  // "dir/sv-setup-64.loc".
  const size_t slash = url.rfind('/');
  const size_t dot = url.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return url + "." + ext;
  return url.substr(0, dot + 1) + ext;
}

}  // namespace

// Each version becomes one number of Count base-100 groups; groups beyond Count are ignored. E.g.
// with Count 3, "2.10.5" gives 21005 and "2.9" gives 20900, so 2.9 is the lower.
bool VersionCompare(const std::string& Version1, const std::string& Version2, int Count) {
  auto value = [Count](const std::string& version) {
    int64_t v = 0;
    int groups = 0;
    std::string rest = version;
    while (groups < Count && !rest.empty()) {
      const std::string item = Trim(TakeItem(rest, '.'));
      int64_t g = 0;
      // Allowing fewer than 10 digits keeps stoll within range, so it cannot throw; empty items
      // and items with non-digits stay 0.
      bool digits = !item.empty() && item.size() < 10;
      for (char c : item) digits = digits && c >= '0' && c <= '9';
      if (digits) g = std::stoll(item);
      v = v * 100 + g;
      ++groups;
    }
    for (; groups < Count; ++groups) v *= 100;
    return v;
  };
  return value(Version1) < value(Version2);
}

std::string FirstServerItem(const std::string& text) {
  std::string clean;
  // Control characters other than CR, including LF and tab, are dropped, so a text with LF-only
  // line ends runs together; with neither CR nor "|" the whole text is the item.
  for (char c : text) {
    if (c == '\r') clean += '|';
    else if (static_cast<unsigned char>(c) >= 32) clean += c;
  }
  return Trim(clean.substr(0, clean.find('|')));
}

TUpdateThread::TUpdateThread(const std::string& AUrl, const std::string& AVerName,
                             const std::string& Version, const THttpProxyParams& AProxyPar,
                             const THttpSSLParams& ASSLParams, int ALevel, TTermCheck AOnTermCheck,
                             TOnTerminate AOnTerminate, bool AShowFault)
    : FUrl(AUrl),
      FVerName(AVerName),
      FVersion(Version),
      FLevel(ALevel),
      FShowFault(AShowFault),
      proxy_(AProxyPar),
      ssl_(ASSLParams),
      FOnTermCheck(std::move(AOnTermCheck)),
      on_terminate_(std::move(AOnTerminate)) {
  // TLS parameters only for an https address.
  http_ = std::make_unique<TExtHttp>(StartsText("https:", FUrl) ? ssl_ : THttpSSLParams());
  http_->ReadTimeout = kCheckReadTimeoutMs;
  http_->Proxy = proxy_;
  // The worker starts last, once http_ and every field it reads are set; the destructor joins it.
  thread_ = std::thread([this] { Execute(); });
}

TUpdateThread::~TUpdateThread() {
  // Cancelling before the join lets a running request or the term-check wait end early.
  Cancel();
  if (thread_.joinable()) thread_.join();
}

// The notify happens under the mutex, so a wait that has just tested FCancelled cannot miss it.
void TUpdateThread::Cancel() {
  FCancelled = true;
  if (http_) http_->Cancel = true;
  std::lock_guard<std::mutex> lock(mutex_);
  wake_.notify_all();
}

// Does not cancel; returns once Execute has run to its end, term check and notification included.
void TUpdateThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void TUpdateThread::Execute() {
  FUpdateStatus = usNoServer;
  std::string reply;
  if (FErrorMsg.empty()) {
    // The reply is limited to 64 KiB; a failed request leaves usNoServer with the HTTP error text.
    if (!http_->Get(FUrl + FVerName, reply, 64 * 1024)) {
      FErrorMsg = http_->ErrorMsg;
      reply.clear();
    }
  }
  if (!reply.empty()) {
    const std::string newest = FirstServerItem(reply);
    // Available only when the server's version is strictly higher over FLevel groups; an empty
    // first item counts as not available. FVersion then holds the newer version.
    if (!newest.empty() && VersionCompare(FVersion, newest, FLevel)) {
      FUpdateStatus = usAvail;
      FVersion = newest;
    } else {
      FUpdateStatus = usNotAvail;
    }
  }
  // Cancellation replaces whatever result was reached.
  if (FCancelled) FUpdateStatus = usCancel;
  // The owner decides when the result may be shown.
  if (FOnTermCheck) {
    for (;;) {
      // can_end is reset to true before each question; the wait below lasts up to 200 ms unless
      // Cancel wakes it earlier.
      bool can_end = true;
      FOnTermCheck(can_end);
      if (can_end || FCancelled) break;
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait_for(lock, std::chrono::milliseconds(kTermCheckStepMs), [this] { return FCancelled.load(); });
    }
  }
  // Runs on the worker thread; finished_ is set only after it returns.
  if (on_terminate_) on_terminate_(*this);
  finished_ = true;
}

bool TUpdateThread::GetDownloadInfo(std::string& AUrl, std::string& AName, const std::string& AltUrl) {
  AName.clear();
  AUrl.clear();
  // The .loc address comes from AltUrl or the version file's URL with the extension swapped.
  const std::string info_url = ReplaceUrlExt(AltUrl.empty() ? FUrl + FVerName : AltUrl, "loc");
  // Uses its own TExtHttp, separate from http_, with the thread's proxy and TLS settings; an HTTP
  // failure stores the error in FErrorMsg.
  TExtHttp http(StartsText("https:", info_url) ? ssl_ : THttpSSLParams());
  http.ReadTimeout = kCheckReadTimeoutMs;
  http.Proxy = proxy_;
  std::string text;
  if (!http.Get(info_url, text, 64 * 1024)) {
    FErrorMsg = http.ErrorMsg;
    return false;
  }
  // One item: the setup's name in the version file's folder; two: base and name.
  std::string clean;
  // Same cleaning as FirstServerItem: each CR becomes "|", so two lines and a "|"-joined text read
  // alike.
  for (char c : text) {
    if (c == '\r') clean += '|';
    else if (static_cast<unsigned char>(c) >= 32) clean += c;
  }
  std::string rest = clean;
  const std::string first = Trim(TakeItem(rest, '|'));
  const std::string second = Trim(TakeItem(rest, '|'));
  // With one item the name is appended to FUrl as it stands.
  std::string base = FUrl;
  if (second.empty()) {
    AName = first;
  } else {
    base = first;
    // A base without a trailing slash gets one, e.g. "dl/setups" and "sv.exe" give
    // "dl/setups/sv.exe".
    if (!base.empty() && base.back() != '/') base += '/';
    AName = second;
  }
  // A name is a file name, never a path.
  if (AName.find('/') != std::string::npos || AName == "." || AName == "..") AName.clear();
  if (AName.empty()) return false;
  AUrl = base + AName;
  return true;
}

// Any kind other than 1 means SHA-256; an open or read failure, thrown or returned, gives an empty
// text.
std::string FileDigest(const std::string& file_name, int kind) {
  try {
    TExtFileStream stream(file_name, fmOpenRead);
    std::string digest;
    if (!CalcStreamHash(kind == 1 ? hkMd5 : hkSha256, stream, kHashBlock, digest)) return std::string();
    return digest;
  } catch (const std::exception&) {
    return std::string();
  }
}

bool DownloadFile(const std::string& AURL, const std::string& AFilename,
                  const THttpProxyParams& AProxyPar, const THttpSSLParams& ASSLParams, int CheckHash,
                  std::string& ErrorMsg, const TExtHttp::TProgress& progress,
                  const std::function<bool()>& stopped) {
  ErrorMsg.clear();
  TExtHttp http(StartsText("https:", AURL) ? ASSLParams : THttpSSLParams());
  http.ReadTimeout = 60000;
  http.Proxy = AProxyPar;
  // Asked on every progress event: a stop sets Cancel on the running transfer, which is how a stop
  // ends GetToFile.
  http.OnProgress = [&http, &progress, &stopped](int64_t done, int64_t total) {
    if (stopped && stopped()) http.Cancel = true;
    if (progress) progress(done, total);
  };
  // The download goes beside the target and takes its name only once it
  // has passed the check: a file of that name (an earlier setup) stays
  // until then, and no unverified file ever carries the setup's name.
  const std::string part = AFilename + ".download";
  // Stores the message, removes the partial file and returns false; used for every failure once
  // the transfer has been attempted.
  const auto fail = [&part](std::string& message, const std::string& text) {
    message = text;
    ::unlink(part.c_str());
    return false;
  };
  if (!http.GetToFile(AURL, part))
    return fail(ErrorMsg, stopped && stopped() ? _("Terminated by user") : http.ErrorMsg);
  if (CheckHash > 0) {
    const bool md5 = CheckHash == 1;
    const std::string name = md5 ? "MD5" : "SHA256";
    std::string published;
    http.OnProgress = nullptr;  // the progress is that of the setup
    if (!http.Get(ReplaceUrlExt(AURL, md5 ? "md5" : "sha256"), published, 4096)) published.clear();
    // The digest may be followed by the file's name ("<hex>  setup.exe").
    published = Trim(published);
    // Keeps the first word only, e.g. "ab12  setup.exe" gives "ab12"; an empty or failed fetch
    // ends as "hash file not found".
    published = published.substr(0, published.find_first_of(" \t\r\n"));
    if (published.empty()) return fail(ErrorMsg, Format(_("%s hash file not found!"), {name}));
    // Compared without regard to case, so upper- or lower-case published digests match; an
    // unreadable download gives an empty digest and fails here.
    if (!SameText(FileDigest(part, CheckHash), published))
      return fail(ErrorMsg, Format(_("%s verification failed!"), {name}));
  }
  // An existing AFilename is replaced only here, after the check has passed.
  if (::rename(part.c_str(), AFilename.c_str()) != 0)
    return fail(ErrorMsg, Format(_("Error creating \"%s\""), {AFilename}));
  return true;
}

bool UpdateCheckDue(int UpdateDay, TDateTime LastUpdateCheck, TDateTime Today, int weekday) {
  // Whole days between the two dates: with the last check on a Monday and today the next Monday,
  // days is 7, so the check is due if Monday is UpdateDay and otherwise only from 8 days on.
  const double days = std::floor(Today) - std::floor(LastUpdateCheck);
  return (weekday == UpdateDay && days > 6) || days > 7;
}

}  // namespace sv
