// TBackupRun: DoBackupJob and the phases of RunBackup.
#include "backup/run/backup_run.h"

#include <filesystem>

#include "backup/run/source_rescan.h"
#include "backup/run/zip_backup.h"
#include "backup/tasks/security_copy_checks.h"
#include "engine/aes_encryption.h"
#include "engine/staging_stream.h"
#include "foundation/destinations.h"
#include "foundation/error_texts.h"
#include "foundation/format.h"
#include "foundation/log_names.h"
#include "foundation/long_path_files.h"
#include "foundation/network_shares.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/settings_location.h"
#include "net/ext_ftp.h"
#include "foundation/shared_texts.h"
#include "foundation/system_info.h"
#include "foundation/translate.h"
#include "foundation/win_api_services.h"
#include "platform/power.h"
#include "platform/secure_wipe.h"
#include "platform/time_source.h"

namespace sv {

namespace fs = std::filesystem;

// Every call fails and puts a translated reason into `error`, so a caller that skipped Available()
// still gets a text to log.
bool TNoMailReport::SendMail(const std::string&, const std::string&, TDateTime, TDateTime,
                             const std::string&, const std::string&,
                             const std::vector<std::string>&, bool, std::string& error) {
  error = _("Mail is not available on this system");
  return false;
}

TBackupRun::TBackupRun(TBackupForm& form, TRunInterface& ui)
    : form_(form), ui_(ui), file_ops_(Log, &ui) {
  // The retry wait is a fifth of the program's maximum wait, in milliseconds: a MaxWaitTime of 10
  // seconds gives 10 * 1000 / 5 = 2000 ms. Integer division means 0 seconds gives 0.
  file_ops_.RetryWaitMs =
      TSuiteGlobals::Current().ProgramSettings.OtherSettings.MaxWaitTime * 1000 / 5;
  // The pool starts with as many threads as the default CopyWorkers; SetCopyWorkers changes the
  // count and the pool together later.
  CopyPool.SetMaxThreads(CopyWorkers);
}

TBackupRun::~TBackupRun() = default;

void TBackupRun::Mail1(const std::string& line, int level) {
  // Every line goes into the mail body. Level 0 keeps a line out of the log (the command result
  // lines use it), and the default level 1 also logs it.
  MailBody.push_back(line);
  if (level > 0) Log.WriteToLog(level, line);
}

namespace {

std::string RelativeToTaskDir(const std::string& path) {
  const std::string dir = TSuiteGlobals::Current().ProgramSettings.Directories.TaskDir;
  // This is a plain, case-sensitive string prefix test, not a path comparison. With TaskDir
  // "C:\Tasks\" the path "C:\Tasks\daily.svb" becomes "daily.svb". An empty TaskDir or any other
  // path is returned unchanged.
  if (!dir.empty() && path.compare(0, dir.size(), dir) == 0) return path.substr(dir.size());
  return path;
}

// Wait value of the result window for an interaction.
int WaitValue(TInteraction ia, int wait_seconds) {
  // With WaitSeconds 5: iaDelay gives 5, iaErrorPrompt gives 4101, iaQuiet gives -1 and
  // iaQuietError gives -2. Any other interaction, iaPrompt among them, gives 0, which is what
  // RunBackup tests to allow destination prompts.
  switch (ia) {
    case iaDelay: return wait_seconds;
    case iaQuiet: return -1;
    case iaErrorPrompt: return wait_seconds + 4096;
    case iaQuietError: return -2;
    default: return 0;
  }
}

}  // namespace

std::string TBackupRun::RunTitle(int Nr, const std::string& ATaskPath) const {
  // A scheduled run is named by its task file's stem, so Nr 3 with ".../daily.svb" gives
  // "Automatic backup 3: daily". An unsaved task (empty path) gets the "New backup task" text.
  if (Nr > 0) return Format(_("Automatic backup %u: "), {Nr}) + fs::path(ATaskPath).stem().string();
  if (!ATaskPath.empty()) return _("Backup task") + ": " + RelativeToTaskDir(ATaskPath);
  return _("New backup task");
}

TCommandContext TBackupRun::CommandContext() const {
  TCommandContext c;
  c.TaskName = ActTaskName;
  c.Dest = BaseDest;
  // Only the zip destination modes (dmZipTask and above) hand the zip name to commands; file-copy
  // modes pass an empty one.
  c.ZipName = form_.Task.DestMode >= dmZipTask ? ZipName : std::string();
  // The program's task folder; a run without one looks beside its task file.
  c.TaskDir = TSuiteGlobals::Current().ProgramSettings.Directories.TaskDir;
  if (c.TaskDir.empty() && !ActTaskName.empty())
    c.TaskDir = fs::path(ActTaskName).parent_path().string();
  c.LogFile = Log.LastLogFile;
  c.BackupCount = form_.Task.BackupCount;
  // Only CmdEnc value 1 hides the command text; any other value shows it.
  c.HideCommands = form_.Task.CmdEnc == 1;
  return c;
}

TBuResult TBackupRun::DoBackupJob(int Nr, TInteraction InterAct, const std::string& ATaskPath,
                                  TThreadPriority Priority) {
  // Nothing of a previous task carries over into this one.
  exit_state_ = kExitOK;
  Totals = TRunCounters();
  RunErrorText.clear();
  StatusText.clear();
  MailBody.clear();
  ExternalProgramFailed = false;
  SyncErrors = false;
  form_.ClearDirList();
  const bool prompt_errors = InterAct == iaPrompt || InterAct == iaErrorPrompt;
  std::error_code ec;
  // The error_code overload never throws: a path that cannot be examined counts as not found, just
  // like a folder or an empty path.
  if (ATaskPath.empty() || !fs::is_regular_file(ATaskPath, ec)) {
    exit_state_ = kExitTaskNotFound;
    // No task is loaded yet, so the log is opened in mode 1 under its default name just to record
    // the failure.
    const int open = Log.OpenLogFile(1, std::string(), false);
    Log.CheckLogError(open, prompt_errors);
    Log.InitLog(_("Data backup"));
    const std::string title = Nr > 0 ? Format(_("Automatic backup %u: "), {Nr}) +
                                           fs::path(ATaskPath).stem().string()
                                     : _("Backup task") + ": " + RelativeToTaskDir(ATaskPath);
    Log.BeginLog(Now(), title);
    Log.WriteToLog("  *** " + TimeStampToText(Now()) + " - " + _("File not found") + ": " + ATaskPath);
    if (InterAct == iaQuiet) {
      // Quiet runs report to the system event log, and only when the event source is registered;
      // every other interaction shows the error to the user instead.
      if (EventSourceRegistered("Savrin")) WriteEventLog("Savrin", 1, 1, {ATaskPath}, int(0xC000000E));
    } else {
      std::string text = Format(_("File\r\n\"%s\"\r\nnot found!"), {ATaskPath});
      if (Nr > 0) text = Format(_("Automatic backup %u: "), {Nr}) + text;
      ui_.ShowError(text);
    }
    Log.CloseLogFile(true, exit_state_);
    return brError;
  }
  TBuResult result = brError;
  if (form_.ReadTaskFile(ATaskPath, true, InterAct)) {
    ActTaskName = ATaskPath;
    LoadedTaskName = ATaskPath;
    // The rescan runs before the log name is built, so the first source volume used in the name's
    // placeholders reflects the rescanned folders.
    RescanBeforeRun(*this);
    // An FTP task has no local destination, so destination placeholders in the log name expand
    // against an empty text.
    const std::string dest = form_.Task.BuFtp ? std::string() : form_.Task.Destination;
    const std::string volume = form_.GetFirstSourceVolume();
    const std::string log_name =
        ExpandLogNameForDest(form_.Task.TaskLogName, ATaskPath,
                             ExpandDestPlaceholders(dest, volume, form_.Task.BackupCount));
    const int open = Log.OpenLogFile(form_.Task.TaskProtMode,
                                     log_name, form_.Task.MailMode != mmNone && Mail && Mail->Available());
    Log.ShowErrors = form_.Task.ShowErrors;
    Log.CheckLogError(open, prompt_errors);
    // A zip name from the command line takes precedence over the task's own template.
    ZipName = MakeZipName(!CmdZip.empty() ? CmdZip : form_.Task.ZipName);
    CopyPriority = Priority;
    result = RunBackup(Nr, ATaskPath, InterAct);
    if (result != brError && form_.ReplSourceDir.empty()) {
      // A run that did not back up everything must not move the reference of
      // "changed since the last backup": the files it missed would be skipped.
      const TDateTime run_start = form_.StartTime;
      // Example: a run cancelled with files missed hands the previous LastBackupTime to the
      // statistics in place of this run's start. The next incremental run then still sees those
      // files as changed. The real start time is put back right after.
      if (exit_state_ != kExitOK || BuStatus != bsOK) form_.StartTime = form_.Task.LastBackupTime;
      const size_t old_lines = form_.LogLines.size();
      form_.UpdateTaskStatistics(ATaskPath);
      // Only the lines UpdateTaskStatistics appended to the form's log lines are copied into the
      // run log; earlier ones were already written.
      for (size_t i = old_lines; i < form_.LogLines.size(); ++i) Log.WriteToLog(form_.LogLines[i]);
      form_.StartTime = run_start;
    }
  } else {
    if (!form_.Prompts().LastError.empty()) ui_.ShowError(form_.Prompts().LastError);
  }
  Log.CloseLogFile(true, exit_state_);
  // A log that could not be written turns only a clean exit into an error state; an exit state
  // that is already a failure is kept.
  if (Log.WriteFailed() && exit_state_ == kExitOK) exit_state_ = kExitErrors;
  return result;
}

bool TBackupRun::AskEncryptionPassword(TInteraction InterAct, const std::string& title) {
  const TBackupTaskData& task = form_.Task;
  // The sources are tried in a fixed order: a fixed task password, then one supplied by the
  // caller, then a prompt. A fixed-password flag with an empty password falls through to the next
  // source.
  if (task.FixPassword && !task.CryptPwd.empty()) {
    ActPwd = task.CryptPwd;
    return true;
  }
  if (!SuppliedPassword.empty()) {
    ActPwd = SuppliedPassword;
    return true;
  }
  // A run that may not ask has no one to answer: it fails instead of
  // waiting or silently backing up without encryption.
  const bool may_ask = InterAct == iaPrompt || InterAct == iaErrorPrompt;
  if (!may_ask) {
    Log.WriteToLog("  *** " + _("Canceled by user") + " (" +
                   _("No encryption password available for an unattended run") + ")");
    return false;
  }
  std::string password;
  if (!ui_.InputPassword(_("File encryption"), title + "\r\n" + _("uses file encryption!"), password)) {
    Log.WriteToLog("  *** " + _("Canceled by user"));
    return false;
  }
  // Confirming an empty password returns true with an empty ActPwd; PrepareEncryption then turns
  // encryption off for this run.
  if (password.empty()) {
    if (!ui_.Confirm(_("No encryption password specified!\r\nContinue backup without encryption?"))) {
      Log.WriteToLog("  *** " + _("Canceled by user"));
      return false;
    }
  }
  ActPwd = password;
  return true;
}

void TBackupRun::WriteHeader(int Nr, const std::string& ATaskPath) {
  const TBackupTaskData& task = form_.Task;
  if (Nr < 1) {
    // Runs with Nr below 1 log the file name at level 3. Scheduled runs instead put LoadedTaskName
    // into the mail, and at level 2 into the log.
    Log.WriteToLog(3, "  " + _("Filename: ") + ATaskPath);
    const int source = TSuiteGlobals::Current().StartSource;
    // StartSource 1 to 5 indexes kTexts; 0 and any other value add no start line. The table's
    // texts are translated when they are used.
    if (source >= 1 && source <= 5) {
      static const char* const kTexts[] = {"", "Started by Windows Task Scheduler", "Started by Veltmail",
                                           "Started by SvStarter", "Started by SvPlaner",
                                           "Started by ZeVaz"};
      Log.LogInfo = "  ->  " + _(kTexts[source]);
      Log.WriteToLog(1, Log.LogInfo);
    }
  } else {
    Mail1("      " + _("Filename: ") + LoadedTaskName, 2);
  }
  Mail1("  " + _("Computer: ") + GetLocalComputerName(), 2);
  Log.WriteToLog(1, "  " + _("Method: ") + GetDestModeText(task.DestMode, task.MaxZipSize));
  // Below log mode 2 the header stops after the method line, so no settings or options lists are
  // written.
  if (Log.CurrentLogMode() < 2) return;
  std::vector<std::string> settings;
  // The copy-related settings apply only to file-copy modes; the settings after this block are
  // listed for zip modes too.
  if (task.DestMode < dmZipTask) {
    if (task.Compress) settings.push_back(_("Compress files") + (task.CompressAsZip ? " " + _("as zip") : ""));
    else if (task.CompressAsZip) settings.push_back(_("as zip"));
    if (task.CopyAltStreams) settings.push_back(_("Copy alternate data streams"));
    if (task.CopySummary) settings.push_back(_("Copy document summary"));
    if (task.CopyPermissions) settings.push_back(_("Copy file permissions"));
    if (task.CreationTime) settings.push_back(_("Copy creation time"));
  }
  if (task.CopyNoAttributes) settings.push_back(_("Do not copy file attributes"));
  if (Encrypt) settings.push_back(_("Encrypt files"));
  if (task.EncryptFilenames) settings.push_back(_("Encrypt filenames"));
  if (task.Verify) settings.push_back(_("Verify copied files"));
  if (task.EmptyDirs) settings.push_back(_("Delete empty directories at destination"));
  if (task.DeleteSource) settings.push_back(_("Delete source files after backup"));
  auto write_list = [&](const std::string& head, const std::vector<std::string>& items) {
    // The first item follows the head, and later items are indented by the head's width so they
    // line up under it. Example: "  Settings: Compress files", then twelve spaces and "Verify
    // copied files".
    for (size_t i = 0; i < items.size(); ++i)
      Log.WriteToLog(2, (i == 0 ? head : std::string(head.size(), ' ')) + items[i]);
  };
  write_list("  " + _("Settings: "), settings);
  std::vector<std::string> options;
  if (task.SyncMode != 0) {
    static const char* const kSync[] = {"", "All files", "Selected files, retain other",
                                        "Selected files, delete other"};
    // The clamp keeps the index inside kSync: SyncMode 5 shows "Selected files, delete other", and
    // a negative value shows "All files".
    options.push_back(_("Synchronize") + " - " + _(kSync[std::clamp(task.SyncMode, 1, 3)]));
  }
  if (task.KeepBak || task.KeepSync) {
    std::string when;
    if (task.KeepBak) when = _("During backup");
    // With both flags set the text becomes "During backup and During synchronization".
    if (task.KeepSync) when += (when.empty() ? "" : " " + _("and") + " ") + _("During synchronization");
    options.push_back(_("Security backup of old file versions") + ": " + when);
  }
  if (task.MailMode != mmNone) options.push_back(_("Send mail after backup"));
  const bool pre = (task.BuPreCmd.Wait & epEnabled) && !task.BuPreCmd.Command.empty();
  const bool post = (task.BuPostCmd.Wait & epEnabled) && !task.BuPostCmd.Command.empty();
  const TCommandContext ctx = CommandContext();
  const std::string ext_head = _("External programs: ");
  // With both commands, the "before" text takes its own options line and the "after" text follows
  // on a second line, indented by the width of the head. With one command, a single line is
  // written.
  if (pre || post) {
    std::string first = ext_head;
    if (pre) first += Format(_("before Backup (%s)"), {GetCommandDisplayText(task.BuPreCmd.Command, -2, ctx)});
    if (post) {
      const std::string after = Format(_("after Backup (%s)"), {GetCommandDisplayText(task.BuPostCmd.Command, -2, ctx)});
      if (pre) {
        options.push_back(first);
        first = std::string(ext_head.size(), ' ') + after;
      } else {
        first += after;
      }
    }
    options.push_back(first);
  }
  write_list("  " + _("Options:  "), options);
}

bool TBackupRun::CheckConfiguration(const std::string& ATaskPath) {
  const TBackupTaskData& task = form_.Task;
  // The refusal's first line, after the start line.
  auto refuse = [&](int state) {
    // The log has not been begun when RunBackup checks the configuration, so each refusal writes
    // the start line itself.
    Log.BeginLog(StartTime, Title);
    Log.WriteToLog("  *** " + _("Invalid task configuration") + ": " + ATaskPath);
    exit_state_ = state;
  };
  // An FTP task needs a host where a local task needs a destination; either task also needs at
  // least one source folder.
  const std::string dest_text = task.BuFtp ? task.FtpPar.Host : task.Destination;
  if (dest_text.empty() || form_.DirCount() < 1) {
    refuse(kExitInvalidTask);
    return false;
  }
  if ((task.KeepBak && !AreSecCopyNamesSafe(task.BakSec, false)) ||
      (task.KeepSync && !AreSecCopyNamesSafe(task.SyncSec, true))) {
    // A prefix or suffix holding a path would move old versions out of
    // the destination, over whatever is there.
    refuse(kExitInvalidTask);
    Log.WriteToLog("      -> " + _("Invalid names of security copies!"));
    return false;
  }
  if (task.DestMode == dmRootFolder && form_.HasDuplicateLastDirNames()) {
    // Two source folders of the same last name would write into, clear and
    // synchronise one destination folder: refused like the task check does.
    refuse(kExitInvalidTask);
    // One log line per line of the message: line breaks in log text are
    // escaped.
    const std::string text = Format(_("The selected method \"%s\" requires\r\n"
                                      "unique names of the last subdirectory of each selected path!"),
                                    {_("Separated by root directory")});
    // Example: the message splits at its first CR LF into "-> The selected method ... requires"
    // and an indented second line. A text without a break is logged whole on one line.
    const size_t br = text.find("\r\n");
    Log.WriteToLog("      -> " + text.substr(0, br));
    if (br != std::string::npos) Log.WriteToLog("         " + text.substr(br + 2));
    return false;
  }
  return true;
}

std::string TBackupRun::TitleSuffix(int Nr, int mode_index) const {
  std::string suffix;
  // The precedence is: an interactive run with a /mode: switch shows that mode, otherwise a
  // sync-capable run shows " (S)", otherwise a scheduled run shows a non-zero mode. mode_index
  // indexes kSuffix, so it must lie between 0 and 3.
  if (Nr < 1 && SpecMode > 0) {
    static const char* const kSuffix[] = {"", " (F)", " (D)", " (I)"};
    suffix = kSuffix[mode_index];
  } else if (SyncAllowed) {
    suffix = " (S)";
  } else if (Nr > 0 && mode_index > 0) {
    static const char* const kSuffix[] = {"", " (F)", " (D)", " (I)"};
    suffix = kSuffix[mode_index];
  }
  // Example: " (F)" becomes " (F)+(Encrypted)", and an empty suffix becomes " (Encrypted)".
  if (Encrypt) suffix += (suffix.empty() ? " " : "+") + _("(Encrypted)");
  return suffix;
}

bool TBackupRun::RunCommandBefore(TInteraction InterAct) {
  const TBackupTaskData& task = form_.Task;
  // A command that is not enabled, or has no text, counts as success and shows nothing.
  if (!(task.BuPreCmd.Wait & epEnabled) || task.BuPreCmd.Command.empty()) return true;
  const TCommandContext ctx = CommandContext();
  const std::string shown = GetCommandDisplayText(task.BuPreCmd.Command, -1, ctx);
  ui_.SetPrompt(_("External program before backup"), shown);
  const TExtProgResult r = RunExternalProgram(task.BuPreCmd, InterAct, -1, ctx, Log, ui_);
  const std::string line = GetCommandResultLine(r, shown);
  if (!line.empty()) Mail1(line, 0);
  // Any code other than 0 or 1 marks the external program as failed, including the codes that
  // still let the backup go on.
  if (r.Result != 1 && r.Result != 0) ExternalProgramFailed = true;
  // A program that failed or could not run stops the backup; one that is
  // missing does not.
  return r.Result != 2 && r.Result != 3;
}

// What a run holds from its configuration check to its return, given back
// however it returns.
class TBackupRun::TRunResources {
 public:
  // own_lock is true only when this run created the lock file, so only that run removes it.
  TRunResources(TBackupRun& run, bool own_lock) : run_(run), own_lock_(own_lock) {}
  ~TRunResources() {
    // The release order is: the lock file, the destination lock, the network connection, the
    // cipher objects, the password and then the shadow copy. All of it runs on every return after
    // the configuration check, including an exception leaving RunBackup.
    if (own_lock_) RemoveLockFile();
    run_.DestLock.Release();
    // A connection the run made with the task's account never outlives it
    // (the end of the run has cancelled it already when it got there).
    CloseNetConnection();
    run_.Encryption.reset();
    run_.RetiredEncryptions.clear();
    run_.SpareEncryptions.clear();
    // The password's bytes are overwritten before the string is emptied; clear() alone leaves them
    // in the buffer.
    WipeString(run_.ActPwd);
    run_.ActPwd.clear();
    run_.VssThread.reset();  // never leave a snapshot behind
  }
  TRunResources(const TRunResources&) = delete;
  TRunResources& operator=(const TRunResources&) = delete;

