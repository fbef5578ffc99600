// TExtFtp: remote names, listings, sizes and times, deleting and renaming
// files, and the two transfers with their reconnect-and-retry loops.
#include <chrono>
#include <cmath>
#include <thread>

#include "foundation/file_data.h"
#include "foundation/file_stream.h"
#include "foundation/long_path.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/wildcards.h"
#include "net/ext_ftp.h"
#include "net/ftp_fault.h"
#include "platform/file_system.h"

namespace sv {

namespace {

// Pause between a failed attempt and the reconnect that precedes the next one, shared by
// RunRetried and RunTransfer.
constexpr int kRetryPauseMs = 200;
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// ---------------------------------------------------------------- names

std::string TExtFtp::ModifyName(const std::string& FName) const {
  // Escaping comes first and the case change second; RetrieveName undoes only the escaping, so the
  // case set by CaseMode is never restored.
  return ChangeCase(ReplaceChars.empty() ? FName : EscapeChars(FName, ReplaceChars), CaseMode);
}

std::string TExtFtp::RetrieveName(const std::string& FName) const {
  return ReplaceChars.empty() ? FName : UnescapeChars(FName);
}

// Quotes are added only when UseQuotes is set and the path holds a space, and inner quotes are
// doubled: a b"c becomes "a b""c".
std::string TExtFtp::MakeQuotedPath(const std::string& s) const {
  if (!UseQuotes || s.find(' ') == std::string::npos) return s;
  return "\"" + ReplaceStr(s, "\"", "\"\"") + "\"";
}

std::string TExtFtp::LookupName(const std::string& FName) const {
  // The lists hold listed names passed through RetrieveName; a name the
  // caller gives must go the same way to be found again.
  return RetrieveName(ModifyName(FName));
}

// ---------------------------------------------------------------- retry loop

bool TExtFtp::RunRetried(const std::function<void()>& op, bool retry_timeouts, bool update_list,
                         const std::function<bool()>& done) {
  // The loop runs op once, plus once after each successful reconnect, up to kMaxReconnects
  // reconnects in all.
  for (int reconnects = 0;; ++reconnects) {
    try {
      op();
      return true;
    } catch (const EFtpFault& e) {
      // A lost connection gets a fixed message; every other fault is recorded by TakeFault.
      if (e.Kind() == TFtpFault::NotConnected) SetIndyError(_("FTP connection lost!"));
      else TakeFault(e);
      // Only connection faults are retried, and read timeouts only when retry_timeouts is set; a
      // refusal by the server returns false at once.
      const bool retry = e.Kind() == TFtpFault::Socket || e.Kind() == TFtpFault::Closed ||
                         e.Kind() == TFtpFault::NotConnected ||
                         (retry_timeouts && e.Kind() == TFtpFault::ReadTimeout);
      if (!retry || reconnects >= kMaxReconnects) return false;
      LogReconnect();
      Pause(kRetryPauseMs);
      // The reconnect returns to fCurrentDir and passes update_list on, so callers that need FList
      // can have it reread.
      if (!ReConnect(fCurrentDir, false, update_list)) return false;
      // done tells whether op already took effect before the connection dropped; if it did, op is
      // not sent again and the call counts as a success.
      if (done && done()) return true;
    } catch (const std::exception&) {
      // Any other exception ends the call without a retry.
      SetIndyError(_("Unknown/unspecified error"));
      return false;
    }
  }
}

// ---------------------------------------------------------------- listings

bool TExtFtp::ReadListing() {
  // The cached listing is used until some operation clears fValidDirectoryListing.
  if (fValidDirectoryListing) return true;
  if (!EnsurePosition()) return false;
  // Timeouts are retried here, and update_list is false because this call is itself what reads the
  // listing.
  const bool ok = RunRetried([this] { List(); }, true, false, nullptr);
  if (ok) fValidDirectoryListing = true;
  return ok;
}

// Folders are skipped; each entry is keyed by its retrieved name, while the info keeps the raw
// listed name.
bool TExtFtp::GetFileList(TFileList& List) {
  if (!ReadListing()) return false;
  List.Clear();
  for (const TFtpListItem& item : listing_) {
    if (item.IsFolder()) continue;
    const std::string name = RetrieveName(item.Name);
    List.Add(name, TFtpFileInfo{item.Name, item.Size, item.ModifiedDate, item.ModifiedDateGMT});
  }
  return true;
}

// Reads listing_ as it stands, without ReadListing, so the result is only as fresh as the last
// listing.
std::vector<std::string> TExtFtp::ListedFolders() const {
  std::vector<std::string> out;
  for (const TFtpListItem& item : listing_)
    if (item.Type == TFtpItemType::Dir && item.Name != "." && item.Name != "..")
      out.push_back(RetrieveName(item.Name));
  return out;
}

bool TExtFtp::GetDirList(TDirectoryList& DirList) {
  if (!ReadListing()) return false;
  DirList.Clear();
  for (const TFtpListItem& item : listing_) {
    if (item.Type != TFtpItemType::Dir || item.Name == "." || item.Name == "..") continue;
    DirList.Add(RetrieveName(item.Name),
                TFtpFileInfo{item.Name, item.Size, item.ModifiedDate, item.ModifiedDateGMT});
  }
  return true;
}

bool TExtFtp::FtpFileExists(const std::string& FName) {
  // FList is searched only after GetFileList() has succeeded; a failed listing reads as "does not
  // exist".
  return GetFileList() && FList.IndexOf(LookupName(FName)) >= 0;
}

bool TExtFtp::FtpDirExists(const std::string& DName) {
  TDirectoryList dirs;
  return GetDirList(dirs) && dirs.IndexOf(LookupName(DName)) >= 0;
}

// ---------------------------------------------------------------- sizes and times

int64_t TExtFtp::GetSize(const TFileList& List, const std::string& FName) const {
  // An unknown name gives 0, so a missing file and an empty one look the same.
  const int i = List.IndexOf(LookupName(FName));
  return i < 0 ? 0 : List.Objects(i).FSize;
}

bool TExtFtp::CheckSize(const std::string& FName, int64_t ASize) const {
  // True when the remote size differs from ASize.
  return GetSize(FName) != ASize;
}

// Times count as UTC when the server offers MFMT, lists an MDTM feature line with a time zone in
// either form, or greets with one of two known prefixes.
bool TExtFtp::ServerTimesAreUtc() const {
  const auto listed = [this](const std::string& line) {
    for (const std::string& c : capabilities_)
      if (SameText(c, line)) return true;
    return false;
  };
  return IsExtSupported("MFMT") || listed("MDTM YYYYMMDDHHMMSS[+-TZ];filename") ||
         listed("MDTM YYYYMMDDHHMMSS[+-TZ] filename") || StartsText("Serv-U ", greeting_) ||
         StartsText("BPFTP Server ", greeting_);
}

TDateTime TExtFtp::GetModTime(const std::string& AFileName, bool AsGMT) {
  if (!EnsurePosition()) return 0;
  try {
    const TFtpReply& r = SendCmd("MDTM " + AFileName);
    // 213 is MDTM's success reply; any other code, or a time that cannot be parsed, yields 0,
    // which callers take as "unknown".
    if (r.Code != 213) return 0;
    TDateTime value;
    if (!ParseFtpTime(Trim(r.FirstLine()), value)) return 0;
    if (AsGMT) return value;
    // Servers that take and give UTC; the others give their local time,
    // which is taken as ours.
    if (ServerTimesAreUtc()) return UtcToLocal(value);
    return value;
  } catch (const EFtpFault& e) {
    TakeFault(e);
    return 0;
  }
}

TDateTime TExtFtp::GetTimeStamp(const TFileList& List, const std::string& FName, bool AsGMT) {
  const int i = List.IndexOf(LookupName(FName));
  if (i < 0) return 0;
  const TFtpFileInfo& info = List.Objects(i);
  const TDateTime t = AsGMT ? info.FModifiedDateGMT : info.FModifiedDate;
  // The listed time is trusted only when MLSD is in use and the time is not below 1; otherwise the
  // server is asked with MDTM under the escaped, quoted name.
  if (capabilities_.empty() || !CanUseMLSD() || t < 1)
    return GetModTime(MakeQuotedPath(ModifyName(FName)), AsGMT);
  return t;
}

int TExtFtp::CheckTimeStamp(const std::string& FName, TDateTime tm, int Delta, TDateTime& fdt,
                            bool AsGMT) {
  fdt = GetTimeStamp(FName, AsGMT);
  // Return codes: 0 for an unknown remote time, 1 when the remote time is older than tm by more
  // than Delta seconds, 3 when it is newer by more, and 2 when it is within Delta. With Delta 2
  // and a remote time 3 s later, diff is 3000 > 2000, giving 3.
  if (fdt <= 1) return 0;
  // Whole milliseconds, so a time exactly Delta seconds away is "same".
  const int64_t diff = std::llround((fdt - tm) * 86400000.0);
  const int64_t tolerance = static_cast<int64_t>(Delta) * 1000;
  if (diff < -tolerance) return 1;
  if (diff > tolerance) return 3;
  return 2;
}

int TExtFtp::CheckTimeStamp(const std::string& FName, TDateTime tm, int Delta, bool AsGMT) {
  TDateTime fdt;
  return CheckTimeStamp(FName, tm, Delta, fdt, AsGMT);
}

// The local (not GMT) time is converted; an unknown time of 0 is converted as well.
FILETIME TExtFtp::GetLocalFileTime(const TFileList& List, const std::string& FName) {
  return DateTimeToFileTime(GetTimeStamp(List, FName, false));
}

bool TExtFtp::SetTimeStamp(const std::string& FName, TDateTime ATime, bool UseGMT) {
  if (!EnsurePosition()) return false;
  try {
    const std::string name = MakeQuotedPath(ModifyName(FName));
    TDateTime value;
    // With UseGMT and MLSD the time goes out unchanged. Otherwise TimeOffset, in minutes, is added
    // as days (60 adds 1/24 day, one hour), and the result is converted to UTC for servers that
    // keep UTC.
    if (UseGMT && !capabilities_.empty() && CanUseMLSD()) {
      value = ATime;
    } else {
      const TDateTime local = ATime + TimeOffset / 1440.0;
      value = ServerTimesAreUtc() ? LocalToUtc(local) : local;
    }
    // MFMT is preferred and MDTM with a time argument is the fallback; any of the four listed
    // codes counts as success.
    const std::string verb = IsExtSupported("MFMT") ? "MFMT " : "MDTM ";
    SendCmd(verb + FormatFtpTime(value) + " " + name, {200, 213, 250, 253});
    // The listing holds the old time, so it is marked stale.
    fValidDirectoryListing = false;
    return true;
  } catch (const EFtpFault& e) {
    TakeFault(e);
    return false;
  }
}

bool TExtFtp::SetTimeStampFromFile(const std::string& ASourceFile, const std::string& FName,
                                   bool CheckTime) {
  TFileData data;
  TDateTime t = 0;
  // If the source's data cannot be read, t stays 0 and 0 is what gets sent.
  if (GetFileData(MakeXlPath(ASourceFile), data))
    t = FileTimeToLocalDateTime(data.TimeStamps.LastWriteTime);
  // With CheckTime, a time more than a day ahead of now is replaced by now.
  if (CheckTime && t > Now() + 1) t = Now();
  return SetTimeStamp(FName, t, false);
}

// ---------------------------------------------------------------- files

bool TExtFtp::DeleteFile(const std::string& FName, bool InitListing) {
  if (InitListing) fValidDirectoryListing = false;
  const std::string command = "DELE " + MakeQuotedPath(ModifyName(FName));
  if (!EnsurePosition()) return false;
  // update_list is true, so a reconnect rereads the listing. With no done check, a DELE that
  // completed before a drop is sent again.
  return RunRetried([&] { SendCmd(command, {250, 200}); }, false, true, nullptr);
}

int TExtFtp::DeleteExistingFile(const std::string& FName) {
  // Returns 0 when the name is not in FList as it stands (nothing is reread), 1 when deleted and
  // -1 when DELE failed.
  if (FList.IndexOf(LookupName(FName)) < 0) return 0;
  return DeleteFile(FName, true) ? 1 : -1;
}

int TExtFtp::DeleteMatchingFiles(const std::string& AMask) {
  std::vector<std::string> names;
  // Matching names are gathered first and deleted afterwards. The count returned is the number of
  // matches, whatever each DeleteFile returned.
  for (int i = 0; i < FList.Count(); ++i)
    if (MatchesMask(FList.Names(i), AMask)) names.push_back(FList.Names(i));
  for (const std::string& n : names) DeleteFile(n, true);
  return static_cast<int>(names.size());
}

int TExtFtp::DeleteSubDirFile(const std::string& ADir, const std::string& FName) {
  // No reconnect inside: after one the client would be back in CurrentDir,
  // and the DELE would hit a file of that name there.
  if (!EnsurePosition()) return 0;
  try {
    // If ADir cannot be entered, 0 is returned and the position is unchanged.
    FtpChangeDir(ADir);
  } catch (const EFtpFault&) {
    return 0;
  }
  // Result codes: 0 for a failure, 1 for deleted, 2 when ADir lists no file of that name.
  int result = 0;
  try {
    fValidDirectoryListing = false;
    // listing_ now describes ADir, not the parent; it is marked stale below so that the parent's
    // listing gets reread.
    List();
    bool listed = false;
    const std::string wanted = LookupName(FName);
    for (const TFtpListItem& item : listing_)
      if (!item.IsFolder() && RetrieveName(item.Name) == wanted) listed = true;
    if (!listed) {
      result = 2;
    } else {
      SendCmd("DELE " + MakeQuotedPath(ModifyName(FName)), {250, 200});
      result = 1;
    }
  } catch (const EFtpFault&) {
  }
  fValidDirectoryListing = false;
  // Back to the parent also after a failure: callers expect to be there.
  // When CDUP is refused, CurrentDir (the parent) is entered by its name.
  if (!ChangeOneDirUp()) {
    position_lost_ = true;
    EnsurePosition();
  }
  return result;
}

bool TExtFtp::RenameFile(const std::string& OldName, const std::string& NewName, bool InitListing) {
  if (InitListing) fValidDirectoryListing = false;
  // The names are built before EnsurePosition, and each retry reuses them.
  const std::string from = MakeQuotedPath(ModifyName(OldName));
  const std::string to = MakeQuotedPath(ModifyName(NewName));
  if (!EnsurePosition()) return false;
  // After a reconnect the reread FList is checked for the new name, so a rename that already went
  // through is not sent again.
  return RunRetried(
      [&] {
        // Anything but 350 raises a protocol fault, which RunRetried does not retry.
        SendCmd("RNFR " + from, {350});
        SendCmd("RNTO " + to, {250, 200});
        fValidDirectoryListing = false;
      },
      false, true, [&] { return FList.IndexOf(LookupName(NewName)) >= 0; });
}

// ---------------------------------------------------------------- transfers

int TExtFtp::RunTransfer(const std::function<int()>& attempt, int failure_code) {
  // A failed first connection gives feConnect without any attempt.
  if (!ReConnect(fCurrentDir, true, true)) return feConnect;
  fAborted = false;
  // TFtpTransfer reads keepalive_active_ to decide whether NOOPs are sent during the transfer and
  // while waiting for its reply.
  keepalive_active_ = fUseKeepAlive;
  int result = 0;
  for (int reconnects = 0;; ++reconnects) {
    bool retry = false;
    try {
      result = attempt();
      // A final refusal of an upload (no exception) is worth a new attempt.
      retry = result != 0;
    } catch (const EFtpFault& e) {
      TakeFault(e);
      switch (e.Kind()) {
        case TFtpFault::ReadTimeout:
          result = feTimeout;
          retry = true;
          break;
        case TFtpFault::Socket:
        case TFtpFault::Closed:
        case TFtpFault::NotConnected:
          result = feClosed;
          retry = true;
          break;
        case TFtpFault::Protocol:
          // On an upload, a 425 in the fault or in the last reply marks a data-connection failure;
          // other protocol faults give failure_code and are not retried.
          result = failure_code == feWrite && (e.ReplyCode() == 425 || last_reply_.Code == 425)
                       ? feDataConnection
                       : failure_code;
          break;
        default:
          result = failure_code;
          break;
      }
    } catch (const std::exception& e) {
      SetIndyError(e.what());
      result = failure_code;
    }
    // Only the first attempt of a download sends keep-alives.
    if (failure_code == feRead) keepalive_active_ = false;
    // The loop stops on success, a fault that is not retried, an abort, or after kMaxReconnects
    // reconnects, keeping the last result.
    if (result == 0 || !retry || fAborted || reconnects >= kMaxReconnects) break;
    LogReconnect();
    Pause(kRetryPauseMs);
    if (!ReConnect(fCurrentDir, false, true)) {
      result = feConnect;
      break;
    }
  }
  keepalive_active_ = false;
  // Even a successful transfer ends with a reconnect to fCurrentDir; if that fails, the result
  // becomes feClosed.
  if (result == 0 && !ReConnect(fCurrentDir, true, true)) result = feClosed;
  return result;
}

int TExtFtp::Flush(TStream& ASource, const std::string& ADestFile, bool AAppend) {
  int64_t start = 0;
  try {
    // An append resumes from the stream's current position, and a plain store starts from 0; each
    // attempt seeks back to start.
    start = AAppend ? ASource.GetPosition() : 0;
  } catch (const std::exception& e) {
    SetIndyError(e.what());
    return feWrite;
  }
  const std::string command = (AAppend ? "APPE " : "STOR ") + MakeQuotedPath(ModifyName(ADestFile));
  const int result = RunTransfer(
      [&] {
        ASource.Seek(start, soBeginning);
        TransferOut(command, ASource);
        // Replies below 400 mean success; a refusal returns feWrite, which RunTransfer retries.
        if (last_reply_.Code < 400) return 0;
        SetIndyError(std::to_string(last_reply_.Code) + " " + last_reply_.Text());
        return feWrite;
      },
      feWrite);
  fValidDirectoryListing = false;
  return result;
}

int TExtFtp::Fill(const std::string& ASourceFile, TStream& ADest) {
  int64_t start = 0;
  try {
    // Each download attempt cuts the stream back to this position and writes from there.
    start = ADest.GetPosition();
  } catch (const std::exception& e) {
    SetIndyError(e.what());
    return feRead;
  }
  const std::string command = "RETR " + MakeQuotedPath(ModifyName(ASourceFile));
  int result = RunTransfer(
      [&] {
        // What a failed attempt wrote is cut off: no partial copy in front.
        if (ADest.GetSize() > start) ADest.SetSize(start);
        ADest.Seek(start, soBeginning);
        TransferIn(command, ADest, true);
        return 0;
      },
      feRead);
  if (result == 0) {
    try {
      // After success the stream is rewound to 0, not to start.
      ADest.Seek(0, soBeginning);
    } catch (const std::exception& e) {
      SetIndyError(e.what());
      result = feRead;
    }
  }
  return result;
}

int TExtFtp::CopyFile(const std::string& ASourceFile, const std::string& ADestFile) {
  std::unique_ptr<TExtFileStream> source;
  try {
    // The source is opened first, so an open failure returns 258 even when ADestFile is empty,
    // which returns 257.
    source = std::make_unique<TExtFileStream>(MakeXlPath(ASourceFile), fmOpenRead | fmShareDenyNone);
  } catch (const std::exception& e) {
    SetIndyError(e.what());
    return 258;
  }
  if (ADestFile.empty()) return 257;
  return Flush(*source, ADestFile, false);
}

}  // namespace sv
