// TRunLog: the writer of every run log (backup, verify, restore, clean-up).
// One log is open at a time. Lines are filtered by the run's log level,
// errors are numbered and listed again in a summary, a temporary copy can be
// kept for the mail report, and a failed backup adds a block to
// "SvErrors.log" in the log folder.
//
// Log mode word: bits 0-1 level (0 off, 1 short, 2 long, 3 verbose), 0x04
// warnings and details in a short log, 0x40 print, 0x80 error summary,
// 0x100 start a new file. Line levels: 1 short, 2 long, 3 verbose; +4 marks
// a warning or detail line that a short log with 0x04 also receives.
//
// Files are UTF-8 with a byte-order mark, lines end with CR LF. Control
// characters in a line (a file name may hold them) are written escaped, so
// no text can end a line or forge another. Writing never raises; a log that
// cannot be opened or written says so once on standard error and is marked
// failed (WriteFailed), which the run counts as an error. Used on one
// thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundation/date_time.h"

namespace sv {

class TRunLog {
 public:
  TRunLog() = default;
  ~TRunLog();
  TRunLog(const TRunLog&) = delete;
  TRunLog& operator=(const TRunLog&) = delete;

  // Opens the log (and the temporary copy when MailLog or the print bit ask
  // for one). ALogName: absolute, relative to the log folder, or empty for
  // the program's default log. A log file that cannot be opened for writing
  // is replaced by "<name>-<n>.log"; a file over the size limit is moved to
  // "<name> yyyy-mm-dd.log" first. 0 or the error code; with an error the
  // run goes on without a log.
  int OpenLogFile(int APm, const std::string& ALogName, bool MailLog);
  // Reports a failed open: Prompt shows the error through `show_error`
  // (when given), otherwise an event is reported when the event source is
  // registered. Nothing for ErrorCode <= 0.
  void CheckLogError(int ErrorCode, bool Prompt, void (*show_error)(const std::string&) = nullptr);
  // Header line (level 1) and system line (level 2); clears LogTime and LogInfo.
  void InitLog(const std::string& Action);
  // The start line "  ==> Start: <date time> - <desc>" (level 1).
  void BeginLog(TDateTime dt, const std::string& Desc);

  // While a sink is set, every line goes to it as a call that writes the
  // line later (the run writes the lines of copies that run ahead of their
  // turn in the order a one-at-a-time run writes them).
  using TDeferredLine = std::function<void(TRunLog&)>;
  void SetLineSink(std::vector<TDeferredLine>* sink) { line_sink_ = sink; }
  void WriteToLog(int Mode, const std::string& AMsg);
  void WriteToLog(const std::string& AMsg) { WriteToLog(1, AMsg); }
  void WriteToLog() { WriteToLog(1, std::string()); }

  // An error line, numbered and tagged when the log is long or verbose with
  // the summary bit, with up to two detail lines.
  void WriteErrorToLog(int Mode, const std::string& GMsg, const std::string& AMsg,
                       const std::string& EMsg1, const std::string& EMsg2);
  void WriteErrorToLog(const std::string& GMsg, const std::string& AMsg,
                       const std::string& EMsg1, const std::string& EMsg2) {
    WriteErrorToLog(1, GMsg, AMsg, EMsg1, EMsg2);
  }
  // ErrCode != 0 adds the detail "System error: <text of the code>".
  void WriteErrorToLog(int Mode, const std::string& GMsg, const std::string& AMsg, int ErrCode);
  void WriteErrorToLog(const std::string& GMsg, const std::string& AMsg, int ErrCode) {
    WriteErrorToLog(1, GMsg, AMsg, ErrCode);
  }
  void WriteErrorToLog(int Mode, const std::string& GMsg, const std::string& AMsg) {
    WriteErrorToLog(Mode, GMsg, AMsg, std::string(), std::string());
  }
  void WriteErrorToLog(const std::string& GMsg, const std::string& AMsg) {
    WriteErrorToLog(1, GMsg, AMsg, std::string(), std::string());
  }

  // The numbered errors again (at most 100, then "%u more errors").
  void WriteErrorSummary();
  void FlushLogFile(int Mode);
  // Closes the file while an external program may write to it; lines
  // written meanwhile are lost. ReopenLogFile appends again.
  void ReleaseLogFile(int Mode);
  void ReopenLogFile(int Mode);
  int CurrentLogMode() const { return ActMode & 3; }
  // The log option for warnings and the details of skipped files.
  bool ShowsDetails() const { return (ActMode & 4) != 0; }
  // Flushes the log; true when everything so far reached the file (or no
  // log is kept). A failure is reported as described above.
  bool CheckWritten();
  // Opening or writing the log failed since OpenLogFile.
  bool WriteFailed() const { return write_failed_; }
  bool IsOpen() const { return fProt != nullptr; }
  // Ends the log. With ErrorLog and a non-zero ExitState the "SvErrors.log"
  // block is appended (unless Portable); the temporary copy is deleted.
  void CloseLogFile(bool ErrorLog, int ExitState);

  // Closes the temporary copy (the mail report has read it).
  void CloseTempLog();

  // Settings (taken from the program settings when the log is opened).
  int CmdProtMode = -1;      // log mode from the command line, -1 none
  bool ShowErrors = false;   // numbered errors also to ErrorWindow
  bool LogTime = false;      // verbose lines get a time stamp
  bool Portable = false;     // no "SvErrors.log" in portable mode
  int FailedRuns = 0;        // failed runs counted by CloseLogFile (not cancelled ones)

  // State of the current run.
  int ActMode = 0;
  int TempMode = 0;
  bool ErrorSummary = false;
  std::string LastLogFile;
  std::string LogHeader;
  std::string LogBegin;
  std::string LogInfo;
  std::string TempLogName;
  bool TempProt = false;
  std::vector<std::string> LogErrorList;
  bool ErrorListActive = false;
  // Numbered error items shown during the run ("(n) message"), when ShowErrors.
  std::vector<std::string> ErrorWindow;

 private:
  bool LevelPasses(int log_mode, int line_mode) const;
  // False when the line could not be written.
  static bool WriteRaw(std::FILE* f, const std::string& line, bool flush);
  void NoteWriteFailure(int error);

  std::vector<TDeferredLine>* line_sink_ = nullptr;
  std::FILE* fProt = nullptr;
  std::FILE* fMail = nullptr;
  bool print_ = false;
  bool write_failed_ = false;
};

// "SvErrors.log": the program-wide list of failed backups.
inline constexpr const char* kErrorLogName = "SvErrors.log";

}  // namespace sv
