// The clean-up dialog's last interactive values in the program settings.
#include "foundation/ini_file.h"
#include "foundation/long_path_files.h"
#include "tools/cleanup_dialog.h"
#include "tools/tool_task_common.h"

namespace sv {

namespace {
constexpr const char* kCleanup = "Cleanup";
}  // namespace

void TCleanupDialog::Init(const std::string& ini_name) {
  // Only the first call with a non-empty name reads anything; later calls keep the loaded values.
  if (!ini_name_.empty() || ini_name.empty()) return;
  ini_name_ = ini_name;
  // These values are set before the file is read because SaveToIni does not store them. They start
  // at their defaults in every session.
  Task.FreeSpace = false;
  Task.SpaceSize = kDefaultSpaceSize;
  Task.EmptyRoot = true;
  Task.SyncMode = syOff;
  Task.DriveIdent = ProgramDriveIdent();
  if (!XlFileExists(ini_name)) return;
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(ini_name);
  ReadHistories(ini, "CSource", "CSyncDir", std::string(), std::string(), Task.Directory,
                Task.SyncDir);
  ReadCleanupSelection(ini, kCleanup, Task);
  // A stored types mode without any listed type falls back to all types.
  if (Task.TypeList.empty()) Task.TypesMode = 0;
}

void TCleanupDialog::SaveToIni() {
  // Nothing is saved unless Init was given a file name.
  if (ini_name_.empty()) return;
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(ini_name_, false);
  WriteHistories(ini, "CSource", "CSyncDir", Task.Directory, Task.SyncDir);
  // The section is erased first, so keys that are no longer written do not linger.
  ini.EraseSection(kCleanup);
  ini.WriteInteger(kCleanup, "Subject", Task.Subject);
  ini.WriteInteger(kCleanup, "Mode", Task.AgeMode);
  ini.WriteInteger(kCleanup, "TimeCount", Task.TimeCount);
  ini.WriteDate(kCleanup, "Date", Task.Date);
  ini.WriteInteger(kCleanup, "Types", Task.TypesMode);
  ini.WriteBool(kCleanup, "UseRecycler", Task.UseRecycler);
  ini.WriteBool(kCleanup, "EmptyDirs", Task.EmptyDirs);
  ini.WriteBool(kCleanup, "Compressed", Task.Unpack);
  ini.WriteBool(kCleanup, "IgnoreEnc", Task.ConsiderEnc);
  ini.WriteString(kCleanup, "TypeList", Task.TypeList);
  WriteCleanupSecKeys(ini, kCleanup, Task);
  ini.WriteInteger(kCleanup, "SecOptions", Task.SecOptions);
  WriteTaskFilter(ini, kCleanup, Task.FilterRegular, Task.FilterMode, Task.FilterText);
  ini.DeleteKey(kCleanup, "LogFile");
  ini.WriteString(kCleanup, "DriveId", Task.DriveIdent);
  ini.Close();
}

}  // namespace sv
