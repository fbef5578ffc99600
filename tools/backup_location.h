// Where the backup of a backup task (.buj) lies, in which form, and where
// its files belong: the inverse of the run's destination layout
// (backup/run/dest_folders.cpp, zip_backup.cpp), so that verify, restore
// and clean-up find exactly what the run wrote.
//
// By destination mode (D destination, S first source folder, Z zip name):
//   0  separate files in drive folders     B = D                 T = "" (drive folders)
//   1  separate files, full path           B = D/<S>/            T = S
//   2  separate files in D                 B = D                 T = S
//   3  separate files in D/<last of S>     B = D                 T = parent of S
//   4  one archive Z                       B = D/Z.zip           T = "/" (entries keep
//                                                                    their absolute path)
//   5  one archive per source folder       B = D/<last of S><Z from its first
//                                              "-">.zip          T = parent of S
//   6  archives per folder, drive folders  B = D/<drive folder>/<S rel. mount>/Z.zip
//                                                                T = "" (drive folders)
//   7  archives per folder, full path      B = D/<S>/Z.zip       T = S
// T empty means "compare with / restore to the source folders", found again
// through the drive folders of the backup.
#pragma once

#include <string>

#include "foundation/bu_consts.h"
#include "net/ftp_params.h"

namespace sv {

// Who asks: the verify uses the zip name as a mask where it holds a
// placeholder; restore and clean-up cut the location before it.
enum TLocationUse { luRestore, luVerify };

struct TBackupLocation {
  // What the task file says.
  bool TaskFound = false;
  bool FtpBackup = false;
  std::string Destination;  // D
  std::string Source;       // S: the first source folder
  std::string Volume;       // its volume name
  int BackupCount = 1;
  bool Compress = false;
  bool CompressAsZip = false;
  int DestMode = 0;
  std::string DriveId;      // with '?'
  std::string ZipName;      // Z as the task stores it
  TFtpParams FtpPar;
  TSecSettings BakSec, SyncSec;  // both selections set
  std::string UserName, UserPwd;

  // What follows from it.
  std::string Location;     // B: a folder, or a zip file path
  std::string Target;       // T: reference or restore folder; "" = source folders
  std::string ZipBase;      // root folder of a per-folder zip backup (modes 6, 7)
  int UncompressKind = 0;   // 0 none, 1 gz/gze, 2 one-entry zip files
  int RestoreMode = 0;      // 0 separate files, 1 zip archives per folder, 2 one archive
};

// Reads the task file and derives the location. A missing file gives the
// defaults: no account, T = the Documents folder, the program's drive
// identifier, mode 0, one-entry zip unpacking, not FTP.
TBackupLocation ReadBackupLocation(const std::string& task_file, TLocationUse use);
// The derived fields from the read ones (for tests and callers that hold
// the values).
void ComputeBackupLocation(TBackupLocation& loc, TLocationUse use);

// The verify's form of a zip name: the text before its first "%" followed
// by "*"; a name without "%" unchanged.
std::string ZipNameToMask(const std::string& zip_name);
// The verify mode (0 separate files, 1 per folder, 2 one archive) of a
// destination mode.
int VerifyModeOfDestMode(int dest_mode);

// The mount root ("/" for the root file system) of the drive whose name in
// drive folders is `name` (GetDriveName of foundation/destinations.h); ""
// when no mounted drive carries it.
std::string DriveRootOfName(const std::string& name);

}  // namespace sv
