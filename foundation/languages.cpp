/*
 * Holds the process-wide translation state and the program's language choice. The locale folder,
 * the registered domains and the current Catalogues snapshot sit behind one mutex; lookups copy
 * the snapshot pointer under the lock and search without it, while UseLanguage and WithDomain
 * build a new Catalogues and swap it in. InitLanguage sets the configuration file name and the
 * domains, DetermineLanguage picks a code from the options, the file or the environment, and
 * UseLanguage loads the catalogues. TLanguageList builds the offered languages from a list file or
 * the built-in text, keyed by kLangTable locale ids.
 */
#include "foundation/languages.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

#include "foundation/exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/mem_ini_file.h"
#include "foundation/mo_catalog.h"
#include "foundation/program_identity.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "platform/system_services.h"
#include "platform/win_errors.h"

namespace fs = std::filesystem;

namespace sv {

namespace {

// ---- Translation platform state ------------------------------------------------

struct Catalogues {
  std::string lang;  // the code UseLanguage was given (after defaulting)
  std::vector<std::pair<std::string, std::shared_ptr<const TMoCatalog>>> domains;  // lookup order
};

// Every field is read and written only while mu is held. current is replaced as a whole, never
// changed in place, so a lookup that copied the pointer keeps a consistent set of catalogues even
// while UseLanguage swaps in another.
struct Platform {
  std::mutex mu;
  std::string locale_dir;  // '' = default
  // Starts with the default domain, so that domain is searched first; AddDomainForResourceString
  // appends after it.
  std::vector<std::string> domains{kDefaultTextDomain};
  std::shared_ptr<const Catalogues> current = std::make_shared<Catalogues>();
};

Platform& ThePlatform() {
  static Platform p;
  return p;
}

// The lock is held only to copy the pointer; the copy keeps those catalogues alive while the
// caller searches them without the lock.
std::shared_ptr<const Catalogues> Snapshot() {
  Platform& p = ThePlatform();
  std::lock_guard<std::mutex> lock(p.mu);
  return p.current;
}

// An empty folder stays empty, so SetLocaleDir("") clears the override and LocaleDirLocked goes
// back to its defaults.
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// Caller holds p.mu. Filesystem errors count as "not a folder"; when neither default exists, the
// program's own "locale/" is returned anyway, so catalogue names are still built and simply fail
// to load.
std::string LocaleDirLocked(const Platform& p) {
  if (!p.locale_dir.empty()) return p.locale_dir;
  std::error_code ec;
  std::string own = AppPath() + "locale/";
  if (fs::is_directory(own, ec)) return own;
  std::string build_tree = AppPath() + "../locale/";
  if (fs::is_directory(build_tree, ec)) return build_tree;
  return own;
}

// Folders tried for a language: "de_AT", then "de".
std::vector<std::string> LanguageFolders(const std::string& code) {
  std::vector<std::string> out;
  if (code.empty()) return out;
  std::string under = code;
  // For "de-AT": under is "de_AT" and the list is de_AT, de-AT (kept because it differs), de. "de"
  // alone gives {"de"}; a code starting with '_' adds no prefix entry.
  std::replace(under.begin(), under.end(), '-', '_');
  out.push_back(under);
  if (code != under) out.push_back(code);
  size_t cut = under.find('_');
  if (cut != std::string::npos && cut > 0) out.push_back(under.substr(0, cut));
  return out;
}

std::shared_ptr<const TMoCatalog> LoadDomain(const std::string& locale_dir,
                                             const std::string& lang, const std::string& domain) {
  // Returns an empty catalogue, never null, when no folder holds a loadable file; the first folder
  // whose file loads with result 0 wins, and a failing one passes on to the next.
  auto cat = std::make_shared<TMoCatalog>();
  for (const std::string& folder : LanguageFolders(lang)) {
    std::error_code ec;
    std::string file = CatalogFileName(locale_dir, folder, domain);
    if (!fs::is_regular_file(file, ec)) continue;
    // A damaged catalogue leaves the texts English, as a missing one does.
    if (cat->LoadFromFile(file) == 0) break;
  }
  return cat;
}

const TMoCatalog* FindDomain(const Catalogues& c, std::string_view domain) {
  for (const auto& [name, cat] : c.domains)
    if (name == domain) return cat.get();
  return nullptr;
}

// The catalogue of a domain that UseLanguage did not load: loaded now for the
// current language and kept.
std::shared_ptr<const Catalogues> WithDomain(std::string_view domain) {
  Platform& p = ThePlatform();
  std::lock_guard<std::mutex> lock(p.mu);
  // Another thread may have loaded the domain since the caller's snapshot, so it is checked again
  // under the lock.
  if (FindDomain(*p.current, domain)) return p.current;
  auto next = std::make_shared<Catalogues>(*p.current);
  // Appended last and not added to p.domains: TranslateText searches it after the registered
  // domains, and the next UseLanguage drops it until a lookup loads it again.
  next->domains.emplace_back(std::string(domain),
                             LoadDomain(LocaleDirLocked(p), next->lang, std::string(domain)));
  p.current = next;
  return next;
}

// ---- Language settings --------------------------------------------------------

std::string GetEnvVar(const std::string& name) {
  std::string value;
  if (!SystemServices::Current().GetEnv(name, &value)) return {};
  return value;
}

// For "/a/b.cfg" FolderOf gives "/a/" (slash kept) and NameOf gives "b.cfg"; without any slash
// they give '' and the whole text.
std::string FolderOf(const std::string& file) {
  size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::string NameOf(const std::string& file) {
  size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// When the current folder is unknown, "/" is used, so a relative ini: path still yields an
// absolute name.
std::string CurrentDirectory() {
  const std::string cwd = CurrentDir();
  return cwd.empty() ? std::string("/") : WithSlash(cwd);
}

struct LangEntry {
  const char* ShortName;
  uint32_t Id;
};

// Two-letter codes and the locale id of each language's default
// sub-language (0x400 + primary id), as Windows numbers them.
constexpr LangEntry kLangTable[] = {
    {"af", 1078}, {"ar", 1025}, {"be", 1059}, {"bg", 1026}, {"bo", 1105}, {"ca", 1027},
    {"co", 1155}, {"cs", 1029}, {"cy", 1106}, {"da", 1030}, {"de", 1031}, {"el", 1032},
    {"en", 1033}, {"es", 3082}, {"et", 1061}, {"fa", 1065}, {"fi", 1035}, {"fo", 1080},
    {"fr", 1036}, {"fy", 1122}, {"ga", 2108}, {"gd", 1169}, {"gl", 1110}, {"hi", 1081},
    {"hr", 1050}, {"hu", 1038}, {"hy", 1067}, {"id", 1057}, {"ii", 1144}, {"is", 1039},
    {"it", 1040}, {"ja", 1041}, {"ka", 1079}, {"kk", 1087}, {"ko", 1042}, {"ku", 1170},
    {"ky", 1088}, {"lb", 1134}, {"lo", 1108}, {"lt", 1063}, {"lv", 1062}, {"mi", 1153},
    {"mk", 1071}, {"mn", 1104}, {"mt", 1082}, {"ne", 1121}, {"nl", 1043}, {"no", 1044},
    {"om", 1138}, {"or", 1096}, {"pa", 1094}, {"pl", 1045}, {"ps", 1123}, {"pt", 1046},
    {"rm", 1047}, {"ro", 1048}, {"ru", 1049}, {"sa", 1103}, {"se", 1083}, {"sk", 1051},
    {"sl", 1060}, {"so", 1143}, {"sq", 1052}, {"st", 1072}, {"sv", 1053}, {"sw", 1089},
    {"ta", 1097}, {"th", 1054}, {"tk", 1090}, {"tr", 1055}, {"tt", 1092}, {"ug", 1152},
    {"uk", 1058}, {"ur", 1056}, {"uz", 1091}, {"ve", 1075}, {"vi", 1066}, {"wo", 1160},
    {"xh", 1076}, {"yo", 1130}, {"zh", 2052}, {"zu", 1077},
};
static_assert(std::size(kLangTable) == 82);

// The languages offered when a program has no list file; the names are
// translated through the "languages" domain.
constexpr const char* kBuiltInLanguages =
    "cs=Czech\nda=Danish\nde=German\nen=English\nes=Spanish\nfi=Finnish\nfr=French\n"
    "hu=Hungarian\nit=Italian\nja=Japanese\nnl=Dutch\nno=Norwegian\npl=Polish\n"
    "pt=Portuguese\nru=Russian\nsv=Swedish\ntr=Turkish\nuk=Ukrainian\nzh=Chinese\n";

// Calls f(code, name) for each valid line of a list file.
template <typename F>
void ForEachListLine(std::string_view text, F f) {
  size_t start = 0;
  // Using <= lets a last line without a newline through; a "\r\n" pair leaves an empty line
  // between, which the empty check skips.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string code = Trim(std::string_view(line).substr(0, eq));
    std::string rest = line.substr(eq + 1);
    // The name ends at the first '#' after '=': "de = Deutsch # note" gives ("de", "Deutsch");
    // lines without '=' or with an empty side are skipped.
    std::string name = Trim(std::string_view(rest).substr(0, rest.find('#')));
    if (code.empty() || name.empty()) continue;
    f(code, name);
  }
}

// Only an openable regular file counts; otherwise false is returned and text keeps its value. A
// leading UTF-8 byte-order mark is dropped before DecodeTextBytes.
bool ReadTextFile(const std::string& file, std::string& text) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  text = DecodeTextBytes(bytes);
  return true;
}

}  // namespace

// ---- Translation platform --------------------------------------------------------

std::string LocaleDir() {
  Platform& p = ThePlatform();
  std::lock_guard<std::mutex> lock(p.mu);
  return LocaleDirLocked(p);
}

void SetLocaleDir(const std::string& dir) {
  Platform& p = ThePlatform();
  std::lock_guard<std::mutex> lock(p.mu);
  // Used by the next UseLanguage or on-demand domain load; catalogues already loaded stay.
  p.locale_dir = WithSlash(dir);
}

std::string CatalogFileName(const std::string& locale_dir, const std::string& lang,
                            const std::string& domain) {
  return WithSlash(locale_dir) + lang + "/LC_MESSAGES/" + domain + ".mo";
}

void AddDomainForResourceString(const std::string& domain) {
  Platform& p = ThePlatform();
  std::lock_guard<std::mutex> lock(p.mu);
  // Duplicates are ignored and the first registration keeps its place; the catalogue is loaded by
  // the next UseLanguage.
  if (std::find(p.domains.begin(), p.domains.end(), domain) == p.domains.end())
    p.domains.push_back(domain);
}

void UseLanguage(const std::string& code) {
  std::string lang = code.empty() ? GetUserUILangCode() : code;
  Platform& p = ThePlatform();
  std::lock_guard<std::mutex> lock(p.mu);
  auto next = std::make_shared<Catalogues>();
  next->lang = lang;
  // Only C and POSIX skip loading; every other code tries each registered domain in order. The
  // files are read while mu is held, so lookups wait, and the new set is published whole at the
  // end.
  if (lang != "C" && lang != "POSIX") {
    std::string dir = LocaleDirLocked(p);
    for (const std::string& domain : p.domains)
      next->domains.emplace_back(domain, LoadDomain(dir, lang, domain));
  }
  p.current = next;
}

std::string GetCurrentLanguage() { return Snapshot()->lang; }

std::string dgettext(std::string_view domain, std::string_view text) {
  auto c = Snapshot();
  // Only the named domain is searched; a domain missing from the snapshot is loaded once through
  // WithDomain and kept for later calls.
  const TMoCatalog* cat = FindDomain(*c, domain);
  if (!cat) {
    c = WithDomain(domain);
    cat = FindDomain(*c, domain);
  }
  const std::string* found = cat ? cat->Find(text) : nullptr;
  return found ? *found : std::string(text);
}

std::string pgettext(std::string_view context, std::string_view text) {
  auto c = Snapshot();
  for (const auto& [name, cat] : c->domains)
    if (const std::string* found = cat->FindContext(context, text)) return *found;
  return std::string(text);
}

std::string ngettext(std::string_view singular, std::string_view plural, uint64_t n) {
  auto c = Snapshot();
  for (const auto& [name, cat] : c->domains)
    if (const std::string* found = cat->FindPlural(singular, n)) return *found;
  // Without a catalogue entry only n == 1 picks singular: n = 0 and n = 2 both give plural.
  return std::string(n == 1 ? singular : plural);
}

std::string dngettext(std::string_view domain, std::string_view singular,
                      std::string_view plural, uint64_t n) {
  auto c = Snapshot();
  const TMoCatalog* cat = FindDomain(*c, domain);
  if (!cat) {
    c = WithDomain(domain);
    cat = FindDomain(*c, domain);
  }
  const std::string* found = cat ? cat->FindPlural(singular, n) : nullptr;
  return found ? *found : std::string(n == 1 ? singular : plural);
}

std::string TranslateText(std::string_view text) {
  auto c = Snapshot();
  for (const auto& [name, cat] : c->domains)
    if (const std::string* found = cat->Find(text)) return *found;
  return std::string(text);
}

// ---- Language choice --------------------------------------------------------------

TLanguageSettings& LanguageSettings() {
  static TLanguageSettings settings;
  return settings;
}

// Keeping the snapshot pointer is enough, since snapshots are never changed in place.
struct ScopedLanguageState::Saved {
  TLanguageSettings settings;
  std::string locale_dir;
  std::vector<std::string> domains;
  std::shared_ptr<const Catalogues> current;
};

ScopedLanguageState::ScopedLanguageState() : saved_(std::make_unique<Saved>()) {
  saved_->settings = LanguageSettings();
  Platform& p = ThePlatform();
  std::lock_guard<std::mutex> lock(p.mu);
  saved_->locale_dir = p.locale_dir;
  saved_->domains = p.domains;
  saved_->current = p.current;
}

// Restores everything, so languages and domains loaded inside the scope, including ones loaded on
// demand by dgettext, are dropped.
ScopedLanguageState::~ScopedLanguageState() {
  LanguageSettings() = saved_->settings;
  Platform& p = ThePlatform();
  std::lock_guard<std::mutex> lock(p.mu);
  p.locale_dir = saved_->locale_dir;
  p.domains = saved_->domains;
  p.current = saved_->current;
}

void InitLanguage(const std::string& path, const std::string& cfg_name,
                  const std::vector<std::string>& domains, const std::vector<std::string>& args) {
  TLanguageSettings& s = LanguageSettings();
  std::string name = cfg_name.empty() ? AppName() + ".cfg" : cfg_name;
  std::string folder;
  // An absolute path is the folder itself; a relative one, e.g. "Sv" with an empty cfg_name, gives
  // <app data>/Sv/<AppName>.cfg.
  if (!path.empty() && path[0] == '/') {
    folder = path;
    s.AppDataSubDir.clear();
  } else {
    folder = GetUserAppDataDir() + "/" + path;
    s.AppDataSubDir = path;
  }
  s.CfgFileName = WithSlash(folder) + name;
  // CfgFileName and the domains are set first: DetermineLanguage reads and may move the file, and
  // UseLanguage loads only domains already registered.
  for (const std::string& d : domains) AddDomainForResourceString(d);
  DetermineLanguage(args);
  UseLanguage(s.CurrentLangCode);
}

void DetermineLanguage(const std::vector<std::string>& args) {
  TLanguageSettings& s = LanguageSettings();
  std::string code = ReadLanguageOptions(args);
  if (code.empty()) code = GetUserUILangCode();
  s.CurrentLangId = LangCodeToLocale(code);
  s.CurrentLangCode = code;
}

std::string ReadLanguageOptions(const std::vector<std::string>& args) {
  TLanguageSettings& s = LanguageSettings();
  std::string code, ini;
  bool have_ini = false, portable = false;
  for (const std::string& arg : args) {
    if (arg.empty() || (arg[0] != '/' && arg[0] != '-')) continue;
    // "/home/me/x" is a path, not an option: a '/' option holds no further
    // '/' before its first ':'.
    if (arg[0] == '/' && arg.substr(1, arg.find(':') - 1).find('/') != std::string::npos) continue;
    std::string option = arg.substr(1);
    std::string value = option;
    // On a match value holds the option's value; it is reset from option before the next key is
    // tried.
    if (MatchOptionKey(value, "lang")) {
      if (!value.empty()) code = value;
      continue;
    }
    value = option;
    if (MatchOptionKey(value, "ini")) {
      if (!value.empty()) {
        ini = ExpandPercentVars(value);
        have_ini = true;
      }
      continue;
    }
    // portable counts only without a ':' and as an abbreviation; an ini: already seen keeps its
    // path, otherwise the configuration moves beside the program.
    if (option.find(':') == std::string::npos && IsAbbrevOf(option, "portable")) {
      portable = true;
      if (!have_ini) {
        ini = AppPath();
        have_ini = true;
      }
    }
  }

  if (have_ini) {
    std::string cur_name = NameOf(s.CfgFileName);
    std::string cur_dir = FolderOf(s.CfgFileName);
    // A value ending in '/' replaces only the folder: "/data/" gives "/data/" plus the current
    // file name.
    if (ini.back() == '/') {
      s.CfgFileName = ini + cur_name;
    } else {
      std::string name = cur_name;
      if (portable) {
        name = NameOf(ini);
        size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > 0) name.erase(dot);
        name += ".cfg";
      }
      // Traces: portable with "/opt/sv/run.ini" gives "/opt/sv/run.cfg"; without portable,
      // "cfg/x.cfg" gives <current folder>cfg/ plus the current name, and "x.cfg" without a slash
      // keeps the current folder and name.
      bool has_slash = ini.find('/') != std::string::npos;
      std::string folder;
      if (ini[0] == '/') folder = FolderOf(ini);
      else if (portable) folder = has_slash ? FolderOf(AppPath() + ini) : AppPath();
      else folder = has_slash ? FolderOf(CurrentDirectory() + ini) : cur_dir;
      // Collapses "./" and "a/../" by text alone, without touching the filesystem.
      folder = fs::path(folder).lexically_normal().string();
      s.CfgFileName = WithSlash(folder) + name;
    }
  }

