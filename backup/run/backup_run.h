// TBackupRun: one backup task from its task file to its exit state. It runs
// the task held by a TBackupForm (backup/tasks/backup_form.h): reads the
// task file into it, opens the run log, runs the program before the
// backup, prepares the destination, walks every ticked source folder and
// copies what the selection and the backup mode ask for through the
// transfer engine's workers, then runs the program after the backup,
// writes the summary and returns the run's result with its exit state.
//
// The run executes on the calling thread; each file copy runs in a worker
// thread of the engine. Everything the run asks of its user goes through a
// TRunInterface (the headless one never blocks).
//
// Exit states: 0 success, 1 task not found, 2 destination not available,
// 3 source folder not found, 4 errors during the backup, 5 cancelled,
// 6 invalid task configuration. Each DoBackupJob starts again at 0.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backup/run/copy_decision.h"
#include "backup/run/copy_workers.h"
#include "backup/run/dest_listing.h"
#include "backup/run/dest_lock.h"
#include "backup/run/external_programs.h"
#include "backup/run/run_interface.h"
#include "backup/run/run_log.h"
#include "backup/run/shadow_copy.h"
#include "backup/run/source_scan.h"
#include "backup/run/source_walk_guard.h"
#include "backup/run/tree_delete.h"
#include "backup/tasks/backup_form.h"
#include "engine/speed_limit.h"
#include "engine/worker_pool.h"
#include "foundation/bu_consts.h"
#include "foundation/file_times.h"

namespace sv {

class ScopedKeepAwake;
class TEncryption;
class TExtFtp;
class TZipBackup;

// The mail report of a run. The mail code fills it in; until then the run
// uses TNoMailReport, which says mail is not available.
class TRunMailReport {
 public:
  virtual ~TRunMailReport() = default;
  virtual bool Available() const = 0;
  // Sends the report; false when it could not be sent. A report that logs
  // its own failure leaves `error` empty; otherwise the caller logs `error`.
  virtual bool SendMail(const std::string& subject, const std::string& task_file,
                        TDateTime start, TDateTime end, const std::string& status,
                        const std::string& summary, const std::vector<std::string>& body,
                        bool had_errors, std::string& error) = 0;
};

class TNoMailReport : public TRunMailReport {
 public:
  bool Available() const override { return false; }
  bool SendMail(const std::string&, const std::string&, TDateTime, TDateTime, const std::string&,
                const std::string&, const std::vector<std::string>&, bool,
                std::string& error) override;
};

// The counters of a run (and of one source folder).
struct TRunCounters {
  int SelectedFiles = 0;
  int CopiedFiles = 0;
  int Errors = 0;
  int Warnings = 0;
  int64_t SelectedBytes = 0;
  int64_t CopiedBytes = 0;
  int64_t FailedBytes = 0;
  int DeletedFiles = 0;  // while clearing destinations
  int SyncDeleted = 0;   // by synchronisation
};

class TBackupRun {
 public:
  // The task form and the interface are borrowed and must outlive the run.
  TBackupRun(TBackupForm& form, TRunInterface& ui);
  ~TBackupRun();
  TBackupRun(const TBackupRun&) = delete;
  TBackupRun& operator=(const TBackupRun&) = delete;

  // Runs the task file ATaskPath. Nr: own schedule 1-16, 0 command line or
  // task list, -1 the user may choose an end action. The exit state starts
  // at 0 for every call. Statistics go back into the task file unless the
  // run ended in brError or used a replacement source folder.
  TBuResult DoBackupJob(int Nr, TInteraction InterAct, const std::string& ATaskPath,
                        TThreadPriority Priority = tpNormal);
  // The run itself, on the task loaded into the form with the log open.
  TBuResult RunBackup(int Nr, const std::string& ATaskPath, TInteraction InterAct);

