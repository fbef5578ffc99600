#include "backup/tasks/security_copy_lookup.h"

#include "backup/tasks/security_copy_names.h"

namespace sv {

std::string BakSuffixMatchMask(std::string_view StoredBakSuffix) {
  std::string suffix(StoredBakSuffix);
  int32_t max_hist = 1, min_hist = 1, age = 0;
  ParseBakSuffix(suffix, max_hist, min_hist, age);
  return suffix;
}

void ReadTaskSecSettings(const TMemIniFile& Ini, TSecSettings& BakSec, TSecSettings& SyncSec) {
  const TSvSecCopySettings& program = TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
  constexpr std::string_view kGlobal = "Global";

  BakSec.DirMode = sdNone;
  BakSec.Selection = TSecSelections{};
  BakSec.DirPrefix = Ini.ReadString(kGlobal, "BakPrefix", program.BakPrefix) + program.BakSuffix;
  BakSec.FileSuffix = BakSuffixMatchMask(Ini.ReadString(kGlobal, "BakSuffix", program.BakSuffix));
  if (BakSec.FileSuffix.empty() && Ini.ReadInteger(kGlobal, "BakSecMode", 0) == sdNone)
    BakSec.FileSuffix = program.BakSuffix;

  SyncSec.DirMode = sdNone;
  SyncSec.Selection = TSecSelections{};
  SyncSec.DirPrefix =
      Ini.ReadString(kGlobal, "SyncPrefix", program.SyncPrefix) + program.SyncSuffix;
  SyncSec.FileSuffix = Ini.ReadString(kGlobal, "SyncSuffix", program.SyncSuffix);
  if (SyncSec.FileSuffix.empty() && Ini.ReadInteger(kGlobal, "SyncSecMode", 0) == sdNone)
    SyncSec.FileSuffix = program.SyncSuffix;
}

}  // namespace sv
