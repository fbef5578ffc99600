// The log files of the main menu: which log belongs to the selected task,
// the suite's own logs in the log folder, and the deletion of old ones.
//
// The log folder is often shared (the settings folder, a folder the user
// chose, or one where other programs keep their "*.log" files too), so the
// deletion takes only what the suite wrote: the fixed logs of its programs
// ("SvErrors.log", "SvFtp.log", the default log ...) with their rotated and
// numbered forms, and files that begin like a run log of the suite. Every
// other "*.log" stays, however old.
#pragma once

#include <string>
#include <vector>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"

namespace sv {

// Names of the fixed logs in the log folder.
inline constexpr const char* kErrorLogFile = "SvErrors.log";
inline constexpr const char* kFtpLogFile = "SvFtp.log";
inline constexpr const char* kSmtpLogFile = "SvSmtp.log";

// The file is one of the suite's logs: a regular file (no link) named
// "*.log" that is either one of the fixed logs of the suite's programs or
// `default_log` (each also with a " yyyy-mm-dd" or "-n" suffix, as rotation
// and a busy log name them), or whose first line is the header of a suite
// run log or its "Continuation of" line.
bool IsSuiteLogFile(const std::string& path, const std::string& default_log = {});

// The suite's logs directly in `log_dir` (no sub-folders), full names,
// sorted by name.
std::vector<std::string> ListSuiteLogs(const std::string& log_dir,
                                       const std::string& default_log = {});

// Deletes the suite's logs directly in `log_dir` last written before the
// cut-off of `sel` (main/date_selection.h; a fixed date counts from the
// start of its day; `now` is the current local time).
// Returns the number deleted; a log that cannot be deleted is left and not
// counted. Other programs' files are never touched.
int DeleteOldLogs(const std::string& log_dir, const TDateSelection& sel, TDateTime now,
                  const std::string& default_log = {});

// The information after a deletion: the folder, then "No files deleted",
// "1 file deleted" or "%u files deleted".
std::string DeletedLogsText(const std::string& log_dir, int count);

// The log of the selected task: on the Tools page (`tools_page`) the log of
// the current tool task of sub-page `tool_index` (1 verify, 2 clean-up,
// else restore), elsewhere the log of the current backup task. A task file
// that exists but cannot be read raises EInOutError (foundation/log_names.h).
std::string SelectedTaskLogName(bool tools_page, int tool_index, const std::string& backup_task,
                                const std::string& restore_task, const std::string& verify_task,
                                const std::string& cleanup_task);

// The code page the FTP log is shown in, from the FTP encoding of the last
// connection: 1 gives 850, 2 gives 65001 (UTF-8), anything else 20127.
int FtpLogCodePage(int last_ftp_encoding);

}  // namespace sv
