// The restore dialog's last interactive values in the program settings.
#include <algorithm>
#include <cmath>

#include "foundation/ini_file.h"
#include "foundation/long_path_files.h"
#include "foundation/unicode.h"
#include "tools/restore_dialog.h"
#include "tools/tool_task_common.h"

namespace sv {

namespace {
constexpr const char* kRestore = "Restore";
}  // namespace

// After a first call with a name, later calls return at once, and an empty name changes nothing.
// The fields set before the file check hold whether or not the settings file exists.
void TRestoreDialog::Init(const std::string& ini_name) {
  if (!ini_name_.empty() || ini_name.empty()) return;
  ini_name_ = ini_name;
  Task.Overwrite = roOlder;
  Task.AgeMode = 0;
  Task.DriveIdent = ProgramDriveIdent();
  Task.CreationTime = Task.CopyPermissions = Task.CopySummary = Task.CopyAltStreams = false;
  Task.AllowJunctions = Task.EmptyDirs = Task.ArchBit = Task.SyncMode = false;
  // Without a settings file the remaining fields keep their current values, but ini_name_ is
  // already set, so SaveToIni later writes to that name.
  if (!XlFileExists(ini_name)) return;
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(ini_name);
  ReadHistories(ini, "RSource", "RDestination", ini.ReadString(kRestore, "Source", ""),
                ini.ReadString(kRestore, "DestDir", ""), Task.Source, Task.DestDir);
  Task.TimeCount = std::max(0, ini.ReadInteger(kRestore, "TimeCount", 0));
  // NAN marks a missing or unreadable date, which becomes today; floor drops the time of day, e.g.
  // 45123.75 becomes 45123.
  const double date = ini.ReadDate(kRestore, "Date", NAN);
  Task.Date = std::isnan(date) ? Today() : std::floor(date);
  Task.RestMode = ini.ReadInteger(kRestore, "RestoreMode", 0);
  // Modes 1 and 2 need a .zip source: RestoreMode=2 with Source D:\Backup reads as 0, as does any
  // value outside 0..2.
  if (Task.RestMode < 0 || Task.RestMode > 2 || !HasExt(Task.Source, ".zip")) Task.RestMode = 0;
  Task.Origin = ini.ReadBool(kRestore, "Origin", false);
  // Only bits 0 and 1 count, so a stored 7 reads as 3.
  Task.UnCompress = ini.ReadInteger(kRestore, "UnCompress", 1) & 3;
  Task.NoDecrypt = ini.ReadBool(kRestore, "NoDecrypt", false);
  Task.SecurityCopies = ini.ReadBool(kRestore, "SecurityCopies", false);
  ReadSecCopyKeys(ini, kRestore, Task);
  ReadTaskFilter(ini, kRestore, Task.FilterRegular, Task.FilterMode, Task.FilterText);
  Task.DeltaTime = ini.ReadInteger(kRestore, "Timespan", 2);
  // A tolerance of 0 or below reads as 2 seconds, while 1 stays 1.
  if (Task.DeltaTime < 1) Task.DeltaTime = 2;
  Task.DstIgnore = ini.ReadBool(kRestore, "IgnoreDst", false);
}

void TRestoreDialog::SaveToIni() {
  // Nothing is written before Init was given a name.
  if (ini_name_.empty()) return;
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(ini_name_, false);
  WriteHistories(ini, "RSource", "RDestination", Task.Source, Task.DestDir);
  // Erasing the section first drops any keys that this writer no longer sets.
  ini.EraseSection(kRestore);
  ini.WriteString(kRestore, "Source", Task.Source);
  ini.WriteString(kRestore, "DestDir", Task.DestDir);
  ini.WriteInteger(kRestore, "Overwrite", Task.Overwrite);
  ini.WriteInteger(kRestore, "Mode", Task.AgeMode);
  ini.WriteInteger(kRestore, "TimeCount", Task.TimeCount);
  ini.WriteDate(kRestore, "Date", Task.Date);
  ini.WriteInteger(kRestore, "RestoreMode", Task.RestMode);
  ini.WriteBool(kRestore, "Origin", Task.Origin);
  ini.WriteInteger(kRestore, "UnCompress", Task.UnCompress & 3);
  ini.WriteBool(kRestore, "NoDecrypt", Task.NoDecrypt);
  ini.WriteBool(kRestore, "SecurityCopies", Task.SecurityCopies);
  WriteSecCopyKeys(ini, kRestore, Task);
  ini.WriteBool(kRestore, "Regular", Task.FilterRegular);
  ini.WriteInteger(kRestore, "FilterMode", Task.FilterMode);
  ini.WriteString(kRestore, "Filter", Task.FilterText);
  ini.WriteInteger(kRestore, "Timespan", Task.DeltaTime);
  ini.WriteBool(kRestore, "IgnoreDst", Task.DstIgnore);
  ini.WriteString(kRestore, "DriveId", Task.DriveIdent);
  ini.Close();
}

}  // namespace sv