  // Exit state of the last run (see the file comment).
  int ExitState() const { return exit_state_; }
  // Sets the exit state; a later, different failure never overwrites it.
  void SetExitState(int state) { exit_state_ = state; }

  // ---- Inputs set before a run (command line, program) ----------------------
  std::string CmdZip;            // /zipname:
  int SpecMode = 0;              // /mode: 1 full, 2 differential, 3 incremental
  std::string ReplSourceDrv;     // source drive replacement ("X=device")
  bool DelTemp = true;           // remove incomplete output of a failed copy (/retain clears it)
  int WaitSeconds = 5;           // /wait:
  TRunMailReport* Mail = nullptr;               // null: mail not available
  // An encryption password for a run that may not ask (a caller that has
  // one from elsewhere); used only when the task has no fixed password.
  std::string SuppliedPassword;

  // ---- Results ----------------------------------------------------------------
  TRunLog Log;
  TRunCounters Totals;
  std::string RunErrorText;     // destination or archive failure
  std::string StatusText;       // the status of the summary
  std::vector<std::string> MailBody;
  bool ExternalProgramFailed = false;
  bool SyncErrors = false;

  // ---- Services the parts of the run share (public for the parts' tests) ----
  // A line for the mail report (and, at `level` > 0, the log).
  void Mail1(const std::string& line, int level = 1);
  TBackupForm& Form() { return form_; }
  TRunInterface& Ui() { return ui_; }
  TLoggedFileOps& FileOps() { return file_ops_; }

  // Destination folders and modes (dest_folders.cpp).
  std::string MakeZipName(const std::string& Template);
  static std::string ReplaceModePlaceholder(const std::string& Dest, int ModeIndex);
  bool IsNotInEarlierSource(const std::string& Path, int Index) const;
  static bool HoldsOnlyTimeStamp(const std::string& Folder);
  static bool WriteTimeStampFile(const std::string& Folder, TDateTime Time);
  static TDateTime ReadTimeStampFile(const std::string& Folder);
  // The destination folder of a source folder by the layout (trailing '/').
  std::string DestDirForSource(const std::string& SourcePath, const std::string& Drive,
                               const std::string& RelPath, std::string& DriveLevelDir) const;

  // Destination preparation (dest_prepare.cpp).
  // Prompt: the password and logon prompts of a network share may be shown.
  bool PrepareLocalDestination(std::string& Folder, bool Prompt);
  // Connects the share of a network destination with the task's account (the
  // logged-on user's default without one); a UNC text becomes the share's
  // local path. 0 or the system's code.
  int ConnectNetworkDestination(std::string& Dest, bool Prompt);
  // Cancels the connection made with the task's account, with its log line.
  void DisconnectNetworkDestination();
  bool CheckDestDirForSource(const std::string& DestRoot, const std::string& Source) const;
  int ResolveSourceDir(const TExtensionList& Entry, std::string& RelPath, std::string& Drive,
                       std::string& Resolved, bool Prompt);

  // FTP destination (ftp_dest*.cpp): the run's client, connected by
  // PrepareFtpDestination and entered into the remote working folder, which
  // becomes the run's base folder. Remote paths are absolute, '/' separated.
  bool PrepareFtpDestination(std::string& Folder, bool Prompt);
  // Enters the remote folder Path, creating what is missing (each created
  // level logged); false with the client's error kept when it fails. The
  // client is in Path only when this returns true.
  bool EnterFtpPath(const std::string& Path);
  // Uploads the local archive LocalZip part by part into the remote folder
  // RemoteDir as ZipName: the numbered segments first, the ".zip" part
  // last, each under its temporary name (".tmp" before the extension) and
  // renamed once it is whole (and verified). With DeleteLocal the local
  // parts go after their turn. 0 or the first error code.
  int UploadZipToFtp(const std::string& LocalZip, const std::string& RemoteDir, bool DeleteLocal,
                     int64_t& TotalSize, int& Segments, const std::string& ZipName);
  // " (<size>)", with " - <n> segments" before the ")" for more than one.
  static std::string ZipSizeText(int Segments, int64_t Size);
  std::unique_ptr<TExtFtp> Ftp;
  std::string FtpWorkDir;

