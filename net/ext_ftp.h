// TExtFtp: the suite's FTP and FTPS client, used by backup, verify, restore
// and clean-up runs, the task editor and the FTP copy threads. One client is
// one control connection; it belongs to the run that creates it and is used
// by one thread at a time (an FTP copy thread borrows it while the run
// waits; only AbortTransfer may be called from another thread).
//
// It speaks the protocol itself over TNetSocket: explicit TLS (AUTH TLS,
// required or when available) and implicit TLS, PBSZ/PROT, TLS session
// reuse on the data channels, passive (EPSV/PASV) and active (EPRT/PORT)
// data channels, the FTP proxy logons, FEAT, MLSD with a LIST fallback,
// MDTM/MFMT, NOOP keep-alives during long transfers and a protocol log.
//
// Errors: no operation raises. Boolean operations return false, transfers
// return an FTP error code (280 to 285, below), and the reason of the first
// failure of an operation is kept as the stored error (IndyError), which the
// run reads once for its log line. Every operation that meets a broken
// connection logs "Trying to reconnect", reconnects into the folder it was
// in and tries again (at most kMaxReconnects times).
//
// Folders: every operation on "the current folder" (listings, transfers,
// deletes, renames, times, walks) first makes sure the server is in
// CurrentDir; when an earlier step left it elsewhere (a reconnect into the
// home folder, a refused CDUP, a walk cut short) it enters CurrentDir again
// or, when that fails, does nothing and fails. So a failed change of folder
// never leads to a write or delete in another folder. Names holding a line
// break or NUL are refused (they would end the command early).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_progress.h"
#include "foundation/date_time.h"
#include "foundation/stream.h"
#include "foundation/string_utils.h"
#include "net/cert_info.h"
#include "net/ftp_file_list.h"
#include "net/ftp_listing.h"
#include "net/ftp_reply.h"
#include "net/net_socket.h"
#include "net/protocol_log.h"
#include "net/tls_context.h"

namespace sv {

struct TFtpParams;
class EFtpFault;
class TFtpTransfer;

// The FTP error reasons (severity 1 in bits 8-11); the copy threads add
// their operation bits.
inline constexpr int feRead = 280;           // "Could not read from FTP"
inline constexpr int feWrite = 281;          // "Could not write to FTP"
inline constexpr int feConnect = 282;        // "Could not connect to FTP server"
inline constexpr int feClosed = 283;         // "FTP connection was closed by server"
inline constexpr int feDataConnection = 284; // "Could not open FTP data connection"
inline constexpr int feTimeout = 285;        // "Timeout error on copying file via FTP"

enum TFtpEncoding { feASCII, fe8Bit, feUtf8 };

// How the base connection uses TLS.
enum TFtpTlsUse { tuNoTls, tuExplicit, tuRequireExplicit, tuImplicit };
enum TFtpDataProtection { dpClear, dpPrivate };

// The FTP proxy logons, by the ordinal the task files store.
enum TFtpProxyType {
  fpcmNone,                // no proxy
  fpcmUserSite,            // USER user@host
  fpcmSite,                // proxy logon, SITE host, then USER and PASS
  fpcmOpen,                // proxy logon, OPEN host, then USER and PASS
  fpcmUserPass,            // USER user@proxyuser@host, PASS pass@proxypass
  fpcmTransparent,         // proxy logon, then USER and PASS of the host
  fpcmUserHostFireWallID,  // USER user@host proxyuser, PASS, ACCT proxypass
};

struct TFtpProxySettings {
  TFtpProxyType ProxyType = fpcmNone;
  std::string Host;
  uint16_t Port = 0;
  std::string UserName;
  std::string Password;
};

// Progress of a data transfer: true for bytes sent, false for bytes
// received; the count of the current transfer so far.
using TFtpWorkEvent = std::function<void(bool writing, int64_t count)>;

class TExtFtp {
 public:
  // Path is the folder of the client certificate files (with a trailing
  // "/"); Root, Cert and Key are their names, Pwd the key's password. TLS is
  // usable when the names are given and a TLS context can be created; the
  // files are presented to the server when all three exist.
  TExtFtp(const std::string& Path, const std::string& Root, const std::string& Cert,
          const std::string& Key, const std::string& Pwd);
  // Without certificate names: TLS is never usable.
  TExtFtp();
  ~TExtFtp();
  TExtFtp(const TExtFtp&) = delete;
  TExtFtp& operator=(const TExtFtp&) = delete;

