// The web update check: whether the update server offers a newer version
// of the suite (TUpdateThread, in a worker thread), where its setup is
// (GetDownloadInfo), and the verified download (DownloadFile).
//
// The server folder holds "sv-setup-64.ver" (first line, or the text before
// the first "|": the newest version), "sv-setup-64.loc" (the setup's file
// name, or a base URL and the name, on two lines or joined by "|") and,
// beside the setup, the same name with ".md5" or ".sha256" holding its
// digest.
//
// The suite never starts a downloaded program on this system: a verified
// download is shown to the user with its place and what it is.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/date_time.h"
#include "net/ext_http.h"

namespace sv {

enum TUpdateStatus { usNotAvail, usAvail, usCancel, usNoServer };

inline constexpr const char* kUpdateVersionFile = "sv-setup-64.ver";

// True when Version1 is lower than Version2, both read as Count dotted
// integer groups (a group that is not a number counts as 0, missing groups
// as 0; each group weighs 100 times the next).
bool VersionCompare(const std::string& Version1, const std::string& Version2, int Count);

// The first item of a server text: every CR becomes "|", other control
// characters go, and the text up to the first "|" is returned, trimmed.
std::string FirstServerItem(const std::string& text);

class TUpdateThread {
 public:
  // May the check end now? (asked every 200 ms once the result is known).
  using TTermCheck = std::function<void(bool& can_end)>;
  // The end notification; runs on the check's own thread, after the result
  // is final (a window forwards it to its own thread).
  using TOnTerminate = std::function<void(TUpdateThread& thread)>;

  // Starts the check of AUrl + AVerName against Version at once.
  TUpdateThread(const std::string& AUrl, const std::string& AVerName, const std::string& Version,
                const THttpProxyParams& AProxyPar, const THttpSSLParams& ASSLParams, int ALevel,
                TTermCheck AOnTermCheck, TOnTerminate AOnTerminate, bool AShowFault);
  // Cancels and waits for the thread.
  ~TUpdateThread();
  TUpdateThread(const TUpdateThread&) = delete;
  TUpdateThread& operator=(const TUpdateThread&) = delete;

  // Marks the check cancelled and stops a running request.
  void Cancel();
  // Blocks until the check has ended (the end notification has returned).
  void WaitFor();
  bool Finished() const { return finished_.load(); }

  // The setup's URL and file name from the ".loc" file: that of AltUrl when
  // given, else of the version file. False (ErrorMsg set) when none is found.
  bool GetDownloadInfo(std::string& AUrl, std::string& AName, const std::string& AltUrl = std::string());

  TUpdateStatus UpdateStatus() const { return FUpdateStatus; }
  // The newest version when one is available, else the given one.
  const std::string& Version() const { return FVersion; }
  const std::string& ErrorMsg() const { return FErrorMsg; }
  bool ShowFault() const { return FShowFault; }

 private:
  void Execute();
  std::string FUrl, FVerName, FVersion, FErrorMsg;
  int FLevel;
  bool FShowFault;
  THttpProxyParams proxy_;
  THttpSSLParams ssl_;
  TUpdateStatus FUpdateStatus = usNoServer;
  std::atomic<bool> FCancelled{false};
  std::atomic<bool> finished_{false};
  TTermCheck FOnTermCheck;
  TOnTerminate on_terminate_;
  std::unique_ptr<TExtHttp> http_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

// Downloads AURL into AFilename with `progress`; with CheckHash 1 (MD5) or
// 2 (SHA-256) the digest published beside it ("<url>.md5" / ".sha256" in
// place of the extension) must match. The transfer goes into a file beside
// AFilename that takes its name only after the check: a failed, refused or
// stopped download (`stopped` asked at every step, from the transferring
// thread) leaves nothing behind and an existing AFilename as it was.
// False with ErrorMsg set.
bool DownloadFile(const std::string& AURL, const std::string& AFilename,
                  const THttpProxyParams& AProxyPar, const THttpSSLParams& ASSLParams, int CheckHash,
                  std::string& ErrorMsg, const TExtHttp::TProgress& progress = nullptr,
                  const std::function<bool()>& stopped = nullptr);

// The hexadecimal MD5 (kind 1) or SHA-256 (kind 2) of a file; empty when
// it cannot be read.
std::string FileDigest(const std::string& file_name, int kind);

// Whether the weekly automatic check is due on `today` (weekday 1 Monday ..
// 7 Sunday of today in `weekday`): on the chosen UpdateDay when more than 6
// days have passed since the last check, or on any day after more than 7.
bool UpdateCheckDue(int UpdateDay, TDateTime LastUpdateCheck, TDateTime Today, int weekday);

}  // namespace sv