  // An explicit lang: disables writing, so WriteLanguageSetting never stores a code chosen on the
  // command line.
  s.SaveLangSetting = code.empty();
  if (code.empty() && !s.CfgFileName.empty()) {
    try {
      TMemIniFile cfg(s.CfgFileName);
      code = cfg.ReadString("Language", "LangID", "");
    } catch (const Exception&) {
      // An unreadable configuration file leaves the choice to the
      // environment, as a missing one does.
      code.clear();
    }
  }
  return code;
}

std::string ChangeLanguage(const std::string& code, int* write_error) {
  TLanguageSettings& s = LanguageSettings();
  s.CurrentLangCode = code;
  // The choice is stored before switching; a failed write does not stop the switch and only shows
  // in write_error.
  int rc = WriteLanguageSetting(code);
  if (write_error) *write_error = rc;
  UseLanguage(code);
  // For an empty code the effective code is the first two characters of the language in use, e.g.
  // "pt-BR" gives "pt".
  std::string effective = code.empty() ? GetCurrentLanguage().substr(0, 2) : code;
  s.CurrentLangId = LangCodeToLocale(effective);
  return effective;
}

int WriteLanguageSetting(const std::string& code) {
  const TLanguageSettings& s = LanguageSettings();
  if (!s.SaveLangSetting || s.CfgFileName.empty()) return 0;
  try {
    std::error_code ec;
    // Errors of create_directories are ignored here; only an Exception from reading or storing the
    // file is reported.
    fs::create_directories(FolderOf(s.CfgFileName), ec);
    TMemIniFile cfg(s.CfgFileName);
    cfg.WriteString("Language", "LangID", code);
    cfg.UpdateFile();
  } catch (const Exception& e) {
    // An exception without its own code still yields ERROR_WRITE_FAULT, so a nonzero result always
    // means failure.
    return e.ErrorCode ? e.ErrorCode : ERROR_WRITE_FAULT;
  }
  return 0;
}

