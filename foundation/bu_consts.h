// The shapes every program of the suite shares: the program settings record
// TSvSettings with its parts and defaults, the small enumerations of modes and
// results, the constant tables (security-copy date formats, start-source
// codes, placeholder words), the locale's display formats and day names, and
// the program-wide values filled at start (TSuiteGlobals).
//
// Enumerations keep their order: their ordinals are stored in settings and
// task files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/format.h"

namespace sv {

// ---- Enumerations -------------------------------------------------------------

enum TSecDirMode { sdNone, sdSubDir, sdSepDir, sdRootDir, sdRootDate, sdRootDrive };
enum TSecSelection { ssDirs, ssFiles };
enum TAction { taRestore, taVerify, taCleanup };
enum TDownMode { dmNone, dmPowerOff, dmShutdown, dmLogOff, dmRestart, dmIdleOff, dmHybrid };
enum TSuspendMode { smNone, smStandby, smHibernate };
enum TInteraction { iaPrompt, iaDelay, iaQuiet, iaErrorPrompt, iaQuietError, iaNone };
enum TStatusStyle { ssDefault, ssNormal, ssOnTop, ssBehind };
enum TIncludeMode { buInclude, buExclude };
enum TACaptionType { ctNew, ctNewTask, ctBuTask };
enum TEditStatus { esNew, esChanged, esSaved };
enum TSizeMode { szAll, szSmaller, szLarger, szBetween };
enum TAutoStart {
  asNone, asLogon, asDaily, asDailyAt, asLogoff, asWeekly, asWeekDay, asByRequest
};
enum TBuStatus { bsOK, bsCanceled, bsCancelAll, bsFull, bsBroken };
enum TBuResult { brOK, brShutdown, brLogOff, brStandby, brHibernate, brError, brWait, brRepeat };
// The run result of the result window's code (1 none, 7 error, 9-12 end
// actions, 13 repeat; +0x100 show the log).
TBuResult ResultCodeToBuResult(int code);
enum TCharRepl { cpNot, cpSimple };
enum TIniLoc { ilNormal, ilRegistry, ilCommand };
enum TFileSystem {
  fsNotAvail, fsNtfs, fsExtFat, fsLtfs, fsRemote, fsReFS, fsBTRFS, fsCryptomat, fsExt4, fsFat
};
enum TSchedMode { smNormal, smDiff, smIncr, smDiff2, smIncr2 };
enum TWindowAction { waDefPos, waChangeSize, waToolTips };
enum TSVGFactory { svgImage32, svgDirect2D };

// Thread priority of a run, as the platform orders it; stored as its ordinal.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A set of a small enumeration (ordinals 0..7), stored as its bit mask.
template <typename E>
struct TSmallSet {
  uint8_t Bits = 0;
  bool Contains(E e) const { return (Bits >> static_cast<int>(e)) & 1; }
  void Include(E e) { Bits = static_cast<uint8_t>(Bits | (1u << static_cast<int>(e))); }
  void Exclude(E e) { Bits = static_cast<uint8_t>(Bits & ~(1u << static_cast<int>(e))); }
  bool Empty() const { return Bits == 0; }
  bool operator==(const TSmallSet&) const = default;
};
using TSecSelections = TSmallSet<TSecSelection>;
using TWindowActions = TSmallSet<TWindowAction>;

// ---- Log mode bits (the program's LogMode and the log modes of tasks) -------------

// Destination layouts of a backup task (DestMode).
enum TDestMode : int {
  dmDriveFolders = 0,     // separate files, a folder per drive
  dmFullPath = 1,         // separate files, the full original path
  dmOneFolder = 2,        // separate files, one folder without path
  dmRootFolder = 3,       // separate files, a folder per source folder
  dmZipTask = 4,          // one zip archive for the run
  dmZipRootFolder = 5,    // one zip archive per source folder
  dmZipDriveFolders = 6,  // a zip per file, laid out as dmDriveFolders
  dmZipFullPath = 7,      // a zip per file, laid out as dmFullPath
};

// Exit states of a run and of the programs that run tasks.
inline constexpr int kExitOK = 0;
inline constexpr int kExitTaskNotFound = 1;
inline constexpr int kExitDestNotFound = 2;
inline constexpr int kExitSourceNotFound = 3;
inline constexpr int kExitErrors = 4;
inline constexpr int kExitAborted = 5;
inline constexpr int kExitInvalidTask = 6;

constexpr int lmLevelMask = 0x3;  // 0 off, 1 short, 2 long, 3 verbose
constexpr int lmOff = 0;
constexpr int lmShort = 1;
constexpr int lmLong = 2;
constexpr int lmVerbose = 3;
constexpr int lmWarnings = 0x4;  // warnings (short) or skipped files (long)
constexpr int lmVerify = 0x8;    // log verify runs
constexpr int lmRestore = 0x10;  // log restore runs
constexpr int lmCleanup = 0x20;  // log clean-up runs
constexpr int lmPrint = 0x40;    // print after the action
constexpr int lmErrorSummary = 0x80;

// ---- Records ----------------------------------------------------------------------

// The alternating full/differential/incremental cycle of an automatic-start
// entry (TAutoTask gives the meaning of each field).
struct TSchedule {
  int32_t StepMode = 0;
  int32_t LastZyk = 0;
  int32_t AktZyk = 0;
  int32_t WeekZyk = 0;
  int32_t NumZyk = 0;
  int32_t FullZyk = 0;
  TSchedMode SchedMode = smNormal;
};

// Security copies of one task.
struct TSecSettings {
  TSecDirMode DirMode = sdNone;
  std::string DirPrefix;
  std::string DirSuffix;
  std::string FileSuffix;  // may hold "%bdate%"
  int32_t MaxHist = 0;
  int32_t MinHist = 0;
  int32_t AgeInWeeks = 0;
  TSecSelections Selection;
  char32_t BDateSeparator = 0;  // from FileSuffix by SetBDateSeparator; 0 when none
};

// A remembered window placement.
struct TFormPos {
  int32_t xprim = 0, yprim = 0;  // left, top on a single-monitor desktop
  int32_t xmult = 0, ymult = 0;  // left, top on a multi-monitor desktop
  int32_t w = 0, h = 0;          // client width and height
  int32_t wdiff = 0;             // actual minus stored client width after placing
  int32_t dpi = 0;               // pixels per inch when stored
};

// An age or count rule (deleting old logs).
struct TDateSelection {
  int32_t Mode = 0;
  int32_t Count = 0;
  int32_t Auto = 0;
  double Date = 0;  // TDateTime
};

// One security-copy date format: the pattern and the mask its names match.
struct TFileDateFormat {
  std::string_view Fmt;
  std::string_view Mask;
};

struct TProxyParams {
  bool UseProxy = false;
  std::string Server;
  std::string Username;
  std::string Password;
  int32_t Port = 80;
};

// Printer margins in tenths of a millimetre.
struct TPrintMargins {
  int32_t Left = 200, Top = 150, Right = 100, Bottom = 150;
};

// The print layout of the text viewer (kept in the "Printer" section).
struct TPrinterSettings {
  std::string PrtName;  // empty: the default printer
  TPrintMargins Margins;
  int32_t Feed = 0;  // carried, not stored
  std::string FontName = "Courier New";
  int32_t FontSize = 10;
  uint8_t FontStyle = 0;    // bold 1, italic 2, underline 4, strike-out 8
  uint8_t Orientation = 0;  // 0 portrait, 1 landscape
};

struct TSvCopySettings {
  std::string NoCompress =
      "7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,ods,odt,"
      "otp,ots,ott,pdf,png,pptx,rar,webm,webp,xlsm,xlsx,xpi,zip,zipx";
  int32_t CompMode = 1;
  int32_t BufferSize = 0x400000;
  int32_t FTPBufferSize = 0x40000;
};

struct TSvSecCopySettings {
  std::string BakPrefix = "~";
  std::string SyncPrefix = "_";
  std::string BakSuffix = "bak";
  std::string SyncSuffix = "sync";
  int32_t FileDateFormat = 0;  // row of FileDateFormats
};

struct TSvViewSettings {
  TWindowActions WindowActions;
  bool SizeProgress = false;
  bool InstantShowTask = false;
  bool StatusOnTop = false;
  bool PlaySound = true;
  bool ShowNotifications = true;
  bool ShowToolTips = true;
  bool DarkMode = false;
  int32_t ViewStyle = 0;
  int32_t AutoWaitTime = 5;       // seconds
  int32_t ComBgCol = 0xA0FFFF;    // 0x00BBGGRR
  int32_t ComFgCol = 0xFF;
  std::string CustomCols;
  TSVGFactory SvgFactory = svgImage32;
};

struct TSvStartSettings {
  bool NoSplashScreen = false;
  bool FailNotification = true;
  bool ScanOnStart = true;
  bool UpdateChg = false;
  bool CheckUpdates = true;
  bool ForceUpdate = false;
  TProxyParams ProxySettings;
  int32_t StartupDelay = 10;  // seconds
};

struct TSvShutdownSettings {
  TDownMode DownMode = dmShutdown;
  bool LockComputer = false;
  int32_t ShutdownDelay = 0;
};

struct TSvLogSettings {
  int32_t LogMode = 57;  // short, with verify, restore and clean-up runs logged
  int32_t LogSize = 1000;
  bool DecimalSizes = false;
  std::string MailLogPrefix = "SV";
  TDateSelection LogDelSettings;
};

struct TSvOtherSettings {
  std::string DefaultTask;
  std::string DefDriveId;  // drive-folder name template; set by DefaultSvSettings
  // 8 as the settings record defines it. (A description of the neighbouring
  // services names 6; the record's own definition wins.)
  int32_t MinPwdLength = 8;
  int32_t MaxWaitTime = 2;
  bool ContextMenu = false;
  bool UseWizard = true;
  bool VssLog = false;
  bool SMTPLog = false;
};

struct TSvDirectories {
  std::string TaskDir;  // documents folder + "SvMain/"; set by DefaultSvSettings
  std::string LogDir;   // empty: the log folder rule of the settings location
  std::string TempDir;
  TIniLoc IniLoc = ilNormal;
  bool UseTaskDir = true;
  bool UseLogDir = true;
  bool UseTempDir = true;
};

// The program settings of the main program, in its nine parts. A default-made
// record holds every constant default; DefaultSvSettings adds the two that
// depend on the user (task folder, drive-folder template).
struct TSvSettings {
  TSvCopySettings CopySettings;
  TSvSecCopySettings SecCopySettings;
  TSvViewSettings ViewSettings;
  TSvStartSettings StartSettings;
  TSvShutdownSettings ShutdownSettings;
  TPrinterSettings PrinterSettings;
  TSvLogSettings LogSettings;
  TSvOtherSettings OtherSettings;
  TSvDirectories Directories;
};

// The defaults set before the settings file is read. `documents_dir` is the
// user's documents folder (a trailing '/' is added when missing);
// `default_drive_id` the drive-folder template ("Drv?" or "Lw?").
TSvSettings DefaultSvSettings(std::string_view documents_dir, std::string_view default_drive_id);

// ---- Tables ---------------------------------------------------------------------------

// (The escaped "\?" stops the masks from being read as trigraphs.)
inline constexpr std::array<TFileDateFormat, 3> FileDateFormats = {{
    {"yyyy-mm-dd-hh-nn", "???\?-?\?-?\?-?\?-??"},
    {"yyyy-mm-dd_hh-nn", "???\?-?\?-??_?\?-??"},
    {"yyyymmdd_hhnn", "????????_????"},
}};

// Index = StartSource: the user or the program itself, the scheduler,
// Veltmail, SvStarter, SvPlaner. Start source 5 (zevaz) has no entry.
inline constexpr std::array<std::string_view, 5> StartSourceCodes = {"", "WS", "VM", "SS", "SP"};
// The code of a start source; empty for one without an entry.
std::string_view StartSourceCode(int start_source);

inline constexpr std::array<std::string_view, 10> ProgPlaceholders = {
    "%taskname%", "%dest%",     "%zipname%",  "%sysdir%",  "%taskdir%",
    "%progpath%", "%username%", "%password%", "%logfile%", "%status%"};

inline constexpr std::array<std::string_view, 10> LogPlaceholders = {
    "%date%",  "%time%",     "%yaw%",          "%yam%",  "%year%",
    "%username%", "%computername%", "%dest%", "%drive%", "%volume%"};

// ---- Program-wide values ----------------------------------------------------------------

// What the programs fill at start and every part reads. Reached through
// TSuiteGlobals::Current(); a test installs its own with ScopedSuiteGlobals.
struct TSuiteGlobals {
  TSvSettings ProgramSettings;
  std::string SettingsDir;
  std::string SettingsFileName;
  std::string WorkTempDir;
  std::string DocumentsDir;
  std::string CurrentTaskDir;
  std::string DefaultLogName;
  std::string LogonUserName;
  std::string ProductYears;  // "2002-" + the current year + " "
  int StartSource = 0;       // index into StartSourceCodes

