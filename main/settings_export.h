// Export and import of the program settings and the task files: one zip
// archive ("SvSave.zip") holding the settings file as its first entry and
// every task file of the task folder as "Tasks/" + its name. The import also
// reads archives whose task entries are named "Tasks\" + name.
//
// The archive may come from anywhere (a stick, a mail), so the import trusts
// none of its names: the settings entry goes only over the settings file in
// use, task entries only into the task folder under their bare file name,
// and only with a task extension. Entries with ".." or NUL in their names,
// absolute names, folder entries and symbolic links are skipped, and a link
// in the task folder is replaced, never followed. Nothing is written
// anywhere else.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sv {

inline constexpr const char* kExportArchiveName = "SvSave.zip";
// The task files an export takes and an import accepts.
inline constexpr const char* kTaskFileMasks = "*.buj;*.rsj;*.vfj;*.cuj;*.dbj";

// The outcome of an export.
struct TExportResult {
  std::string ArchiveName;
  int TaskCount = 0;                // task files in the archive
  std::vector<std::string> Errors;  // one text per task file that failed
  std::string ErrorText;            // the error that ended the writing; '' when none
};

// Writes the settings file and the task files of `task_dir` (not its
// sub-folders) into `archive`. The archive is written under a temporary
// name beside it and takes its name only when complete, so a failed export
// leaves an archive that was there before untouched and no partial one.
// Zip errors are caught: a task file that fails is listed in Errors and
// skipped; a failure of the archive itself ends the writing with ErrorText
// (the system text of the error, else its message).
TExportResult ExportSettings(const std::string& archive, const std::string& settings_file,
                             const std::string& task_dir);

// How the window reports a result: the kinds of message and their texts.
struct TReportMessage {
  enum TKind { kInfo, kError, kStringList } Kind = kInfo;
  std::string Text;                // information, error or status line
  std::vector<std::string> Items;  // kStringList: the error texts
};

// The messages after an export (in order): the list of failed tasks with
// the status line, or the success information, or "No tasks found in
// \"%s\"!"; then "Error writing to zip archive: %s" when the writing failed.
std::vector<TReportMessage> ExportReport(const TExportResult& result, const std::string& task_dir);

// The outcome of an import.
struct TImportResult {
  bool SettingsImported = false;   // the first entry went over the settings file
  bool SettingsNotFound = false;   // asked for, but the first entry is no ".ini"
  int TaskCount = 0;               // task files written into the task folder
  std::string TaskDir;             // where they went
  std::vector<std::string> Skipped;  // entries refused, with the reason
  std::string ErrorText;           // the zip error that ended the reading
};

// Reads `archive`. With `with_settings` the first entry must be an ".ini"
// file: it replaces `settings_file`, then `reload` is called, which reads
// the settings again and returns the task folder they name (the default
// task folder when they name none); that folder is created. Without it the
// first entry is skipped, whatever it is. Every later entry whose name
// begins with "Tasks" goes into the task folder under its file name
// (replacing a file of that name).
TImportResult ImportSettings(const std::string& archive, bool with_settings,
                             const std::string& settings_file, const std::string& task_dir,
                             const std::function<std::string()>& reload);

// The messages after an import: "Program preferences not found - Import
// canceled!" when that was the case, "Error reading from zip archive: %s"
// when reading failed, then "%u tasks successfully imported from \"%s\" to
// \"%s\"" or "No tasks imported from \"%s\"!".
std::vector<TReportMessage> ImportReport(const TImportResult& result, const std::string& archive);

}  // namespace sv
