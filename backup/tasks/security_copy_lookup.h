// What restore, verify and clean-up need to know of the security copies in
// a backup folder: the folder prefixes and file suffixes under which a
// backup task made them, read from the task file.
#pragma once

#include "foundation/bu_consts.h"
#include "foundation/mem_ini_file.h"

namespace sv {

// Fills both records from section "Global" of an open backup task file,
// with the program-wide values (TSuiteGlobals) where a key is missing:
// - both: DirMode sdNone, Selection empty;
// - BakSec.DirPrefix: BakPrefix + the program's BakSuffix (the folder name
//   the run gives backup copy folders); SyncSec.DirPrefix: SyncPrefix + the
//   program's SyncSuffix;
// - BakSec.FileSuffix: the mask of BakSuffix without its history count and
//   age ("bak-#5/4/2" and "bak-#5" give "bak-#", "%bdate%/8/1" gives
//   "%bdate%"); SyncSec.FileSuffix: SyncSuffix.
// A suffix that is empty while the copies stay in their folder (BakSecMode,
// SyncSecMode 0) gives the program's suffix, as the run names such copies
// with it. The other fields of the records are left alone.
void ReadTaskSecSettings(const TMemIniFile& Ini, TSecSettings& BakSec, TSecSettings& SyncSec);

// The file-suffix mask of a stored BakSuffix value: the mask without its
// history count and age (see ReadTaskSecSettings).
std::string BakSuffixMatchMask(std::string_view StoredBakSuffix);

}  // namespace sv
