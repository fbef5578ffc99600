// Shared pieces of the tool task files and runs.
#include "tools/tool_task_common.h"

#include <algorithm>

#include "backup/tasks/security_copy_names.h"
#include "engine/password_codec.h"
#include "foundation/date_time.h"
#include "foundation/format.h"
#include "foundation/destinations.h"
#include "foundation/ini_file.h"
#include "foundation/mem_ini_file.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace sv {

namespace {
// Padding argument handed to EncryptPassword when a task password is stored.
constexpr int kPasswordPad = 64;
}  // namespace

// DefDriveId from the program settings, else GetDefaultDriveId. A '?' is added only when the text
// has none, so "Backup" becomes "Backup?" while a template already holding '?' is returned as is.
std::string ProgramDriveIdent() {
  const std::string& id = TSuiteGlobals::Current().ProgramSettings.OtherSettings.DefDriveId;
  const std::string ident = id.empty() ? GetDefaultDriveId() : id;
  return ident.find('?') == std::string::npos ? ident + "?" : ident;
}

// The Init routines run first, so the program's prefixes and suffixes overwrite their defaults
// while every other field, the selections included, keeps what Init set.
void InitProgramSecNaming(TSecSettings& bak, TSecSettings& sync) {
  const TSvSecCopySettings& sec = TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
  InitBakSecSettings(bak);
  InitSyncSecSettings(sync);
  bak.DirPrefix = sec.BakPrefix;
  bak.FileSuffix = sec.BakSuffix;
  sync.DirPrefix = sec.SyncPrefix;
  sync.FileSuffix = sec.SyncSuffix;
}

// [Mail] is read whatever `section` is. An out-of-range SendMail, or mail data without SMTP server
// or recipients, gives mmNone; e.g. SendMail=2 with empty Recipients reads as mmNone.
void ReadTaskMail(const TMemIniFile& ini, const char* section, TMailMode& mode,
                  TMailData& data) {
  InitMailData(data);
  ReadMailData(ini, "Mail", data);
  int mail_mode = ini.ReadInteger(section, "SendMail", 0);
  if (mail_mode < mmNone || mail_mode > mmError || data.SMTP.empty() || data.Recipients.empty())
    mail_mode = mmNone;
  mode = static_cast<TMailMode>(mail_mode);
}

void BuildSecCopyExclusions(const TSecSettings& bak, TSecSelections bak_excluded,
                            const TSecSettings& sync, TSecSelections sync_excluded,
                            TTextFilter& files, std::string& bak_dir_mask,
                            std::string& sync_dir_mask) {
  std::string s;
  bak_dir_mask.clear();
  sync_dir_mask.clear();
  if (bak_excluded.Contains(ssFiles) && !bak.FileSuffix.empty()) {
    for (const std::string& item : SplitString(bak.FileSuffix, ';')) {
      if (item.empty()) continue;
      const size_t hash = item.find('#');
      s += "*." + (hash == std::string::npos ? BakSuffixToMask(item) : item.substr(0, hash)) + "*|";
    }
  }
  // The sync suffix is taken whole, not split. Appending it consumes the trailing '|'; without it
  // the last '|' is popped, and an empty s stays empty.
  if (sync_excluded.Contains(ssFiles) && !sync.FileSuffix.empty())
    s += "*." + BakSuffixToMask(sync.FileSuffix) + "*";
  else if (!s.empty())
    s.pop_back();
  if (bak_excluded.Contains(ssDirs) && !bak.DirPrefix.empty())
    bak_dir_mask = BakSuffixToMask(bak.DirPrefix) + "*";
  if (sync_excluded.Contains(ssDirs) && !sync.DirPrefix.empty())
    sync_dir_mask = BakSuffixToMask(sync.DirPrefix) + "*";
  // The masks are wildcard texts, so the filter is set to non-regular before the text is given.
  // With no file masks the filter is switched off rather than excluding nothing.
  files.SetRegular(false);
  files.SetFilter(s);
  files.SetMode(s.empty() ? fmOff : fmExclude);
}

// Keys History0 to History49 are read, and empty ones are skipped, so gaps close up. The stored
// "?" comes back as the lone blank it stands for.
std::vector<std::string> ReadToolHistory(const TMemIniFile& ini, const char* section) {
  std::vector<std::string> out;
  for (size_t i = 0; i < kToolHistoryMax; ++i) {
    std::string v = ini.ReadString(section, "History" + std::to_string(i), "");
    if (v.empty()) continue;
    if (v == "?") v = " ";
    out.push_back(v);
  }
  return out;
}

void WriteToolHistory(TMemIniFile& ini, const char* section, const std::vector<std::string>& items) {
  // Erasing first keeps keys of an earlier, longer list from surviving past the new list's end.
  ini.EraseSection(section);
  for (size_t i = 0; i < items.size() && i < kToolHistoryMax; ++i)
    ini.WriteString(section, "History" + std::to_string(i), items[i] == " " ? "?" : items[i]);
}