  // ---- settings of the connection ---------------------------------------
  std::string Host;
  uint16_t Port = 21;
  std::string Username;
  bool Passive = true;
  bool UseHOSTCommand = true;   // send HOST before the logon
  bool UseMLSD = true;          // MLSD listings when the server offers them
  int ConnectTimeout = 60000;   // ms
  int ReadTimeout = 60000;      // ms, replies and data
  int ListenTimeout = 60000;    // ms, active data connections
  int TransferTimeout = 0;      // ms, data; 0: ReadTimeout
  int KeepAliveIdle = 30000;    // ms of a transfer before the first NOOP
  int KeepAliveInterval = 10000;  // ms between NOOPs
  TFtpProxySettings ProxySettings;
  TFtpWorkEvent OnWork;
  TGetPassword OnSSLPassword;
  TConfirmPeerCert OnConfirmCert;

  void SetPassword(const std::string& password);
  void SetParams(const TFtpParams& FtpPar);

  TTextChange CaseMode = tcNone;
  bool UseQuotes = false;
  bool UseOpts = false;
  bool ForceUtf8 = false;
  bool UseExts = false;
  std::string ReplaceChars;
  std::string PeerFingerprint;
  int VerifyPeerMode = 0;  // 0 none, 1 ask OnConfirmCert, 2 compare PeerFingerprint
  int TimeOffset = 0;      // minutes added to times set on the server

  bool UseIPv6() const { return fUseIPv6; }
  void SetUseIPv6(bool value) { fUseIPv6 = value; }
  void SetUseKeepAlive(bool value) { fUseKeepAlive = value; }
  bool CanUseTls() const { return fTLS; }
  // 0 none; 1 explicit when available; 2 explicit required; 3 implicit.
  void SetSecureTransfer(int value);
  TFtpTlsUse TlsUse() const { return tls_use_; }
  TFtpDataProtection DataProtection() const { return data_protection_; }
  const std::string& TempDir() const { return fTmpDir; }
  void SetTempDir(const std::string& dir);
  const std::string& Logname() const { return log_.FileName(); }
  void SetLogname(const std::string& name) { log_.SetFileName(name); }
  void SetWriteLogFile(bool value);

  // ---- state ---------------------------------------------------------------
  TFileList& FileList() { return FList; }
  const std::string& RemoteDir() const { return fDir; }
  const std::string& CurrentDir() const { return fCurrentDir; }
  const std::string& ChangeDirResponse() const { return FChangeDirResponse; }
  const std::string& Fingerprint() const { return fFingerPrint; }
  const TCerticateInfo& CertInfo() const { return fCertInfo; }
  bool ValidDirectoryListing() const { return fValidDirectoryListing; }
  void SetValidDirectoryListing(bool value) { fValidDirectoryListing = value; }
  // "ftps" or "ftp" (by CanUseTls), "://", host or "[host]", ":", port.
  std::string ServerName() const;
  // FEAT features, comma separated.
  std::string CapabilitiesString() const;
  const std::vector<std::string>& Capabilities() const { return capabilities_; }
  const std::string& Greeting() const { return greeting_; }
  int LastResponseCode() const { return last_reply_.Code; }
  // Code, blank, first line; plus " (stored error)" when one is kept.
  std::string LastResponseString() const;
  // The data channels resumed the control channel's TLS session.
  bool DataSessionReused() const { return data_session_reused_; }

  // The stored error. Reading returns "Reported error: " + text, or "Last
  // FTP response: " + LastResponseString when none is kept, and clears it.
  std::string IndyError();
  // Keeps `text` (trimmed, line breaks removed) unless one is kept already.
  void SetIndyError(const std::string& text);

  // ---- encoding --------------------------------------------------------------
  TFtpEncoding Encoding() const { return fEncoding; }
  void SetEncoding(TFtpEncoding value);
  void ForceEncoding(TFtpEncoding value, bool use_opts);

  // ---- connection -------------------------------------------------------------
  // Connects and logs in with at most NRepeat attempts (at least one),
  // 200 ms apart; with Verify the server certificate is judged by
  // VerifyPeerMode before the logon. Then sets the encoding and reads the
  // home folder, which becomes RemoteDir and CurrentDir. False with the
  // stored error when it fails.
  bool DoConnect(int NRepeat, bool Verify);
  // Check and connected: true at once. Otherwise a new connection (three
  // attempts) into Dir; false when either fails. With UpdateList the file
  // list is refreshed there.
  bool ReConnect(const std::string& Dir, bool Check, bool UpdateList);
  bool Connected();
  // Sends QUIT when possible and closes the connection.
  void Disconnect();
  // Stops the transfer retry loops after the current attempt.
  void AbortTransfer() { fAborted = true; }

