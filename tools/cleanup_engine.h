// TCleanupEngine: the run of a clean-up task over a local or network
// backup folder. It collects the candidates by the task's rules
// (tools/cleanup_rules.h) into a TFileTransferList, has them confirmed (a
// user through the context's confirmation list, or the interaction mode of
// an unattended run), then deletes the selected files or root folders, or
// moves them to the trash, removes folders left empty, and logs every
// deletion and every failure (tag "C").
//
// Safety: nothing is deleted through a link (links to folders are neither
// entered nor removed with their targets), nothing outside the folder being
// cleaned (each path is checked against the real location of the folder
// when it is deleted), and never the folder compared with: a clean-up whose
// folder and synchronisation folder contain one another is refused. A
// synchronisation folder or drive that is missing, unmounted or unreadable
// makes the files that belong to it unavailable, never deleted: the run
// then reports "Source directory not found" (exit state 3).
//
// Exit states written to the context: 0 at the start; 3 when the folder
// (or every source to synchronise with) cannot be found; 4 when deletions
// failed; 5 when the user cancelled or a prompting run had nobody to
// confirm; 6 for a free-space size or synchronisation folder that cannot
// be used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "tools/cleanup_rules.h"
#include "tools/cleanup_task.h"
#include "tools/file_transfer_list.h"
#include "tools/tool_run_context.h"

namespace sv {

class TExtFtp;

class TCleanupEngine {
 public:
  // Task and context are borrowed and must outlive the engine.
  TCleanupEngine(TCleanupTask& task, TToolRunContext& ctx);
  ~TCleanupEngine();
  TCleanupEngine(const TCleanupEngine&) = delete;
  TCleanupEngine& operator=(const TCleanupEngine&) = delete;

  // Unattended run of the task file tn (StartClean): reads it, opens its log
  // with PMode as log mode, runs with the interaction mode and the wait time
  // of the result (-1 never shown) and closes the log.
  TBuResult StartClean(const std::string& tn, int PMode, int WtDel, int SelAction,
                       TInteraction IaMode);
  // A run of the task as it stands (the dialog's start button): opens the
  // task's log, runs DoCleanLocal and reports a failed start.
  TBuResult RunTask(TInteraction IaMode, int wait);
  // The run on an open log; brError when it could not start or was refused
  // before deleting (the exit state says why).
  TBuResult DoCleanLocal(TInteraction IaMode, int wait);

  // ---- Inputs ---------------------------------------------------------------
  std::string CJobName;   // the task file, "" for an unsaved task
  int CuAction = 0;       // end action preselected in the result window
  std::string HomeTrash;  // the trash folder ("" the user's, $XDG_DATA_HOME/Trash)
  TDateTime Today = 0;    // the run's day (0: the current one; tests set it)

  // ---- Results --------------------------------------------------------------
  TFileTransferList List;   // the candidates of the last scan
  int Found = 0;
  int FilesDeleted = 0;
  int DirsDeleted = 0;
  int Errors = 0;
  bool SourceMissing = false;   // a source to synchronise with was not available
  std::string StatusText;       // the status of the summary
  std::string FailureText;      // the message of a failed start

  // ---- Parts of the run (public for tests) ------------------------------------
  // Collects the candidates of the folder (with trailing '/') into List.
  void Scan(const std::string& folder);
  // The confirmation request the list is shown with.
  TConfirmRequest ConfirmRequest(const std::string& folder) const;
  // Deletes the selected entries of List below the folder.
  void DeleteSelected(const std::string& folder);

 private:
  // Over FTP: connects, runs DoCleanFtp, disconnects.
  TBuResult RunFtpTask(TInteraction IaMode, int wait);
  TBuResult DoCleanFtp(TInteraction IaMode, int wait);
  // The common part of both runs once the folder is reached: rules, scan,
  // confirmation, deletion, end.
  TBuResult CollectAndDelete(TInteraction IaMode, int wait, const std::string& shown);
  // The drive folders of the remote folder (origin synchronisation).
  std::vector<TSyncOrigin> FtpSyncOrigins(const std::string& folder, const std::string& ident);
  // Deletes one remote file or tree: only in the folder it was listed in.
  int DeleteFtpFile(const std::string& path, std::string& error);
  bool DeleteFtpTree(const std::string& path, bool remove_self, int& files);
  bool RemoveFtpEmptyDirs(const std::string& folder, bool remove_self);
  bool Stopped() const;
  void ScanFolder(const std::string& base, const std::string& sync, int kind,
                  const std::string& rel, TSecCopyFilters& filters);
  void ScanRootDirs(const std::string& base);
  bool SyncSourceUsable(const std::string& source, const std::string& shown);
  bool TakeFile(const std::string& folder, const std::string& sync, const std::string& rel,
                const std::string& name, int64_t time, int kind, TSecCopyFilters& filters,
                TJudgedName& judged);

  void DeleteFiles(const std::string& folder);
  void DeleteDirs(const std::string& folder);
  // Removes the empty folders below `path`, `path` too when allowed; true
  // when `path` is gone or was empty.
  bool RemoveEmptyDirs(const std::string& path, bool remove_self);
  // Deletes the tree below `path` (and `path` when remove_self); false when
  // something could not be deleted.
  bool DeleteTree(const std::string& path, bool remove_self, int& files);
  // The path lies below the cleaned folder, reached without links.
  bool InsideFolder(const std::string& path) const;
  std::string Relative(const std::string& path) const;
  void Progress(int index);
  void ReportStartFailure(const std::string& message, TInteraction IaMode);
  TBuResult FinishRun(int wait);
  void SendMail(const std::string& status, const std::string& line, bool error);

  TCleanupTask& task_;
  TToolRunContext& ctx_;
  TCleanupLimits limits_;
  std::vector<std::string> types_;
  TTextFilter name_filter_;
  std::string folder_;       // the cleaned folder with trailing '/'
  std::string real_folder_;  // its real path with trailing '/'
  TDateTime start_time_ = 0;
  std::vector<std::string> notes_;  // scan findings for the log
  std::string tree_top_;             // the folder a tree deletion started at
  std::unique_ptr<TExtFtp> ftp_;     // the connected client of an FTP run
};

// An unattended clean-up of a task file with a context of its own that has
// no display: the result, and the exit state in `exit_state`.
TBuResult StartCleanupTask(const std::string& task_file, int log_mode, int wait, int end_action,
                           TInteraction interaction, int& exit_state);

}  // namespace sv