std::string GetUserUILangCode() {
  std::string locale;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = GetEnvVar(var);
    if (!locale.empty()) break;
  }
  // gettext ignores LANGUAGE in the C locale, and so do we.
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
    return "en";
  std::string language = GetEnvVar("LANGUAGE");
  std::string pick = language.substr(0, language.find(':'));
  if (pick.empty()) pick = locale;
  // Trace: LANG "de_DE.UTF-8" with LANGUAGE unset: pick is "de_DE.UTF-8", cut to "de_DE", returned
  // as "de-DE". LANGUAGE "fr:en" gives "fr".
  pick = pick.substr(0, pick.find_first_of(".@"));
  std::replace(pick.begin(), pick.end(), '_', '-');
  return pick;
}

uint32_t FindLangEntry(std::string_view code) {
  if (code.empty()) return 0;
  for (const LangEntry& e : kLangTable) {
    std::string_view name(e.ShortName);
    // The text up to the entry's length must match, and the next character, if any, must be '-' or
    // '_': "de-AT" finds "de", "deu" does not.
    if (StartsText(code.substr(0, std::min(code.size(), name.size())), name) &&
        (code.size() <= name.size() || code[name.size()] == '-' || code[name.size()] == '_'))
      return e.Id;
  }
  return 0;
}

