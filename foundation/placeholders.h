// Placeholder words in paths, zip names, log names, commands and mail texts:
// "%date%", "%d#7%", "%user%", "%progpath%", "%evar(HOME)%" and the rest.
//
// Common rules: a word is found without regard to case and every occurrence
// is replaced; a word whose value is empty is removed; text that is not a
// known word stays as it is. No routine raises.
//
// Everything the words stand for (clock, user, computer, environment,
// folders, volumes, the log folder) is read through PlaceholderContext, so a
// test installs a FakePlaceholderContext and a FixedTimeSource and gets the
// same text on every machine. The clock is TimeSource::Current(), in local
// time (TZ).
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace sv {

// ---- Word tables ---------------------------------------------------------------
// In the order of the pages that offer them.

// Replaced with today's date by ExpandDateTimePlaceholdersEx.
inline constexpr std::array<std::string_view, 14> DatePlaceholders{
    "%date%", "%yaw%",   "%dow%",   "%ldow%",  "%dnw%",    "%day%",  "%week%",
    "%dom%",  "%wom%",   "%month%", "%lmonth%", "%year%",  "%user%", "%computer%"};
// Replaced after the date words; the counters "%d#?%" ... carry a cycle
// length n in place of "?" when used.
inline constexpr std::array<std::string_view, 12> TimePlaceholders{
    "%time%", "%hour%", "%minute%", "%d#?%",         "%w#?%",    "%m#?%",
    "%y#?%",  "%v#?%",  "%username%", "%computername%", "%volume%", "%mode%"};
// Replaced by ExpandPathPlaceholders, then the system words.
inline constexpr std::array<std::string_view, 11> PathPlaceholders{
    "%perspath%", "%apppath%",  "%profile%",  "%desktop%",      "%favorites%", "%progfiles%",
    "%progpath%", "%username%", "%computername%", "%user%",    "%computer%"};
inline constexpr std::array<std::string_view, 10> SystemPlaceholders{
    "%appdata%",         "%localappdata%",       "%allusersprofile%",
    "%public%",          "%programfiles%",       "%commonprogramfiles%",
    "%programfiles(x86)%", "%commonprogramfiles(x86)%", "%programdata%",
    "%userprofile%"};
// Replaced by the mail report.
inline constexpr std::array<std::string_view, 8> MailPlaceholders{
    "%taskname%", "%username%", "%computername%", "%start%",
    "%end%",      "%duration%", "%status%",       "%computer%"};
// Replaced by the device program: the device name and the date words.
inline constexpr std::array<std::string_view, 13> PortablePlaceholders{
    "%device%", "%date%", "%yaw%",   "%dow%",   "%ldow%",   "%dnw%", "%day%",
    "%week%",   "%dom%",  "%wom%",   "%month%", "%lmonth%", "%year%"};
// Largest cycle per item index of the time page (3 days ... 6 years).
inline constexpr std::array<std::pair<int, int>, 4> CycleMaxima{
    {{3, 366}, {4, 53}, {5, 12}, {6, 99}}};

// ---- What the words stand for --------------------------------------------------

// The folders of the path and system words.
enum class TPlaceholderFolder {
  pfDocuments,          // "%perspath%"
  pfRoamingAppData,     // "%apppath%", "%appdata%"
  pfLocalAppData,       // "%localappdata%"
  pfProfile,            // "%profile%", "%userprofile%"
  pfDesktop,            // "%desktop%"
  pfFavorites,          // "%favorites%"
  pfProgramFiles,       // "%progfiles%"
  pfProgramPath,        // "%progpath%": the folder of the running program
  pfAllUsersProfile,    // "%allusersprofile%", "%programdata%"
  pfPublic,             // "%public%"
  pfProgramFiles64,     // "%programfiles%"
  pfCommonProgramFiles,  // "%commonprogramfiles%"
  pfProgramFilesX86,     // "%programfiles(x86)%"
  pfCommonProgramFilesX86,  // "%commonprogramfiles(x86)%"
};

// The facts of the system the expanders read. The process-wide context asks
// the real services; tests install a FakePlaceholderContext for one scope.
class PlaceholderContext {
 public:
  virtual ~PlaceholderContext() = default;
  // Name of the logged-on user and of the computer; "" when unknown.
  virtual std::string UserName() const = 0;
  virtual std::string ComputerName() const = 0;
  // Value of an environment variable; "" when unset.
  virtual std::string GetEnv(const std::string& name) const = 0;
  // A folder without trailing '/'; "" when it cannot be named.
  virtual std::string Folder(TPlaceholderFolder folder) const = 0;
  // Label of the volume that holds the absolute path `path`; "" when it has
  // none or it lies on a network file system.
  virtual std::string VolumeLabel(const std::string& path) const = 0;
  // The "drive" of an absolute path: the mount point that holds it, without
  // trailing '/' ("" for the root file system's "/"); "" when unknown.
  virtual std::string DriveOf(const std::string& path) const = 0;
  // Resolves a volume path ":label:/rest" in place to the folder "rest" on
  // the mounted volume of that label. 0: an ordinary path (unchanged);
  // 1: resolved; 2: empty path or no such volume (unchanged). Never prompts.
  virtual int ResolveVolumePath(std::string& path) const = 0;
  // The log folder, with trailing '/'.
  virtual std::string LogDir() const = 0;
  // The log file used when a task names none (absolute).
  virtual std::string DefaultLogName() const = 0;

  // The process-wide context: the real one unless a test installed another.
  static const PlaceholderContext& Current();
};

// Installs `fake` as PlaceholderContext::Current() for this object's
// lifetime. Tests only.
class ScopedPlaceholderContext {
 public:
  explicit ScopedPlaceholderContext(const PlaceholderContext& fake);
  ~ScopedPlaceholderContext();
  ScopedPlaceholderContext(const ScopedPlaceholderContext&) = delete;
  ScopedPlaceholderContext& operator=(const ScopedPlaceholderContext&) = delete;

 private:
  const PlaceholderContext* previous_;
};

// A context whose answers are plain fields. Volume paths resolve through
// `Labels` (label, compared ignoring ASCII case, → mount point); paths below
// a mount point of `Labels` have that label, and that mount point is their
// drive.
class FakePlaceholderContext : public PlaceholderContext {
 public:
  std::string User = "tester";
  std::string Computer = "testhost";
  std::map<std::string, std::string> Env;
  std::map<TPlaceholderFolder, std::string> Folders;
  std::map<std::string, std::string> Labels;
  std::string LogFolder = "/logs/";
  std::string DefaultLog = "/logs/SvMain.log";

  std::string UserName() const override { return User; }
  std::string ComputerName() const override { return Computer; }
  std::string GetEnv(const std::string& name) const override;
  std::string Folder(TPlaceholderFolder folder) const override;
  std::string VolumeLabel(const std::string& path) const override;
  std::string DriveOf(const std::string& path) const override;
  int ResolveVolumePath(std::string& path) const override;
  std::string LogDir() const override { return LogFolder; }
  std::string DefaultLogName() const override { return DefaultLog; }
};

// Day and month names for "%dow%", "%ldow%" and "%lmonth%".
struct TDateNames {
  std::array<std::string, 7> ShortDayNames;  // Monday first
  std::array<std::string, 7> LongDayNames;
  std::array<std::string, 12> LongMonthNames;
  // The names of the current LC_TIME locale (English in the "C" locale).
  static TDateNames FromLocale();
};

// ---- Expansion --------------------------------------------------------------------

// Replaces the date words, then (only when Counter > 0) the rotating
// counters, then the time words, with the current local time. Counters:
// "%d#n%", "%w#n%", "%m#n%", "%y#n%", "%v#n%" give ((v - 1) mod n) + 1 for v
// = day of the year, ISO week, month, year or Counter, with 1 digit for
// n < 10, 3 for n >= 100, else 2; a counter whose n is no positive number
// is removed; one without its closing "%" stays as written. With
// Counter <= 0 counters with a number stay.
std::string ExpandDateTimePlaceholdersEx(std::string_view Text, const TDateNames& Names,
                                         int Counter);
// The same with the names of the current locale.
std::string ExpandDateTimePlaceholders(std::string_view Text, int Counter);
// The path words, then the system words; the folders come without trailing
// '/'. "%user%" and "%computer%" are removed here.
std::string ExpandPathPlaceholders(std::string_view Text);
// "%volume%" becomes Volume; every "%evar(NAME)%" with a non-empty variable
// NAME becomes its value (others stay); then the date, time and counter
// words with Counter.
std::string ExpandDestPlaceholders(std::string_view Text, std::string_view Volume, int Counter);
// Each name enclosed in two "%" replaced by that environment variable; a pair
// whose variable is unset or empty is copied as written and the scan goes on
// after it; a "%" without partner ends the scan.
std::string ExpandEnvVars(std::string_view Text);
// The value of the variable named between the first "(" and the next ")";
// "" when there is no such pair.
std::string GetEnvVarInParens(std::string_view Text);
// True when Text holds a date word, a time word other than the counters,
// the literal "%v#?%", or one of "%d#", "%w#", "%m#", "%y#".
bool HasDateTimePlaceholder(std::string_view Text);
// Path unchanged when it holds no "%"; else its leading components, each
// followed by '/', up to the first component holding "%".
std::string CutAtPlaceholder(std::string_view Path);
// Value in decimal with at least Digits digits.
std::string FormatZeroPadded(int Digits, long long Value);
std::string StripDots(std::string_view Text);

// ---- Helpers shared with the log names ---------------------------------------------

// Every occurrence of Word (ignoring ASCII case) replaced by Value.
std::string ReplaceWord(std::string_view Text, std::string_view Word, std::string_view Value);
// Text holds Word, ignoring ASCII case.
bool ContainsWord(std::string_view Text, std::string_view Word);
// Text begins with Word, ignoring ASCII case.
bool StartsWithWord(std::string_view Text, std::string_view Word);

}  // namespace sv
