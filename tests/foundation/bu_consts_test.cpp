/*
 * Checks the suite's default settings, the exact ordinals of stored enumerations, and the helpers
 * that derive backup-date separators, file date formats, locale-based display formats, day names
 * and start-source codes. Several tests install a TSuiteGlobals through ScopedSuiteGlobals and
 * then read their results from that object rather than from return values. The product-years test
 * installs a fixed time source before it constructs its globals.
 */
#include "foundation/bu_consts.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/time_source.h"

namespace sv {
namespace {

TEST(BuConsts, SettingsDefaults) {
  TSvSettings s = DefaultSvSettings("/home/me/Documents", "Drv?");
  EXPECT_EQ(s.Directories.TaskDir, "/home/me/Documents/SvMain/");
  EXPECT_EQ(DefaultSvSettings("/docs/", "Lw?").Directories.TaskDir, "/docs/SvMain/");
  EXPECT_EQ(s.OtherSettings.DefDriveId, "Drv?");
  EXPECT_EQ(s.OtherSettings.MinPwdLength, 8);
  EXPECT_EQ(s.CopySettings.BufferSize, 4194304);
  EXPECT_EQ(s.CopySettings.FTPBufferSize, 262144);
  EXPECT_EQ(s.CopySettings.CompMode, 1);
  // Only the first twelve characters of the no-compress extension list are compared, so entries
  // can be added at its end without failing here.
  EXPECT_EQ(s.CopySettings.NoCompress.substr(0, 12), "7z,ace,arc,a");
  EXPECT_EQ(s.SecCopySettings.BakPrefix, "~");
  EXPECT_EQ(s.SecCopySettings.SyncSuffix, "sync");
  EXPECT_TRUE(s.ViewSettings.WindowActions.Empty());
  EXPECT_TRUE(s.ViewSettings.PlaySound);
  EXPECT_EQ(s.ViewSettings.ComBgCol, 0xA0FFFF);
  EXPECT_EQ(s.StartSettings.ProxySettings.Port, 80);
  EXPECT_FALSE(s.StartSettings.ProxySettings.UseProxy);
  EXPECT_EQ(s.StartSettings.StartupDelay, 10);
  EXPECT_EQ(s.ShutdownSettings.DownMode, dmShutdown);
  EXPECT_EQ(s.PrinterSettings.Margins.Top, 150);
  EXPECT_EQ(s.PrinterSettings.Margins.Left, 200);
  EXPECT_EQ(s.PrinterSettings.Margins.Right, 100);
  EXPECT_EQ(s.PrinterSettings.FontName, "Courier New");
  EXPECT_EQ(s.LogSettings.LogMode, lmShort | lmVerify | lmRestore | lmCleanup);
  EXPECT_EQ(s.LogSettings.LogSize, 1000);
  EXPECT_EQ(s.LogSettings.MailLogPrefix, "SV");
  EXPECT_EQ(s.Directories.IniLoc, ilNormal);
  EXPECT_TRUE(s.Directories.UseTempDir);
}

// Each ordinal is pinned to its exact number, so inserting or reordering enumerators makes this
// test fail.
TEST(BuConsts, StoredOrdinals) {
  EXPECT_EQ(sdRootDrive, 5);
  EXPECT_EQ(dmHybrid, 6);
  EXPECT_EQ(iaNone, 5);
  EXPECT_EQ(asByRequest, 7);
  EXPECT_EQ(brRepeat, 7);
  EXPECT_EQ(fsFat, 9);
  EXPECT_EQ(smIncr2, 4);
  EXPECT_EQ(tpNormal, 3);
  TSecSelections sel;
  sel.Include(ssFiles);
  // Including ssFiles alone yields Bits == 2, a single set bit at position 1, while ssDirs stays
  // out of the set.
  EXPECT_EQ(sel.Bits, 2);
  EXPECT_TRUE(sel.Contains(ssFiles));
  EXPECT_FALSE(sel.Contains(ssDirs));
}

// The separator is the character right after %bdate%, but only if at least one more character
// follows it. A character that ends the suffix, or no %bdate% at all, gives 0. The é cases show
// that characters, not UTF-8 bytes, are counted: "%bdate%é" still gives 0 although two bytes
// follow.
TEST(BuConsts, SetBDateSeparator) {
  struct Case {
    const char* suffix;
    char32_t expected;
  } cases[] = {
      {"_%bdate%_x", U'_'},    {"%bdate%_", 0},      {"%bdate%", 0},
      {".bak", 0},             {"%bdate%-bak", U'-'}, {"x%bdate%\u00e9y", U'\u00e9'},
      {"%bdate%\u00e9", 0},
  };
  for (const Case& c : cases) {
    TSecSettings s;
    s.FileSuffix = c.suffix;
    // Seeding with '?' proves each case overwrites the field, including the cases that set it to
    // 0.
    s.BDateSeparator = U'?';
    SetBDateSeparator(s);
    EXPECT_EQ(s.BDateSeparator, c.expected) << c.suffix;
  }
}

TEST(BuConsts, SelectFileDateFormat) {
  TSuiteGlobals globals;
  ScopedSuiteGlobals use(globals);
  TSvSecCopySettings s;
  // The index sets both the stored FileDateFormat and the global format/mask pair. The mask
  // replaces each format letter with ? and keeps the separators, so 13 characters map to 13.
  SelectFileDateFormat(s, 2);
  EXPECT_EQ(s.FileDateFormat, 2);
  EXPECT_EQ(globals.SecCopyDateFormat, "yyyymmdd_hhnn");
  EXPECT_EQ(globals.SecCopyDateMask, "????????_????");
  SelectFileDateFormat(s, 0);
  EXPECT_EQ(globals.SecCopyDateFormat, "yyyy-mm-dd-hh-nn");
  // Out-of-range indexes, both above and below the table, fall back to format 0.
  for (int bad : {3, -1}) {
    SelectFileDateFormat(s, bad);
    EXPECT_EQ(s.FileDateFormat, 0);
    EXPECT_EQ(globals.SecCopyDateMask, "???\?-?\?-?\?-?\?-??");
  }
}

TEST(BuConsts, LocaleFactsAndDisplayFormats) {
  struct Case {
    const char* t_fmt;
    const char* d_fmt;
    bool clock24;
    int order;
    const char* date_display;
    const char* time_display;
  } cases[] = {
      {"%r", "%m/%d/%Y", false, 0, "MM/dd/yyyy", "hh:nn am/pm"},
      {"%T", "%d.%m.%Y", true, 1, "dd.MM.yyyy", "hh:nn"},
      {"%H:%M:%S", "%Y-%m-%d", true, 2, "yyyy-MM-dd", "hh:nn"},
      {"%l:%M:%S %p", "%e/%m/%y", false, 1, "dd.MM.yyyy", "hh:nn am/pm"},
      {"%H.%M.%S", "%F", true, 2, "yyyy-MM-dd", "hh:nn"},
      {"%T", "%D", true, 0, "MM/dd/yyyy", "hh:nn"},
      {"", "", true, 2, "yyyy-MM-dd", "hh:nn"},
  };
  // A %r or %p time format means a 12-hour clock. DateOrder is 0 for month first (%D, %m/%d), 1
  // for day first and 2 for year first (%F, %Y-%m-%d). Empty formats give the same defaults as
  // locales without data. ApplyDisplayFormats maps order 0/1/2 to MM/dd/yyyy, dd.MM.yyyy and
  // yyyy-MM-dd, and always sets the time picker to HH:mm.
  for (const Case& c : cases) {
    TSuiteGlobals globals;
    ScopedSuiteGlobals use(globals);
    TLocaleFacts facts = LocaleFactsFromFormats(c.t_fmt, c.d_fmt);
    EXPECT_EQ(facts.Clock24, c.clock24) << c.t_fmt;
    EXPECT_EQ(facts.DateOrder, c.order) << c.d_fmt;
    ApplyDisplayFormats(facts);
    EXPECT_EQ(globals.DateDisplayFormat, c.date_display) << c.d_fmt;
    EXPECT_EQ(globals.DatePickerFormat, c.date_display) << c.d_fmt;
    EXPECT_EQ(globals.TimeDisplayFormat, c.time_display) << c.t_fmt;
    EXPECT_EQ(globals.TimePickerFormat, "HH:mm");
  }
  // Locales without data of their own keep the defaults.
  for (const char* name : {"C", "POSIX", "xx_XX.nowhere"}) {
    // An unknown locale name does not fail; it yields the same 24-hour, year-first defaults as C
    // and POSIX.
    TLocaleFacts facts = GetLocaleFacts(name);
    EXPECT_TRUE(facts.Clock24) << name;
    EXPECT_EQ(facts.DateOrder, 2) << name;
  }
  TSuiteGlobals globals;
  ScopedSuiteGlobals use(globals);
  InitFormatSettings("C");
  EXPECT_EQ(globals.SuiteFormatSettings.DecimalSeparator, ".");
  EXPECT_EQ(globals.SuiteFormatSettings.ThousandSeparator, ",");
  EXPECT_EQ(globals.DateDisplayFormat, "yyyy-MM-dd");
}

TEST(BuConsts, DayNamesByIsoNumber) {
  // Day numbers run 1 = Monday to 7 = Sunday; 0 and 8 fall outside that range and give an empty
  // name.
  EXPECT_EQ(GetShortDayName(7), "Sun");
  EXPECT_EQ(GetShortDayName(1), "Mon");
  EXPECT_EQ(GetShortDayName(0), "");
  EXPECT_EQ(GetLongDayName(1), "Monday");
  EXPECT_EQ(GetLongDayName(7), "Sunday");
  EXPECT_EQ(GetLongDayName(8), "");
}

TEST(BuConsts, StartSourceCodes) {
  // Only codes 1 to 4 have text; 0, 5, 6 and negative codes give an empty string.
  const char* expected[] = {"", "WS", "VM", "SS", "SP", "", ""};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(StartSourceCode(i), expected[i]) << i;
  EXPECT_EQ(StartSourceCode(-1), "");
  // Both placeholder tables are indexed from 0.
  EXPECT_EQ(ProgPlaceholders[9], "%status%");
  EXPECT_EQ(LogPlaceholders[6], "%computername%");
}

TEST(BuConsts, ProductYearsFollowTheClock) {
  FixedTimeSource clock(std::chrono::sys_days{std::chrono::year{2031} / 6 / 15});
  ScopedTimeSource use(clock);
  // The globals are constructed after the clock is installed, because ProductYears takes its end
  // year from the time source and ends with a space.
  TSuiteGlobals globals;
  EXPECT_EQ(globals.ProductYears, "2002-2031 ");
}

}  // namespace
}  // namespace sv
