/*
 * Tests language selection and translation. Catalogues compiled from .po files are looked up
 * through _, ngettext, pgettext and the domain variants; regional codes fall back to their base
 * language, and texts without a translation stay English. Other tests feed a FakeSystemServices
 * environment to check how the user's language, the configuration file path and percent variables
 * are derived. The last test reads a language list file along with its localised names. Tests that
 * change the current language or its settings hold a ScopedLanguageState while they run.
 */
#include "foundation/languages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/mem_ini_file.h"
#include "foundation/program_identity.h"
#include "foundation/translate.h"
#include "platform/system_services.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// The catalogues the build compiled from locale/*.po (build/locale, two
// folders above the test program).
std::string BuiltLocaleDir() { return AppPath() + "../../locale/"; }

TEST(Languages, ShippedGermanCatalogueThroughTranslate) {
  ScopedLanguageState keep;
  // Stops early with a hint when the compiled catalogues are absent, instead of reporting every
  // text as untranslated.
  ASSERT_TRUE(std::filesystem::exists(CatalogFileName(BuiltLocaleDir(), "de", "default")))
      << "build the sv_catalogues target first";
  SetLocaleDir(BuiltLocaleDir());
  struct Case { const char* lang; const char* expected; };
  const Case cases[] = {
      {"de", "Sicherungsziel nicht verfügbar"},
      {"de-AT", "Sicherungsziel nicht verfügbar"},  // falls back to "de"
      {"de_CH", "Sicherungsziel nicht verfügbar"},
      {"en", "Backup destination not available"},
      {"fr", "Backup destination not available"},  // no catalogue: English
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    UseLanguage(c.lang);
    // The current language is the code as passed, such as "de-AT", even when the texts come from
    // the "de" catalogue.
    EXPECT_EQ(GetCurrentLanguage(), c.lang);
    EXPECT_EQ(_("Backup destination not available"), c.expected);
    EXPECT_EQ(_("A text nobody translated"), "A text nobody translated");
  }
  UseLanguage("de");
  EXPECT_EQ(_("Volume %s not found!\nPlease insert medium!"),
            "Datenträger %s nicht gefunden!\nBitte Medium einlegen!");
  EXPECT_EQ(ngettext("%d file", "%d files", 1), "%d Datei");
  EXPECT_EQ(ngettext("%d file", "%d files", 3), "%d Dateien");
  // A context-qualified entry is separate: "drive" gives a translation, while the bare msgid
  // "root" has none.
  EXPECT_EQ(pgettext("drive", "root"), "Wurzel");
  EXPECT_EQ(_("root"), "root");
  EXPECT_EQ(FormatVersionText("6.4.11.0", 2), "Version 6.4");
}

TEST(Languages, DomainsAndPluralsFromALocaleTree) {
  ScopedLanguageState keep;
  test::TempDir dir;
  std::string mo = test::ReadFile(test::DataPath("locale/fixture.mo"));
  // The fixture is stored only as the Units domain for pl; the default domain gets no catalogue.
  test::WriteFile(CatalogFileName(dir.path().string(), "pl", "Units"), mo);
  SetLocaleDir(dir.path().string());
  // Registering Units makes _ search that domain as well, so plain lookups find its entries.
  AddDomainForResourceString("Units");
  UseLanguage("pl");
  EXPECT_EQ(_("File"), "Plik");  // found in the registered domain
  EXPECT_EQ(dgettext("Units", "File"), "Plik");
  EXPECT_EQ(dgettext("default", "File"), "File");
  EXPECT_EQ(pgettext("menu", "File"), "Plik (menu)");
  // The catalogue's plural rule picks the form from n, and 3 and 5 land in different Polish forms.
  EXPECT_EQ(ngettext("%d file copied", "%d files copied", 3), "Skopiowano %d pliki");
  EXPECT_EQ(ngettext("%d file copied", "%d files copied", 5), "Skopiowano %d plików");
  EXPECT_EQ(dngettext("Units", "%d error", "%d errors", 2), "%d errors");  // context only
  // A msgid missing from the catalogue returns the English plural form for n = 2.
  EXPECT_EQ(ngettext("%d thing", "%d things", 2), "%d things");
  // A domain asked for by name is loaded on first use.
  test::WriteFile(CatalogFileName(dir.path().string(), "pl", "languages"), mo);
  EXPECT_EQ(dgettext("languages", "File"), "Plik");
  // A damaged catalogue leaves the texts English.
  test::WriteFile(CatalogFileName(dir.path().string(), "xx", "Units"), "garbage");
  UseLanguage("xx");
  EXPECT_EQ(_("File"), "File");
}

