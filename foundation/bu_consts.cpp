/*
 * Fills the suite's shared defaults and program-wide values: the default settings record, the
 * current TSuiteGlobals, the security-copy date format, the separator after "%bdate%", and the
 * display and number formats read from a POSIX locale through newlocale and nl_langinfo_l.
 * TSuiteGlobals::Current() returns the set a ScopedSuiteGlobals has installed, or else one default
 * set built on first use. SelectFileDateFormat, ApplyDisplayFormats and InitFormatSettings write
 * into whichever set is current when they run. InitFormatSettings ends by calling
 * InitDisplayFormats, so one call sets the separators and the date and time formats together.
 */
#include "foundation/bu_consts.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cstring>

#include "foundation/date_time.h"

namespace sv {
namespace {

// The set installed by ScopedSuiteGlobals, read and swapped atomically; null means Current() falls
// back to DefaultGlobals().
std::atomic<TSuiteGlobals*> g_current{nullptr};

// Built on the first call, so its ProductYears takes the year current at that moment.
TSuiteGlobals& DefaultGlobals() {
  static TSuiteGlobals globals;
  return globals;
}

// Names with no locale data of their own: empty, "C", "POSIX" and any "C." variant such as
// "C.UTF-8". WithLocale answers false for these, so its callers keep their defaults.
bool IsPlainLocale(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// Runs `read` with the LC_TIME / LC_NUMERIC data of `locale` ("" = the
// current one). Answers false when that locale carries no data of its own.
template <typename F>
bool WithLocale(const std::string& locale, int mask, int category, F read) {
  std::string name = locale;
  if (name.empty()) {
    const char* current = setlocale(category, nullptr);
    name = current ? current : "C";
  }
  // Plain locales never reach newlocale; a name newlocale cannot load also answers false with
  // nothing read.
  if (IsPlainLocale(name)) return false;
  locale_t loc = newlocale(mask, name.c_str(), static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return false;
  read(loc);
  // The locale object is freed right after `read`, so the lambdas copy what nl_langinfo_l returns
  // before they end.
  freelocale(loc);
  return true;
}

}  // namespace

TSvSettings DefaultSvSettings(std::string_view documents_dir, std::string_view default_drive_id) {
  TSvSettings s;
  std::string docs(documents_dir);
  // A folder given with or without its trailing '/' yields the same TaskDir; an empty folder
  // leaves the relative "SvMain/".
  if (!docs.empty() && docs.back() != '/') docs += '/';
  s.Directories.TaskDir = docs + "SvMain/";
  s.OtherSettings.DefDriveId = std::string(default_drive_id);
  return s;
}

std::string_view StartSourceCode(int start_source) {
  // Index 0 is in range and yields the empty code, the same as an unknown start source.
  if (start_source < 0 || start_source >= static_cast<int>(StartSourceCodes.size())) return {};
  return StartSourceCodes[static_cast<size_t>(start_source)];
}

TSuiteGlobals::TSuiteGlobals() {
  int year, month, day;
  DecodeDate(Now(), year, month, day);
  // Reads the clock through Now(), so a test that fixes the time source also fixes this year.
  ProductYears = "2002-" + std::to_string(year) + " ";
}

TSuiteGlobals& TSuiteGlobals::Current() {
  TSuiteGlobals* g = g_current.load();
  return g ? *g : DefaultGlobals();
}

// Remembers the set it replaces so the destructor puts it back; nested scopes restore correctly
// only when they end in reverse order.
ScopedSuiteGlobals::ScopedSuiteGlobals(TSuiteGlobals& globals)
    : previous_(g_current.exchange(&globals)) {}

ScopedSuiteGlobals::~ScopedSuiteGlobals() { g_current.store(previous_); }

void SetBDateSeparator(TSecSettings& settings) {
  static constexpr std::string_view kWord = "%bdate%";
  settings.BDateSeparator = 0;
  const std::string& suffix = settings.FileSuffix;
  size_t pos = suffix.find(kWord);
  if (pos == std::string::npos) return;
  std::string_view rest = std::string_view(suffix).substr(pos + kWord.size());
  // The separator is one character (code point), followed by at least one more.
  if (rest.empty()) return;
  // The UTF-8 lead byte gives the sequence length: 0xC0 and above two bytes, 0xE0 and above three,
  // 0xF0 and above four, anything lower one.
  size_t len = 1;
  unsigned char lead = static_cast<unsigned char>(rest[0]);
  if (lead >= 0xF0) len = 4;
  else if (lead >= 0xE0) len = 3;
  else if (lead >= 0xC0) len = 2;
  // At least one more byte must follow the separator: "%bdate%_x" gives '_', while "%bdate%_"
  // alone leaves 0.
  if (rest.size() <= len) return;
  char32_t c = lead;
  if (len > 1) {
    // Keeps the payload bits of the lead byte; for two bytes 0x7F >> 2 = 0x1F keeps five bits,
    // then each continuation byte adds six.
    c = lead & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) c = (c << 6) | (static_cast<unsigned char>(rest[i]) & 0x3F);
  }
  settings.BDateSeparator = c;
}

void SelectFileDateFormat(TSvSecCopySettings& settings, int index) {
  if (index < 0 || index >= static_cast<int>(FileDateFormats.size())) return;
  settings.FileDateFormat = index;
  TSuiteGlobals& g = TSuiteGlobals::Current();
  g.SecCopyDateFormat = std::string(FileDateFormats[static_cast<size_t>(index)].Fmt);
  g.SecCopyDateMask = std::string(FileDateFormats[static_cast<size_t>(index)].Mask);
}

TLocaleFacts LocaleFactsFromFormats(std::string_view time_format, std::string_view date_format) {
  TLocaleFacts facts;
  facts.Clock24 = time_format.find("%I") == std::string_view::npos &&
                  time_format.find("%l") == std::string_view::npos &&
                  time_format.find("%r") == std::string_view::npos;
  // The order of the first day, month and year conversions.
  for (size_t i = 0; i + 1 < date_format.size(); ++i) {
    if (date_format[i] != '%') continue;
    size_t j = i + 1;
    while (j < date_format.size() && std::strchr("-_0^#E O", date_format[j])) ++j;
    if (j >= date_format.size()) break;
    // For example, "%m/%d/%y" answers 0, "%d.%m.%Y" answers 1 and "%Y-%m-%d" answers 2. Any other
    // conversion, such as %a, is stepped over, and a pattern with none of these keeps the default
    // order 2.
    switch (date_format[j]) {
      case 'm': case 'b': case 'B': case 'h': case 'D':
        facts.DateOrder = 0;
        return facts;
      case 'd': case 'e':
        facts.DateOrder = 1;
        return facts;
      case 'y': case 'Y': case 'F': case 'G':
        facts.DateOrder = 2;
        return facts;
      default:
        i = j;
    }
  }
  return facts;
}

TLocaleFacts GetLocaleFacts(const std::string& locale) {
  TLocaleFacts facts;
  // When WithLocale reads nothing the lambda never runs, and the defaults (24 hours, order 2) come
  // back.
  WithLocale(locale, LC_TIME_MASK, LC_TIME, [&](locale_t loc) {
    facts = LocaleFactsFromFormats(nl_langinfo_l(T_FMT, loc), nl_langinfo_l(D_FMT, loc));
  });
  return facts;
}

void ApplyDisplayFormats(const TLocaleFacts& facts) {
  TSuiteGlobals& g = TSuiteGlobals::Current();
  g.TimePickerFormat = "HH:mm";
  g.TimeDisplayFormat = facts.Clock24 ? "hh:nn" : "hh:nn am/pm";
  g.TimeSecDisplayFormat = facts.Clock24 ? "hh:nn:ss" : "hh:nn:ss am/pm";
  switch (facts.DateOrder) {
    case 0: g.DatePickerFormat = "MM/dd/yyyy"; break;
    case 1: g.DatePickerFormat = "dd.MM.yyyy"; break;
    default: g.DatePickerFormat = "yyyy-MM-dd"; break;
  }
  g.DateDisplayFormat = g.DatePickerFormat;
}

void InitDisplayFormats(const std::string& locale) { ApplyDisplayFormats(GetLocaleFacts(locale)); }

void InitFormatSettings(const std::string& locale) {
  TFormatSettings settings;
  WithLocale(locale, LC_NUMERIC_MASK, LC_NUMERIC, [&](locale_t loc) {
    std::string radix = nl_langinfo_l(RADIXCHAR, loc);
    std::string thousands = nl_langinfo_l(THOUSEP, loc);
    // An empty radix or thousands entry keeps the TFormatSettings default rather than clearing it.
    if (!radix.empty()) settings.DecimalSeparator = radix;
    if (!thousands.empty()) settings.ThousandSeparator = thousands;
  });
  TSuiteGlobals::Current().SuiteFormatSettings = settings;
  InitDisplayFormats(locale);
}

std::string GetLongDayName(int iso_day) {
  if (iso_day < 1 || iso_day > 7) return {};
  // nl_langinfo counts DAY_1 from Sunday, so iso_day % 7 maps 7 (Sunday) to 0 and 1..6 to
  // Monday..Saturday. The name comes from the process's current LC_TIME.
  return nl_langinfo(static_cast<nl_item>(DAY_1 + iso_day % 7));
}

std::string GetShortDayName(int iso_day) {
  if (iso_day < 1 || iso_day > 7) return {};
  return nl_langinfo(static_cast<nl_item>(ABDAY_1 + iso_day % 7));
}

TBuResult ResultCodeToBuResult(int code) {
  // Only the low byte carries the result. The 0x100 "show the log" flag and any higher bits drop
  // out, so 0x107 gives brError; codes other than 7 and 9-13 give brOK.
  switch (code & 0xFF) {
    case 7: return brError;
    case 9: return brShutdown;
    case 10: return brLogOff;
    case 11: return brStandby;
    case 12: return brHibernate;
    case 13: return brRepeat;
    default: return brOK;
  }
}

}  // namespace sv
