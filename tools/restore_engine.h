// TRestoreEngine: the run of a restore task over a local or network backup.
// It scans the backup into a TFileTransferList (folders, archives, files,
// links), judged by the name filter, the age selection, the overwrite rule
// and the newest version, and then restores the selected entries through
// every form the backup run writes: plain copies, the gzip variant (.gz,
// .gze), encrypted files (.enc), one-entry zip files and zip archives (one
// for the whole backup, or one per folder), with times, attributes and, on
// request, permissions (mode, ACLs, owner when run as root) and extended
// attributes, and links from ".svlink" files.
//
// Safety rules that hold for every form:
// - every file is written into a temporary file beside its target and
//   renamed over it only when it is complete and checked; a failed or
//   cancelled restore leaves the file it would have replaced as it was;
// - every target path (from a folder walk, a gzip or encrypted header, a
//   zip member, a link description) passes the zip member sanitiser and the
//   containment check (engine/zip_member_path.h) below the target folder of
//   its scan: a name with "..", or a path that leads through a link out of
//   the target folder (also a link restored earlier in the same run), is
//   refused and counted as an error;
// - synchronisation (deleting target files that the backup does not hold)
//   runs only when the task asks for it and never against the root of a
//   file system or mount, and the old key ClearDest never empties a target.
//
// The run executes on the calling thread; each file is restored by a worker
// of the transfer engine that the run waits for while the context
// processes messages. Everything it asks of the user goes through the
// TToolRunContext; the log is the context's TRunLog.
//
// Exit states written to the context: 0 at the start; 2 the target folder
// cannot be created; 3 the backup (or its folder) cannot be found; 4 errors
// or warnings; 5 cancelled by the user.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/text_filter.h"
#include "tools/file_transfer_list.h"
#include "tools/restore_task.h"
#include "tools/tool_run_context.h"
#include "tools/tool_workers.h"
#include "tools/verify_task.h"

namespace sv {

class TEncryption;
class TExtFtp;
class TZipRead;
class TCopyThread;
struct TSearchRec;

class TRestoreEngine {
 public:
  // Task and context are borrowed and must outlive the engine.
  TRestoreEngine(TRestoreTask& task, TToolRunContext& ctx);
  ~TRestoreEngine();
  TRestoreEngine(const TRestoreEngine&) = delete;
  TRestoreEngine& operator=(const TRestoreEngine&) = delete;

  // ---- Starting a run --------------------------------------------------------------
  // Unattended run of the task file tn (StartRestore): reads it, opens its
  // log with PMode as the default log mode, runs it with the interaction
  // mode and the wait time of the final status (seconds; -1 none) and
  // closes the log. A task file that is missing gives exit state 1, one
  // that cannot be read 6, a backup that cannot be found 3.
  TBuResult StartRestore(const std::string& tn, int PMode, int WtDel, int SelAction,
                         TInteraction IaMode);
  // A run of the task as it stands (the dialog's start button): opens the
  // task's log, checks the two fields and runs DoRestoreLocal.
  TBuResult RunTask(TInteraction IaMode, int wait);
  // The run on an open log. error_kind: 1 source missing, 2 target missing.
  TBuResult DoRestoreLocal(TInteraction IaMode, int WtDel, int& error_kind);

  // ---- Front-end actions (from the progress window) -------------------------------
  void Pause(bool pause);
  void Cancel();

  // ---- Inputs -------------------------------------------------------------------------
  std::string RJobName;        // the task file, "" for an unsaved description
  std::string Caption;         // title of prompts
  int BufferSize = 0;          // program setting BufferSize (set by the constructor)
  int RsAction = 0;            // end action preselected in the progress window

  // ---- Results ------------------------------------------------------------------------
  int Skipped = 0, Found = 0, Selected = 0;   // of the scan
  int Restored = 0, Warnings = 0, Errors = 0, Deleted = 0;
  std::string StatusText;      // S of the summary line
  std::string FailureText;     // message of a run that could not start
  // The scanned entries (the confirmation list shows them; the restore
  // walks them).
  TFileTransferList List;
  // The targets of the scan ("" when none was found) and whether the scan
  // failed (an archive not found).
  std::vector<std::string> Targets;
  bool ScanFailed = false;

  // ---- Parts of the run (public for the dialog and for tests) -------------------
  // Filters, age selection and security-copy exclusions of the task.
  void PrepareSelection();
  // Determines the targets and scans the backup into List (Part of
  // DoRestoreLocal); false when stopped.
  bool ScanBackup(const std::string& source_folder, const std::string& archive);
  // Restores the selected entries of List.
  void RestoreFiles();
  // Creates the link of a ".svlink" description at link_path (below the
  // target folder `root`). True when the link was created.
  bool RestoreLinkFile(const std::string& description, const std::string& link_path,
                       const std::string& root);
  // The text of a link description on the server (at most 64 KiB); false
  // when it cannot be read.
  bool ReadFtpLinkFile(const std::string& remote, std::string& text);
  // The overwrite rule for a candidate with Unix time t and target path.
  bool TakeByOverwriteRule(int64_t t, const std::string& target);
  // Removes empty folders below root\rel (and root itself when it ends up
  // empty). True when the folder was removed or did not exist.
  bool DeleteEmptyDirs(const std::string& root, const std::string& rel);
  // The file masks excluding security copies, and the two folder masks.
  std::string FileExclusionMasks() const;
  const std::string& BakDirMask() const { return bak_dir_mask_; }
  const std::string& SyncDirMask() const { return sync_dir_mask_; }

