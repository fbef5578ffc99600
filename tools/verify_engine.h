// TVerifyEngine: the run of a verify task over a local or network backup.
// It compares every stored file with the file it was made from and reports
// each one that is missing or differs, through every form the backup run
// writes: plain copies, the gzip variant (.gz, .gze), encrypted files
// (.enc), one-entry zip files, and zip archives (one per folder, or one for
// the whole backup; also AES-encrypted and split ones).
//
// The run executes on the calling thread; each comparison runs in a worker
// of the transfer engine (TCompareThread, or TZipRead's compare worker)
// that the run waits for while the context processes messages. Everything
// it asks of the user goes through the TToolRunContext; the log is the
// context's TRunLog.
//
// Counters: Verified (files that passed the filters and were handled),
// NotFound (reference missing, or file skipped), Errors (comparison failed,
// archive or reference folder unreadable).
//
// Exit states written to the context: 0 at the start; 3 when the backup
// location, the compare folder or the source to compare with cannot be
// found; 4 for errors, missing files, or a run that verified no file; 5
// when the user cancelled.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/text_filter.h"
#include "net/ftp_file_list.h"
#include "tools/tool_run_context.h"
#include "tools/tool_workers.h"
#include "tools/verify_task.h"

namespace sv {

class TEncryption;
class TExtFtp;
class TZipRead;
class TCopyThread;

class TVerifyEngine {
 public:
  // Task and context are borrowed and must outlive the engine.
  TVerifyEngine(TVerifyTask& task, TToolRunContext& ctx);
  ~TVerifyEngine();
  TVerifyEngine(const TVerifyEngine&) = delete;
  TVerifyEngine& operator=(const TVerifyEngine&) = delete;

  // ---- Starting a run --------------------------------------------------------------
  // Unattended run of the task file tn (StartVerifyTask): reads it into the
  // task, opens its log with PMode as the default log mode, runs it with
  // the interaction mode and the wait time (seconds the result stays; -1
  // never shown) and closes the log. A task or location that cannot be used
  // is reported in the log (and to the user with iaPrompt) and gives
  // brError with exit state 3 (1 for a task file that does not exist).
  TBuResult StartVerify(const std::string& tn, int PMode, int WtDel, int SelAction,
                        TInteraction IaMode);
  // A run of the task as it stands (the dialog's "Verify files"): opens the
  // task's log, checks the two fields and runs DoVerifyLocal. The message of
  // a failure goes to the user through the context.
  TBuResult RunTask(TInteraction IaMode, int wait);
  // The run on an open log. state: 1 backup location not found, 2 compare
  // folder not found, 0 otherwise (then the result is the result window's).
  TBuResult DoVerifyLocal(TInteraction IaMode, int VerifyMode, int& state, int wait);

  // ---- Front-end actions (from the progress window) -------------------------------
  void Pause(bool pause);
  void Cancel();

  // ---- Inputs -------------------------------------------------------------------------
  std::string VJobName;        // the task file, "" for an unsaved description
  std::string Caption;         // title of prompts
  int BufferSize = 0;          // program setting BufferSize (set by the constructor)
  int VfAction = 0;            // end action preselected in the progress window

  // ---- Results -------------------------------------------------------------------------
  int Verified = 0;
  int NotFound = 0;
  int Errors = 0;
  int TotalFiles = 0;
  bool Compared = false;       // a compare pair was found
  std::string StatusText;      // the status of the summary
  std::string FailureText;     // the message of a failed start

  // ---- Parts of the run (public for tests) --------------------------------------
  // Builds FFilter, BakDirMask and SyncDirMask from the task's security-copy
  // naming.
  void BuildSecCopyExclusions();
  const std::string& BakDirMask() const { return bak_dir_mask_; }
  const std::string& SyncDirMask() const { return sync_dir_mask_; }
  std::string FileExclusionMasks() const;
  // "%u files not found - %u errors" with zero parts left out.
  std::string FormatNotFoundAndErrors() const;

