/*
 * Builds the text of a mail for SMTP. BuildMimeMessage writes the headers, encoding non-ASCII
 * header text as UTF-8 base64 encoded words folded onto continuation lines. The body that follows
 * is one text part, a multipart/alternative of several texts, or a multipart/mixed with the
 * attachments after the text. A part goes as 8bit when it has no NUL and no line longer than 998
 * bytes (and, for attachments, is text/plain), otherwise as base64 in 76-character lines, and
 * every boundary is a fresh random hex string. DotStuff prepares the finished message for the DATA
 * phase; ParseAddressList and FormatMailbox convert between address text and TMailAddress.
 */
#include "net/mail_mime.h"

#include <openssl/rand.h>

#include <cmath>
#include <cstring>
#include <ctime>

#include "foundation/string_utils.h"
#include "foundation/unicode.h"

namespace sv {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kMaxLine = 78;
constexpr size_t kMax8BitLine = 998;

bool IsPlainAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c < 32 || c > 126) return false;
  // Text holding "=?" also counts as not plain, so a literal value that looks like an encoded word
  // gets encoded and is not decoded by the reader.
  return text.find("=?") == std::string_view::npos;
}

// Length of the UTF-8 sequence that begins with `lead` (1 for a stray byte).
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Encoded words of at most 75 characters; the first fits behind `used`.
std::string EncodedWords(std::string_view text, size_t used) {
  static const std::string kOpen = "=?UTF-8?B?";
  static const std::string kClose = "?=";
  std::string out;
  // An encoded word is at most 75 characters (RFC 2047 2).
  constexpr size_t kMaxWord = 75;
  // The first word must fit after `used` characters, but used counts as at most 58, so at least 20
  // characters remain; after "Subject: " (used 9) room is min(75, 69) = 69.
  size_t room = std::min(kMaxWord, kMaxLine - std::min(used, kMaxLine - 20));
  size_t pos = 0;
  while (pos < text.size()) {
    // Characters whose base64 form fits the room, whole UTF-8 sequences only.
    const size_t max_bytes = std::max<size_t>(3, (room - kOpen.size() - kClose.size()) / 4 * 3);
    size_t end = pos;
    while (end < text.size()) {
      const size_t n = std::min(Utf8Length(static_cast<unsigned char>(text[end])), text.size() - end);
      // A sequence longer than max_bytes is still taken when it is the first one of its word, so
      // each pass advances.
      if (end + n - pos > max_bytes && end > pos) break;
      end += n;
    }
    // Later words go on continuation lines (CR LF and a blank), which a reader joins back.
    if (!out.empty()) out += "\r\n ";
    out += kOpen + EncodeBase64(text.substr(pos, end - pos)) + kClose;
    pos = end;
    room = kMaxWord;
  }
  return out;
}

std::string QuoteParameter(std::string_view value) {
  // Non-ASCII values become encoded words inside quotes, with 30 characters counted as used; plain
  // values get a backslash before '"' and '\', so a"b becomes "a\"b".
  if (!IsPlainAscii(value)) return "\"" + EncodedWords(value, 30) + "\"";
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string RandomBoundary() {
  unsigned char bytes[12];
  // Twelve bytes give 24 hex digits; std::rand fills them only when the OpenSSL generator reports
  // failure.
  if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
    for (size_t i = 0; i < sizeof(bytes); ++i) bytes[i] = static_cast<unsigned char>(std::rand());
  }
  std::string hex;
  static const char kHex[] = "0123456789abcdef";
  for (unsigned char b : bytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return "=_savrin_" + hex;
}

// CR LF line ends for text sent as 8bit.
std::string CrLfLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 40);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // CR, LF and CR LF each become one CR LF: "a\rb\nc\r\n" gives "a\r\nb\r\nc\r\n".
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Text that may go as 8bit: no NUL and no line longer than 998 bytes.
bool SafeAs8Bit(std::string_view text) {
  size_t line = 0;
  for (char c : text) {
    if (c == '\0') return false;
    // The count restarts at each CR or LF, so a line of 998 bytes is allowed and one of 999 is
    // not.
    if (c == '\r' || c == '\n') {
      line = 0;
    } else if (++line > kMax8BitLine) {
      return false;
    }
  }
  return true;
}