  // Directory backup (directory_backup.cpp).
  void BackupDirectory(const std::string& SourceRoot, const std::string& DestRoot,
                       TExtensionList& List, TRunCounters& C, bool Interactive,
                       bool ParentIncluded, uint32_t DirAttr, const TFileTimestamps& DirTimestamps,
                       const std::string& LinkRoot, const std::string& RelDir);
  // The log lines and the small work for a selected file whose copy is up
  // to date: pruned security copies, the copy's attributes, the source's
  // archive bit (a failure to clear it is a warning line and an error of
  // the run).
  void FileUpToDate(const TCopyProps& Props, const TFileInfo& DestInfo, const TCopyDecision& Decision,
                    TRunCounters& C);
  // Enters a source folder on the walk guard (source_walk_guard.h); false,
  // with a log line, when the walk must not go in (the caller leaves it with
  // a TSourceWalkGuard::TScope when it may).
  bool EnterSourceFolder(const std::string& Dir, TRunCounters& C);
  // True (with a log line) for a file the scan leaves out: one of the run's
  // own files, or a FIFO, socket or device node, which are never opened.
  bool SkipOwnOrSpecialFile(const std::string& Path);
  // The same with what a stat of Path (links followed) found.
  bool SkipOwnOrSpecialFile(const std::string& Path, const FileStat& St);
  // Writes "<link>.svlink" (the whole link name kept, ".svlink" appended to it).
  bool WriteLinkFile(const std::string& DestLinkDir, const std::string& Target, TReparseType Kind);
  static std::string LinkFileName(const std::string& DestLinkDir);

  // Shadow copy (run_shadow_copy.cpp): made from the first source folder's
  // volume when the task asks for one; deleted at the end of the run.
  void CreateShadowCopy();
  void DeleteShadowCopy();
  // Where the run reads a source path: through the shadow copy or the
  // source-drive replacement when there is one, else the path itself.
  std::string ReadPath(const std::string& path) const;

  // Copy workers (copy_workers.cpp).
  void StartCopy(TCopyProps& Props, bool Compress);
  int FinishCopy(TInFlightCopy& Copy);
  // Copies on their way at once (1: one at a time); set before the run.
  void SetCopyWorkers(int count) {
    CopyWorkers = count > 0 ? count : 1;
    CopyPool.SetMaxThreads(CopyWorkers);
  }
  bool IsCopyOfOtherSource(const std::string& other, const std::string& dname) const;
  // A destination folder takes its source folder's mode (and owner as root);
  // a failure is a warning line.
  void FolderModeLogged(const std::string& Source, const std::string& Dest, bool Writing, bool NarrowOnly);
  int HandleCopyResult(int Result, TCopyProps& Props, TRunCounters& C, bool Interactive,
                       const std::string& SourceRoot);
  // A full destination: 2 when the user inserted a new medium (the copy
  // runs again), else 1 with the run stopped.
  int HandleFullDestination(const TCopyProps& Props, TRunCounters& C, bool Interactive);
  // A copied file: its counters, the source's archive bit or its deletion,
  // its status and its "Copied:" line.
  void CountCopiedFile(const TCopyProps& Props, TRunCounters& C);
  void UpdateTotalProgress(const TRunCounters& C);
  // While the run waits for a worker (run_progress.cpp): the workers follow
  // the user's pause, and the step bar shows how far the transfer is.
  void FollowPause();
  void ReportStep(const TStepBytes& Bytes);
  // The workers are held (the user paused the run).
  bool PauseApplied = false;