uint32_t LangCodeToLocale(std::string_view code) {
  if (Utf8Length(code) < 2) return 0;
  return FindLangEntry(code);
}

std::string LocaleToLangCode(uint32_t id) {
  for (const LangEntry& e : kLangTable)
    if (e.Id == id) return e.ShortName;
  return {};
}

std::string ExpandPercentVars(std::string_view text) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    // Example: "%HOME%/cfg/" with HOME "/home/u" gives "/home/u/cfg/"; in "a%b" the lone '%' ends
    // the loop and the rest is copied as is.
    size_t open = text.find('%', pos);
    if (open == std::string_view::npos) break;
    size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    std::string name(text.substr(open + 1, close - open - 1));
    out += GetEnvVar(name);
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

// ---- TLanguageList -------------------------------------------------------------------

TLanguageList::TLanguageList(std::string path, std::string file_name)
    : path_(WithSlash(std::move(path))), file_name_(std::move(file_name)) {
  // A missing list file leaves entries_ empty and Count() zero, since the result is not checked.
  ReadLanguageFile();
}

bool TLanguageList::ReadLanguageFile() {
  std::string text;
  if (file_name_.empty()) text = kBuiltInLanguages;
  else if (!ReadTextFile(path_ + file_name_, text)) return false;
  entries_.clear();
  // Entry 0 is rebuilt on each read; list codes unknown to kLangTable also get id 0.
  entries_.push_back({_("&System default"), 0});
  ForEachListLine(text, [&](const std::string& code, const std::string& name) {
    entries_.push_back({name, LangCodeToLocale(code)});
  });
  Sort();
  return true;
}

