// The zip destination modes of a backup run:
//   4  one archive for the whole task: <base>/<ZipName>
//   5  one archive per source folder: <base>/<folder name><zip-name part>.zip
//   6  one archive per folder level, named ZipName, in the mirrored tree
//      with drive folders
//   7  as 6 without drive folders
// An archive is written under its name with ".tmp" before ".zip" and takes
// the final name only once it is complete (and verified when the task
// verifies): a failed or cancelled run leaves no "*.tmp.zip" behind and the
// previous archive untouched. An archive without file entries never
// replaces a previous archive. With security copies during backup the
// previous single archive becomes a numbered version (RotateZipHistory).
//
// "Delete source files after backup" and the reset of the source's archive
// bit wait until the archive that holds the files is complete, verified and
// in place; when it is not, the source files stay as they were.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backup/run/backup_run.h"
#include "foundation/file_search.h"

namespace sv {

class TZipWrite;
class TStagingFolder;
class TExtensionList;

class TZipBackup {
 public:
  explicit TZipBackup(TBackupRun& Run);
  ~TZipBackup();  // an archive still open is abandoned
  TZipBackup(const TZipBackup&) = delete;
  TZipBackup& operator=(const TZipBackup&) = delete;

  // Backs up one ticked source folder (SourceDir with '/') whose destination
  // folder by the layout is DestDir. Opens the task's archive at the first
  // folder (mode 4) or the folder's own archive (mode 5, completed here).
  void BackupFolder(const std::string& SourceDir, const std::string& DestDir, TExtensionList& List,
                    TRunCounters& C, bool Interactive);
  // After the last source folder: completes the mode 4 archive, or removes
  // it when the run did not end well.
  void Complete(TRunCounters& C);

  // The final name of the archive of a mode 5 source folder.
  std::string FolderArchiveName(const std::string& SourceDir) const;
  // The archive a source folder goes into when the run writes one archive
  // for the task or one per source folder; empty in the other modes.
  std::string ArchiveName(const std::string& SourceDir) const;
  // "<name>.tmp.zip" for "<name>.zip".
  static std::string TempArchiveName(const std::string& FinalName);
  // "<name>.~old.zip": the previous archive while the new one takes its name.
  static std::string AsideArchiveName(const std::string& FinalName);

 private:
  struct TOpenArchive {
    std::unique_ptr<TZipWrite> Zip;
    // For an FTP destination: the private folder the archive is built in
    // before its upload, removed with the archive however the archive ends.
    std::unique_ptr<TStagingFolder> Staging;
    std::string TempName, FinalName;
    int FilesAdded = 0;
    // What is done to the sources once the archive stands.
    struct TStoredSource {
      std::string Path;
      uint32_t Attr;
      FILETIME WriteTime;  // as seen when it was added
      int64_t Size;
    };
    std::vector<TStoredSource> Sources;
  };
  bool Open(TOpenArchive& A, const std::string& FinalName, const std::string& BaseDir,
            TRunCounters& C);
  // Completes, verifies and puts the archive in place. True when stored.
  bool Finish(TOpenArchive& A, bool KeepVersions, bool AddVssDocument, TRunCounters& C);
  // The FTP destination's end of Finish: the archive built in the
  // temporary folder is uploaded part by part and removed locally. An
  // archive without entries goes only where the server holds none (the
  // root folder's archive of modes 6 and 7).
  bool FinishOnFtp(TOpenArchive& A, TRunCounters& C);
  // Whether the server holds Name in Dir; true when it cannot tell.
  bool RemoteArchiveExists(const std::string& Dir, const std::string& Name);
  // After the task's archive failed to reach the server: asks whether to
  // keep it and where (ftp_zip_keep.cpp). True when it was saved there; the
  // caller removes the temporary archive either way.
  bool KeepFailedUpload(const TOpenArchive& A);
  void Abandon(TOpenArchive& A);
  void Uncount(const TOpenArchive& A, TRunCounters& C);
  void AfterStored(TOpenArchive& A, TRunCounters& C);
  // The walk: mode 4/5 into `A`; mode 6/7 with an archive per directory.
  void ZipDirectory(TOpenArchive* A, const std::string& SourceRoot, const std::string& DestRoot,
                    TExtensionList& List, TRunCounters& C, bool ParentIncluded,
                    const std::string& RelDir);
  // Adds one file; false ends the walk (destination full, cancelled).
  bool AddFile(TOpenArchive& A, const std::string& Source, const std::string& RelName,
               const TWin32FindData& Data, bool Compress, TRunCounters& C);
  bool Stopped();

  TBackupRun& run_;
  TOpenArchive task_archive_;  // mode 4
  // How far the entry being written is, for the progress window.
  std::shared_ptr<TStepBytes> bytes_ = std::make_shared<TStepBytes>();
  // The run's turn while an archive waits for its worker: the worker
  // follows the user's pause, the step bar its bytes.
  bool WhileWaiting(TZipWrite& Zip);
  bool zip_paused_ = false;
  bool open_failed_ = false;
  // The run may ask its user (the interaction allows questions).
  bool interactive_ = false;
};

}  // namespace sv