 private:
  // Phases of RunBackup.
  // How the run may ask: the wait value of its result window, whether it
  // may ask questions, whether it may ask for a missing medium.
  struct TRunPrompts {
    int Wait = 0;
    bool Questions = false;
    bool MediaPrompts = false;
  };
  class TRunResources;
  // The source folders' counters of the last run, kept for the statistics.
  void SaveFolderCounters();
  // Start time, password, time-outs, status and counters of a new run.
  void ResetRunState();
  // Asks for the password when the task encrypts; false when the user
  // cancelled.
  bool PrepareEncryption(TInteraction InterAct);
  TRunPrompts PromptsOf(TInteraction InterAct) const;
  bool IsSyncAllowed() const;
  // True, with its log line, when the command line's time slot ends the run.
  bool TimeSlotCancels();
  // Shows the progress window and runs the command before the backup; false
  // (the window closed again) when the run must not go on.
  bool StartProgressAndCommandBefore(TInteraction InterAct, int mode_index);
  // The end of a run cancelled before anything was copied.
  void EndCancelledRun();
  // By size or by file count, as the progress window shows it.
  int64_t TotalOfSelectedFolders() const;
  // The backup proper, into the prepared destination folder.
  void BackupIntoDestination(const std::string& Folder, int mode_index, const std::string& mode_label,
                             const TRunPrompts& Prompts);
  void LogBackupMode(int mode_index, const std::string& mode_label);
  std::string RunTitle(int Nr, const std::string& ATaskPath) const;
  void WriteHeader(int Nr, const std::string& ATaskPath);
  bool AskEncryptionPassword(TInteraction InterAct, const std::string& title);
  void ApplyBackupMode(int& mode_index, std::string& mode_label);
  void BackupSourceFolders(bool interactive, bool media_prompts);
  // False when the user closed a medium prompt: the folder loop ends, the
  // run completes with what was done.
  bool BackupOneFolder(int index, bool interactive, bool media_prompts);
  // Where a source folder was found (ResolveSourceDir).
  struct TSourcePlace {
    std::string Rel, Drive, Resolved;
  };
  // True, with its lines and the exit state, when the folder cannot be read
  // (res: the result of ResolveSourceDir).
  bool ReportUnavailableSource(int index, TExtensionList& entry, const TSourcePlace& place, int res,
                               bool media_prompts);
  // The source's file system and the hour tolerance that follows from it.
  void NoteSourceFileSystem(const std::string& Resolved);
  // The sub-folder and filter lines and the source file system's warnings.
  void LogFolderSelection(const TExtensionList& entry);
  // The folder's destination folder, shown in the progress window and on
  // the "Dest.:" line.
  std::string ShowFolderDestination(const TSourcePlace& place);
  // Backs the folder up (as files or into the zip archive) under the walk
  // guard; the run's counters after it.
  TRunCounters WalkSourceFolder(TExtensionList& entry, const std::string& source_dir,
                                const std::string& dest_dir, uint32_t attr, const TFileTimestamps& times,
                                bool interactive);
  void LogFolderStatus(const TRunCounters& before, const TRunCounters& after);
  // The "Data backup" part of one source folder, local or FTP: its mail
  // line, the walk, the status line, and the folder's selected count and
  // bytes when the walk ended well (or on a full destination).
  void BackupFolderData(TExtensionList& entry, const std::string& source_dir, const std::string& dest_dir,
                        uint32_t attr, const TFileTimestamps& times, bool interactive);
  void ClearDestFolder(int index, const std::string& dest_dir);
  void EndOfFolderWork(const std::string& dest_dir, const std::string& source_dir,
                       uint32_t attr, const TFileTimestamps& times);
  void AfterAllFolders();
  // False, with the log lines and the exit state, for a task the run
  // refuses (no destination or source, clashing folder names, FTP).
  bool CheckConfiguration(const std::string& ATaskPath);
  // " (F)", " (D)", " (I)" or " (S)" for the title of the run.
  std::string TitleSuffix(int Nr, int mode_index) const;
  // Runs the command before the backup, with its mail line; false when the
  // run must not go on.
  bool RunCommandBefore(TInteraction InterAct);
  // Runs the command after the backup when its conditions allow, with its
  // mail line, or logs that it was skipped.
  void RunCommandAfter(int final_state, TInteraction InterAct);
  // Sends the mail report when the task asks for one in this case.
  void SendMailReport(const std::vector<std::string>& summary, bool failed);
  // InterAct: the run's interaction mode (the after-command may prompt
  // where the run may).
  TBuResult EndOfRun(int Nr, int wait, bool sync_allowed, TInteraction InterAct);
  // Steps of EndOfRun.
  // The exit state the run ends with (the command after the backup gets it).
  int FinalState() const;
  // The result window of a cancelled run and of one that went to its end;
  // `code` takes the window's answer. True when the run failed.
  bool ShowCancelledResult(int wait, const std::string& progress, int& code);
  bool ShowCompletedResult(int wait, bool sync_allowed, const std::string& progress, int& code);
  // The "Status:", "Backup:" and "Synchronization:" lines of the summary.
  std::vector<std::string> SummaryLines(const std::string& progress, bool sync_allowed) const;
  // The line that announces the end action the result window kept.
  void LogEndAction(int code);
  // The counters the run started with (SaveFolderCounters) go back.
  void RestoreFolderCounters();
  void LogFolderHeader(int index, const TExtensionList& entry, const std::string& resolved,
                       const std::string& rel, const std::string& drive);
  TCommandContext CommandContext() const;
  // Called where a one-at-a-time run closes its pending copy: the copies
  // on their way are closed, oldest first, until there is room for the next
  // (all of them with `all`). `stop` when a closed copy ends the folder.
  void FinishPendingCopy(TRunCounters& C, bool interactive, const std::string& source_root,
                         bool& stop, bool all = false);
  // Starts the worker of `copy` (again).
  void StartWorker(TInFlightCopy& copy);
  // Steps of FinishCopy.
  // Waits for the worker (given up after the task's time-out, or after a
  // grace when cancelled); its error code.
  int WaitForWorker(TInFlightCopy& Copy);
  // The copy result of a worker's error code (low disk space becomes a full
  // destination when not one buffer fits any more).
  int CopyResultOf(int Code, const TCopyProps& Props);
  // A failed copy: its line, and its incomplete output goes; the old
  // version stays.
  void DiscardFailedCopy(int Code, const TCopyProps& Props);
  // Mode, extras, attributes and times of the new copy while it still has
  // its reserved name; false when one of them failed (a warning).
  bool SetCopyProperties(const TCopyProps& Props);
  // Renames the new copy into place (keeping the old version as a security
  // copy when asked) and removes other forms of the file; the result.
  int PutCopyInPlace(const TCopyProps& Props, int result);
  void RemoveOtherForms(const TCopyProps& Props, const std::string& FinalName);
  // Cancels the copies from index `from` on and removes what they wrote;
  // with `forget` they are dropped, else they start again in their turn.
  void CancelCopies(size_t from, bool forget);
  // Syncs the folder that copies were renamed into since its last sync.
  void SyncPendingFolder();
  // How many copies may wait to be closed, written or not: more than the
  // workers, so that one sync makes many written copies durable at once.
  size_t CopyWindow() const;
  // Whether copies into `dir` may leave their sync to the run (the file
  // system's own sync covers them); asked once per folder.
  bool MayDeferSync(const std::string& dir);
  // Before `Copy` (written, its sync deferred) takes its name: it and every
  // other copy written by now are made durable with one sync of the file
  // system; a copy whose data did not reach the disk gets its error.
  // `code` is the worker's result (a success or a warning); the result with
  // the sync's. The worker is still attached to `Copy`.
  int MakeCopyDurable(TInFlightCopy& Copy, int code);
  // Where the lines of the run go now: after the newest copy passed by.
  void RouteLogLines();
  std::unique_ptr<TEncryption> TakeEncryption();

