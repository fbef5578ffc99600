// What the tool tasks (verify, restore, clean-up) share in their task files
// and runs: the program's presets, the task password's codec, the name
// filter keys, the FTP, mail and account sections, the security-copy
// exclusions of a scan, the history lists of the settings file, and small
// routines for stored names and server listings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/mail_data.h"
#include "foundation/bu_consts.h"
#include "foundation/text_filter.h"
#include "net/ftp_file_list.h"
#include "net/ftp_params.h"

namespace sv {

class TMemIniFile;

// The filter of `Regular`, `FilterMode` and `Filter` of `section`. A text
// the filter rejects keeps all three as they are.
void ReadTaskFilter(const TMemIniFile& ini, const char* section, bool& regular,
                    TFilterMode& mode, std::string& text);
void WriteTaskFilter(TMemIniFile& ini, const char* section, bool regular, TFilterMode mode,
                     const std::string& text);

// `FtpBackup` stays with the caller; these are [Ftp] and [Proxy], the key
// `SendMail` of `section` (taken only with a server and recipients), [Mail]
// and [User] (the password decoded only when a user name is present).
struct TToolTaskConnection {
  TFtpParams* Ftp;
  TMailMode* MailMode;
  TMailData* MailData;
  std::string* User;
  std::string* Password;
};
void ReadToolTaskConnection(const TMemIniFile& ini, const char* section,
                            const TToolTaskConnection& c);
void WriteToolTaskConnection(TMemIniFile& ini, const char* section, const TFtpParams& ftp,
                             TMailMode mail_mode, const TMailData& mail, const std::string& user,
                             const std::string& password);

// A password as task files store it (empty stays empty), and back.
std::string EncodeTaskPassword(const std::string& pwd);
std::string DecodeTaskPassword(const std::string& text);


// The program's drive-folder template, with '?' appended when it has none.
std::string ProgramDriveIdent();
// Backup and synchronisation security-copy settings with the program's
// prefixes and suffixes; the selections are left as the Init routines set
// them.
void InitProgramSecNaming(TSecSettings& bak, TSecSettings& sync);

// Section "Mail" and key SendMail of `section`: the mode reads as mmNone
// unless the mail data has a server and recipients.
void ReadTaskMail(const TMemIniFile& ini, const char* section, TMailMode& mode,
                  TMailData& data);

// The exclusions of a scan: for the kinds in `bak_excluded` and
// `sync_excluded` (ssFiles, ssDirs), masks of the security-copy file names
// into `files` (exclude mode, or off when there are none) and the folder
// masks.
void BuildSecCopyExclusions(const TSecSettings& bak, TSecSelections bak_excluded,
                            const TSecSettings& sync, TSecSelections sync_excluded,
                            TTextFilter& files, std::string& bak_dir_mask,
                            std::string& sync_dir_mask);

// The history lists of the tools' combo boxes in the program settings:
// section `section`, keys History0.. (a lone blank stored as "?"), most
// recent first, at most kToolHistoryMax entries.
inline constexpr size_t kToolHistoryMax = 50;
std::vector<std::string> ReadToolHistory(const TMemIniFile& ini, const char* section);
void WriteToolHistory(TMemIniFile& ini, const char* section, const std::vector<std::string>& items);
// Puts a text at the top of a history (moving it when present, ignoring
// case); an empty text changes nothing.
void AddToToolHistory(std::vector<std::string>& history, const std::string& text);

// `text` cut at every `sep` (an empty text gives one empty part).
std::vector<std::string> SplitString(const std::string& text, char sep);
// Windows-style "\" of stored texts read as "/".
std::string Slashes(std::string s);

// Whether a stored name ends in `ext` (ignoring case) with something before
// it, and the name without that ending (unchanged when it has none).
bool HasExt(const std::string& name, std::string_view ext);
std::string StripExt(const std::string& name, std::string_view ext);

// The modification time a server listing gives for an entry, as a Unix time
// (UTC when the listing says so); 0 when it gives none.
int64_t ListedUnixTime(const TFtpFileInfo& info);

// The "Selection:" line of a run's log: the selection's text, with the
// name filter in brackets when it is on.
std::string SelectionLine(const std::string& selection_text, TFilterMode mode, const std::string& filter_text);

// The line of a run over FTP whose task asks for a secure connection:
// level 2 "Using secure connection (TLS)" when the connection has it, else
// level 1 the warning that it is not available. Level 0: no line.
struct TLogLine {
  int Level = 0;
  std::string Text;
};
TLogLine FtpSecurityLine(const TFtpParams& par, bool tls_in_use);

}  // namespace sv
