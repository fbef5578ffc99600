/*
 * Turns the raw text of a folder listing into TFtpListItem entries. ParseListing splits the text
 * into lines, drops a trailing CR and empty lines, and passes each line to the MLSD parser or, for
 * LIST, to the Unix parser and then the Windows parser. A line that fits no form is left out, so a
 * line like "total 12" falls through: its first character fails the Unix mode check, and it has
 * fewer than four tokens for the Windows form. LIST times are taken as local and converted to UTC;
 * MLSD times are UTC and converted to local.
 */
#include "net/ftp_listing.h"

#include <cctype>
#include <cstring>

#include "foundation/string_utils.h"
#include "net/ftp_reply.h"

namespace sv {

namespace {

// An empty string is rejected, so a missing field never passes as a number.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Maps a three-letter English month abbreviation, in any case, to 1 to 12, and anything else to 0.
// For example, "Feb" gives 2 and "February" gives 0.
int MonthOf(const std::string& s) {
  static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
  if (s.size() != 3) return 0;
  std::string l;
  for (char c : s) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < 12; ++i)
    if (l == kMonths[i]) return i + 1;
  return 0;
}

// Blank-separated tokens with the offset just behind each one.
struct TToken {
  std::string Text;
  size_t End;
};

// Runs of blanks separate the tokens. End is the offset just past each token, and the parsers use
// it to cut the name out of the original line so that blanks inside names survive. For example, "a
// b" gives ("a", 1) and ("b", 4).
std::vector<TToken> Tokens(const std::string& line) {
  std::vector<TToken> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    out.push_back({line.substr(start, i - start), i});
  }
  return out;
}

// Keeps an item's two times consistent: the local time as given and its UTC equivalent.
void SetLocalTime(TFtpListItem& item, TDateTime local) {
  item.ModifiedDate = local;
  item.ModifiedDateGMT = LocalToUtc(local);
}

// Accepts "h:mm", "hh:mm" and "hh:mm:ss", dropping the seconds. For example, "9:05" gives 9 and 5,
// "24:00" fails the range check, and "10:5" fails because minutes need two digits.
bool ParseHourMinute(const std::string& s, int& h, int& m) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos) return false;
  const std::string hs = s.substr(0, colon);
  std::string ms = s.substr(colon + 1);
  if (ms.size() > 2 && ms[2] == ':') ms = ms.substr(0, 2);  // hh:mm:ss
  if (!AllDigits(hs) || !AllDigits(ms) || hs.size() > 2 || ms.size() != 2) return false;
  h = std::stoi(hs);
  m = std::stoi(ms);
  return h < 24 && m < 60;
}