  // Current security-copy date format and mask (row 0 until selected).
  std::string SecCopyDateFormat{FileDateFormats[0].Fmt};
  std::string SecCopyDateMask{FileDateFormats[0].Mask};

  // Display formats; InitDisplayFormats adapts them to the locale.
  std::string DateDisplayFormat = "yyyy-mm-dd";
  std::string TimeSecDisplayFormat = "hh:nn:ss";
  std::string TimeDisplayFormat = "hh:nn";
  std::string DatePickerFormat = "yyyy-MM-dd";
  std::string TimePickerFormat = "HH:mm";
  // Number separators of the locale (InitFormatSettings).
  TFormatSettings SuiteFormatSettings;

  bool Is64BitProgram = sizeof(void*) == 8;
  bool Windows64 = sizeof(void*) == 8;
  bool ScreenReaderActive = false;

  // A fresh set: defaults, ProductYears from the current clock.
  TSuiteGlobals();

  static TSuiteGlobals& Current();
};

// Installs `globals` as TSuiteGlobals::Current() for this object's lifetime.
class ScopedSuiteGlobals {
 public:
  explicit ScopedSuiteGlobals(TSuiteGlobals& globals);
  ~ScopedSuiteGlobals();
  ScopedSuiteGlobals(const ScopedSuiteGlobals&) = delete;
  ScopedSuiteGlobals& operator=(const ScopedSuiteGlobals&) = delete;

