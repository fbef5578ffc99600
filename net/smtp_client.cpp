/*
 * Drives one SMTP session over TNetSocket. Every command goes out through Command, which logs the
 * masked text, sends the line with CRLF and reads the answer through ReadReply and ReadLine; these
 * pull bytes into buffer_ until the reply parser reports a complete reply. Connect must run first:
 * it reads the greeting, calls Ehlo to fill extensions_, and may start TLS and say EHLO again.
 * Authenticate, MailFrom and Data then read extensions_ to choose mechanisms and options. Every
 * failure goes through Fail, which logs, closes the socket and throws ESmtpError, so after a throw
 * the session must be connected anew.
 */
#include "net/smtp_client.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "net/mail_mime.h"
#include "net/tls_context.h"
#include "platform/secure_wipe.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// Caps buffer_ while no line feed has arrived, so a server that never ends a line cannot make it
// grow without limit; it is checked before each receive, so the buffer can pass it by at most one
// 4096-byte read.
constexpr size_t kMaxReplyLine = 64 * 1024;
// Size of each socket send in Data; progress is reported after each chunk, e.g. a 150 KiB stuffed
// message gives reports at 64, 128 and 150 KiB.
constexpr size_t kDataChunk = 64 * 1024;

// Puts the numeric code in front of the reply's text; used in error messages and in RcptTo's
// refusal.
std::string ReplyText(const TFtpReply& r) { return std::to_string(r.Code) + " " + r.Text(); }

}  // namespace

// Gives the name the server lists after AUTH; any value without its own case falls back to LOGIN.
const char* SaslName(TSaslMechanism mechanism) {
  switch (mechanism) {
    case TSaslMechanism::CramSha1: return "CRAM-SHA1";
    case TSaslMechanism::CramMd5: return "CRAM-MD5";
    case TSaslMechanism::Plain: return "PLAIN";
    default: return "LOGIN";
  }
}

std::string CramResponse(TSaslMechanism mechanism, const std::string& user,
                         const std::string& password, const std::string& challenge) {
  // Only CramSha1 selects SHA-1; every other mechanism passed here gets MD5.
  const EVP_MD* md = mechanism == TSaslMechanism::CramSha1 ? EVP_sha1() : EVP_md5();
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(md, password.data(), static_cast<int>(password.size()),
       reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), mac, &len);
  static const char kHex[] = "0123456789abcdef";
  std::string out = user + " ";
  // len is 16 for MD5 and 20 for SHA-1, giving 32 or 40 hex digits after the user name and space.
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[mac[i] >> 4];
    out += kHex[mac[i] & 15];
  }
  return out;
}

// Closes without sending QUIT; call Quit first to end the session in order.
TSmtpClient::~TSmtpClient() { socket_.Close(); }

// Declared noreturn: callers rely on the throw, so no code after a Fail call runs on a closed
// session.
void TSmtpClient::Fail(const std::string& message, int code) {
  log_.Error(message);
  socket_.Close();
  throw ESmtpError(message, code);
}

// Not being connected is thrown directly, without going through Fail, so it is not logged; a send
// error closes the session through Fail.
void TSmtpClient::SendRaw(const std::string& text) {
  if (!socket_.IsOpen()) throw ESmtpError(_("Not connected."));
  if (socket_.SendText(text, ReadTimeout) != 0) Fail(socket_.Message());
}

