/*
 * Turns FTP server lines into replies and pulls values out of reply texts. TFtpReplyParser
 * collects the lines of one reply up to its closing line. It keeps the code of the first line, so
 * it must be Reset before the next reply. The free functions read a 227 or 229 text into a data
 * port, a 257 text into a folder, and an MDTM text into a time.
 */
#include "net/ftp_reply.h"

#include <cctype>

#include "foundation/string_utils.h"

namespace sv {

namespace {

bool HasCode(const std::string& line) {
  // A code needs three digits followed by the end of the line, a blank or '-'; "2301 x" and "23 x"
  // cannot start a reply.
  return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
         std::isdigit(static_cast<unsigned char>(line[1])) &&
         std::isdigit(static_cast<unsigned char>(line[2])) &&
         (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

}  // namespace

std::string TFtpReply::Text() const {
  std::string out;
  for (const std::string& l : Lines) {
    if (!out.empty()) out += ' ';
    out += l;
  }
  return out;
}

void TFtpReplyParser::Reset() {
  reply_ = TFtpReply();
  started_ = false;
  code_text_.clear();
}

bool TFtpReplyParser::AddLine(const std::string& line, bool& malformed) {
  malformed = false;
  if (!started_) {
    if (!HasCode(line)) {
      malformed = true;
      return false;
    }
    started_ = true;
    // The code text is kept so the closing line can be recognised by the same three digits; stoi
    // cannot fail here because HasCode checked them.
    code_text_ = line.substr(0, 3);
    reply_.Code = std::stoi(code_text_);
    // The text starts after the code and its separator, and "220" alone adds an empty line; a
    // blank after the code completes the reply at once, while '-' opens a multi-line reply.
    reply_.Lines.push_back(line.size() > 4 ? line.substr(4) : std::string());
    return line.size() == 3 || line[3] == ' ';
  }
  // Only the same code followed by a blank or nothing closes the reply; "230-more" inside a 230
  // reply, or a line with another code, is stored whole as text. "230-Welcome", "hi", "230 Done"
  // give code 230 with lines Welcome, hi, Done.
  if (line.size() >= 3 && line.compare(0, 3, code_text_) == 0 &&
      (line.size() == 3 || line[3] == ' ')) {
    reply_.Lines.push_back(line.size() > 4 ? line.substr(4) : std::string());
    return true;
  }
  reply_.Lines.push_back(line);
  return false;
}

bool ParsePasvReply(const std::string& text, std::string& address, uint16_t& port) {
  // Tries each position where a run of digits begins, so the reply code is tried first and fails
  // after one number, because a blank follows it.
  for (size_t start = 0; start < text.size(); ++start) {
    if (!std::isdigit(static_cast<unsigned char>(text[start]))) continue;
    if (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) continue;
    int values[6];
    size_t pos = start;
    int n = 0;
    for (; n < 6; ++n) {
      if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) break;
      int v = 0;
      int digits = 0;
      // At most four digits are read per number; a longer run leaves pos on a digit, which is not
      // a comma, and ends the attempt.
      while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && digits < 4) {
        v = v * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
      }
      if (v > 255) break;
      values[n] = v;
      if (n < 5) {
        if (pos >= text.size() || text[pos] != ',') {
          // n is raised so it counts the number just stored; only a full set of six reaches 6.
          ++n;
          break;
        }
        ++pos;
      }
    }
    if (n == 6) {
      address = std::to_string(values[0]) + "." + std::to_string(values[1]) + "." +
                std::to_string(values[2]) + "." + std::to_string(values[3]);
      // For "(h1,h2,h3,h4,19,137)" the port is 19 * 256 + 137 = 5001.
      port = static_cast<uint16_t>(values[4] * 256 + values[5]);
      return true;
    }
  }
  return false;
}

bool ParseEpsvReply(const std::string& text, uint16_t& port) {
  const size_t open = text.find('(');
  // Needs "(", three delimiters and at least one more character after them.
  if (open == std::string::npos || open + 4 >= text.size()) return false;
  const char d = text[open + 1];
  // The delimiter is whatever follows "(", and it must appear three times in a row and once more
  // after the digits: "(|||6446|)" gives 6446.
  if (text[open + 2] != d || text[open + 3] != d) return false;
  size_t pos = open + 4;
  long v = 0;
  int digits = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    v = v * 10 + (text[pos] - '0');
    // Stops as soon as the number passes 65535, so an overlong port is refused and not cut to 16
    // bits.
    if (v > 65535) return false;
    ++pos;
    ++digits;
  }
  if (digits == 0 || pos >= text.size() || text[pos] != d) return false;
  port = static_cast<uint16_t>(v);
  return true;
}

bool Parse257Path(const std::string& text, std::string& path) {
  const size_t open = text.find('"');
  if (open == std::string::npos) return false;
  path.clear();
  // The text '257 "/a ""b""" created' gives /a "b": each doubled quote adds one, and the first
  // single quote ends the path.
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        path += '"';
        ++i;
        continue;
      }
      return true;
    }
    path += text[i];
  }
  return true;
}

bool ParseFtpTime(const std::string& text, TDateTime& dt) {
  const std::string t = Trim(text);
  if (t.size() < 14) return false;
  for (size_t i = 0; i < 14; ++i)
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  const auto num = [&](size_t pos, size_t len) { return std::stoi(t.substr(pos, len)); };
  int msec = 0;
  // A fraction is read only when a dot and at least one more character follow the 14 digits; its
  // digits are padded or cut to three, so ".5" gives 500 ms and ".123456" gives 123 ms.
  if (t.size() > 15 && t[14] == '.') {
    std::string frac;
    for (size_t i = 15; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
      frac += t[i];
    frac = (frac + "000").substr(0, 3);
    msec = std::stoi(frac);
  }
  TDateTime date, time;
  // Digits 0-3 are the year, then two each for month, day, hour, minute and second; an impossible
  // date or time makes the whole text fail.
  if (!TryEncodeDate(num(0, 4), num(4, 2), num(6, 2), date)) return false;
  if (!TryEncodeTime(num(8, 2), num(10, 2), num(12, 2), msec, time)) return false;
  dt = date + time;
  return true;
}

std::string FormatFtpTime(TDateTime dt) { return FormatDateTime("yyyymmddhhnnss", dt); }

}  // namespace sv