std::string PriorityHeaders(TMailPriority p) {
  switch (p) {
    case TMailPriority::Highest: return "X-Priority: 1 (Highest)\r\nImportance: high\r\n";
    case TMailPriority::High: return "X-Priority: 2 (High)\r\nImportance: high\r\n";
    case TMailPriority::Low: return "X-Priority: 4 (Low)\r\nImportance: low\r\n";
    case TMailPriority::Lowest: return "X-Priority: 5 (Lowest)\r\nImportance: low\r\n";
    // Any other priority adds no priority headers.
    default: return std::string();
  }
}

std::string AddressHeader(const char* name, const std::vector<TMailAddress>& list) {
  // An empty list writes no header at all; each further mailbox goes on a continuation line after
  // the comma.
  if (list.empty()) return std::string();
  std::string out = std::string(name) + ": ";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ",\r\n ";
    out += FormatMailbox(list[i]);
  }
  return out + "\r\n";
}

std::string TextPart(const TMimeTextPart& part) {
  const bool eight = SafeAs8Bit(part.Text);
  std::string out = "Content-Type: " + part.ContentType + "\r\nContent-Transfer-Encoding: " +
                    (eight ? "8bit" : "base64") + "\r\n\r\n";
  if (eight) {
    out += CrLfLines(part.Text);
    // Text without a final line break gets one, so the part always ends in CR LF before the
    // delimiter that the caller adds.
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
  } else {
    out += EncodeBase64(part.Text, 76) + "\r\n";
  }
  return out;
}

std::string AttachmentPart(const TMimeAttachment& a) {
  // Only text/plain attachments (case ignored) can go as 8bit; any other type, and text that fails
  // SafeAs8Bit, goes as base64. The file name is given both as the Content-Type name and as the
  // Content-Disposition filename.
  const bool eight = StartsText("text/plain", a.ContentType) && SafeAs8Bit(a.Data);
  std::string out = "Content-Type: " + a.ContentType + ";\r\n name=" + QuoteParameter(a.FileName) +
                    "\r\nContent-Transfer-Encoding: " + (eight ? "8bit" : "base64") +
                    "\r\nContent-Disposition: attachment;\r\n filename=" + QuoteParameter(a.FileName) +
                    "\r\n\r\n";
  if (eight) {
    out += CrLfLines(a.Data);
    if (out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
  } else {
    out += EncodeBase64(a.Data, 76) + "\r\n";
  }
  return out;
}

std::string TextBody(const std::vector<TMimeTextPart>& texts) {
  // No texts still gives a valid, empty text/plain part, and a single text needs no multipart
  // wrapper.
  if (texts.empty()) return TextPart({"text/plain; charset=utf-8", std::string()});
  if (texts.size() == 1) return TextPart(texts.front());
  const std::string boundary = RandomBoundary();
  std::string out = "Content-Type: multipart/alternative;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
  // The line break before a delimiter belongs to it (RFC 2046 5.1.1): one
  // more keeps the part's own last line break.
  for (const TMimeTextPart& t : texts) out += "--" + boundary + "\r\n" + TextPart(t) + "\r\n";
  return out + "--" + boundary + "--\r\n";
}

}  // namespace

// Commas and semicolons split the text only outside double quotes and angle brackets, so a display
// name holding a comma stays in one item.
std::vector<TMailAddress> ParseAddressList(std::string_view text) {
  std::vector<std::string> items;
  std::string item;
  bool quoted = false;
  int angle = 0;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '<') ++angle;
    if (!quoted && c == '>' && angle > 0) --angle;
    if (!quoted && angle == 0 && (c == ',' || c == ';')) {
      items.push_back(item);
      item.clear();
      continue;
    }
    item += c;
  }
  items.push_back(item);
  std::vector<TMailAddress> out;
  for (std::string& raw : items) {
    std::string s = Trim(raw);
    if (s.empty()) continue;
    TMailAddress a;
    // The last "<...>" pair is the address, and the text before it, without enclosing quotes, is
    // the name; an item without brackets is all address, and items with an empty address are
    // dropped.
    const size_t lt = s.rfind('<');
    const size_t gt = s.rfind('>');
    if (lt != std::string::npos && gt != std::string::npos && gt > lt) {
      a.Address = Trim(s.substr(lt + 1, gt - lt - 1));
      std::string name = Trim(s.substr(0, lt));
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
      a.Name = name;
    } else {
      a.Address = s;
    }
    if (!a.Address.empty()) out.push_back(std::move(a));
  }
  return out;
}

