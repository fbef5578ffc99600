/*
 * Reads, from a task file, the folder prefixes and file-suffix masks under which its security
 * copies were named. Missing keys fall back to the program settings in TSuiteGlobals; the stored
 * BakSuffix is reduced to a match mask by BakSuffixMatchMask.
 */
#include "backup/tasks/security_copy_lookup.h"

namespace sv {

std::string BakSuffixMatchMask(std::string_view StoredBakSuffix) {
  // "mask#count/age/min": the age part goes; without one, the count goes.
  const size_t slash = StoredBakSuffix.find('/');
  // Example: "x/2/1" gives "x"; a value with neither '/' nor '#' comes back unchanged.
  if (slash != std::string_view::npos) return std::string(StoredBakSuffix.substr(0, slash));
  const size_t hash = StoredBakSuffix.find('#');
  if (hash != std::string_view::npos) return std::string(StoredBakSuffix.substr(0, hash + 1));
  return std::string(StoredBakSuffix);
}

void ReadTaskSecSettings(const TMemIniFile& Ini, TSecSettings& BakSec, TSecSettings& SyncSec) {
  const TSvSecCopySettings& program = TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
  constexpr std::string_view kGlobal = "Global";

  BakSec.DirMode = sdNone;
  BakSec.Selection = TSecSelections{};
  // The folder part always ends in the program's BakSuffix, whatever suffix the task stores.
  BakSec.DirPrefix = Ini.ReadString(kGlobal, "BakPrefix", program.BakPrefix) + program.BakSuffix;
  BakSec.FileSuffix = BakSuffixMatchMask(Ini.ReadString(kGlobal, "BakSuffix", program.BakSuffix));
  // An empty suffix is replaced only when BakSecMode is 0 (sdNone); with another mode it stays
  // empty.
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