  // ---- names (remote files, listings and transfers) -----------------------
  std::string ModifyName(const std::string& FName) const;
  std::string RetrieveName(const std::string& FName) const;
  std::string MakeQuotedPath(const std::string& s) const;

  bool GetFileList(TFileList& List);
  bool GetFileList() { return GetFileList(FList); }
  bool GetDirList(TDirectoryList& DirList);
  bool FtpFileExists(const std::string& FName);
  bool FtpDirExists(const std::string& DName);

  int64_t GetSize(const TFileList& List, const std::string& FName) const;
  int64_t GetSize(const std::string& FName) const { return GetSize(FList, FName); }
  bool CheckSize(const std::string& FName, int64_t ASize) const;
  TDateTime GetModTime(const std::string& AFileName, bool AsGMT);
  TDateTime GetTimeStamp(const TFileList& List, const std::string& FName, bool AsGMT);
  TDateTime GetTimeStamp(const std::string& FName, bool AsGMT) {
    return GetTimeStamp(FList, FName, AsGMT);
  }
  int CheckTimeStamp(const std::string& FName, TDateTime tm, int Delta, TDateTime& fdt, bool AsGMT);
  int CheckTimeStamp(const std::string& FName, TDateTime tm, int Delta, bool AsGMT);
  FILETIME GetLocalFileTime(const TFileList& List, const std::string& FName);
  FILETIME GetLocalFileTime(const std::string& FName) { return GetLocalFileTime(FList, FName); }
  bool SetTimeStamp(const std::string& FName, TDateTime ATime, bool UseGMT);
  bool SetTimeStampFromFile(const std::string& ASourceFile, const std::string& FName, bool CheckTime);

  bool DeleteFile(const std::string& FName, bool InitListing);
  int DeleteExistingFile(const std::string& FName);
  int DeleteMatchingFiles(const std::string& AMask);
  int DeleteSubDirFile(const std::string& ADir, const std::string& FName);
  bool RenameFile(const std::string& OldName, const std::string& NewName, bool InitListing);

  // Uploads the stream into ADestFile of the current folder (STOR from the
  // start; APPE from the current position with AAppend). 0 or an FTP code.
  int Flush(TStream& ASource, const std::string& ADestFile, bool AAppend);
  // Downloads ASourceFile into ADest from ADest's position (a failed
  // attempt's bytes are cut off before the next); ADest ends at position 0.
  int Fill(const std::string& ASourceFile, TStream& ADest);
  // Uploads a local file: 258 when it cannot be opened, 257 without a name.
  int CopyFile(const std::string& ASourceFile, const std::string& ADestFile);

  // ---- folders ---------------------------------------------------------------
  bool ReadCurrentDir(std::string& Dir);
  std::string GetCurrentDir();
  // CWD without recovery; raises EFtpFault (used inside the client).
  void FtpChangeDir(const std::string& DName);
  bool ChangeOneDirUp();
  bool ChangeToDir(const std::string& DName);
  int ChangeToNewDir(const std::string& DName);
  bool ForceDir(const std::string& DName);
  bool ForceDirUp();
  bool SetRemoteDir(const std::string& Dir);
  bool DeleteDir(const std::string& DName);
  bool DeleteEmptyDirs(const std::string& DName, bool DelRoot, int& DCount,
                       const TStatusEvent& WasCanceled);
  bool DeleteTree(const std::string& DName, bool DelRoot, int& FCount);
  int DirFiles(const std::string& DName);
  int LevelsEntered() const { return DCount; }

  // Reconnects one operation makes at most before it gives up (a server
  // that drops every attempt must not hold an unattended run for ever).
  static constexpr int kMaxReconnects = 5;

  // ---- commands (the base client) ------------------------------------------------
  // Sends one command and reads its reply; raises EFtpFault on a lost
  // connection, never for a refusal. The reply is also LastResponse.
  const TFtpReply& SendCmd(const std::string& command);
  // Raises EFtpFault (Protocol) unless the reply code is one of `ok`.
  const TFtpReply& SendCmd(const std::string& command, std::initializer_list<int> ok);
  // The server announces the feature (FEAT line, first word, any case).
  bool IsExtSupported(const std::string& feature) const;
  bool CanUseMLSD() const;
  // The last detailed listing of the current folder.
  const std::vector<TFtpListItem>& DirectoryListing() const { return listing_; }

