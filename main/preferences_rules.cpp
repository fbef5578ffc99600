/*
 * Converts between stored preference values and the states of the preferences dialog's controls,
 * mostly as pure mappings. The log-mode bits go to and from TLogPageState. The down-mode and
 * compression radios, the no-compress and custom-colour comma lists, and the folder rows are
 * mapped the same way. Only the folder check in OpenDirRow and the file copy in MoveSettingsFiles
 * touch the disk.
 */
#include "main/preferences_rules.h"

#include <cstdio>
#include <filesystem>

#include "foundation/file_copy.h"
#include "foundation/file_utils.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/unicode.h"

namespace sv {
namespace fs = std::filesystem;

// Each field takes its bits directly and nothing ties them together, so a word with the task-log
// bit at level off still decodes it as set; EncodeLogMode drops such bits again.
TLogPageState DecodeLogMode(int log_mode) {
  TLogPageState s;
  s.Level = log_mode & lmLevelMask;
  s.Extra = log_mode & lmWarnings;
  s.Print = log_mode & lmPrint;
  s.TaskSpecific = log_mode & lmTaskLog;
  s.DeletePrevious = log_mode & lmDeletePrevious;
  s.Verify = log_mode & lmVerify;
  s.Restore = log_mode & lmRestore;
  s.Cleanup = log_mode & lmCleanup;
  return s;
}

int EncodeLogMode(const TLogPageState& s) {
  int mode = s.Level & lmLevelMask;
  if (s.Restore) mode |= lmRestore;
  if (s.Cleanup) mode |= lmCleanup;
  if (s.Verify) mode |= lmVerify;
  // At level off the task-log, delete-previous and print bits are dropped even when their fields
  // are set; DeletePrevious counts only together with TaskSpecific.
  if (s.Level != lmOff) {
    if (s.TaskSpecific) {
      mode |= lmTaskLog;
      if (s.DeletePrevious) mode |= lmDeletePrevious;
    }
    if (s.Print) mode |= lmPrint;
  }
  // The extra bit is kept only while LogExtraBox shows a box, so at off or verbose level it is
  // dropped even when Extra is set.
  if (LogExtraBox(s.Level) != TLogExtraBox::Hidden && s.Extra) mode |= lmWarnings;
  return mode;
}

TLogExtraBox LogExtraBox(int level) {
  switch (level) {
    case lmShort: return TLogExtraBox::Warnings;
    case lmLong: return TLogExtraBox::Skipped;
    default: return TLogExtraBox::Hidden;
  }
}

// Restart always gives 1; hybrid gives 2 only when offered, and every other mode gives power off,
// 0.
int DownModeChoice(TDownMode mode, bool hybrid_offered) {
  if (mode == dmRestart) return 1;
  if (mode == dmHybrid && hybrid_offered) return 2;
  return 0;
}

TDownMode DownModeFromChoice(int choice) {
  switch (choice) {
    case 1: return dmRestart;
    case 2: return dmHybrid;
    default: return dmShutdown;
  }
}

// Stored values other than 0 and 2 show the zip choice 1, and choices map back the same way, so a
// stored 5 is saved again as 1.
int CompPrefChoice(int comp_mode) { return comp_mode == 0 ? 0 : comp_mode == 2 ? 2 : 1; }
int CompPrefFromChoice(int choice) { return choice == 0 ? 0 : choice == 2 ? 2 : 1; }

std::string SecCopyText(const std::string& value, const char* def) {
  return value.empty() ? def : value;
}

std::string DriveIdText(const std::string& value) {
  // "Drv" becomes "Drv?", a value holding '?' anywhere is kept as it is, and an empty value
  // becomes "?".
  return value.find('?') == std::string::npos ? value + "?" : value;
}

std::string NoCompressText(const std::vector<std::string>& types) {
  std::string out;
  for (std::string t : types) {
    while (!t.empty() && (t.front() == '.' || t.front() == ' ')) t.erase(0, 1);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty()) continue;
    if (!out.empty()) out += ',';
    out += t;
  }
  return out;
}

std::vector<std::string> NoCompressTypes(const std::string& comma_text) {
  std::vector<std::string> out;
  size_t start = 0;
  // Splits at every comma without trimming and drops empty pieces: "a,,b," gives {"a", "b"}, and
  // an empty text gives none.
  while (start <= comma_text.size()) {
    size_t end = comma_text.find(',', start);
    if (end == std::string::npos) end = comma_text.size();
    std::string t = comma_text.substr(start, end - start);
    if (!t.empty()) out.push_back(t);
    start = end + 1;
  }
  return out;
}

