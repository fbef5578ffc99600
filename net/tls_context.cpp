/*
 * Builds and owns the OpenSSL client context and keeps the sessions used for resumption. Create
 * sets up the context once and points its app data and password callback at this object.
 * OnNewSession then queues sessions that OpenSSL reports for connections whose SSL carries this
 * object as its app data, and NextSession hands them out, keeping the one handed out in current_
 * until it is replaced. DescribePeerCertificate, ColonHex and SerialNumberFromText turn a peer
 * certificate into TCerticateInfo fields.
 */
#include "net/tls_context.h"

#include <sys/stat.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstring>

#include "foundation/translate.h"

namespace sv {

namespace {

// Only existing regular files count; an empty path gives false without calling stat.
bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Takes the earliest queued OpenSSL error and clears the rest of the queue; empty when nothing is
// queued.
std::string LastTlsError() {
  const unsigned long e = ERR_get_error();
  if (e == 0) return std::string();
  char buf[256];
  ERR_error_string_n(e, buf, sizeof(buf));
  ERR_clear_error();
  return buf;
}

// The handshake goes on whatever the certificate: the owner decides after it.
int AcceptAnyPeer(int, X509_STORE_CTX*) { return 1; }

}  // namespace

// Sessions are freed before the context they came from.
TTlsContext::~TTlsContext() {
  ForgetSession();
  if (ctx_) SSL_CTX_free(ctx_);
}

// Frees both the queued sessions and the current one; NextSession then returns nullptr until a new
// session arrives.
void TTlsContext::ForgetSession() {
  for (SSL_SESSION* s : fresh_) SSL_SESSION_free(s);
  fresh_.clear();
  if (current_) {
    SSL_SESSION_free(current_);
    current_ = nullptr;
  }
}

// Takes the most recently queued session (the back of fresh_) and frees the one handed out before
// it; with an empty queue the previous one is returned again. The pointer stays owned here and is
// valid until the next call or ForgetSession.
SSL_SESSION* TTlsContext::NextSession() {
  if (!fresh_.empty()) {
    if (current_) SSL_SESSION_free(current_);
    current_ = fresh_.back();
    fresh_.pop_back();
  }
  return current_;
}

int TTlsContext::OnNewSession(SSL* ssl, SSL_SESSION* session) {
  auto* self = static_cast<TTlsContext*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
  // Sessions of any SSL whose app data is not this object are ignored; returning 0 leaves them to
  // OpenSSL.
  if (!self || SSL_get_app_data(ssl) != self) return 0;
  // At most 8 sessions are queued; the oldest is freed to make room, so the ninth pushes out the
  // first.
  constexpr size_t kKept = 8;
  if (self->fresh_.size() >= kKept) {
    SSL_SESSION_free(self->fresh_.front());
    self->fresh_.pop_front();
  }
  self->fresh_.push_back(session);
  return 1;  // we keep the reference
}

// Copies at most `size` bytes without a terminator and returns the count, so a longer password is
// cut to the buffer; returns 0 when no source was given.
int TTlsContext::OnPassword(char* buf, int size, int, void* user) {
  auto* self = static_cast<TTlsContext*>(user);
  if (!self || !self->password_) return 0;
  const std::string pwd = self->password_();
  const int n = static_cast<int>(std::min<size_t>(pwd.size(), static_cast<size_t>(size)));
  std::memcpy(buf, pwd.data(), static_cast<size_t>(n));
  return n;
}

std::string TTlsContext::Create(const std::string& root, const std::string& cert,
                                const std::string& key, TPasswordSource password) {
  // A second call keeps the existing context, ignores the new arguments and reports success.
  if (ctx_) return std::string();
  password_ = std::move(password);
  ERR_clear_error();
  ctx_ = SSL_CTX_new(TLS_client_method());
  if (!ctx_) return _("Error creating SSL session.") + std::string(" ") + LastTlsError();
  SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
  SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, AcceptAnyPeer);
  SSL_CTX_set_app_data(ctx_, this);
  // Client caching without OpenSSL's internal store: sessions reach this object only through
  // OnNewSession.
  SSL_CTX_set_session_cache_mode(ctx_, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
  SSL_CTX_sess_set_new_cb(ctx_, &TTlsContext::OnNewSession);
  SSL_CTX_set_default_passwd_cb(ctx_, &TTlsContext::OnPassword);
  SSL_CTX_set_default_passwd_cb_userdata(ctx_, this);
  // If any one of the three files is missing, neither extra roots nor a client identity are
  // loaded, and this is not an error.
  if (FileExists(root) && FileExists(cert) && FileExists(key)) {
    std::string failure;
    // The first file that fails to load names the error; the context is then freed, so IsCreated
    // stays false and a later Create can try again.
    if (SSL_CTX_load_verify_locations(ctx_, root.c_str(), nullptr) != 1) {
      failure = root;
    } else if (SSL_CTX_use_certificate_chain_file(ctx_, cert.c_str()) != 1) {
      failure = cert;
    } else if (SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
               SSL_CTX_check_private_key(ctx_) != 1) {
      failure = key;
    }
    if (!failure.empty()) {
      std::string reason = _("Could not load the certificate file") + " \"" + failure + "\": " +
                           LastTlsError();
      SSL_CTX_free(ctx_);
      ctx_ = nullptr;
      return reason;
    }
  }
  return std::string();
}

// Upper-case hex bytes joined by colons, e.g. {0x01, 0xA2} gives "01:A2"; zero length gives an
// empty text.
std::string ColonHex(const unsigned char* data, size_t length) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    if (i) out += ':';
    out += kHex[data[i] >> 4];
    out += kHex[data[i] & 15];
  }
  return out;
}

