/*
 * Maps a log mode value to what the log controls show, and the controls back to a mode. The level
 * sits in the lmLevelMask bits and the options are separate flag bits. The file also gives dialog
 * captions and default name prefixes by kind, and the form in which a typed log name is stored.
 */
#include "backup/tasks/log_options.h"

#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"

namespace sv {

TLogLevelView LogLevelView(int32_t mode, TLogKind kind, bool checks_from_mode) {
  TLogLevelView v;
  v.Level = mode & lmLevelMask;
  v.OptionsVisible = v.Level > 0;
  v.PrintChecked = checks_from_mode && (mode & lmPrint) != 0;
  // For example, level 1 shows the warning box with its plain caption. Level 2 shows it only for a
  // local backup, with the skipped-files caption. Level 3 and cleanup logs never show it. The
  // summary box appears from level 2 up.
  if (v.Level == 3 || kind == lkCleanup) {
    v.WarningVisible = false;
  } else {
    v.WarningIsSkipped = v.Level != 1;
    // Only a backup of local or network folders lists skipped files.
    v.WarningVisible = v.Level == 1 || kind == lkBackup;
    v.WarningChecked = v.WarningVisible && checks_from_mode && (mode & lmWarnings) != 0;
  }
  v.SummaryVisible = v.Level >= 2;
  v.SummaryChecked = v.SummaryVisible && checks_from_mode && (mode & lmErrorSummary) != 0;
  return v;
}

int32_t LogModeFromControls(int level, bool warning, bool print, bool summary) {
  int32_t mode = level & lmLevelMask;
  if (print) mode |= lmPrint;
  if (warning) mode |= lmWarnings;
  if (summary) mode |= lmErrorSummary;
  return mode;
}

std::string LogDialogCaption(TLogKind kind) {
  switch (kind) {
    case lkVerify: return _("Settings for Verify log");
    case lkRestore: return _("Settings for Restore log");
    case lkCleanup: return _("Settings for Cleanup log");
    default: return _("Settings for Backup log");
  }
}

std::string LogNamePrefix(TLogKind kind) {
  switch (kind) {
    case lkVerify: return "V-";
    case lkRestore: return "R-";
    case lkCleanup: return "C-";
    default: return "";
  }
}

std::string TaskLogNameTemplate(TLogKind kind) { return LogNamePrefix(kind) + "%taskname%.log"; }

std::string StoredLogName(const std::string& typed, const std::string& log_dir) {
  std::string name = Trim(typed);
  if (name.empty()) return name;
  if (!EndsText(".log", name)) name = AddExt(name, "log", 2);
  // Only an absolute name whose folder lies in or below log_dir is shortened. It is stored as its
  // path relative to log_dir plus the file name.
  if (IsAbsolutePath(name) && !log_dir.empty()) {
    const std::string dir = ExtractFilePath(name);
    if (IsPathInDir(log_dir, dir))
      name = CombinePath(GetRelativePath(log_dir, dir), ExtractFileName(name));
  }
  return name;
}

bool LogNameInLogDir(const std::string& name) {
  return !StartsText("%dest%", name) && !IsAbsolutePath(name);
}

}  // namespace sv
