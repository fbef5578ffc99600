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
// - BakSec.FileSuffix: BakSuffix cut before its first '/' (the age limit
//   goes, a history count before it stays: "bak-#5/4/2" gives "bak-#5",
//   "%bdate%/8/1" gives "%bdate%"), or, without '/', after its first '#'
//   ("bak-#5" gives "bak-#"); SyncSec.FileSuffix: SyncSuffix.
// A suffix that is empty while the copies stay in their folder (BakSecMode,
// SyncSecMode 0) gives the program's suffix, as the run names such copies
// with it. The other fields of the records are left alone.
void ReadTaskSecSettings(const TMemIniFile& Ini, TSecSettings& BakSec, TSecSettings& SyncSec);

// The file-suffix mask of a stored BakSuffix value (see ReadTaskSecSettings).
// Every name the mask stands for carries the same fixed part (the text before
// '#' or '%'), so the count left in "bak-#5" does not change what matches.
std::string BakSuffixMatchMask(std::string_view StoredBakSuffix);

}  // namespace sv
