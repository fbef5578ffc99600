// TCleanupTask: the description of a clean-up, as the clean-up task file
// (.cuj) stores it and the clean-up dialog edits it: the folder to clean,
// what is deleted (files, whole root folders or only security copies), the
// age, type, name and security-copy rules, synchronisation with the source
// or another folder, the free-space target, where deleted data goes, the
// log, the mail report and the account of a network folder. Also the rules
// of the dialog that hold for every front end.
//
// The file is a UTF-16 INI file (TUnicodeIniFile): [Unicode] with the
// program and version, an empty [Global], [Cleanup] with the task, [Ftp]
// and [Proxy], [Mail], [User]. The date is written as yyyy-mm-dd and read
// in that form first, then in the locale's form, so a task means the same
// under every locale.
#pragma once

#include <cstdint>
#include <string>

#include "net/ftp_params.h"
#include "net/mail_data.h"
#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/text_filter.h"

namespace sv {

// What is deleted.
enum TCleanupSubject { csFiles = 0, csRootDirs = 1, csSecCopies = 2 };
// Synchronisation: off, with the source folders, with a given folder.
enum TCleanupSync { syOff = 0, syOrigin = 1, sySelect = 2 };

// The free-space size of a new task (100 MiB).
inline constexpr int64_t kDefaultSpaceSize = 104857600;
// SecOptions of a new task: 6 months, option off.
inline constexpr int kDefaultSecOptions = 4102;

struct TCleanupTask {
  std::string Directory;       // folder to clean (may be a volume path)
  int AgeMode = 2;             // 0 all, 1-4 older than N days/weeks/months/years,
                               // 5 before the date, 6 since the date
  int TimeCount = 1;           // N (1-999)
  TDateTime Date = 0;          // date of modes 5 and 6 (a whole day)
  int TypesMode = 0;           // 0 all, 1 only the listed types, 2 all except them
  std::string TypeList;        // comma-separated extensions
  int Subject = csFiles;
  bool Unpack = true;          // "Examine compressed single files"
  bool ConsiderEnc = true;     // "Consider enc files"
  bool FreeSpace = false;      // delete only the oldest files up to SpaceSize
  int64_t SpaceSize = kDefaultSpaceSize;  // bytes; not above 0: not a valid size
  std::string DriveIdent;      // drive-folder template with '?'
  int SyncMode = syOff;
  std::string SyncDir;         // folder of sySelect
  bool UseRecycler = false;    // move to the trash instead of deleting
  bool EmptyDirs = true;       // delete folders left empty
  bool EmptyRoot = true;       // ... the cleaned folder itself too
  TSecSettings BakSec, SyncSec;
  int SecOptions = kDefaultSecOptions;  // see PackSecOptions
  bool FilterRegular = false;
  TFilterMode FilterMode = fmOff;
  std::string FilterText = "*";
  int ProtMode = 0;            // log mode bits
  std::string TaskLogName;
  bool FtpBackup = false;
  TFtpParams FtpPar;
  TMailMode MailMode = mmNone;
  TMailData MailData;
  std::string UserAccount, UserPwd;
};

// A new description: today, the program's drive identifier and
// security-copy naming (no selection), default FTP and mail settings.
TCleanupTask DefaultCleanupTask();

// Reads a .cuj over `task` (missing keys take the defaults of a new task).
// A file of the old form (no TimeCount) has its age mode converted; a date
// that cannot be read becomes today; a SpaceSize that is no number is kept
// as not valid (0); a filter text the filter rejects keeps the present
// filter; mail only with a server and recipients. Raises EIniError or
// EReadError when the file cannot be read.
void ReadCleanupTask(const std::string& file_name, TCleanupTask& task);
// The keys of the selection that the task file and the dialog's settings
// section share (age, types, subject, unpacking, trash, empty folders,
// security copies, filter), read from `section` with the task file's
// defaults and corrections.
class TMemIniFile;
void ReadCleanupSelection(const TMemIniFile& ini, const char* section, TCleanupTask& task);
// The eight security-copy keys (BakDirs .. SyncSuffix) in that order.
void WriteCleanupSecKeys(TMemIniFile& ini, const char* section, const TCleanupTask& task);
// Writes the .cuj (the file's other sections are kept); a size that is not
// valid is written as the default size. Raises EWriteError when the file
// cannot be stored.
void WriteCleanupTask(const std::string& file_name, const TCleanupTask& task);

// SecOptions: bits 0-11 the count, bits 12-15 the unit (0 weeks, 1 months,
// 2 years), bit 16 "Delete security copies older than".
int PackSecOptions(int count, int unit, bool on);
int SecOptionCount(int sec_options);
int SecOptionUnit(int sec_options);
bool SecOptionOn(int sec_options);

// ---- Rules of the dialog -----------------------------------------------------------
// What the dialog shows for a subject (and source).
struct TCleanupSubjectView {
  std::string AgeCaption;      // "Age of files" / "Age of root directories"
  std::string FilterCaption;   // "Filter for filenames" / "Filter for directories"
  std::string StartCaption;    // the start button
  std::string SecGroupCaption; // "Preserve security copies" / "Delete security copies"
  bool ShowTypes;              // types group, "Retain empty directories", option pages
  bool ShowSyncPage;           // synchronisation page (files only)
  bool ShowSecOptionPage;      // "Option for deleting security copies"
  bool ShowSecGroup;           // on FTP only for security copies
  bool ShowAgeGroup;           // hidden for security copies aged by name
  bool ShowRecycleAndFreeSpace;  // not on FTP
};
TCleanupSubjectView CleanupSubjectView(const TCleanupTask& task);
// Sets the subject: "Files" clears "Delete security copies older than";
// security copies aged by their names select every age.
void ApplyCleanupSubject(TCleanupTask& task, int subject);
// "Delete security copies older than" switched: on selects every age.
void ApplySecOptionSwitch(TCleanupTask& task, bool on);
// Synchronisation switched on turns the free-space target off.
void ApplyCleanupSync(TCleanupTask& task, int sync_mode);
// "Retain empty directories" checked also retains the empty root folder.
void ApplyRetainEmptyDirs(TCleanupTask& task, bool retain);
// A new clean-up of the backup of a backup task (a .buj): its destination
// cut before the first folder with a placeholder, its drive identifier,
// security-copy naming and account. A missing file gives the Documents
// folder.
TCleanupTask NewCleanupTaskFromBackup(const std::string& backup_task);

}  // namespace sv
