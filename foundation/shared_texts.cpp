/*
 * Builds display texts shared by the suite's programs: file sizes, dates, weekdays, progress and
 * action lines, error and mode descriptions read from task INI data, command-line options and
 * window titles, plus form placement and a message-pumping wait. The functions are independent of
 * each other. Several read process-wide state from TSuiteGlobals::Current() (size units, date
 * formats, user name, log mode, task folder) and pass fixed English texts through _() for
 * translation. Sizes inside the other texts here go through FormatSizeText, so the decimal/binary
 * unit setting applies to all of them.
 */
#include "foundation/shared_texts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "foundation/date_time.h"
#include "foundation/destinations.h"
#include "foundation/format.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/process_messages.h"
#include "foundation/program_identity.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace sv {
namespace {

constexpr double kYear2000 = 36526;  // 2000-01-01
constexpr double kYear2500 = 219148;  // 2500-01-01

// Size in units of `base`, as the size texts of the suite show them:
// below one unit in bytes, then two decimals below 10, one below 100, none
// from 100 on; gigabytes (or gibibytes) for everything larger.
std::string SizeToUnitText(bool dec1000, int64_t size) {
  const double base = dec1000 ? 1000.0 : 1024.0;
  const char* units[3] = {dec1000 ? "kB" : "KiB", dec1000 ? "MB" : "MiB",
                          dec1000 ? "GB" : "GiB"};
  // Below one unit the exact byte count is shown, so 1023 with binary units gives "1023 B".
  if (size < static_cast<int64_t>(base)) return std::to_string(size) + " B";
  double v = static_cast<double>(size) / base;
  int unit = 0;
  // Divides at most twice, so gigabytes are the largest unit.
  while (unit < 2 && v >= base) {
    v /= base;
    ++unit;
  }
  // Gigabytes keep two decimals however large: 2.5e12 bytes in decimal units divides to 2500 and
  // gives "2500.00 GB", while 1536 bytes in binary units gives "1.50 KiB".
  int decimals = unit == 2 ? 2 : v < 10 ? 2 : v < 100 ? 1 : 0;
  std::string fmt = "%." + std::to_string(decimals) + "f ";
  return Format(fmt, {v}) + units[unit];
}

std::string WithoutTrailingDelimiter(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string FileExt(std::string_view name) {
  std::string ext = std::filesystem::path(std::string(name)).extension().string();
  return ext.empty() ? ext : ext.substr(1);
}

}  // namespace

std::string FormatSizeText(int64_t bytes) {
  // The DecimalSizes setting picks 1000-based units; otherwise the units are 1024-based.
  return SizeToUnitText(TSuiteGlobals::Current().ProgramSettings.LogSettings.DecimalSizes, bytes);
}

std::string TimeStampToText(double dt) {
  // The negated test also catches NaN, because every comparison with NaN is false.
  if (!(dt >= 1) || dt >= kYear2500) return _("Invalid timestamp");
  return DateTimeToStr(dt);
}

std::string DateTimeToShortText(double dt) {
  // Dates before 2000, including 0, give an empty text.
  if (dt < kYear2000) return {};
  const TSuiteGlobals& g = TSuiteGlobals::Current();
  return FormatDateTime(g.DateDisplayFormat, dt) + " " + FormatDateTime(g.TimeDisplayFormat, dt);
}

std::string DateRemark(double dt) {
  if (dt <= 0) return {};
  return " ; " + DateToStr(dt);
}

std::string WeekdaysToText(uint32_t weekdays) {
  std::string out;
  // Bit 0 is day 1 of GetShortDayName and bit 6 is day 7; higher bits are ignored. For 0b101 the
  // result is the names of days 1 and 3, joined by ','.
  for (int bit = 0; bit < 7; ++bit) {
    if (((weekdays >> bit) & 1) == 0) continue;
    if (!out.empty()) out += ',';
    out += GetShortDayName(bit + 1);
  }
  return out;
}

std::string GetCopyProgressText(int64_t files_done, int64_t files_total, int64_t bytes_done,
                                int64_t bytes_total) {
  std::string fmt = _("%u of %u files copied (%s of %s)");
  // Beyond 9999 files, both %u slots switch to the %.0n form; at or below that, plain %u is kept.
  if (files_done > 9999 || files_total > 9999) fmt = ReplaceStr(fmt, "%u", "%.0n");
  return Format(fmt, {static_cast<long long>(files_done), static_cast<long long>(files_total),
                      FormatSizeText(bytes_done), FormatSizeText(bytes_total)});
}

std::string OrdinalText(int n) {
  // Each text ends in a space, so the caller can append the following word directly.
  switch (n) {
    case 0: return _("no ");
    case 1: return _("1st ");
    case 2: return _("2nd ");
    case 3: return _("3rd ");
    default: return std::to_string(n) + _("th ");
  }
}

std::string GetCopyActionText(bool restoring, bool compressed, bool encrypted) {
  std::string compress = restoring ? _("uncompressing") : _("compressing");
  std::string encrypt = restoring ? _("decrypting") : _("encrypting");
  std::string action;
  if (compressed && encrypted)
    action = compress + _(" and ") + encrypt;
  else if (compressed)
    action = compress;
  else if (encrypted)
    action = encrypt;
  else
    action = _("copying");
  // The result keeps three %s slots for the caller to fill.
  return CapitalizeFirst(action) + " " + _("of \"%s\" (%s) to \"%s\"");
}

std::string GetDirErrorFormat(int win32_code) {
  // 2 and 3 are the Windows codes for a missing file and a missing path; both report the directory
  // as not found.
  if (win32_code == 2 || win32_code == 3) return _("Directory \"%s\" not found!");
  return _("Error accessing directory: \"%s\"");
}

std::string GetBackupErrorText(int exit_state) {
  static const char* const kTexts[] = {
      "Task not found",
      "Destination path not found",
      "Source directory not found",
      "Errors during backup",
      "The backup was aborted by the user or due to an error",
      "Invalid task configuration",
  };
  // Exit states 1 to 6 index the table from its first entry; 0, negative and larger values get the
  // general text.
  std::string text = exit_state >= 1 && exit_state <= 6 ? _(kTexts[exit_state - 1])
                                                        : _("Unexpected error");
  return text + "!";
}

std::string FormatExtension(std::string_view ext) {
  if (ext.empty() || ext == ".") return "<ohne>";
  if (ext[0] == '.') ext.remove_prefix(1);
  return std::string(ext);
}

std::string GetFileCountText(int64_t n, bool parenthesised) {
  std::string text = FormatCount(_("No files"), _("1 file"), _("%u files"), true, n);
  return parenthesised ? " (" + text + ")" : text;
}

std::string GetUserNameText() {
  return _("User name: ") + TSuiteGlobals::Current().LogonUserName;
}

std::string GetBitnessText() {
  return TSuiteGlobals::Current().Is64BitProgram ? " - 64-bit" : " - 32-bit";
}

std::string ProgramTitle() {
  const std::string& title = ProgramVersionInfo().InternalName;
  // Falls back to the program name when InternalName is empty.
  return title.empty() ? AppName() : title;
}

std::string MakeWindowCaption(std::string_view text, std::string_view file_name) {
  std::string caption = ProgramTitle();
  if (!text.empty()) caption += " - " + std::string(text);
  if (!file_name.empty()) caption += " [" + ExtractFileName(file_name) + "]";
  // For example, title "T", text "Options" and file "/x/job.ini" give "T - Options [job.ini]".
  return caption;
}

std::string GetProgramTitle(int version_parts) {
  std::string title = ProgramTitle() + GetBitnessText();
  // A version_parts of 0 or less leaves the version out.
  if (version_parts > 0) title += " (" + GetProgramVersionText(version_parts, "0.0.0.0") + ")";
  return title;
}

std::string GetOwnerLine() { return _("The Savrin developers"); }

std::string GetOwnerAddress() {
  return GetOwnerLine() + "\n" + _("https://savrin.example.org/contact");
}

std::string GetLogIndent(int kind) { return kind == 3 ? "     -> " : "      "; }

std::string GetDestModeText(int layout, int64_t size_limit) {
  // Layouts up to 3 are separate-file modes, and a negative layout shows as the first. From 4 on
  // they are zip modes: 4 to 7 map to the table and anything above 7 maps to its last entry. Only
  // zip modes show the size limit, and only when it is positive.
  if (layout <= 3) {
    static const char* const kFiles[] = {
        "Separate directories for drives",
        "Full original directory structure",
        "One directory without full path",
        "Separated by root directory",
    };
    return _("Separate files") + " - " + _(kFiles[layout < 0 ? 0 : layout]);
  }
  static const char* const kZip[] = {
      "All files into one zip archive",
      "Separated by root directory",
      "Separated by drive and subdirectory",
      "Separated by subdirectory",
  };
  std::string text = _("Zip archive(s)") + " - " + _(kZip[layout > 7 ? 3 : layout - 4]);
  if (size_limit > 0) text += " (<= " + FormatSizeText(size_limit) + ")";
  return text;
}

std::string GetSourceDirsText(const TMemIniFile& task) {
  int32_t count = task.ReadInteger("Global", "DirCount", 0);
  if (count < 1) return _("No directory specified!");
  // A hand-edited count must not loop over sections that are not there
  // (the task reader reads no more than this either).
  count = std::min<int32_t>(count, 10000);
  std::string text;
  int64_t files = 0;
  int64_t bytes = 0;
  for (int32_t i = 0; i < count; ++i) {
    char section[16];
    // Sections are named Dir000, Dir001 and so on. Disabled entries and entries without a source
    // are skipped but still count toward the limit.
    std::snprintf(section, sizeof section, "Dir%03d", static_cast<int>(i));
    if (!task.ReadBool(section, "Enabled", true)) continue;
    std::string source = task.ReadString(section, "Source", "");
    if (source.empty()) continue;
    // The volume entry is combined with the source path before trailing '/' are removed; each
    // directory becomes one line indented by two spaces.
    source = WithoutTrailingDelimiter(MakeVolumePath(source, task.ReadString(section, "Volume", "")));
    if (!text.empty()) text += "\r\n";
    text += "  " + source;
    // -1 marks counts that were never taken.
    int32_t n = task.ReadInteger(section, "FileCount", -1);
    int32_t high = task.ReadInteger(section, "ByteCountH", -1);
    int32_t low = task.ReadInteger(section, "ByteCountL", -1);
    // Only positive file counts are added. Bytes are added when the high part is not negative: the
    // high part is shifted 32 bits above the low part taken unsigned, so high 1 and low 0 give
    // 4294967296.
    if (n > 0) files += n;
    if (high >= 0) bytes += (static_cast<int64_t>(high) << 32) | static_cast<uint32_t>(low);
  }
  std::string totals = FormatCountStr(_("No files"), _("1 file totaling %s"),
                                      _("%u files totaling %s"), true, FormatSizeText(bytes), files);
  return text + "\r\n  " + totals;
}

std::string GetTaskModeText(const TMemIniFile& task) {
  // ClearDest chooses among four modes: UseArch with ArchBit is incremental, UseArch alone
  // differential, ArchBit alone full (new), neither update.
  if (task.ReadBool("Global", "ClearDest", false)) {
    bool arch_bit = task.ReadBool("Global", "ArchBit", false);
    std::string mode = task.ReadBool("Global", "UseArch", false)
                           ? (arch_bit ? _("Incremental") : _("Differential"))
                           : (arch_bit ? _("Full (new)") : _("Update"));
    return _("Backup mode") + ": " + mode;
  }
  int32_t sync = task.ReadInteger("Global", "SyncMode", 0);
  // Without ClearDest, a non-zero SyncMode selects a synchronisation text, with values above 3
  // shown as off; SyncMode 0 falls through to plain update.
  if (sync != 0) {
    std::string kind = sync == 1   ? _("All files")
                       : sync == 2 ? _("Selected files, retain other")
                       : sync == 3 ? _("Selected files, delete other")
                                   : _("Off");
    return _("Update") + "/" + _("Synchronize") + " - " + kind;
  }
  return _("Backup mode") + ": " + _("Update");
}

std::string GetLogModeText(int log_mode) {
  static const char* const kLevels[] = {"Off", "Short", "Long", "Verbose"};
  // The masked bits give the level and index kLevels; the other bits add letters. A short level
  // with warnings and error summary gives the short text plus " (WE)", while another level with
  // warnings gives " (S)".
  int level = log_mode & lmLevelMask;
  std::string text = _(kLevels[level]);
  if (level == lmOff) return text;
  std::string letters;
  if (log_mode & lmWarnings) letters += level == lmShort ? "W" : "S";
  if (log_mode & lmErrorSummary) letters += "E";
  if (log_mode & lmPrint) letters += "P";
  return letters.empty() ? text : text + " (" + letters + ")";
}

int GetActionLogMode(int action_bit) {
  int mode = TSuiteGlobals::Current().ProgramSettings.LogSettings.LogMode;
  // The masked log mode applies only when the action's bit is set in it; otherwise that action
  // logs nothing (0).
  return (mode & action_bit) != 0 ? mode & 0x47 : 0;
}

bool IsQuietInteraction(TInteraction ia) { return ia == iaQuiet || ia == iaQuietError; }

bool IsErrorPromptInteraction(TInteraction ia) {
  return ia == iaPrompt || ia == iaErrorPrompt || ia == iaQuietError;
}

void AddOption(std::string& command_line, std::string_view option) {
  command_line += " /";
  command_line += option;
}

void AddOptionValue(std::string& command_line, std::string_view option, std::string_view value) {
  std::string item = "/" + std::string(option) + ":" + std::string(value);
  // The whole item is quoted when it has a space, so option "ini" with value "/a b.ini" appends "
  // "/ini:/a b.ini""; other items are appended bare after one space.
  if (item.find(' ') != std::string::npos) item = "\"" + item + "\"";
  command_line += " " + item;
}

void AddOptionInt(std::string& command_line, std::string_view option, int64_t value) {
  AddOptionValue(command_line, option, std::to_string(value));
}

std::string ExtractCommaItemAt(std::string_view text, size_t pos) {
  // pos is clamped to the text length. The item runs from after the last comma before pos to the
  // next comma at or after pos, then is trimmed: in "a, bb ,c" both pos 4 and pos 6 (the comma)
  // give "bb".
  pos = std::min(pos, text.size());
  size_t begin = pos == 0 ? std::string_view::npos : text.rfind(',', pos - 1);
  begin = begin == std::string_view::npos ? 0 : begin + 1;
  size_t end = text.find(',', pos);
  if (end == std::string_view::npos) end = text.size();
  return Trim(text.substr(begin, end - begin));
}

std::string GetTaskTypeName(std::string_view task_files) {
  std::string first = Trim(FirstItem(task_files, U','));
  // Only the first comma item decides. One pair of surrounding quotes is removed before the
  // extension is taken, and an unknown or missing extension means a backup task.
  if (first.size() >= 2 && first.front() == '"' && first.back() == '"')
    first = first.substr(1, first.size() - 2);
  std::string ext = FileExt(first);
  if (SameText(ext, "vfj")) return _("Verify task");
  if (SameText(ext, "rsj")) return _("Restore task");
  if (SameText(ext, "cuj")) return _("Cleanup task");
  return _("Backup task");
}

std::string ExpandTaskFileName(std::string_view name, std::string_view ext) {
  if (name.empty()) return {};
  // Placeholders are expanded first, then the result goes to ExpandRelativePath with the current
  // task folder; a leading dot in ext is dropped before AddExt.
  std::string path = ExpandRelativePath(TSuiteGlobals::Current().CurrentTaskDir,
                                        ExpandPathPlaceholders(name));
  if (!ext.empty() && ext[0] == '.') ext.remove_prefix(1);
  return AddExt(path, ext, 0);
}

std::string DefaultZipName() { return "SV-Zip-%date%"; }

int CompareDateTexts(std::string_view a, std::string_view b) {
  double da = 0;
  double db = 0;
  if (!TryStrToDateTime(Trim(a), da)) da = 0;
  if (!TryStrToDateTime(Trim(b), db)) db = 0;
  // Orders later dates first, so a later `a` gives -1; texts that do not parse count as day 0.
  return db < da ? -1 : db > da ? 1 : 0;
}

TFormPlacement PlaceFormPos(TFormPos& pos, bool multi_monitor, const TScreenRect& work_area,
                            int monitor_dpi) {
  TFormPlacement p;
  p.Left = multi_monitor ? pos.xmult : pos.xprim;
  p.Top = multi_monitor ? pos.ymult : pos.yprim;
  const int width = work_area.Right - work_area.Left;
  const int height = work_area.Bottom - work_area.Top;
  // Changes pos.w and pos.h in place, so the caller's stored size is clamped too. Width comes
  // first, then the left edge: with a work area from 0 to 1920, w 1900 becomes 1870, and left 100
  // moves to 0 and then to 50.
  if (pos.w > width - 100) pos.w = width - 50;
  if (p.Left + pos.w > work_area.Right) p.Left = work_area.Right - pos.w - 50;
  if (p.Left <= work_area.Left) p.Left = work_area.Left + 50;
  if (pos.h > height - 100) pos.h = height - 100;
  if (p.Top + pos.h > work_area.Bottom) p.Top = work_area.Bottom - pos.h - 50;
  if (p.Top <= work_area.Top) p.Top = work_area.Top + 50;
  // The stored size is marked usable only when the monitor DPI equals pos.dpi.
  p.UseStoredSize = monitor_dpi == pos.dpi;
  return p;
}

void WaitSeconds(int n) {
  // Waits n seconds as 10n sleeps of 100 ms, with messages processed after each sleep; n of 0 or
  // less returns at once.
  for (int i = 0; i < n * 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ProcessMessages();
  }
}

}  // namespace sv
