// The restore task, its file and its rules.
#include "tools/restore_task.h"

#include <cmath>

#include "backup/tasks/security_copy_names.h"
#include "engine/password_codec.h"
#include "foundation/destinations.h"
#include "foundation/ini_file.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "foundation/string_utils.h"
#include "foundation/unicode.h"
#include "tools/tool_task_common.h"
#include "tools/verify_task.h"

namespace sv {

namespace {

// The section of the task file that holds the task itself.
constexpr const char* kRestore = "Restore";

// File systems treated as keeping alternate streams and the summary; the Permissions rule accepts
// a few more.
bool NtfsLike(TFileSystem fs) { return fs == fsNtfs || fs == fsExt4 || fs == fsBTRFS; }

}  // namespace

// InitProgramSecNaming supplies the prefixes and suffixes; the selections are then emptied, so a
// new task restores no security copies.
TRestoreTask DefaultRestoreTask() {
  TRestoreTask t;
  t.Date = Today();
  t.DriveIdent = ProgramDriveIdent();
  InitProgramSecNaming(t.BakSec, t.SyncSec);
  t.BakSec.Selection = {};
  t.SyncSec.Selection = {};
  InitFtpParams(t.FtpPar);
  InitMailData(t.MailData);
  return t;
}

// Each key is true when its kind is absent from the selection: BakSec.Selection = {ssDirs} gives
// BakDirs false and BakFiles true.
TSecCopyKeys SecCopyKeysOf(const TRestoreTask& task) {
  return {!task.BakSec.Selection.Contains(ssDirs), !task.BakSec.Selection.Contains(ssFiles),
          !task.SyncSec.Selection.Contains(ssDirs), !task.SyncSec.Selection.Contains(ssFiles)};
}

// Both selections are emptied first so the four keys alone decide them; a key that is false adds
// its kind.
void ApplySecCopyKeys(const TSecCopyKeys& keys, TRestoreTask& task) {
  task.BakSec.Selection = {};
  task.SyncSec.Selection = {};
  if (!keys.BakDirs) task.BakSec.Selection.Include(ssDirs);
  if (!keys.BakFiles) task.BakSec.Selection.Include(ssFiles);
  if (!keys.SyncDirs) task.SyncSec.Selection.Include(ssDirs);
  if (!keys.SyncFiles) task.SyncSec.Selection.Include(ssFiles);
}

// Missing keys read as true, which leaves both selections empty; missing prefixes and suffixes
// come from the program's security-copy settings.
void ReadSecCopyKeys(const TUnicodeIniFile& ini, const char* section, TRestoreTask& task) {
  const TSvSecCopySettings& sec = TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
  ApplySecCopyKeys({ini.ReadBool(section, "BakDirs", true), ini.ReadBool(section, "BakFiles", true),
                    ini.ReadBool(section, "SyncDirs", true), ini.ReadBool(section, "SyncFiles", true)},
                   task);
  task.BakSec.DirPrefix = ini.ReadString(section, "BakPrefix", sec.BakPrefix);
  task.BakSec.FileSuffix = ini.ReadString(section, "BakSuffix", sec.BakSuffix);
  task.SyncSec.DirPrefix = ini.ReadString(section, "SyncPrefix", sec.SyncPrefix);
  task.SyncSec.FileSuffix = ini.ReadString(section, "SyncSuffix", sec.SyncSuffix);
}

// Keys are written in their inverse form, each kind's two flags followed by its prefix and suffix.
void WriteSecCopyKeys(TUnicodeIniFile& ini, const char* section, const TRestoreTask& task) {
  const TSecCopyKeys keys = SecCopyKeysOf(task);
  ini.WriteBool(section, "BakDirs", keys.BakDirs);
  ini.WriteBool(section, "BakFiles", keys.BakFiles);
  ini.WriteString(section, "BakPrefix", task.BakSec.DirPrefix);
  ini.WriteString(section, "BakSuffix", task.BakSec.FileSuffix);
  ini.WriteBool(section, "SyncDirs", keys.SyncDirs);
  ini.WriteBool(section, "SyncFiles", keys.SyncFiles);
  ini.WriteString(section, "SyncPrefix", task.SyncSec.DirPrefix);
  ini.WriteString(section, "SyncSuffix", task.SyncSec.FileSuffix);
}

// ProtMode and DriveIdent fall back to the values `task` already holds when their keys are
// missing.
void ReadRestoreTask(const std::string& file_name, TRestoreTask& task) {
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file_name);
  task.RsFtp = ini.ReadBool(kRestore, "FtpBackup", false);
  task.Source = ini.ReadString(kRestore, "Source", "");
  // SourceDir is read only when Source is missing or empty.
  if (task.Source.empty()) task.Source = ini.ReadString(kRestore, "SourceDir", "");
  // A backup on a server has no local source, but its target folder counts.
  if (!task.Source.empty() || task.RsFtp) task.DestDir = ini.ReadString(kRestore, "DestDir", "");
  task.Origin = ini.ReadBool(kRestore, "Origin", false);
  task.Overwrite = ini.ReadInteger(kRestore, "Overwrite", roNone);
  // A value outside roAll..roNone, e.g. 5, reads as roNone.
  if (task.Overwrite < roAll || task.Overwrite > roNone) task.Overwrite = roNone;
  task.AgeMode = ini.ReadInteger(kRestore, "Mode", 0);
  if (task.AgeMode < 0 || task.AgeMode > kAgeModeMax) task.AgeMode = 0;
  task.TimeCount = std::max(0, ini.ReadInteger(kRestore, "TimeCount", 0));
  const double date = ini.ReadDate(kRestore, "Date", NAN);
  // A missing date reads as today, and a stored time of day is dropped.
  task.Date = std::isnan(date) ? Today() : std::floor(date);
  task.RestMode = ini.ReadInteger(kRestore, "RestoreMode", 0);
  // Modes 1 and 2 survive only for a source ending in .zip; any other source, or a value outside
  // 0..2, gives mode 0.
  if (task.RestMode < 0 || task.RestMode > 2 || !HasExt(task.Source, ".zip")) task.RestMode = 0;
  // Only the fallback is masked to bits 0..2; a stored value is taken as it stands.
  task.ProtMode = ini.ReadInteger(kRestore, "LogFile", task.ProtMode & 7);
  task.TaskLogName = ini.ReadString(kRestore, "LogName", "");
  task.CreationTime = ini.ReadBool(kRestore, "CreationTime", true);
  task.CopyPermissions = ini.ReadBool(kRestore, "CopyPermissions", false);
  task.AllowJunctions = ini.ReadBool(kRestore, "AllowJunctions", false);
  task.CopySummary = ini.ReadBool(kRestore, "CopySummary", false);
  task.CopyAltStreams = ini.ReadBool(kRestore, "CopyAltStreams", false);
  task.EmptyDirs = ini.ReadBool(kRestore, "EmptyDirs", false);
  task.ArchBit = ini.ReadBool(kRestore, "ArchBit", false);
  task.SyncMode = ini.ReadBool(kRestore, "SyncMode", false);
  task.UnCompress = ini.ReadInteger(kRestore, "UnCompress", 1) & 3;
  task.NoDecrypt = ini.ReadBool(kRestore, "NoDecrypt", false);
  task.DefPwd = DecodeTaskPassword(ini.ReadString(kRestore, "Password", ""));
  task.SecurityCopies = ini.ReadBool(kRestore, "SecurityCopies", false);
  ReadSecCopyKeys(ini, kRestore, task);
  ReadTaskFilter(ini, kRestore, task.FilterRegular, task.FilterMode, task.FilterText);
  // CompleteDriveIdent also applies to the fallback when the key is missing.
  task.DriveIdent = CompleteDriveIdent(ini.ReadString(kRestore, "DriveId", task.DriveIdent));
  task.DeltaTime = ini.ReadInteger(kRestore, "Timespan", 2);
  // A tolerance of 0 or below becomes 2 seconds.
  if (task.DeltaTime < 1) task.DeltaTime = 2;
  task.DstIgnore = ini.ReadBool(kRestore, "IgnoreDst", false);
  // Reset before reading so keys missing from [Ftp] take the defaults, not the values the task
  // held.
  InitFtpParams(task.FtpPar);
  ReadFtpParams(ini, "Ftp", task.FtpPar);
  ReadTaskMail(ini, kRestore, task.MailMode, task.MailData);
  task.ClearDest = ini.ReadBool(kRestore, "ClearDest", false);
  task.UserAccount = ini.ReadString("User", "Username", "");
  // Without an account no password is decoded, so UserPwd stays empty.
  task.UserPwd = task.UserAccount.empty()
                     ? std::string()
                     : DecodeTaskPassword(ini.ReadString("User", "Password", ""));
}

