// The clean-up task, its file and the rules of its dialog.
#include "tools/cleanup_task.h"

#include <algorithm>
#include <cmath>

#include "backup/tasks/security_copy_names.h"
#include "foundation/destinations.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/placeholders.h"
#include "foundation/program_identity.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "tools/backup_location.h"
#include "tools/tool_task_common.h"
#include "tools/verify_task.h"

namespace sv {

namespace {

constexpr const char* kCleanup = "Cleanup";
// The bundle points into `t` itself and stays valid only while `t` lives.
TToolTaskConnection Connection(TCleanupTask& t) {
  return {&t.FtpPar, &t.MailMode, &t.MailData, &t.UserAccount, &t.UserPwd};
}

void SetSelection(TSecSettings& sec, bool dirs, bool files) {
  // The selection is replaced as a whole; with both flags false it is left empty.
  sec.Selection = {};
  if (dirs) sec.Selection.Include(ssDirs);
  if (files) sec.Selection.Include(ssFiles);
}

// Unlike std::clamp, a value out of range gives the fallback: Clamp(7, 0, 6, 2) is 2, where
// std::clamp would give 6.
int Clamp(int value, int low, int high, int fallback) {
  return value < low || value > high ? fallback : value;
}

}  // namespace

TCleanupTask DefaultCleanupTask() {
  TCleanupTask t;
  const TSuiteGlobals& g = TSuiteGlobals::Current();
  t.Date = Today();
  // The drive ident comes from the program settings when one is set there, otherwise from the
  // system default.
  t.DriveIdent = CompleteDriveIdent(g.ProgramSettings.OtherSettings.DefDriveId.empty()
                                        ? GetDefaultDriveId()
                                        : g.ProgramSettings.OtherSettings.DefDriveId);
  InitBakSecSettings(t.BakSec);
  InitSyncSecSettings(t.SyncSec);
  const TSvSecCopySettings& sec = g.ProgramSettings.SecCopySettings;
  t.BakSec.DirPrefix = sec.BakPrefix;
  t.BakSec.FileSuffix = sec.BakSuffix;
  t.SyncSec.DirPrefix = sec.SyncPrefix;
  t.SyncSec.FileSuffix = sec.SyncSuffix;
  // A new task starts with neither folders nor files selected in either naming.
  SetSelection(t.BakSec, false, false);
  SetSelection(t.SyncSec, false, false);
  SetBDateSeparator(t.BakSec);
  SetBDateSeparator(t.SyncSec);
  InitFtpParams(t.FtpPar);
  InitMailData(t.MailData);
  return t;
}

void ReadCleanupSelection(const TMemIniFile& ini, const char* section, TCleanupTask& task) {
  const TSvSecCopySettings& sec = TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
  int mode = ini.ReadInteger(section, "Mode", 2);
  int count = ini.ReadInteger(section, "TimeCount", 0);
  // A missing or zero TimeCount marks the older form, whose mode alone fixed the age. For example,
  // mode 2 becomes mode 2 with count 4, and an unlisted mode keeps its value with count 1.
  if (count == 0) {
    // The old form knew fixed ages only.
    switch (mode) {
      case 1: mode = 2; count = 1; break;
      case 2: mode = 2; count = 4; break;
      case 3: mode = 3; count = 6; break;
      case 4: mode = 4; count = 1; break;
      default: count = 1; break;
    }
  }
  // An out-of-range mode falls back to 2. A negative count is raised to 1, and any count above 999
  // becomes 999.
  task.AgeMode = Clamp(mode, 0, 6, 2);
  task.TimeCount = std::clamp(count, 1, 999);
  // A missing date reads as NaN and becomes today. floor drops the time of day, so the limit is
  // always a whole day.
  const double date = ini.ReadDate(section, "Date", NAN);
  task.Date = std::isnan(date) ? Today() : std::floor(date);
  task.TypesMode = Clamp(ini.ReadInteger(section, "Types", 0), 0, 2, 0);
  task.Subject = Clamp(ini.ReadInteger(section, "Subject", 0), 0, 2, 0);
  task.Unpack = ini.ReadBool(section, "Compressed", true);
  task.ConsiderEnc = ini.ReadBool(section, "IgnoreEnc", true);
  task.TypeList = ini.ReadString(section, "TypeList", "");
  task.UseRecycler = ini.ReadBool(section, "UseRecycler", false);
  task.EmptyDirs = ini.ReadBool(section, "EmptyDirs", true);
  SetSelection(task.BakSec, ini.ReadBool(section, "BakDirs", false),
               ini.ReadBool(section, "BakFiles", false));
  task.BakSec.DirPrefix = ini.ReadString(section, "BakPrefix", sec.BakPrefix);
  task.BakSec.FileSuffix = ini.ReadString(section, "BakSuffix", sec.BakSuffix);
  SetSelection(task.SyncSec, ini.ReadBool(section, "SyncDirs", false),
               ini.ReadBool(section, "SyncFiles", false));
  task.SyncSec.DirPrefix = ini.ReadString(section, "SyncPrefix", sec.SyncPrefix);
  task.SyncSec.FileSuffix = ini.ReadString(section, "SyncSuffix", sec.SyncSuffix);
  SetBDateSeparator(task.BakSec);
  SetBDateSeparator(task.SyncSec);
  // The options are stored packed and read raw. The SecOption accessors bring each field into
  // range when it is used.
  task.SecOptions = ini.ReadInteger(section, "SecOptions", kDefaultSecOptions);
  ReadTaskFilter(ini, section, task.FilterRegular, task.FilterMode, task.FilterText);
}

void ReadCleanupTask(const std::string& file_name, TCleanupTask& task) {
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file_name);
  task.Directory = ini.ReadString(kCleanup, "Directory", "");
  ReadCleanupSelection(ini, kCleanup, task);
  task.FreeSpace = ini.ReadBool(kCleanup, "FreeSpace", false);
  // A blank size gives the default. An unreadable or non-positive size gives 0, which
  // WriteCleanupTask stores back as the default.
  const std::string size = Trim(ini.ReadString(kCleanup, "SpaceSize", ""));
  if (size.empty()) {
    task.SpaceSize = kDefaultSpaceSize;
  } else {
    int64_t value = 0;
    task.SpaceSize = TryStrToInt64(size, value) && value > 0 ? value : 0;
  }
  // The task's current ident is the fallback, so a file without the key keeps the caller's value.
  task.DriveIdent = CompleteDriveIdent(ini.ReadString(kCleanup, "DriveId", task.DriveIdent));
  task.SyncMode = Clamp(ini.ReadInteger(kCleanup, "Sync", 0), 0, 2, 0);
  task.SyncDir = ini.ReadString(kCleanup, "SyncDir", "");
  task.EmptyRoot = ini.ReadBool(kCleanup, "EmptyRoot", true);
  // Without the key, only the lowest three bits of the current ProtMode are kept.
  task.ProtMode = ini.ReadInteger(kCleanup, "LogFile", task.ProtMode & 7);
  task.TaskLogName = ini.ReadString(kCleanup, "LogName", "");
  task.FtpBackup = ini.ReadBool(kCleanup, "FtpBackup", false);
  ReadToolTaskConnection(ini, kCleanup, Connection(task));
}