 private:
  // What a stored file of the backup is.
  struct TStoredFile {
    TFileType type = ftFile;
    std::string name;       // restored file name
    int64_t time = 0;       // Unix seconds
    int32_t attr = 0;
    int64_t size = 0;       // stored size
    int64_t usize = 0;      // content size
    bool compressed = false;
    bool zip = false;
    bool encrypted = false;
  };
  // Scans.
  void AddRoot(const std::string& text_source, const std::string& source,
               const std::string& target);
  void ScanSeparatedFiles(const std::string& R, const std::string& T, const std::string& Q);
  bool ProbeStoredFile(const std::string& path, const std::string& name, const TSearchRec& rec,
                       TStoredFile& f);
  void AddCandidate(const TStoredFile& f, const std::string& source, const std::string& target,
                    bool age_ok);
  void ScanZipArchive(const std::string& folder, const std::string& archive,
                      const std::string& T);
  void ScanZipArchivesPerDir(const std::string& R, const std::string& Z, const std::string& T,
                             const std::string& Q);
  void SelectNewestVersions();
  int CheckZipPassword(const std::string& folder, const std::string& archive);
  std::unique_ptr<TZipRead> OpenArchive(const std::string& archive, std::string& error);
  std::string MapSecCopyDir(const std::string& rel) const;
  // Synchronisation.
  void Synchronize(const std::string& backup_root, const std::string& target,
                   TInteraction IaMode);
  void ScanSyncTarget(const std::string& R, const std::string& T, const std::string& Q);
  // Over FTP (separate files only).
  TBuResult RunFtpTask(TInteraction IaMode, int wait);
  TBuResult DoRestoreFtp(TInteraction IaMode, int WtDel);
  // Scans the remote folder root + Q into the target T + Q.
  void ScanFtpDir(const std::string& root, const std::string& T, const std::string& Q);
  // Downloads one entry (its source is the full remote path) into dest.
  int DownloadFtpFile(TFileTransferInfo& e, const std::string& dest, TEncryption* decryptor,
                      bool compressed, std::string& sys_msg);
  // The steps between the scan and the restore that a local and an FTP
  // run share (restore_decision.cpp).
  std::string OverwriteText() const;
  // The targets for the lines: "to source directory (<targets>)" or "to: <folder>".
  std::string TargetText(size_t shorten_to) const;
  // Whether to restore: the confirmation list when interactive (`req`
  // names the list's mode, base and target), else whether files were
  // selected; StatusText says why not. `go_without_files`: a run that
  // synchronises goes on without files.
  bool DecideToRestore(bool interactive, TConfirmRequest req, bool go_without_files);
  // After the header lines: a run that does not restore ends (its result in
  // `result`); otherwise the target folder is made and the progress window
  // shown. False when the run ended here.
  bool StartRestoring(bool go, bool interactive, const std::string& title, int wait, TBuResult& result);
  // Restoring.
  int RestoreOneFile(TFileTransferInfo& e, const std::string& root, TZipRead* zip);
  void FinishFolders();
  int EnsurePassword(const std::string& shown, bool invalid, bool allow_skip);
  int WaitForCopyThread(TCopyThread& thread, std::string& sys_msg);
  void ShowCopyProgress(int64_t value);
  // The state of the file just handled (named), counts and total progress.
  void UpdateProgress(const std::string& state_text, const std::string& name);
  bool Stopped() const;
  TBuResult FinishRun(int wait, bool synced);
  void ReportStartFailure(const std::string& message, TInteraction IaMode);
  bool PassesNameFilter(const std::string& name);

  TRestoreTask& task_;
  TToolRunContext& ctx_;
  TTextFilter ffilter_{true, true};  // security copies (exclude)
  TTextFilter rfilter_{true, true};  // the user's name filter
  std::string bak_dir_mask_, sync_dir_mask_;
  TAgeSelection age_;
  bool links_take_part_ = false;
  std::string crypt_pwd_;
  int key_mode_ = 0;
  std::unique_ptr<TEncryption> decryption_;
  TToolWorkers workers_{ctx_};
  std::set<std::string> created_dirs_;  // folders this run created  // running worker, archive being read
  int total_files_ = 0;
  TDateTime start_time_ = 0;
  std::unique_ptr<TExtFtp> ftp_;  // the connected client of an FTP run
};

}  // namespace sv