  // The FTP side of the source-folder loop and of the directory walk
  // (ftp_dest_backup.cpp, ftp_dest_files.cpp).
  bool BackupFtpFolder(TExtensionList& entry, const TSourcePlace& place, const std::string& dest_dir,
                       bool interactive);
  void FtpAfterAllFolders();
  struct TDirWalk;
  struct TDirEntry;
  bool EnterFtpDir(const TDirWalk& W, TRunCounters& C);
  // Back in the folder's remote counterpart with its listing read; false
  // (nothing of the folder is written) when that fails.
  bool ListFtpDir(const TDirWalk& W, TRunCounters& C);
  bool BackupFtpFile(TDirWalk& W, const TDirEntry& F, TRunCounters& C);
  // Uploads Props.RName as Props.TName into Dir (one reconnect and retry on
  // a lost connection); 0 or the worker's code.
  int UploadFtpFile(const TCopyProps& Props, const std::string& Dir, bool Compress);
  // One upload worker from Source to Name in Dir, run to its end while the
  // window is served; a stop by the user cancels it. The worker's code (no
  // retry: each caller has its own rule for a lost connection).
  int RunFtpUpload(const std::string& Source, const std::string& Dir, const std::string& Name,
                   TEncryption* Enc, TCopyOptions Options);
  // Moves the replaced remote file N aside as a security copy; false when
  // it still stands under its name.
  bool KeepReplacedFtpVersion(const std::string& Dir, const std::string& Name, const std::string& Ext,
                              TRunCounters& C);
  bool WriteFtpLinkFile(const std::string& DestLinkDir, const std::string& Target, TReparseType Kind);