void WriteCleanupSecKeys(TMemIniFile& ini, const char* section, const TCleanupTask& task) {
  ini.WriteBool(section, "BakDirs", task.BakSec.Selection.Contains(ssDirs));
  ini.WriteBool(section, "BakFiles", task.BakSec.Selection.Contains(ssFiles));
  ini.WriteString(section, "BakPrefix", task.BakSec.DirPrefix);
  ini.WriteString(section, "BakSuffix", task.BakSec.FileSuffix);
  ini.WriteBool(section, "SyncDirs", task.SyncSec.Selection.Contains(ssDirs));
  ini.WriteBool(section, "SyncFiles", task.SyncSec.Selection.Contains(ssFiles));
  ini.WriteString(section, "SyncPrefix", task.SyncSec.DirPrefix);
  ini.WriteString(section, "SyncSuffix", task.SyncSec.FileSuffix);
}

void WriteCleanupTask(const std::string& file_name, const TCleanupTask& task) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file_name, false);
  // The global section's values and the clean-up section are cleared first, so the file holds only
  // the keys written below.
  ini.EraseSectionValues("Global");
  ini.WriteProgramInfo("Program", "Savrin");
  ini.WriteProgramInfo("Version", CompiledProgramVersion());
  ini.EraseSection(kCleanup);
  ini.WriteString(kCleanup, "Directory", task.Directory);
  ini.WriteInteger(kCleanup, "Mode", task.AgeMode);
  ini.WriteInteger(kCleanup, "TimeCount", task.TimeCount);
  ini.WriteDate(kCleanup, "Date", task.Date);
  ini.WriteInteger(kCleanup, "Types", task.TypesMode);
  ini.WriteInteger(kCleanup, "Subject", task.Subject);
  ini.WriteBool(kCleanup, "Compressed", task.Unpack);
  ini.WriteBool(kCleanup, "IgnoreEnc", task.ConsiderEnc);
  ini.WriteBool(kCleanup, "FreeSpace", task.FreeSpace);
  ini.WriteInt64(kCleanup, "SpaceSize", task.SpaceSize > 0 ? task.SpaceSize : kDefaultSpaceSize);
  ini.WriteString(kCleanup, "TypeList", task.TypeList);
  ini.WriteString(kCleanup, "DriveId", task.DriveIdent);
  ini.WriteInteger(kCleanup, "Sync", task.SyncMode);
  ini.WriteString(kCleanup, "SyncDir", task.SyncDir);
  ini.WriteBool(kCleanup, "UseRecycler", task.UseRecycler);
  ini.WriteBool(kCleanup, "EmptyDirs", task.EmptyDirs);
  ini.WriteBool(kCleanup, "EmptyRoot", task.EmptyRoot);
  WriteCleanupSecKeys(ini, kCleanup, task);
  ini.WriteInteger(kCleanup, "SecOptions", task.SecOptions);
  WriteTaskFilter(ini, kCleanup, task.FilterRegular, task.FilterMode, task.FilterText);
  ini.WriteInteger(kCleanup, "LogFile", task.ProtMode);
  ini.WriteString(kCleanup, "LogName", task.TaskLogName);
  ini.WriteBool(kCleanup, "FtpBackup", task.FtpBackup);
  WriteToolTaskConnection(ini, kCleanup, task.FtpPar, task.MailMode, task.MailData, task.UserAccount,
                          task.UserPwd);
  ini.Close();
}