TEST(Languages, UserLanguageFromEnvironment) {
  struct Case { const char* language; const char* lc_all; const char* lc_messages; const char* lang; const char* code; };
  const Case cases[] = {
      {"", "", "", "de_DE.UTF-8", "de-DE"},
      {"", "", "fr_FR@euro", "de_DE.UTF-8", "fr-FR"},
      {"", "pt_BR.UTF-8", "fr_FR", "de_DE", "pt-BR"},
      {"nl:de", "", "", "de_DE.UTF-8", "nl"},
      {"nl:de", "C", "", "de_DE.UTF-8", "en"},  // C locale: LANGUAGE ignored
      {"", "", "", "POSIX", "en"},
      {"", "", "", "", "en"},
      {"", "C.UTF-8", "", "", "en"},
  };
  // Empty strings stand for unset variables. LC_ALL beats LC_MESSAGES, which beats LANG. The
  // codeset and @modifier are stripped and "_" becomes "-", so fr_FR@euro gives fr-FR. LANGUAGE's
  // first entry wins unless the locale is C, and POSIX, C.UTF-8 or no setting give en.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FakeSystemServices fake;
    if (*c.language) fake.Env["LANGUAGE"] = c.language;
    if (*c.lc_all) fake.Env["LC_ALL"] = c.lc_all;
    if (*c.lc_messages) fake.Env["LC_MESSAGES"] = c.lc_messages;
    if (*c.lang) fake.Env["LANG"] = c.lang;
    ScopedSystemServices scope(fake);
    EXPECT_EQ(GetUserUILangCode(), c.code);
  }
}

TEST(Languages, LocaleIdTable) {
  struct Case { const char* code; uint32_t id; };
  const Case cases[] = {{"de", 1031}, {"de-AT", 1031}, {"DE_ch", 1031}, {"en", 1033},
                        {"fr", 1036}, {"ku", 1170},    {"es", 3082},    {"ga", 2108},
                        {"zh", 2052}, {"zh-TW", 2052}, {"d", 0},        {"", 0},
                        {"xx", 0},    {"dex", 0}};
  // Lookup ignores case and accepts "-" or "_". The region is dropped, so zh-TW gives zh's id,
  // while "d", "dex" and unknown two-letter codes give 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(LangCodeToLocale(c.code), c.id);
  }
  EXPECT_EQ(LocaleToLangCode(1031), "de");
  EXPECT_EQ(LocaleToLangCode(3082), "es");
  // An id with no table entry maps to the empty code.
  EXPECT_EQ(LocaleToLangCode(4242), "");
}

TEST(Languages, ExpandPercentVars) {
  FakeSystemServices fake;
  fake.Env["APPDATA"] = "/home/me/.config";
  fake.Env["X"] = "y";
  ScopedSystemServices scope(fake);
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"%APPDATA%/x/my.ini", "/home/me/.config/x/my.ini"},
      {"%x%%X%", "y"},  // names are case-sensitive on Linux: x is unset
      {"a%UNSET%b", "ab"},
      {"100% sure", "100% sure"},
      {"%X%/50%", "y/50%"},
      {"plain", "plain"},
  };
  // Unset names expand to nothing. A % that does not open a closed %NAME% stays literal, as in
  // "100% sure" and the trailing % of "y/50%".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ExpandPercentVars(c.in), c.out);
  }
}

