// TRestoreTask: the description of a restore, as the restore task file
// (.rsj) stores it and the restore dialog edits it: where the backup lies
// and how it was written, where its files go, which files take part, how
// existing files are treated, what is restored besides the data, the log,
// the mail report and a fixed password. Also the rules that hold for every
// front end: defaults, the corrections applied when a task is read, and
// which options a restore mode and the source's file system allow.
//
// The file is a UTF-16 INI file (TUnicodeIniFile): [Unicode] with the
// program and version, an empty [Global], [Restore] with the task, [Ftp]
// and [Proxy], [Mail], [User]. The date is written as yyyy-mm-dd and read
// in that form first, then in the locale's form.
//
// The security-copy keys keep the file's inverse form: BakDirs=1 means the
// backup's security-copy folders are NOT restored (ssDirs is not in
// BakSec.Selection), and so on for BakFiles, SyncDirs and SyncFiles.
#pragma once

#include <string>

#include "net/ftp_params.h"
#include "net/mail_data.h"
#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/text_filter.h"

namespace sv {

// "Overwrite": all existing files, existing files when older, none.
enum TRestoreOverwrite { roAll = 0, roOlder = 1, roNone = 2 };

struct TRestoreTask {
  std::string Source;          // backup folder; in modes 1 and 2 a zip file
  std::string DestDir;         // "Selected directory"
  bool Origin = false;         // restore to the source folders
  int Overwrite = roNone;
  int AgeMode = 0;             // as the verify task's (0..11)
  int TimeCount = 0;
  TDateTime Date = 0;
  int RestMode = 0;            // 0 separate files, 1 zip archives per folder, 2 one archive
  int ProtMode = 0;            // log mode bits
  std::string TaskLogName;
  bool CreationTime = true;
  bool CopyPermissions = false;  // mode, owner (as root), ACLs
  bool AllowJunctions = false;   // re-create links from ".svlink" files
  bool CopySummary = false;
  bool CopyAltStreams = false;   // user xattrs
  bool EmptyDirs = false;
  bool ArchBit = false;          // reset the archive attribute
  bool SyncMode = false;         // delete target files that are not in the backup
  int UnCompress = 1;            // bit 0 gz/gze, bit 1 one-entry zip files
  bool NoDecrypt = false;
  std::string DefPwd;
  bool SecurityCopies = false;   // take security copies into account
  TSecSettings BakSec, SyncSec;  // Selection: the kinds that ARE restored
  bool FilterRegular = false;
  TFilterMode FilterMode = fmOff;
  std::string FilterText = "*";
  std::string DriveIdent;
  int DeltaTime = 2;             // seconds of tolerance for roOlder (>= 1)
  bool DstIgnore = false;
  bool RsFtp = false;
  TFtpParams FtpPar;
  TMailMode MailMode = mmNone;
  TMailData MailData;
  std::string UserAccount, UserPwd;
  // Read from an old task, never written and never acted on: emptying a
  // target folder before a restore would destroy what the restore was
  // meant to save.
  bool ClearDest = false;

  bool UnpackGz() const { return (UnCompress & 1) != 0; }
  bool UnpackZip() const { return (UnCompress & 2) != 0; }
};

// A new description: today, the program's drive identifier and
// security-copy naming with empty selections (security copies are not
// restored), default FTP and mail settings.
TRestoreTask DefaultRestoreTask();

// Reads a .rsj over `task` (missing keys take the defaults of the task
// file's table). Corrections: an empty Source takes SourceDir, DestDir is
// read only with a source, a location that is no ".zip" file gives mode 0,
// a tolerance below 1 reads as 2, mail only with a server and recipients,
// the account's password only with an account. Raises EIniError or
// EReadError when the file cannot be read.
void ReadRestoreTask(const std::string& file_name, TRestoreTask& task);
// Writes the .rsj (Password only with a fixed password; ClearDest never).
// Raises EWriteError when it cannot be stored.
void WriteRestoreTask(const std::string& file_name, const TRestoreTask& task);

// The security-copy keys of a task file in their inverse form.
struct TSecCopyKeys {
  bool BakDirs, BakFiles, SyncDirs, SyncFiles;
};
TSecCopyKeys SecCopyKeysOf(const TRestoreTask& task);
void ApplySecCopyKeys(const TSecCopyKeys& keys, TRestoreTask& task);
// The eight security-copy keys of `section` (task file and program
// settings alike); missing prefixes and suffixes take the program's.
class TUnicodeIniFile;
void ReadSecCopyKeys(const TUnicodeIniFile& ini, const char* section, TRestoreTask& task);
void WriteSecCopyKeys(TUnicodeIniFile& ini, const char* section, const TRestoreTask& task);

// What the dialog shows and enables for the task's mode, source and the
// file system of the source (UpdateOptions); an option that is not enabled
// is cleared by ApplyRestoreOptionRules.
struct TRestoreOptionRules {
  bool TargetChoice;      // "Source directory" / "Selected directory" (modes 0, 1)
  bool Uncompress;        // "gz/gze", "zip files" (mode 0)
  bool Synchronize;       // mode 0, local
  bool FtpAllowed;        // mode 0
  bool CreationTime;      // local
  bool Permissions;       // local, a file system that keeps them
  bool AltStreams;        // local, NTFS-like
  bool Summary;           // local, NTFS-like
  bool Junctions;         // mode 0
  bool NoDecrypt;         // local
  bool SecurityCopies;    // local
};
TRestoreOptionRules RestoreOptionRules(const TRestoreTask& task, TFileSystem source_fs);
void ApplyRestoreOptionRules(TRestoreTask& task, TFileSystem source_fs);
// Sets the restore mode: modes 1 and 2 restore to the selected folder,
// mode 0 cuts a location with an extension back to its folder.
void ApplyRestoreMode(TRestoreTask& task, int mode);
// The uncompress preset of a backup location (0 none, 1 gz/gze, 2 zip).
void SetUncompressOptions(TRestoreTask& task, int kind);

}  // namespace sv
