// The rules of the two security-copy settings dialogs ("Security copies
// during backups", "Security copies during synchronization") that decide
// what is stored, kept out of the views so that every front end stores the
// same thing: corrections of settings a destination cannot use, the text
// the suffix edit shows, and what its text becomes on OK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/bu_consts.h"

namespace sv {

// The kind of destination the backup dialog is opened for.
enum TBakOptions { boDefault, boFTP, boZip };

// Made before the dialog shows (and kept on Cancel): an FTP destination
// takes no DirMode above sdSubDir; without drive folders sdRootDrive is
// sdRootDir.
void CorrectBakSecSettings(TSecSettings& BakSec, TBakOptions Options, bool SepDrives);
// For synchronisation: FTP turns sdSepDir into sdSubDir; without drive
// folders sdRootDrive is sdRootDir.
void CorrectSyncSecSettings(TSecSettings& SyncSec, bool IsFtp, bool SepDrives);

// What the suffix edit shows: FileSuffix, or with MaxHist 2 or more
// FileSuffix without its trailing '#' and then its trailing '-' characters.
std::string BakSuffixEditText(const TSecSettings& BakSec);
// The FileSuffix an accepted edit text gives: the text itself with MaxHist
// below 2; otherwise the text without leading '.' (and without the trailing
// '#' and '-' the edit may still hold) followed by "-#", or "#" alone when
// nothing is left.
std::string BakFileSuffixFromEdit(std::string_view EditText, int32_t MaxHist);
// Whether OK may close the backup dialog: the text must be a valid file
// name without '#' (the history counter is the dialog's to add; one typed
// into the text would not read back from the task file), and may be empty
// only when the copies are moved (LeaveInPlace false). A refusal shows
// "Invalid suffix for backup copies!".
bool IsValidBakSuffixEdit(std::string_view EditText, bool LeaveInPlace);
// The maximum counter is offered only for suffixes without a placeholder.
bool SuffixHasPlaceholder(std::string_view EditText);
// DirPrefix on OK: the edit's prefix when the copies are moved; with
// sdNone an empty prefix becomes the program's BakPrefix.
std::string BakDirPrefixFromEdit(std::string_view EditText, TSecDirMode DirMode,
                                 std::string_view Current);

// FileSuffix of the synchronisation dialog on OK: the text without leading
// '.'; with sdNone an empty one becomes the program's SyncSuffix.
std::string SyncFileSuffixFromEdit(std::string_view EditText, TSecDirMode DirMode);
// DirPrefix of the synchronisation dialog on OK: an empty one becomes the
// program's SyncPrefix.
std::string SyncDirPrefixFromEdit(std::string_view EditText);

}  // namespace sv