// Leading zero digits are not counted, so "00:00:12:34:56:78" fits. A ninth significant digit or a
// character that is not hex gives 0. Eight-digit values above 7FFFFFFF wrap to negative through
// the 32-bit cast, e.g. "FF:FF:FF:FF" gives -1.
int32_t SerialNumberFromText(const std::string& colon_hex) {
  uint64_t value = 0;
  int digits = 0;
  for (char c : colon_hex) {
    if (c == ':') continue;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return 0;
    if (digits > 0 || d != 0) ++digits;
    if (digits > 8) return 0;
    value = value * 16 + static_cast<uint64_t>(d);
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

TCerticateInfo DescribePeerCertificate(SSL* ssl, const std::string& server) {
  TCerticateInfo info;
  // ValidUntil starts as now and keeps that value when there is no certificate or its expiry
  // cannot be read.
  info.ValidUntil = Now();
  // The get1 call adds a reference, which X509_free releases at the end.
  X509* cert = ssl ? SSL_get1_peer_certificate(ssl) : nullptr;
  if (!cert) return info;
  info.Server = server;
  // The version is stored counting from zero, so a v3 certificate reads 2 and is reported as 3.
  info.Version = static_cast<int32_t>(X509_get_version(cert) + 1);
  if (const ASN1_INTEGER* serial = X509_get0_serialNumber(cert)) {
    BIGNUM* bn = ASN1_INTEGER_to_BN(serial, nullptr);
    if (bn) {
      // The serial goes to big-endian bytes, then colon hex, then a 32-bit number, so larger
      // serials end up as 0.
      std::vector<unsigned char> bytes(static_cast<size_t>(BN_num_bytes(bn)));
      BN_bn2bin(bn, bytes.data());
      info.SerialNumber = SerialNumberFromText(ColonHex(bytes.data(), bytes.size()));
      BN_free(bn);
    }
  }
  if (char* issuer = X509_NAME_oneline(X509_get_issuer_name(cert), nullptr, 0)) {
    info.Issuer = issuer;
    OPENSSL_free(issuer);
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int md_len = 0;
  // The fingerprint is the certificate's MD5 digest in colon hex.
  if (X509_digest(cert, EVP_md5(), md, &md_len) == 1) info.Fingerprint = ColonHex(md, md_len);
  if (const ASN1_TIME* until = X509_get0_notAfter(cert)) {
    tm t{};
    // The expiry is read as a UTC date and time and converted to local time; a date or time that
    // does not encode leaves the default.
    if (ASN1_TIME_to_tm(until, &t) == 1) {
      TDateTime utc;
      TDateTime time_part;
      if (TryEncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, utc) &&
          TryEncodeTime(t.tm_hour, t.tm_min, t.tm_sec, 0, time_part)) {
        info.ValidUntil = UtcToLocal(utc + time_part);
      }
    }
  }
  X509_free(cert);
  return info;
}

}  // namespace sv
