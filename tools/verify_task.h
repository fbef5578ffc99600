// TVerifyTask: the description of a verification, as the verify task file
// (.vfj) stores it and the verify dialog edits it: where the backup lies
// and how it was written, what it is compared with, which files take part,
// the log, the mail report and a fixed password. Also the rules that hold
// for every front end: defaults, the age selection and its limit, and the
// corrections applied when a task is read.
//
// The file is a UTF-16 INI file (TUnicodeIniFile): [Unicode] with the
// program and version, an empty [Global], [Verify] with the task, [Ftp] and
// [Proxy], [Mail], [User]. The date is written as yyyy-mm-dd and read in
// that form first, then in the locale's form, so a task means the same
// under every locale.
#pragma once

#include <cstdint>
#include <string>

#include "net/mail_data.h"
#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/text_filter.h"
#include "net/ftp_params.h"

namespace sv {

// Age selection (AgeMode): 0 all, 1 before the date, 2 since the date, 3/5/7/9
// older than N days/weeks/months/years, 4/6/8/10 not older than N of them,
// 11 only the date.
constexpr int kAgeModeMax = 11;

struct TVerifyTask {
  int VerifyMode = 0;          // 0 separate files, 1 zip archives per folder, 2 one archive
  std::string Source;          // backup location: a folder, in modes 1 and 2 a zip file
  std::string ZipBase;         // root folder of the backup in mode 1
  std::string DestDir;         // compare folder ("Selected directory")
  bool Origin = true;          // compare with the source folders
  int AgeMode = 0;
  int TimeCount = 0;
  TDateTime Date = 0;          // chosen date (a whole day)
  int ProtMode = 0;            // log mode bits
  std::string TaskLogName;     // may hold placeholders
  bool UnCompress = true;      // "Examine compressed single files"
  bool NoDecrypt = false;      // "No decryption of *.enc files"
  std::string DefPwd;          // fixed password; empty: ask
  TSecSettings BakSec, SyncSec;
  bool FilterRegular = false;
  TFilterMode FilterMode = fmOff;
  std::string FilterText = "*";
  std::string DriveIdent;      // drive-folder template with '?'
  bool VfFtp = false;          // the backup lies on an FTP server
  TFtpParams FtpPar;
  TMailMode MailMode = mmNone;
  TMailData MailData;
  std::string UserAccount, UserPwd;  // account for a network location
};

// A new description: today, the program's drive identifier and
// security-copy naming (both selections), default FTP and mail settings.
TVerifyTask DefaultVerifyTask();

// Reads a .vfj over `task` (values missing from the file keep the
// defaults listed in the task file's description; an empty Source or
// DestDir keeps the present one; a filter text the filter rejects keeps
// the present one). Corrections: a location that is no ".zip" file gives
// mode 0; mail only with a server and recipients. Raises EIniError or
// EReadError when the file cannot be read.
void ReadVerifyTask(const std::string& file_name, TVerifyTask& task);
// Writes the .vfj (the file's other sections are kept); raises
// EWriteError when it cannot be stored.
void WriteVerifyTask(const std::string& file_name, const TVerifyTask& task);

// Age selection of a run: the test's kind and its limit.
struct TAgeSelection {
  int Kind = 0;          // 0 all, 1 before, 2 since, 3 within the day from Limit
  int64_t Limit = 0;     // Unix seconds (UTC)
  std::string Text;      // "All files", "Only files older than ...", ...
};
// The selection of AgeMode with N and the date, relative to `today` (a
// local date). Limits are local midnights converted to UTC, so the test
// compares real instants.
TAgeSelection GetAgeSelection(int age_mode, int count, TDateTime date, TDateTime today);
// The age test on a file time in Unix seconds (UTC).
bool MatchesVerifyAge(int kind, int64_t time, int64_t limit);

// The unit of an older/newer selection changed (0 days .. 3 years): the
// direction stays.
int AgeModeForUnit(int age_mode, int unit);
// The drive identifier with '?' appended when it has none.
std::string CompleteDriveIdent(const std::string& ident);
// The label text of the security-copy exclusions of one kind: "none",
// "Directories with prefix ...", "Files with suffix ..." (two lines).
std::string SecCopyLabel(const TSecSettings& sec);

// The rules of the mode radio buttons: which options the dialog shows for
// a verify mode, and what the choice does to the task.
struct TVerifyModeOptions {
  bool CompareChoice;   // "Source directory" / "Selected directory"
  bool SingleFileOptions;  // "Examine compressed ...", "No decryption ...", security copies
  bool FtpAllowed;
};
TVerifyModeOptions VerifyModeOptions(int mode);
// Sets the mode: modes above 0 compare with the selected folder, mode 0
// hides (and clears) "No decryption" when not shown and cuts a location
// with an extension to its folder.
void ApplyVerifyMode(TVerifyTask& task, int mode);

}  // namespace sv
