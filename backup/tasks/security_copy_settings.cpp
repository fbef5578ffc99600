/*
 * Turns what the two security-copy dialogs hold into stored settings. The Correct functions lower
 * a folder mode that the destination cannot use. BakSuffixEditText and BakFileSuffixFromEdit
 * convert between the stored file suffix and the edit text. The FromEdit functions fill an empty
 * prefix or suffix from the program-wide settings in TSuiteGlobals::Current(). The functions share
 * no state.
 */
#include "backup/tasks/security_copy_settings.h"

#include "backup/tasks/security_copy_names.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"

namespace sv {

namespace {
const TSvSecCopySettings& ProgramSecSettings() {
  return TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
}

// Strips every trailing a first, then every trailing b, one pass each: with '#' and '-', "bak-#"
// gives "bak", but "bak#-#" gives "bak#".
std::string TrimRightChars(std::string s, char a, char b) {
  while (!s.empty() && s.back() == a) s.pop_back();
  while (!s.empty() && s.back() == b) s.pop_back();
  return s;
}
}  // namespace

void CorrectBakSecSettings(TSecSettings& BakSec, TBakOptions Options, bool SepDrives) {
  // Relies on enum order: every DirMode ranked above sdSubDir falls back to sdSubDir for FTP.
  if (Options == boFTP && BakSec.DirMode > sdSubDir) BakSec.DirMode = sdSubDir;
  if (!SepDrives && BakSec.DirMode == sdRootDrive) BakSec.DirMode = sdRootDir;
}

void CorrectSyncSecSettings(TSecSettings& SyncSec, bool IsFtp, bool SepDrives) {
  if (IsFtp && SyncSec.DirMode == sdSepDir) SyncSec.DirMode = sdSubDir;
  if (!SepDrives && SyncSec.DirMode == sdRootDrive) SyncSec.DirMode = sdRootDir;
}

std::string BakSuffixEditText(const TSecSettings& BakSec) {
  if (BakSec.MaxHist < 2) return BakSec.FileSuffix;
  return TrimRightChars(BakSec.FileSuffix, '#', '-');
}

std::string BakFileSuffixFromEdit(std::string_view EditText, int32_t MaxHist) {
  if (MaxHist < 2) return std::string(EditText);
  // Example with MaxHist 5: ".old-#" loses its '.', then '#', then '-', giving "old" and so
  // "old-#"; a text of "#" alone trims to "" and gives "#".
  std::string s = TrimRightChars(TrimLeftChar(EditText, '.'), '#', '-');
  return s.empty() ? "#" : s + "-#";
}

bool IsValidBakSuffixEdit(std::string_view EditText, bool LeaveInPlace) {
  // An empty suffix would give the copy the file's own name (BakCopyName), so it passes only when
  // copies go to another folder.
  if (EditText.empty()) return !LeaveInPlace;
  return IsValidFileName(EditText) && EditText.find('#') == std::string_view::npos;
}

bool SuffixHasPlaceholder(std::string_view EditText) {
  // A position above 0 means the placeholder was found.
  return TextPos(FDatePlaceholder, EditText) > 0 || TextPos(BDatePlaceholder, EditText) > 0 ||
         TextPos(BTimePlaceholder, EditText) > 0;
}

std::string BakDirPrefixFromEdit(std::string_view EditText, TSecDirMode DirMode,
                                 std::string_view Current) {
  // With any folder mode the edit text is stored as typed, even empty; only sdNone ignores the
  // edit and keeps Current, or the program's BakPrefix when Current is empty.
  if (DirMode != sdNone) return std::string(EditText);
  if (Current.empty()) return ProgramSecSettings().BakPrefix;
  return std::string(Current);
}

std::string SyncFileSuffixFromEdit(std::string_view EditText, TSecDirMode DirMode) {
  std::string s = TrimLeftChar(EditText, '.');
  if (DirMode == sdNone && s.empty()) return ProgramSecSettings().SyncSuffix;
  return s;
}

std::string SyncDirPrefixFromEdit(std::string_view EditText) {
  if (EditText.empty()) return ProgramSecSettings().SyncPrefix;
  return std::string(EditText);
}

}  // namespace sv