 private:
  TBackupRun& run_;
  bool own_lock_;
};

TBuResult TBackupRun::RunBackup(int Nr, const std::string& ATaskPath, TInteraction InterAct) {
  // The folder counters are saved before anything changes them, so the end of the run can restore
  // them.
  SaveFolderCounters();
  Log.InitLog(_("Data backup"));
  // The machine stays awake (and the display on, unless the task allows it
  // to switch off) until the end of the run lets it go, or until the run
  // returns, however it ends.
  KeepAwake = std::make_unique<ScopedKeepAwake>(!form_.Task.DisplayOff, _("Backup in progress"));
  // The keep-awake result is read now but logged only after the header, because the log has not
  // been begun yet.
  const int keep_awake_result = KeepAwake->Result();
  struct TKeepAwakeEnd {
    std::unique_ptr<ScopedKeepAwake>& lock;
    // KeepAwake is reset on every way out of RunBackup. Being declared first, it is reset after
    // the run's resources are released.
    ~TKeepAwakeEnd() { lock.reset(); }
  } keep_awake_end{KeepAwake};
  Title = RunTitle(Nr, ATaskPath);
  ResetRunState();
  // The configuration is checked before the resources are built, so a refused task never creates a
  // lock file or asks for a password.
  if (!CheckConfiguration(ATaskPath)) return brError;
  const TRunResources resources(*this, CreateLockFile(TSuiteGlobals::Current().SettingsDir, ATaskPath));
  if (!PrepareEncryption(InterAct)) {
    // Nothing was backed up: this is a failure, never a success.
    exit_state_ = kExitAborted;
    return brError;
  }
  const TRunPrompts prompts = PromptsOf(InterAct);
  Heute = Today();
  Selection.Heute = Heute;
  Selection.LastBackupTime = form_.Task.LastBackupTime;
  Selection.CmdTmPeriod = form_.CmdTmPeriod;
  SyncAllowed = IsSyncAllowed();
  int mode_index = 0;
  std::string mode_label;
  // The mode index and label are needed by the title suffix and by BaseDest's mode placeholder, so
  // they are fixed first.
  ApplyBackupMode(mode_index, mode_label);
  Title += TitleSuffix(Nr, mode_index);
  // The log and mail report begin.
  Log.BeginLog(StartTime, Title);
  WriteHeader(Nr, ATaskPath);
  if (keep_awake_result != 0)
    Log.WriteToLog(3, "  " + _("The system may go to sleep during the backup") + " (" +
                          SystemErrorMessage(static_cast<uint32_t>(keep_awake_result)) + ")");
  // A cancel at this point ends through EndCancelledRun; the resources are still released when the
  // function returns.
  if (TimeSlotCancels() || !StartProgressAndCommandBefore(InterAct, mode_index)) {
    EndCancelledRun();
    return brError;
  }
  TBuResult result = brError;
  try {
    if (form_.Task.UseVss) CreateShadowCopy();
    TotalSize = TotalOfSelectedFolders();
    std::string folder;
    // Network-share and FTP prompts are allowed only when the wait value is 0, that is, for
    // interactions WaitValue maps to 0, such as iaPrompt.
    const bool ready = form_.Task.BuFtp ? PrepareFtpDestination(folder, prompts.Wait == 0)
                                        : PrepareLocalDestination(folder, prompts.Wait == 0);
    if (ready) BackupIntoDestination(folder, mode_index, mode_label, prompts);
    // The FTP client disconnects before EndOfRun, so the command after the backup and the mail run
    // without the connection.
    if (Ftp) Ftp->Disconnect();
    result = EndOfRun(Nr, prompts.Wait, SyncAllowed, InterAct);
  } catch (const std::exception& e) {
    Log.WriteToLog("  *** " + _("Unexpected error during backup") + " (" + e.what() + ")");
    ui_.ShowResult(psError, _("Backup completed"), prompts.Wait, 7, " ",
                   _("Unexpected error during backup"));
    exit_state_ = kExitErrors;
    result = brError;
  }
  // The copies still on their way are dropped on both paths, the normal one and the caught
  // exception.
  CancelCopies(0, true);
  return result;
}

void TBackupRun::SaveFolderCounters() {
  for (int i = 0; i < form_.DirCount(); ++i) {
    TExtensionList& d = form_.Dir(i);
    // The S* fields keep the last run's counts and bytes while this run overwrites the I* fields;
    // RestoreFolderCounters copies them back.
    d.SCount = d.ICount;
    d.SBytes = d.IBytes;
    d.SSyncCount = d.SyncCount;
  }
}

void TBackupRun::ResetRunState() {
  StartTime = Now();
  // The form gets the same start time; DoBackupJob may later swap it for the statistics.
  form_.StartTime = StartTime;
  ActPwd.clear();
  TimeOutCount = form_.Task.TimeOutMax;
  BuStatus = bsOK;
  form_.BuStatus = bsOK;
  Totals = TRunCounters();
}

bool TBackupRun::PrepareEncryption(TInteraction InterAct) {
  const TBackupTaskData& task = form_.Task;
  Encrypt = false;
  // A task without encryption leaves Encrypt false and always succeeds.
  if (!task.Encrypt) return true;
  if (!AskEncryptionPassword(InterAct, Title)) return false;
  Encrypt = !ActPwd.empty();
  // A cipher object is built only for file-copy modes; zip modes get none here.
  if (Encrypt && task.DestMode < dmZipTask)
    Encryption = std::make_unique<TEncryption>(ActPwd, form_.GetEncryptionMode(ActPwd), task.TaskBufferSize);
  return true;
}

TBackupRun::TRunPrompts TBackupRun::PromptsOf(TInteraction InterAct) const {
  TRunPrompts p;
  p.Wait = WaitValue(InterAct, WaitSeconds);
  p.Questions = InterAct == iaPrompt || InterAct == iaErrorPrompt;
  // iaQuietError may still ask for a missing medium, although it asks no other questions.
  p.MediaPrompts = p.Questions || InterAct == iaQuietError;
  return p;
}

bool TBackupRun::IsSyncAllowed() const {
  const TBackupTaskData& task = form_.Task;
  // Zip modes never synchronise, and dmOneFolder does so only with fewer than two source folders.
  return task.SyncMode >= 1 &&
         (task.DestMode == dmDriveFolders || task.DestMode == dmFullPath || task.DestMode == dmRootFolder ||
          (task.DestMode == dmOneFolder && form_.DirCount() < 2));
}

bool TBackupRun::TimeSlotCancels() {
  if (form_.CmdTmPeriod.Mode == tmPrompt) {
    Log.WriteToLog("  *** " + _("Canceled by user"));
    return true;
  }
  if (form_.CmdTmPeriod.Mode == tmError) {
    Log.WriteToLog("  *** " + _("Invalid time slot from command line!"));
    return true;
  }
  return false;
}

bool TBackupRun::StartProgressAndCommandBefore(TInteraction InterAct, int mode_index) {
  const TBackupTaskData& task = form_.Task;
  ui_.ShowProgressWindow(Title);
  // BaseDest is set before the command runs because CommandContext passes it to the command.
  BaseDest = ExpandDestPlaceholders(ReplaceModePlaceholder(task.Destination, mode_index),
                                    form_.GetFirstSourceVolume(), task.BackupCount);
  bool go_on = RunCommandBefore(InterAct);
  // A stop pressed while the command ran cancels the run even when the command succeeded.
  if (ui_.Stopped()) go_on = false;
  if (!go_on) ui_.CloseProgressWindow();
  return go_on;
}

void TBackupRun::EndCancelledRun() {
  const TBackupTaskData& task = form_.Task;
  Log.WriteToLog(3, std::string());
  Mail1("  ==> " + _("End") + ": " + TimeStampToText(Now()) + " - " + Title);
  std::string error;
  // The cancel mail is flagged as having errors, and its send error is not logged here.
  if (task.MailMode != mmNone && Mail && Mail->Available())
    Mail->SendMail(_("Backup on "), LoadedTaskName, StartTime, Now(), _("Canceled by user"),
                   _("Backup was canceled!"), MailBody, true, error);
  // A run cancelled before copying ends with the errors state.
  exit_state_ = kExitErrors;
}

int64_t TBackupRun::TotalOfSelectedFolders() const {
  const bool by_size = TSuiteGlobals::Current().ProgramSettings.ViewSettings.SizeProgress;
  int64_t total = 0;
  for (int i = 0; i < form_.DirCount(); ++i) {
    const TExtensionList& d = form_.Dir(i);
    if (!d.Selected) continue;
    // Only ticked folders count, and negative counts or sizes count as 0.
    total += by_size ? std::max<int64_t>(d.IBytes, 0) : std::max<int32_t>(d.ICount, 0);
  }
  return total;
}

void TBackupRun::BackupIntoDestination(const std::string& Folder, int mode_index, const std::string& mode_label,
                                       const TRunPrompts& Prompts) {
  BaseDir = Folder;
  LogBackupMode(mode_index, mode_label);
  // The time stamp of an earlier clearing is read only when clearing a local destination; FTP runs
  // keep their previous LastTimeStamp.
  if (ClearDest && !Ftp) LastTimeStamp = ReadTimeStampFile(BaseDir);
  BackupSourceFolders(Prompts.Questions, Prompts.MediaPrompts);
  Log.WriteErrorSummary();
  Log.WriteToLog(3, std::string());
  AfterAllFolders();
}

void TBackupRun::LogBackupMode(int mode_index, const std::string& mode_label) {
  const TBackupTaskData& task = form_.Task;
  if (task.DestMode >= dmZipTask)
    Mail1("  " + _("Backup mode") + ": " + _("Create new zip archives"));
  else
    Mail1("  " + _("Backup mode") + ": " + mode_label + " " + _("to") + " \"" + BaseDir + "\"");
  // The comparison lines appear only at verbose level, when not clearing, and in file-copy modes
  // only when the mode index is 0.
  if (Log.CurrentLogMode() < lmVerbose || ClearDest || (mode_index != 0 && task.DestMode < dmZipTask)) return;
  // How files are compared, under the mode.
  const std::string indent(_("Backup mode").size() + 4, ' ');
  if (UseArch) {
    std::string line = _("Archive bit:") + " " + _("Use");
    if (ArchBit) line += " + " + _("Reset");
    if (task.OnlyArch) line += " (" + _("Only files with archive bit set") + ")";
    Log.WriteToLog(3, indent + line);
  } else if (task.DestMode < dmZipTask) {
    std::string line = _("Compare timestamps");
    if (ArchBit) line += " (" + _("Archive bit:") + " " + _("Reset") + ")";
    Log.WriteToLog(3, indent + line);
  }
}

void TBackupRun::BackupSourceFolders(bool interactive, bool media_prompts) {
  // Staging files of runs that were killed (they may hold encrypted data).
  RemoveStaleStaging(GetWorkTempDir());
  if (form_.Task.DestMode >= dmZipTask) ZipRun = std::make_unique<TZipBackup>(*this);
  for (int i = 0; i < form_.DirCount(); ++i) {
    if (ui_.Stopped()) {
      // Only the first stop sets the status, to "cancel all" or to a single cancel, as the user
      // chose.
      if (BuStatus == bsOK) BuStatus = ui_.CancelAll() ? bsCancelAll : bsCanceled;
      break;
    }
    // BackupOneFolder returns false when a medium prompt is closed; a status other than OK set by
    // the folder also ends the loop.
    if (!BackupOneFolder(i, interactive, media_prompts)) break;
    if (BuStatus != bsOK) break;
  }
  if (ZipRun) {
    // The zip archive is completed with the run's totals even after a cancel, so what was written
    // stays usable.
    ZipRun->Complete(Totals);
    ZipRun.reset();
  }
  // The form receives the final status for the statistics and the end of the run.
  form_.BuStatus = BuStatus;
}

void TBackupRun::LogFolderHeader(int index, const TExtensionList& entry, const std::string& resolved,
                                 const std::string& rel, const std::string& drive) {
  // The blank separator line is written only in log mode 3.
  if (Log.CurrentLogMode() == 3) Log.WriteToLog(3, std::string());
  Log.LogTime = false;
  Log.WriteToLog(1, "  " + OrdinalText(index + 1) + _("Directory") + ": ");
  std::string source = "  " + _("Source: ");
  // A folder given by volume name is shown as ":name:/rel (resolved path)"; otherwise the stored
  // path is shown.
  if (!entry.VName.empty())
    source += ":" + entry.VName + ":/" + rel + " (" + resolved + ")";
  else
    source += entry.SPath;
  MailBody.push_back(source);
  Log.WriteToLog(1, "  " + source);
  if (!ReplSourceDrv.empty())
    Log.WriteToLog(1, std::string(std::string("  Source: ").size() + 2, ' ') + "(" + ReadPath(resolved) + ")");
  (void)drive;
}

}  // namespace sv
