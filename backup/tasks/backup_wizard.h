// The new-task wizard without its window: the record it fills
// (TBackupTask), the checks of its steps and the task the editor makes of
// the record. The window (backup/tasks/forms/task_wizard.*) asks, these
// routines decide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/auto_task.h"
#include "foundation/bu_consts.h"
#include "net/ftp_params.h"

namespace sv {

class TBackupForm;

// Options of the wizard's task (bits of TBackupTask::Options).
enum TBackupOption { boGzComp = 0, boZipComp = 1, boEncrypt = 2, boVerify = 3 };
constexpr uint32_t BackupOptionBit(TBackupOption o) { return 1u << o; }

// What the wizard hands to the editor's new-task command.
struct TBackupTask {
  std::string NewTaskName;   // full path of the task file chosen at the end
  std::string TargetDir;     // destination text (placeholders, volume form allowed)
  bool FtpTarget = false;
  TFtpParams FtpSettings;
  std::string DirList;       // folders to back up, comma text
  int32_t TargetMode = 0;    // destination method 0-7
  std::string ZipName;       // '' for separate files and mode 5
  std::string EncPwd;        // fixed encryption password; '' none
  uint32_t Options = 0;      // BackupOptionBit(...)
  int32_t AutoNr = -1;       // automatic-start slot, -1 none
  TAutoStart AutoMode = asNone;
  double AutoTime = 0;       // fraction of a day
  uint32_t AutoDays = 127;   // bit 0 Monday .. bit 6 Sunday
  bool Resume = false;       // run at the next logon when a start was missed
};

// File processing of separate files.
enum TFileProcessing { fpCopy = 0, fpZip = 1, fpGz = 2 };

// The program's compression preference as new tasks and the wizard take it:
// 0 no compression, 2 gzip, every other value zip (as the settings dialog
// shows it).
TFileProcessing DefaultFileProcessing(int32_t CompMode);

// ---- Step checks -------------------------------------------------------------------

enum TWizardDestCheck {
  wdOk,     // go on
  wdEmpty,  // "Please select a destination directory for your backup!"
  wdRoot,   // ask whether to go on with the root of a drive
};
// Destination step. An FTP destination is empty without a server or a
// user name and "root" with an empty remote folder.
TWizardDestCheck CheckWizardDestination(const std::string& Dest, bool Ftp,
                                        const TFtpParams& FtpPar);

// Folders step: '' when it may go on, else the error to show. The method
// is not chosen yet, so a destination inside a source folder counts for
// every method.
std::string CheckWizardFolders(const std::vector<std::string>& Dirs, const std::string& Dest,
                               bool Ftp);

struct TWizardMethodCheck {
  std::string Error;    // '' = go on
  int32_t Fallback = -1;  // the method to switch to after the error, -1 none
};
// Method step: unique last names for one archive or folder per root
// folder, one drive for the methods that keep no drive folder, no
// destination in a drive root of a source drive, a zip name; then what the
// editor refuses before it saves or runs the task. Every rule is decided
// by the editor's own on the task ApplyWizardTask makes of the choices.
TWizardMethodCheck CheckWizardMethod(const std::vector<std::string>& Dirs,
                                     const std::string& Dest, bool Ftp, int32_t Mode,
                                     const std::string& ZipName);

// Folder list of the record.
std::vector<std::string> WizardDirs(const TBackupTask& Task);
void SetWizardDirs(TBackupTask& Task, const std::vector<std::string>& Dirs);

// Options of the record from the method and the boxes: file processing
// counts only for separate files.
uint32_t WizardOptions(int32_t Mode, TFileProcessing Processing, bool Verify, bool Encrypt);

// The first free automatic-start slot (no task path), -1 when all are used.
int32_t FirstFreeAutoSlot(const std::vector<TAutoTask>& Slots);

// The editor's new task from a finished wizard: defaults, destination,
// method, zip name, compression, verify, encryption with the fixed
// password, the folders. Not stored yet.
void ApplyWizardTask(TBackupForm& Form, const TBackupTask& Task);

}  // namespace sv