 private:
  // What a stored file of a separate-files backup is, wherever it lies.
  struct TStoredFile {
    std::string ref_name;  // the reference file's name
    bool compressed = false;
    bool zip = false;
    bool encrypted = false;
    int64_t size = 0;
    int64_t time = 0;  // Unix seconds
  };
  // How one stored file is compared with its reference: the parts that
  // differ between a local backup and one on a server.
  struct TCompareSource {
    std::string rel;             // the stored file below the backup, for the lines
    std::string password_shown;  // named by the password question
    std::string prompt_shown;    // named in the progress window
    int64_t size = 0;
    int key_mode = 0;            // the key mode the stored file names, 0 = by the password
    bool failure_detail = false;  // the source's error text is the detail of a failure line
    // The source can be read (a server: the connection is there); false
    // ends the run without a line for the file.
    std::function<bool()> ready;
    // Runs the compare worker; its code.
    std::function<int(TEncryption* decryptor, std::string& sys_msg)> compare;
  };
  // The comparison of one stored file with `reference`, with the password
  // questions, and its lines and counters. False when the run ends.
  bool CompareWithReference(const TStoredFile& f, const std::string& reference, const TCompareSource& source);
  // Mode 0.
  int CountFilesToVerify(const std::string& backup, const std::string& rel);
  void VerifySeparatedFiles(const std::string& B, const std::string& R, const std::string& P);
  void VerifyStoredFile(const std::string& folder, const std::string& ref_folder,
                        const std::string& rel_dir, const std::string& name,
                        const struct TSearchRec& rec);
  // Over FTP (mode 0 only).
  using TFtpStored = TStoredFile;
  TBuResult RunFtpTask(TInteraction IaMode, int wait);
  TBuResult DoVerifyFtp(TInteraction IaMode, int wait);
  TFtpStored JudgeFtpName(const std::string& name) const;
  bool FtpFileTakesPart(const std::string& name, const TFtpFileInfo& info, TFtpStored& f);
  // The remote tree as one listing pass saw it: its folders in the order
  // the walk takes them (each before its sub-folders, these by name), with
  // the files that take part.
  struct TFtpListedFile {
    std::string Name;
    int64_t Size = 0;
    TFtpStored Stored;
  };
  struct TFtpListedFolder {
    std::string Remote;  // full remote path
    std::string Rel;     // below the verified folder, with a trailing '/' ("" for it)
    std::vector<TFtpListedFile> Files;
    size_t End = 0;  // index after its last sub-folder
  };
  void ListFtpTree(const std::string& D, const std::string& P, std::vector<TFtpListedFolder>& tree);
  // Lists the tree below `remote` once, counts its files into TotalFiles
  // and, with files to verify and the reference folder there, compares them.
  void VerifyFtpTree(const std::string& reference, const std::string& remote);
  void VerifyFtpTreeFiles(const std::string& R, const std::vector<TFtpListedFolder>& tree);
  // False when the connection is lost for good (the run is cancelled).
  bool VerifyFtpFile(const std::string& D, const std::string& ref_folder, const std::string& rel_dir,
                     const std::string& name, int64_t size, TFtpStored f);
  // Modes 1 and 2.
  int CheckZipArchivePassword(const std::string& folder, const std::string& archive);
  int CountZipArchiveFiles(const std::string& B, const std::string& Z, const std::string& P);
  void VerifyZipArchivesPerDir(const std::string& B, const std::string& Z, const std::string& P,
                               const std::string& R);
  void VerifySingleZipArchive(const std::string& F, const std::string& A, const std::string& R);
  // Opens an archive and reads its directory with the password retry;
  // null (with an error logged and counted) when it cannot be read.
  std::unique_ptr<TZipRead> OpenArchive(const std::string& archive, const std::string& shown);
  // Compares one archive entry; `single` gives the single-archive log levels.
  void VerifyZipEntry(TZipRead& zip, int index, const std::string& reference,
                      const std::string& rel, bool single, bool empty_shortcut);

  // Shared steps.
  void Dispatch(int mode, const std::string& location, const std::string& folder,
                const std::string& archive);
  void VerifyPair(int mode, const std::string& backup_folder, const std::string& archive,
                  const std::string& reference, const std::string& shown);
  void LogComparePair(const std::string& backup, const std::string& reference, bool zip);
  bool CheckReferenceDir(const std::string& reference);
  // Password of an encrypted file: 0 have one, 1 skip, 2 cancel.
  int EnsurePassword(const std::string& shown, bool invalid);
  int WaitForCompareThread(TCopyThread& thread, std::string& sys_msg);
  void ShowCompareProgress(int64_t value);
  // The result of one file (`name` as the log names it) and the counters.
  void UpdateProgress(const std::string& result_text, const std::string& name);
  bool PassesFilters(const std::string& ref_name, const std::string& stored_name, int64_t time);
  bool Stopped() const;
  void ReportSkipped(const std::string& rel, bool counted);
  TBuResult FinishRun(int wait);
  void ReportStartFailure(const std::string& message, TInteraction IaMode);

  TVerifyTask& task_;
  TToolRunContext& ctx_;
  TTextFilter ffilter_{true, true};  // security copies (exclude)
  TTextFilter rfilter_{true, true};  // the user's name filter
  std::string bak_dir_mask_, sync_dir_mask_;
  TAgeSelection age_;
  std::string crypt_pwd_;
  int key_mode_ = 0;
  std::unique_ptr<TEncryption> decryption_;
  TToolWorkers workers_{ctx_};  // running compare worker, archive being read
  TDateTime start_time_ = 0;
  std::unique_ptr<TExtFtp> ftp_;  // the connected client of an FTP run
};

}  // namespace sv