// Bits 0–11 hold the count (1..999), bits 12–15 the unit (0..2), and bit 16 the switch. For
// example, count 30, unit 1 and on give 0x1E | 0x1000 | 0x10000 = 69662.
int PackSecOptions(int count, int unit, bool on) {
  return (std::clamp(count, 1, 999) & 0xFFF) | ((std::clamp(unit, 0, 2) & 0xF) << 12) |
         (on ? 0x10000 : 0);
}
// The accessors clamp again, so a hand-edited value stays in range; a stored count of 0 reads as
// 1.
int SecOptionCount(int sec_options) { return std::clamp(sec_options & 0xFFF, 1, 999); }
int SecOptionUnit(int sec_options) { return std::clamp((sec_options >> 12) & 0xF, 0, 2); }
bool SecOptionOn(int sec_options) { return (sec_options & 0x10000) != 0; }

TCleanupSubjectView CleanupSubjectView(const TCleanupTask& task) {
  TCleanupSubjectView v{};
  const bool dirs = task.Subject == csRootDirs;
  const bool sec = task.Subject == csSecCopies;
  v.AgeCaption = dirs ? _("Age of root directories") : _("Age of files");
  v.FilterCaption = dirs ? _("Filter for directories") : _("Filter for filenames");
  v.StartCaption = dirs ? _("Show and delete\r\nselected directories")
                        : _("Show and delete\r\nselected files");
  v.SecGroupCaption = sec ? _("Delete security copies") : _("Preserve security copies");
  v.ShowTypes = !dirs;
  v.ShowSyncPage = task.Subject == csFiles;
  v.ShowSecOptionPage = sec;
  // The security-copy group is hidden for root folders. For FTP backups it shows only when
  // security copies are the subject.
  v.ShowSecGroup = !dirs && (!task.FtpBackup || sec);
  // The age group is hidden while security copies are aged by the date in their names.
  v.ShowAgeGroup = !(sec && SecOptionOn(task.SecOptions));
  v.ShowRecycleAndFreeSpace = !task.FtpBackup;
  return v;
}

