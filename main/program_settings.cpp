/*
 * Reads and writes the main program's settings file. Read starts from a fresh default record, then
 * fills window placement, folders, copy, view, start, shutdown and log settings, own schedules and
 * task lists from "Config" and the schedule and list sections. Save writes the same record back,
 * then the dark-mode flag to the shared configuration file. Folders from the command line win over
 * stored ones, are expanded and created, and fall back to defaults when they cannot be made. Small
 * helpers rewrite a single value after a run without the full record.
 */
#include "main/program_settings.h"

#include <filesystem>

#include "foundation/date_time.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_identity.h"
#include "foundation/string_utils.h"

namespace fs = std::filesystem;

namespace sv {
namespace {

// The section that holds every general key read and written here.
constexpr char kConfig[] = "Config";

bool Exists(const std::string& path) {
  // An empty path counts as missing, and an error from exists counts as missing too.
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

// Creates the folder with its parents; true when it exists afterwards.
bool MakeDir(const std::string& dir) {
  if (dir.empty()) return false;
  std::error_code ec;
  // Errors are ignored; the result comes from the directory check alone, so a folder that already
  // exists also gives true.
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec);
}

std::string WithSlash(const std::string& dir) {
  // An empty folder stays empty, so callers can still test for "no folder".
  return dir.empty() ? dir : AddPathDelimiter(dir);
}

std::string HexWord(int value, int digits) {
  char buf[16];
  // A "$" and upper-case hex digits padded to `digits`: HexWord(0x3006, 4) gives "$3006"; a
  // negative value is cast to unsigned and gives more digits than asked.
  std::snprintf(buf, sizeof buf, "$%0*X", digits, static_cast<unsigned>(value));
  return buf;
}

// A folder value of the command line made absolute (relative ones count
// from `base`), placeholders expanded.
std::string CommandDir(const std::string& value, const std::string& base) {
  // Placeholders are expanded first, then a relative result is resolved against `base`, and a
  // trailing delimiter is added.
  const std::string expanded = ExpandPathPlaceholders(value);
  return WithSlash(ExpandRelativePath(RemovePathDelimiter(base), expanded));
}

// Section names in the order backup, restore, verify, clean-up; Read and Save index them by that
// order.
const char* const kListSections[4] = {"MyBackup", "MyRestore", "MyVerify", "MyCleanup"};

}  // namespace

TDateSelection DecodeLogDeletion(int word) {
  TDateSelection sel;
  // Bits 0 to 11 hold the count, 12 to 15 the unit and bit 16 the Auto choice. Example: 0x3006
  // gives Count 6, Mode 3, Auto 1.
  sel.Count = word & 0xFFF;
  const int unit = (word >> 12) & 0xF;
  // A unit outside 1 to 4 becomes 0.
  sel.Mode = unit >= 1 && unit <= 4 ? unit : 0;
  sel.Auto = (word & 0x10000) ? 2 : 1;
  // The date is not stored in the word, so each decode starts from today.
  sel.Date = Today();
  return sel;
}

int EncodeLogDeletion(const TDateSelection& sel) {
  // The inverse of DecodeLogDeletion, without the date: a count above 0xFFF is cut to its low 12
  // bits, and any Auto other than 2 encodes like 1.
  return (sel.Count & 0xFFF) | ((sel.Mode & 0xF) << 12) | (sel.Auto == 2 ? 0x10000 : 0);
}

TProgramSettings::TProgramSettings(const TSettingsContext& ctx)
    : Settings(DefaultSvSettings(ctx.DocumentsDir, "Drv?")) {
  // The same deletion word that Read uses when the key is absent.
  Settings.LogSettings.LogDelSettings = DecodeLogDeletion(0x3006);
  if (!ctx.DefaultTaskDir.empty()) Settings.Directories.TaskDir = ctx.DefaultTaskDir;
  TaskDir = Settings.Directories.TaskDir;
  TempDir = WithSlash(ctx.DefaultTempDir);
  LastExport = ctx.DocumentsDir;
  FormPos.w = ctx.DefWidth;
  FormPos.h = ctx.DefHeight;
  FormPos.dpi = ctx.ScreenDpi;
  // The record always holds kMaxAutoTasks schedule slots, empty ones included.
  AutoTasks.resize(kMaxAutoTasks);
}

int TProgramSettings::AutoTaskIndexOf(const std::string& task_path) const {
  // An empty path never matches, so it gives -1; otherwise the first slot with an equal path wins.
  for (size_t i = 0; i < AutoTasks.size(); ++i)
    if (!task_path.empty() && AutoTasks[i].TaskPath == task_path) return static_cast<int>(i);
  return -1;
}

bool TProgramSettings::Read(const std::string& ini_name_in, const TSettingsContext& ctx) {
  // A copy first: reading the file again is Read(IniName, ...), and the
  // fresh record below would empty the name it refers to.
  const std::string ini_name = ini_name_in;
  *this = TProgramSettings(ctx);
  // IniName keeps the requested name even when the preset file below is read, so Save writes to
  // the user's file and never to the preset.
  IniName = ini_name;
  std::string file = ini_name;
  if (!Exists(file)) {
    const std::string preset = ctx.ProgramDir + ctx.ProgramName + ".ini";
    // A missing settings file falls back to "<ProgramName>.ini" in the program folder, when that
    // exists.
    if (!ctx.ProgramDir.empty() && Exists(preset)) file = preset;
  }
  // The result tells whether either file existed; with neither, every value below is its default.
  const bool exists = Exists(file);
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
  TSvSettings& s = Settings;

  // Window placement.
  FormPos.dpi = ini.ReadInteger(kConfig, "PixelsPerInch", ctx.ScreenDpi);
  FormPos.xprim = ini.ReadInteger(kConfig, "Left", 50);
  // MultLeft wins when present, else the DualMonPos key is read, else the primary left position is
  // used.
  FormPos.xmult = ini.ValueExists(kConfig, "MultLeft")
                      ? ini.ReadInteger(kConfig, "MultLeft", FormPos.xprim)
                      : ini.ReadInteger(kConfig, "DualMonPos", FormPos.xprim);
  FormPos.yprim = ini.ReadInteger(kConfig, "Top", 50);
  FormPos.ymult = ini.ReadInteger(kConfig, "MultTop", FormPos.yprim);
  FormPos.w = ini.ReadInteger(kConfig, "Width", ctx.DefWidth);
  // A stored size below the minimum is replaced by the default size, not by the minimum.
  if (FormPos.w < ctx.MinWidth) FormPos.w = ctx.DefWidth;
  FormPos.h = ini.ReadInteger(kConfig, "Height", ctx.DefHeight);
  if (FormPos.h < ctx.MinHeight) FormPos.h = ctx.DefHeight;

  ErrorCount = ini.ReadInteger(kConfig, "ErrorCount", 0);
  LastError = ini.ReadInteger(kConfig, "LastError", 0);
  LastExport = ini.ReadString(kConfig, "LastExport", ctx.DocumentsDir);

  // Task folder: the command line's, else the stored one; the default one
  // is never stored (an empty JobDir means it).
  TSvDirectories& d = s.Directories;
  // With a command-line folder UseTaskDir is false, and Save then writes no JobDir, so that folder
  // is never stored.
  d.UseTaskDir = ctx.CmdTaskDir.empty();
  std::string configured = !ctx.CmdTaskDir.empty()
                               ? WithSlash(ctx.CmdTaskDir)
                               : WithSlash(ini.ReadString(kConfig, "JobDir", ""));
  // The default folder is stored as an empty JobDir.
  if (SamePath(configured, ctx.DefaultTaskDir)) configured.clear();
  // A folder that cannot be created falls back to the default folder, and the stored value becomes
  // empty as well.
  if (!configured.empty() && MakeDir(ExpandPathPlaceholders(configured))) {
    TaskDir = WithSlash(ExpandPathPlaceholders(configured));
  } else {
    configured.clear();
    TaskDir = ctx.DefaultTaskDir;
    MakeDir(TaskDir);
  }
  d.TaskDir = configured;

  // Copy settings.
  const std::string builtin = TSvCopySettings().NoCompress;
  const std::string stored = ini.ReadString(kConfig, "NoCompress", "");
  // The stored types are joined with the built-in list before sorting, so the built-in types are
  // always part of the result.
  s.CopySettings.NoCompress = SortCommaText(stored.empty() ? builtin : stored + "," + builtin);
  s.CopySettings.BufferSize = ini.ReadInteger(kConfig, "BufferSize", s.CopySettings.BufferSize);
  s.CopySettings.FTPBufferSize =
      ini.ReadInteger(kConfig, "FtpBufferSize", s.CopySettings.FTPBufferSize);
  // The compression preference of new tasks and of tasks without a
  // "Compress" key: 0 none, 1 zip, 2 gzip.
  s.CopySettings.CompMode = ini.ReadInteger(kConfig, "CompPref", 0);
  TSvSecCopySettings& sc = s.SecCopySettings;
  sc.BakPrefix = ini.ReadString(kConfig, "BakPrefix", sc.BakPrefix);
  sc.SyncPrefix = ini.ReadString(kConfig, "SyncPrefix", sc.SyncPrefix);
  sc.BakSuffix = ini.ReadString(kConfig, "BakSuffix", sc.BakSuffix);
  sc.SyncSuffix = ini.ReadString(kConfig, "SyncSuffix", sc.SyncSuffix);
  SelectFileDateFormat(sc, ini.ReadInteger(kConfig, "FileDateFormat", sc.FileDateFormat));

  // View, start and end settings.
  TSvViewSettings& v = s.ViewSettings;
  v.WindowActions = {};
  v.SizeProgress = ini.ReadBool(kConfig, "SizeProgress", false);
  v.InstantShowTask = ini.ReadBool(kConfig, "InstantShow", false);
  v.StatusOnTop = ini.ReadBool(kConfig, "StatusOnTop", false);
  v.PlaySound = ini.ReadBool(kConfig, "PlaySound", true);
  v.ShowToolTips = ini.ReadBool(kConfig, "ShowHints", true);
  // Without its own key, notifications follow the tool-tip setting.
  v.ShowNotifications = ini.ReadBool(kConfig, "ShowNotifications", v.ShowToolTips);
  v.AutoWaitTime = ini.ReadInteger(kConfig, "WaitTime", 5);
  v.ComBgCol = ini.ReadInteger(kConfig, "CommentBgColor", 10551295);
  v.ComFgCol = ini.ReadInteger(kConfig, "CommentFgColor", 255);
  v.CustomCols = ini.ReadString(kConfig, "CustomColors", "");
  // Only 1 selects svgDirect2D; every other value gives svgImage32.
  v.SvgFactory = ini.ReadInteger(kConfig, "SvgFactory", 0) == 1 ? svgDirect2D : svgImage32;
  TSvStartSettings& st = s.StartSettings;
  st.NoSplashScreen = ini.ReadBool(kConfig, "NoSplash", false);
  st.FailNotification = ini.ReadBool(kConfig, "NotifyFailure", true);
  st.ScanOnStart = ini.ReadBool(kConfig, "ScanDir", true);
  st.StartupDelay = ini.ReadInteger(kConfig, "Startup", 10);
  TSvShutdownSettings& sd = s.ShutdownSettings;
  int down = ini.ReadInteger(kConfig, "Shutdown", dmShutdown);
  // dmPowerOff is turned into dmShutdown when IsWin10 holds, and any value outside dmNone to
  // dmHybrid also becomes dmShutdown.
  if (down == dmPowerOff && IsWin10) down = dmShutdown;
  sd.DownMode = down >= dmNone && down <= dmHybrid ? static_cast<TDownMode>(down) : dmShutdown;
  sd.ShutdownDelay = ini.ReadInteger(kConfig, "ShutdownDelay", 0);
  sd.LockComputer = ini.ReadBool(kConfig, "LockComputer", false);
  TSvLogSettings& l = s.LogSettings;
  l.LogMode = ini.ReadInteger(kConfig, "Protocol", 57);
  l.LogSize = ini.ReadInteger(kConfig, "ProtocolSize", 1000);
  l.DecimalSizes = ini.ReadBool(kConfig, "DecimalSizes", false);
  l.MailLogPrefix = ini.ReadString(kConfig, "MailLogPrefix", "SV");
  l.LogDelSettings = DecodeLogDeletion(ini.ReadInteger(kConfig, "ProtocolDelete", 0x3006));

  // Log folder and the default log file.
  const std::string log_name = ExtractFileName(ReplaceExt(ini_name, "log"));
  // The default log sits next to the settings file, named after it with the "log" extension, until
  // a usable log folder is found below.
  DefaultLogName = ReplaceExt(ini_name, "log");
  d.UseLogDir = ctx.CmdLogDir.empty();
  d.LogDir = ini.ReadString(kConfig, "ProtDir", "");
  std::string log_dir = WithSlash(ExpandPathPlaceholders(d.LogDir));
  // A command-line log folder counts from TaskDir, so TaskDir must be settled first; it replaces
  // the stored one only when it can be created.
  if (!ctx.CmdLogDir.empty()) {
    const std::string cmd = CommandDir(ctx.CmdLogDir, TaskDir);
    if (MakeDir(cmd)) log_dir = cmd;
  }
  // Without a folder that exists or can be made, LogDir stays empty and the default log stays next
  // to the settings file.
  LogDir.clear();
  if (!log_dir.empty() && MakeDir(log_dir)) {
    LogDir = log_dir;
    DefaultLogName = log_dir + log_name;
  }

  // Temporary folder.
  d.UseTempDir = ctx.CmdTempDir.empty();
  d.TempDir = ini.ReadString(kConfig, "TempDir", "");
  std::string temp_dir = WithSlash(ExpandPathPlaceholders(d.TempDir));
  if (!ctx.CmdTempDir.empty()) {
    const std::string cmd = CommandDir(ctx.CmdTempDir, TaskDir);
    if (MakeDir(cmd)) temp_dir = cmd;
  }
  // The temporary folder follows the same rules, falling back to the context's default with a
  // trailing delimiter.
  TempDir = !temp_dir.empty() && MakeDir(temp_dir) ? temp_dir : WithSlash(ctx.DefaultTempDir);

  d.IniLoc = ctx.IniLoc;
  TSvOtherSettings& o = s.OtherSettings;
  o.DefaultTask = ini.ReadString(kConfig, "DefaultTask", "");
  o.DefDriveId = ini.ReadString(kConfig, "DriveId", o.DefDriveId);
  o.MinPwdLength = ini.ReadInteger(kConfig, "MinPwdLength", o.MinPwdLength);
  o.MaxWaitTime = ini.ReadInteger(kConfig, "MaxWaitTime", 2);
  o.UseWizard = ini.ReadBool(kConfig, "UseWizard", true);
  // Bit 1 enables the VSS log and bit 2 the SMTP log; Save writes the same bits back.
  const int log_files = ini.ReadInteger(kConfig, "LogFiles", 0);
  o.VssLog = log_files & 1;
  o.SMTPLog = log_files & 2;
  SysTray = ini.ReadBool(kConfig, "SysTray", false);
  OldIcon = ini.ReadInteger(kConfig, "OldIcon", 0);
  // Values other than 1 and 2 become 0.
  if (OldIcon != 1 && OldIcon != 2) OldIcon = 0;

  // Own schedules.
  AutoTasks.clear();
  // The three flags start false and are ORed over every schedule read below.
  AutoActive = WaitActive = LogOffActive = false;
  const int count = ini.ReadInteger(kConfig, "TaskCount", 0);
  // Stored schedules beyond kMaxAutoTasks are ignored.
  for (int n = 0; n < count && n < kMaxAutoTasks; ++n) {
    const std::string section = "AutoTask" + std::to_string(n);
    std::string name = ini.ReadString(section, "Name", "");
    // An absolute task path that no longer exists is looked up by its file name in TaskDir, then
    // in the default task folder; the first existing file wins, else the path stays as stored.
    if (!name.empty() && name[0] == '/' && !Exists(name)) {
      for (const std::string& dir : {TaskDir, ctx.DefaultTaskDir}) {
        const std::string other = dir + ExtractFileName(name);
        if (!dir.empty() && Exists(other)) {
          name = other;
          break;
        }
      }
    }
    TAutoTask task(name);
    task.TaskPath = name;
    task.LoadFromIni(ini, section);
    AutoActive |= task.BuProcess != asNone;
    // Daily, log-off, weekday and on-request schedules wait for a time or an event; log-off and
    // weekday ones also need the log-off handling.
    WaitActive |= task.BuProcess == asDailyAt || task.BuProcess == asLogoff ||
                  task.BuProcess == asWeekDay || task.BuProcess == asByRequest;
    LogOffActive |= task.BuProcess == asLogoff || task.BuProcess == asWeekDay;
    AutoTasks.push_back(std::move(task));
  }
  while (AutoTasks.size() < kMaxAutoTasks) AutoTasks.emplace_back();

  // Task lists and the current task of each kind.
  BackupList = ReadTaskList(ini, kListSections[0], TaskDir);
  // The current backup task is read from the "Backup" section, not from the list's own section.
  CurrentTask = ini.ReadString("Backup", "LastFile", "");
  RestoreList = ReadTaskList(ini, kListSections[1], TaskDir);
  CurrentRest = ini.ReadString(kListSections[1], "LastFile", "");
  VerifyList = ReadTaskList(ini, kListSections[2], TaskDir);
  CurrentVerify = ini.ReadString(kListSections[2], "LastFile", "");
  CleanupList = ReadTaskList(ini, kListSections[3], TaskDir);
  CurrentClean = ini.ReadString(kListSections[3], "LastFile", "");

  // Dark mode lives in the shared configuration file and defaults to on, also when no such file is
  // named.
  if (!ctx.CfgFileName.empty()) {
    const TUnicodeIniFile cfg = TUnicodeIniFile::CreateForRead(ctx.CfgFileName);
    UseDarkMode = cfg.ReadBool(kConfig, "DarkMode", true);
  } else {
    UseDarkMode = true;
  }
  s.ViewSettings.DarkMode = UseDarkMode;

  // A reset overrides the placement read above with the default position and size.
  if (ctx.ResetForm) {
    FormPos.xprim = FormPos.xmult = FormPos.yprim = FormPos.ymult = 50;
    FormPos.w = ctx.DefWidth;
    FormPos.h = ctx.DefHeight;
  }
  return exists;
}

void TProgramSettings::Save(const TSettingsContext& ctx) const {
  const TSvSettings& s = Settings;
  {
    // The block closes the settings file before the configuration file is opened.
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(IniName, false);
    ini.WriteProgramInfo("Program", "Savrin");
    ini.WriteProgramInfo("Version", CompiledProgramVersion());
    // The section's values are erased first, so keys no longer written do not survive.
    ini.EraseSectionValues(kConfig);
    ini.WriteInteger(kConfig, "PixelsPerInch", FormPos.dpi);
    ini.WriteInteger(kConfig, "Left", FormPos.xprim);
    // The DualMonPos key is removed because MultLeft now holds its value.
    ini.DeleteKey(kConfig, "DualMonPos");
    ini.WriteInteger(kConfig, "MultLeft", FormPos.xmult);
    ini.WriteInteger(kConfig, "Top", FormPos.yprim);
    ini.WriteInteger(kConfig, "MultTop", FormPos.ymult);
    // The stored width has wdiff subtracted; the height is stored as it is.
    ini.WriteInteger(kConfig, "Width", FormPos.w - FormPos.wdiff);
    ini.WriteInteger(kConfig, "Height", FormPos.h);
    ini.WriteInteger(kConfig, "ErrorCount", ErrorCount);
    ini.WriteInteger(kConfig, "LastError", LastError);
    ini.WriteString(kConfig, "LastExport", LastExport);
    ini.WriteString(kConfig, "NoCompress", s.CopySettings.NoCompress);
    ini.WriteInteger(kConfig, "BufferSize", s.CopySettings.BufferSize);
    ini.WriteInteger(kConfig, "FtpBufferSize", s.CopySettings.FTPBufferSize);
    ini.WriteInteger(kConfig, "CompPref", s.CopySettings.CompMode);
    const TSvSecCopySettings& sc = s.SecCopySettings;
    ini.WriteString(kConfig, "BakPrefix", sc.BakPrefix);
    ini.WriteString(kConfig, "SyncPrefix", sc.SyncPrefix);
    ini.WriteString(kConfig, "BakSuffix", sc.BakSuffix);
    ini.WriteString(kConfig, "SyncSuffix", sc.SyncSuffix);
    ini.WriteInteger(kConfig, "FileDateFormat", sc.FileDateFormat);
    const TSvViewSettings& v = s.ViewSettings;
    ini.WriteBool(kConfig, "SizeProgress", v.SizeProgress);
    ini.WriteBool(kConfig, "InstantShow", v.InstantShowTask);
    ini.WriteBool(kConfig, "StatusOnTop", v.StatusOnTop);
    ini.WriteBool(kConfig, "PlaySound", v.PlaySound);
    ini.WriteBool(kConfig, "ShowHints", v.ShowToolTips);
    ini.WriteBool(kConfig, "ShowNotifications", v.ShowNotifications);
    ini.WriteInteger(kConfig, "WaitTime", v.AutoWaitTime);
    ini.WriteInteger(kConfig, "CommentBgColor", v.ComBgCol);
    ini.WriteInteger(kConfig, "CommentFgColor", v.ComFgCol);
    ini.WriteString(kConfig, "CustomColors", v.CustomCols);
    const TSvStartSettings& st = s.StartSettings;
    ini.WriteInteger(kConfig, "Startup", st.StartupDelay);
    ini.WriteBool(kConfig, "NoSplash", st.NoSplashScreen);
    ini.WriteBool(kConfig, "NotifyFailure", st.FailNotification);
    ini.WriteBool(kConfig, "ScanDir", st.ScanOnStart);
    const TSvShutdownSettings& sd = s.ShutdownSettings;
    ini.WriteInteger(kConfig, "Shutdown", sd.DownMode);
    ini.WriteInteger(kConfig, "ShutdownDelay", sd.ShutdownDelay);
    ini.WriteBool(kConfig, "LockComputer", sd.LockComputer);
    const TSvLogSettings& l = s.LogSettings;
    // The log-mode and deletion words are written as "$" hex strings, e.g. "$3006".
    ini.WriteString(kConfig, "Protocol", HexWord(l.LogMode, 4));
    ini.WriteInteger(kConfig, "ProtocolSize", l.LogSize);
    ini.WriteBool(kConfig, "DecimalSizes", l.DecimalSizes);
    ini.WriteString(kConfig, "MailLogPrefix", l.MailLogPrefix);
    ini.WriteString(kConfig, "ProtocolDelete", HexWord(EncodeLogDeletion(l.LogDelSettings), 4));
    const TSvDirectories& d = s.Directories;
    // A folder given on the command line has its Use flag false, so it is not written here.
    if (d.UseTaskDir) ini.WriteString(kConfig, "JobDir", d.TaskDir);
    if (d.UseLogDir) ini.WriteString(kConfig, "ProtDir", d.LogDir);
    if (d.UseTempDir) ini.WriteString(kConfig, "TempDir", d.TempDir);
    const TSvOtherSettings& o = s.OtherSettings;
    ini.WriteString(kConfig, "DefaultTask", o.DefaultTask);
    ini.WriteString(kConfig, "DriveId", o.DefDriveId);
    ini.WriteInteger(kConfig, "MinPwdLength", o.MinPwdLength);
    ini.WriteInteger(kConfig, "MaxWaitTime", o.MaxWaitTime);
    ini.WriteBool(kConfig, "UseWizard", o.UseWizard);
    ini.WriteInteger(kConfig, "LogFiles", (o.VssLog ? 1 : 0) | (o.SMTPLog ? 2 : 0));
    ini.WriteBool(kConfig, "SysTray", SysTray);
    ini.WriteInteger(kConfig, "OldIcon", OldIcon);
    // The count includes the empty slots that Read and the constructor pad the list with.
    ini.WriteInteger(kConfig, "TaskCount", static_cast<int>(AutoTasks.size()));
    for (size_t i = 0; i < AutoTasks.size(); ++i) {
      // A copy of the slot is made because Save is const.
      TAutoTask task = AutoTasks[i];
      task.SaveToIni(ini, "AutoTask" + std::to_string(i));
    }
    ini.WriteString("Backup", "LastFile", CurrentTask);
    WriteTaskList(ini, kListSections[0], BackupList);
    WriteTaskList(ini, kListSections[1], RestoreList);
    WriteTaskList(ini, kListSections[2], VerifyList);
    WriteTaskList(ini, kListSections[3], CleanupList);
    ini.WriteString(kListSections[1], "LastFile", CurrentRest);
    ini.WriteString(kListSections[2], "LastFile", CurrentVerify);
    ini.WriteString(kListSections[3], "LastFile", CurrentClean);
    ini.Close();
  }
  if (!ctx.CfgFileName.empty()) {
    TUnicodeIniFile cfg = TUnicodeIniFile::CreateForWrite(ctx.CfgFileName, false);
    cfg.WriteBool(kConfig, "DarkMode", UseDarkMode);
    cfg.Close();
  }
}

void WriteTaskList(TUnicodeIniFile& ini, const std::string& section,
                   const std::vector<TTaskListEntry>& list) {
  // The section is erased first, so a longer list stored before leaves no stale TaskN keys.
  ini.EraseSection(section);
  ini.WriteInteger(section, "Count", static_cast<int>(list.size()));
  for (size_t i = 0; i < list.size(); ++i)
    ini.WriteString(section, "Task" + std::to_string(i),
                    (list[i].Marked ? "&" : "") + list[i].Name);
}

std::vector<TTaskListEntry> ReadTaskList(const TMemIniFile& ini, const std::string& section,
                                         const std::string& task_dir) {
  std::vector<TTaskListEntry> list;
  // A missing section gives an empty list, whatever Count would say.
  if (!ini.SectionExists(section)) return list;
  const int count = ini.ReadInteger(section, "Count", 0);
  for (int i = 0; i < count; ++i) {
    const std::string value = ini.ReadString(section, "Task" + std::to_string(i), "");
    if (value.empty()) continue;
    if (value[0] == '&') {
      // Marked entries drop their "&" and are kept without checking the file.
      list.push_back({value.substr(1), true});
      continue;
    }
    // An unmarked entry is kept only when its file exists after expanding placeholders and
    // resolving it against `task_dir`; the stored, unexpanded text is what goes into the list.
    const std::string path =
        ExpandRelativePath(RemovePathDelimiter(task_dir), ExpandPathPlaceholders(value));
    if (Exists(path)) list.push_back({value, false});
  }
  return list;
}

void SaveLastError(const std::string& ini_name, int value) {
  // The file is opened, one key is written and the file is closed, so this value can be stored
  // without writing the whole record.
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(ini_name, false);
  ini.WriteInteger(kConfig, "LastError", value);
  ini.Close();
}

void SaveDefaultTask(const std::string& ini_name, const std::string& task) {
  // Writes only the default task, in the same way.
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(ini_name, false);
  ini.WriteString(kConfig, "DefaultTask", task);
  ini.Close();
}

void SaveAutoTaskSchedule(const std::string& ini_name, TAutoTask& task, int index,
                          int exit_state, bool finished) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(ini_name, false);
  // Only this schedule's section is written, with the run's exit state and whether it finished.
  task.SaveScheduleToIni(ini, "AutoTask" + std::to_string(index), exit_state, finished);
  ini.Close();
}

}  // namespace sv