void WriteRestoreTask(const std::string& file_name, const TRestoreTask& task) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file_name, false);
  // The values of [Global] are erased, leaving the section empty.
  ini.EraseSectionValues("Global");
  ini.WriteProgramInfo("Program", "Savrin");
  ini.WriteProgramInfo("Version", CompiledProgramVersion());
  // Erasing [Restore] first matters for Password: with an empty DefPwd no key is written, so a
  // password from an earlier save does not survive.
  ini.EraseSection(kRestore);
  ini.WriteString(kRestore, "Source", task.Source);
  ini.WriteString(kRestore, "DestDir", task.DestDir);
  ini.WriteBool(kRestore, "Origin", task.Origin);
  ini.WriteInteger(kRestore, "Overwrite", task.Overwrite);
  ini.WriteInteger(kRestore, "Mode", task.AgeMode);
  ini.WriteInteger(kRestore, "TimeCount", task.TimeCount);
  ini.WriteDate(kRestore, "Date", task.Date);
  ini.WriteInteger(kRestore, "RestoreMode", task.RestMode);
  ini.WriteInteger(kRestore, "LogFile", task.ProtMode);
  ini.WriteString(kRestore, "LogName", task.TaskLogName);
  ini.WriteBool(kRestore, "CreationTime", task.CreationTime);
  ini.WriteBool(kRestore, "CopyPermissions", task.CopyPermissions);
  ini.WriteBool(kRestore, "AllowJunctions", task.AllowJunctions);
  ini.WriteBool(kRestore, "CopySummary", task.CopySummary);
  ini.WriteBool(kRestore, "CopyAltStreams", task.CopyAltStreams);
  ini.WriteBool(kRestore, "EmptyDirs", task.EmptyDirs);
  ini.WriteBool(kRestore, "ArchBit", task.ArchBit);
  ini.WriteBool(kRestore, "SyncMode", task.SyncMode);
  ini.WriteInteger(kRestore, "UnCompress", task.UnCompress & 3);
  ini.WriteBool(kRestore, "NoDecrypt", task.NoDecrypt);
  if (!task.DefPwd.empty()) ini.WriteString(kRestore, "Password", EncodeTaskPassword(task.DefPwd));
  ini.WriteBool(kRestore, "SecurityCopies", task.SecurityCopies);
  WriteSecCopyKeys(ini, kRestore, task);
  ini.WriteBool(kRestore, "Regular", task.FilterRegular);
  ini.WriteInteger(kRestore, "FilterMode", task.FilterMode);
  ini.WriteString(kRestore, "Filter", task.FilterText);
  ini.WriteString(kRestore, "DriveId", task.DriveIdent);
  ini.WriteInteger(kRestore, "Timespan", task.DeltaTime);
  ini.WriteBool(kRestore, "IgnoreDst", task.DstIgnore);
  ini.WriteBool(kRestore, "FtpBackup", task.RsFtp);
  WriteFtpParams(ini, "Ftp", task.FtpPar);
  ini.WriteInteger(kRestore, "SendMail", task.MailMode);
  WriteMailData(ini, "Mail", task.MailData);
  ini.WriteString("User", "Username", task.UserAccount);
  // The account password is written even when empty; ReadRestoreTask ignores it when Username is
  // empty.
  ini.WriteString("User", "Password", EncodeTaskPassword(task.UserPwd));
  ini.Close();
}

