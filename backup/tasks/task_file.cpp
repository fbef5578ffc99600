// Reading and writing .buj task files: TBackupForm::ReadTaskFile,
// WriteTaskFile and UpdateTaskStatistics.
#include <algorithm>
#include <cmath>
#include <sys/stat.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/comma_text.h"
#include "backup/tasks/dir_masks.h"
#include "backup/tasks/security_copy_names.h"
#include "backup/tasks/task_limits.h"
#include "engine/password_codec.h"
#include "foundation/destinations.h"
#include "foundation/file_attributes.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/log_names.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_identity.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/volumes.h"

namespace sv {

namespace {

constexpr const char* kGlobal = "Global";
constexpr const char* kUser = "User";
constexpr const char* kDirFilter = "DirFilter";
constexpr int kPasswordPad = 64;

// This pair handles every stored password: TaskPwd, the encryption Password and the User section's
// Password. DecodePassword reads back exactly what EncodePassword wrote with the same CodecKey().
std::string EncodePassword(const std::string& password) {
  return EncryptPassword(CodecKey(), password, kPasswordPad, false);
}
std::string DecodePassword(const std::string& text) {
  return DecryptText(CodecKey(), text, false);
}

// Prefix followed by the index with at least three digits ("Dir000").
std::string NumberedKey(const char* prefix, int index) {
  // Example: index 7 gives "Dir007" and index 1234 gives "Dir1234". ReadTaskFile, WriteTaskFile
  // and UpdateTaskStatistics all name sections through DirSectionName, so their section numbering
  // agrees.
  std::string digits = std::to_string(index);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return prefix + digits;
}
std::string DirSectionName(int index) { return NumberedKey("Dir", index); }

// Only a regular file counts. A folder or a missing path gives false, which ReadTaskFile turns
// into a failed load and UpdateTaskStatistics into a log line.
bool FileExists(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// One level of double quotes taken off; doubled quotes inside become one.
std::string Dequote(const std::string& s) {
  // Example: "a ""b""" wrapped in outer quotes becomes a "b". A value shorter than two characters,
  // or one not quoted at both ends, is returned unchanged.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return s;
  std::string inner = s.substr(1, s.size() - 2);
  return ReplaceStr(inner, "\"\"", "\"");
}

// This is the writer's side of Dequote. Only a value with a space is wrapped and has its quotes
// doubled, so "my dir" is stored in quotes, while a value without spaces is stored as it is.
std::string QuoteIfBlank(const std::string& s) {
  if (s.find(' ') == std::string::npos) return s;
  return "\"" + ReplaceStr(s, "\"", "\"\"") + "\"";
}

// A stored value outside lo..hi is replaced as a whole by the fallback. Example: SendMail 5
// against the range 0..2 gives mmNone; values in range are cast to T with no further check.
template <typename T>
T Clamp(int32_t v, int32_t lo, int32_t hi, T fallback) {
  return (v >= lo && v <= hi) ? static_cast<T>(v) : fallback;
}

// The list sorted without regard to case, duplicates dropped.
std::vector<std::string> SortedTypes(std::vector<std::string> items) {
  // The stable sort keeps input order among names that differ only in case, and std::unique keeps
  // the first of each run. Example: "ZIP,zip,,7z" becomes "7z,ZIP"; the empty item sorts first and
  // is removed by the last erase.
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  items.erase(std::unique(items.begin(), items.end(),
                          [](const std::string& a, const std::string& b) { return SameText(a, b); }),
              items.end());
  items.erase(std::remove(items.begin(), items.end(), std::string()), items.end());
  return items;
}

// The program-wide list, which ReadGlobal uses when a task stores a blank NoCompTypes.
std::vector<std::string> ProgramNoCompress() {
  return SortedTypes(
      CommaTextToList(TSuiteGlobals::Current().ProgramSettings.CopySettings.NoCompress));
}

// Sets a filter text; a text the filter refuses leaves the previous one.
void SetFilterText(TTextFilter& filter, const std::string& text) {
  const std::string previous = filter.Filter();
  try {
    filter.SetFilter(text);
  } catch (const EFilterError&) {
    try {
      filter.SetFilter(previous);
    } catch (const EFilterError&) {
      // The previous text was usable when it was set; nothing else to keep.
    }
  }
}

// Mode 1 encrypts the whole command. Any other mode only turns each double quote into '#', and
// DecodeCommand turns it back, so the ini value never carries a double quote.
std::string EncodeCommand(const std::string& command, int32_t cmd_enc) {
  if (cmd_enc == 1) return EncryptText(CodecKey(), command, true);
  return ReplaceStr(command, "\"", "#");
}
std::string DecodeCommand(const std::string& text, int32_t cmd_enc) {
  if (cmd_enc == 1) return DecryptText(CodecKey(), text, true);
  return ReplaceStr(text, "#", "\"");
}

// The part of a zip name that method 5 stores: from its first '-' on.
std::string ZipNameFromDash(const std::string& name) {
  // Example: "set-a.zip" is stored as "-a.zip", and a name with no '-' is stored as an empty
  // string. On reading, ReadGlobal puts kRootDirZipText in front of the stored text for mode 5.
  const size_t p = name.find('-');
  return p == std::string::npos ? std::string() : name.substr(p);
}

}  // namespace

// ---- Reading ----------------------------------------------------------------------

void TBackupForm::ReadGlobal(const TMemIniFile& ini, const std::string& FileName) {
  // Fills the Task fields from the Global, User, Ftp, Mail and DirFilter sections. A missing key
  // takes either a fixed default or the program setting, so even the short Global section written
  // for a task without folders yields a full task. ReadTaskFile calls it only for whole tasks,
  // after SetTaskDefaults.
  const TSvSettings& ps = TSuiteGlobals::Current().ProgramSettings;
  TBackupTaskData& t = Task;

  t.BuFtp = ini.ReadBool(kGlobal, "FtpBackup", false);
  t.Destination = ini.ReadString(kGlobal, "Destination", "");
  t.TaskNote = ReplaceStr(ini.ReadString(kGlobal, "Note", ""), "#", "\"");
  t.TaskPwd = DecodePassword(ini.ReadString(kGlobal, "TaskPwd", ""));
  t.DriveId = ini.ReadString(kGlobal, "DriveId", ps.OtherSettings.DefDriveId);

  InitFtpParams(t.FtpPar);
  ReadFtpParams(ini, "Ftp", t.FtpPar);
  const int32_t ftp_speed = ini.ReadInteger("Ftp", "Speed", 0);
  // The Global Speed falls back to the Ftp section's Speed. Example: a Global Speed of 0 with an
  // Ftp Speed of 500 also ends as 500 through the next line.
  t.MaxRate = ini.ReadInteger(kGlobal, "Speed", ftp_speed);
  if (t.MaxRate == 0 && ftp_speed > 0) t.MaxRate = ftp_speed;
  t.FullSpeed = ini.ReadBool(kGlobal, "MaxLoad", true);
  t.TaskPriority = ini.ReadInteger(kGlobal, "Priority", 3);

  const int32_t send_mail = ini.ReadInteger(kGlobal, "SendMail", 0);
  InitMailData(t.MailData);
  ReadMailData(ini, "Mail", t.MailData);
  t.MailMode = Clamp(send_mail, 0, 2, mmNone);
  // Mail is switched off when either the server or the recipient list is empty, whatever SendMail
  // says.
  if (t.MailData.SMTP.empty() || t.MailData.Recipients.empty()) t.MailMode = mmNone;

  t.DeleteSource = ini.ReadBool(kGlobal, "DeleteFile", false);
  t.DelSourceDelDir = ini.ReadInteger(kGlobal, "DeleteDirs", 0);
  t.Verify = ini.ReadBool(kGlobal, "Verify", false);
  t.ResetArchiveDest = ini.ReadBool(kGlobal, "NoArchive", false);
  t.UseVss = ini.ReadBool(kGlobal, "UseVss", false);
  // Without a stored value, compression follows the program's mode, where any non-zero mode means
  // compress. Zip format can only be set while compression is on.
  t.Compress = ini.ReadBool(kGlobal, "Compress", ps.CopySettings.CompMode != 0);
  t.CompressAsZip = t.Compress && ini.ReadBool(kGlobal, "CompressAsZip", false);
  const std::string no_comp = ini.ReadString(kGlobal, "NoCompTypes", "");
  // "#" is the stored form of an explicitly empty list, and a blank value means "use the program's
  // list". WriteGlobal writes "#" for an empty list so the two cases stay apart.
  if (no_comp == "#") {
    t.AktNoComp.clear();
  } else if (no_comp.empty()) {
    t.AktNoComp = ProgramNoCompress();
  } else {
    t.AktNoComp = SortedTypes(CommaTextToList(no_comp));
  }

  const int32_t encrypt = ini.ReadInteger(kGlobal, "Encrypt", 0);
  // 0 means no encryption. Values 1 to 3 are also the key length, and any other non-zero value
  // encrypts with klAutomatic.
  t.Encrypt = encrypt != 0;
  t.KeyLength = Clamp(encrypt, 1, 3, klAutomatic);
  // The "EncrypFilenames" spelling wins whenever it is present. WriteGlobal deletes it and writes
  // "EncryptFilenames" instead, so it disappears on the next save.
  if (ini.ValueExists(kGlobal, "EncrypFilenames")) {
    t.EncryptFilenames = ini.ReadBool(kGlobal, "EncrypFilenames", false);
  } else {
    t.EncryptFilenames = ini.ReadBool(kGlobal, "EncryptFilenames", false);
  }
  t.EncChg = ini.ReadBool(kGlobal, "ChangedEnc", false);
  // The state at the last run: a pending change means it was the opposite
  // of today's, so saving the task again keeps the change pending.
  t.LastCrypt = (t.Encrypt != t.EncChg) ? 1 : 0;
  t.FixPassword = ini.ReadBool(kGlobal, "FixPassword", false);
  t.CryptPwd = DecodePassword(ini.ReadString(kGlobal, "Password", ""));
  // The encryption password is kept only when encryption is on, the password is fixed and it is
  // non-empty; in every other case it is cleared and FixPassword ends false.
  if (t.CryptPwd.empty()) t.FixPassword = false;
  if (!t.Encrypt) {
    t.FixPassword = false;
    t.CryptPwd.clear();
  }
  if (!t.FixPassword) t.CryptPwd.clear();
  t.FnMode = Clamp(ini.ReadInteger(kGlobal, "ChangeNames", 0), 0, 2, tcNone);
  // FTP tasks fall back to the program's FTP buffer size. A stored value of zero or less takes the
  // program value, or 0x400000 when that is also zero or less, and the result is then bounded to
  // the task limits.
  const int32_t program_buffer = t.BuFtp ? ps.CopySettings.FTPBufferSize : ps.CopySettings.BufferSize;
  int32_t buffer = ini.ReadInteger(kGlobal, "BufferSize", program_buffer);
  if (buffer <= 0) buffer = program_buffer > 0 ? program_buffer : 0x400000;
  t.TaskBufferSize = BoundTo(buffer, kMinTaskBufferSize, kMaxTaskBufferSize);
  t.CopyTimeout = BoundTo(ini.ReadInteger(kGlobal, "Timeout", 60), 0, kMaxCopyTimeout);
  t.TimeOutMax = BoundTo(ini.ReadInteger(kGlobal, "TimeoutMax", 5), 0, kMaxTimeOutCount);
  // The ShowErrors bit is split off into its own flag and the rest becomes TaskProtMode;
  // WriteGlobal merges them again when saving.
  const int32_t log_mode = ini.ReadInteger(kGlobal, "LogFile", ps.LogSettings.LogMode & 0x47);
  t.ShowErrors = (log_mode & lmShowErrors) != 0;
  t.TaskProtMode = log_mode & ~lmShowErrors;
  t.TaskLogName = ini.ReadString(kGlobal, "LogName", "");
  t.DeltaTime = BoundTo(ini.ReadInteger(kGlobal, "Timespan", 2), 0, kMaxTimespan);
  t.DstIgnore = ini.ReadInteger(kGlobal, "IgnoreDst", 2);
  // Without CompareMode, two booleans are read instead: CompareExact alone gives 1, CompareExact
  // with CompareSize gives 2, and neither gives 0. WriteGlobal then stores CompareMode, which wins
  // from then on.
  if (ini.ValueExists(kGlobal, "CompareMode")) {
    t.CompareMode = ini.ReadInteger(kGlobal, "CompareMode", 0);
  } else if (ini.ReadBool(kGlobal, "CompareExact", false)) {
    t.CompareMode = ini.ReadBool(kGlobal, "CompareSize", false) ? 2 : 1;
  } else {
    t.CompareMode = 0;
  }
  t.IgnoreJunctions = ini.ReadBool(kGlobal, "IgnoreJunctions", true);
  // IgnoreJunctions, which is on by default, overrides both stored junction flags.
  if (t.IgnoreJunctions) {
    t.UseJunctions = false;
    t.FollowJunctions = false;
  } else {
    t.UseJunctions = ini.ReadBool(kGlobal, "AllowJunctions", false);
    t.FollowJunctions = ini.ReadBool(kGlobal, "FollowJunctions", false);
  }
  t.ScanDirs = ini.ReadBool(kGlobal, "ScanDirectories", false);
  t.NoWriteCache = ini.ReadBool(kGlobal, "NoWriteCache", false);
  t.WriteTsFile = ini.ReadBool(kGlobal, "TimestampFile", false);
  t.SkipDir = ini.ReadBool(kGlobal, "SkipUnavailDir", false);
  t.DisplayOff = ini.ReadBool(kGlobal, "AllowDisplayOff", false);
  t.NoVolCheck = ini.ReadBool(kGlobal, "NoVolumeCheck", false);
  // Only a stored 1 selects cpSimple; every other value gives cpNot.
  t.ReplMode = ini.ReadInteger(kGlobal, "ReplMode", 0) == 1 ? cpSimple : cpNot;
  const int32_t repl = ini.ReadInteger(kGlobal, "ReplChar", 126);
  t.ReplChar = SafeReplacementChar(repl);

  // A command-line account replaces the one stored in the file, and WriteGlobal then leaves the
  // User section alone, so saving does not store the command-line credentials.
  if (CmdAltUser.Username.empty()) {
    t.UserAccount = ini.ReadString(kUser, "Username", "");
    t.UserPwd = DecodePassword(ini.ReadString(kUser, "Password", ""));
  } else {
    t.UserAccount = CmdAltUser.Username;
    t.UserPwd = CmdAltUser.Password;
  }

  t.DestMode = Clamp(ini.ReadInteger(kGlobal, "DestMode", 0), 0, 7, 0);
  t.UserZipName = ini.ReadString(kGlobal, "ZipDefault", kDefaultZipName);
  if (t.UserZipName.empty()) t.UserZipName = kDefaultZipName;
  const std::string zip_name = ini.ReadString(kGlobal, "ZipName", "");
  // For mode 5 the stored text is only the part from the '-' on (see ZipNameFromDash), and the
  // kRootDirZipText prefix is restored here. Other modes use the stored name, or the user's
  // default when it is empty.
  if (t.DestMode == 5) {
    t.ZipName = std::string(kRootDirZipText) + zip_name;
  } else {
    t.ZipName = zip_name.empty() ? t.UserZipName : zip_name;
  }
  // A negative size becomes 0, meaning no split. A positive size below kMinZipPartSize is raised
  // to that minimum.
  t.MaxZipSize = std::max<int64_t>(0, ini.ReadInt64(kGlobal, "ZipSize", 0));
  if (t.MaxZipSize > 0) t.MaxZipSize = std::max(t.MaxZipSize, kMinZipPartSize);
  t.SyncMode = Clamp(ini.ReadInteger(kGlobal, "SyncMode", 0), 0, 3, 0);
  t.SyncBefore = ini.ReadBool(kGlobal, "SyncBefore", false);
  t.UseRecycler = ini.ReadBool(kGlobal, "UseRecycler", false);

  const TSvSecCopySettings& sec = ps.SecCopySettings;
  InitBakSecSettings(t.BakSec);
  t.KeepBak = ini.ReadBool(kGlobal, "BakFiles", false);
  t.BakSec.DirMode = Clamp(ini.ReadInteger(kGlobal, "BakSecMode", 0), 0, 5, sdNone);
  t.BakSec.DirPrefix = ini.ReadString(kGlobal, "BakPrefix", sec.BakPrefix);
  t.BakSec.FileSuffix = ini.ReadString(kGlobal, "BakSuffix", sec.BakSuffix);
  ParseBakSuffix(t.BakSec.FileSuffix, t.BakSec.MaxHist, t.BakSec.MinHist, t.BakSec.AgeInWeeks);
  SetBDateSeparator(t.BakSec);
  InitSyncSecSettings(t.SyncSec);
  t.KeepSync = ini.ReadBool(kGlobal, "SyncFiles", false);
  t.SyncSec.DirMode = Clamp(ini.ReadInteger(kGlobal, "SyncSecMode", 0), 0, 5, sdNone);
  t.SyncSec.DirPrefix = ini.ReadString(kGlobal, "SyncPrefix", sec.SyncPrefix);
  t.SyncSec.DirSuffix = ini.ReadString(kGlobal, "DirSuffix", "");
  t.SyncSec.FileSuffix = ini.ReadString(kGlobal, "SyncSuffix", sec.SyncSuffix);
  // Without a folder mode, an empty file suffix would leave nothing to set sync copies apart, so
  // the program's suffix is used instead.
  if (t.SyncSec.FileSuffix.empty() && t.SyncSec.DirMode == sdNone) {
    t.SyncSec.FileSuffix = sec.SyncSuffix;
  }
  SetBDateSeparator(t.SyncSec);

  t.CopySummary = ini.ReadBool(kGlobal, "CopySummary", false);
  t.CopyAltStreams = ini.ReadBool(kGlobal, "CopyAltStreams", false);
  t.CopyPermissions = ini.ReadBool(kGlobal, "CopyPermissions", false);
  t.CreationTime = ini.ReadBool(kGlobal, "CreationTime", true);
  t.CopyNoAttributes = ini.ReadBool(kGlobal, "CopyNoAttributes", false);
  t.EmptyDirs = ini.ReadBool(kGlobal, "EmptyDirs", false);
  t.CmdEnc = ini.ReadInteger(kGlobal, "EncryptCommands", 0);
  t.BuPreCmd.Command = DecodeCommand(ini.ReadString(kGlobal, "PreCommand", ""), t.CmdEnc);
  t.BuPreCmd.Wait = ini.ReadInteger(kGlobal, "PreWait", 0);
  t.BuPreCmd.ErrorLevel = ini.ReadInteger(kGlobal, "PreErrorLevel", 1);
  t.BuPostCmd.Command = DecodeCommand(ini.ReadString(kGlobal, "PostCommand", ""), t.CmdEnc);
  t.BuPostCmd.Wait = ini.ReadInteger(kGlobal, "PostWait", 0);
  t.BuPostCmd.ErrorLevel = ini.ReadInteger(kGlobal, "PostConditions", 1);
  t.ClearDest = ini.ReadBool(kGlobal, "ClearDest", false);
  t.ArchBit = ini.ReadBool(kGlobal, "ArchBit", false);
  t.UseArch = ini.ReadBool(kGlobal, "UseArch", false);
  t.OnlyArch = ini.ReadBool(kGlobal, "OnlyArch", false);
  t.BackupCount = ini.ReadInteger(kGlobal, "BackupCount", 1);
  t.LastBackupTime = ini.ReadDateTime(kGlobal, "LastBackup", 0);

  // Forced values of the file format.
  if (!t.Encrypt || t.DestMode < 4) t.EncryptFilenames = false;
  // OnlyArch needs either ClearDest or UseArch. ArchBit is dropped with it only for destination
  // modes below 4.
  if (!t.ClearDest && !t.UseArch) {
    t.OnlyArch = false;
    if (t.DestMode < 4) t.ArchBit = false;
  }

  t.MaskExprs.clear();
  const int32_t masks = BoundTo(ini.ReadInteger(kDirFilter, "Count", 0), 0, kMaxListCount);
  // Each mask is unquoted, and anything up to and including the first '|' is cut off. Example:
  // "x|*.tmp" keeps "*.tmp"; empty results are skipped, so the list may be shorter than Count.
  for (int i = 0; i < masks; ++i) {
    std::string mask = Dequote(ini.ReadString(kDirFilter, NumberedKey("Mask", i), ""));
    const size_t bar = mask.find('|');
    if (bar != std::string::npos) mask = mask.substr(bar + 1);
    if (!mask.empty()) t.MaskExprs.push_back(mask);
  }

  TargetType = t.BuFtp ? fsRemote : GetDestFileSystem(t.Destination);
  // With no task log name, the program's default log is used. Otherwise the name is expanded
  // against the unexpanded Destination; ReadTaskFile redoes this once the folders, and so the
  // source volume, are known.
  if (t.TaskLogName.empty()) {
    LastLogFile = TSuiteGlobals::Current().DefaultLogName;
  } else {
    LastLogFile = ExpandLogFileName(t.TaskLogName, FileName, t.BuFtp ? "" : t.Destination, true);
  }
}

void TBackupForm::ReadDirSection(const TMemIniFile& ini, const std::string& s, TExtensionList& e) {
  const bool regular = ini.ReadBool(s, "Regular", false);
  e.FFilter->SetRegular(regular);
  // For a non-regex filter, "*.*" is stored as "*". A plain "*" filter matches everything, so its
  // mode is forced to fmOff whatever FilterMode says.
  std::string text = ini.ReadString(s, "Filter", e.FFilter->MatchAll());
  if (!regular && text == "*.*") text = "*";
  SetFilterText(*e.FFilter, text);
  TFilterMode mode = Clamp(ini.ReadInteger(s, "FilterMode", 1), 0, 2, fmInclude);
  if (!regular && e.FFilter->Filter() == "*") mode = fmOff;
  e.FFilter->SetMode(mode);

  const bool ext_regular = ini.ReadBool(s, "ExtRegular", false);
  e.EFilter->SetRegular(ext_regular);
  SetFilterText(*e.EFilter, ini.ReadString(s, "ExtFilter", e.EFilter->MatchAll()));
  e.EFilter->SetMode(Clamp(ini.ReadInteger(s, "ExtFilterMode", 0), 0, 2, fmOff));

  TTimePeriod& p = e.TmPeriod;
  p.Mode = Clamp(ini.ReadInteger(s, "TimeMode", 0), 0, 7, tmAll);
  p.TmRef = Clamp(ini.ReadInteger(s, "UseCreationTime", 0), 0, 2, trModify);
  p.Days = ini.ReadInteger(s, "Days", 1);
  // A missing DayTime means 0.25. A DayTime or date that is present but unreadable, or a missing
  // date, gives NaN, which turns the time filter off (tmAll) and keeps the period values the entry
  // already held.
  const double day_time =
      ini.ValueExists(s, "DayTime") ? ini.ReadTime(s, "DayTime", NAN) : 0.25;
  const double from = ini.ReadDate(s, "DateFrom", NAN);
  const double to = ini.ReadDate(s, "DateTo", NAN);
  if (std::isnan(day_time) || std::isnan(from) || std::isnan(to)) {
    p.Mode = tmAll;
  } else {
    p.DayTime = day_time;
    // floor drops the time-of-day part, keeping whole day numbers.
    p.Dat1 = std::floor(from);
    p.Dat2 = std::floor(to);
  }

  e.SizeLimits.Mode = Clamp(ini.ReadInteger(s, "SizeMode", 0), 0, 3, szAll);
  int64_t size;
  // Only the text before the first '|' is parsed. A value that does not parse leaves the entry's
  // current limit in place.
  if (TryStrToInt64(Trim(FirstItem(ini.ReadString(s, "MinSize", ""), '|')), size)) {
    e.SizeLimits.MinSize = size;
  }
  if (TryStrToInt64(Trim(FirstItem(ini.ReadString(s, "MaxSize", ""), '|')), size)) {
    e.SizeLimits.MaxSize = size;
  }
  e.Attributes = IntToAttributes(ini.ReadInteger(s, "Attributes", 0));

  // Missing counters read as -1. With both halves -1 the combined value has every bit set, which
  // is -1 as int64, and ReadTaskFile treats that as "rescan". Example: high 1 and low 0 give
  // 4294967296; a negative low keeps its bit pattern through the uint32 cast.
  e.ICount = ini.ReadInteger(s, "FileCount", -1);
  const int32_t high = ini.ReadInteger(s, "ByteCountH", -1);
  const int32_t low = ini.ReadInteger(s, "ByteCountL", -1);
  e.IBytes = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                  static_cast<uint32_t>(low));
  e.SyncCount = static_cast<uint32_t>(ini.ReadInteger(s, "SyncCount", 0));

