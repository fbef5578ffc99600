// The user-interface language of the suite's programs and the catalogues
// behind _().
//
// Catalogues are GNU ".mo" files at <locale folder><lang>/LC_MESSAGES/
// <domain>.mo; the locale folder is AppPath() + "locale/" (or, for programs
// run from a build tree, AppPath() + "../locale/" when that exists).
// UseLanguage loads the domain "default" and every domain registered with
// AddDomainForResourceString; _() looks a text up in "default" first, then in
// the registered domains in the order they were added. A language "de-AT" or
// "de_AT" whose own folder is missing falls back to "de". Untranslated texts
// stay English.
//
// The language is chosen by InitLanguage: the "lang:" option, else [Language]
// LangID of the shared configuration file ("SvMain.cfg"), else the user's
// language from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as
// gettext reads them). The state is process-wide; lookups are thread-safe,
// changes belong to the main thread. Tests save and restore it with
// ScopedLanguageState.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

inline constexpr const char* kDefaultTextDomain = "default";
inline constexpr const char* kLanguagesTextDomain = "languages";
inline constexpr const char* kDialogsTextDomain = "dialogs-svg";

// ---- Translation platform ----------------------------------------------------

// Folder that holds the language folders, with trailing '/'.
std::string LocaleDir();
// Uses another locale folder from now on (tests, relocated installs); an
// empty folder returns to the default.
void SetLocaleDir(const std::string& dir);
// <locale folder><lang>/LC_MESSAGES/<domain>.mo
std::string CatalogFileName(const std::string& locale_dir, const std::string& lang,
                            const std::string& domain);

// Registers a text domain whose catalogue UseLanguage loads as well.
void AddDomainForResourceString(const std::string& domain);
// Loads the catalogues of code (an empty code: the user's language from the
// environment; "en" and "C" load none). Missing catalogues are silent.
void UseLanguage(const std::string& code);
// The language in use ("de", "de_AT", "en").
std::string GetCurrentLanguage();

// Lookups of the current catalogues; the text itself when none holds it.
std::string dgettext(std::string_view domain, std::string_view text);
std::string pgettext(std::string_view context, std::string_view text);
// The plural variant for n; singular for n == 1, plural otherwise when no
// catalogue holds the entry.
std::string ngettext(std::string_view singular, std::string_view plural, uint64_t n);
std::string dngettext(std::string_view domain, std::string_view singular,
                      std::string_view plural, uint64_t n);
// What _() returns: the text of the first current catalogue that holds it.
std::string TranslateText(std::string_view text);

// ---- Language choice -----------------------------------------------------------

// The language state of a program.
struct TLanguageSettings {
  std::string CfgFileName;     // full name of the shared configuration file
  std::string AppDataSubDir;   // relative settings folder given to InitLanguage
  std::string CurrentLangCode;
  uint32_t CurrentLangId = 0;
  bool SaveLangSetting = true;  // no "lang:" option: read and write the file
};
// The process-wide state (main thread).
TLanguageSettings& LanguageSettings();

// Saves the language state and the translation platform's state and restores
// both at the end of the scope (tests).
class ScopedLanguageState {
 public:
  ScopedLanguageState();
  ~ScopedLanguageState();
  ScopedLanguageState(const ScopedLanguageState&) = delete;
  ScopedLanguageState& operator=(const ScopedLanguageState&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Sets up the language once at program start: configuration file name
// (cfg_name, else AppName() + ".cfg") in folder path (relative: below the
// roaming application-data folder, kept in AppDataSubDir), the domains,
// then DetermineLanguage(args) and UseLanguage. args are the command-line
// arguments without the program name.
void InitLanguage(const std::string& path, const std::string& cfg_name,
                  const std::vector<std::string>& domains, const std::vector<std::string>& args);
// ReadLanguageOptions; when no code results, GetUserUILangCode; sets
// CurrentLangCode and CurrentLangId.
void DetermineLanguage(const std::vector<std::string>& args);
// Reads "lang:", "ini:" and "portable" of the command line (abbreviations
// allowed, later options win), moves CfgFileName as "ini:"/"portable" say,
// sets SaveLangSetting, and returns the language code: the option's, else
// [Language] LangID of the configuration file, else ''.
std::string ReadLanguageOptions(const std::vector<std::string>& args);
// Switches to code (an empty code: the user's language), stores the choice
// (WriteLanguageSetting, its result in write_error) and returns the
// effective code. Windows of the front end retranslate themselves after it.
std::string ChangeLanguage(const std::string& code, int* write_error = nullptr);
// When SaveLangSetting: writes [Language] LangID=code into the configuration
// file. Returns 0 or the Windows error code of the write.
int WriteLanguageSetting(const std::string& code);

// The user's language in the form "de-DE": the first entry of LANGUAGE,
// else the locale of LC_ALL, LC_MESSAGES or LANG (the first one set); "en"
// for the C and POSIX locales and when none is set (LANGUAGE then ignored,
// as gettext does).
std::string GetUserUILangCode();
// Table of two-letter language codes and Windows locale ids.
// "de" -> 1031; "de-AT" finds "de"; 0 when unknown or shorter than 2.
uint32_t LangCodeToLocale(std::string_view code);
// 1031 -> "de"; '' when unknown.
std::string LocaleToLangCode(uint32_t id);
// The id of the first table entry whose code begins code, ignoring case.
uint32_t FindLangEntry(std::string_view code);
// Every %NAME% replaced by the environment variable NAME ('' when unset);
// a '%' without a closing one ends the expansion and stays as written.
std::string ExpandPercentVars(std::string_view text);

// ---- Language list ("Language.cfg") -----------------------------------------------

// The languages a program offers: names shown to the user and locale ids.
// Read from a list file ("code=name # comment" per line) or, with an empty
// file name, from the built-in list; entry 0 is always "&System default"
// (id 0), the others sorted by name ignoring case.
class TLanguageList {
 public:
  struct TEntry {
    std::string Name;
    uint32_t Id = 0;
  };

  // path: folder of the list file; file_name: its name ('' = built-in).
  TLanguageList(std::string path, std::string file_name);

  // Re-reads the list; false (list unchanged) when the file is missing.
  bool ReadLanguageFile();
  // Shows the names in the language lang_code: from the localised list file
  // <path>locale/<code>/LC_MESSAGES/<file name> (or its two-letter form), or
  // for the built-in list from the "languages" catalogue. Returns whether a
  // localised list file was found. Selects lang_code.
  bool LoadLanguageNames(const std::string& lang_code);

  int Count() const { return static_cast<int>(entries_.size()); }
  const TEntry& operator[](int index) const { return entries_[static_cast<size_t>(index)]; }
  // First index whose id equals LangCodeToLocale(code) ("" finds the
  // "System default" entry); -1 when none or for an unknown code.
  int IndexOfLangCode(const std::string& code) const;
  std::string GetLangCode(int index) const;
  // Selects a known code (an unknown one changes nothing).
  void SetSelectedLanguageCode(const std::string& code);
  const std::string& SelectedLanguageCode() const { return lang_code_; }
  const std::string& CurrentLanguage() const { return current_language_; }

 private:
  void Sort();

  std::vector<TEntry> entries_;
  std::string lang_code_, current_language_, path_, file_name_;
};

}  // namespace sv