void ApplyCleanupSubject(TCleanupTask& task, int subject) {
  // An invalid subject becomes csFiles. The date-in-name switch is cleared for Files, and turning
  // it on for security copies sets the age mode to all.
  task.Subject = Clamp(subject, 0, 2, csFiles);
  if (task.Subject == csFiles) task.SecOptions &= ~0x10000;
  if (task.Subject == csSecCopies && SecOptionOn(task.SecOptions)) task.AgeMode = 0;
}

void ApplySecOptionSwitch(TCleanupTask& task, bool on) {
  task.SecOptions = on ? (task.SecOptions | 0x10000) : (task.SecOptions & ~0x10000);
  // The switch applies the same rule from its own side: turning it on for security copies sets the
  // age mode to all.
  if (on && task.Subject == csSecCopies) task.AgeMode = 0;
}

void ApplyCleanupSync(TCleanupTask& task, int sync_mode) {
  task.SyncMode = Clamp(sync_mode, 0, 2, syOff);
  // Synchronisation and the free-space rule exclude each other, so any sync mode clears FreeSpace.
  if (task.SyncMode != syOff) task.FreeSpace = false;
}

void ApplyRetainEmptyDirs(TCleanupTask& task, bool retain) {
  task.EmptyDirs = !retain;
  // Keeping empty folders also keeps an emptied root.
  if (retain) task.EmptyRoot = false;
}

TCleanupTask NewCleanupTaskFromBackup(const std::string& backup_task) {
  TCleanupTask task = DefaultCleanupTask();
  const TBackupLocation loc = ReadBackupLocation(backup_task, luRestore);
  // Without the backup task, only the defaults and the user's documents folder are set.
  if (!loc.TaskFound) {
    task.Directory = GetUserDocumentsDir();
    return task;
  }
  task.DriveIdent = CompleteDriveIdent(loc.DriveId);
  task.BakSec = loc.BakSec;
  task.SyncSec = loc.SyncSec;
  SetBDateSeparator(task.BakSec);
  SetBDateSeparator(task.SyncSec);
  task.UserAccount = loc.UserName;
  task.UserPwd = loc.UserPwd;
  task.FtpBackup = loc.FtpBackup;
  if (loc.FtpBackup) {
    task.FtpPar = loc.FtpPar;
    task.FtpPar.CaseMode = tcNone;
  } else {
    // A local backup is cleaned at its destination after CutAtPlaceholder. An FTP backup takes the
    // backup's server settings with CaseMode set to tcNone.
    task.Directory = CutAtPlaceholder(loc.Destination);
  }
  task.Subject = csFiles;
  task.ProtMode = GetActionLogMode(lmCleanup);
  return task;
}

}  // namespace sv