  // Steps of BackupDirectory (directory_backup.cpp); TDirWalk is the folder
  // being walked, TDirEntry one of its entries.
  struct TDirEntry {
    std::string Name;
    uint32_t Attr = 0;
    TFileInfo Info;  // as the folder was listed (files only)
  };
  struct TDirWalk;
  // A link below the root: false when the walk ends at it (not followed,
  // written as an info file, or leading back into the tree).
  bool FollowsDirLink(TDirWalk& W, const std::string& LinkRoot);
  // The folder's line; false when it is neither included nor looked into.
  bool LogDirectoryLine(const TDirWalk& W);
  // Makes the destination folder (unless the first copy does); false when
  // nothing of the folder can be backed up.
  bool PrepareDestDir(const TDirWalk& W, TRunCounters& C);
  bool ListSourceDir(TDirWalk& W, TRunCounters& C);
  void BackupSubDirs(const TDirWalk& W, TRunCounters& C);
  void BackupFiles(TDirWalk& W, TRunCounters& C);
  // False when the folder's file loop ends here.
  bool BackupFile(TDirWalk& W, const TDirEntry& F, TRunCounters& C);
  // Reads a file of the folder and applies the selection (with its log
  // line); false for a file that is not backed up.
  bool ReadSelectedFile(const TDirWalk& W, const TDirEntry& F, TFileInfo& Info, std::string& Type);
  // False (an error of the run) when another file of the folder already
  // has this target name.
  bool ClaimTargetName(TDirWalk& W, const TCopyProps& Props, TRunCounters& C);
  void LogCopyStart(const TCopyProps& Props, const TCopyDecision& Decision, bool Compress, bool Encrypt);
  // Starts the copy of a file; false when the folder's file loop ends.
  bool CopySelectedFile(const TDirWalk& W, TCopyProps& Props, const TCopyDecision& Decision, bool Compress,
                        bool Encrypt, TRunCounters& C);
  void EndOfDirectory(const TDirWalk& W, TRunCounters& C);
  // Attributes, mode, permissions and times of a finished destination folder.
  void SetDestDirProperties(const TDirWalk& W);