std::string EncodeBase64(std::string_view data, size_t line_length) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4 + (line_length ? data.size() / line_length * 2 : 0));
  size_t col = 0;
  auto put = [&](char c) {
    // A break goes in before the next character once a line is full, so the output never ends in
    // CR LF, and line_length 0 gives one unbroken line.
    if (line_length && col == line_length) {
      out += "\r\n";
      col = 0;
    }
    out += c;
    ++col;
  };
  size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const uint32_t v = (uint32_t(uint8_t(data[i])) << 16) | (uint32_t(uint8_t(data[i + 1])) << 8) |
                       uint8_t(data[i + 2]);
    put(kBase64[v >> 18]);
    put(kBase64[(v >> 12) & 63]);
    put(kBase64[(v >> 6) & 63]);
    put(kBase64[v & 63]);
  }
  // One left-over byte gives two characters and "==", two give three and "=": "Ma" gives "TWE=".
  if (i < data.size()) {
    uint32_t v = uint32_t(uint8_t(data[i])) << 16;
    if (i + 1 < data.size()) v |= uint32_t(uint8_t(data[i + 1])) << 8;
    put(kBase64[v >> 18]);
    put(kBase64[(v >> 12) & 63]);
    put(i + 1 < data.size() ? kBase64[(v >> 6) & 63] : '=');
    put('=');
  }
  return out;
}

std::string DecodeBase64(std::string_view text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    // Anything outside the alphabet, including '=', CR, LF and NUL, is skipped, and fewer than
    // eight bits left at the end are dropped.
    const char* p = c ? std::strchr(kBase64, c) : nullptr;
    if (!p) continue;
    acc = (acc << 6) | static_cast<uint32_t>(p - kBase64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Each full byte is taken from the top of the pending bits; bits pushed out of the 32-bit
      // accumulator were already written out.
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string EncodeHeaderText(std::string_view text, size_t used) {
  if (IsPlainAscii(text)) return std::string(text);
  return EncodedWords(text, used);
}

std::string FormatMailbox(const TMailAddress& mailbox) {
  if (mailbox.Name.empty()) return "<" + mailbox.Address + ">";
  std::string name;
  if (!IsPlainAscii(mailbox.Name)) {
    // Non-ASCII names become encoded words with 10 characters counted as used.
    name = EncodedWords(mailbox.Name, 10);
  } else {
    // A phrase with specials is quoted (RFC 5322 3.2.5).
    bool special = false;
    for (char c : mailbox.Name)
      if (std::strchr("()<>[]:;@\\,.\"", c)) special = true;
    if (special) {
      name = "\"";
      for (char c : mailbox.Name) {
        if (c == '"' || c == '\\') name += '\\';
        name += c;
      }
      name += "\"";
    } else {
      name = mailbox.Name;
    }
  }
  return name + " <" + mailbox.Address + ">";
}

std::string DotStuff(std::string_view message) {
  std::string lines = CrLfLines(message);
  std::string out;
  out.reserve(lines.size() + 16);
  bool line_start = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A line beginning with '.' gets one more, which the receiver removes, so such a line cannot
    // end the data early: "a\n.b" becomes "a\r\n..b\r\n.\r\n".
    if (line_start && lines[i] == '.') out += '.';
    out += lines[i];
    line_start = lines[i] == '\n';
  }
  // A missing final CR LF is added before the lone "." line that ends the DATA command.
  if (!out.empty() && !line_start) out += "\r\n";
  return out + ".\r\n";
}

std::string MimeTypeOfFile(std::string_view file_name) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"txt", "text/plain"},        {"log", "text/plain"},        {"ini", "text/plain"},
      {"csv", "text/csv"},          {"htm", "text/html"},         {"html", "text/html"},
      {"xml", "text/xml"},          {"css", "text/css"},          {"zip", "application/zip"},
      {"gz", "application/gzip"},   {"7z", "application/x-7z-compressed"},
      {"pdf", "application/pdf"},   {"json", "application/json"}, {"rtf", "application/rtf"},
      {"doc", "application/msword"}, {"xls", "application/vnd.ms-excel"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"odt", "application/vnd.oasis.opendocument.text"},
      {"png", "image/png"},         {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},         {"bmp", "image/bmp"},         {"svg", "image/svg+xml"},
      {"webp", "image/webp"},       {"mp3", "audio/mpeg"},        {"wav", "audio/wav"},
      {"mp4", "video/mp4"},         {"eml", "message/rfc822"},
  };
  const size_t slash = file_name.find_last_of('/');
  // Only the part after the last '/' is looked at, and a leading dot starts no extension, so
  // ".log" and names without an extension give application/octet-stream; the extension is compared
  // in lower case.
  const std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string_view::npos && dot > 0) {
    const std::string ext = AsciiLowerCase(base.substr(dot + 1));
    for (const auto& [e, type] : kTypes)
      if (ext == e) return type;
  }
  return "application/octet-stream";
}

