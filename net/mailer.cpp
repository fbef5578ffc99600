/*
 * Implements the mailer: settings, a password kept out of the log, an optional TLS client context,
 * message assembly and the SMTP session. BuildMessage turns body lines, "file|type" attachment
 * entries, To, Cc and extra headers into a TMimeMessage for BuildMimeMessage; Bcc is left out.
 * Send builds the message before connecting, so an unreadable attachment fails without reaching
 * the server. It then greets, authenticates when user and password are both set, sends MAIL FROM,
 * RCPT TO for To, Cc and Bcc, and DATA when a recipient was accepted. Every failure goes into
 * errors_, and true means the list stayed empty.
 */
#include "net/mailer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "foundation/format.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/win_api_services.h"
#include "net/client_certificates.h"
#include "net/smtp_client.h"
#include "net/tls_context.h"
#include "platform/secure_wipe.h"

namespace sv {

namespace {

// The translated error is caught as std::exception: Send records it as seUnknown, SaveToFile
// returns false.
std::string ReadWholeFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error(Format(_("Error opening \"%s\""), {name}));
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) throw std::runtime_error(Format(_("Error reading \"%s\""), {name}));
  return out.str();
}

// Each line gets CR LF, the last one too; no lines give an empty text.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Only "/" counts as a separator.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The reply text without control characters, for a refusal without address.
std::string CleanText(const std::string& text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32) out += c;
  return out;
}

// stNone and any value not listed map to no TLS.
TSmtpTls TlsMode(TSecTransfer mode) {
  switch (mode) {
    case stExplicit: return TSmtpTls::IfOffered;
    case stRequired: return TSmtpTls::Required;
    case stImplicit: return TSmtpTls::Implicit;
    default: return TSmtpTls::None;
  }
}

// The last "@" counts; an address without one gives an empty Message-ID host.
std::string HostOfAddress(const std::string& address) {
  const size_t at = address.rfind('@');
  return at == std::string::npos ? std::string() : address.substr(at + 1);
}

}  // namespace

// An empty type is guessed from the extension, a type with "/" is kept, a bare word is prefixed:
// "pdf" gives "application/pdf".
std::string AttachmentContentType(const std::string& file, const std::string& type) {
  const std::string t = Trim(type);
  if (t.empty()) return MimeTypeOfFile(file);
  if (t.find('/') != std::string::npos) return t;
  return "application/" + t;
}

std::unique_ptr<TmMailer> MakeProgramMailer(const std::string& program_folder) {
  auto mailer = std::make_unique<TmMailer>(program_folder, kClientRootFile, kClientCertFile,
                                           kClientKeyFile, kClientKeyPassword);
  mailer->ContentType = ctUtf8;
  return mailer;
}

// The key password is stored before the early return. Without all three file names, or when Create
// reports a failure, tls_ stays empty and Send then refuses every secure mode. The callback hands
// out a copy of the password that OnSSLPassword may change.
TmMailer::TmMailer(const std::string& Path, const std::string& Root, const std::string& Cert,
                   const std::string& Key, const std::string& Pwd)
    : TmMailer() {
  cert_password_ = Pwd;
  if (Root.empty() || Cert.empty() || Key.empty()) return;
  auto context = std::make_unique<TTlsContext>();
  const std::string failure = context->Create(Path + Root, Path + Cert, Path + Key, [this] {
    std::string pwd = cert_password_;
    if (OnSSLPassword) OnSSLPassword(pwd);
    return pwd;
  });
  if (failure.empty()) tls_ = std::move(context);
}

// The log name defaults to "SmtpLog.txt" in the temp folder, with "/" added when missing.
TmMailer::TmMailer() {
  std::string temp = GetTempDir();
  if (!temp.empty() && temp.back() != '/') temp += '/';
  log_.SetFileName(temp + "SmtpLog.txt");
}

TmMailer::~TmMailer() {
  log_.Close();
  WipeString(password_);
  WipeString(cert_password_);
}

// The old password is wiped before it is replaced; the secrets list is rebuilt each call, so an
// empty password also drops the old one from masking.
void TmMailer::SetPassword(const std::string& password) {
  WipeString(password_);
  password_ = password;
  // The encoded forms too: a server that echoes what it got must not leak it.
  log_.SetSecrets({password_, password_.empty() ? std::string() : EncodeBase64(password_), cert_password_});
}

// Closing first makes the next Open use the new name.
void TmMailer::SetLogname(const std::string& name) {
  log_.Close();
  log_.SetFileName(name);
}

// A header already present (ignoring case) keeps its place and the spelling of its name; only its
// value changes.
void TmMailer::AddExtraHeader(const std::string& fId, const std::string& fContents) {
  for (auto& h : extra_headers_) {
    if (SameText(h.first, fId)) {
      h.second = fContents;
      return;
    }
  }
  extra_headers_.emplace_back(fId, fContents);
}