// mode0 allows the options that work on separate files, and local further excludes a server
// backup. E.g. RestMode 1 leaves only TargetChoice, while RestMode 0 with RsFtp allows
// TargetChoice, Uncompress, FtpAllowed and Junctions.
TRestoreOptionRules RestoreOptionRules(const TRestoreTask& task, TFileSystem source_fs) {
  const bool mode0 = task.RestMode == 0;
  const bool local = mode0 && !task.RsFtp;
  TRestoreOptionRules r{};
  r.TargetChoice = task.RestMode < 2;
  r.Uncompress = mode0;
  r.Synchronize = local;
  r.FtpAllowed = mode0;
  r.CreationTime = local;
  // Besides NTFS-like systems, LTFS, remote and ReFS sources also keep permissions.
  r.Permissions = local && (NtfsLike(source_fs) || source_fs == fsLtfs || source_fs == fsRemote ||
                            source_fs == fsReFS);
  r.AltStreams = local && NtfsLike(source_fs);
  r.Summary = local && NtfsLike(source_fs);
  r.Junctions = mode0;
  r.NoDecrypt = local;
  r.SecurityCopies = local;
  return r;
}

// Only clears: an allowed option keeps its value and a disabled one becomes false. TargetChoice,
// Uncompress and FtpAllowed change nothing here.
void ApplyRestoreOptionRules(TRestoreTask& task, TFileSystem source_fs) {
  const TRestoreOptionRules r = RestoreOptionRules(task, source_fs);
  if (!r.Synchronize) task.SyncMode = false;
  if (!r.CreationTime) task.CreationTime = false;
  if (!r.Permissions) task.CopyPermissions = false;
  if (!r.AltStreams) task.CopyAltStreams = false;
  if (!r.Summary) task.CopySummary = false;
  if (!r.Junctions) task.AllowJunctions = false;
  if (!r.NoDecrypt) task.NoDecrypt = false;
  if (!r.SecurityCopies) task.SecurityCopies = false;
}

// Modes 1 and 2 turn off Origin and the server backup, so the selected folder is the target. In
// mode 0 a source with an extension that is not an existing folder is cut to its folder part, e.g.
// a zip file's location becomes the folder holding it.
void ApplyRestoreMode(TRestoreTask& task, int mode) {
  task.RestMode = mode < 0 || mode > 2 ? 0 : mode;
  if (task.RestMode > 0) {
    task.Origin = false;
    task.RsFtp = false;
  } else if (!GetExt(task.Source).empty() && !XlDirectoryExists(task.Source)) {
    task.Source = ExtractFilePath(task.Source);
  }
}

void SetUncompressOptions(TRestoreTask& task, int kind) {
  // A negative kind keeps the current value; 1 and 2 set one bit each, and any other kind, e.g. 3,
  // clears both.
  if (kind < 0) return;
  task.UnCompress = kind == 1 ? 1 : kind == 2 ? 2 : 0;
}

}  // namespace sv