// Duplicates are removed case-insensitively with SameText before inserting, so "Foo" replaces a
// stored "foo". Growth past kToolHistoryMax drops the oldest entries from the end.
void AddToToolHistory(std::vector<std::string>& history, const std::string& text) {
  if (text.empty()) return;
  history.erase(std::remove_if(history.begin(), history.end(),
                               [&](const std::string& h) { return SameText(h, text); }),
                history.end());
  history.insert(history.begin(), text);
  if (history.size() > kToolHistoryMax) history.resize(kToolHistoryMax);
}

// Every separator yields a part, including empty ones: "a;;b" gives {"a","","b"} and "a;" gives
// {"a",""}.
std::vector<std::string> SplitString(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p; (p = text.find(sep, start)) != std::string::npos; start = p + 1)
    out.push_back(text.substr(start, p - start));
  out.push_back(text.substr(start));
  return out;
}

std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// An empty password is stored as an empty text instead of being encrypted.
std::string EncodeTaskPassword(const std::string& pwd) {
  return pwd.empty() ? std::string() : EncryptPassword(CodecKey(), pwd, kPasswordPad, false);
}

std::string DecodeTaskPassword(const std::string& text) {
  return DecryptText(CodecKey(), text, false);
}

// The mode is clamped to fmOff..fmExclude, and a missing Filter key defaults to the probe's
// match-all text. SetFilter raises EFilterError for a rejected text before any output is assigned,
// so all three outputs keep the caller's values.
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

// Writes the values as given; validation happens only when reading back.
void WriteTaskFilter(TMemIniFile& ini, const char* section, bool regular, TFilterMode mode,
                     const std::string& text) {
  ini.WriteBool(section, "Regular", regular);
  ini.WriteInteger(section, "FilterMode", mode);
  ini.WriteString(section, "Filter", text);
}

// All five pointers of `c` are dereferenced, so none may be null. The password is decoded only
// when a user name was read, else it is cleared.
void ReadToolTaskConnection(const TMemIniFile& ini, const char* section,
                            const TToolTaskConnection& c) {
  InitFtpParams(*c.Ftp);
  ReadFtpParams(ini, "Ftp", *c.Ftp);
  ReadTaskMail(ini, section, *c.MailMode, *c.MailData);
  *c.User = ini.ReadString("User", "Username", "");
  *c.Password = c.User->empty() ? std::string()
                                : DecodeTaskPassword(ini.ReadString("User", "Password", ""));
}

// mail_mode is written unchecked; ReadTaskMail applies the server and recipient check when
// reading.
void WriteToolTaskConnection(TMemIniFile& ini, const char* section, const TFtpParams& ftp,
                             TMailMode mail_mode, const TMailData& mail, const std::string& user,
                             const std::string& password) {
  WriteFtpParams(ini, "Ftp", ftp);
  ini.WriteInteger(section, "SendMail", mail_mode);
  WriteMailData(ini, "Mail", mail);
  ini.WriteString("User", "Username", user);
  ini.WriteString("User", "Password", EncodeTaskPassword(password));
}

// The name must be strictly longer than the ending: "a.zip" matches ".zip" but ".zip" alone does
// not.
bool HasExt(const std::string& name, std::string_view ext) {
  // StripExt cuts the ending by its length in bytes, so exactly that many
  // bytes are compared: a letter that only folds to the ending's (a long s,
  // a Kelvin sign) is no match.
  return name.size() > ext.size() &&
         EndsText(ext, std::string_view(name).substr(name.size() - ext.size()));
}

// Example: "set.zip" with ".zip" gives "set", and "set.rar" stays "set.rar".
std::string StripExt(const std::string& name, std::string_view ext) {
  return HasExt(name, ext) ? name.substr(0, name.size() - ext.size()) : name;
}

// The GMT date wins when present. Values below 0.1 count as no date, and if neither date is set
// the result is 0.
int64_t ListedUnixTime(const TFtpFileInfo& info) {
  const TDateTime t = info.FModifiedDateGMT >= 0.1 ? info.FModifiedDateGMT : info.FModifiedDate;
  return t >= 0.1 ? DateTimeToUnixTime(t) : 0;
}

// The bracketed filter text is added only when the mode is not fmOff.
std::string SelectionLine(const std::string& selection_text, TFilterMode mode, const std::string& filter_text) {
  std::string line = "  " + _("Selection: ") + selection_text;
  if (mode != fmOff) line += " [" + filter_text + "]";
  return line;
}

// With SecureMode zero or below the result is level 0 with empty text, which means no line. The
// format's first %s gets a blank and the second the host.
TLogLine FtpSecurityLine(const TFtpParams& par, bool tls_in_use) {
  if (par.SecureMode <= 0) return {};
  if (tls_in_use) return {2, "      => " + _("Using secure connection (TLS)")};
  return {1, "  *** " + Format(_("Requested secure connection is not available%son connection with \"%s\"!"),
                               {" ", par.Host})};
}

}  // namespace sv