  // A folder whose mode was never stored backs up all of its types.
  e.InclMode = ini.ValueExists(s, "BackupMode")
                   ? InclModeFromBackupMode(ini.ReadInteger(s, "BackupMode", 1))
                   : DefaultInclMode;
  e.Include.Clear();
  // Empty items are skipped, so ",a,,b" yields only a and b.
  for (const std::string& type : CommaTextToList(ini.ReadString(s, "Include", ""))) {
    if (!type.empty()) e.Include.Add(type);
  }
  e.Exclude.Clear();
  for (const std::string& type : CommaTextToList(ini.ReadString(s, "Exclude", ""))) {
    if (!type.empty()) e.Exclude.Add(type);
  }
  e.DirMask.clear();
  for (const std::string& mask : CommaTextToList(ini.ReadString(s, "DirFilter", ""))) {
    if (!mask.empty()) e.DirMask.push_back(mask);
  }

  e.IncludeDirs = ini.ReadBool(s, "IncludeDirs", false);
  // Only a folder that can be seen is known to have no sub-folders; an
  // unavailable one keeps its choice.
  if (e.IncludeDirs && e.IsAvailable && HasNoSubDirs(e.SPath)) e.IncludeDirs = false;
  e.SubDirList.Clear();
  // Sub-folders are stored relative to the source (see WriteDirSection). Empty or absolute entries
  // are skipped, and the rest are joined to SPath with a trailing delimiter; the replacement
  // collapses a doubled backslash after a drive colon.
  const int32_t subs = BoundTo(ini.ReadInteger(s, "SubCount", 0), 0, kMaxListCount);
  for (int i = 0; i < subs; ++i) {
    std::string sub = Dequote(ini.ReadString(s, NumberedKey("SubDir", i), ""));
    sub = ReplaceStr(sub, ":\\\\", ":\\");
    if (sub.empty() || IsAbsolutePath(sub)) continue;
    e.SubDirList.Add(AddPathDelimiter(CombinePath(e.SPath, RemovePathDelimiter(sub))));
  }
}

void TBackupForm::ApplyLoadedDirMasks() {
  // Runs only after every folder is added, and only for selected folders that have directory masks
  // and the normal sub-folder mode.
  for (TSourceDir& dir : SelectedDirBox) {
    TExtensionList& e = *dir.Entry;
    if (e.Selected && !e.DirMask.empty() && e.SubDirMode == sdmNormal) ApplyDirMasks(e, true);
  }
}

bool TBackupForm::ReadTaskFile(const std::string& FileName, bool WholeTask,
                               TInteraction Interaction) {
  // A missing file fails quietly, before any task state is touched.
  if (!FileExists(FileName)) return false;
  LoadedTaskName = FileName;
  // For a whole task the defaults are reset first, so keys absent from the file do not inherit
  // values from the task shown before. When WholeTask is false, only folders are imported into the
  // current task.
  if (WholeTask) SetTaskDefaults();

  std::unique_ptr<TUnicodeIniFile> ini;
  try {
    // An open failure is shown to the user and returns false, after SetTaskDefaults has already
    // reset the task.
    ini = std::make_unique<TUnicodeIniFile>(FileName, false, false);
  } catch (const std::exception& e) {
    Prompts().ShowError(e.what());
    return false;
  }

  if (WholeTask) ReadGlobal(*ini, FileName);

  const int32_t dir_count = BoundTo(ini->ReadInteger(kGlobal, "DirCount", 0), 0, kMaxDirCount);
  // ClearDest is switched off for modes above 3, and for mode 2 when more than one folder is
  // stored.
  if (Task.DestMode > 3 || (Task.DestMode == 2 && dir_count > 1)) Task.ClearDest = false;

  // Only these three interaction kinds let ResolveSourceDir prompt; iaNone and any other kind
  // resolve silently.
  const bool prompt = Interaction == iaPrompt || Interaction == iaErrorPrompt ||
                      Interaction == iaQuietError;
  bool rescan = false;
  bool aborted = false;
  for (int i = 0; i < dir_count && !aborted; ++i) {
    const std::string section = DirSectionName(i);
    if (!ini->SectionExists(section)) continue;
    const std::string source = ini->ReadString(section, "Source", "");
    if (source.empty()) continue;

    const TSubDirMode mode = Clamp(ini->ReadInteger(section, "FileMode", 0), 0, 2, sdmNormal);
    auto entry = std::make_unique<TExtensionList>(NewPeriod, mode);
    entry->Selected = ini->ReadBool(section, "Enabled", true);
    entry->VPath = source;
    entry->VName = ini->ReadString(section, "Volume", "");
    // A replacement source takes the place of the stored path, and the stored volume label is
    // dropped; only the first section that has a source is then read (see the break below).
    if (!ReplSourceDir.empty()) {
      entry->VPath = ReplSourceDir;
      entry->VName.clear();
    }
    entry->SPath = ExpandPathPlaceholders(entry->VPath);
    // A stored volume label is not needed for a folder on a fixed disk,
    // unless that disk is another volume than the one stored: then the
    // medium is not mounted where it was, and its label finds it (or tells
    // that it is missing).
    if (!entry->VName.empty() && !IsRemovableOrAbsent(entry->SPath)) {
      std::string label;
      if (!ReadVolumeLabel(entry->SPath, label) || SameText(Trim(label), Trim(entry->VName)))
        entry->VName.clear();
    }

    std::string rel, drive, resolved;
    const int res = ResolveSourceDir(entry->SPath, entry->VName, rel, drive, resolved, prompt);
    // Either of these two codes ends the loop after this entry is added, and makes the call return
    // false before masks and option rules are applied. Any other non-zero code leaves SPath and
    // IsAvailable as they were.
    if (res == 1223 || res == 1246) {
      aborted = true;
    } else if (res == 0) {
      if (!resolved.empty()) entry->SPath = resolved;
      int list_result = 0;
      entry->IsAvailable = CanListDirectory(entry->SPath, list_result);
    }

    ReadDirSection(*ini, section, *entry);
    // rescan never goes back to false, so once one folder lacks counters, that folder and every
    // later one are marked for an update.
    if (entry->ICount < 0 || entry->IBytes < 0) rescan = true;
    entry->DoUpdate = rescan || !ReplSourceDir.empty();
    // Imported folders belong to another file: this task's file holds no
    // section of theirs until it is saved.
    AddDir(std::move(entry), WholeTask ? i : -1);
    if (!ReplSourceDir.empty()) break;
  }
  ini.reset();
  if (aborted) return false;
  ApplyLoadedDirMasks();

  if (WholeTask) {
    // Now that the folders are loaded, the log name is expanded again against the destination with
    // its placeholders filled from the first source volume and the run count.
    if (!Task.TaskLogName.empty() && DirCount() > 0) {
      const std::string dest = ExpandDestPlaceholders(Task.Destination, GetFirstSourceVolume(),
                                                      Task.BackupCount);
      LastLogFile = ExpandLogFileName(Task.TaskLogName, FileName, Task.BuFtp ? "" : dest, true);
    }
    ApplyOptionRules();
  }
  // Set directly rather than through SetEditStatus.
  EditStatus = esSaved;
  return true;
}

// ---- Writing ----------------------------------------------------------------------

void TBackupForm::WriteGlobal(TMemIniFile& ini) {
  TBackupTaskData& t = Task;
  // Writes every Task field back under the keys ReadGlobal reads. Read-side coercions, such as the
  // mail-mode fallback and the junction override, are applied again on the next load rather than
  // here.
  ini.WriteBool(kGlobal, "FtpBackup", t.BuFtp);
  ini.WriteString(kGlobal, "Destination", t.Destination);
  ini.WriteString(kGlobal, "Note", ReplaceStr(t.TaskNote, "\"", "#"));
  ini.WriteString(kGlobal, "TaskPwd", EncodePassword(t.TaskPwd));
  ini.WriteString(kGlobal, "DriveId", t.DriveId);
  WriteFtpParams(ini, "Ftp", t.FtpPar);
  ini.WriteInteger(kGlobal, "Speed", t.MaxRate);
  ini.WriteBool(kGlobal, "MaxLoad", t.FullSpeed);
  ini.WriteInteger(kGlobal, "Priority", t.TaskPriority);
  ini.WriteInteger(kGlobal, "SendMail", static_cast<int32_t>(t.MailMode));
  WriteMailData(ini, "Mail", t.MailData);
  ini.WriteBool(kGlobal, "DeleteFile", t.DeleteSource);
  ini.WriteInteger(kGlobal, "DeleteDirs", t.DelSourceDelDir);
  ini.WriteBool(kGlobal, "Verify", t.Verify);
  ini.WriteBool(kGlobal, "NoArchive", t.ResetArchiveDest);
  ini.WriteBool(kGlobal, "UseVss", t.UseVss);
  ini.WriteBool(kGlobal, "Compress", t.Compress);
  // The zip flag is stored only together with compression, matching the rule ReadGlobal applies.
  ini.WriteBool(kGlobal, "CompressAsZip", t.Compress && t.CompressAsZip);
  ini.WriteString(kGlobal, "NoCompTypes", t.AktNoComp.empty() ? "#" : ListToCommaText(t.AktNoComp));
  // The key length is stored only when encrypting; 0 is written otherwise.
  ini.WriteInteger(kGlobal, "Encrypt", t.Encrypt ? static_cast<int32_t>(t.KeyLength) : 0);
  ini.DeleteKey(kGlobal, "EncrypFilenames");
  ini.WriteBool(kGlobal, "EncryptFilenames", t.EncryptFilenames && t.Encrypt);
  // This is the inverse of ReadGlobal's LastCrypt rule. Example: a file read with Encrypt 1 and
  // ChangedEnc true gives LastCrypt 0, and here 1 != 0 writes ChangedEnc true again.
  ini.WriteBool(kGlobal, "ChangedEnc", t.Encrypt != (t.LastCrypt != 0));
  ini.WriteBool(kGlobal, "FixPassword", t.FixPassword);
  ini.WriteString(kGlobal, "Password", t.FixPassword ? EncodePassword(t.CryptPwd) : "");
  ini.WriteInteger(kGlobal, "ChangeNames", static_cast<int32_t>(t.FnMode));
  ini.WriteInteger(kGlobal, "BufferSize", t.TaskBufferSize);
  ini.WriteInteger(kGlobal, "Timeout", t.CopyTimeout);
  ini.WriteInteger(kGlobal, "TimeoutMax", t.TimeOutMax);
  // This merges ShowErrors back into the bit ReadGlobal split off.
  const int32_t log_mode =
      t.ShowErrors ? (t.TaskProtMode | lmShowErrors) : (t.TaskProtMode & ~lmShowErrors);
  ini.WriteInteger(kGlobal, "LogFile", log_mode);
  ini.WriteString(kGlobal, "LogName", t.TaskLogName);
  ini.WriteInteger(kGlobal, "Timespan", t.DeltaTime);
  ini.WriteInteger(kGlobal, "IgnoreDst", t.DstIgnore);
  ini.WriteInteger(kGlobal, "CompareMode", t.CompareMode);
  ini.WriteBool(kGlobal, "IgnoreJunctions", t.IgnoreJunctions);
  ini.WriteBool(kGlobal, "AllowJunctions", t.UseJunctions);
  ini.WriteBool(kGlobal, "FollowJunctions", t.FollowJunctions);
  ini.WriteBool(kGlobal, "ScanDirectories", t.ScanDirs);
  ini.WriteBool(kGlobal, "NoWriteCache", t.NoWriteCache);
  ini.WriteBool(kGlobal, "TimestampFile", t.WriteTsFile);
  ini.WriteBool(kGlobal, "SkipUnavailDir", t.SkipDir);
  ini.WriteBool(kGlobal, "AllowDisplayOff", t.DisplayOff);
  ini.WriteBool(kGlobal, "NoVolumeCheck", t.NoVolCheck);
  ini.WriteInteger(kGlobal, "ReplMode", static_cast<int32_t>(t.ReplMode));
  ini.WriteInteger(kGlobal, "ReplChar", static_cast<int32_t>(t.ReplChar));
  if (CmdAltUser.Username.empty()) {
    ini.WriteString(kUser, "Username", t.UserAccount);
    ini.WriteString(kUser, "Password", EncodePassword(t.UserPwd));
  }
  ini.WriteInteger(kGlobal, "DestMode", t.DestMode);
  ini.WriteString(kGlobal, "ZipDefault", t.UserZipName);
  ini.WriteString(kGlobal, "ZipName", t.DestMode == 5 ? ZipNameFromDash(t.ZipName) : t.ZipName);
  ini.WriteInt64(kGlobal, "ZipSize", t.MaxZipSize);
  // ClearDest forces SyncMode to 0 in Task itself, not just in the file.
  if (t.ClearDest) t.SyncMode = 0;
  ini.WriteInteger(kGlobal, "SyncMode", t.SyncMode);
  ini.WriteBool(kGlobal, "SyncBefore", t.SyncBefore);
  ini.WriteBool(kGlobal, "UseRecycler", t.UseRecycler);
  ini.WriteBool(kGlobal, "BakFiles", t.KeepBak);
  ini.WriteInteger(kGlobal, "BakSecMode", static_cast<int32_t>(t.BakSec.DirMode));
  ini.WriteString(kGlobal, "BakPrefix", t.BakSec.DirPrefix);
  ini.WriteString(kGlobal, "BakSuffix", MakeBakSuffix(t.BakSec.FileSuffix, t.BakSec.MaxHist,
                                                      t.BakSec.MinHist, t.BakSec.AgeInWeeks));
  ini.WriteBool(kGlobal, "SyncFiles", t.KeepSync);
  ini.WriteInteger(kGlobal, "SyncSecMode", static_cast<int32_t>(t.SyncSec.DirMode));
  ini.WriteString(kGlobal, "SyncPrefix", t.SyncSec.DirPrefix);
  ini.WriteString(kGlobal, "DirSuffix", t.SyncSec.DirSuffix);
  ini.WriteString(kGlobal, "SyncSuffix", t.SyncSec.FileSuffix);
  ini.WriteBool(kGlobal, "CopySummary", t.CopySummary);
  ini.WriteBool(kGlobal, "CopyAltStreams", t.CopyAltStreams);
  ini.WriteBool(kGlobal, "CopyPermissions", t.CopyPermissions);
  ini.WriteBool(kGlobal, "CreationTime", t.CreationTime);
  ini.WriteBool(kGlobal, "CopyNoAttributes", t.CopyNoAttributes);
  ini.WriteBool(kGlobal, "EmptyDirs", t.EmptyDirs);
  ini.WriteInteger(kGlobal, "EncryptCommands", t.CmdEnc);
  ini.WriteString(kGlobal, "PreCommand", EncodeCommand(t.BuPreCmd.Command, t.CmdEnc));
  ini.WriteInteger(kGlobal, "PreWait", t.BuPreCmd.Wait);
  ini.WriteInteger(kGlobal, "PreErrorLevel", t.BuPreCmd.ErrorLevel);
  ini.WriteString(kGlobal, "PostCommand", EncodeCommand(t.BuPostCmd.Command, t.CmdEnc));
  ini.WriteInteger(kGlobal, "PostWait", t.BuPostCmd.Wait);
  ini.WriteInteger(kGlobal, "PostConditions", t.BuPostCmd.ErrorLevel);
  ini.WriteBool(kGlobal, "ClearDest", t.ClearDest);
  ini.WriteBool(kGlobal, "ArchBit", t.ArchBit);
  ini.WriteBool(kGlobal, "UseArch", t.UseArch);
  ini.WriteBool(kGlobal, "OnlyArch", t.OnlyArch);
  ini.WriteInteger(kGlobal, "BackupCount", t.BackupCount);
  // A time of zero is stored as an empty string, which ReadDateTime turns back into the default 0
  // on the next load.
  if (t.LastBackupTime > 0) {
    ini.WriteDateTime(kGlobal, "LastBackup", t.LastBackupTime);
  } else {
    ini.WriteString(kGlobal, "LastBackup", "");
  }

  // The section is erased first and the masks renumbered without gaps. Example: masks "a", "" and
  // "b" become Mask000 and Mask001 with Count 2, so no stale higher-numbered key survives.
  ini.EraseSection(kDirFilter);
  int count = 0;
  for (const std::string& mask : t.MaskExprs) {
    if (mask.empty()) continue;
    ini.WriteString(kDirFilter, NumberedKey("Mask", count++), QuoteIfBlank(mask));
  }
  ini.WriteInteger(kDirFilter, "Count", count);
}

void TBackupForm::WriteDirSection(TMemIniFile& ini, const std::string& s, const TExtensionList& e) {
  // The section is erased before writing, so SubDir keys beyond the new count, and the unused one
  // of Include or Exclude, do not linger from an earlier save.
  ini.EraseSection(s);
  ini.WriteBool(s, "Enabled", e.Selected);
  ini.WriteString(s, "Source", e.VPath);
  ini.WriteString(s, "Volume", e.VName);
  ini.WriteInteger(s, "FileMode", static_cast<int32_t>(e.SubDirMode));
  ini.WriteBool(s, "Regular", e.FFilter->Regular());
  ini.WriteInteger(s, "FilterMode", static_cast<int32_t>(e.FFilter->Mode()));
  ini.WriteString(s, "Filter", e.FFilter->Filter());
  ini.WriteBool(s, "ExtRegular", e.EFilter->Regular());
  ini.WriteInteger(s, "ExtFilterMode", static_cast<int32_t>(e.EFilter->Mode()));
  ini.WriteString(s, "ExtFilter", e.EFilter->Filter());
  const TTimePeriod& p = e.TmPeriod;
  ini.WriteInteger(s, "TimeMode", static_cast<int32_t>(p.Mode));
  ini.WriteInteger(s, "UseCreationTime", static_cast<int32_t>(p.TmRef));
  ini.WriteInteger(s, "Days", p.Days);
  ini.WriteTime(s, "DayTime", p.DayTime);
  ini.WriteDate(s, "DateFrom", p.Dat1);
  ini.WriteDate(s, "DateTo", p.Dat2);
  ini.WriteInteger(s, "SizeMode", static_cast<int32_t>(e.SizeLimits.Mode));
  ini.WriteString(s, "MinSize", std::to_string(e.SizeLimits.MinSize));
  ini.WriteString(s, "MaxSize", std::to_string(e.SizeLimits.MaxSize));
  ini.WriteInteger(s, "Attributes", AttributesToInt(e.Attributes));
  ini.WriteInteger(s, "FileCount", e.ICount);
  // The 64-bit byte count is stored as two 32-bit halves, which ReadDirSection joins again.
  ini.WriteInteger(s, "ByteCountH", static_cast<int32_t>(static_cast<uint64_t>(e.IBytes) >> 32));
  ini.WriteInteger(s, "ByteCountL", static_cast<int32_t>(static_cast<uint32_t>(e.IBytes)));
  ini.WriteInteger(s, "SyncCount", static_cast<int32_t>(e.SyncCount));
  // Only buExclude is stored as 1, and only the list of the active mode is written.
  ini.WriteInteger(s, "BackupMode", e.InclMode == buExclude ? 1 : 0);
  if (e.InclMode == buInclude) {
    ini.WriteString(s, "Include", ListToCommaText(e.Include.Names()));
  } else {
    ini.WriteString(s, "Exclude", ListToCommaText(e.Exclude.Names()));
  }
  ini.WriteString(s, "DirFilter", ListToCommaText(e.DirMask));
  ini.WriteBool(s, "IncludeDirs", e.IncludeDirs);
  int count = 0;
  // Tagged sub-folders that no longer exist are dropped; while the folder
  // itself cannot be reached (a medium not inserted) nothing is known to be
  // gone, and the selection is kept.
  const bool source_there = XlDirectoryExists(RemovePathDelimiter(e.SPath));
  for (const TSubDirList::Entry& sub : e.SubDirList.Entries()) {
    // Sub-folders marked ByFilter are skipped; only the remaining entries are stored.
    if (sub.ByFilter) continue;
    const std::string path = RemovePathDelimiter(sub.Path);
    if (source_there && !XlDirectoryExists(path)) continue;
    // Paths are stored relative to the source, so ReadDirSection can rebuild them under a source
    // that was moved or replaced. A path that has no relative form is skipped.
    const std::string rel = GetRelativePath(RemovePathDelimiter(e.SPath), path);
    if (rel.empty() || IsAbsolutePath(rel)) continue;
    ini.WriteString(s, NumberedKey("SubDir", count++), QuoteIfBlank(rel));
  }
  ini.WriteInteger(s, "SubCount", count);
}

bool TBackupForm::WriteTaskFile(const std::string& FileName, const std::vector<int32_t>* Indexes) {
  // With Indexes, only valid positions are written, in the given order, as sections renumbered
  // from Dir000. Invalid positions are dropped silently.
  std::vector<int> order;
  if (Indexes) {
    for (int32_t i : *Indexes) {
      if (i >= 0 && i < DirCount()) order.push_back(i);
    }
  } else {
    for (int i = 0; i < DirCount(); ++i) order.push_back(i);
  }
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(FileName, true);
    ini.WriteProgramInfo("Program", "Savrin");
    ini.WriteProgramInfo("Version", CompiledProgramVersion());
    // A task with no folders gets only the destination, compression and zip keys, plus DirCount 0;
    // ReadGlobal fills every other field from its defaults.
    if (DirCount() == 0) {
      const TBackupTaskData& t = Task;
      ini.WriteString(kGlobal, "Destination", t.Destination);
      ini.WriteBool(kGlobal, "Compress", t.Compress);
      ini.WriteBool(kGlobal, "CompressAsZip", t.Compress && t.CompressAsZip);
      // "#" keeps an empty list empty; a blank value would read back as the
      // program's list.
      ini.WriteString(kGlobal, "NoCompTypes",
                      t.AktNoComp.empty() ? "#" : ListToCommaText(t.AktNoComp));
      ini.WriteInteger(kGlobal, "DestMode", t.DestMode);
      ini.WriteString(kGlobal, "ZipDefault", t.UserZipName);
      ini.WriteString(kGlobal, "ZipName",
                      t.DestMode == 5 ? ZipNameFromDash(t.ZipName) : t.ZipName);
      if (t.LastBackupTime > 0) {
        ini.WriteDateTime(kGlobal, "LastBackup", t.LastBackupTime);
      } else {
        ini.WriteString(kGlobal, "LastBackup", "");
      }
      ini.WriteInteger(kGlobal, "DirCount", 0);
    } else {
      WriteGlobal(ini);
      ini.WriteInteger(kGlobal, "DirCount", static_cast<int32_t>(order.size()));
      for (size_t k = 0; k < order.size(); ++k) {
        WriteDirSection(ini, DirSectionName(static_cast<int>(k)), Dir(order[k]));
      }
    }
    ini.Close();
  } catch (const Exception&) {
    Prompts().ShowError(Format(_("Error saving task \"%s\"!"), {FileName}));
    return false;
  }
  // A partial write with Indexes leaves the task's name and the folders' section numbers
  // unchanged, so counters still go to the file the task was read from.
  if (!Indexes) {
    // The file now numbers the folders by their list position.
    for (int i = 0; i < DirCount(); ++i) SelectedDirBox[i].Section = i;
    ActTaskName = FileName;
    LoadedTaskName = FileName;
  }
  return true;
}

