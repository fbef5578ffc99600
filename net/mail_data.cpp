/*
 * Maps TMailData to and from the "Mail" section of a task file and handles the recipient list.
 * ReadMailData clamps stored ordinals into the enums and folds older or inconsistent keys into the
 * current form. WriteMailData stores the record back with encoded passwords and numbered
 * attachment keys. ParseRecipients and JoinRecipients convert between the comma text and marked
 * entries, and ReportRecipients applies the send mode and the marks after a run.
 */
#include "net/mail_data.h"

#include "engine/password_codec.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"

namespace sv {

namespace {

constexpr int kPasswordPad = 64;

std::string Encode(const std::string& password) {
  return EncryptPassword(CodecKey(), password, kPasswordPad, false);
}

std::string Decode(const std::string& text) { return DecryptText(CodecKey(), text, false); }

template <typename E>
E EnumFromInt(int32_t v, int32_t max, E fallback) {
  // A stored ordinal outside 0..max gives the fallback, so UseTLS=7 or -1 reads as stNone and
  // never as an enum value without a name.
  return (v >= 0 && v <= max) ? static_cast<E>(v) : fallback;
}

}  // namespace

void InitMailData(TMailData& MailData) { MailData = TMailData(); }

void ReadMailData(const TMemIniFile& IniFile, const std::string& Section, TMailData& MailData) {
  const TMemIniFile& ini = IniFile;
  MailData.SMTP = ini.ReadString(Section, "SMTP", "");
  MailData.Port = ini.ReadInteger(Section, "Port", 25);
  MailData.Username = ini.ReadString(Section, "Username", "");
  MailData.Password = Decode(ini.ReadString(Section, "Password", ""));
  MailData.Sender = ini.ReadString(Section, "Sender", "");
  MailData.ReplyTo = ini.ReadString(Section, "ReplyTo", "");
  MailData.Recipients = ini.ReadString(Section, "Recipients", "");
  MailData.Subject = ini.ReadString(Section, "Subject", "");
  MailData.SecureMode = EnumFromInt(ini.ReadInteger(Section, "UseTLS", 0), 3, stNone);
  MailData.LogMode = EnumFromInt(ini.ReadInteger(Section, "AttachLog", 0), 2, mmNone);
  // An old file with SendLog=1 but no AttachLog attaches the log always; an AttachLog of 1 or 2
  // wins over SendLog.
  if (ini.ReadBool(Section, "SendLog", false) && MailData.LogMode == mmNone) {
    MailData.LogMode = mmAlways;
  }
  MailData.ZipMode = EnumFromInt(ini.ReadInteger(Section, "AsZip", 0), 2, zmNo);
  MailData.CryptKey = Decode(ini.ReadString(Section, "Encrypt", ""));
  // An encrypted zip needs a key; without one the log is still zipped, but unencrypted.
  if (MailData.ZipMode == zmEncrypt && MailData.CryptKey.empty()) MailData.ZipMode = zmYes;
  std::string attachments;
  // Only Attachment0 to Attachment9 are read and gaps are skipped, so Attachment0=a and
  // Attachment2=c give "a,c".
  for (int i = 0; i < kMaxMailAttachments; ++i) {
    const std::string piece = ini.ReadString(Section, "Attachment" + std::to_string(i), "");
    if (piece.empty()) continue;
    if (!attachments.empty()) attachments += ',';
    attachments += piece;
  }
  MailData.Attachments = attachments;
}

void WriteMailData(TMemIniFile& IniFile, const std::string& Section, const TMailData& MailData) {
  TMemIniFile& ini = IniFile;
  ini.EraseSection(Section);
  ini.WriteString(Section, "SMTP", MailData.SMTP);
  ini.WriteInteger(Section, "Port", MailData.Port);
  ini.WriteString(Section, "Username", MailData.Username);
  ini.WriteString(Section, "Password", Encode(MailData.Password));
  ini.WriteString(Section, "Sender", MailData.Sender);
  ini.WriteString(Section, "ReplyTo", MailData.ReplyTo);
  ini.WriteString(Section, "Recipients", MailData.Recipients);
  ini.WriteString(Section, "Subject", MailData.Subject);
  ini.WriteInteger(Section, "UseTLS", static_cast<int32_t>(MailData.SecureMode));
  ini.WriteInteger(Section, "AttachLog", static_cast<int32_t>(MailData.LogMode));
  ini.DeleteKey(Section, "SendLog");
  ini.WriteInteger(Section, "AsZip", static_cast<int32_t>(MailData.ZipMode));
  ini.WriteString(Section, "Encrypt", Encode(MailData.CryptKey));
  int index = 0;
  std::string rest = MailData.Attachments;
  // TakeItem takes the text up to the next ',' off rest; empty pieces use no index, so "a,,b" is
  // written as Attachment0=a and Attachment1=b.
  while (!rest.empty()) {
    const std::string piece = TakeItem(rest, ',');
    if (piece.empty()) continue;
    ini.WriteString(Section, "Attachment" + std::to_string(index++), piece);
  }
}

std::string MailSecurityName(TSecTransfer SecureMode) {
  switch (SecureMode) {
    case stExplicit: return "STARTTLS";
    case stRequired: return "TLS";
    case stImplicit: return "SSL";
    default: return _("No");
  }
}

std::vector<TRecipient> ParseRecipients(std::string_view Recipients) {
  std::vector<TRecipient> list;
  std::string rest(Recipients);
  while (!rest.empty()) {
    // Items are trimmed before the mark is checked, and only the first character can be a mark: "
    // #x " gives address x with rmOnError.
    std::string item = Trim(TakeItem(rest, ','));
    if (item.empty()) continue;
    TRecipient r;
    if (item[0] == '#') {
      r.Mark = rmOnError;
      item.erase(0, 1);
    } else if (item[0] == '*') {
      r.Mark = rmNever;
      item.erase(0, 1);
    }
    r.Address = item;
    list.push_back(std::move(r));
  }
  return list;
}

std::string JoinRecipients(const std::vector<TRecipient>& List) {
  std::string out;
  for (const TRecipient& r : List) {
    if (!out.empty()) out += ',';
    if (r.Mark == rmOnError) out += '#';
    if (r.Mark == rmNever) out += '*';
    out += r.Address;
  }
  return out;
}

std::vector<std::string> ReportRecipients(TMailMode SendMode, std::string_view Recipients,
                                          bool HadErrors) {
  std::vector<std::string> out;
  // mmError sends only after errors and mmNone never, whatever the marks say.
  if (SendMode == mmNone || (SendMode == mmError && !HadErrors)) return out;
  for (const TRecipient& r : ParseRecipients(Recipients)) {
    // "*" addresses never get a report and "#" addresses only after errors: for "a,#b,*c" a run
    // with errors gives a and b, one without errors only a.
    if (r.Mark == rmNever) continue;
    if (r.Mark == rmOnError && !HadErrors) continue;
    out.push_back(r.Address);
  }
  return out;
}

}  // namespace sv