// The first ten characters must form a mode string. From the third token on, each token is tried
// as the start of a date, and the token just before it is taken as the size. For example, in
// "-rw-r--r-- 1 u g 1234 Jan 15 10:30 a.txt" the date is found at "Jan": size 1234, 15 January at
// 10:30 with no year, and name "a.txt".
bool ParseUnixLine(const std::string& line, TDateTime now, TFtpListItem& item) {
  if (line.size() < 10) return false;
  const char kind = line[0];
  if (!std::strchr("-dlbcps", kind)) return false;
  for (int i = 1; i < 10; ++i)
    if (!std::strchr("rwxsStTl-", line[static_cast<size_t>(i)])) return false;
  const std::vector<TToken> tok = Tokens(line);
  // Find the date: "Mon DD YYYY|HH:MM" or "YYYY-MM-DD HH:MM", after a size.
  for (size_t i = 2; i < tok.size(); ++i) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    size_t name_after = 0;
    bool has_year = true;
    const int m = MonthOf(tok[i].Text);
    // Month form: the token before it must be all digits (the size), and the day follows. The
    // third part is either a four-digit year or a time, and a time means the year was left out.
    if (m != 0 && i + 2 < tok.size() && AllDigits(tok[i + 1].Text) && AllDigits(tok[i - 1].Text)) {
      month = m;
      day = std::stoi(tok[i + 1].Text);
      const std::string& yt = tok[i + 2].Text;
      if (AllDigits(yt) && yt.size() == 4) {
        year = std::stoi(yt);
      } else if (ParseHourMinute(yt, hour, minute)) {
        has_year = false;
      } else {
        continue;
      }
      name_after = tok[i + 2].End;
    } else if (tok[i].Text.size() == 10 && tok[i].Text[4] == '-' && tok[i].Text[7] == '-' &&
               i + 1 < tok.size() && AllDigits(tok[i - 1].Text) &&
               AllDigits(tok[i].Text.substr(0, 4)) && ParseHourMinute(tok[i + 1].Text, hour, minute)) {
      year = std::stoi(tok[i].Text.substr(0, 4));
      month = std::stoi(tok[i].Text.substr(5, 2));
      day = std::stoi(tok[i].Text.substr(8, 2));
      name_after = tok[i + 1].End;
    } else {
      continue;
    }
    // Only the single blank after the date is skipped. The line must have at least one character
    // after it, and any further leading blanks stay part of the name.
    if (name_after + 1 >= line.size()) return false;
    if (!has_year) {
      int ny, nm, nd;
      DecodeDate(now, ny, nm, nd);
      year = ny;
    }
    TDateTime date, time;
    if (!TryEncodeDate(year, month, day, date)) {
      // 29 February of a year-less entry in a non-leap year: last year's.
      if (has_year || !TryEncodeDate(year - 1, month, day, date)) return false;
      --year;
    }
    TryEncodeTime(hour, minute, 0, 0, time);
    TDateTime when = date + time;
    // A year-less date more than a day ahead of now belongs to the year before. For example, with
    // now in March 2024, "Dec 20 10:00" becomes 20 December 2023.
    if (!has_year && when > now + 1) {
      if (!TryEncodeDate(year - 1, month, day, date)) return false;
      when = date + time;
    }
    item = TFtpListItem();
    // The size token is the one just before the date, which was already checked to be all digits.
    TryStrToInt64(tok[i - 1].Text, item.Size);
    SetLocalTime(item, when);
    std::string name = line.substr(name_after + 1);
    // For links, " -> " splits the listed text into the name and LinkTarget. For example, "lib ->
    // usr/lib" gives the name "lib".
    if (kind == 'l') {
      const size_t arrow = name.find(" -> ");
      if (arrow != std::string::npos) {
        item.LinkTarget = name.substr(arrow + 4);
        name = name.substr(0, arrow);
      }
    }
    item.Name = name;
    // Block, character, pipe and socket entries become Other. The "." and ".." folders become
    // CurrentDir and ParentDir.
    item.Type = kind == 'd' ? TFtpItemType::Dir
                : kind == 'l' ? TFtpItemType::Link
                : kind == '-' ? TFtpItemType::File
                              : TFtpItemType::Other;
    if (item.Type == TFtpItemType::Dir && name == ".") item.Type = TFtpItemType::CurrentDir;
    if (item.Type == TFtpItemType::Dir && name == "..") item.Type = TFtpItemType::ParentDir;
    return !name.empty();
  }
  return false;
}

// "01-15-20  10:30AM       <DIR>          folder"
// "2020-01-15  22:30             1234 file.txt"
bool ParseWindowsLine(const std::string& line, TFtpListItem& item) {
  // Needs four tokens: date, time, size or <DIR>, and name. The date may be MM-DD-YY or MM-DD-YYYY
  // (with '-' or '/'), or YYYY-MM-DD.
  const std::vector<TToken> tok = Tokens(line);
  if (tok.size() < 4) return false;
  const std::string& d = tok[0].Text;
  int year = 0, month = 0, day = 0;
  if (d.size() == 8 && (d[2] == '-' || d[2] == '/') && d[5] == d[2] &&
      AllDigits(d.substr(0, 2) + d.substr(3, 2) + d.substr(6, 2))) {
    month = std::stoi(d.substr(0, 2));
    day = std::stoi(d.substr(3, 2));
    year = std::stoi(d.substr(6, 2));
    // Two-digit years below 70 are read as 20xx and the rest as 19xx. For example, "01-15-20"
    // gives 2020 and "12-31-99" gives 1999.
    year += year < 70 ? 2000 : 1900;
  } else if (d.size() == 10 && (d[2] == '-' || d[2] == '/') && d[5] == d[2] &&
             AllDigits(d.substr(0, 2) + d.substr(3, 2) + d.substr(6, 4))) {
    month = std::stoi(d.substr(0, 2));
    day = std::stoi(d.substr(3, 2));
    year = std::stoi(d.substr(6, 4));
  } else if (d.size() == 10 && d[4] == '-' && d[7] == '-' &&
             AllDigits(d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2))) {
    year = std::stoi(d.substr(0, 4));
    month = std::stoi(d.substr(5, 2));
    day = std::stoi(d.substr(8, 2));
  } else {
    return false;
  }
  std::string t = tok[1].Text;
  bool pm = false, am = false;
  // An AM or PM suffix, in any case, is cut off before the hour and minute are read. For example,
  // "10:30PM" gives 22:30 and "12:05AM" gives 0:05.
  if (t.size() > 2) {
    std::string suffix = t.substr(t.size() - 2);
    for (char& c : suffix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    pm = suffix == "PM";
    am = suffix == "AM";
    if (pm || am) t = t.substr(0, t.size() - 2);
  }
  int hour = 0, minute = 0;
  if (!ParseHourMinute(t, hour, minute)) return false;
  if (pm && hour < 12) hour += 12;
  if (am && hour == 12) hour = 0;
  TDateTime date, time;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, 0, 0, time))
    return false;
  item = TFtpListItem();
  if (tok[2].Text == "<DIR>") {
    item.Type = TFtpItemType::Dir;
  } else {
    // The separators ',' and '.' are removed from the size, so "1,234" gives 1234. A negative or
    // unreadable size rejects the line.
    std::string size = ReplaceStr(ReplaceStr(tok[2].Text, ",", ""), ".", "");
    if (!TryStrToInt64(size, item.Size) || item.Size < 0) return false;
  }
  if (tok[2].End + 1 >= line.size()) return false;
  // Blanks between the size column and the name are padding.
  size_t start = tok[2].End;
  while (start < line.size() && line[start] == ' ') ++start;
  item.Name = line.substr(start);
  if (item.Type == TFtpItemType::Dir && item.Name == ".") item.Type = TFtpItemType::CurrentDir;
  if (item.Type == TFtpItemType::Dir && item.Name == "..") item.Type = TFtpItemType::ParentDir;
  SetLocalTime(item, date + time);
  return !item.Name.empty();
}

}  // namespace

