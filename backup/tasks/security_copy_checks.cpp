/*
 * Validates security-copy name parts typed in the dialogs or read from task files, combining them
 * with the program-wide prefixes and suffixes from TSuiteGlobals to check the folder names a run
 * would build.
 */
#include "backup/tasks/security_copy_checks.h"

#include <string>

#include "foundation/bu_consts.h"
#include "foundation/path_utils.h"

namespace sv {

namespace {

const TSvSecCopySettings& ProgramSecSettings() {
  return TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
}

}  // namespace

bool IsValidFolderName(std::string_view Name) {
  // "." and ".." are rejected here by name, on top of the file-name check.
  return !Name.empty() && IsValidFileName(Name) && Name != "." && Name != "..";
}

TSyncSuffixCheck CheckSyncSuffixEdits(std::string_view FileSuffix, std::string_view DirSuffix,
                                      std::string_view Prefix, bool Moved) {
  std::string_view file = FileSuffix;
  // Only one leading '+' is dropped; a second one stays and is checked.
  if (!file.empty() && file.front() == '+') file.remove_prefix(1);
  if (!IsValidFileName(file)) return scBadFileSuffix;
  if (!IsValidFileName(DirSuffix)) return scBadDirSuffix;
  if (!IsValidFileName(Prefix)) return scBadPrefix;
  if (Moved) {
    // The folder checked is prefix plus the program's SyncSuffix, never the DirSuffix typed in the
    // dialog.
    const std::string prefix = Prefix.empty() ? ProgramSecSettings().SyncPrefix : std::string(Prefix);
    if (!IsValidFolderName(prefix + ProgramSecSettings().SyncSuffix)) return scBadPrefix;
  }
  return scOk;
}

bool IsValidBakPrefixEdit(std::string_view Prefix) {
  return IsValidFileName(Prefix) &&
         IsValidFolderName(std::string(Prefix) + ProgramSecSettings().BakSuffix);
}

bool AreSecCopyNamesSafe(const TSecSettings& Sec, bool IsSync) {
  std::string_view file = Sec.FileSuffix;
  if (IsSync && !file.empty() && file.front() == '+') file.remove_prefix(1);
  if (!IsValidFileName(file) || !IsValidFileName(Sec.DirPrefix) ||
      !IsValidFileName(Sec.DirSuffix))
    return false;
  // With sdNone no folder name is built, so checking the three parts is enough.
  if (Sec.DirMode == sdNone) return true;
  // For synchronisation the program's SyncSuffix takes the place of the task's DirSuffix.
  const std::string folder =
      Sec.DirPrefix + (IsSync ? ProgramSecSettings().SyncSuffix : Sec.DirSuffix);
  return IsValidFolderName(folder);
}

}  // namespace sv
