// The verify task, its file and its rules.
#include "tools/verify_task.h"

#include <cmath>

#include "backup/tasks/security_copy_names.h"
#include "engine/password_codec.h"
#include "foundation/destinations.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "tools/tool_task_common.h"

namespace sv {

namespace {

constexpr const char* kVerify = "Verify";
// Bundles pointers to the task's connection fields for the shared INI readers. The pointers are
// valid only while `t` lives.
TToolTaskConnection Connection(TVerifyTask& t) {
  return {&t.FtpPar, &t.MailMode, &t.MailData, &t.UserAccount, &t.UserPwd};
}

void BothSelections(TSecSettings& sec) {
  sec.Selection.Include(ssDirs);
  sec.Selection.Include(ssFiles);
}

// Whole local days, months counted on the calendar (the day clipped to the
// month's length).
TDateTime AddMonths(TDateTime date, int months) {
  // Adds calendar months and clips the day to the target month's length. For example day 31 minus
  // one month into a 30-day month gives day 30. If encoding fails, the input date is returned
  // unchanged.
  int y, m, d;
  DecodeDate(date, y, m, d);
  int total = y * 12 + (m - 1) + months;
  y = total / 12;
  m = total % 12 + 1;
  d = std::min(d, DaysInMonth(y, m));
  TDateTime out = date;
  TryEncodeDate(y, m, d, out);
  return out;
}

// Floors to the local day's midnight, then converts that instant to UTC Unix seconds.
int64_t LocalDayToUnix(TDateTime day) {
  return DateTimeToUnixTime(LocalToUtc(std::floor(day)));
}

}  // namespace

TVerifyTask DefaultVerifyTask() {
  TVerifyTask t;
  t.Date = Today();
  t.DriveIdent = ProgramDriveIdent();
  InitProgramSecNaming(t.BakSec, t.SyncSec);
  BothSelections(t.BakSec);
  BothSelections(t.SyncSec);
  InitFtpParams(t.FtpPar);
  InitMailData(t.MailData);
  return t;
}

void ReadVerifyTask(const std::string& file_name, TVerifyTask& task) {
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file_name);
  const TSvSecCopySettings& sec = TSuiteGlobals::Current().ProgramSettings.SecCopySettings;
  // FtpBackup is cleared first and only set again from the file near the end of the read.
  task.VfFtp = false;
  const std::string source = ini.ReadString(kVerify, "Source", "");
  if (!source.empty()) task.Source = source;
  task.ZipBase = ini.ReadString(kVerify, "Directory", "");
  const std::string dest = ini.ReadString(kVerify, "DestDir", "");
  if (!dest.empty()) task.DestDir = dest;
  task.Origin = ini.ReadBool(kVerify, "Origin", true);
  task.AgeMode = ini.ReadInteger(kVerify, "Mode", 0);
  if (task.AgeMode < 0 || task.AgeMode > kAgeModeMax) task.AgeMode = 0;
  task.TimeCount = std::max(0, ini.ReadInteger(kVerify, "TimeCount", 0));
  const double date = ini.ReadDate(kVerify, "Date", NAN);
  task.Date = std::isnan(date) ? Today() : std::floor(date);
  task.VerifyMode = ini.ReadInteger(kVerify, "VerifyMode", 0);
  if (task.VerifyMode < 0 || task.VerifyMode > 2) task.VerifyMode = 0;
  // A missing LogFile key keeps the low three bits of the present log mode.
  task.ProtMode = ini.ReadInteger(kVerify, "LogFile", task.ProtMode & 7);
  task.TaskLogName = ini.ReadString(kVerify, "LogName", "");
  // This runs after VerifyMode is read, so a source without ".zip" always gives mode 0, whatever
  // the file says.
  if (!HasExt(task.Source, ".zip")) task.VerifyMode = 0;
  task.UnCompress = ini.ReadBool(kVerify, "UnCompress", true);
  task.NoDecrypt = ini.ReadBool(kVerify, "NoDecrypt", false);
  task.DefPwd = DecodeTaskPassword(ini.ReadString(kVerify, "Password", ""));
  task.BakSec.DirPrefix = ini.ReadString(kVerify, "BakPrefix", sec.BakPrefix);
  task.BakSec.FileSuffix = ini.ReadString(kVerify, "BakSuffix", sec.BakSuffix);
  task.SyncSec.DirPrefix = ini.ReadString(kVerify, "SyncPrefix", sec.SyncPrefix);
  task.SyncSec.FileSuffix = ini.ReadString(kVerify, "SyncSuffix", sec.SyncSuffix);
  // Both security-copy selections are always on after reading, whatever the task held before.
  BothSelections(task.BakSec);
  BothSelections(task.SyncSec);
  ReadTaskFilter(ini, kVerify, task.FilterRegular, task.FilterMode, task.FilterText);
  task.DriveIdent = ini.ReadString(kVerify, "DriveId", task.DriveIdent);
  task.VfFtp = ini.ReadBool(kVerify, "FtpBackup", false);
  ReadToolTaskConnection(ini, kVerify, Connection(task));
}

