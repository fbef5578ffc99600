// TmMailer: the suite's one SMTP sender. It holds one message (sender,
// recipients, subject, body, attachments, extra headers, priority), builds
// it as a MIME message (net/mail_mime.h) and delivers it to one server with
// optional TLS and SASL authentication (net/smtp_client.h), writing an
// optional protocol log in which the password never appears.
//
// A program keeps one mailer; callers set what they need and call Send.
// Send never throws: every failure becomes an entry of ErrorList, in the
// order it happened, and Send returns false. A recipient the server refuses
// is reported by its address (seFailedRecipient); with
// ContinueOnFailedRecipient the others still get the mail.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/mail_data.h"
#include "net/mail_mime.h"
#include "net/protocol_log.h"

namespace sv {

class TTlsContext;

enum TContentType { ctAscii, ctHtml, ctUtf8 };
enum TSendErrorType { seUnknown, seSmtp, seFailedRecipient, seNoSecure };

struct TSendError {
  TSendErrorType ErrType = seUnknown;
  std::string ErrMsg;
};
using TSendErrors = std::vector<TSendError>;

// The files to attach: each entry a file name, optionally followed by "|"
// and a content type ("zip" alone stands for "application/zip").
struct TAttachement {
  std::vector<std::string> AttachedFiles;
  void Clear() { AttachedFiles.clear(); }
};

class TmMailer {
 public:
  // Path: folder (with trailing "/") of the certificate files Root, Cert and
  // Key (trusted roots, the client certificate and its key); Pwd the key's
  // password. TLS is available when the three names are given and a TLS
  // context can be made; the files are used as the client's identity when
  // all three exist.
  TmMailer(const std::string& Path, const std::string& Root, const std::string& Cert,
           const std::string& Key, const std::string& Pwd);
  // Without certificate names: every TLS mode fails with seNoSecure.
  TmMailer();
  ~TmMailer();
  TmMailer(const TmMailer&) = delete;
  TmMailer& operator=(const TmMailer&) = delete;

  // ---- the message and the server ----------------------------------------
  std::vector<std::string> Body;
  std::vector<std::string> HTMLBody;
  TAttachement Attachments;
  std::string Host;
  int Port = 25;
  std::string UserId;
  std::string HeloName = "Test";
  TMailPriority Priority = TMailPriority::Normal;
  TMailAddress From;
  std::string Recipients;  // comma-separated addresses
  std::string CCList;
  std::string BCCList;
  std::string Subject;
  TContentType ContentType = ctAscii;
  bool ContinueOnFailedRecipient = false;
  int ConnectTimeout = 30000;  // ms
  int ReadTimeout = 30000;     // ms

  // The password is masked in the protocol log and wiped when replaced.
  void SetPassword(const std::string& password);
  const std::string& Password() const { return password_; }
  void SetSecureTransfer(TSecTransfer mode) { secure_ = mode; }
  TSecTransfer SecureTransfer() const { return secure_; }
  bool TlsAvailable() const { return tls_ != nullptr; }

  // ---- events ---------------------------------------------------------------
  std::function<void()> OnConnected, OnDisconnected;
  // Before the transfer: the size of the whole message in bytes.
  std::function<void(int64_t total)> OnBeginSend;
  // During the transfer: bytes sent so far.
  std::function<void(int64_t done)> OnSending;
  std::function<void()> OnEndSend;
  // Asked for the client-key password.
  std::function<void(std::string& password)> OnSSLPassword;

  // ---- protocol log ---------------------------------------------------------
  std::string Logname() const { return log_.FileName(); }
  void SetLogname(const std::string& name);
  void SetWriteLogFile(bool value) { write_log_ = value; }
  bool WriteLogFile() const { return write_log_; }

  // ---- operations -------------------------------------------------------------
  void ClearBody() { Body.clear(); }
  void AddToBody(const std::string& AText) { Body.push_back(AText); }
  void ClearExtraHeaders() { extra_headers_.clear(); }
  // Sets header fId; one of that name already set is replaced.
  void AddExtraHeader(const std::string& fId, const std::string& fContents);
  // Builds the message and writes it to AFilename; false on any error.
  bool SaveToFile(const std::string& AFilename);
  // Builds and delivers the message; true when ErrorList stays empty.
  bool Send();
  const TSendErrors& ErrorList() const { return errors_; }

  // The message as it would be sent (tests, SaveToFile). Throws
  // std::runtime_error when an attachment cannot be read.
  std::string BuildMessage() const;

 private:
  std::unique_ptr<TTlsContext> tls_;
  std::string cert_password_;
  std::string password_;
  TSecTransfer secure_ = stNone;
  bool write_log_ = false;
  TProtocolLog log_;
  std::vector<std::pair<std::string, std::string>> extra_headers_;
  TSendErrors errors_;
};

// The program's mailer: the client certificate files of `program_folder`
// (net/client_certificates.h), UTF-8 plain text.
std::unique_ptr<TmMailer> MakeProgramMailer(const std::string& program_folder);

// The content type of one TAttachement entry "file|type": no type gives
// the type of the file's extension, a type with "/" stands as given, any
// other word is "application/" + word.
std::string AttachmentContentType(const std::string& file, const std::string& type);

}  // namespace sv
