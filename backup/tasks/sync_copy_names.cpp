/*
 * Builds and recognises the names synchronisation gives kept files and folders. ExpandSyncMask
 * fills the placeholders, the Expand functions put "-" or "." in front, and MakeSyncCopyName
 * places the suffix in the name. IsNotSyncCopy turns the same mask into a wildcard pattern with
 * SyncSuffixToMask and tests a name against it. Date formats and the default suffix come from
 * TSuiteGlobals::Current().
 */
#include "backup/tasks/sync_copy_names.h"

#include "backup/tasks/security_copy_names.h"
#include "foundation/bu_consts.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"

namespace sv {

namespace {

// The mask with "%fdate%" filled when a file time is given, then the
// backup's date and time from one reading of the clock.
std::string ExpandSyncMask(std::string_view mask, const FILETIME* file_time) {
  std::string s(mask);
  if (file_time && TextPos(FDatePlaceholder, s) > 0) {
    TDateTime dt = 0;
    // A file time that cannot be converted gives date 0, which is still written in the configured
    // format.
    if (!TryFileTimeToDateTime(*file_time, dt)) dt = 0;
    s = ReplaceText(s, FDatePlaceholder,
                    FormatDateTime(TSuiteGlobals::Current().SecCopyDateFormat, dt));
  }
  // Date and time come from the same reading, so a copy made at midnight cannot get one day's date
  // with the next day's time.
  const TDateTime now = Now();
  s = ReplaceText(s, BDatePlaceholder, FormatDateTime("yyyy-mm-dd", now));
  return ReplaceText(s, BTimePlaceholder, FormatDateTime("hh-nn-ss", now));
}

}  // namespace

std::string ExpandSyncDirSuffix(std::string_view Mask, FILETIME FileTime) {
  if (Mask.empty()) return {};
  return "-" + ExpandSyncMask(Mask, &FileTime);
}

std::string ExpandSyncDirDateSuffix(std::string_view Mask) {
  if (Mask.empty()) return {};
  return "-" + ExpandSyncMask(Mask, nullptr);
}

std::string ExpandSyncFileSuffix(std::string_view Mask, FILETIME FileTime) {
  if (Mask.empty()) return {};
  return "." + ExpandSyncMask(Mask, &FileTime);
}

std::string SyncSuffixToMask(std::string_view Mask) {
  if (Mask.empty()) return TSuiteGlobals::Current().ProgramSettings.SecCopySettings.SyncSuffix;
  std::string s = ReplaceText(Mask, FDatePlaceholder, TSuiteGlobals::Current().SecCopyDateMask);
  s = ReplaceText(s, BDatePlaceholder, BDateMask);
  return ReplaceText(s, BTimePlaceholder, BTimeMask);
}

std::string MakeSyncCopyName(std::string_view FileName, std::string_view Mask,
                             FILETIME FileTime) {
  // The '+' is dropped before expanding: "+sync" on "a.txt" gives "a.txt.sync".
  if (!Mask.empty() && Mask.front() == '+')
    return std::string(FileName) + ExpandSyncFileSuffix(Mask.substr(1), FileTime);
  const std::string suffix = ExpandSyncFileSuffix(Mask, FileTime);
  if (suffix.empty()) return std::string(FileName);
  // AddNameSuffix puts the "."-led suffix before the extension, as in "report.sync.docx".
  return AddNameSuffix(FileName, suffix);
}

bool IsNotSyncCopy(std::string_view FileName, std::string_view Mask, bool IsZip, bool IsGz,
                   bool IsEnc) {
  const std::string name = ExtractFileName(FileName);
  if (!Mask.empty() && Mask.front() == '+') {
    std::string pattern = "*." + SyncSuffixToMask(Mask.substr(1));
    // Only the first flag that is set adds its ending: IsZip wins over IsGz, and IsGz over IsEnc.
    if (IsZip) pattern += ".zip";
    else if (IsGz) pattern += ".gz*";
    else if (IsEnc) pattern += ".enc";
    return !MatchesFileMask(pattern, name);
  }
  const std::string p = "." + SyncSuffixToMask(Mask);
  const std::string ext = GetExt(name);
  // Example with mask "sync": "report.sync" matches through its extension, "report.sync.docx"
  // through "*.sync.*", and "report.docx" matches neither, so it is not a copy.
  const bool is_copy = (!ext.empty() && MatchesFileMask(p, "." + ext)) ||
                       MatchesFileMask("*" + p + ".*", name);
  return !is_copy;
}

}  // namespace sv