void WriteVerifyTask(const std::string& file_name, const TVerifyTask& task) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file_name, false);
  ini.EraseSectionValues("Global");
  ini.WriteProgramInfo("Program", "Savrin");
  ini.WriteProgramInfo("Version", CompiledProgramVersion());
  ini.EraseSection(kVerify);
  ini.WriteInteger(kVerify, "VerifyMode", task.VerifyMode);
  ini.WriteString(kVerify, "Source", task.Source);
  // The zip base folder is stored only in mode 1; other modes write it empty.
  ini.WriteString(kVerify, "Directory", task.VerifyMode == 1 ? task.ZipBase : std::string());
  ini.WriteString(kVerify, "DestDir", task.DestDir);
  ini.WriteBool(kVerify, "Origin", task.Origin);
  ini.WriteInteger(kVerify, "Mode", task.AgeMode);
  ini.WriteInteger(kVerify, "TimeCount", task.TimeCount);
  ini.WriteDate(kVerify, "Date", task.Date);
  ini.WriteInteger(kVerify, "LogFile", task.ProtMode);
  ini.WriteString(kVerify, "LogName", task.TaskLogName);
  ini.WriteBool(kVerify, "UnCompress", task.UnCompress);
  ini.WriteBool(kVerify, "NoDecrypt", task.NoDecrypt);
  // Because the section was erased above, an empty fixed password leaves no Password key, and
  // reading it back gives an empty password.
  if (!task.DefPwd.empty()) ini.WriteString(kVerify, "Password", EncodeTaskPassword(task.DefPwd));
  ini.WriteString(kVerify, "BakPrefix", task.BakSec.DirPrefix);
  ini.WriteString(kVerify, "BakSuffix", task.BakSec.FileSuffix);
  ini.WriteString(kVerify, "SyncPrefix", task.SyncSec.DirPrefix);
  ini.WriteString(kVerify, "SyncSuffix", task.SyncSec.FileSuffix);
  WriteTaskFilter(ini, kVerify, task.FilterRegular, task.FilterMode, task.FilterText);
  ini.WriteString(kVerify, "DriveId", task.DriveIdent);
  ini.WriteBool(kVerify, "FtpBackup", task.VfFtp);
  WriteToolTaskConnection(ini, kVerify, task.FtpPar, task.MailMode, task.MailData, task.UserAccount,
                          task.UserPwd);
  ini.Close();
}

TAgeSelection GetAgeSelection(int age_mode, int count, TDateTime date, TDateTime today) {
  TAgeSelection s;
  today = std::floor(today);
  // A negative count is treated as 0; exactly 1 picks the singular unit name.
  const int n = std::max(0, count);
  static const char* const kUnits[4][2] = {
      {"day", "days"}, {"week", "weeks"}, {"month", "months"}, {"year", "years"}};
  auto period_text = [&](int unit) {
    return std::to_string(n) + " " + _(kUnits[unit][n == 1 ? 0 : 1]);
  };
  const std::string only = _("Only files ");
  switch (age_mode) {
    case 1:
      s = {1, LocalDayToUnix(date), only + Format(_("older than %s"), {DateToStr(date)})};
      break;
    case 2:
      s = {2, LocalDayToUnix(date), only + Format(_("since %s"), {DateToStr(date)})};
      break;
    case 11:
      s = {3, LocalDayToUnix(date), only + Format(_("only this date %s"), {DateToStr(date)})};
      break;
    // Modes 3..10 come in pairs per unit: 3/4 days, 5/6 weeks, 7/8 months, 9/10 years. For example
    // mode 8 with count 2 gives unit 2 and limit today minus two calendar months. Mode 8 is even,
    // so the result is Kind 2 (time at or after the limit).
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: {
      const int unit = (age_mode - 3) / 2;
      TDateTime limit = today;
      if (unit == 0) limit = today - n;
      else if (unit == 1) limit = today - 7.0 * n;
      else limit = AddMonths(today, -(unit == 2 ? n : 12 * n));
      const bool older = (age_mode & 1) != 0;
      s.Kind = older ? 1 : 2;
      s.Limit = LocalDayToUnix(limit);
      s.Text = only + Format(older ? _("older than %s") : _("not older than %s"), {period_text(unit)});
      break;
    }
    default:
      // Kind 0 passes every file; its limit is tomorrow's local midnight.
      s = {0, LocalDayToUnix(today + 1), _("All files")};
      break;
  }
  return s;
}

bool MatchesVerifyAge(int kind, int64_t time, int64_t limit) {
  switch (kind) {
    case 1: return time < limit;
    case 2: return time >= limit;
    // Kind 3 accepts the 86400 seconds starting at the day's limit.
    case 3: return time >= limit && time < limit + 86400;
    default: return true;
  }
}

// Keeps the direction while changing the unit. For example mode 3 (older, days) with unit 2 gives
// 2*2-1+4 = 7 (older, months), and mode 4 gives 8.
int AgeModeForUnit(int age_mode, int unit) { return unit * 2 - (age_mode & 1) + 4; }

std::string CompleteDriveIdent(const std::string& ident) {
  return ident.find('?') == std::string::npos ? ident + "?" : ident;
}

std::string SecCopyLabel(const TSecSettings& sec) {
  std::string text;
  if (sec.Selection.Contains(ssDirs)) text = Format(_("Directories with prefix \"%s\""), {sec.DirPrefix});
  if (sec.Selection.Contains(ssFiles)) {
    // Both lines are joined with CR LF; "none" is returned when neither selection is on.
    if (!text.empty()) text += "\r\n";
    text += Format(_("Files with suffix \"%s\""), {sec.FileSuffix});
  }
  return text.empty() ? _("none") : text;
}

// Mode 0 offers every option, mode 1 only the compare choice, and mode 2 none.
TVerifyModeOptions VerifyModeOptions(int mode) { return {mode < 2, mode == 0, mode == 0}; }

void ApplyVerifyMode(TVerifyTask& task, int mode) {
  task.VerifyMode = mode;
  if (mode > 0) {
    task.Origin = false;
    task.NoDecrypt = false;
    task.VfFtp = false;
  } else if (!GetExt(task.Source).empty() && !XlDirectoryExists(task.Source)) {
    task.Source = ExtractFilePath(task.Source);
  }
}

}  // namespace sv
