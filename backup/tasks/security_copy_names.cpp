/*
 * Builds and reads the names of security copies. Stored suffix masks are split into the name, a
 * history count and an age limit; placeholders for the file date, backup date and backup time are
 * expanded, and a '#' is replaced by a zero-padded history number. Suffixes are put into and
 * removed from file names, and a date is read back from a name. Searches use the fixed part of a
 * mask, the text before its first '%' or, without one, before its first '#'. Program-wide defaults
 * come from TSuiteGlobals.
 */
#include "backup/tasks/security_copy_names.h"

#include <algorithm>
#include <charconv>

#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/unicode.h"

namespace sv {

namespace {

const TSvSecCopySettings& ProgramSecSettings() {
  return TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
}

// The name part of a path and the length of the folder part before it.
size_t NameStart(std::string_view path) {
  // Only '/' counts as a folder separator here.
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Decimal digits only (no sign, no blanks); false for an empty text or an
// overflow. Stored numbers are plain, so a stricter reading loses nothing.
bool ParseDigits(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // The digit loop has already rejected signs and blanks, so from_chars can fail only on overflow.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// The placeholders of the backup's date and time, filled from one reading
// of the clock so that date and time belong together.
std::string ExpandRunPlaceholders(std::string_view mask) {
  // Backup date and time are both taken from this one clock reading.
  const TDateTime now = Now();
  std::string s = ReplaceText(mask, BDatePlaceholder, FormatDateTime("yyyy-mm-dd", now));
  return ReplaceText(s, BTimePlaceholder, FormatDateTime("hh-nn-ss", now));
}

std::string ExpandFileDate(std::string_view mask, FILETIME file_time) {
  // TextPos reports 0 for "not found"; without a file-date placeholder the mask is returned
  // without reading the file time.
  if (TextPos(FDatePlaceholder, mask) == 0) return std::string(mask);
  TDateTime dt = 0;
  // A file time that cannot be converted is shown as date 0.
  if (!TryFileTimeToDateTime(file_time, dt)) dt = 0;
  return ReplaceText(mask, FDatePlaceholder,
                     FormatDateTime(TSuiteGlobals::Current().SecCopyDateFormat, dt));
}

}  // namespace

// Examples: "bak-#" gives "bak-", "%bdate%" gives "", and "old" gives "old".
std::string GetSuffixFixedPart(std::string_view Mask) {
  size_t end = Mask.find('%');
  if (end == std::string_view::npos) end = Mask.find('#');
  return std::string(Mask.substr(0, end));
}

std::string BakSuffixToMask(std::string_view Mask) {
  // An empty mask stays empty instead of falling back to the program's suffix.
  if (Mask.empty()) return {};
  std::string s = ReplaceText(Mask, FDatePlaceholder, TSuiteGlobals::Current().SecCopyDateMask);
  s = ReplaceText(s, BDatePlaceholder, BDateMask);
  return ReplaceText(s, BTimePlaceholder, BTimeMask);
}

bool HasBakSuffix(std::string_view FileName, std::string_view Mask, bool WithoutExt) {
  const std::string fixed = GetSuffixFixedPart(Mask);
  // A mask that starts with a placeholder has no fixed part and matches no name.
  if (fixed.empty()) return false;
  std::string name(FileName.substr(NameStart(FileName)));
  if (WithoutExt) name = RemoveExt(name);
  // TextPos counts from 1, so any value above 0 means the dotted fixed part occurs in the name.
  // Example: "report.bak-2.txt" with mask "bak-#" matches ".bak-".
  return TextPos("." + fixed, name) > 0;
}

std::string RemoveBakSuffix(std::string_view FileName, std::string_view Mask) {
  const std::string fixed = GetSuffixFixedPart(Mask);
  if (fixed.empty()) return std::string(FileName);
  const size_t start = NameStart(FileName);
  const std::string_view name = FileName.substr(start);
  const std::string needle = "." + fixed;
  const size_t pos = TextPos(needle, name);
  // A name without the suffix comes back unchanged.
  if (pos == 0) return std::string(FileName);
  // The 1-based position becomes the 0-based index of the dot that opens the suffix.
  const size_t begin = pos - 1;
  // The suffix ends at the next '.' after the fixed part; dots that the rest
  // of the mask writes itself ("old-%bdate%.x") belong to the suffix.
  const std::string_view rest = Mask.substr(std::min(Mask.size(), fixed.size()));
  // Example: "report.old-2024-01-02.x.txt" with mask "old-%bdate%.x": the rest of the mask holds
  // one dot, so the loop skips the dot before "x" and stops at the one before "txt", giving
  // "report.txt".
  const auto dots = std::count(rest.begin(), rest.end(), '.');
  size_t end = begin + needle.size();
  for (long i = 0;; ++i) {
    end = name.find('.', end);
    if (end == std::string_view::npos || i == dots) break;
    ++end;
  }
  std::string out(FileName.substr(0, start));
  out += name.substr(0, begin);
  // With no dot after the suffix, everything from the suffix onward is dropped.
  if (end != std::string_view::npos) out += name.substr(end);
  return out;
}

// Program defaults, one history copy and no age limit.
void InitBakSecSettings(TSecSettings& Settings) {
  const TSvSecCopySettings& program = ProgramSecSettings();
  Settings.DirMode = sdNone;
  Settings.DirPrefix = program.BakPrefix;
  Settings.DirSuffix = program.BakSuffix;
  Settings.FileSuffix = program.BakSuffix;
  Settings.MaxHist = 1;
  Settings.MinHist = 1;
  Settings.AgeInWeeks = 0;
}

void InitSyncSecSettings(TSecSettings& Settings) {
  const TSvSecCopySettings& program = ProgramSecSettings();
  Settings.DirMode = sdNone;
  Settings.DirPrefix = program.SyncPrefix;
  Settings.DirSuffix.clear();
  // Sync settings keep no folder suffix of their own; the program's SyncSuffix names the sync
  // folder.
  Settings.FileSuffix = program.SyncSuffix;
  Settings.MaxHist = 1;
  Settings.MinHist = 1;
  Settings.AgeInWeeks = 0;
}

// Example: "bak-#", 3, 1, 4 gives "bak-#3/4/1"; a count below 2 and an age of 0 add nothing.
std::string MakeBakSuffix(std::string_view FileSuffix, int32_t MaxHist, int32_t MinHist,
                          int32_t AgeInWeeks) {
  std::string s(FileSuffix);
  if (MaxHist >= 2) s += std::to_string(MaxHist);
  if (AgeInWeeks > 0) s += "/" + std::to_string(AgeInWeeks) + "/" + std::to_string(MinHist);
  return s;
}

// Example: "bak-#12/4/2" sets MaxHist 12, AgeInWeeks 4, MinHist 2 and leaves Suffix "bak-#". The
// count is one or two digits and must not start with 0.
void ParseBakSuffix(std::string& Suffix, int32_t& MaxHist, int32_t& MinHist,
                    int32_t& AgeInWeeks) {
  MaxHist = 1;
  MinHist = 1;
  AgeInWeeks = 0;
  const std::string s = Suffix;
  const size_t hash = s.find('#');
  if (hash != std::string::npos) {
    size_t p = hash + 1;
    if (p < s.size() && s[p] >= '1' && s[p] <= '9') {
      MaxHist = s[p] - '0';
      ++p;
      if (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        MaxHist = MaxHist * 10 + (s[p] - '0');
        ++p;
      }
    }
    // What follows the count: "/age/min". Any character from '/' upward
    // opens it, as the stored form has always been read.
    if (p < s.size() && static_cast<unsigned char>(s[p]) >= '/') {
      const std::string_view rest = std::string_view(s).substr(p + 1);
      const size_t slash = rest.find('/');
      int32_t value = 0;
      // An age that is not plain digits gives 0; a missing minimum keeps 1.
      AgeInWeeks = ParseDigits(rest.substr(0, slash), value) ? value : 0;
      if (slash != std::string_view::npos)
        MinHist = ParseDigits(rest.substr(slash + 1), value) ? value : 1;
    }
    Suffix = s.substr(0, hash + 1);
    return;
  }
  // Without '#': "x/4/2" gives age 4 and Suffix "x", with the minimum left at 1; "x/4", which has
  // no second '/', keeps age 0.
  const size_t slash = s.find('/');
  if (slash == std::string::npos) return;
  const size_t second = s.find('/', slash + 1);
  if (second != std::string::npos) {
    int32_t value = 0;
    AgeInWeeks = ParseDigits(std::string_view(s).substr(slash + 1, second - slash - 1), value)
                     ? value
                     : 0;
  }
  Suffix = s.substr(0, slash);
}

std::string ExpandBakDirSuffix(std::string_view Mask) {
  // Unlike BakSuffixToMask, an empty mask here gives the program's BakSuffix.
  if (Mask.empty()) return ProgramSecSettings().BakSuffix;
  return ExpandRunPlaceholders(Mask);
}

std::string ExpandBakFileSuffix(std::string_view Mask, FILETIME FileTime) {
  if (Mask.empty()) return ProgramSecSettings().BakSuffix;
  // The file date is put in first, then the backup's date and time.
  return ExpandRunPlaceholders(ExpandFileDate(Mask, FileTime));
}

int HistoryDigits(int32_t MaxHist) { return MaxHist < 10 ? 1 : 2; }

// Only the first '#' is replaced. Example: "bak-#", 3, 2 gives "bak-03"; a number wider than
// Digits is written in full.
std::string SetHistoryNumber(std::string_view Suffix, int Number, int Digits) {
  const size_t hash = Suffix.find('#');
  if (hash == std::string_view::npos) return std::string(Suffix);
  std::string number = std::to_string(Number);
  if (static_cast<int>(number.size()) < Digits)
    number.insert(0, static_cast<size_t>(Digits) - number.size(), '0');
  std::string out(Suffix.substr(0, hash));
  out += number;
  out += Suffix.substr(hash + 1);
  return out;
}

std::string BakCopyName(std::string_view FileName, std::string_view Suffix) {
  if (Suffix.empty()) return std::string(FileName);
  // The suffix is passed to AddNameSuffix with a leading dot; an empty suffix leaves the name
  // alone.
  return AddNameSuffix(FileName, "." + std::string(Suffix));
}

bool ExtractDateFromName(std::string_view Text, size_t From, TDateTime& Date) {
  Date = 0;
  // From counts from 1; 0, or a start beyond the text, reads nothing and leaves Date 0.
  if (From == 0 || From > Text.size()) return false;
  size_t pos = From - 1;
  // Reads `count` ASCII digits at pos; the separators between the parts are
  // single characters of any kind (a multi-byte one counts once).
  auto digits = [&](int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i, ++pos) {
      if (pos >= Text.size() || Text[pos] < '0' || Text[pos] > '9') return false;
      value = value * 10 + (Text[pos] - '0');
    }
    return true;
  };
  auto separator = [&] {
    if (pos >= Text.size()) return false;
    NextCodePoint(Text, pos);
    return true;
  };
  int year = 0, month = 0, day = 0;
  // The layout is four digits, a separator, two digits, a separator, two digits, as in
  // "2024-01-02".
  if (!digits(4, year) || !separator() || !digits(2, month) || !separator() ||
      !digits(2, day))
    return false;
  TDateTime dt = 0;
  // Digits that form no real date, such as month 13, are rejected and Date stays 0.
  if (!TryEncodeDate(year, month, day, dt)) return false;
  Date = dt;
  return true;
}

bool ExtractUnixDateFromName(std::string_view Text, size_t From, int64_t& Seconds) {
  Seconds = 0;
  TDateTime date = 0;
  if (!ExtractDateFromName(Text, From, date)) return false;
  // A name without a readable date leaves Seconds 0 and returns false.
  Seconds = DateTimeToUnixTime(date);
  return true;
}

}  // namespace sv
