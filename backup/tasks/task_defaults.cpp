// Defaults of a new task and the Thunderbird template.
#include "backup/tasks/task_defaults.h"

#include <algorithm>
#include <cstdlib>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/backup_wizard.h"
#include "backup/tasks/comma_text.h"
#include "backup/tasks/security_copy_names.h"
#include "foundation/date_time.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace sv {

// The returned range ends at Today() and starts 1461 days earlier, with Mode tmAll. NewEmptyTask
// stores it in NewPeriod, and ReadTaskFile passes NewPeriod to every new folder entry. DayTime
// 0.25 is the same value ReadDirSection uses when a section stores no DayTime.
TTimePeriod TBackupForm::DefaultPeriod() {
  TTimePeriod p;
  p.Mode = tmAll;
  p.TmRef = trModify;
  p.Days = 0;
  p.DayTime = 0.25;
  p.Dat2 = Today();
  p.Dat1 = p.Dat2 - 1461;
  return p;
}

// Resets Task and then refills it from the program settings. The global copy, log and
// secondary-copy preferences become the new task's starting values, so later edits change only the
// task.
void TBackupForm::SetTaskDefaults() {
  const TSvSettings& ps = TSuiteGlobals::Current().ProgramSettings;
  // The user's zip name is saved before Task is rebuilt, so it outlives the reset; an empty one is
  // replaced by kDefaultZipName further down.
  const std::string user_zip = Task.UserZipName;
  Task = TBackupTaskData();
  TBackupTaskData& t = Task;
  InitFtpParams(t.FtpPar);
  InitMailData(t.MailData);
  t.MailMode = mmNone;
  // One reading of the preference for new tasks, the wizard and the
  // settings dialog: 0 none, 2 gzip, any other value zip.
  const TFileProcessing processing = DefaultFileProcessing(ps.CopySettings.CompMode);
  t.Compress = processing != fpCopy;
  t.CompressAsZip = processing == fpZip;
  t.TaskBufferSize = ps.CopySettings.BufferSize;
  // The program's list is sorted without regard to case, and only the first of each same-text run
  // is kept. Example: "zip,ZIP,7z" becomes "7z,zip".
  std::vector<std::string> types = CommaTextToList(ps.CopySettings.NoCompress);
  std::stable_sort(types.begin(), types.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  types.erase(std::unique(types.begin(), types.end(),
                          [](const std::string& a, const std::string& b) { return SameText(a, b); }),
              types.end());
  t.AktNoComp = types;
  // Only the bits in mask 0x47 of the program's log mode are carried into the task; bit 0x200
  // decides on the next line whether the task gets the per-task log name template.
  t.TaskProtMode = ps.LogSettings.LogMode & 0x47;
  t.TaskLogName = (ps.LogSettings.LogMode & 0x200) ? "%taskname%.log" : "";
  // The account named on the command line, if any, is used for a new task; WriteGlobal writes no
  // User section while such an account is set.
  t.UserAccount = CmdAltUser.Username;
  t.UserPwd = CmdAltUser.Password;
  t.DriveId = ps.OtherSettings.DefDriveId;
  t.UserZipName = user_zip.empty() ? kDefaultZipName : user_zip;
  t.ZipName = t.UserZipName;
  InitBakSecSettings(t.BakSec);
  InitSyncSecSettings(t.SyncSec);
  LastLogFile.clear();
  // The status is set last, after every field is filled, so the task is marked new only once it is
  // complete.
  SetEditStatus(esNew);
}

void TBackupForm::NewEmptyTask() {
  // Task fields are reset before the folder list is cleared. NewPeriod is reset last, so the next
  // folder added starts from DefaultPeriod().
  SetTaskDefaults();
  ClearDirList();
  ActTaskName.clear();
  ACaptType = ctNew;
  NewPeriod = DefaultPeriod();
}

bool TBackupForm::LoadTask(const std::string& FileName) {
  // The old folders are cleared and the caption type is set before reading. If ReadTaskFile fails,
  // the form is left with an empty list and ctBuTask rather than the previous task.
  ClearDirList();
  ACaptType = ctBuTask;
  // iaNone means ResolveSourceDir is called with prompting off for every folder.
  if (!ReadTaskFile(FileName, true, iaNone)) return false;
  ActTaskName = FileName;
  if (OnTaskFileUsed) OnTaskFileUsed(FileName);
  return true;
}

// A task without a password may always be overwritten. Otherwise the user must type it: a
// cancelled prompt or any difference gives false, and the comparison is an exact, case-sensitive
// string match.
bool TBackupForm::CheckTaskPassword() {
  if (Task.TaskPwd.empty()) return true;
  std::string entered;
  if (!Prompts().QueryPassword(
          _("Save current task"),
          Format(_("To overwrite the task file:\r\n%s\r\nrequires a password!"), {ActTaskName}),
          entered)) {
    return false;
  }
  return entered == Task.TaskPwd;
}

bool TBackupForm::SaveTask() {
  // The password check comes before any write, so a refused check leaves the file on disk
  // untouched.
  if (!CheckTaskPassword()) {
    Prompts().ShowError(_("Unauthorized attempt to overwrite the taskfile!"));
    return false;
  }
  if (!WriteTaskFile(ActTaskName)) return false;
  SetEditStatus(esSaved);
  return true;
}

bool TBackupForm::SaveAsNewTask(const std::string& FileName) {
  // The run counter is reset to 1 before writing, so the new file starts its own count. ReadGlobal
  // also uses 1 when BackupCount is missing.
  Task.BackupCount = 1;
  if (!WriteTaskFile(FileName)) return false;
  ActTaskName = FileName;
  ACaptType = ctBuTask;
  SetEditStatus(esSaved);
  if (OnTaskFileUsed) OnTaskFileUsed(FileName);
  return true;
}

std::string TbProfileFolder() {
  // An unset or empty HOME gives an empty string, so callers get no folder rather than a relative
  // ".thunderbird/".
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::string();
  return AddPathDelimiter(std::string(home)) + ".thunderbird/";
}

namespace {

constexpr const char* kTbNoCompTypes =
    "7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,ods,odt,"
    "otp,ots,ott,pdf,png,pptx,rar,webm,webp,xlsm,xlsx,xpi,zip,zipx";
// These six masks are written both as the DirFilter section and as the DirFilter of the profile
// entry (Dir000). The "calendar-data" mask keeps that folder out of Dir000, because Dir001 backs
// it up as its own entry.
constexpr const char* kTbDirFilters[] = {"*cache*", "log*",   "crash*",
                                         "calendar-data", "backup", "datareporting"};

// These are the keys every folder section of the template starts with. An empty Volume means
// ReadTaskFile does no label lookup for these folders.
void WriteTbDir(TUnicodeIniFile& ini, const std::string& s, const std::string& source) {
  ini.WriteBool(s, "Enabled", true);
  ini.WriteString(s, "Source", source);
  ini.WriteString(s, "Volume", "");
}

// BackupMode 1 is the value WriteDirSection stores for buExclude, so the Exclude list given here
// is the one that takes effect. No FileCount or ByteCount keys are written, so ReadDirSection
// reads -1 and ReadTaskFile marks the loaded task for a rescan.
void WriteTbDirTail(TUnicodeIniFile& ini, const std::string& s, const std::string& exclude,
                    const std::string& dir_filter) {
  ini.WriteBool(s, "ExtRegular", false);
  ini.WriteInteger(s, "ExtFilterMode", 0);
  ini.WriteString(s, "ExtFilter", "*");
  ini.WriteInteger(s, "Attributes", 0);
  ini.WriteInteger(s, "SyncCount", 0);
  ini.WriteInteger(s, "BackupMode", 1);
  ini.WriteString(s, "Exclude", exclude);
  ini.WriteString(s, "DirFilter", dir_filter);
  ini.WriteBool(s, "IncludeDirs", false);
  ini.WriteInteger(s, "SubCount", 0);
}

}  // namespace

void WriteTbTemplate(const std::string& FileName, const std::string& ProfileFolder,
                     const std::string& Destination, const std::string& TbFolder,
                     const std::string& DriveId) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(FileName, true);
  ini.WriteProgramInfo("Program", "Savrin");
  ini.WriteProgramInfo("Version", CompiledProgramVersion());
  const char* g = "Global";
  ini.WriteBool(g, "FtpBackup", false);
  ini.WriteString(g, "Destination", Destination);
  // The '#' characters become double quotes when ReadGlobal reads the note back.
  ini.WriteString(g, "Note", "#" + _("Thunderbird mail backup") + "#");
  ini.WriteString(g, "DriveId", DriveId);
  ini.WriteInteger(g, "SendMail", 0);
  ini.WriteBool(g, "DeleteFile", false);
  ini.WriteInteger(g, "DeleteDirs", 0);
  ini.WriteBool(g, "Verify", false);
  ini.WriteBool(g, "NoArchive", false);
  ini.WriteBool(g, "UseVss", false);
  ini.WriteBool(g, "Compress", true);
  ini.WriteBool(g, "CompressAsZip", true);
  ini.WriteString(g, "NoCompTypes", kTbNoCompTypes);
  ini.WriteInteger(g, "Encrypt", 0);
  ini.WriteBool(g, "FixPassword", false);
  ini.WriteInteger(g, "LogFile", 1);
  ini.WriteString(g, "LogName", "%taskname%.log");
  ini.WriteInteger(g, "Timespan", 2);
  ini.WriteInteger(g, "IgnoreDst", 1);
  ini.WriteBool(g, "AllowJunctions", false);
  ini.WriteBool(g, "FollowJunctions", false);
  ini.WriteBool(g, "ScanDirectories", false);
  ini.WriteBool(g, "NoWriteCache", false);
  ini.WriteBool(g, "TimestampFile", false);
  ini.WriteBool(g, "SkipUnavailDir", false);
  ini.WriteInteger(g, "DestMode", 0);
  ini.WriteInteger(g, "SyncMode", 0);
  ini.WriteBool(g, "UseRecycler", false);
  ini.WriteBool(g, "CopySummary", false);
  ini.WriteBool(g, "CopyPermissions", false);
  ini.WriteBool(g, "CreationTime", true);
  ini.WriteBool(g, "EmptyDirs", true);
  ini.WriteBool(g, "ClearDest", false);
  ini.WriteBool(g, "ArchBit", false);
  ini.WriteBool(g, "UseArch", false);
  ini.WriteBool(g, "OnlyArch", false);

  std::vector<std::string> filters;
  // The keys come out as "Mask000" to "Mask005", the same names NumberedKey("Mask", i) gives
  // ReadGlobal; this works because the count stays below ten.
  for (int i = 0; i < 6; ++i) {
    ini.WriteString("DirFilter", "Mask00" + std::to_string(i), kTbDirFilters[i]);
    filters.emplace_back(kTbDirFilters[i]);
  }
  ini.WriteInteger("DirFilter", "Count", 6);
  // Three, to match the Dir000, Dir001 and Dir002 sections written below.
  ini.WriteInteger(g, "DirCount", 3);

  const std::string profile = RemovePathDelimiter(ProfileFolder);
  WriteTbDir(ini, "Dir000", profile);
  ini.WriteBool("Dir000", "Regular", false);
  ini.WriteInteger("Dir000", "FilterMode", 2);
  // The filter is stored with '|' between its two file names.
  ini.WriteString("Dir000", "Filter",
                  ReplaceStr("parent.lock,global-messages-db.sqlite", ",", "|"));
  WriteTbDirTail(ini, "Dir000", "SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK", ListToCommaText(filters));

  WriteTbDir(ini, "Dir001", AddPathDelimiter(profile) + "calendar-data");
  ini.WriteBool("Dir001", "Regular", false);
  ini.WriteInteger("Dir001", "FilterMode", 0);
  WriteTbDirTail(ini, "Dir001", "", "backup");

  WriteTbDir(ini, "Dir002", TbFolder);
  // FileMode 1 is read back as a sub-folder mode from the range 0..2. Together with FilterMode 1
  // and the filter "profiles.ini", this entry takes only the profile list from TbFolder, and
  // DirFilter "*" leaves out every sub-folder.
  ini.WriteInteger("Dir002", "FileMode", 1);
  ini.WriteBool("Dir002", "Regular", false);
  ini.WriteInteger("Dir002", "FilterMode", 1);
  ini.WriteString("Dir002", "Filter", "profiles.ini");
  WriteTbDirTail(ini, "Dir002", "", "*");
  ini.Close();
}

}  // namespace sv
