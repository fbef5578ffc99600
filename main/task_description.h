// What the main window shows beside its task lists about the current task,
// read from the task file each time (nothing is cached): for a backup task
// its note, the images of what it does, destination, method, backup mode,
// log, last run and own schedules; for the tool tasks where from, where to
// and which files. The window puts these texts into its controls; the state
// of the destination (which may hang on an absent share) is not read here,
// see destination_state.h.
#pragma once

#include <string>
#include <vector>

#include "foundation/auto_task.h"

namespace sv {

class TMemIniFile;

// One line of the own-schedule list of a backup task: its text and the
// schedule's number counted from 1 (0 for the "none" line).
struct TScheduleLine {
  std::string Text;
  int Schedule = 0;
};

// The destination field's kind: a folder, a zip archive in a folder, or
// an FTP address.
enum class TDestFieldKind { Folder = 0, ZipFile = 1, Ftp = 2 };

struct TBackupTaskDescription {
  bool Described = false;  // the file exists and was read
  bool ReadError = false;  // it exists but could not be read
  std::string TaskFile;    // absolute; stays after a read error
  std::string Name;        // file name without folder and extension, or the read error
  std::string Note;        // [Global] Note with '#' turned back into '"' (comma text)
  std::vector<std::string> NoteLines;  // one per comma item
  int ModeImage = -1;      // -1 hidden, 0 encrypt, 1 compress, 2 both
  std::string ModeHint;
  bool UserImage = false, ExecImage = false, MailImage = false, SecImage = false;
  bool FtpBackup = false;
  TDestFieldKind DestKind = TDestFieldKind::Folder;
  std::string Destination;  // the field's text
  std::string DestTextHint; // "Destination: " + text
  std::string SourcesHint;  // "Directories to be backed up:" + CR LF + the folders
  int LogMode = -1;         // [Global] LogFile; -1 when nothing is described
  std::string LogText;      // "Log: " + the log-mode text
  std::string Method;       // "Method: " + the destination-mode text
  std::string BackupMode;   // the backup-mode line
  std::string LogName;      // [Global] LogName as stored
  std::string LastBackup;   // "Last backed up: " + the value, '' when none
  // The destination whose state is to be found (empty for FTP tasks, which
  // need no query: FtpStateText says where they go).
  std::string StateDestination;
  std::vector<TScheduleLine> Schedules;
  bool SchedulesEnabled = false;
};

// Describes the backup task `task_file` (absolute); `auto_tasks` are the
// own schedules of the program. A missing file or '' describes nothing.
TBackupTaskDescription DescribeBackupTask(const std::string& task_file,
                                          const std::vector<TAutoTask>& auto_tasks);
// "Backup destination on FTP server".
std::string FtpStateText();
// The destination-state line of a network share once its space is known.
std::string NetVolumeText(bool success, uint64_t free_bytes, uint64_t total_bytes);

// The own-schedule lines of a task (exactly "No schedule configured for
// this task" with Schedule 0 and `enabled` false when none runs it).
std::vector<TScheduleLine> ScheduleLines(const std::string& task_file,
                                         const std::vector<TAutoTask>& auto_tasks, bool& enabled);

// The compression and encryption image of [Global] Compress and Encrypt.
int ModeImageOf(bool compress, int encrypt, std::string& hint);

enum class TToolKind { Restore, Verify, Cleanup };

struct TToolTaskDescription {
  bool Described = false;
  std::string TaskFile;  // absolute; '' when nothing is described
  std::string Name;      // file name without folder and extension
  std::string From;      // restore and verify: where from; clean-up: the folder
  std::string To;        // restore and verify: where to
  std::string Caption;   // restore and verify: what kind of backup
  std::string Info;      // the selection, line by line (CR LF)
  std::string LogHint;   // "Show log file:" + CR LF + the log file
};

// Describes a restore, verify or clean-up task file (absolute).
TToolTaskDescription DescribeToolTask(TToolKind kind, const std::string& task_file);

// The date-selection text of a restore or verify task ("All files" + " " +
// the age text) and of a clean-up task (the age text alone, maybe empty).
// `date` is the task's Date (TDateTime; <= 0 when it was not readable).
std::string RestoreDateText(TToolKind kind, int mode, int count, double date);
std::string CleanupDateText(int mode, int count, double date);
// "matching to \"%s\"" ... with " (RE)"; '' for filter mode below 1.
std::string ToolFilterText(int filter_mode, const std::string& filter, bool regular);

// The whole description as text, one element a line ("name: value"), for
// tests and logs.
std::string DescriptionText(const TBackupTaskDescription& d);
std::string DescriptionText(const TToolTaskDescription& d);

}  // namespace sv