// The facts end at the first blank, and the name is everything after it, so blanks inside the name
// are kept. TakeItem takes the facts apart at ';'. A fact without '=' is skipped, and keys are
// compared in lower case.
bool ParseMlsdLine(const std::string& line, TFtpListItem& item) {
  const size_t blank = line.find(' ');
  if (blank == std::string::npos || blank + 1 >= line.size()) return false;
  item = TFtpListItem();
  item.Name = line.substr(blank + 1);
  bool typed = false;
  std::string facts = line.substr(0, blank);
  while (!facts.empty()) {
    std::string fact = TakeItem(facts, ';');
    const size_t eq = fact.find('=');
    if (eq == std::string::npos) continue;
    std::string key = fact.substr(0, eq);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string value = fact.substr(eq + 1);
    if (key == "type") {
      std::string v = value;
      for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      typed = true;
      // Type values are compared in lower case. Values beginning "os.unix=slink" or
      // "os.unix=symlink" mark a link, and any type not recognised becomes Other.
      if (v == "file") item.Type = TFtpItemType::File;
      else if (v == "dir") item.Type = TFtpItemType::Dir;
      else if (v == "cdir") item.Type = TFtpItemType::CurrentDir;
      else if (v == "pdir") item.Type = TFtpItemType::ParentDir;
      else if (v.rfind("os.unix=slink", 0) == 0 || v.rfind("os.unix=symlink", 0) == 0)
        item.Type = TFtpItemType::Link;
      else item.Type = TFtpItemType::Other;
    } else if (key == "size" || key == "sizd") {
      int64_t size = 0;
      // Only a readable, non-negative value is taken, and "size" and "sizd" fill the same field.
      if (TryStrToInt64(value, size) && size >= 0) item.Size = size;
    } else if (key == "modify") {
      TDateTime utc;
      // A modify time that can't be read leaves both dates at 0.
      if (ParseFtpTime(value, utc)) {
        item.ModifiedDateGMT = utc;
        item.ModifiedDate = UtcToLocal(utc);
      }
    }
  }
  return typed || !item.Name.empty();
}

// The Unix form is tried first; the Windows parser sees a line only when the Unix parser rejects
// it.
bool ParseListLine(const std::string& line, TDateTime now, TFtpListItem& item) {
  return ParseUnixLine(line, now, item) || ParseWindowsLine(line, item);
}

std::vector<TFtpListItem> ParseListing(const std::string& text, bool mlsd, TDateTime now) {
  std::vector<TFtpListItem> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // The CR of a CR LF ending is removed so that names don't end in '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    TFtpListItem item;
    if (mlsd ? ParseMlsdLine(line, item) : ParseListLine(line, now, item))
      out.push_back(std::move(item));
  }
  return out;
}

}  // namespace sv
