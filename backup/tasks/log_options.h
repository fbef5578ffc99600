// The log settings of one kind of run as the log dialog and the log pages
// of the task editor show them: which options go with a level, how the
// mode bits come back from the controls, and how a typed log-file name is
// stored. Qt-free.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/bu_consts.h"

namespace sv {

// The run whose log is set, in this order.
enum TLogKind { lkBackup, lkFtpBackup, lkVerify, lkRestore, lkCleanup };

// The options of a level as the controls show them.
struct TLogLevelView {
  int Level = 0;
  bool OptionsVisible = false;  // the options group
  bool WarningVisible = false;
  bool WarningChecked = false;
  bool WarningIsSkipped = false;  // caption "Show skipped files in log"
  bool PrintChecked = false;
  bool SummaryVisible = false;
  bool SummaryChecked = false;
};

// The controls of a log mode. With `checks_from_mode` false (the level was
// just clicked) every box starts unchecked.
TLogLevelView LogLevelView(int32_t mode, TLogKind kind, bool checks_from_mode = true);
// The mode the controls stand for: the level plus the bits of the checked
// boxes, nothing else.
int32_t LogModeFromControls(int level, bool warning, bool print, bool summary);

// "Settings for Backup log" ... by kind.
std::string LogDialogCaption(TLogKind kind);
// Prefix of a default log name: "" for backup logs, "V-", "R-", "C-".
std::string LogNamePrefix(TLogKind kind);
// The name "Set to name of task" puts in: prefix + "%taskname%.log".
std::string TaskLogNameTemplate(TLogKind kind);

// A typed log-file name as the task stores it: trimmed, ".log" added unless
// it ends in it, and made relative when it lies in or below the log folder.
// A name without a folder, or one beginning with a placeholder such as
// "%dest%", stays as it is. '' for an empty name.
std::string StoredLogName(const std::string& typed, const std::string& log_dir);
// Whether the folder line of a name shows the log folder: not for a name
// beginning with "%dest%" (any case) or an absolute one.
bool LogNameInLogDir(const std::string& name);

}  // namespace sv