namespace {

std::string ColorHex(uint32_t color) {
  char buf[16];
  // Only the low 24 bits are written, as six lower-case digits: 0x1A2B3C gives "1a2b3c".
  std::snprintf(buf, sizeof buf, "%06x", color & 0xFFFFFFu);
  return buf;
}

// Index 0 gives "ColorA" and 15 gives "ColorP"; AddCustomColor only passes indexes below 16.
std::string EntryName(size_t index) { return std::string("Color") + static_cast<char>('A' + index); }

}  // namespace

bool CustomColorValue(const std::string& entry, uint32_t& color) {
  const size_t eq = entry.find('=');
  if (eq == std::string::npos) return false;
  const std::string hex = entry.substr(eq + 1);
  // The value after '=' must have 1 to 8 characters, and strtoul must consume all of them, so
  // "ColorA=12g" and an entry without '=' both return false and leave `color` unchanged.
  if (hex.empty() || hex.size() > 8) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(hex.c_str(), &end, 16);
  if (*end != 0) return false;
  color = static_cast<uint32_t>(v);
  return true;
}

void AddCustomColor(std::vector<std::string>& entries, uint32_t color, int overwrite) {
  const std::string hex = ColorHex(color);
  // An entry already holding the same six digits, compared with SameText, ends the call with
  // nothing changed.
  for (const std::string& e : entries) {
    const size_t eq = e.find('=');
    if (eq != std::string::npos && SameText(e.substr(eq + 1), hex)) return;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t eq = entries[i].find('=');
    // The first "FFFFFFFF" entry keeps its name and takes the new colour.
    if (eq != std::string::npos && SameText(entries[i].substr(eq + 1), "FFFFFFFF")) {
      entries[i] = entries[i].substr(0, eq + 1) + hex;
      return;
    }
  }
  // A new entry is named by its position: with three entries present it becomes "ColorD=<hex>".
  if (entries.size() < 16) {
    entries.push_back(EntryName(entries.size()) + "=" + hex);
    return;
  }
  // With 16 entries, overwrite 1 replaces the second entry and any other value replaces the first,
  // under the name "ColorB" or "ColorA".
  const size_t i = overwrite == 1 ? 1 : 0;
  entries[i] = EntryName(i) + "=" + hex;
}

std::vector<std::string> CustomColorEntries(const std::string& comma_text) {
  // Uses the same split as the no-compress list: at commas, without trimming, with empty pieces
  // dropped.
  return NoCompressTypes(comma_text);
}

std::string CustomColorsText(const std::vector<std::string>& entries) {
  std::string out;
  for (const std::string& e : entries) {
    if (!out.empty()) out += ',';
    out += e;
  }
  return out;
}

TDirRowState OpenDirRow(const std::string& stored, const std::string& default_dir,
                        bool from_command_line, bool must_exist) {
  TDirRowState row;
  row.FromCommandLine = from_command_line;
  if (from_command_line) {
    row.Selected = true;
    row.Text = stored.empty() ? default_dir : stored;
    return row;
  }
  std::error_code ec;
  // Both paths get a trailing delimiter before SameText, so "/x/y" and "/x/y/" count as the
  // default folder.
  const bool is_default = SameText(AddPathDelimiter(stored), AddPathDelimiter(default_dir));
  const bool usable =
      !stored.empty() && !is_default && (!must_exist || fs::is_directory(stored, ec));
  row.Selected = usable;
  row.Text = usable ? stored : default_dir;
  return row;
}

std::string StoredDirOf(const TDirRowState& row) { return row.Selected ? row.Text : std::string(); }

std::string MoveSettingsFiles(const std::string& old_ini, const std::string& new_ini,
                              const std::string& old_cfg) {
  const std::string new_cfg = ReplaceExt(new_ini, "cfg");
  std::error_code ec;
  // Errors are ignored here; if the folder cannot be made, the copies below fail and their
  // exceptions are caught.
  fs::create_directories(ExtractFilePath(new_ini), ec);
  auto copy = [](const std::string& from, const std::string& to) {
    // A source that is the target itself or no regular file is skipped.
    if (from == to || !IsRegularFile(from)) return;
    try {
      CopyFileWithTimestamp(from, to, -1, 256 * 1024);
    } catch (const std::exception&) {
      // The program goes on with the new (possibly missing) file.
    }
  };
  // The configuration file is copied before the settings file; the new configuration name is
  // returned whether or not either copy worked.
  copy(old_cfg, new_cfg);
  copy(old_ini, new_ini);
  return new_cfg;
}

}  // namespace sv
