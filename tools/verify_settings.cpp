// The verify dialog's last interactive values in the program settings.
#include <algorithm>
#include <cmath>

#include "foundation/destinations.h"
#include "foundation/ini_file.h"
#include "foundation/long_path_files.h"
#include "foundation/unicode.h"
#include "tools/tool_task_common.h"
#include "tools/verify_dialog.h"

namespace sv {

namespace {

// Section of the program settings INI that holds the dialog's last values.
constexpr const char* kVerify = "Verify";

}  // namespace

// Runs once: only the first call with a non-empty name loads anything, and later calls are
// ignored. The defaults below are set before the file check, so they hold even when no settings
// file exists yet.
void TVerifyDialog::Init(const std::string& ini_name) {
  if (!ini_name_.empty() || ini_name.empty()) return;
  ini_name_ = ini_name;
  const TSuiteGlobals& g = TSuiteGlobals::Current();
  Task.Origin = true;
  Task.ZipBase.clear();
  // The age mode always starts at 0; the "Mode" value written by SaveToIni is not read back here.
  Task.AgeMode = 0;
  Task.ProtMode = 0;
  // The drive identifier always comes from the program, not from the "DriveId" value saved below.
  Task.DriveIdent = ProgramDriveIdent();
  if (!XlFileExists(ini_name)) return;
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(ini_name);
  ReadHistories(ini, "VSource", "VDestination", ini.ReadString(kVerify, "Source", ""),
                ini.ReadString(kVerify, "DestDir", ""), Task.Source, Task.DestDir);
  Task.TimeCount = std::max(0, ini.ReadInteger(kVerify, "TimeCount", 0));
  const double date = ini.ReadDate(kVerify, "Date", NAN);
  // A missing or unreadable date gives today; floor drops any time of day.
  Task.Date = std::isnan(date) ? Today() : std::floor(date);
  Task.VerifyMode = ini.ReadInteger(kVerify, "VerifyMode", 0);
  // A mode outside 0..2, or any mode with a source that has no ".zip" extension, falls back to 0
  // (separate files).
  if (Task.VerifyMode < 0 || Task.VerifyMode > 2 || !HasExt(Task.Source, ".zip")) Task.VerifyMode = 0;
  Task.UnCompress = ini.ReadBool(kVerify, "UnCompress", true);
  Task.NoDecrypt = ini.ReadBool(kVerify, "NoDecrypt", false);
  const TSvSecCopySettings& sec = g.ProgramSettings.SecCopySettings;
  // Security-copy names default to the program's own settings when the dialog never saved any.
  Task.BakSec.DirPrefix = ini.ReadString(kVerify, "BakPrefix", sec.BakPrefix);
  Task.BakSec.FileSuffix = ini.ReadString(kVerify, "BakSuffix", sec.BakSuffix);
  Task.SyncSec.DirPrefix = ini.ReadString(kVerify, "SyncPrefix", sec.SyncPrefix);
  Task.SyncSec.FileSuffix = ini.ReadString(kVerify, "SyncSuffix", sec.SyncSuffix);
}

// Does nothing before Init has stored a settings file name.
void TVerifyDialog::SaveToIni() {
  if (ini_name_.empty()) return;
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(ini_name_, false);
  WriteHistories(ini, "VSource", "VDestination", Task.Source, Task.DestDir);
  // The section is erased first, so only the keys written below remain in it.
  ini.EraseSection(kVerify);
  ini.WriteString(kVerify, "Source", Task.Source);
  ini.WriteString(kVerify, "DestDir", Task.DestDir);
  ini.WriteInteger(kVerify, "Mode", Task.AgeMode);
  ini.WriteInteger(kVerify, "TimeCount", Task.TimeCount);
  ini.WriteDate(kVerify, "Date", Task.Date);
  ini.WriteInteger(kVerify, "VerifyMode", Task.VerifyMode);
  ini.WriteBool(kVerify, "UnCompress", Task.UnCompress);
  ini.WriteBool(kVerify, "NoDecrypt", Task.NoDecrypt);
  ini.WriteString(kVerify, "BakPrefix", Task.BakSec.DirPrefix);
  ini.WriteString(kVerify, "BakSuffix", Task.BakSec.FileSuffix);
  ini.WriteString(kVerify, "SyncPrefix", Task.SyncSec.DirPrefix);
  ini.WriteString(kVerify, "SyncSuffix", Task.SyncSec.FileSuffix);
  ini.WriteString(kVerify, "DriveId", Task.DriveIdent);
  ini.Close();
}

}  // namespace sv
