/*
 * Turns log-name templates into file names. ExpandLogPlaceholders fills date, user, computer,
 * destination, drive and volume words; ExpandLogFileName adds %taskname% and the rule that a
 * template led by %dest% needs a usable destination, else the context's default log name; the
 * three ExpandLogName* wrappers only fix its arguments. GetTaskLogName and GetSectionLogName take
 * the template from a task or job INI file, fall back to the default log name on any gap, and put
 * relative results in the log folder. Machine facts come from PlaceholderContext::Current().
 */
#include "foundation/log_names.h"

#include "foundation/ini_values.h"
#include "foundation/long_path_files.h"
#include "foundation/mem_ini_file.h"
#include "foundation/placeholders.h"

namespace sv {
namespace {

bool FileExists(std::string_view file) {
  return !file.empty() && XlFileExists(std::string(file));
}

bool IsAbsolute(std::string_view name) { return !name.empty() && name.front() == '/'; }

// The file's name without folder and extension.
std::string TaskName(std::string_view task_file) {
  // E.g. "/jobs/Daily.bak.ini" gives "Daily.bak"; ".hidden" keeps its leading dot.
  size_t slash = task_file.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? task_file : task_file.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

std::string InLogFolder(const std::string& name) {
  if (IsAbsolute(name)) return name;
  return PlaceholderContext::Current().LogDir() + name;
}

// Text of the form ":label:rest".
bool IsVolumePath(std::string_view path) {
  return path.size() > 1 && path.front() == ':' && path.find(':', 1) != std::string_view::npos;
}

bool IsUncText(std::string_view path) {
  return path.size() > 2 && (path[0] == '/' || path[0] == '\\') && path[1] == path[0];
}

// "//srv/share" of "//srv/share/dir" (the text's own delimiters kept).
std::string UncRoot(std::string_view path) {
  // Examples: "//srv/share/dir" gives "//srv/share"; "//srv" or "//srv/share" is returned whole.
  char delim = path[0];
  size_t server_end = path.find(delim, 2);
  if (server_end == std::string_view::npos) return std::string(path);
  size_t share_end = path.find(delim, server_end + 1);
  return std::string(path.substr(0, share_end));
}

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string DriveOfDest(std::string_view dest) {
  const PlaceholderContext& ctx = PlaceholderContext::Current();
  std::string path(dest);
  // A volume path counts only when ResolveVolumePath returns 1; the path is then tested as UNC,
  // drive letter and absolute path in that order, and a relative one gives ''.
  if (IsVolumePath(path) && ctx.ResolveVolumePath(path) != 1) return "";
  if (IsUncText(path)) return UncRoot(path);
  if (HasDriveLetter(path)) return path.substr(0, 2);
  if (IsAbsolute(path)) return ctx.DriveOf(path);
  return "";
}

std::string VolumeOfDest(std::string_view dest) {
  // The label is taken from the text itself, e.g. ":Backup:/x" gives "Backup"; UNC and relative
  // destinations give ''.
  if (IsVolumePath(dest)) {
    size_t second = dest.find(':', 1);
    return std::string(dest.substr(1, second - 1));
  }
  if (IsUncText(dest) || !IsAbsolute(dest)) return "";
  return PlaceholderContext::Current().VolumeLabel(std::string(dest));
}

}  // namespace

std::string ExpandLogPlaceholders(std::string_view Template, std::string_view Dest) {
  // Without any '%' the clock and the context are not consulted.
  if (Template.find('%') == std::string_view::npos) return std::string(Template);
  const PlaceholderContext& ctx = PlaceholderContext::Current();
  // All five date values from one reading of the clock.
  std::string stamp = ExpandDateTimePlaceholders("%date%|%time%|%yaw%|%year%-%month%|%year%", 0);
  std::string values[5];
  size_t pos = 0;
  // Splits the stamp at '|' into five values in order; %yam% gets the "%year%-%month%" part.
  for (std::string& value : values) {
    size_t bar = stamp.find('|', pos);
    value = stamp.substr(pos, bar == std::string::npos ? bar : bar - pos);
    pos = bar == std::string::npos ? stamp.size() : bar + 1;
  }
  std::string text(Template);
  text = ReplaceWord(text, "%date%", values[0]);
  text = ReplaceWord(text, "%time%", values[1]);
  text = ReplaceWord(text, "%yaw%", values[2]);
  text = ReplaceWord(text, "%yam%", values[3]);
  text = ReplaceWord(text, "%year%", values[4]);
  text = ReplaceWord(text, "%username%", ctx.UserName());
  text = ReplaceWord(text, "%computername%", ctx.ComputerName());
  text = ReplaceWord(text, "%dest%", Dest);
  // Drive and volume ask the mount table: only when the words are there.
  if (ContainsWord(text, "%drive%")) text = ReplaceWord(text, "%drive%", DriveOfDest(Dest));
  if (ContainsWord(text, "%volume%")) text = ReplaceWord(text, "%volume%", VolumeOfDest(Dest));
  return text;
}

std::string ExpandLogFileName(std::string_view Template, std::string_view TaskFile,
                              std::string_view Dest, bool InLogDir) {
  if (Template.empty()) return "";
  const PlaceholderContext& ctx = PlaceholderContext::Current();
  std::string name(Template);
  if (ContainsWord(name, "%taskname%")) {
    // A %taskname% template without a task file gives '', not the default log name.
    if (TaskFile.empty()) return "";
    name = ReplaceWord(name, "%taskname%", TaskName(TaskFile));
  }
  if (name.empty()) return "";
  if (StartsWithWord(name, "%dest%")) {
    std::string resolved(Dest);
    // A template led by %dest% needs a destination for which ResolveVolumePath does not return 2;
    // otherwise the default log name is returned as is, even with InLogDir.
    if (resolved.empty() || ctx.ResolveVolumePath(resolved) == 2) return ctx.DefaultLogName();
    name = ExpandLogPlaceholders(name, resolved);
  } else {
    name = ExpandLogPlaceholders(name, Dest);
  }
  return InLogDir ? InLogFolder(name) : name;
}

// With no destination, a template led by %dest% gives the default log name.
std::string ExpandLogName(std::string_view Template, std::string_view TaskFile) {
  return ExpandLogFileName(Template, TaskFile, "", false);
}

std::string ExpandLogNameForDest(std::string_view Template, std::string_view TaskFile,
                                 std::string_view Dest) {
  return ExpandLogFileName(Template, TaskFile, Dest, false);
}

std::string ExpandLogNameInDir(std::string_view Template, std::string_view TaskFile,
                               bool InLogDir) {
  return ExpandLogFileName(Template, TaskFile, "", InLogDir);
}

std::string GetTaskLogName(std::string_view TaskFile) {
  const PlaceholderContext& ctx = PlaceholderContext::Current();
  std::string fallback = ctx.DefaultLogName();
  if (!FileExists(TaskFile)) return fallback;
  // LogName and Destination come from [Global]; %taskname% is replaced before the other words.
  TMemIniFile ini{std::string(TaskFile)};
  std::string name = ini.ReadString("Global", "LogName", "");
  if (name.empty()) return fallback;
  name = ReplaceWord(name, "%taskname%", TaskName(TaskFile));
  std::string dest = ini.ReadString("Global", "Destination", "");

  if (StartsWithWord(name, "%dest%")) {
    // Below "%dest%" only a reachable destination gives a usable name.
    std::string resolved = dest;
    if (resolved.empty() || ctx.ResolveVolumePath(resolved) == 2) return fallback;
    // The destination first gets its own placeholders from [Dir000] Volume and [Global]
    // BackupCount (1 when absent).
    std::string volume = ini.ReadString("Dir000", "Volume", "");
    int count = ini.ReadInteger("Global", "BackupCount", 1);
    std::string expanded = ExpandDestPlaceholders(resolved, volume, count);
    name = ExpandLogPlaceholders(name, expanded);
  } else {
    name = ExpandLogPlaceholders(name, dest);
  }
  // A name still led by %dest% after expansion counts as unusable.
  if (name.empty() || StartsWithWord(name, "%dest%")) return fallback;
  return InLogFolder(name);
}

std::string GetSectionLogName(std::string_view Section, std::string_view JobFile) {
  const PlaceholderContext& ctx = PlaceholderContext::Current();
  std::string fallback = ctx.DefaultLogName();
  if (!FileExists(JobFile)) return fallback;
  std::string name = IniReadString(std::string(JobFile), Section, "LogName", "");
  if (name.empty()) return fallback;
  // These tasks pass no destination: "%dest%" would leave "/name" behind.
  if (StartsWithWord(name, "%dest%")) return fallback;
  // %taskname% is replaced after the other words, with the job file's name.
  name = ExpandLogPlaceholders(name, "");
  name = ReplaceWord(name, "%taskname%", TaskName(JobFile));
  if (name.empty()) return fallback;
  return InLogFolder(name);
}

}  // namespace sv