 private:
  TSuiteGlobals* previous_;
};

// The system is always at least the newest one the suite distinguishes.
inline constexpr bool IsWin2000 = true;
inline constexpr bool IsVista = true;
inline constexpr bool IsWin7 = true;
inline constexpr bool IsWin8 = true;
inline constexpr bool IsWin10 = true;

// ---- Routines -----------------------------------------------------------------------------

// BDateSeparator := the character right after "%bdate%" in FileSuffix when at
// least two characters follow the word; otherwise 0.
void SetBDateSeparator(TSecSettings& settings);

// For row 0, 1 or 2 of FileDateFormats: FileDateFormat := index and the
// current SecCopyDateFormat/SecCopyDateMask := that row. Other indexes
// change nothing.
void SelectFileDateFormat(TSvSecCopySettings& settings, int index);

// The locale facts the display formats follow: 24-hour clock, and the date
// order (0 month-day-year, 1 day-month-year, 2 year-month-day). `locale` is
// a locale name ("" for the current LC_TIME); a locale without time facts
// (C, POSIX, or one that is not installed) answers 24 hours and order 2.
struct TLocaleFacts {
  bool Clock24 = true;
  int DateOrder = 2;
};
TLocaleFacts GetLocaleFacts(const std::string& locale);
// The facts read from strftime patterns (T_FMT, D_FMT): a 12-hour clock
// when the time pattern holds %I, %l or %r; the order of the first day,
// month and year conversion of the date pattern.
TLocaleFacts LocaleFactsFromFormats(std::string_view time_format, std::string_view date_format);

// Sets the five display formats from the locale's facts:
// 24-hour "HH:mm"/"hh:nn"/"hh:nn:ss", 12-hour "HH:mm"/"hh:nn am/pm"/
// "hh:nn:ss am/pm"; date order 0 "MM/dd/yyyy", 1 "dd.MM.yyyy", else
// "yyyy-MM-dd"; DateDisplayFormat := DatePickerFormat.
void InitDisplayFormats(const std::string& locale);
void ApplyDisplayFormats(const TLocaleFacts& facts);
// Copies the locale's number separators into SuiteFormatSettings (keeping
// the defaults where the locale has none), then InitDisplayFormats.
void InitFormatSettings(const std::string& locale);

// The current locale's long day name of ISO weekday 1 (Monday) .. 7 (Sunday);
// empty outside 1..7.
std::string GetLongDayName(int iso_day);
// The short name; empty for 0 (and outside 1..7).
std::string GetShortDayName(int iso_day);

}  // namespace sv
