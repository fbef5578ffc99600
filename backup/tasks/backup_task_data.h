// The settings of one backup task, as the task file stores them and the
// backup run reads them: everything of a task except its source folders.
// TBackupForm (backup_form.h) holds one of these with the source folders;
// the task file reader fills it, the writer stores it, the editor's pages
// show and change it.
//
// Names follow the task editor's fields; the check state of the editor's
// option boxes is kept here as plain flags (the view mirrors them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/external_prog.h"
#include "net/mail_data.h"
#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/string_utils.h"
#include "net/ftp_params.h"

namespace sv {

// Key length choice of the encryption: the task file's Encrypt value when
// encryption is on.
enum TKeyLength { klAutomatic = 1, kl128 = 2, kl256 = 3 };

// Log-mode bit of the task's "Show list of errors during backup".
constexpr int32_t lmShowErrors = 0x400;
// Log-mode bit "delete previous log entries" (only with a log name).
constexpr int32_t lmDeleteLog = 0x100;

// Zip name of a task whose user never typed one.
inline constexpr const char* kDefaultZipName = "SV-Zip-%date%";
// What the zip-name field shows for one archive per source folder.
inline constexpr const char* kRootDirZipText = "<root directory>";

struct TBackupTaskData {
  // Destination.
  bool BuFtp = false;        // FTP server instead of a local or network folder
  std::string Destination;   // the destination text as entered
  TFtpParams FtpPar;
  std::string DriveId;       // drive-folder template of methods 0 and 6
  int32_t DestMode = 0;      // destination method 0-7
  std::string ZipName;       // the zip-name field (mode 5: "<root directory>" + part)
  std::string UserZipName = kDefaultZipName;  // the name the user typed (ZipDefault)
  int64_t MaxZipSize = 0;    // bytes per zip volume, 0 = not split

  // Description and protection.
  std::string TaskNote;      // the description's lines as comma text
  std::string TaskPwd;       // protects the file against being overwritten

  // Copying.
  int32_t MaxRate = 0;       // kByte/s, 0 = unlimited
  bool FullSpeed = true;
  int32_t TaskPriority = 3;  // 1 lowest .. 5 highest
  int32_t TaskBufferSize = 0x400000;
  int32_t CopyTimeout = 60;  // seconds
  int32_t TimeOutMax = 5;
  bool Verify = false;
  bool ResetArchiveDest = false;  // "Reset archive bit at destination" (NoArchive)
  bool UseVss = false;
  bool NoWriteCache = false;
  bool CopySummary = false;
  bool CopyAltStreams = false;
  bool CopyPermissions = false;
  bool CreationTime = true;
  bool CopyNoAttributes = false;
  bool EmptyDirs = false;
  TTextChange FnMode = tcNone;
  TCharRepl ReplMode = cpNot;
  char32_t ReplChar = U'~';

  // Deleting the sources.
  bool DeleteSource = false;     // "Delete source files after backup"
  int32_t DelSourceDelDir = 0;   // bit 0 sub-folders, bit 1 root folders

  // Compression and encryption.
  bool Compress = true;
  bool CompressAsZip = false;
  std::vector<std::string> AktNoComp;  // types not compressed, sorted
  bool Encrypt = false;
  TKeyLength KeyLength = klAutomatic;
  bool EncryptFilenames = false;
  bool FixPassword = false;
  std::string CryptPwd;        // the fixed encryption password
  int32_t LastCrypt = 0;       // encryption (0/1) at the last run
  bool EncChg = false;         // encryption switched since the last run

  // Log.
  int32_t TaskProtMode = 1;    // log mode bits (without lmShowErrors)
  bool ShowErrors = false;     // "Show list of errors during backup"
  std::string TaskLogName;

  // Comparison.
  int32_t DeltaTime = 2;       // seconds of tolerance
  int32_t DstIgnore = 2;       // bit 0 ignore one hour, bit 1 decide automatically
  int32_t CompareMode = 0;

  // Junctions and other options.
  bool IgnoreJunctions = true;
  bool UseJunctions = false;
  bool FollowJunctions = false;
  bool ScanDirs = false;
  bool WriteTsFile = false;
  bool SkipDir = false;
  bool DisplayOff = false;
  bool NoVolCheck = false;

  // Account for network paths.
  std::string UserAccount;
  std::string UserPwd;

  // Mail report.
  TMailMode MailMode = mmNone;
  TMailData MailData;

  // Backup mode, synchronisation and security copies.
  bool ClearDest = false;   // Full, Differential, Incremental
  bool ArchBit = false;     // "Reset" archive bit of the sources
  bool UseArch = false;     // "Use" archive bit
  bool OnlyArch = false;    // only files with archive bit set
  int32_t SyncMode = 0;     // 0 off, 1 all, 2 selected retain, 3 selected delete
  bool SyncBefore = false;
  bool UseRecycler = false;
  bool KeepBak = false;     // security copies during the backup
  TSecSettings BakSec;
  bool KeepSync = false;    // security copies during synchronisation
  TSecSettings SyncSec;

  // External programs.
  int32_t CmdEnc = 0;       // 1: command lines stored encoded
  TExternalProg BuPreCmd;
  TExternalProg BuPostCmd{std::string(), 1, 0};

  // Counters.
  int32_t BackupCount = 1;
  TDateTime LastBackupTime = 0;  // start of the last run; 0 = none

  // The task's sub-folder filters.
  std::vector<std::string> MaskExprs;
};

}  // namespace sv
