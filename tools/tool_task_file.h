// The parts the tool task files (.vfj, .cuj, .rsj) write alike: the name
// filter keys, the FTP, mail and account sections, and the task password's
// codec.
#pragma once

#include <string>

#include "net/ftp_params.h"
#include "backup/tasks/mail_data.h"
#include "foundation/bu_consts.h"
#include "foundation/text_filter.h"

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

}  // namespace sv
