// Shared parts of the tool task files.
#include "tools/tool_task_file.h"

#include "engine/password_codec.h"
#include "foundation/mem_ini_file.h"

namespace sv {

namespace {
// Padding argument handed to EncryptPassword when a task password is stored.
constexpr int kPasswordPad = 64;
}  // namespace

// An empty password stays empty instead of being encrypted.
std::string EncodeTaskPassword(const std::string& pwd) {
  return pwd.empty() ? std::string() : EncryptPassword(CodecKey(), pwd, kPasswordPad, false);
}

std::string DecodeTaskPassword(const std::string& text) {
  return DecryptText(CodecKey(), text, false);
}

// The mode is clamped to fmOff..fmExclude. The text is checked by a probe filter, and a rejected
// text raises before any output is assigned, keeping all three as they were.
void ReadTaskFilter(const TMemIniFile& ini, const char* section, bool& regular,
                    TFilterMode& mode, std::string& text) {
  const bool is_regular = ini.ReadBool(section, "Regular", false);
  int filter_mode = ini.ReadInteger(section, "FilterMode", 0);
  if (filter_mode < fmOff || filter_mode > fmExclude) filter_mode = fmOff;
  TTextFilter probe(true, true);
  probe.SetRegular(is_regular);
  const std::string filter = ini.ReadString(section, "Filter", probe.MatchAll());
  try {
    probe.SetFilter(filter);
    text = filter;
    regular = is_regular;
    mode = static_cast<TFilterMode>(filter_mode);
  } catch (const EFilterError&) {
    // A rejected text keeps the filter as it was.
  }
}

// Writes the values unchecked; the checks apply when reading.
void WriteTaskFilter(TMemIniFile& ini, const char* section, bool regular, TFilterMode mode,
                     const std::string& text) {
  ini.WriteBool(section, "Regular", regular);
  ini.WriteInteger(section, "FilterMode", mode);
  ini.WriteString(section, "Filter", text);
}

// None of the pointers in `c` may be null. The password is decoded only when a user name is
// present.
void ReadToolTaskConnection(const TMemIniFile& ini, const char* section,
                            const TToolTaskConnection& c) {
  InitFtpParams(*c.Ftp);
  ReadFtpParams(ini, "Ftp", *c.Ftp);
  InitMailData(*c.MailData);
  ReadMailData(ini, "Mail", *c.MailData);
  // SendMail is kept only when in range and the mail data has both an SMTP server and recipients;
  // otherwise mmNone.
  int mail_mode = ini.ReadInteger(section, "SendMail", 0);
  if (mail_mode < mmNone || mail_mode > mmError || c.MailData->SMTP.empty() ||
      c.MailData->Recipients.empty())
    mail_mode = mmNone;
  *c.MailMode = static_cast<TMailMode>(mail_mode);
  *c.User = ini.ReadString("User", "Username", "");
  *c.Password = c.User->empty() ? std::string()
                                : DecodeTaskPassword(ini.ReadString("User", "Password", ""));
}

// The mail mode is written as given and the password through EncodeTaskPassword, so an empty one
// is stored empty.
void WriteToolTaskConnection(TMemIniFile& ini, const char* section, const TFtpParams& ftp,
                             TMailMode mail_mode, const TMailData& mail, const std::string& user,
                             const std::string& password) {
  WriteFtpParams(ini, "Ftp", ftp);
  ini.WriteInteger(section, "SendMail", mail_mode);
  WriteMailData(ini, "Mail", mail);
  ini.WriteString("User", "Username", user);
  ini.WriteString("User", "Password", EncodeTaskPassword(password));
}

}  // namespace sv
