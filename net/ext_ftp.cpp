// TExtFtp: construction, settings, the control connection, logon, TLS and
// the trust decision, connecting and reconnecting, and the stored error.
#include "net/ext_ftp.h"

#include <chrono>
#include <thread>

#include "foundation/format.h"
#include "foundation/translate.h"
#include <openssl/ssl.h>
#include <sys/socket.h>

#include "foundation/unicode.h"
#include "net/ftp_fault.h"
#include "net/ftp_params.h"
#include "platform/secure_wipe.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// The pause between two logon attempts in Connect.
constexpr int kRetryPauseMs = 200;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Every code not named here becomes a general socket fault.
TFtpFault FaultOfSocketCode(int code) {
  if (code == ERROR_TIMEOUT) return TFtpFault::ReadTimeout;
  if (code == ERROR_BROKEN_PIPE) return TFtpFault::Closed;
  if (code == ERROR_NOT_CONNECTED) return TFtpFault::NotConnected;
  return TFtpFault::Socket;
}

}  // namespace

// ---------------------------------------------------------------- creation

TExtFtp::TExtFtp(const std::string& Path, const std::string& Root, const std::string& Cert,
                 const std::string& Key, const std::string& Pwd) {
  // Init runs first, whether or not TLS is set up below.
  Init();
  // TLS is set up only when root, certificate and key names are all given; each is appended to
  // `Path` as it stands, so `Path` must already end in a separator.
  if (!Root.empty() && !Cert.empty() && !Key.empty()) {
    fRoot = Path + Root;
    fCert = Path + Cert;
    fKey = Path + Key;
    auto context = std::make_unique<TTlsContext>();
    // The key password starts as fCertPwd, read when the context asks for it, and OnSSLPassword
    // may replace it.
    const std::string failure = context->Create(fRoot, fCert, fKey, [this] {
      std::string pwd = fCertPwd;
      if (OnSSLPassword) OnSSLPassword(pwd);
      return pwd;
    });
    // A failed context is dropped and fTLS stays false, so modes that require TLS fail later in
    // Login.
    if (failure.empty()) {
      tls_ = std::move(context);
      fTLS = true;
    }
  }
  fCertPwd = Pwd;
}

TExtFtp::TExtFtp() { Init(); }

TExtFtp::~TExtFtp() {
  // Secrets are wiped after the connection and log are closed.
  CloseControl();
  log_.Close();
  WipeString(password_);
  WipeString(ProxySettings.Password);
  WipeString(fCertPwd);
}

void TExtFtp::Init() {
  fCertInfo = TCerticateInfo();
  fCertInfo.ValidUntil = Now();
  // The log file lies in the temporary folder as set at this point.
  log_.SetFileName(fTmpDir + "FtpLog.txt");
}

void TExtFtp::SetPassword(const std::string& password) {
  // The old password is wiped before it is replaced; the log is then told to mask the new password
  // along with the proxy and key passwords.
  WipeString(password_);
  password_ = password;
  log_.SetSecrets({password_, ProxySettings.Password, fCertPwd});
}