// Returns one line without its LF and any trailing CR. Bytes after the LF stay in buffer_ for the
// next call, so a reply split across reads or several lines packed into one read are both handled.
std::string TSmtpClient::ReadLine() {
  for (;;) {
    const size_t lf = buffer_.find('\n');
    if (lf != std::string::npos) {
      std::string line = buffer_.substr(0, lf);
      buffer_.erase(0, lf + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (buffer_.size() > kMaxReplyLine) Fail(_("The server sent a reply line that is too long."));
    char buf[4096];
    size_t got = 0;
    const int code = socket_.Receive(buf, sizeof(buf), got, ReadTimeout);
    // A timeout gets its own message; any other nonzero code uses the socket's text.
    if (code == ERROR_TIMEOUT) Fail(_("Read timed out."));
    if (code != 0) Fail(socket_.Message());
    // A successful receive of zero bytes means the peer closed the connection.
    if (got == 0) Fail(_("Connection Closed Gracefully."));
    buffer_.append(buf, got);
  }
}

// Each line is logged as it arrives, before parsing, and lines are fed to the parser until it
// reports the reply complete.
TFtpReply TSmtpClient::ReadReply() {
  TFtpReplyParser parser;
  for (;;) {
    const std::string line = ReadLine();
    log_.Received(line);
    bool malformed = false;
    if (parser.AddLine(line, malformed)) break;
  }
  return parser.Reply();
}

// `logged` goes into the protocol log in place of `line`, which keeps AUTH arguments out of it;
// the one-argument overload logs the line itself.
TFtpReply TSmtpClient::Command(const std::string& line, const std::string& logged) {
  log_.Sent(logged);
  SendRaw(line + "\r\n");
  return ReadReply();
}

// Passes when the first digit of the code matches, e.g. 354 / 100 = 3 for DATA; otherwise fails
// with the reply code, with `what` in front when it is given.
void TSmtpClient::Expect(const TFtpReply& reply, int first_digit, const std::string& what) {
  if (reply.Code / 100 == first_digit) return;
  Fail(what.empty() ? ReplyText(reply) : what + ": " + ReplyText(reply), reply.Code);
}

// Matches a keyword alone or followed by parameters, so "AUTH" matches "AUTH PLAIN LOGIN" but not
// "AUTH=LOGIN" or "AUTHX".
bool TSmtpClient::HasExtension(const std::string& keyword) const {
  for (const std::string& e : extensions_)
    if (e == keyword || StartsText(keyword + " ", e)) return true;
  return false;
}

void TSmtpClient::Ehlo(const std::string& helo_name) {
  // Cleared first, so the EHLO after STARTTLS replaces the list read before TLS, and a HELO
  // fallback leaves it empty.
  extensions_.clear();
  const std::string name = helo_name.empty() ? std::string("localhost") : helo_name;
  TFtpReply r = Command("EHLO " + name);
  if (r.Code == 250) {
    // Starts at 1 because the first line carries the server's greeting, not an extension.
    for (size_t i = 1; i < r.Lines.size(); ++i) {
      // The reply parser keeps "250-" in front of the middle lines.
      std::string line = r.Lines[i];
      // Strips "250-" or "250 " only when the line starts with the code; any other line is kept
      // whole.
      if (line.size() >= 4 && line.compare(0, 3, std::to_string(r.Code)) == 0 &&
          (line[3] == '-' || line[3] == ' '))
        line.erase(0, 4);
      // Upper case, so HasExtension and Authenticate can compare against upper-case keywords.
      extensions_.push_back(AsciiUpperCase(Trim(line)));
    }
    return;
  }
  // A server without extensions.
  r = Command("HELO " + name);
  // Any EHLO reply other than 250 leads here; HELO yields no extensions, so STARTTLS, AUTH and
  // 8BITMIME are then never used.
  Expect(r, 2, std::string());
}

void TSmtpClient::Connect(const std::string& host, uint16_t port, TSmtpTls mode, TTlsContext* tls,
                          const std::string& helo_name) {
  // Drops bytes left over from an earlier session on this object.
  buffer_.clear();
  host_ = host;
  log_.Status(_("Connecting to") + " " + host + ":" + std::to_string(port));
  if (socket_.Connect(host, port, TIpVersion::Any, ConnectTimeout) != 0) Fail(socket_.Message());
  // Checked before the greeting, so a TLS mode without a context fails before any protocol
  // exchange.
  if (mode != TSmtpTls::None && !tls) Fail(_("Error creating SSL session."));
  if (mode == TSmtpTls::Implicit) {
    if (socket_.StartTls(tls->Handle(), host, nullptr, ReadTimeout) != 0) Fail(socket_.Message());
    log_.Status(_("TLS connection established"));
  }
  // With Implicit the greeting is read only after the handshake, because the server speaks TLS
  // from the first byte.
  TFtpReply greeting = ReadReply();
  Expect(greeting, 2, std::string());
  Ehlo(helo_name);
  if (mode == TSmtpTls::IfOffered || mode == TSmtpTls::Required) {
    if (!HasExtension("STARTTLS")) {
      // IfOffered quietly stays in plain text when STARTTLS is not listed.
      if (mode == TSmtpTls::Required) Fail(_("SSL negotiation failed."));
      return;
    }
    Expect(Command("STARTTLS"), 2, std::string());
    buffer_.clear();  // nothing sent in the clear may be taken as TLS data
    if (socket_.StartTls(tls->Handle(), host, nullptr, ReadTimeout) != 0) Fail(socket_.Message());
    log_.Status(_("TLS connection established"));
    // EHLO is repeated over TLS and the extension list is read again, since servers often list
    // AUTH only after TLS.
    Ehlo(helo_name);
  }
}

void TSmtpClient::Authenticate(const std::string& user, const std::string& password,
                               const std::vector<TSaslMechanism>& allowed) {
  // Collects mechanism names from every AUTH line, e.g. "AUTH CRAM-MD5 PLAIN" gives CRAM-MD5 and
  // PLAIN; duplicates from both forms do no harm, as only membership is tested.
  std::vector<std::string> offered;
  for (const std::string& e : extensions_) {
    // "AUTH LOGIN PLAIN" and the old form "AUTH=LOGIN".
    if (StartsText("AUTH ", e) || StartsText("AUTH=", e)) {
      std::string rest = e.substr(5);
      while (!rest.empty()) {
        const std::string word = Trim(TakeItem(rest, ' '));
        if (!word.empty()) offered.push_back(word);
      }
    }
  }
  static const TSaslMechanism kPreference[] = {TSaslMechanism::CramSha1, TSaslMechanism::CramMd5,
                                               TSaslMechanism::Plain, TSaslMechanism::Login};
  // Only the first mechanism that is both allowed and offered is tried: after its exchange the
  // loop either returns or fails, so a refused CRAM-SHA1 is not retried with PLAIN.
  for (TSaslMechanism m : kPreference) {
    if (std::find(allowed.begin(), allowed.end(), m) == allowed.end()) continue;
    if (std::find(offered.begin(), offered.end(), SaslName(m)) == offered.end()) continue;
    TFtpReply r;
    switch (m) {
      case TSaslMechanism::Plain: {
        // The PLAIN token is an empty authorization identity, NUL, user, NUL, password, all sent
        // in one command.
        std::string token = std::string(1, '\0') + user + std::string(1, '\0') + password;
        std::string encoded = EncodeBase64(token);
        r = Command("AUTH PLAIN " + encoded, "AUTH PLAIN ***");
        // The copies holding the password are wiped once the command has been sent.
        WipeString(token);
        WipeString(encoded);
        break;
      }
      case TSaslMechanism::Login: {
        r = Command("AUTH LOGIN");
        // Each step goes on only after 334, the server's prompt; any other reply ends the exchange
        // and is judged after the switch.
        if (r.Code == 334) r = Command(EncodeBase64(user), "***");
        if (r.Code == 334) {
          std::string encoded = EncodeBase64(password);
          r = Command(encoded, "***");
          WipeString(encoded);
        }
        break;
      }
      default: {
        r = Command(std::string("AUTH ") + SaslName(m));
        if (r.Code == 334) {
          // The 334 text is the base64 challenge; the answer is the base64 of CramResponse.
          std::string answer = EncodeBase64(CramResponse(m, user, password, DecodeBase64(r.FirstLine())));
          r = Command(answer, "***");
          WipeString(answer);
        }
        break;
      }
    }
    if (r.Code == 334) Command("*");  // cancel an exchange that wants more
    if (r.Code / 100 == 2) return;
    // Carries the server's reply, so the reason for a refusal is shown.
    Fail(_("Authentication Failed") + std::string(" (") + ReplyText(r) + ")", r.Code);
  }
  // Reached when no allowed mechanism is offered, including a server that lists no AUTH at all.
  Fail(_("Authentication Failed"));
}

void TSmtpClient::MailFrom(const std::string& address) {
  std::string line = "MAIL FROM:<" + address + ">";
  // Declares an 8-bit body whenever the server supports it, whatever the message contains.
  if (HasExtension("8BITMIME")) line += " BODY=8BITMIME";
  Expect(Command(line), 2, std::string());
}

bool TSmtpClient::RcptTo(const std::string& address, std::string& refusal) {
  const TFtpReply r = Command("RCPT TO:<" + address + ">");
  if (r.Code / 100 == 2) return true;
  // Only 421 (service closing) ends the session; other refusals let the caller go on with further
  // recipients.
  if (r.Code == 421) Fail(ReplyText(r), r.Code);
  refusal = ReplyText(r);
  return false;
}

void TSmtpClient::Data(const std::string& message, const TProgress& progress) {
  // DATA must be answered with a 3xx reply before the body is sent.
  Expect(Command("DATA"), 3, std::string());
  const std::string stuffed = DotStuff(message);
  // The stuffed text's size, not the message's, is logged and counted in progress.
  log_.Status(_("Sending message") + " (" + std::to_string(stuffed.size()) + " bytes)");
  int64_t sent = 0;
  for (size_t pos = 0; pos < stuffed.size(); pos += kDataChunk) {
    const size_t n = std::min(kDataChunk, stuffed.size() - pos);
    if (socket_.Send(stuffed.data() + pos, n, ReadTimeout) != 0) Fail(socket_.Message());
    sent += static_cast<int64_t>(n);
    if (progress) progress(sent);
  }
  // The final reply follows the end of the data; a 2xx reply means the message was accepted.
  const TFtpReply r = ReadReply();
  Expect(r, 2, std::string());
}

// Errors from QUIT are swallowed (Fail has already closed the socket); Close then runs in either
// case.
void TSmtpClient::Quit() {
  if (socket_.IsOpen()) {
    try {
      Command("QUIT");
    } catch (const ESmtpError&) {
    }
  }
  socket_.Close();
}

}  // namespace sv
