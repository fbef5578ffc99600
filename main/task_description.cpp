/*
 * Turns a backup, restore, verify or clean-up task file into translated display texts, read
 * through TUnicodeIniFile each time it is called. DescribeBackupTask reads [Global] and [User]
 * into images, destination, method and log lines, then adds the task's own schedule lines from
 * ScheduleLines. DescribeToolTask picks the section by kind and builds Info line by line from
 * DescribeFromTo, RestoreDateText or CleanupDateText and ToolFilterOf. An Exception while reading
 * resets the description, and DescriptionText flattens either description into "key: value" lines.
 */
#include "main/task_description.h"

#include <cmath>
#include <sstream>

#include "foundation/date_time.h"
#include "foundation/exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/log_names.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "net/ftp_params.h"

namespace sv {
namespace {

constexpr const char* kGlobal = "Global";

std::string BaseName(const std::string& file) { return RemoveExt(ExtractFileName(file)); }

// Splits only at CR LF, so a lone LF stays inside a line. Empty text gives one empty line, and a
// trailing CR LF gives a final empty line: "a\r\nb\r\n" gives {"a", "b", ""}.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

// The colon is appended after translation, so catalogues hold the text without it.
std::string Colon(const char* text) { return _(text) + ":"; }

// Today's date a year ago: what a task without a readable date selects.
double YearAgo() {
  // The day is clamped to the month's length a year earlier, so 29 February gives 28 February of
  // the year before.
  int y, m, d;
  DecodeDate(Today(), y, m, d);
  return EncodeDate(y - 1, m, std::min(d, DaysInMonth(y - 1, m)));
}

// A date of 0 or below, which ReadToolDate returns for an unreadable key, shows as a year ago
// rather than as the zero date.
std::string DateText(double date) { return DateToStr(date > 0 ? date : YearAgo()); }

// `unit` indexes day, week, month, year (0 to 3); singular and plural are translated separately
// and CountWithNoun picks one by `n`.
std::string Count(int unit, int n) {
  static const char* const kSingular[] = {"day", "week", "month", "year"};
  static const char* const kPlural[] = {"days", "weeks", "months", "years"};
  return CountWithNoun(_(kSingular[unit]), _(kPlural[unit]), n, true);
}

std::string Older(const std::string& what) { return Format(_("older than %s"), {what}); }
std::string NotOlder(const std::string& what) { return Format(_("not older than %s"), {what}); }

// NAN as the default tells a missing or unreadable Date apart from any real date; it is mapped to
// 0 so DateText falls back to YearAgo.
double ReadToolDate(const TMemIniFile& ini, const char* section) {
  const double d = ini.ReadDate(section, "Date", NAN);
  return std::isnan(d) ? 0 : d;
}

// From is the FTP address when FtpBackup is set, else Source; To is the translated original-source
// text when Origin is set, else DestDir. The caption depends on both the mode and whether From
// ends in a zip extension.
void DescribeFromTo(TToolKind kind, const TMemIniFile& ini, const char* section,
                    TToolTaskDescription& d) {
  d.From = ini.ReadBool(section, "FtpBackup", false) ? ReadFtpUrl(ini)
                                                    : ini.ReadString(section, "Source", "");
  d.To = ini.ReadBool(section, "Origin", false) ? _("Orginal source")
                                                : ini.ReadString(section, "DestDir", "");
  const bool verify = kind == TToolKind::Verify;
  // A verify task keeps its kind of archive in "VerifyMode"; restore tasks
  // in "RestoreMode".
  const int mode = ini.ReadInteger(section, verify ? "VerifyMode" : "RestoreMode", 0);
  // Modes 1 and 2 give zip captions only when From compares equal to a "zip" extension; any other
  // combination falls through to the separated-files caption.
  const bool zip = SameText(GetExt(d.From), "zip");
  if (zip && mode == 1) {
    d.Caption = verify ? _("Verify single zip archive:") : _("Restore from single zip archive:");
  } else if (zip && mode == 2) {
    d.Caption = verify ? _("Verify zip archives per directory:")
                       : _("Restore from zip archives per directory:");
  } else {
    d.Caption = verify ? _("Verify separated files from:") : _("Restore separated files from:");
  }
}

// With FilterMode missing (0), ToolFilterText returns an empty string, so callers can test the
// result for emptiness.
std::string ToolFilterOf(const TMemIniFile& ini, const char* section) {
  return ToolFilterText(ini.ReadInteger(section, "FilterMode", 0),
                        ini.ReadString(section, "Filter", "*"),
                        ini.ReadBool(section, "Regular", false));
}

}  // namespace

// Compress with Encrypt above 0 gives 2, Compress alone gives 1, and any nonzero Encrypt without
// Compress gives 0. Neither gives -1 with an empty hint, which DescriptionText and the window
// treat as hidden.
int ModeImageOf(bool compress, int encrypt, std::string& hint) {
  hint.clear();
  if (compress) {
    hint = encrypt > 0 ? _("Encrypt and compress files") : _("Compress files");
    return encrypt > 0 ? 2 : 1;
  }
  if (encrypt == 0) return -1;
  hint = _("Encrypt files");
  return 0;
}

// Looks only at the first 16 entries of `auto_tasks`, skipping unnamed ones and those whose
// TaskPath differs from `task_file` (case-insensitive).
std::vector<TScheduleLine> ScheduleLines(const std::string& task_file,
                                         const std::vector<TAutoTask>& auto_tasks, bool& enabled) {
  std::vector<TScheduleLine> lines;
  const size_t n = std::min<size_t>(auto_tasks.size(), 16);
  for (size_t i = 0; i < n; ++i) {
    const TAutoTask& a = auto_tasks[i];
    if (a.TaskName.empty() || task_file.empty() || !SameText(a.TaskPath, task_file)) continue;
    // Only asDailyAt and asLogoff use the time; only asDailyAt, asWeekly and asWeekDay use the
    // weekdays.
    const std::string time = FormatDateTime("hh:nn", a.NextTime);
    const std::string days = WeekdaysToText(a.WeekDay);
    std::string text;
    switch (a.BuProcess) {
      case asLogon: text = _("Always on logon"); break;
      case asDaily: text = _("Once per day on logon"); break;
      case asDailyAt: text = Format(_("At %s on %s"), {time, days}); break;
      case asLogoff: text = Format(_("On logoff not before %s"), {time}); break;
      case asWeekly: text = _("On first logon on ") + days; break;
      case asWeekDay: text = _("On first logoff on ") + days; break;
      case asByRequest: text = _("By request"); break;
      // Any other BuProcess value is listed as deactivated but still counts as a schedule.
      default: text = _("Deactivated"); break;
    }
    // Each line shows its running number among the matches and its position in `auto_tasks`.
    // Matches at positions 3 and 7 give "1: … (3)" and "2: … (7)", with Schedule 3 and 7.
    const int number = static_cast<int>(i) + 1;
    lines.push_back({std::to_string(lines.size() + 1) + ": " + text + " (" +
                         std::to_string(number) + ")",
                     number});
  }
  // `enabled` is true only when a real schedule matched; the fallback line below carries Schedule
  // 0.
  enabled = !lines.empty();
  if (lines.empty()) lines.push_back({_("No schedule configured for this task"), 0});
  return lines;
}

std::string FtpStateText() { return _("Backup destination on FTP server"); }

// Sizes are passed to FormatSizeText as signed 64-bit values. Without `success`, the parentheses
// hold the "not connected" text instead of the sizes.
std::string NetVolumeText(bool success, uint64_t free_bytes, uint64_t total_bytes) {
  const std::string space =
      success ? FormatSizeText(static_cast<int64_t>(free_bytes)) + " " + _("free of") + " " +
                    FormatSizeText(static_cast<int64_t>(total_bytes))
              : _("not connected");
  return _("Backup destination on server") + " (" + space + ")";
}

TBackupTaskDescription DescribeBackupTask(const std::string& task_file,
                                          const std::vector<TAutoTask>& auto_tasks) {
  TBackupTaskDescription d;
  bool enabled = false;
  // A missing file or an empty path leaves Described false and TaskFile empty; only the
  // no-schedule line is filled in.
  if (!IsRegularFile(task_file)) {
    d.Schedules = {{_("No schedule configured for this task"), 0}};
    return d;
  }
  d.TaskFile = task_file;
  try {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(task_file);
    d.Name = BaseName(task_file);
    // Stored notes hold '#' in place of '"'. The restored comma text is converted to CR LF lines,
    // then split into NoteLines.
    d.Note = ReplaceStr(ini.ReadString(kGlobal, "Note", ""), "#", "\"");
    d.NoteLines = SplitLines(CommaTextToLines(d.Note));
    d.ModeImage = ModeImageOf(ini.ReadBool(kGlobal, "Compress", false),
                              ini.ReadInteger(kGlobal, "Encrypt", 0), d.ModeHint);
    d.UserImage = !ini.ReadString("User", "Username", "").empty();
    // Either wait value is enough: PreWait and PostWait are ORed before bit 0x2000 is tested.
    d.ExecImage = ((ini.ReadInteger(kGlobal, "PreWait", 0) | ini.ReadInteger(kGlobal, "PostWait", 0)) &
                   0x2000) != 0;
    d.MailImage = ini.ReadInteger(kGlobal, "SendMail", 0) > 0;
    d.SecImage = ini.ReadBool(kGlobal, "SyncFiles", false) || ini.ReadBool(kGlobal, "BakFiles", false);

    const int dest_mode = ini.ReadInteger(kGlobal, "DestMode", 0);
    std::string zip;
    // Destination modes 4 and above write a zip archive. A missing or empty ZipName takes
    // DefaultZipName, and ".zip" is added unless present, so "Weekly" becomes "Weekly.zip".
    if (dest_mode >= 4) {
      zip = ini.ReadString(kGlobal, "ZipName", DefaultZipName());
      if (zip.empty()) zip = DefaultZipName();
      if (!EndsText(".zip", zip)) zip += ".zip";
    }
    d.FtpBackup = ini.ReadBool(kGlobal, "FtpBackup", false);
    // FTP tasks leave StateDestination empty, so no state query is made for them. The zip name is
    // joined to the address with '/'.
    if (d.FtpBackup) {
      d.DestKind = TDestFieldKind::Ftp;
      d.Destination = ReadFtpUrl(ini);
      if (!zip.empty()) d.Destination += "/" + zip;
    } else {
      d.Destination = ini.ReadString(kGlobal, "Destination", "");
      // StateDestination keeps the bare folder before the zip name is appended. For a folder
      // "D:\Backup", the state is queried for the folder while the field shows
      // "D:\Backup\Weekly.zip".
      d.StateDestination = d.Destination;
      if (!zip.empty()) {
        d.DestKind = TDestFieldKind::ZipFile;
        d.Destination = AddPathDelimiter(d.Destination) + zip;
      }
    }
    d.DestTextHint = _("Destination: ") + d.Destination;
    // Defaults to 1 when the key is absent; -1 remains only for tasks that were not described.
    d.LogMode = ini.ReadInteger(kGlobal, "LogFile", 1);
    d.SourcesHint = Colon("Directories to be backed up") + "\r\n" + GetSourceDirsText(ini);
    d.LogText = _("Log: ") + GetLogModeText(d.LogMode);
    d.Method = _("Method: ") + GetDestModeText(dest_mode, ini.ReadInt64(kGlobal, "ZipSize", 0));
    d.BackupMode = GetTaskModeText(ini);
    // Trimmed, so a value of only blanks leaves LastBackup empty.
    const std::string last = Trim(ini.ReadString(kGlobal, "LastBackup", ""));
    if (!last.empty()) d.LastBackup = _("Last backed up:") + " " + last;
    d.LogName = ini.ReadString(kGlobal, "LogName", "");
    d.Described = true;
  } catch (const Exception&) {
    // Resetting drops every field filled before the failure. Described stays false, and Name
    // carries the error text for the list to show.
    d = TBackupTaskDescription{};
    d.TaskFile = task_file;
    d.ReadError = true;
    d.Name = _("Error reading backup task!");
    d.Schedules = {{_("No schedule configured for this task"), 0}};
    return d;
  }
  // Schedules are looked up only after a successful read; the error path returns above with the
  // no-schedule line.
  d.Schedules = ScheduleLines(task_file, auto_tasks, enabled);
  d.SchedulesEnabled = enabled;
  return d;
}

std::string ToolFilterText(int filter_mode, const std::string& filter, bool regular) {
  // Mode 1 means matching and every mode from 2 up means not matching. (1, "*.doc", true) gives
  // matching to "*.doc" (RE).
  if (filter_mode < 1) return {};
  std::string text = Format(filter_mode == 1 ? _("matching to \"%s\"") : _("not matching to \"%s\""),
                            {filter});
  if (regular) text += " (RE)";
  return text;
}

std::string RestoreDateText(TToolKind kind, int mode, int count, double date) {
  std::string text;
  // Modes 3 to 10 pair up per unit, older on odd and not older on even, with unit (mode − 3) / 2.
  // Mode 6 with count 2 gives "All files not older than 2 weeks".
  switch (mode) {
    case 1: text = Older(DateText(date)); break;
    case 2: text = Format(_("since %s"), {DateText(date)}); break;
    case 3: text = Older(Count(0, count)); break;
    case 4: text = NotOlder(Count(0, count)); break;
    case 5: text = Older(Count(1, count)); break;
    case 6: text = NotOlder(Count(1, count)); break;
    case 7: text = Older(Count(2, count)); break;
    case 8: text = NotOlder(Count(2, count)); break;
    case 9: text = Older(Count(3, count)); break;
    case 10: text = NotOlder(Count(3, count)); break;
    case 11:
      // Only restore tasks describe mode 11. A verify task, like any unknown mode, gets "All
      // files" followed by a trailing space.
      if (kind == TToolKind::Restore) text = Format(_("from %s"), {DateText(date)});
      break;
    default: break;
  }
  return _("All files") + " " + text;
}

std::string CleanupDateText(int mode, int count, double date) {
  // Clean-up tasks number their modes differently from restore: 1 to 4 are older than the count in
  // days to years, 5 and 6 use the date. Other modes give '' and DescribeToolTask then adds no
  // date line.
  switch (mode) {
    case 1: return Older(Count(0, count));
    case 2: return Older(Count(1, count));
    case 3: return Older(Count(2, count));
    case 4: return Older(Count(3, count));
    case 5: return Older(DateText(date));
    case 6: return Format(_("since %s"), {DateText(date)});
    default: return {};
  }
}

TToolTaskDescription DescribeToolTask(TToolKind kind, const std::string& task_file) {
  TToolTaskDescription d;
  if (!IsRegularFile(task_file)) return d;
  // Indexed by the enum value, so the order must stay Restore, Verify, Cleanup.
  static const char* const kSections[] = {"Restore", "Verify", "Cleanup"};
  const char* section = kSections[static_cast<int>(kind)];
  try {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(task_file);
    d.TaskFile = task_file;
    d.Name = BaseName(task_file);
    if (kind == TToolKind::Cleanup) {
      d.From = ini.ReadBool(section, "FtpBackup", false) ? ReadFtpUrl(ini)
                                                          : ini.ReadString(section, "Directory", "");
      const int subject = ini.ReadInteger(section, "Subject", 0);
      const int filter_mode = ini.ReadInteger(section, "FilterMode", 0);
      const bool filtered = filter_mode != 0;
      // The filtered variants end in a space so that the filter text appended below follows
      // directly.
      std::string line = subject == 1   ? (filtered ? _("Only root directories ") : _("All root directories"))
                         : subject == 2 ? (filtered ? _("Only security backups ") : _("Security backups"))
                                        : (filtered ? _("Only files ") : _("All files"));
      if (filter_mode > 0) {
        line += Format(filter_mode == 1 ? _("matching to \"%s\"") : _("not matching to \"%s\""),
                       {ini.ReadString(section, "Filter", "*")});
        if (ini.ReadBool(section, "Regular", false)) line += " (RE)";
      }
      d.Info = line + "\r\n";
      // Mode defaults to 2, which here means older than the count in weeks.
      const std::string date = CleanupDateText(ini.ReadInteger(section, "Mode", 2),
                                               ini.ReadInteger(section, "TimeCount", 0),
                                               ReadToolDate(ini, section));
      if (!date.empty()) d.Info += date + "\r\n";
      const int types = ini.ReadInteger(section, "Types", 0);
      if (types != 0)
        d.Info += (types == 1 ? _("only these file types") : _("all except these file types")) +
                  Format(": \"%s\"", {ini.ReadString(section, "TypeList", "")}) + "\r\n";
      const int sync = ini.ReadInteger(section, "Sync", 0);
      // The last line gets no CR LF, unlike the lines before it.
      if (sync == 1) d.Info += _("Synchronize with source directory");
      else if (sync == 2) d.Info += _("Synchronize with specified directory");
    } else {
      // The date line comes first. Restore adds the filter line if there is one, then the
      // overwrite line: 1 older, 2 none (the default), anything else all. Verify appends the
      // filter without a line end.
      DescribeFromTo(kind, ini, section, d);
      d.Info = RestoreDateText(kind, ini.ReadInteger(section, "Mode", 2),
                               ini.ReadInteger(section, "TimeCount", 0), ReadToolDate(ini, section)) +
               "\r\n";
      const std::string filter = ToolFilterOf(ini, section);
      if (kind == TToolKind::Restore) {
        if (!filter.empty()) d.Info += filter + "\r\n";
        const int overwrite = ini.ReadInteger(section, "Overwrite", 2);
        d.Info += overwrite == 1   ? _("overwrite older files")
                  : overwrite == 2 ? _("overwrite no files")
                                   : _("overwrite all files");
      } else {
        d.Info += filter;
      }
    }
    d.Described = true;
  } catch (const Exception&) {
    // Unlike backup tasks, a failed read returns a fully empty description, including TaskFile.
    return TToolTaskDescription{};
  }
  // Has its own handler, so a failure to find the log file only leaves LogHint empty; the
  // description stays Described.
  try {
    d.LogHint = Colon("Show log file") + "\r\n" + GetSectionLogName(section, task_file);
  } catch (const Exception&) {
  }
  return d;
}

std::string DescriptionText(const TBackupTaskDescription& d) {
  std::ostringstream out;
  // Empty values are skipped, so unset fields and empty note lines produce no output line.
  const auto line = [&out](const char* key, const std::string& value) {
    if (!value.empty()) out << key << ": " << value << "\n";
  };
  line("name", d.Name);
  for (const std::string& n : d.NoteLines)
    if (!n.empty()) line("note", n);
  if (d.ModeImage >= 0) line("mode image", std::to_string(d.ModeImage) + " " + d.ModeHint);
  std::string images;
  if (d.UserImage) images += " user";
  if (d.ExecImage) images += " programs";
  if (d.MailImage) images += " mail";
  if (d.SecImage) images += " security";
  // substr(1) drops the leading space of the first image name.
  if (!images.empty()) line("images", images.substr(1));
  line("destination", d.Destination);
  // DestKind is printed only for described tasks, since its default Folder would be misleading
  // after a read error.
  if (d.Described)
    line("destination kind", std::to_string(static_cast<int>(d.DestKind)));
  line("log", d.LogText);
  line("method", d.Method);
  line("mode", d.BackupMode);
  line("last", d.LastBackup);
  for (const TScheduleLine& s : d.Schedules) line(d.SchedulesEnabled ? "schedule" : "no schedule", s.Text);
  return out.str();
}

std::string DescriptionText(const TToolTaskDescription& d) {
  std::ostringstream out;
  const auto line = [&out](const char* key, const std::string& value) {
    if (!value.empty()) out << key << ": " << value << "\n";
  };
  line("name", d.Name);
  line("caption", d.Caption);
  line("from", d.From);
  line("to", d.To);
  // Info is split at CR LF, and empty pieces are skipped by `line`.
  for (const std::string& l : SplitLines(d.Info)) line("info", l);
  return out.str();
}

}  // namespace sv