TEST(Languages, CommandLineOptionsMoveTheConfigurationFile) {
  test::TempDir dir;
  std::string prog = dir / "prog/";
  std::string settings = dir / "settings/";
  FakeSystemServices fake;
  fake.Env["APPDATA"] = dir / "appdata";
  ScopedSystemServices env(fake);
  // Sets the program folder to prog and the program name to SvMain; the default file names below
  // are built from these.
  ScopedProgramIdentity id(prog, "SvMain");
  std::string cwd = std::filesystem::current_path().string() + "/";
  struct Case {
    std::vector<std::string> args;
    std::string cfg;
    std::string code;
    bool save;
  };
  // /lang:, /l: and -la: set the code for this run only and turn saving off, with the last option
  // winning. /language:, an empty /lang:, file names and /force are ignored. Without /portable,
  // /ini: takes only the folder of its expanded path and keeps SvMain.cfg; with /portable, in
  // either order, the given base name gets .cfg. A relative /ini: path lies under the program
  // folder with /portable and under the working folder without it, though a bare file name leaves
  // the default.
  const std::vector<Case> cases = {
      {{}, settings + "SvMain.cfg", "", true},
      {{"/lang:fr"}, settings + "SvMain.cfg", "fr", false},
      {{"/l:de"}, settings + "SvMain.cfg", "de", false},
      {{"-la:de", "/lang:it"}, settings + "SvMain.cfg", "it", false},
      {{"/language:fr"}, settings + "SvMain.cfg", "", true},
      {{"/lang:"}, settings + "SvMain.cfg", "", true},
      {{"/home/me/task.buj"}, settings + "SvMain.cfg", "", true},
      {{"task.buj", "/force"}, settings + "SvMain.cfg", "", true},
      {{"/ini:%APPDATA%/x/my.ini"}, dir / "appdata/x/SvMain.cfg", "", true},
      {{"/ini:%APPDATA%/x/my.ini", "/portable"}, dir / "appdata/x/my.cfg", "", true},
      {{"/portable", "/ini:%APPDATA%/x/my.ini"}, dir / "appdata/x/my.cfg", "", true},
      {{"/portable"}, prog + "SvMain.cfg", "", true},
      {{"/p"}, prog + "SvMain.cfg", "", true},
      {{"/ini:" + dir / "cfg/"}, dir / "cfg/SvMain.cfg", "", true},
      {{"/ini:myset.ini"}, settings + "SvMain.cfg", "", true},
      {{"/ini:myset.ini", "/portable"}, prog + "myset.cfg", "", true},
      {{"/ini:sub/myset.ini", "/portable"}, prog + "sub/myset.cfg", "", true},
      {{"/ini:sub/myset.ini"}, cwd + "sub/SvMain.cfg", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
    ScopedLanguageState keep;
    // Each case starts from the same default, so only the options can move it.
    LanguageSettings().CfgFileName = settings + "SvMain.cfg";
    EXPECT_EQ(ReadLanguageOptions(c.args), c.code);
    EXPECT_EQ(LanguageSettings().CfgFileName, c.cfg);
    EXPECT_EQ(LanguageSettings().SaveLangSetting, c.save);
  }
}

TEST(Languages, ConfigurationFileKeepsTheChoice) {
  ScopedLanguageState keep;
  test::TempDir dir;
  FakeSystemServices fake;
  fake.Env["XDG_CONFIG_HOME"] = dir / "config";
  fake.Env["HOME"] = dir.path().string();
  fake.Home = dir.path().string();
  fake.Env["LANG"] = "sv_SE.UTF-8";
  ScopedSystemServices env(fake);
  std::string cfg = dir / "settings/SvMain.cfg";

  // Nothing stored: the environment decides.
  InitLanguage(dir / "settings", "SvMain.cfg", {"Units"}, {});
  // The folder and file name make up the path. The language comes from LANG: sv_SE.UTF-8 becomes
  // sv-SE along with its locale id.
  EXPECT_EQ(LanguageSettings().CfgFileName, cfg);
  EXPECT_EQ(LanguageSettings().CurrentLangCode, "sv-SE");
  EXPECT_EQ(LanguageSettings().CurrentLangId, 1053u);

  // The user picks German: stored in [Language] and read at the next start.
  EXPECT_EQ(ChangeLanguage("de"), "de");
  EXPECT_EQ(TMemIniFile(cfg).ReadString("Language", "LangID", "?"), "de");
  DetermineLanguage({});
  EXPECT_EQ(LanguageSettings().CurrentLangCode, "de");

  // "/lang:fr" is for this run only: the file keeps German.
  DetermineLanguage({"/lang:fr"});
  EXPECT_EQ(LanguageSettings().CurrentLangCode, "fr");
  EXPECT_FALSE(LanguageSettings().SaveLangSetting);
  int rc = -1;
  // With saving turned off by /lang:, ChangeLanguage sets rc to 0 but leaves the stored German in
  // place.
  ChangeLanguage("it", &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(TMemIniFile(cfg).ReadString("Language", "LangID", "?"), "de");

  // A relative folder lies below the application-data folder.
  InitLanguage("SvMain6", "", {}, {});
  // With an empty file name, the configuration file is named AppName() plus .cfg, inside the
  // relative folder placed under XDG_CONFIG_HOME.
  EXPECT_EQ(LanguageSettings().AppDataSubDir, "SvMain6");
  EXPECT_EQ(LanguageSettings().CfgFileName, dir / "config/SvMain6/" + AppName() + ".cfg");
}

TEST(Languages, LanguageListFileAndLocalisedNames) {
  ScopedLanguageState keep;
  test::TempDir dir;
  // Lines starting with # are skipped and a trailing # comment is cut off. Spaces around the code
  // and name are trimmed, and entries lacking a code or a name are dropped.
  test::WriteFile(dir / "Language.cfg",
                  "# languages of the suite\n"
                  "de=Deutsch # German\n"
                  "# fr=Français\n"
                  "  en = English  \n"
                  "=Nameless\n"
                  "nl=\n"
                  "fr=Français\n"
                  "\n");
  test::WriteFile(dir / "locale/de/LC_MESSAGES/Language.cfg",
                  "en=Englisch\nfr=Französisch\nxx=Unbekannt\n");
  TLanguageList list(dir.path().string(), "Language.cfg");
  // There are four entries: the system-default row at index 0 with id 0, then de, en and fr in
  // file order.
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[0].Name, "&System default");
  EXPECT_EQ(list[0].Id, 0u);
  EXPECT_EQ(list[1].Name, "Deutsch");
  EXPECT_EQ(list[1].Id, 1031u);
  EXPECT_EQ(list[2].Name, "English");
  EXPECT_EQ(list[3].Name, "Français");
  EXPECT_EQ(list.IndexOfLangCode("fr"), 3);
  EXPECT_EQ(list.IndexOfLangCode("ja"), -1);
  // xx appears only among the localised names, which never add entries. The empty code selects the
  // system-default row.
  EXPECT_EQ(list.IndexOfLangCode("xx"), -1);
  EXPECT_EQ(list.IndexOfLangCode(""), 0);
  EXPECT_EQ(list.GetLangCode(1), "de");

  // No de-AT file exists, so the names come from locale/de/LC_MESSAGES. Deutsch has no entry there
  // and keeps its name.
  EXPECT_TRUE(list.LoadLanguageNames("de-AT"));  // falls back to "de"
  EXPECT_EQ(list[1].Name, "Deutsch");
  EXPECT_EQ(list[2].Name, "Englisch");
  EXPECT_EQ(list[3].Name, "Französisch");
  EXPECT_EQ(list.SelectedLanguageCode(), "de-AT");
  // CurrentLanguage resolves the selected de-AT to the de entry's name.
  EXPECT_EQ(list.CurrentLanguage(), "Deutsch");
  list.SetSelectedLanguageCode("ja");  // unknown: unchanged
  EXPECT_EQ(list.SelectedLanguageCode(), "de-AT");

  EXPECT_FALSE(list.LoadLanguageNames("it"));
  // A failed load brings back the names from the list file.
  EXPECT_EQ(list[2].Name, "English");
  EXPECT_FALSE(list.LoadLanguageNames(""));

  TLanguageList missing(dir.path().string(), "None.cfg");
  // A missing list file gives no entries at all, not even the system-default row.
  EXPECT_EQ(missing.Count(), 0);
  EXPECT_FALSE(missing.ReadLanguageFile());

  // An empty file name falls back to a built-in list.
  TLanguageList built_in(dir.path().string(), "");
  EXPECT_GT(built_in.Count(), 10);
  EXPECT_EQ(built_in[0].Name, "&System default");
  EXPECT_GE(built_in.IndexOfLangCode("de"), 1);
}

}  // namespace
}  // namespace sv