void TExtFtp::SetTempDir(const std::string& dir) {
  // Adds a trailing slash unless there is one or the name is empty: "/tmp" gives "/tmp/".
  fTmpDir = dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

void TExtFtp::SetWriteLogFile(bool value) {
  if (value) log_.Open();
  else log_.Close();
}

void TExtFtp::SetSecureTransfer(int value) {
  // A mode that asks for TLS is kept even when TLS cannot be used, so that
  // the connection fails instead of sending the password in the clear; only
  // "if available" goes on without TLS.
  requested_tls_ = value <= 0 ? tuNoTls
                   : value == 1 ? tuExplicit
                   : value == 2 ? tuRequireExplicit
                                : tuImplicit;
  if (!fTLS && requested_tls_ == tuExplicit) requested_tls_ = tuNoTls;
  tls_use_ = requested_tls_;
  // Data channels are private whenever any TLS mode remains.
  data_protection_ = tls_use_ == tuNoTls ? dpClear : dpPrivate;
}

void TExtFtp::SetParams(const TFtpParams& FtpPar) {
  SetSecureTransfer(FtpPar.SecureMode);
  Host = FtpPar.Host;
  Port = static_cast<uint16_t>(FtpPar.Port);
  Passive = FtpPar.Passive;
  ForceUtf8 = FtpPar.ForceUtf8;
  SetUseKeepAlive(FtpPar.KeepAlive != 0);
  SetUseIPv6(FtpPar.UseIPv6);
  UseOpts = FtpPar.UseOpts;
  UseExts = FtpPar.UseExts;
  UseHOSTCommand = FtpPar.UseHost;
  Username = FtpPar.Username;
  VerifyPeerMode = FtpPar.CertVerify;
  PeerFingerprint = FtpPar.Fingerprint;
  SetWriteLogFile(FtpPar.WriteLog);
  CaseMode = FtpPar.CaseMode;
  UseQuotes = FtpPar.Quotes;
  ReplaceChars = FtpPar.InvalidChars;
  // A disabled offset is stored as 0, whatever TimeOffset holds.
  TimeOffset = FtpPar.UseTimeOffset ? FtpPar.TimeOffset : 0;
  ConnectTimeout = FtpPar.ConnTimeout;
  TransferTimeout = 0;
  ReadTimeout = FtpPar.ResponseTimeOut;
  // Replies and listening for data connections share the one response timeout; TransferTimeout is
  // always 0.
  ListenTimeout = FtpPar.ResponseTimeOut;
}

std::string TExtFtp::ServerName() const {
  const std::string scheme = fTLS ? "ftps" : "ftp";
  if (fUseIPv6) return scheme + "://[" + Host + "]:" + std::to_string(Port);
  return scheme + "://" + Host + ":" + std::to_string(Port);
}

std::string TExtFtp::CapabilitiesString() const {
  std::string out;
  for (const std::string& c : capabilities_) {
    if (!out.empty()) out += ',';
    out += c;
  }
  return out;
}

bool TExtFtp::IsExtSupported(const std::string& feature) const {
  for (const std::string& c : capabilities_) {
    // Only the first word of a FEAT line is compared, without regard to case: "MLST type*;size*;"
    // matches "MLST".
    const std::string first = FirstItem(c, ' ');
    if (SameText(first, feature)) return true;
  }
  return false;
}

bool TExtFtp::CanUseMLSD() const { return UseMLSD && IsExtSupported("MLST"); }

// ---------------------------------------------------------------- stored error

std::string TExtFtp::LastResponseString() const {
  std::string result = std::to_string(last_reply_.Code);
  const std::string first = last_reply_.FirstLine();
  if (!first.empty()) result += " " + first;
  // The stored error is added only when the reply text does not already contain it; the whole
  // string is masked for secrets.
  if (!fIdError.empty() && !ContainsText(result, fIdError)) result += " (" + fIdError + ")";
  return log_.Mask(result);
}

void TExtFtp::SetIndyError(const std::string& text) {
  // The first error is kept; later ones are ignored until it is cleared (by IndyError or Connect).
  if (!fIdError.empty()) return;
  std::string t = Trim(text);
  // Line breaks are removed so the error fits on one line.
  t = RemoveChar(RemoveChar(t, '\r'), '\n');
  fIdError = log_.Mask(t);
}

std::string TExtFtp::IndyError() {
  std::string result;
  if (!fIdError.empty()) {
    result = _("Reported error: ") + fIdError;
  } else {
    result = _("Last FTP response: ") + LastResponseString();
  }
  // Reading the error clears it, so the next failure can be stored.
  fIdError.clear();
  return result;
}

void TExtFtp::TakeFault(const EFtpFault& e) { SetIndyError(e.what()); }

void TExtFtp::LogReconnect() {
  log_.Error(_("Trying to reconnect") + " - " + fIdError);
}

// ---------------------------------------------------------------- encoding

std::string TExtFtp::Encode(const std::string& text) const {
  if (fEncoding == feUtf8) return text;
  // In 8-bit mode characters without a Windows-1252 form become '?'.
  if (fEncoding == fe8Bit) return Utf8ToWindows1252(text, '?');
  std::string out;
  // The remaining mode allows only 7-bit bytes: anything from 128 up becomes '?'.
  for (unsigned char c : Utf8ToWindows1252(text, '?')) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

std::string TExtFtp::Decode(const std::string& bytes) const {
  if (fEncoding == feUtf8) {
    // A server that sends other bytes than UTF-8 (an old name) is read as
    // Windows-1252 rather than passed on broken.
    return IsValidUtf8(bytes) ? bytes : Windows1252ToUtf8(bytes);
  }
  if (fEncoding == fe8Bit) return Windows1252ToUtf8(bytes);
  std::string out;
  // The 7-bit mode turns every byte from 128 up into '?' when reading as well.
  for (unsigned char c : bytes) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

void TExtFtp::ForceEncoding(TFtpEncoding value, bool use_opts) {
  if (value == feUtf8) {
    if (use_opts && ctrl_.IsOpen()) {
      const TFtpReply& r = SendCmd("OPTS UTF8 ON");
      // A server that refuses "OPTS UTF8 ON" (a reply other than 200 or 220) gets the alternative
      // form; the encoding is set below whatever it replies.
      if (r.Code != 200 && r.Code != 220) SendCmd("OPTS UTF-8 NLST");
    }
  } else if (use_opts && ctrl_.IsOpen()) {
    SendCmd("OPTS UTF8 OFF");
  }
  fEncoding = value;
}

void TExtFtp::SetEncoding(TFtpEncoding value) {
  // An unchanged encoding sends nothing to the server.
  if (value == fEncoding) return;
  try {
    ForceEncoding(value, UseOpts);
  } catch (const EFtpFault& e) {
    TakeFault(e);
    // A failed OPTS command still switches the client's encoding; the fault is only stored.
    fEncoding = value;
  }
}

// ---------------------------------------------------------------- control channel

void TExtFtp::CloseControl() {
  ctrl_.Close();
  // Bytes left from the old connection must not be read as replies on the next one.
  ctrl_buffer_.clear();
  if (tls_) tls_->ForgetSession();
}

std::string TExtFtp::ReadLine(int timeout_ms) {
  for (;;) {
    const size_t lf = ctrl_buffer_.find('\n');
    if (lf != std::string::npos) {
      std::string line = ctrl_buffer_.substr(0, lf);
      ctrl_buffer_.erase(0, lf + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A trailing CR is removed and the line is decoded with the current encoding.
      return Decode(line);
    }
    if (!ctrl_.IsOpen()) throw EFtpFault(TFtpFault::NotConnected, _("Not connected."));
    char buf[4096];
    size_t got = 0;
    if (int code = ctrl_.Receive(buf, sizeof(buf), got, timeout_ms)) {
      const TFtpFault kind = FaultOfSocketCode(code);
      const std::string message = kind == TFtpFault::ReadTimeout ? _("Read timed out.") : ctrl_.Message();
      // A timeout leaves the connection open so the caller can still use it; any other receive
      // error closes it.
      if (kind != TFtpFault::ReadTimeout) CloseControl();
      throw EFtpFault(kind, message);
    }
    // Zero bytes without an error means the server closed the connection.
    if (got == 0) {
      CloseControl();
      throw EFtpFault(TFtpFault::Closed, _("Connection Closed Gracefully."));
    }
    ctrl_buffer_.append(buf, got);
  }
}

TFtpReply TExtFtp::ReadReply(int timeout_ms) {
  TFtpReplyParser parser;
  for (;;) {
    const std::string line = ReadLine(timeout_ms);
    log_.Received(line);
    bool malformed = false;
    if (parser.AddLine(line, malformed)) break;
    // Text before a reply (some servers send stray lines) is skipped.
  }
  last_reply_ = parser.Reply();
  // A 421 reply closes the connection here, and the fault carries the code.
  if (last_reply_.Code == 421) {
    // "Service not available, closing control connection".
    CloseControl();
    throw EFtpFault(TFtpFault::Closed, std::to_string(last_reply_.Code) + " " + last_reply_.FirstLine(),
                    last_reply_.Code);
  }
  return last_reply_;
}

void TExtFtp::DrainPending() {
  // Late replies (of a keep-alive NOOP, say) must not be taken for the
  // reply of the next command. Only what has arrived is read: a TLS record
  // without data (a session ticket) leaves nothing to wait for.
  while (ctrl_.IsOpen() && ctrl_.Readable(0)) {
    char buf[4096];
    size_t got = 0;
    const int code = ctrl_.Receive(buf, sizeof(buf), got, 0);
    if (code == ERROR_TIMEOUT) break;
    if (code != 0 || got == 0) {
      CloseControl();
      throw EFtpFault(TFtpFault::Closed, _("Connection Closed Gracefully."));
    }
    ctrl_buffer_.append(buf, got);
  }
  while (ctrl_.IsOpen() && ctrl_buffer_.find('\n') != std::string::npos) ReadReply(ReadTimeout);
}

void TExtFtp::SendLine(const std::string& command) {
  // A line break (or NUL) inside a name would end the command there and
  // make the rest a command of its own ("DELE ..."): such a name is refused.
  if (command.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    throw EFtpFault(TFtpFault::Protocol,
                    _("The name contains a line break and cannot be sent to the FTP server"));
  }
  if (!ctrl_.IsOpen()) throw EFtpFault(TFtpFault::NotConnected, _("Not connected."));
  // The log gets the UTF-8 text before it is encoded for the server.
  log_.Sent(command);
  const std::string line = Encode(command) + "\r\n";
  if (int code = ctrl_.SendText(line, ReadTimeout)) {
    const std::string message = ctrl_.Message();
    CloseControl();
    throw EFtpFault(FaultOfSocketCode(code), message);
  }
}

// The returned reference is last_reply_, valid only until the next command.
const TFtpReply& TExtFtp::SendCmd(const std::string& command) {
  DrainPending();
  SendLine(command);
  ReadReply(ReadTimeout);
  return last_reply_;
}

const TFtpReply& TExtFtp::SendCmd(const std::string& command, std::initializer_list<int> ok) {
  SendCmd(command);
  // A reply code outside `ok` throws a protocol fault carrying that code.
  for (int code : ok)
    if (code == last_reply_.Code) return last_reply_;
  throw EFtpFault(TFtpFault::Protocol, std::to_string(last_reply_.Code) + " " + last_reply_.Text(),
                  last_reply_.Code);
}

bool TExtFtp::Connected() {
  if (!ctrl_.IsOpen()) return false;
  try {
    // A closed connection reads as end of data, a 421 announces one.
    DrainPending();
  } catch (const std::exception&) {
    return false;
  }
  return ctrl_.IsOpen();
}

void TExtFtp::Disconnect() {
  if (ctrl_.IsOpen()) {
    try {
      SendLine("QUIT");
      // The QUIT reply is awaited for at most 2000 ms; failures are ignored and the connection is
      // always closed.
      ReadReply(std::min(ReadTimeout, 2000));
    } catch (const EFtpFault&) {
    }
  }
  CloseControl();
}

// ---------------------------------------------------------------- logon

void TExtFtp::ResetLoginState() {
  CloseControl();
  capabilities_.clear();
  greeting_.clear();
  fUTF8 = false;
  use_epsv_ = false;
  fEncoding = fe8Bit;
  tls_use_ = requested_tls_;
  data_protection_ = tls_use_ == tuNoTls ? dpClear : dpPrivate;
}

void TExtFtp::StartControlTls() {
  if (int code = ctrl_.StartTls(tls_->Handle(), Host, nullptr, ConnectTimeout, tls_.get())) {
    const std::string message = ctrl_.Message();
    CloseControl();
    // A TLS timeout stays a timeout; every other handshake failure is reported as a socket fault.
    throw EFtpFault(FaultOfSocketCode(code) == TFtpFault::ReadTimeout ? TFtpFault::ReadTimeout
                                                                      : TFtpFault::Socket,
                    message);
  }
  fCertInfo = DescribePeerCertificate(ctrl_.Ssl(), ServerName());
  fFingerPrint = fCertInfo.Fingerprint;
  log_.Status(Format(_("TLS connection established; certificate fingerprint %s"), {fFingerPrint}));
}

void TExtFtp::JudgeCertificate() {
  // Mode 0 and any mode not handled here trust the server.
  bool trusted = true;
  if (verify_on_connect_) {
    if (VerifyPeerMode == 2) {
      trusted = SameText(fFingerPrint, PeerFingerprint);
    } else if (VerifyPeerMode == 1) {
      // Mode 1 without an OnConfirmCert callback trusts nobody.
      trusted = OnConfirmCert && OnConfirmCert(fCertInfo);
    }
    // The trusted fingerprint is remembered for later reconnects made without verification.
    if (trusted) trusted_fingerprint_ = fFingerPrint;
  } else if (!trusted_fingerprint_.empty()) {
    // A reconnect asks nobody, so it must meet the server that was trusted.
    trusted = SameText(fFingerPrint, trusted_fingerprint_);
  }
  if (!trusted) {
    CloseControl();
    throw EFtpFault(TFtpFault::Untrusted, _("Error verifying server certificate"));
  }
}

void TExtFtp::LoginUser(const std::string& user, const std::string& password, bool accept_230) {
  const TFtpReply& r = SendCmd("USER " + user);
  // A 230 straight after USER means logged on without a password.
  if (r.Code == 230 && accept_230) return;
  if (r.Code == 331 || r.Code == 332) {
    const TFtpReply& p = SendCmd("PASS " + password);
    if (p.Code == 230 || p.Code == 202) return;
    // For the firewall-ID proxy a 332 after PASS is accepted; Login then sends ACCT.
    if (p.Code == 332 && ProxySettings.ProxyType == fpcmUserHostFireWallID) return;
  }
  throw EFtpFault(TFtpFault::Protocol, std::to_string(last_reply_.Code) + " " + last_reply_.Text(),
                  last_reply_.Code);
}

void TExtFtp::Login() {
  ResetLoginState();
  // Required explicit or implicit TLS without a TLS context fails before any connection is opened.
  if (tls_use_ != tuNoTls && tls_use_ != tuExplicit && !fTLS) {
    throw EFtpFault(TFtpFault::Protocol, _("TLS is required, but not available"));
  }
  // A proxy type without a proxy host connects directly and logs on as if there were no proxy.
  const bool via_proxy = ProxySettings.ProxyType != fpcmNone && !ProxySettings.Host.empty();
  const std::string connect_host = via_proxy ? ProxySettings.Host : Host;
  const uint16_t connect_port = via_proxy ? ProxySettings.Port : Port;
  const TIpVersion version = fUseIPv6 ? TIpVersion::V6 : TIpVersion::V4;
  if (int code = ctrl_.Connect(connect_host, connect_port, version, ConnectTimeout)) {
    throw EFtpFault(code == ERROR_TIMEOUT ? TFtpFault::ReadTimeout : TFtpFault::Socket, ctrl_.Message());
  }
  // Implicit TLS starts before the greeting is read; explicit TLS starts after it, through AUTH
  // TLS.
  if (tls_use_ == tuImplicit) StartControlTls();
  // The greeting waits for ConnectTimeout when one is set, else ReadTimeout.
  const TFtpReply greeting = ReadReply(ConnectTimeout > 0 ? ConnectTimeout : ReadTimeout);
  greeting_ = greeting.Text();
  if (greeting.Code != 220) {
    throw EFtpFault(TFtpFault::Protocol, std::to_string(greeting.Code) + " " + greeting.Text(),
                    greeting.Code);
  }
  if (tls_use_ == tuExplicit || tls_use_ == tuRequireExplicit) {
    const TFtpReply& r = SendCmd("AUTH TLS");
    if (r.Code == 234) {
      StartControlTls();
    } else if (tls_use_ == tuRequireExplicit) {
      throw EFtpFault(TFtpFault::Protocol,
                      _("The server does not offer TLS") + " (" + std::to_string(r.Code) + " " +
                          r.Text() + ")",
                      r.Code);
    } else {
      // "If available": go on in the clear, data channels too.
      tls_use_ = tuNoTls;
      data_protection_ = dpClear;
      log_.Status(_("The server does not offer TLS; the connection goes on without it"));
    }
  }
  // The trust decision comes before the logon, so an untrusted server never
  // sees the password.
  if (verify_on_connect_ || !trusted_fingerprint_.empty()) JudgeCertificate();

  if (UseHOSTCommand && !via_proxy) SendCmd("HOST " + Host);
  // Port 21 is left out of the target: host "ftp.x" gives "ftp.x", port 2121 gives "ftp.x:2121".
  const std::string target = Port == 21 ? Host : Host + ":" + std::to_string(Port);
  const std::string& puser = ProxySettings.UserName;
  const std::string& ppass = ProxySettings.Password;
  switch (via_proxy ? ProxySettings.ProxyType : fpcmNone) {
    case fpcmUserSite:
      if (!puser.empty()) LoginUser(puser, ppass, true);
      LoginUser(Username + "@" + target, password_, true);
      break;
    case fpcmSite:
      LoginUser(puser, ppass, true);
      SendCmd("SITE " + target, {200, 220, 230});
      LoginUser(Username, password_, true);
      break;
    case fpcmOpen:
      LoginUser(puser, ppass, true);
      SendCmd("OPEN " + target, {200, 220, 230});
      LoginUser(Username, password_, true);
      break;
    case fpcmUserPass:
      LoginUser(Username + "@" + puser + "@" + target, password_ + "@" + ppass, true);
      break;
    case fpcmTransparent:
      LoginUser(puser, ppass, true);
      LoginUser(Username, password_, true);
      break;
    case fpcmUserHostFireWallID: {
      LoginUser(Username + "@" + target + " " + puser, password_, true);
      if (last_reply_.Code == 332) SendCmd("ACCT " + ppass, {202, 230});
      break;
    }
    default:
      LoginUser(Username, password_, true);
      break;
  }
  const TFtpReply& feat = SendCmd("FEAT");
  if (feat.Code == 211) {
    // The first and last FEAT lines ("211-..." and "211 ...") are skipped; each line between,
    // trimmed and non-empty, is one capability.
    for (size_t i = 1; i + 1 < feat.Lines.size(); ++i) {
      std::string f = Trim(feat.Lines[i]);
      if (!f.empty()) capabilities_.push_back(f);
    }
  }
  // RFC 2640: a server that announces UTF8 takes UTF-8 names.
  if (IsExtSupported("UTF8")) fEncoding = feUtf8;
  if (tls_use_ != tuNoTls) {
    // PBSZ 0 must come before PROT.
    SendCmd("PBSZ 0", {200});
    SendCmd(data_protection_ == dpPrivate ? "PROT P" : "PROT C", {200});
  }
  SendCmd("TYPE I", {200});
  AfterLogin();
}

void TExtFtp::AfterLogin() {
  fUTF8 = IsExtSupported("UTF8");
  // EPSV is used for every IPv6 control connection; Connect may enable it for IPv4 as well.
  use_epsv_ = ctrl_.Family() == AF_INET6;
}

// ---------------------------------------------------------------- connecting

bool TExtFtp::DoConnect(int NRepeat, bool Verify) {
  const bool result = Connect(NRepeat, Verify);
  // A connection the caller asked for starts in the home folder, and so
  // does the client's idea of where it is.
  if (result) {
    fCurrentDir = fDir;
    position_lost_ = false;
  }
  return result;
}

bool TExtFtp::Connect(int NRepeat, bool Verify) {
  fIdError.clear();
  // The masking list is refreshed because the proxy and key passwords may have changed since
  // SetPassword.
  log_.SetSecrets({password_, ProxySettings.Password, fCertPwd});
  log_.Status(Format(_("Connection to FTP server: %s:%u"), {Host, static_cast<unsigned>(Port)}));
  fValidDirectoryListing = false;
  // Verification is asked only when the caller wants it and a verify mode is set; clearing the
  // stored fingerprint makes that server's answer the new reference.
  verify_on_connect_ = Verify && VerifyPeerMode > 0;
  if (verify_on_connect_) trusted_fingerprint_.clear();
  // NRepeat below 1 still makes one attempt.
  const int attempts = NRepeat < 1 ? 1 : NRepeat;
  bool ok = false;
  for (int i = 0; i < attempts && !ok; ++i) {
    try {
      Login();
      ok = true;
    } catch (const EFtpFault& e) {
      // An untrusted server ends the attempts at once: a retry would meet the same certificate.
      if (e.Kind() == TFtpFault::Untrusted) {
        fIdError.clear();
        SetIndyError(e.what());
        CloseControl();
        log_.Error(_("Reported error: ") + fIdError);
        return false;
      }
      // Each failed attempt replaces the stored error, so the last one is reported.
      fIdError.clear();
      SetIndyError(e.what());
      if (i + 1 < attempts) {
        Pause(kRetryPauseMs);
        CloseControl();
      }
    }
  }
  if (!ok) {
    CloseControl();
    log_.Error(_("Reported error: ") + fIdError);
    return false;
  }
  try {
    if (ForceUtf8) {
      ForceEncoding(feUtf8, UseOpts);
    } else if (UseOpts && fUTF8) {
      SendCmd("OPTS UTF8 ON");
    }
    if (UseExts && IsExtSupported("EPSV")) use_epsv_ = true;
  } catch (const EFtpFault& e) {
    SetIndyError(e.what());
  }
  std::string dir;
  // Only reading the current folder decides the result.
  const bool result = ReadCurrentDir(dir);
  if (result) {
    fDir = dir;
    // fDir is the home folder; fCurrentDir is taken from it only when there was none.
    if (fCurrentDir.empty()) fCurrentDir = dir;
  }
  // A new connection starts in the home folder, whatever CurrentDir says;
  // a reconnect enters CurrentDir again before it goes on.
  position_lost_ = !result || fCurrentDir != fDir;
  return result;
}

bool TExtFtp::ReConnect(const std::string& Dir, bool Check, bool UpdateList) {
  // Dir may be fCurrentDir itself, which the steps below change.
  const std::string target = Dir;
  // With Check, a live connection is kept; only the position may need restoring.
  if (Check && Connected()) {
    if (!position_lost_) return true;
    // Connected, but not where the client believes it is.
    if (!target.empty() && !ChangeToDir(target)) return false;
    return EnsurePosition();
  }
  Disconnect();
  // Three attempts, without asking anyone: the fingerprint trusted earlier is still enforced
  // through JudgeCertificate.
  const bool connected = Connect(3, false);
  if (!connected) return false;
  // The folder must be reached again: a reconnect that lands elsewhere must
  // not let the caller write or delete in the home folder.
  if (!target.empty() && !ChangeToDir(target)) return false;
  if (!EnsurePosition()) return false;
  if (UpdateList) GetFileList();
  return true;
}

bool TExtFtp::EnsurePosition() {
  if (!position_lost_) return true;
  // Without a known current folder the position cannot be restored.
  if (fCurrentDir.empty()) return false;
  if (ctrl_.IsOpen()) {
    try {
      FtpChangeDir(fCurrentDir);
      position_lost_ = false;
      return true;
    } catch (const EFtpFault& e) {
      TakeFault(e);
      // A folder that cannot be entered over a live connection is a failure; only a lost
      // connection goes on to reconnect.
      if (!e.IsConnectionLoss()) {
        log_.Error(_("Reported error: ") + fIdError);
        return false;
      }
    }
  }
  // ReConnect comes back here only once it has entered the folder.
  return ReConnect(fCurrentDir, false, false);
}

}  // namespace sv
