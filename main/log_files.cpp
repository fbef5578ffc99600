/*
 * Finds, deletes and names the suite's log files. ListSuiteLogs lists the regular files of the log
 * folder and keeps those that IsSuiteLogFile accepts. A file is accepted by its name (a known stem
 * or the default log's base, plain, dated or numbered) or, failing that, by a first line that
 * looks like a run header. DeleteOldLogs removes the listed files written before a date
 * selection's cut-off and counts the successes, and DeletedLogsText turns that count into the
 * dialog's text.
 */
#include "main/log_files.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>

#include "foundation/format.h"
#include "foundation/log_names.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "main/date_selection.h"
#include "platform/file_system.h"

namespace sv {
namespace {

// The stems of the logs the suite's programs write into the log folder.
constexpr const char* kSuiteLogStems[] = {
    "SvErrors", "SvFtp",      "SvSmtp",    "SvVss",     "SvMain", "SvStarter",
    "SvRestore", "SvDevice",  "SvPlaner",  "SvWatchdog",
};

// The rest after the stem must be exactly one suffix. For example, "SvMain 2024-01-05" and
// "SvMain-3" match the stem SvMain, while "SvMainX" does not.
bool IsDatedOrNumberedForm(const std::string& stem, const std::string& base) {
  if (base.size() < stem.size() || !StartsText(stem, base)) return false;
  if (base.size() == stem.size()) return true;
  const std::string rest = base.substr(stem.size());
  // Rotation appends " yyyy-mm-dd"; a busy log is replaced by "-n"; the
  // daily logs of the watchdog carry their date after a "-" or "_".
  static const std::regex kSuffix(R"(( \d{4}-\d{2}-\d{2})|([-_][0-9][0-9-]*))");
  return std::regex_match(rest, kSuffix);
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string line;
  // Only the first 512 bytes are read, so a longer first line is cut there; gcount then shrinks
  // the buffer to what was actually read.
  line.resize(512);
  in.read(line.data(), static_cast<std::streamsize>(line.size()));
  line.resize(static_cast<size_t>(in.gcount()));
  // Three leading marker bytes are stripped so that the header pattern can match from the very
  // start.
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  const size_t end = line.find_first_of("\r\n");
  if (end != std::string::npos) line.resize(end);
  return line;
}

bool IsRunLogStart(const std::string& line) {
  // The header of a run: program title (with bitness and version), the log
  // mode in two hex digits, the action.
  static const std::regex kHeader(R"(^(Savrin|Sv[A-Za-z]*)\b[^\[\]]*\[[0-9a-fA-F]{2}\] - .*)");
  if (std::regex_match(line, kHeader)) return true;
  if (line.rfind("Continuation of \"", 0) == 0) return true;
  // The translated prefix before "%s" is tried as well, but only when it is longer than two
  // characters, so a nearly empty translation does not match every line.
  const std::string translated = _("Continuation of \"%s\"");
  const size_t cut = translated.find("%s");
  const std::string prefix = translated.substr(0, cut);
  return prefix.size() > 2 && line.rfind(prefix, 0) == 0;
}

std::string BaseWithoutLog(const std::string& name) {
  return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

TDateTime LocalWriteTime(const FileStat& st) {
  // The seconds go through the local-time conversion, and the nanoseconds are added afterwards as
  // a fraction of a day.
  return UtcToLocal(UnixTimeToDateTime(st.mtime.tv_sec)) +
         static_cast<double>(st.mtime.tv_nsec) / 1e9 / 86400.0;
}

}  // namespace

bool IsSuiteLogFile(const std::string& path, const std::string& default_log) {
  const std::string name = ExtractFileName(path);
  if (!EndsText(".log", name) || name.size() <= 4) return false;
  FileStat st;
  if (FileSystem::Current().Stat(path, false, &st) != 0 || !st.IsRegular()) return false;
  const std::string base = BaseWithoutLog(name);
  for (const char* stem : kSuiteLogStems)
    if (IsDatedOrNumberedForm(stem, base)) return true;
  const std::string default_base = BaseWithoutLog(ExtractFileName(default_log));
  // An empty default-log base is skipped, as it would be tested as an empty stem.
  if (!default_base.empty() && IsDatedOrNumberedForm(default_base, base)) return true;
  return IsRunLogStart(FirstLine(path));
}

std::vector<std::string> ListSuiteLogs(const std::string& log_dir,
                                       const std::string& default_log) {
  std::vector<std::string> logs;
  std::vector<DirEntry> entries;
  const std::string dir = AddPathDelimiter(log_dir);
  if (dir.empty() || FileSystem::Current().ListDir(dir, &entries) != 0) return logs;
  for (const DirEntry& e : entries) {
    if (e.kind != DirEntry::kFile) continue;
    const std::string path = dir + e.name;
    if (IsSuiteLogFile(path, default_log)) logs.push_back(path);
  }
  // Sorting is by full path, so within the folder the files come in name order.
  std::sort(logs.begin(), logs.end());
  return logs;
}

int DeleteOldLogs(const std::string& log_dir, const TDateSelection& sel, TDateTime now,
                  const std::string& default_log) {
  // A fixed date counts from the start of its day, while relative cut-offs keep now's time of day.
  // Files whose local write time is at or after the cut-off are kept.
  const TDateTime cutoff = sel.Mode == duFixed ? std::floor(sel.Date) : DateSelectionCutOff(sel, now);
  FileSystem& fs = FileSystem::Current();
  int deleted = 0;
  for (const std::string& path : ListSuiteLogs(log_dir, default_log)) {
    FileStat st;
    if (fs.Stat(path, false, &st) != 0 || !st.IsRegular()) continue;
    if (LocalWriteTime(st) >= cutoff) continue;
    // Only successful removals are counted; a file that cannot be removed is passed over without
    // notice.
    if (fs.RemoveFile(path) == 0) ++deleted;
  }
  return deleted;
}

std::string DeletedLogsText(const std::string& log_dir, int count) {
  std::string text;
  if (count <= 0) text = _("No files deleted");
  else if (count == 1) text = _("1 file deleted");
  else text = Format(_("%u files deleted"), {count});
  return log_dir + "\r\n" + text;
}

std::string SelectedTaskLogName(bool tools_page, int tool_index, const std::string& backup_task,
                                const std::string& restore_task, const std::string& verify_task,
                                const std::string& cleanup_task) {
  if (!tools_page) return GetTaskLogName(backup_task);
  switch (tool_index) {
    case 1: return GetSectionLogName("Verify", verify_task);
    case 2: return GetSectionLogName("Cleanup", cleanup_task);
    default: return GetSectionLogName("Restore", restore_task);
  }
}

// Encodings 1 and 2 each pick their own code page; every other value, including 0, gets the third.
int FtpLogCodePage(int last_ftp_encoding) {
  switch (last_ftp_encoding) {
    case 1: return 850;
    case 2: return 65001;
    default: return 20127;
  }
}

}  // namespace sv