std::string MailDate(TDateTime local_time) {
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // TDateTime day 0 is 1899-12-30; Unix day 0 is day 25569.
  const double seconds = std::floor((local_time - 25569.0) * 86400.0 + 0.5);
  // The local wall time is taken as seconds as if it were UTC, so gmtime_r gives the same
  // wall-clock fields back with no zone shift.
  const time_t as_utc = static_cast<time_t>(seconds);
  std::tm tm{};
  gmtime_r(&as_utc, &tm);
  // The local offset at that moment: the local wall-clock seconds minus UTC.
  std::tm local = tm;
  local.tm_isdst = -1;
  const time_t real = mktime(&local);
  // mktime reads those fields as local time, and the difference is the zone offset: in a zone at
  // UTC+2, 12:00 as UTC minus 12:00 local is 7200 s, or 120 minutes, written "+0200".
  const long offset = static_cast<long>(as_utc - real) / 60;
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday],
                tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
                offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
  return buf;
}

std::string BuildMimeMessage(const TMimeMessage& m) {
  std::string h;
  h += "From: " + FormatMailbox(m.From) + "\r\n";
  h += AddressHeader("To", m.To);
  h += AddressHeader("Cc", m.Cc);
  h += "Subject: " + EncodeHeaderText(m.Subject, 9) + "\r\n";
  // A Date of 0 means the current time.
  h += "Date: " + MailDate(m.Date != 0 ? m.Date : Now()) + "\r\n";
  // The boundary minus its 9-character prefix leaves 24 random hex digits, followed by the Unix
  // time and the host, which is "localhost" when none is set.
  h += "Message-ID: <" + RandomBoundary().substr(9) + "." + std::to_string(static_cast<long long>(std::time(nullptr))) +
       "@" + (m.MessageIdHost.empty() ? std::string("localhost") : m.MessageIdHost) + ">\r\n";
  h += PriorityHeaders(m.Priority);
  for (const auto& [name, value] : m.ExtraHeaders)
    h += name + ": " + EncodeHeaderText(value, name.size() + 2) + "\r\n";
  h += "MIME-Version: 1.0\r\n";
  // Without attachments, the text body's own Content-Type line joins the headers and its content
  // follows them directly.
  if (m.Attachments.empty()) return h + TextBody(m.Texts);
  const std::string boundary = RandomBoundary();
  h += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
  // Readers that understand MIME skip this preamble; the text body is the first part and each
  // attachment a further part.
  h += "This is a multi-part message in MIME format.\r\n";
  h += "--" + boundary + "\r\n" + TextBody(m.Texts) + "\r\n";
  for (const TMimeAttachment& a : m.Attachments) h += "--" + boundary + "\r\n" + AttachmentPart(a) + "\r\n";
  return h + "--" + boundary + "--\r\n";
}

}  // namespace sv
