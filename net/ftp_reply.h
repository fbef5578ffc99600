// Reading FTP replies and the few reply texts the client takes apart: the
// address of a passive data port (227 and 229), the folder of a 257 reply
// and the time of an MDTM reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/date_time.h"

namespace sv {

// One complete reply: its code and its text lines (the code and the '-' or
// blank behind it removed from the first and the last line).
struct TFtpReply {
  int Code = 0;
  std::vector<std::string> Lines;
  // The first text line; empty when there is none.
  std::string FirstLine() const { return Lines.empty() ? std::string() : Lines.front(); }
  // All lines joined with blanks.
  std::string Text() const;
};

// Collects the lines of one reply. A reply is "ddd text" or "ddd-text",
// continuation lines and a last line "ddd text" with the same code (RFC 959
// 4.2). Lines without a code in front inside a multi-line reply are text.
class TFtpReplyParser {
 public:
  // Adds one received line (without CR LF); true when the reply is complete.
  // A line that cannot start a reply (no three digits) is refused with
  // false and `malformed` set.
  bool AddLine(const std::string& line, bool& malformed);
  const TFtpReply& Reply() const { return reply_; }
  void Reset();

 private:
  TFtpReply reply_;
  bool started_ = false;
  std::string code_text_;
};

// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": the first run of six
// comma-separated numbers. False when there is none or a number is above 255.
bool ParsePasvReply(const std::string& text, std::string& address, uint16_t& port);
// "229 Entering Extended Passive Mode (|||port|)": any delimiter character.
bool ParseEpsvReply(const std::string& text, uint16_t& port);
// The folder of a 257 reply: the text between the first double quote and the
// closing one, with every doubled quote inside read as one (RFC 959 appendix
// II). False when the text holds no opening quote; an unclosed quote takes
// the rest of the text.
bool Parse257Path(const std::string& text, std::string& path);
// "YYYYMMDDHHMMSS" with an optional fraction ".sss"; no zone conversion.
bool ParseFtpTime(const std::string& text, TDateTime& dt);
// The inverse: "YYYYMMDDHHMMSS".
std::string FormatFtpTime(TDateTime dt);

}  // namespace sv