 private:
  friend class TFtpTransfer;
  void Init();
  // DoConnect without taking the home folder for CurrentDir: the
  // reconnects go back into the folder they were in.
  bool Connect(int NRepeat, bool Verify);
  void LogReconnect();
  void Login();
  void LoginUser(const std::string& user, const std::string& password, bool accept_230);
  void StartControlTls();
  void JudgeCertificate();
  void AfterLogin();
  std::string ReadLine(int timeout_ms);
  TFtpReply ReadReply(int timeout_ms);
  void SendLine(const std::string& command);
  void DrainPending();
  void CloseControl();
  std::string Encode(const std::string& text) const;
  std::string Decode(const std::string& bytes) const;
  int DataTimeout() const { return TransferTimeout > 0 ? TransferTimeout : ReadTimeout; }
  // The detailed listing of the current folder into listing_ (MLSD or LIST).
  void List();
  // Runs one data command; raises EFtpFault.
  void TransferOut(const std::string& command, TStream& source);
  void TransferIn(const std::string& command, TStream& dest, bool progress);
  // Opens the data channel for `command`, calls `step` until it answers
  // false (one buffer each), and returns the final reply.
  using TDataStep = std::function<bool(TFtpTransfer&, std::vector<uint8_t>&, int64_t&)>;
  TFtpReply RunDataCommand(const std::string& command, const TDataStep& step);
  bool ReadListing();
  void TakeFault(const EFtpFault& e);
  // The reconnect-and-retry loop: runs `op` until it succeeds, a failure is
  // not a lost connection (or a read time-out with retry_timeouts), the
  // reconnect fails or kMaxReconnects reconnects were made. `done` (may be
  // empty) is asked after each reconnect whether the work is done already.
  bool RunRetried(const std::function<void()>& op, bool retry_timeouts, bool update_list,
                  const std::function<bool()>& done);
  // The loop of the two transfers: reconnects into CurrentDir first, runs
  // `attempt` (0 or an FTP code) until it succeeds, fails for good or the
  // transfer is aborted; failure_code (feWrite or feRead) stands for a
  // refusal. Checks the connection once more after a success.
  int RunTransfer(const std::function<int()>& attempt, int failure_code);
  // When an earlier step left the server in another folder than
  // CurrentDir (position_lost_), enters CurrentDir again: by CWD, or by a
  // new connection when the old one is gone. False when that fails; the
  // caller then does nothing in "the current folder".
  bool EnsurePosition();
  // Enters the sub-folder DName of a walk. A refusal leaves the server
  // where it was; a lost connection marks the position lost.
  bool EnterForWalk(const std::string& DName);
  // The recursive steps of the walks; they never reconnect.
  bool WalkDeleteEmpty(const std::string& DName, bool DelRoot, int& DCount,
                       const TStatusEvent& WasCanceled);
  bool WalkDeleteTree(const std::string& DName, bool DelRoot, int& FCount);
  int WalkDirFiles(const std::string& DName);
  // The name as the lists hold it: RetrieveName of ModifyName.
  std::string LookupName(const std::string& FName) const;
  bool ServerTimesAreUtc() const;
  // Folder names of the current folder's last listing (RetrieveName).
  std::vector<std::string> ListedFolders() const;
  bool ReconnectAndChangeDir(const std::string& DName);
  void SetChangeDirResponse();
  TDateTime LocalOffsetTime(TDateTime utc_value) const;
  void ResetLoginState();

  TFileList FList;
  bool fTLS = false;
  bool fUseIPv6 = false;
  bool fUTF8 = false;
  bool fUseKeepAlive = false;
  bool keepalive_active_ = false;
  // The server's folder may differ from fCurrentDir (a fresh connection in
  // the home folder, a refused CDUP, a walk cut short): the next operation
  // on the current folder enters fCurrentDir first (EnsurePosition).
  bool position_lost_ = false;
  std::atomic<bool> fAborted{false};
  std::string fDir;
  std::string fCurrentDir;
  std::string FChangeDirResponse;
  std::string fFingerPrint;
  TCerticateInfo fCertInfo;
  std::string fCertPwd;
  TFtpEncoding fEncoding = fe8Bit;
  TProtocolLog log_;
  std::string fRoot, fCert, fKey;
  std::string fTmpDir;
  std::string fIdError;
  int DCount = 0;
  bool fValidDirectoryListing = false;

  std::string password_;
  TFtpTlsUse tls_use_ = tuNoTls;
  TFtpTlsUse requested_tls_ = tuNoTls;
  TFtpDataProtection data_protection_ = dpClear;
  std::unique_ptr<TTlsContext> tls_;
  TNetSocket ctrl_;
  std::string ctrl_buffer_;
  TFtpReply last_reply_;
  std::string greeting_;
  std::vector<std::string> capabilities_;
  std::vector<TFtpListItem> listing_;
  bool use_epsv_ = false;
  bool data_session_reused_ = false;
  bool verify_on_connect_ = false;
  std::string trusted_fingerprint_;
};

}  // namespace sv