// ---- Run counters --------------------------------------------------------------

void TBackupForm::UpdateTaskStatistics(const std::string& FileName) {
  // A missing file is logged only when a name was given; an empty name ends the call silently.
  const std::string failed = "  *** " + Format(_("Could not update task file: \"%s\""), {FileName});
  if (!FileExists(FileName)) {
    if (!FileName.empty()) WriteToLog(failed);
    return;
  }
  // When the file is read-only, its attribute is changed before the write and changed back after
  // it. The restore runs after both caught failure paths, because Close has its own handler.
  const int32_t attributes = XlFileGetAttr(FileName);
  const bool read_only = attributes >= 0 && (attributes & faReadOnly) != 0;
  if (read_only) XlChangeFileAttr(FileName, faReadOnly, true);
  try {
    TUnicodeIniFile ini(FileName, true, false);
    ini.WriteProgramInfo("Program", "Savrin");
    ini.WriteProgramInfo("Version", CompiledProgramVersion());
    // Program and Version are written through WriteProgramInfo; these deletes remove any copies of
    // them that sit in Global.
    ini.DeleteKey(kGlobal, "Program");
    ini.DeleteKey(kGlobal, "Version");
    // After a run, the file's encryption state matches the task's, so no change stays pending in
    // memory or on disk.
    Task.EncChg = false;
    Task.LastCrypt = Task.Encrypt ? 1 : 0;
    ini.WriteBool(kGlobal, "ChangedEnc", false);
    // The count is raised in Task and then written, so the in-memory task and the file stay in
    // step.
    ++Task.BackupCount;
    ini.WriteInteger(kGlobal, "BackupCount", Task.BackupCount);
    // A task never backed up whole keeps no date (a zero one would read as
    // a backup in 1899).
    if (StartTime != 0) ini.WriteDateTime(kGlobal, "LastBackup", StartTime);
    Task.LastBackupTime = StartTime;
    for (const TSourceDir& dir : SelectedDirBox) {
      // Counters go to the section the folder was read from; a folder the
      // file does not hold gets none.
      if (dir.Section < 0) continue;
      const std::string section = DirSectionName(dir.Section);
      if (!ini.SectionExists(section)) continue;
      const TExtensionList& e = *dir.Entry;
      ini.WriteInteger(section, "FileCount", e.ICount);
      ini.WriteInteger(section, "ByteCountH",
                       static_cast<int32_t>(static_cast<uint64_t>(e.IBytes) >> 32));
      ini.WriteInteger(section, "ByteCountL", static_cast<int32_t>(static_cast<uint32_t>(e.IBytes)));
      ini.WriteInteger(section, "SyncCount", static_cast<int32_t>(e.SyncCount));
    }
    // A failed Close is logged with the same message as a missing file, and the outer handler is
    // not involved.
    try {
      ini.Close();
    } catch (const Exception&) {
      WriteToLog(failed);
    }
  } catch (const std::exception& e) {
    WriteToLog(std::string("  *** ") + e.what());
  }
  if (read_only) XlChangeFileAttr(FileName, faReadOnly, false);
}

}  // namespace sv