std::string TmMailer::BuildMessage() const {
  TMimeMessage m;
  m.From = From;
  m.To = ParseAddressList(Recipients);
  m.Cc = ParseAddressList(CCList);
  m.Subject = Subject;
  m.Priority = Priority;
  m.MessageIdHost = HostOfAddress(From.Address);
  switch (ContentType) {
    case ctUtf8: m.Texts.push_back({"text/plain; charset=utf-8", Lines(Body)}); break;
    // With text lines as well, the mail carries plain text and HTML as alternatives; without them,
    // HTML alone.
    case ctHtml:
      if (!Body.empty()) m.Texts.push_back({"text/plain; charset=utf-8", Lines(Body)});
      m.Texts.push_back({"text/html; charset=utf-8", Lines(HTMLBody)});
      break;
    default: m.Texts.push_back({"text/plain; charset=utf-8", Lines(Body)}); break;
  }
  for (const std::string& entry : Attachments.AttachedFiles) {
    // Splits at the first "|": "/tmp/a.log|text/plain" gives file "/tmp/a.log" and type
    // "text/plain"; without "|" the type is guessed.
    const size_t bar = entry.find('|');
    const std::string file = bar == std::string::npos ? entry : entry.substr(0, bar);
    const std::string type = bar == std::string::npos ? std::string() : entry.substr(bar + 1);
    m.Attachments.push_back({BaseName(file), AttachmentContentType(file, type), ReadWholeFile(file)});
  }
  m.ExtraHeaders = extra_headers_;
  return BuildMimeMessage(m);
}

// The result reflects the stream after close, so a failed write also gives false.
bool TmMailer::SaveToFile(const std::string& AFilename) {
  try {
    const std::string text = BuildMessage();
    std::ofstream out(AFilename, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
  } catch (const std::exception&) {
    return false;
  }
}

bool TmMailer::Send() {
  errors_.clear();
  // The log is opened or closed anew for each send, as write_log_ stands then.
  if (write_log_) log_.Open();
  else log_.Close();
  // Fails before any network traffic when a secure mode has no usable TLS context.
  if (secure_ != stNone && !tls_) {
    const std::string text = _("Error creating SSL session.");
    errors_.push_back({seNoSecure, text});
    if (log_.Active()) log_.Error(text);
    return false;
  }
  TSmtpClient client(log_);
  client.ConnectTimeout = ConnectTimeout;
  client.ReadTimeout = ReadTimeout;
  bool connected = false;
  try {
    const std::string message = BuildMessage();
    client.Connect(Host, static_cast<uint16_t>(Port), TlsMode(secure_), tls_.get(), HeloName);
    connected = true;
    if (OnConnected) OnConnected();
    // Both are needed; either alone sends without authentication.
    if (!UserId.empty() && !password_.empty()) {
      client.Authenticate(UserId, password_,
                          {TSaslMechanism::Login, TSaslMechanism::Plain, TSaslMechanism::CramMd5,
                           TSaslMechanism::CramSha1});
    }
    client.MailFrom(From.Address);
    int accepted = 0;
    std::vector<TMailAddress> all = ParseAddressList(Recipients);
    // Cc and Bcc follow To, so refusals are reported in that order.
    for (const std::string* list : {&CCList, &BCCList}) {
      for (TMailAddress& a : ParseAddressList(*list)) all.push_back(std::move(a));
    }
    for (const TMailAddress& a : all) {
      std::string refusal;
      if (client.RcptTo(a.Address, refusal)) {
        ++accepted;
        continue;
      }
      // A refused item without address is reported by the server's reply text instead.
      errors_.push_back({seFailedRecipient, a.Address.empty() ? CleanText(refusal) : a.Address});
      // Stopping here leaves an error, so the check below skips DATA.
      if (!ContinueOnFailedRecipient) break;
    }
    if (accepted > 0 && (ContinueOnFailedRecipient || errors_.empty())) {
      if (OnBeginSend) OnBeginSend(static_cast<int64_t>(message.size()));
      client.Data(message, [this](int64_t sent) {
        if (OnSending) OnSending(sent);
      });
      if (OnEndSend) OnEndSend();
    } else if (all.empty()) {
      errors_.push_back({seSmtp, _("No recipients specified")});
    }
    client.Quit();
  } catch (const ESmtpError& e) {
    errors_.push_back({seSmtp, log_.Mask(e.what())});
  } catch (const std::exception& e) {
    // An attachment that cannot be read, or an allocation failure.
    errors_.push_back({seUnknown, log_.Mask(e.what())});
  } catch (...) {
    errors_.push_back({seUnknown, _("Unknown or other error: Can not determine owner, other error, or "
                                    "the error can not be revealed.")});
  }
  // Also runs after a caught failure, so the session is closed on every path before the log.
  client.Quit();
  if (connected && OnDisconnected) OnDisconnected();
  log_.Close();
  return errors_.empty();
}

}  // namespace sv
