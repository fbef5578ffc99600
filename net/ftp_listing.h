// Parsers of the folder listings FTP servers send: MLSD lines (RFC 3659
// facts) and LIST lines in the Unix "ls -l" form and in the Windows (IIS,
// DOS) form. One line gives one entry; lines that describe nothing ("total
// 12", blank lines) are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/date_time.h"

namespace sv {

enum class TFtpItemType { File, Dir, Link, Other, CurrentDir, ParentDir };

struct TFtpListItem {
  std::string Name;
  TFtpItemType Type = TFtpItemType::File;
  int64_t Size = 0;
  TDateTime ModifiedDate = 0;     // local time; 0 when the listing gave none
  TDateTime ModifiedDateGMT = 0;  // UTC; 0 when the listing gave none
  std::string LinkTarget;         // "name -> target" of a Unix listing
  bool IsFolder() const {
    return Type == TFtpItemType::Dir || Type == TFtpItemType::CurrentDir ||
           Type == TFtpItemType::ParentDir;
  }
};

// One MLSD line: "fact=value;...; name". MLSD times are UTC.
bool ParseMlsdLine(const std::string& line, TFtpListItem& item);
// One LIST line, Unix form first, then the Windows form. A Unix date without
// a year lies in the year before `now` when it would otherwise be more than
// a day ahead of it. LIST times are the server's clock, taken as local time.
bool ParseListLine(const std::string& line, TDateTime now, TFtpListItem& item);
// All entries of a listing (CR LF or LF separated).
std::vector<TFtpListItem> ParseListing(const std::string& text, bool mlsd, TDateTime now);

}  // namespace sv