void TLanguageList::Sort() {
  auto first = entries_.begin();
  // Only a first entry starting with '&' stays pinned; stable_sort keeps file order among equal
  // names.
  if (first != entries_.end() && !first->Name.empty() && first->Name[0] == '&') ++first;
  std::stable_sort(first, entries_.end(), [](const TEntry& a, const TEntry& b) {
    return CompareText(a.Name, b.Name) < 0;
  });
}

bool TLanguageList::LoadLanguageNames(const std::string& lang_code) {
  if (lang_code.empty()) return false;
  // Re-reading first restores the untranslated names, so names from an earlier language never
  // carry over into this one.
  ReadLanguageFile();
  bool found = false;
  if (file_name_.empty()) {
    // Entry 0 is skipped; the built-in list has no localised file, so the result stays false.
    for (size_t i = 1; i < entries_.size(); ++i)
      entries_[i].Name = dgettext(kLanguagesTextDomain, entries_[i].Name);
  } else {
    std::string localised = path_ + "locale/" + lang_code + "/LC_MESSAGES/" + file_name_;
    std::string text;
    found = ReadTextFile(localised, text);
    if (!found && lang_code.size() > 2) {
      localised = path_ + "locale/" + lang_code.substr(0, 2) + "/LC_MESSAGES/" + file_name_;
      found = ReadTextFile(localised, text);
    }
    if (found) {
      ForEachListLine(text, [&](const std::string& code, const std::string& name) {
        // Codes missing from the localised file keep their untranslated names.
        int index = IndexOfLangCode(code);
        if (index >= 0) entries_[static_cast<size_t>(index)].Name = name;
      });
    }
  }
  Sort();
  SetSelectedLanguageCode(lang_code);
  return found;
}

int TLanguageList::IndexOfLangCode(const std::string& code) const {
  uint32_t id = LangCodeToLocale(code);
  // Only the empty code means "System default": an unknown code has id 0 too
  // and must not rename or select that entry.
  if (id == 0 && !code.empty()) return -1;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Id == id) return static_cast<int>(i);
  return -1;
}

std::string TLanguageList::GetLangCode(int index) const {
  if (index < 0 || index >= Count()) return {};
  // Entry 0 has id 0, which no table entry holds, so it gives ''.
  return LocaleToLangCode(entries_[static_cast<size_t>(index)].Id);
}

void TLanguageList::SetSelectedLanguageCode(const std::string& code) {
  int index = IndexOfLangCode(code);
  if (index < 0) return;
  lang_code_ = code;
  current_language_ = entries_[static_cast<size_t>(index)].Name;
}

}  // namespace sv
