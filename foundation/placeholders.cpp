/*
 * Expands %word% placeholders in task texts: dates, times, ISO weeks and cycling counters, user
 * and computer names, well-known folders, environment variables and volume labels. Every value
 * from outside the text comes through PlaceholderContext::Current(), an atomic pointer that starts
 * at SystemPlaceholderContext. ScopedPlaceholderContext can point it at another context, such as
 * FakePlaceholderContext with its maps, for the life of a scope. Words match with ASCII letters
 * folded through EqualsAt and FindWord, and ReplaceWord is the replacement step every expansion
 * repeats. ExpandDestPlaceholders runs %volume%, then %evar(...)%, then
 * ExpandDateTimePlaceholdersEx, which replaces date words, counters and time words in that order.
 */
#include "foundation/placeholders.h"

#include <langinfo.h>

#include <atomic>
#include <vector>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/destinations.h"
#include "foundation/program_identity.h"
#include "foundation/settings_location.h"
#include "foundation/shell_services.h"
#include "foundation/volumes.h"
#include "foundation/win_api_services.h"
#include "platform/system_services.h"

namespace sv {
namespace {

// ---- Text helpers ---------------------------------------------------------------

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Only ASCII letters fold; every other byte, including each byte of a multibyte UTF-8 character,
// must match exactly.
bool EqualsAt(std::string_view text, size_t pos, std::string_view word) {
  if (pos + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (AsciiLower(text[pos + i]) != AsciiLower(word[i])) return false;
  }
  return true;
}

// Returns the first match at or after From; an empty Word is never found.
size_t FindWord(std::string_view text, std::string_view word, size_t from = 0) {
  if (word.empty() || word.size() > text.size()) return std::string_view::npos;
  for (size_t pos = from; pos + word.size() <= text.size(); ++pos) {
    if (EqualsAt(text, pos, word)) return pos;
  }
  return std::string_view::npos;
}

// Every trailing '/' goes, so the root "/" becomes ''.
std::string WithoutTrailingSlash(std::string folder) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

// ---- Calendar -----------------------------------------------------------------------

// The parts of the current local time the words need.
struct LocalNow {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  int DayOfYear = 0;  // 1..366
  int IsoWeekDay = 0;  // 1 Monday .. 7 Sunday
  int IsoWeek = 0;     // 1..53
  int IsoYear = 0;     // the year the ISO week belongs to
  int WeekOfMonth = 0;  // 1..6
};

// An ISO year has 53 weeks when it begins on a Thursday, or when the year
// before ends on one (p(y) is the weekday of December 31st, 0 = Sunday).
int WeeksInIsoYear(int year) {
  // Example: for 2020, (2020 + 505 - 20 + 5) % 7 = 4, a Thursday, so 2020 has 53 weeks.
  auto p = [](int y) { return (y + y / 4 - y / 100 + y / 400) % 7; };
  return (p(year) == 4 || p(year - 1) == 3) ? 53 : 52;
}

LocalNow ReadLocalNow() {
  LocalNow n;
  // Now() is read once, so every field, including the weekday, comes from the same moment.
  TDateTime now = Now();
  int msec = 0;
  DecodeDateTime(now, n.Year, n.Month, n.Day, n.Hour, n.Minute, n.Second, msec);
  n.DayOfYear =
      static_cast<int>(EncodeDate(n.Year, n.Month, n.Day) - EncodeDate(n.Year, 1, 1)) + 1;
  // (d + 5) % 7 + 1 maps 1 to 7 and 2..7 to 1..6, turning a count that starts on Sunday into
  // IsoWeekDay.
  n.IsoWeekDay = (DayOfWeek(now) + 5) % 7 + 1;
  // Trace for 2021-01-02, a Saturday: (2 - 6 + 10) / 7 = 0, so the date belongs to the last week
  // of 2020, which has 53 weeks; a week number above the year's count becomes week 1 of the next
  // year.
  n.IsoWeek = (n.DayOfYear - n.IsoWeekDay + 10) / 7;
  n.IsoYear = n.Year;
  if (n.IsoWeek < 1) {
    n.IsoYear = n.Year - 1;
    n.IsoWeek = WeeksInIsoYear(n.IsoYear);
  } else if (n.IsoWeek > WeeksInIsoYear(n.Year)) {
    n.IsoYear = n.Year + 1;
    n.IsoWeek = 1;
  }
  // Row of the day in a month calendar whose weeks begin on Monday.
  int first_weekday = ((n.IsoWeekDay - 1 - (n.Day - 1)) % 7 + 7) % 7;  // 0 Monday
  // Trace: the 15th on a Wednesday (IsoWeekDay 3) gives ((3 - 1 - 14) % 7 + 7) % 7 = 2, so the 1st
  // is also a Wednesday, and the 15th sits in row (14 + 2) / 7 + 1 = 3. The "+ 7, % 7" turns a
  // negative C++ remainder into 0..6.
  n.WeekOfMonth = (n.Day - 1 + first_weekday) / 7 + 1;
  return n;
}

std::string Pad(int digits, long long value) { return FormatZeroPadded(digits, value); }

// ---- Counters --------------------------------------------------------------------------

// A cycle length: decimal digits only, greater than 0; 0 for anything else.
long long ParseCycle(std::string_view digits) {
  // Nine digits at most keep the value below 10^9, so the loop cannot overflow.
  if (digits.empty() || digits.size() > 9) return 0;
  long long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string CounterValue(std::string_view digits, long long value) {
  long long n = ParseCycle(digits);
  if (n <= 0) return "";
  // The width is 1, 2 or 3 digits according to the cycle length; Pad only adds zeros, so a value
  // above 999 prints in full.
  int width = n >= 100 ? 3 : (n < 10 ? 1 : 2);
  // The value wraps into 1..N: with N = 12, 13 gives 1, and 0 gives ((-1 % 12) + 12) % 12 + 1 =
  // 12; the double remainder keeps negative values in range.
  long long v = ((value - 1) % n + n) % n + 1;
  return Pad(width, v);
}

std::string ExpandCounters(std::string text, const LocalNow& now, int counter) {
  const std::pair<std::string_view, long long> prefixes[] = {
      {"%d#", now.DayOfYear}, {"%w#", now.IsoWeek}, {"%m#", now.Month},
      {"%y#", now.Year},      {"%v#", counter}};
  for (const auto& [prefix, value] : prefixes) {
    size_t from = FindWord(text, prefix);
    while (from != std::string::npos) {
      size_t to = text.find('%', from + prefix.size());
      // Without its closing "%" the counter is not a word: it stays, and the
      // scan never reads past the end of the text.
      if (to == std::string::npos) break;
      // The token runs from the prefix to the next '%': "%m#12%" in March has the digits "12" and
      // becomes "03". An empty or invalid cycle ("%m#%", "%m#?%") makes the token vanish.
      std::string token = text.substr(from, to - from + 1);
      std::string digits = token.substr(prefix.size(), token.size() - prefix.size() - 1);
      // Each round makes the text shorter (the value has no more digits than
      // the token), so this ends.
      text = ReplaceWord(text, token, CounterValue(digits, value));
      // ReplaceWord replaces every copy of the token at once, so the search restarts from the
      // beginning for the next, different token with this prefix.
      from = FindWord(text, prefix);
    }
  }
  return text;
}

// ---- The real context ---------------------------------------------------------------------

// The context of the running process: the suite's system, shell and volume
// services and the program-wide values.
class SystemPlaceholderContext : public PlaceholderContext {
 public:
  std::string UserName() const override { return SystemServices::Current().UserName(); }
  std::string ComputerName() const override { return SystemServices::Current().ComputerName(); }
  std::string GetEnv(const std::string& name) const override {
    std::string value;
    return SystemServices::Current().GetEnv(name, &value) ? value : "";
  }
  std::string Folder(TPlaceholderFolder folder) const override {
    using F = TPlaceholderFolder;
    switch (folder) {
      case F::pfDocuments: return GetKnownFolder(TKnownFolder::kfDocuments);
      case F::pfRoamingAppData: return GetKnownFolder(TKnownFolder::kfRoamingAppData);
      case F::pfLocalAppData: return GetKnownFolder(TKnownFolder::kfLocalAppData);
      case F::pfProfile: return GetUserProfileDir();
      case F::pfDesktop: return GetKnownFolder(TKnownFolder::kfDesktop);
      case F::pfFavorites: return GetKnownFolder(TKnownFolder::kfFavorites);
      case F::pfProgramFiles: return GetProgramFilesFolder(0);
      case F::pfProgramPath: return WithoutTrailingSlash(AppPath());
      case F::pfAllUsersProfile: return GetAllUsersProfileDir();
      case F::pfPublic: return GetPublicDir();
      case F::pfProgramFiles64: return GetProgramFilesFolder(4);
      case F::pfCommonProgramFiles: return GetProgramFilesFolder(5);
      case F::pfProgramFilesX86: return GetProgramFilesFolder(2);
      case F::pfCommonProgramFilesX86: return GetProgramFilesFolder(3);
    }
    // A value outside the listed enumerators gives ''.
    return "";
  }
  std::string VolumeLabel(const std::string& path) const override {
    // A network path gives '' without any attempt to read a label.
    if (GetPathKind(path) == pkNetwork) return "";
    std::string label;
    return ReadVolumeLabel(path, label) ? label : "";
  }
  std::string DriveOf(const std::string& path) const override {
    // The drive root is returned without its trailing '/', so "/" becomes ''.
    return WithoutTrailingSlash(GetDriveRoot(path));
  }
  int ResolveVolumePath(std::string& path) const override {
    std::string label;
    return sv::ResolveVolumePath(path, label, false);
  }
  std::string LogDir() const override { return GetLogDir(); }
  // The program sets the default log at start; before that (tools, tests of
  // other parts) a log in the log folder keeps a run's lines from being lost.
  std::string DefaultLogName() const override {
    const std::string& name = TSuiteGlobals::Current().DefaultLogName;
    return name.empty() ? LogDir() + "SvMain.log" : name;
  }
};

}  // namespace

namespace {

// A static object, so Current() has a context before any scope is opened and after every scope
// ends.
const SystemPlaceholderContext kSystemContext;
std::atomic<const PlaceholderContext*> g_context{&kSystemContext};

}  // namespace

// The pointer is loaded on each call; the expansions below take the reference once, so one
// expansion sees one context.
const PlaceholderContext& PlaceholderContext::Current() { return *g_context.load(); }

// exchange installs the given context and keeps the one it replaced, and the destructor puts that
// one back. Nested scopes must therefore end in reverse order, and the given context must outlive
// the scope, since only its address is stored.
ScopedPlaceholderContext::ScopedPlaceholderContext(const PlaceholderContext& fake)
    : previous_(g_context.exchange(&fake)) {}

ScopedPlaceholderContext::~ScopedPlaceholderContext() { g_context.store(previous_); }

// ---- The fake context ---------------------------------------------------------------------

std::string FakePlaceholderContext::GetEnv(const std::string& name) const {
  auto it = Env.find(name);
  // A missing variable gives '', the same as a variable set to ''.
  return it == Env.end() ? "" : it->second;
}

std::string FakePlaceholderContext::Folder(TPlaceholderFolder folder) const {
  auto it = Folders.find(folder);
  return it == Folders.end() ? "" : it->second;
}

namespace {

// Splits ":label:/rest" into label and rest; false for an ordinary path.
bool SplitVolumePath(std::string_view path, std::string& label, std::string& rest) {
  // ":data:/x/y" gives the label "data" and the rest "x/y"; one '/' after the second ':' is
  // dropped, and "::x" gives an empty label.
  if (path.size() < 2 || path.front() != ':') return false;
  size_t second = path.find(':', 1);
  if (second == std::string_view::npos) return false;
  label = std::string(path.substr(1, second - 1));
  std::string_view tail = path.substr(second + 1);
  if (!tail.empty() && tail.front() == '/') tail.remove_prefix(1);
  rest = std::string(tail);
  return true;
}

// The entry of `labels` whose mount point holds `path` (longest wins).
const std::pair<const std::string, std::string>* FakeMountOf(
    const std::map<std::string, std::string>& labels, const std::string& path) {
  const std::pair<const std::string, std::string>* best = nullptr;
  for (const auto& entry : labels) {
    std::string point = WithoutTrailingSlash(entry.second);
    // A point holds itself and the paths below it; the '/' after the point keeps "/mnt/a" from
    // holding "/mnt/ab", and a point of "/" trims to '' and so holds every absolute path.
    bool holds = path == point || (path.compare(0, point.size() + 1, point + "/") == 0);
    // The longest point wins; on equal length the first entry in map order stays.
    if (holds && (!best || point.size() > WithoutTrailingSlash(best->second).size()))
      best = &entry;
  }
  return best;
}

}  // namespace

std::string FakePlaceholderContext::VolumeLabel(const std::string& path) const {
  auto* entry = FakeMountOf(Labels, path);
  // Labels maps each label to its mount point, so the key is the label.
  return entry ? entry->first : "";
}

std::string FakePlaceholderContext::DriveOf(const std::string& path) const {
  auto* entry = FakeMountOf(Labels, path);
  return entry ? WithoutTrailingSlash(entry->second) : "";
}

int FakePlaceholderContext::ResolveVolumePath(std::string& path) const {
  // Returns 2 for an empty path or an unknown label, 0 for an ordinary path left as it is, and 1
  // after rewriting ":label:rest" to the mount point + "/" + rest.
  if (path.empty()) return 2;
  std::string label, rest;
  if (!SplitVolumePath(path, label, rest)) return 0;
  for (const auto& [name, point] : Labels) {
    // Labels match with ASCII letters folded, and only at equal length.
    if (name.size() == label.size() && EqualsAt(name, 0, label)) {
      path = WithoutTrailingSlash(point) + "/" + rest;
      return 1;
    }
  }
  return 2;
}

// ---- Names ---------------------------------------------------------------------------------

TDateNames TDateNames::FromLocale() {
  // nl_langinfo numbers days from Sunday (ABDAY_1, DAY_1), so both day arrays start at the second
  // item and end with the first; index 0 is Monday, matching the IsoWeekDay - 1 used in the
  // expansion.
  static const nl_item kShortDays[7] = {ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5,
                                        ABDAY_6, ABDAY_7, ABDAY_1};
  static const nl_item kLongDays[7] = {DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7, DAY_1};
  static const nl_item kMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                      MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  TDateNames names;
  for (int i = 0; i < 7; ++i) {
    // Each result is copied into a std::string at once, since nl_langinfo may reuse its buffer on
    // a later call.
    names.ShortDayNames[i] = nl_langinfo(kShortDays[i]);
    names.LongDayNames[i] = nl_langinfo(kLongDays[i]);
  }
  for (int i = 0; i < 12; ++i) names.LongMonthNames[i] = nl_langinfo(kMonths[i]);
  return names;
}

// ---- Helpers -------------------------------------------------------------------------------

std::string ReplaceWord(std::string_view Text, std::string_view Word, std::string_view Value) {
  // Matches are found left to right without overlap, and the scan moves on in Text, not in the
  // output, so Value is never rescanned: "%USER%x%user%" with Word "%user%" and Value "bob" gives
  // "bobxbob".
  if (Word.empty()) return std::string(Text);
  std::string out;
  out.reserve(Text.size());
  size_t pos = 0;
  while (true) {
    size_t hit = FindWord(Text, Word, pos);
    if (hit == std::string_view::npos) break;
    out.append(Text.substr(pos, hit - pos));
    out.append(Value);
    pos = hit + Word.size();
  }
  out.append(Text.substr(pos));
  return out;
}

bool ContainsWord(std::string_view Text, std::string_view Word) {
  return FindWord(Text, Word) != std::string_view::npos;
}

bool StartsWithWord(std::string_view Text, std::string_view Word) {
  return EqualsAt(Text, 0, Word);
}

std::string FormatZeroPadded(int Digits, long long Value) {
  bool negative = Value < 0;
  // 0ULL minus the value gives the magnitude even for LLONG_MIN, whose negation would overflow a
  // long long.
  unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(Value) : static_cast<unsigned long long>(Value);
  std::string digits = std::to_string(magnitude);
  // The sign does not count towards the width: (2, -5) gives "-05", and longer numbers are never
  // cut.
  if (Digits > 0 && digits.size() < static_cast<size_t>(Digits))
    digits.insert(0, static_cast<size_t>(Digits) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

std::string StripDots(std::string_view Text) {
  std::string out;
  for (char c : Text)
    if (c != '.') out += c;
  return out;
}

// ---- Expansion -----------------------------------------------------------------------------

std::string ExpandDateTimePlaceholdersEx(std::string_view Text, const TDateNames& Names,
                                         int Counter) {
  // Without a '%' neither the clock nor the context is read.
  if (Text.find('%') == std::string_view::npos) return std::string(Text);
  const PlaceholderContext& ctx = PlaceholderContext::Current();
  LocalNow now = ReadLocalNow();
  // The names are read once and serve both tables.
  std::string user = ctx.UserName();
  std::string computer = ctx.ComputerName();

  // The ISO week belongs to the ISO week-numbering year: 2024-12-30 lies in
  // week 1 of 2025 and gives "2025-01"; 2021-01-02 gives "2020-53".
  std::string yaw = Pad(4, now.IsoYear) + "-" + Pad(2, now.IsoWeek);
  const std::pair<std::string_view, std::string> date_words[] = {
      {"%date%", Pad(4, now.Year) + "-" + Pad(2, now.Month) + "-" + Pad(2, now.Day)},
      {"%yaw%", yaw},
      {"%dow%", StripDots(Names.ShortDayNames[now.IsoWeekDay - 1])},
      {"%ldow%", StripDots(Names.LongDayNames[now.IsoWeekDay - 1])},
      {"%dnw%", std::to_string(now.IsoWeekDay)},
      {"%day%", Pad(3, now.DayOfYear)},
      {"%week%", Pad(2, now.IsoWeek)},
      {"%dom%", Pad(2, now.Day)},
      {"%wom%", std::to_string(now.WeekOfMonth)},
      {"%month%", Pad(2, now.Month)},
      {"%lmonth%", StripDots(Names.LongMonthNames[now.Month - 1])},
      {"%year%", Pad(4, now.Year)},
      {"%user%", user},
      {"%computer%", computer},
  };
  std::string text(Text);
  // Each word is a separate pass over the whole text, so text inserted by an earlier word, such as
  // a user name, is scanned by the words after it.
  for (const auto& [word, value] : date_words) text = ReplaceWord(text, word, value);

  // Counters run only for a positive Counter; otherwise tokens such as "%m#12%" stay, while the
  // bare "%m#?%" forms are removed by the table below.
  if (Counter > 0) text = ExpandCounters(std::move(text), now, Counter);

  const std::pair<std::string_view, std::string> time_words[] = {
      {"%time%", Pad(2, now.Hour) + Pad(2, now.Minute) + Pad(2, now.Second)},
      {"%hour%", Pad(2, now.Hour)},
      {"%minute%", Pad(2, now.Minute)},
      {"%d#?%", ""},
      {"%w#?%", ""},
      {"%m#?%", ""},
      {"%y#?%", ""},
      {"%v#?%", ""},
      {"%username%", user},
      {"%computername%", computer},
      {"%volume%", ""},
      {"%mode%", ""},
  };
  for (const auto& [word, value] : time_words) text = ReplaceWord(text, word, value);
  return text;
}

std::string ExpandDateTimePlaceholders(std::string_view Text, int Counter) {
  // The locale names are read again on every call.
  return ExpandDateTimePlaceholdersEx(Text, TDateNames::FromLocale(), Counter);
}

std::string ExpandPathPlaceholders(std::string_view Text) {
  if (Text.empty() || Text.find('%') == std::string_view::npos) return std::string(Text);
  const PlaceholderContext& ctx = PlaceholderContext::Current();
  using F = TPlaceholderFolder;
  auto folder = [&ctx](F f) { return WithoutTrailingSlash(ctx.Folder(f)); };
  // Every folder and name is looked up while the table is built, before any word is searched for.
  // "%user%" and "%computer%" are removed here, while "%username%" and "%computername%" are
  // expanded.
  const std::pair<std::string_view, std::string> words[] = {
      // path words
      {"%perspath%", folder(F::pfDocuments)},
      {"%apppath%", folder(F::pfRoamingAppData)},
      {"%profile%", folder(F::pfProfile)},
      {"%desktop%", folder(F::pfDesktop)},
      {"%favorites%", folder(F::pfFavorites)},
      {"%progfiles%", folder(F::pfProgramFiles)},
      {"%progpath%", folder(F::pfProgramPath)},
      {"%username%", ctx.UserName()},
      {"%computername%", ctx.ComputerName()},
      {"%user%", ""},
      {"%computer%", ""},
      // system words
      {"%appdata%", folder(F::pfRoamingAppData)},
      {"%localappdata%", folder(F::pfLocalAppData)},
      {"%allusersprofile%", folder(F::pfAllUsersProfile)},
      {"%public%", folder(F::pfPublic)},
      {"%programfiles%", folder(F::pfProgramFiles64)},
      {"%commonprogramfiles%", folder(F::pfCommonProgramFiles)},
      {"%programfiles(x86)%", folder(F::pfProgramFilesX86)},
      {"%commonprogramfiles(x86)%", folder(F::pfCommonProgramFilesX86)},
      {"%programdata%", folder(F::pfAllUsersProfile)},
      {"%userprofile%", folder(F::pfProfile)},
  };
  std::string text(Text);
  for (const auto& [word, value] : words) text = ReplaceWord(text, word, value);
  return text;
}

std::string ExpandDestPlaceholders(std::string_view Text, std::string_view Volume, int Counter) {
  // %volume% goes first because the date and time pass at the end replaces any %volume% still left
  // with ''.
  std::string text = ReplaceWord(Text, "%volume%", Volume);
  // One pass from left to right: a value that itself holds "%evar(...)%" is
  // not expanded again.
  const PlaceholderContext& ctx = PlaceholderContext::Current();
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t start = FindWord(text, "%evar", pos);
    if (start == std::string::npos) break;
    // The token ends at the first '%' after "%evar", so "%evar(HOME)%" asks for HOME.
    size_t end = text.find('%', start + 5);
    // An "%evar" without a closing '%' ends the scan, and the rest is copied unchanged.
    if (end == std::string::npos) break;
    std::string_view token = std::string_view(text).substr(start, end - start + 1);
    std::string value;
    size_t open = token.find('(');
    size_t close = open == std::string_view::npos ? open : token.find(')', open + 1);
    if (close != std::string_view::npos)
      value = ctx.GetEnv(std::string(token.substr(open + 1, close - open - 1)));
    out.append(text, pos, start - pos);
    // Without parentheses, or when the variable is unset or empty, the token is copied as it
    // stands.
    out.append(value.empty() ? std::string(token) : value);
    pos = end + 1;
  }
  out.append(text, pos, std::string::npos);
  return ExpandDateTimePlaceholdersEx(out, TDateNames::FromLocale(), Counter);
}

std::string ExpandEnvVars(std::string_view Text) {
  const PlaceholderContext& ctx = PlaceholderContext::Current();
  std::string out;
  size_t pos = 0;
  while (pos < Text.size()) {
    size_t open = Text.find('%', pos);
    if (open == std::string_view::npos) break;
    // Percent signs pair up in order: "%a%b%" with a unset keeps "%a%", resumes after it, finds no
    // partner for the last '%' and appends "b%". An empty name ("%%") is kept as it is.
    size_t close = Text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(Text.substr(pos, open - pos));
    std::string name(Text.substr(open + 1, close - open - 1));
    std::string value = name.empty() ? "" : ctx.GetEnv(name);
    if (value.empty()) {
      out.append(Text.substr(open, close - open + 1));
    } else {
      out.append(value);
    }
    pos = close + 1;
  }
  out.append(Text.substr(std::min(pos, Text.size())));
  return out;
}

std::string GetEnvVarInParens(std::string_view Text) {
  // Uses the first '(' and the first ')' after it; a missing or empty name gives ''.
  size_t open = Text.find('(');
  if (open == std::string_view::npos) return "";
  size_t close = Text.find(')', open + 1);
  if (close == std::string_view::npos) return "";
  std::string name(Text.substr(open + 1, close - open - 1));
  if (name.empty()) return "";
  return PlaceholderContext::Current().GetEnv(name);
}

bool HasDateTimePlaceholder(std::string_view Text) {
  for (std::string_view word : DatePlaceholders)
    if (FindWord(Text, word) != std::string_view::npos) return true;
  static constexpr std::string_view kTimeWords[] = {
      "%time%", "%hour%", "%minute%", "%v#?%", "%username%", "%computername%", "%volume%",
      "%mode%", "%d#",    "%w#",      "%m#",   "%y#"};
  // The counter prefixes are matched without their closing '%', so "%d#12%" and "%d#?%" both
  // count.
  for (std::string_view word : kTimeWords)
    if (FindWord(Text, word) != std::string_view::npos) return true;
  return false;
}

std::string CutAtPlaceholder(std::string_view Path) {
  // Keeps the leading components before the first one that holds '%', each followed by its '/':
  // "/data/%date%/x" gives "/data/", and "%x%/a" gives ''. A path without '%' is returned
  // unchanged, with no '/' added.
  if (Path.find('%') == std::string_view::npos) return std::string(Path);
  std::string out;
  size_t pos = 0;
  while (pos <= Path.size()) {
    size_t slash = Path.find('/', pos);
    std::string_view component =
        Path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    if (component.find('%') != std::string_view::npos) break;
    out.append(component);
    out += '/';
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  return out;
}

}  // namespace sv