  TBackupForm& form_;
  TRunInterface& ui_;
  TLoggedFileOps file_ops_;
  TNoMailReport no_mail_;
  int exit_state_ = 0;

  // Run-wide state.
 public:
  std::string ActTaskName;
  std::string LoadedTaskName;
  std::string ZipName;
  std::string BaseDest;
  std::string BaseDir;
  std::string CurDir;
  std::string DriveLevelDir;
  std::string LastDestDir;
  std::string ActPwd;
  bool Encrypt = false;
  std::unique_ptr<TEncryption> Encryption;
  // The zip-archive part of a run in destination modes 4 to 7 (zip_backup.h).
  std::unique_ptr<TZipBackup> ZipRun;
  // The destination folder of the source folder being backed up.
  std::string CurDestRoot;
  // Held from the moment the destination is ready until the run ends.
  TDestinationLock DestLock;
  // The guard of the walk over the source folder being backed up.
  std::unique_ptr<TSourceWalkGuard> WalkGuard;
  // Cipher objects of workers that were given up after a time-out: such a
  // worker may still use its object until its thread ends, so the run
  // continues with a new one and keeps these alive until it ends.
  std::vector<std::unique_ptr<TEncryption>> RetiredEncryptions;
  bool ClearDest = false;
  bool UseArch = false;
  bool ArchBit = false;
  TDateTime StartTime = 0;
  TDateTime EndTime = 0;
  TDateTime Heute = 0;
  TDateTime LastTimeStamp = 0;  // read from "$TimeStamp.svu" when clearing
  int TimeOutCount = 5;
  int64_t TotalSize = 0;
  TBuStatus BuStatus = bsOK;
  int BuAction = 0;
  TThreadPriority CopyPriority = tpNormal;
  // The clock and sleep of the task's speed limit; null: the real ones.
  TSpeedLimit::TClock LimitClock;
  TSpeedLimit::TSleep LimitSleep;
  // The task's speed limit for one transfer (a copy, a zip archive).
  std::shared_ptr<TSpeedLimit> NewSpeedLimit() const;
  TFileSystem SourceType = fsNotAvail;
  TFileSystem TargetType = fsNotAvail;
  int DstIgnore = 0;
  TSelectionContext Selection;
  bool WroteTimeStampFolder = false;
  std::string Title;
  std::string VssDocument;      // the saved writer document; empty without shadow copy
  // The shadow copy the sources are read through; null without one.
  std::unique_ptr<TVssThread> VssThread;
  // The machine is kept awake from the start of the run until its end
  // (before the result window), or until RunBackup returns.
  std::unique_ptr<ScopedKeepAwake> KeepAwake;
  // Threads (with their buffers) that run the copies, reused from file to file.
  TWorkerPool CopyPool;
  // Copies on their way, oldest first (copy_workers.h).
  std::deque<TInFlightCopy> InFlight;
  // How many copies may be written at once; 1 copies one at a time.
  int CopyWorkers = DefaultCopyWorkers();
  // The folder copies were renamed into and not yet synced (empty: none).
  std::string UnsyncedFolder;
  // The last folder MayDeferSync was asked about, and its answer.
  std::string DeferSyncDir;
  bool DeferSyncDirOk = false;
  // Cipher objects of finished workers, for the next ones.
  std::vector<std::unique_ptr<TEncryption>> SpareEncryptions;
  bool DestFoldsCase = false;
  // The names in the destination folder of the current folder's files.
  TDestListing DestNames;
  std::set<std::string> DirTargetNames;  // target names of the current folder's files  // the destination tells names apart only by case
  bool DirKeptArchive = false;  // a copied file of the directory kept its archive bit
  bool SyncAllowed = false;
};

// Text of the link description file: UTF-8 with byte-order mark, the lines
// "# Junction", the target and the link type, each ended by CR LF.
std::string LinkFileContent(const std::string& Target, TReparseType Kind);

}  // namespace sv
