// The MIME writer of the mail sender: builds one Internet message (RFC 5322
// with MIME, RFC 2045-2047) from a sender, recipients, subject, text parts,
// attachments and extra headers, and prepares it for the SMTP DATA phase.
//
// Headers that are not plain ASCII are written as RFC 2047 encoded words
// (UTF-8, "B" encoding), split so that no header line grows beyond 78
// characters and no UTF-8 sequence is cut. Attachments are base64 in lines
// of 76 characters, except text/plain files that are safe as 8bit (lines of
// at most 998 bytes, no NUL): those go as they are, with CR LF line ends.
// Bcc recipients never appear in the headers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/date_time.h"

namespace sv {

// One mailbox: an optional display name and the address.
struct TMailAddress {
  std::string Name;
  std::string Address;
};

// "a@x.org, Name <b@x.org>, ..." cut into mailboxes: items separated by ","
// or ";" outside double quotes and angle brackets; "Name <addr>" gives both,
// a bare item is the address. Empty items are skipped.
std::vector<TMailAddress> ParseAddressList(std::string_view text);

// Base64 (RFC 4648); with line_length > 0 a CR LF after every line_length
// characters (not after the last line).
std::string EncodeBase64(std::string_view data, size_t line_length = 0);
// The bytes of a base64 text; characters outside the alphabet are skipped.
std::string DecodeBase64(std::string_view text);

// The header text as it goes after "Name: ": unchanged when it is printable
// ASCII, else encoded words. `used` is the length of the header name with
// ": " (the first line is shorter by it).
std::string EncodeHeaderText(std::string_view text, size_t used = 0);
// "Name <address>" with the name quoted or encoded as needed; the address
// alone when there is no name.
std::string FormatMailbox(const TMailAddress& mailbox);

// The body of the DATA phase: every line end becomes CR LF, a line that
// begins with "." gets a second "." in front (RFC 5321 4.5.2), and the text
// ends with CR LF "." CR LF.
std::string DotStuff(std::string_view message);

// The content type of a file by its extension ("application/octet-stream"
// when the extension is unknown).
std::string MimeTypeOfFile(std::string_view file_name);

// Local date and time in the form of RFC 5322 ("Sat, 12 Dec 2026 11:30:00 +0100").
std::string MailDate(TDateTime local_time);

enum class TMailPriority { Highest, High, Normal, Low, Lowest };

// One attachment of a message: the file's bytes, the name shown and its
// content type.
struct TMimeAttachment {
  std::string FileName;     // name shown to the reader, without folder
  std::string ContentType;  // as the caller gave it
  std::string Data;
};

// One text part: its content type (with charset) and text.
struct TMimeTextPart {
  std::string ContentType;
  std::string Text;
};

struct TMimeMessage {
  TMailAddress From;
  std::vector<TMailAddress> To, Cc;
  std::string Subject;
  TMailPriority Priority = TMailPriority::Normal;
  // Either one text part, or a text and an HTML part shown as alternatives.
  std::vector<TMimeTextPart> Texts;
  std::vector<TMimeAttachment> Attachments;
  // Extra headers in order (name, value); values are encoded like the
  // subject when needed.
  std::vector<std::pair<std::string, std::string>> ExtraHeaders;
  TDateTime Date = 0;         // 0: now
  std::string MessageIdHost;  // the part after "@" of Message-ID
};

// The complete message with CR LF line ends (not dot-stuffed).
std::string BuildMimeMessage(const TMimeMessage& message);

}  // namespace sv
