// TRunLog: opening with rotation and locked-file fall-back, level filtering,
// numbered errors, the summary and the "SvErrors.log" block.
#include "backup/run/run_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "foundation/bu_consts.h"
#include "foundation/error_texts.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/system_info.h"
#include "foundation/translate.h"
#include "foundation/win_api_services.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {

namespace fs = std::filesystem;

namespace {

bool IsAbsoluteName(const std::string& name) {
  return !name.empty() && (name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos);
}

std::string WithoutExtension(const std::string& name) {
  const fs::path p(name);
  if (!p.has_extension()) return name;
  return name.substr(0, name.size() - p.extension().string().size());
}

std::string ExtensionOf(const std::string& name) { return fs::path(name).extension().string(); }

// Opens an existing file for appending; nullptr with `error` set on failure.
// Not inherited by the programs the run starts ('e': close on exec).
std::FILE* OpenAppend(const std::string& name, int& error) {
  std::FILE* f = std::fopen(name.c_str(), "abe");
  error = f ? 0 : ErrnoToWinError(errno);
  return f;
}

// A run holds a lock on its log file while it writes it, so that a run of
// the same task started meanwhile writes a log of its own instead of
// deleting or interleaving this one. Only regular files: a log written to
// a device is nobody's to hold. False when another run holds it.
bool LockInUse(std::FILE* f) {
  struct stat st {};
  const int fd = fileno(f);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
  int rc;
  do rc = flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Whether anything of that name exists; its size in `size` when asked.
bool Exists(const std::string& name, int64_t* size = nullptr) {
  FileStat st;
  if (FileSystem::Current().Stat(name, true, &st) != 0) return false;
  if (size) *size = static_cast<int64_t>(st.size);
  return true;
}

// Holds the folder of the log files while a run picks its log's name and
// opens it: two runs started together must not both find one name free
// before either holds it. Nothing is held where folders cannot be locked,
// nor after some seconds: a folder that someone else keeps locked (a shared
// one such as /tmp) must not keep the run from starting.
class TLogFolderLock {
 public:
  explicit TLogFolderLock(const std::string& folder)
      : fd_(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    for (int waited_ms = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0 && waited_ms < 5000; waited_ms += 10) {
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~TLogFolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  TLogFolderLock(const TLogFolderLock&) = delete;
  TLogFolderLock& operator=(const TLogFolderLock&) = delete;

 private:
  int fd_;
};

// A file that exists and cannot be opened for writing, or that another run
// writes.
bool IsLocked(const std::string& name) {
  if (!Exists(name)) return false;
  int error = 0;
  std::FILE* f = OpenAppend(name, error);
  if (!f) return true;
  const bool free = LockInUse(f);
  std::fclose(f);
  return !free;
}

std::string TempFolder() {
  const TSvSettings& settings = TSuiteGlobals::Current().ProgramSettings;
  return ForceDirOrDefault(settings.Directories.TempDir, GetWorkTempDir());
}

// Creates the mail copy of a log, "<prefix> yy-mm-dd hh-nn-ss.log" in
// `folder`, as a new file of its own with the UTF-8 mark: runs that start in
// the same second (parallel runs, tasks of one list) each get theirs, the
// later one under the next free second, so that no run writes into, or
// deletes, the copy of another. 0 or the Windows error code.
int CreateMailCopy(const std::string& folder, const std::string& prefix, TDateTime now, std::string& name) {
  FileSystem& files = FileSystem::Current();
  OpenOptions options;
  options.access = OpenAccess::kWrite;
  options.disposition = OpenDisposition::kCreateNew;
  options.permissions = 0600;
  options.no_follow = true;
  int result = ERROR_FILE_EXISTS;
  constexpr int kSecondsTried = 600;
  for (int k = 0; k < kSecondsTried && result == ERROR_FILE_EXISTS; ++k) {
    name = AddPathDelimiter(folder) + prefix + FormatDateTime(" yy-mm-dd hh-nn-ss", now + k / 86400.0) + ".log";
    std::unique_ptr<FileHandle> file;
    result = files.Open(name, options, &file);
    if (result != 0) continue;
    static const char kUtf8Mark[] = "\xEF\xBB\xBF";
    size_t done = 0;
    result = file->Write(kUtf8Mark, 3, &done);
    if (result == 0) result = file->Close();
    if (result != 0) files.RemoveFile(name);
  }
  return result;
}

}  // namespace

TRunLog::~TRunLog() {
  if (fProt) std::fclose(fProt);
  if (fMail) std::fclose(fMail);
  if (!TempLogName.empty()) FileSystem::Current().RemoveFile(TempLogName);
}

bool TRunLog::LevelPasses(int log_mode, int line_mode) const {
  const int p = log_mode & 7;
  if ((p & 3) == 0) return false;
  if ((p & 3) >= (line_mode & 3)) return true;
  return (p & 4) != 0 && (p & 3) == 1 && (line_mode & 4) != 0;
}

bool TRunLog::WriteRaw(std::FILE* f, const std::string& line, bool flush) {
  if (!f) return true;
  bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  ok = std::fwrite("\r\n", 1, 2, f) == 2 && ok;
  if (flush) ok = std::fflush(f) == 0 && ok;
  return ok && !std::ferror(f);
}

void TRunLog::NoteWriteFailure(int error) {
  if (write_failed_) return;
  write_failed_ = true;
  // The log cannot tell it: standard error does, once.
  std::fprintf(stderr, "%s\n",
               (Format(_("Log file \"%s\" cannot be written"), {LastLogFile}) + " (" +
                SystemErrorMessage(error != 0 ? error : ERROR_WRITE_FAULT) + ")")
                   .c_str());
}

bool TRunLog::CheckWritten() {
  if (fProt && (std::fflush(fProt) != 0 || std::ferror(fProt))) NoteWriteFailure(ErrnoToWinError(errno));
  return !write_failed_;
}

int TRunLog::OpenLogFile(int APm, const std::string& ALogName, bool MailLog) {
  int mode;
  bool new_file;
  if (CmdProtMode >= 0) {
    mode = CmdProtMode % 10;
    new_file = CmdProtMode > 10;
  } else {
    mode = APm & 0xFF;
    new_file = (APm & 0x100) != 0;
  }
  if (fProt) {
    std::fclose(fProt);
    fProt = nullptr;
  }
  write_failed_ = false;
  ActMode = mode & 7;
  ErrorSummary = (mode & 0x80) != 0;
  print_ = (mode & 0x40) != 0;
  TempMode = 0;
  if (MailLog || print_) TempMode = (mode & 7) ? (mode & 7) : 1;
  int result = 0;
  const TSuiteGlobals& globals = TSuiteGlobals::Current();
  if (ActMode > 0) {
    std::string name;
    if (ALogName.empty()) {
      name = globals.DefaultLogName.empty() ? GetLogDir() + "SvMain.log" : globals.DefaultLogName;
    } else if (IsAbsoluteName(ALogName)) {
      name = ALogName;
    } else {
      name = GetLogDir() + ALogName;
    }
    ForceDirectories(fs::path(name).parent_path().string());
    const TLogFolderLock picking(fs::path(name).parent_path().string());
    const std::string base = WithoutExtension(name);
    for (int n = 1; IsLocked(name); ++n) name = base + "-" + std::to_string(n) + ".log";
    LastLogFile = name;
    // Rotation of a file beyond the size limit: it goes to a name with
    // today's date, unless that name is taken already.
    FileSystem& files = FileSystem::Current();
    std::string moved_to;
    const int64_t limit = int64_t(globals.ProgramSettings.LogSettings.LogSize) *
                          (globals.ProgramSettings.LogSettings.DecimalSizes ? 1000 : 1024);
    int64_t size = 0;
    if (Exists(name, &size) && size > limit) {
      const std::string dated = WithoutExtension(name) + " " + FormatDateTime("yyyy-mm-dd", Now()) +
                                ExtensionOf(name);
      if (!Exists(dated) && files.Rename(name, dated) == 0) moved_to = dated;
    }
    if (new_file && moved_to.empty()) files.RemoveFile(name);
    if (!Exists(name)) result = CreateUtf8File(name);
    if (result == 0) {
      fProt = OpenAppend(name, result);
      if (fProt) LockInUse(fProt);
      if (fProt && !moved_to.empty()) {
        WriteRaw(fProt, Format(_("Continuation of \"%s\""), {moved_to}), false);
        WriteRaw(fProt, std::string(), false);
      }
    }
    if (result != 0) ActMode = 0;
  }
  CloseTempLog();
  TempLogName.clear();
  LogHeader.clear();
  if (result == 0 && (MailLog || print_)) {
    std::string temp;
    const int created = CreateMailCopy(TempFolder(), globals.ProgramSettings.LogSettings.MailLogPrefix, Now(), temp);
    if (created == 0) {
      int error = 0;
      fMail = OpenAppend(temp, error);
      TempProt = fMail != nullptr;
      TempLogName = temp;
      if (!fMail) result = error;
    } else {
      result = created;
    }
  }
  LogErrorList.clear();
  ErrorWindow.clear();
  ErrorListActive = true;
  return result;
}

void TRunLog::CheckLogError(int ErrorCode, bool Prompt, void (*show_error)(const std::string&)) {
  if (ErrorCode <= 0) return;
  NoteWriteFailure(ErrorCode);
  if (Prompt) {
    if (show_error)
      show_error(_("Error opening log file!") + "\r\n" + SystemErrorMessage(ErrorCode) + "\r\n" +
                 LastLogFile);
  } else if (EventSourceRegistered("Savrin")) {
    WriteEventLog("Savrin", 1, 1, {}, static_cast<int>(0xC000000D));
  }
}

void TRunLog::InitLog(const std::string& Action) {
  LogTime = false;
  LogInfo.clear();
  LogHeader = GetProgramTitle(4) + Format(" [%.2x] - ", {ActMode}) + Action;
  WriteToLog(1, LogHeader);
  WriteToLog(2, "  " + _("Operating system: ") + GetWindowsVersionText());
}

void TRunLog::BeginLog(TDateTime dt, const std::string& Desc) {
  LogBegin = "  ==> " + _("Start: ") + TimeStampToText(dt) + " - " + Desc;
  WriteToLog(1, LogBegin);
}

void TRunLog::WriteToLog(int Mode, const std::string& AMsg) {
  if (line_sink_) {
    line_sink_->push_back([Mode, AMsg](TRunLog& log) { log.WriteToLog(Mode, AMsg); });
    return;
  }
  std::string line = EscapeControlChars(AMsg);
  if (CurrentLogMode() == 3 && LogTime && !AMsg.empty()) {
    size_t cut = 0;
    while (cut < 4 && cut < line.size() && line[cut] == ' ') ++cut;
    line = "  " + FormatDateTime("hh:nn:ss.zzz", Now()) + ": " + line.substr(cut);
  }
  const bool verbose = CurrentLogMode() == 3;
  if (fProt && LevelPasses(ActMode, Mode) && !WriteRaw(fProt, line, verbose))
    NoteWriteFailure(ErrnoToWinError(errno));
  if (TempProt && fMail && LevelPasses(TempMode, Mode)) WriteRaw(fMail, line, verbose);
}

void TRunLog::WriteErrorToLog(int Mode, const std::string& GMsg, const std::string& AMsg,
                              const std::string& EMsg1, const std::string& EMsg2) {
  if (line_sink_) {
    line_sink_->push_back([=](TRunLog& log) { log.WriteErrorToLog(Mode, GMsg, AMsg, EMsg1, EMsg2); });
    return;
  }
  std::string line;
  if (CurrentLogMode() > 1 && CurrentLogMode() >= Mode && ErrorSummary && ErrorListActive) {
    const size_t n = LogErrorList.size() + 1;
    std::string item = "(" + std::to_string(n) + ")" + (GMsg.empty() ? "" : " " + GMsg) + ": " +
                       EscapeControlChars(AMsg);
    LogErrorList.push_back(item);
    if (ShowErrors) ErrorWindow.push_back("(" + std::to_string(n) + ") " + EscapeControlChars(AMsg));
    line = "  *** " + item;
  } else {
    line = "  *** " + AMsg;
  }
  WriteToLog(Mode, line);
  if (CurrentLogMode() > 1 || (ActMode & 4) != 0) {
    if (!EMsg1.empty()) WriteToLog(Mode, "      -> " + EMsg1);
    if (!EMsg2.empty()) WriteToLog(Mode, "      -> " + EMsg2);
  }
}

void TRunLog::WriteErrorToLog(int Mode, const std::string& GMsg, const std::string& AMsg,
                              int ErrCode) {
  std::string detail;
  if (ErrCode != 0) detail = Format(_("System error: %s"), {SystemErrorMessage(ErrCode)});
  WriteErrorToLog(Mode, GMsg, AMsg, detail, std::string());
}

void TRunLog::WriteErrorSummary() {
  LogTime = false;
  if (!ErrorListActive || !ErrorSummary || LogErrorList.empty()) return;
  WriteToLog(2, "  *** " + _("Summary of errors:"));
  const size_t shown = std::min<size_t>(LogErrorList.size(), 100);
  for (size_t i = 0; i < shown; ++i) WriteToLog(2, "      => " + LogErrorList[i]);
  if (LogErrorList.size() > 100)
    WriteToLog(2, "      => " + Format(_("%u more errors"), {int64_t(LogErrorList.size() - 100)}));
}

void TRunLog::FlushLogFile(int Mode) {
  if (fProt && CurrentLogMode() >= Mode) std::fflush(fProt);
}

void TRunLog::ReleaseLogFile(int Mode) {
  if (fProt && CurrentLogMode() >= Mode) {
    std::fclose(fProt);
    fProt = nullptr;
  }
}

void TRunLog::ReopenLogFile(int Mode) {
  if (!fProt && CurrentLogMode() >= Mode && !LastLogFile.empty()) {
    int error = 0;
    fProt = OpenAppend(LastLogFile, error);
    if (fProt) LockInUse(fProt);
  }
}

void TRunLog::CloseTempLog() {
  if (fMail) {
    std::fclose(fMail);
    fMail = nullptr;
  }
  TempProt = false;
}

void TRunLog::CloseLogFile(bool ErrorLog, int ExitState) {
  if (ErrorLog && ExitState != kExitOK && !Portable) {
    if (ExitState != kExitAborted) ++FailedRuns;
    const std::string name = GetLogDir() + kErrorLogName;
    if (!Exists(name)) CreateUtf8File(name);
    int error = 0;
    std::FILE* f = OpenAppend(name, error);
    if (!f) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2000));
      f = OpenAppend(name, error);
    }
    if (f) {
      WriteRaw(f, LogHeader, false);
      WriteRaw(f, LogBegin, false);
      if (!LogInfo.empty()) WriteRaw(f, LogInfo, false);
      WriteRaw(f, "  *** " + GetBackupErrorText(ExitState), false);
      WriteRaw(f, std::string(), false);
      std::fclose(f);
    }
  }
  if (fProt) {
    bool ok = ActMode > 0 ? WriteRaw(fProt, std::string(), false) : true;
    ok = std::fflush(fProt) == 0 && ok;
    const int error = ErrnoToWinError(errno);
    ok = std::fclose(fProt) == 0 && ok;
    fProt = nullptr;
    if (!ok) NoteWriteFailure(error);
  }
  ActMode = 0;
  TempMode = 0;
  CloseTempLog();
  if (!TempLogName.empty()) {
    FileSystem::Current().RemoveFile(TempLogName);
    TempLogName.clear();
  }
  LogErrorList.clear();
  ErrorListActive = false;
}

}  // namespace sv
