/*
 * Turns the program's arguments into its settings. Words that begin with '@' are first replaced by
 * the lines of their response files, each line marked with a leading "\x01". ScanStartOptions then
 * makes an early pass that only collects start flags. ParseCommandLine makes the full pass: each
 * word is either an option, matched against the keyword list in a fixed order, or a task that is
 * added to CmdTasks. The results are written into a TCommandLine, together with its Errors and
 * Warnings. Delay and period values have their own parsers, and SplitTaskList splits the
 * comma-joined task list back into names.
 */
#include "main/command_line.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "foundation/date_time.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/placeholders.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace fs = std::filesystem;

namespace sv {
namespace {

// The option text of an option word: without its leading '/' or '-' (and a
// second '-', as GNU programs write long options).
std::string OptionText(const std::string& word) {
  // "--zipname:x" and "-zipname:x" and "/zipname:x" all give "zipname:x". Callers pass only words
  // that HasOptionForm accepted, so the word is never empty.
  if (word.size() >= 2 && word[0] == '-' && word[1] == '-') return word.substr(2);
  return word.substr(1);
}

// "?" must match exactly, while "help" is compared through SameText.
bool IsHelpText(const std::string& text) {
  return text == "?" || SameText(text, "help");
}

bool PathExists(const std::string& path) {
  // The error_code overload makes a path that cannot be examined read as missing instead of
  // throwing.
  std::error_code ec;
  return fs::exists(path, ec);
}

// The text is an option by the form of the word alone.
bool HasOptionForm(const std::string& word) {
  if (word.empty()) return false;
  if (word[0] == '-') return true;
  if (word[0] != '/') return false;
  // A '-' word is always an option. A '/' word is an option only when the part before its first
  // ':' holds no further '/'. For "/backupdir:/mnt/x" the head is "backupdir", so it is an option;
  // for "/home/me/task.buj" the head holds a '/', so it is a path.
  const size_t colon = word.find(':');
  // With "/zip:a" the colon is at 4, so the head is substr(1, 3) = "zip". Without a colon the head
  // is the rest of the word.
  const std::string head = word.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
  return head.find('/') == std::string::npos;
}

bool IsSwitch(const std::string& text, const char* keyword) { return IsAbbrevOf(text, keyword); }

// For "key:value" words: the value when the key abbreviates `keyword`.
bool IsValue(const std::string& text, const char* keyword, std::string& value) {
  std::string s = text;
  // MatchOptionKey works on a copy, so `text` stays untouched for the next keyword tried. On a
  // match the copy is taken as the value.
  if (!MatchOptionKey(s, keyword)) return false;
  value = s;
  return true;
}

// The keywords of the full parse in the order that decides ambiguities.
enum class Kw {
  // MatchKeyword returns the first entry that matches. When an abbreviation fits several keywords,
  // the one listed earlier wins.
  portable, end, retard, suspend, sched, startapp, speed, ini, zipname, taskdir, backupdir,
  directory, tempdir, delay, timeslot, gap, status, wait, xinst, mode, lang, logmode, logdir,
  noaction, erractions, edit, prompt, quiet, hide, nosound, noupdate, dark, stay, disable,
  parallel, user, tasks, repldrive, retain, reset, elevate, none
};

struct KeywordDef {
  Kw id;
  const char* name;
  bool has_value;
};

// has_value chooses the matcher: entries with a value must be written as "key:value" (IsValue),
// the others are plain switches (IsSwitch). Keywords missing from this table are tried after it in
// MatchKeyword, so they lose every tie against a table entry.
constexpr KeywordDef kKeywords[] = {
    {Kw::portable, "portable", false}, {Kw::end, "end", true},
    {Kw::retard, "retard", false},     {Kw::suspend, "suspend", true},
    {Kw::sched, "sched", false},       {Kw::startapp, "startapp", true},
    {Kw::speed, "speed", true},        {Kw::ini, "ini", true},
    {Kw::zipname, "zipname", true},    {Kw::taskdir, "taskdir", true},
    {Kw::backupdir, "backupdir", true}, {Kw::directory, "directory", true},
    {Kw::tempdir, "tempdir", true},    {Kw::delay, "delay", true},
    {Kw::timeslot, "timeslot", true},  {Kw::gap, "gap", true},
    {Kw::status, "status", true},      {Kw::wait, "wait", true},
    {Kw::xinst, "xinst", true},        {Kw::mode, "mode", true},
    {Kw::lang, "lang", true},          {Kw::logmode, "logmode", true},
    {Kw::logdir, "logdir", true},      {Kw::noaction, "noaction", false},
    {Kw::erractions, "erractions", true}, {Kw::edit, "edit", false},
    {Kw::prompt, "prompt", true},      {Kw::quiet, "quiet", false},
    {Kw::hide, "hide", false},         {Kw::nosound, "nosound", false},
    {Kw::noupdate, "noupdate", false}, {Kw::dark, "dark", false},
    {Kw::stay, "stay", false},         {Kw::disable, "disable", false},
    {Kw::parallel, "parallel", false}, {Kw::user, "user", true},
};

// All six switches map to Kw::tasks. ParseCommandLine then tells them apart by testing each name
// again.
constexpr const char* kTaskSwitches[] = {"auto", "showlog", "force", "clean", "verify", "restore"};

// The first keyword the option text matches; `value` receives the value.
Kw MatchKeyword(const std::string& text, std::string& value) {
  for (const KeywordDef& k : kKeywords) {
    if (k.has_value ? IsValue(text, k.name, value) : IsSwitch(text, k.name)) return k.id;
  }
  for (const char* name : kTaskSwitches)
    if (IsSwitch(text, name)) return Kw::tasks;
  if (IsValue(text, "repldrive", value)) return Kw::repldrive;
  if (IsSwitch(text, "retain")) return Kw::retain;
  if (IsSwitch(text, "reset")) return Kw::reset;
  // Known to the early scan only; it must not be taken for a task.
  if (IsSwitch(text, "elevate")) return Kw::elevate;
  return Kw::none;
}

// Index of the first of `words` that `value` abbreviates; -1 when none. An
// empty value names none: "/end:" must never pick the first action.
int MatchValueWord(const std::string& value, std::initializer_list<const char*> words) {
  if (value.empty()) return -1;
  int i = 0;
  for (const char* w : words) {
    // Each word is tried in list order, so the position of a word in the list decides which one
    // wins on a shared abbreviation. The index returned is that position, and the switches in
    // ParseCommandLine depend on it.
    if (IsAbbrevOf(value, w)) return i;
    ++i;
  }
  return -1;
}

int NumberOrDefault(const std::string& value, int def) {
  int64_t n = 0;
  // The text is parsed as 64-bit first so that too large values fall back to `def` instead of
  // wrapping. "/wait:abc" gives the default 5.
  if (!TryStrToInt64(Trim(value), n) || n < INT32_MIN || n > INT32_MAX) return def;
  return static_cast<int>(n);
}

std::string Expanded(const std::string& value) { return ExpandEnvVars(value); }

// Reads eight characters yyyymmdd from the front of `s` (removing them in
// any case); false when they are no calendar date.
bool TakeDate(std::string& s, TDateTime& date) {
  const std::string part = s.substr(0, 8);
  // The characters are removed even when they form no date. ParsePeriodValue relies on this to
  // reach the separator and the second date of "yyyymmdd-yyyymmdd".
  s.erase(0, std::min<size_t>(8, s.size()));
  if (part.size() != 8) return false;
  for (char c : part)
    if (c < '0' || c > '9') return false;
  // TryEncodeDate rejects digit groups that are no calendar date, such as month 13.
  return TryEncodeDate(std::stoi(part.substr(0, 4)), std::stoi(part.substr(4, 2)),
                       std::stoi(part.substr(6, 2)), date);
}

std::string DecodeResponseBytes(const std::string& bytes) {
  // The byte-order marks decide the decoding. A UTF-8 mark is stripped, UTF-16 LE is converted,
  // and UTF-16 BE is byte-swapped to LE first. Text without a mark goes to DecodeTextBytes.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
    return Utf16LeToUtf8(std::string_view(bytes).substr(2));
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    std::string le;
    le.reserve(bytes.size() - 2);
    // A trailing odd byte has no partner and is dropped by the i + 1 < size test.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      le += bytes[i + 1];
      le += bytes[i];
    }
    return Utf16LeToUtf8(le);
  }
  return DecodeTextBytes(bytes);
}

// Words of the arguments with response files read in their place. Missing
// files are reported in `missing` (a response file's lines are not read
// for further response files).
std::vector<std::string> ExpandResponseFiles(const std::vector<std::string>& args,
                                             const std::string& settings_dir,
                                             std::vector<std::string>* missing) {
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    // A lone "@" is too short and is kept as an ordinary word.
    if (arg.size() > 1 && arg[0] == '@') {
      std::vector<std::string> lines;
      if (ReadResponseFile(arg.substr(1), settings_dir, lines)) {
        for (std::string& line : lines) {
          // A line in double quotes is one word as written (a task whose
          // name holds blanks or commas).
          if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            line = line.substr(1, line.size() - 2);
          // Both parsers strip the marker again. It stays on the word only while the words pass
          // between the functions.
          words.push_back("\x01" + line);  // marks a word from a response file
        }
      } else if (missing) {
        missing->push_back(arg.substr(1));
      }
      // The "@name" word itself never reaches the output, whether its file was read or not.
      continue;
    }
    words.push_back(arg);
  }
  return words;
}

}  // namespace

bool IsOptionWord(const std::string& word) { return HasOptionForm(word); }

bool ReadResponseFile(const std::string& name, const std::string& settings_dir,
                      std::vector<std::string>& lines) {
  // Clearing first means a false return always leaves `lines` empty.
  lines.clear();
  if (name.empty()) return false;
  std::string file = name;
  // A name that is not found as given, and is not absolute, is looked for in settings_dir, with
  // '/' added when missing. When settings_dir is empty, only the name as given is tried. The check
  // on file[0] is covered by the empty-name return above.
  if (!PathExists(file) && file[0] != '/' && !settings_dir.empty()) {
    std::string dir = settings_dir;
    if (dir.back() != '/') dir += '/';
    file = dir + name;
  }
  // A directory or another non-regular path fails here, as does a missing file.
  if (!IsRegularFile(file)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  // The file is read whole and in binary, so the byte-order mark reaches DecodeResponseBytes
  // unchanged.
  buf << in.rdbuf();
  const std::string text = DecodeResponseBytes(buf.str());
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    // Everything from the first ';' on is a comment, even inside quotes. "/mode:full ; weekly"
    // becomes "/mode:full", and blank or comment-only lines are dropped.
    const size_t semi = line.find(';');
    if (semi != std::string::npos) line.erase(semi);
    line = Trim(line);
    if (!line.empty()) lines.push_back(line);
  }
  return true;
}

TStartScan ScanStartOptions(const std::vector<std::string>& args) {
  TStartScan scan;
  // An empty settings_dir means response files are found only by the name as given, and missing
  // ones are ignored. The words are kept in order with their markers removed.
  for (std::string word : ExpandResponseFiles(args, "", nullptr)) {
    if (!word.empty() && word[0] == '\x01') word.erase(0, 1);
    if (HasOptionForm(word)) {
      const std::string text = OptionText(word);
      std::string value;
      // A help word still runs through both chains below, so its flags are collected as well.
      if (IsHelpText(text)) scan.Help = true;
      // Chain A.
      for (const char* k : {"force", "clean", "restore", "verify", "showlog"}) {
        if (IsSwitch(text, k)) {
          // Chain A is separate from chain B, so one word can set soBatch here and a chain-B flag
          // as well.
          scan.StartOptions |= soBatch;
          break;
        }
      }
      // Chain B.
      if (IsSwitch(text, "auto")) scan.StartOptions |= soAuto;
      else if (IsSwitch(text, "edit")) scan.StartOptions |= soEdit;
      else if (IsValue(text, "ini", value)) scan.StartOptions |= soIniGiven;
      else if (IsSwitch(text, "portable")) scan.StartOptions |= soIniGiven;
      else if (IsValue(text, "end", value)) scan.StartOptions |= soEndAction;
      else if (IsValue(text, "directory", value)) scan.StartOptions |= soBatch;
      else if (IsSwitch(text, "elevate")) {
        scan.StartOptions |= soElevate;
        // "/elevate" is left in Words as an empty word. ParseCommandLine skips empty words, so the
        // position stays without a task or a warning.
        word.clear();
      }
    }
    scan.Words.push_back(word);
  }
  return scan;
}

void ParseDelayValue(const std::string& value, int& seconds, bool& random) {
  random = false;
  size_t i = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
  int64_t n = 0;
  if (i > 0) {
    if (!TryStrToInt64(value.substr(0, i), n) || n > 100000000) n = 100000000;
  }
  seconds = static_cast<int>(n);
  if (i == value.size()) return;
  // Only the two characters after the digits are looked at. "90MR" gives 90 * 60 = 5400 seconds
  // with random set. "R" alone gives 0 seconds, which becomes 1 so that a random delay has a
  // range.
  const std::string flags = AsciiUpperCase(value.substr(i, 2));
  if (flags.find('M') != std::string::npos) seconds *= 60;
  if (flags.find('R') != std::string::npos) {
    random = true;
    if (seconds < 1) seconds = 1;
  }
}

void ParsePeriodValue(const std::string& value, TTimePeriod& tp) {
  // The fields get their defaults first: off, modification time, 1 day, DayTime 0.25, and a span
  // from yesterday to today. An empty value leaves exactly these.
  const TDateTime today = Today();
  tp.Mode = tmOff;
  tp.TmRef = trModify;
  tp.Days = 1;
  tp.DayTime = 0.25;
  tp.Dat1 = today - 1;
  tp.Dat2 = today;
  if (value.empty()) return;

  std::string s = value;
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  // A leading C selects creation time and B selects both times. A prefix with nothing after it is
  // an error.
  if (first == 'C' || first == 'B') {
    tp.TmRef = first == 'C' ? trCreate : trBoth;
    s.erase(0, 1);
    if (s.empty()) {
      tp.Mode = tmError;
      return;
    }
  }
  if (s[0] >= '0' && s[0] <= '9') {
    bool ok = TakeDate(s, tp.Dat1);
    // One date alone sets both ends of the span to that date. With two dates, the single character
    // between them is skipped whatever it is, and either date failing makes the whole value an
    // error.
    if (s.empty()) {
      tp.Dat2 = tp.Dat1;
    } else {
      s.erase(0, 1);
      ok = TakeDate(s, tp.Dat2) && ok;
    }
    tp.Mode = ok ? tmSpan : tmError;
    return;
  }
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  s.erase(0, 1);
  switch (c) {
    case '+':
      tp.Mode = TakeDate(s, tp.Dat1) ? tmNewer : tmError;
      break;
    case '-':
      tp.Mode = TakeDate(s, tp.Dat2) ? tmOlder : tmError;
      break;
    case 'D':
    case 'O': {
      int64_t n = 0;
      // "D7" gives the last 7 days and "O7" the previous 7. A negative number, or one above int32
      // range, is an error.
      if (TryStrToInt64(s, n) && n >= 0 && n <= INT32_MAX) {
        tp.Days = static_cast<int32_t>(n);
        tp.Mode = c == 'D' ? tmLastDays : tmPrevDays;
      } else {
        tp.Mode = tmError;
      }
      break;
    }
    case 'T':
      tp.Mode = TakeDate(s, tp.Dat1) ? tmToday : tmError;
      break;
    case 'U':
      tp.Mode = tmUpdate;
      break;
    default:
      // Any other leading character, with a C or B before it or not, selects tmPrompt rather than
      // an error.
      tp.Mode = tmPrompt;
  }
}

std::vector<std::string> SplitTaskList(const std::string& cmd_tasks) {
  std::vector<std::string> names;
  std::string rest = cmd_tasks;
  // The loop depends on TakeQuotedItem shortening `rest` on every call, and it stops once only
  // blanks remain. '"' is the quote character, matching the quoting of names in ParseCommandLine.
  // Empty items such as those from ",," are dropped.
  while (!Trim(rest).empty()) {
    std::string item = TakeQuotedItem(rest, ',', '"');
    if (!item.empty()) names.push_back(item);
  }
  return names;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const std::string& settings_dir) {
  TCommandLine cl;
  // tp starts off, so the run has no date selection unless "/timeslot" or "/gap" appears.
  cl.tp.Mode = tmOff;
  std::vector<std::string> missing;
  const std::vector<std::string> words = ExpandResponseFiles(args, settings_dir, &missing);
  for (const std::string& name : missing)
    cl.Errors.push_back(Format(_("File\r\n\"%s\"\r\nnot found!"), {name}));

  for (std::string word : words) {
    const bool from_file = !word.empty() && word[0] == '\x01';
    if (from_file) word.erase(0, 1);
    // Empty words, such as the cleared "/elevate" of the early scan, are skipped.
    if (word.empty()) continue;

    std::string text;
    std::string value;
    Kw kw = Kw::none;
    bool is_option = HasOptionForm(word);
    if (is_option) {
      text = OptionText(word);
      if (IsHelpText(text)) {
        cl.Help = true;
        continue;
      }
      kw = MatchKeyword(text, value);
      // An absolute path in the root folder ("/typo.buj") has the form of an
      // option. A '/' word that is no keyword is taken as the task it names,
      // whether that exists or not: a mistyped task must end as a missing
      // task, not be dropped as an unknown option.
      if (kw == Kw::none && word[0] == '/') is_option = false;
    }
    if (!is_option) {
      cl.TaskWords.push_back(word);
      // Every task word is joined into CmdTasks with a comma, in the order given. SplitTaskList
      // and ResolveTasks read this list again.
      if (!cl.CmdTasks.empty()) cl.CmdTasks += ',';
      // Schedule references ("#", "#3") stay bare; a name with a blank, a
      // comma or a quote is quoted so that the list keeps it as one task.
      cl.CmdTasks += word[0] == '#' ? word : QuoteIfContains(word, " ,\"");
      continue;
    }

    // An empty value adds an error and an unknown value a warning. Both return -1, so the switch
    // below leaves the field as it was.
    auto value_word = [&](std::initializer_list<const char*> list) {
      const int i = MatchValueWord(value, list);
      if (value.empty())
        cl.Errors.push_back(Format(_("Missing value of option \"%s\""), {word}));
      else if (i < 0)
        cl.Warnings.push_back(Format(_("Unknown value of option \"%s\" ignored"), {word}));
      return i;
    };

    switch (kw) {
      case Kw::zipname: case Kw::taskdir: case Kw::backupdir: case Kw::tempdir:
      case Kw::timeslot: case Kw::gap: case Kw::wait: case Kw::mode: case Kw::logmode:
      case Kw::user: case Kw::repldrive: case Kw::retain: case Kw::lang:
        // These words are kept verbatim in RunOptionWords in addition to their effect below. For
        // lang this is their only effect here.
        cl.RunOptionWords.push_back(word);
        break;
      default:
        break;
    }
    switch (kw) {
      case Kw::portable:
        cl.IsPortable = true;
        // The portable paths are set only when no "/ini" came earlier. A later "/ini" still
        // replaces IniName, but DirName and LDir keep the portable folders.
        if (cl.IniName.empty()) {
          cl.IniName = "%progpath%/SvMain.ini";
          cl.DirName = "%progpath%/tasks";
          cl.LDir = "%progpath%/logs";
        }
        break;
      case Kw::end:
        // The index comes from the order of this list. "lockdown" is a shutdown with LockDown set.
        // "standby" and "hibernate" set SuspendMode instead of LogOffMode, so a value of each kind
        // given in two words keeps both.
        switch (value_word({"shutdown", "lockdown", "logoff", "hybrid", "restart", "poweroff",
                            "idleoff", "standby", "hibernate"})) {
          case 0: cl.LogOffMode = dmShutdown; break;
          case 1: cl.LogOffMode = dmShutdown; cl.LockDown = true; break;
          case 2: cl.LogOffMode = dmLogOff; break;
          case 3: cl.LogOffMode = dmHybrid; break;
          case 4: cl.LogOffMode = dmRestart; break;
          case 5: cl.LogOffMode = dmPowerOff; break;
          case 6: cl.LogOffMode = dmIdleOff; break;
          case 7: cl.SuspendMode = smStandby; break;
          case 8: cl.SuspendMode = smHibernate; break;
          default: break;
        }
        break;
      case Kw::retard:
        // Matching this switch keeps it from being reported as unknown; it sets no field.
        break;
      case Kw::suspend:
        switch (value_word({"standby", "hibernate"})) {
          case 0: cl.SuspendMode = smStandby; break;
          case 1: cl.SuspendMode = smHibernate; break;
          default: break;
        }
        break;
      case Kw::sched:
        // "/sched" sets StartSource 1, the same as "/startapp:scheduler", which is index 0 plus
        // one.
        cl.StartSource = 1;
        break;
      case Kw::startapp: {
        const int i = value_word({"scheduler", "veltmail", "svstarter", "svplaner", "zevaz"});
        if (i >= 0) cl.StartSource = i + 1;
        break;
      }
      case Kw::speed:
        switch (value_word({"fast", "slow"})) {
          case 0: cl.BuThPr = tpHigher; break;
          case 1: cl.BuThPr = tpLowest; break;
          default: break;
        }
        break;
      case Kw::ini: cl.IniName = Expanded(value); break;
      case Kw::zipname: cl.AltZip = Expanded(value); break;
      case Kw::taskdir: cl.DirName = Expanded(value); break;
      case Kw::backupdir: cl.SubDir = Expanded(value); break;
      case Kw::directory:
        cl.SDir = Expanded(value);
        // A source folder on the command line also makes the run a forced backup.
        cl.ForceTask = true;
        break;
      case Kw::tempdir: cl.TDir = Expanded(value); break;
      case Kw::delay: ParseDelayValue(value, cl.StartDelay, cl.RandomDelay); break;
      case Kw::timeslot:
      // Both options use the same parser, and ParsePeriodValue resets every field of tp. The later
      // of the two words wins.
      case Kw::gap: ParsePeriodValue(value, cl.tp); break;
      case Kw::status:
        switch (value_word({"normal", "behind", "ontop"})) {
          case 0: cl.StatusStyle = ssNormal; break;
          case 1: cl.StatusStyle = ssBehind; break;
          case 2: cl.StatusStyle = ssOnTop; break;
          default: break;
        }
        break;
      case Kw::wait: {
        // Only the text before the first blank counts. A value that is no number gives 5 seconds.
        const std::string number = value.substr(0, value.find(' '));
        cl.WaitTime = NumberOrDefault(number, 5);
        break;
      }
      // A value that is no number gives 0, so the run is not treated as a child instance.
      case Kw::xinst: cl.SvInstance = NumberOrDefault(value, 0); break;
      case Kw::mode: {
        const int i = value_word({"full", "differential", "incremental"});
        // BuM is 1, 2 or 3 for full, differential or incremental. An unknown value leaves BuM
        // unchanged.
        if (i >= 0) cl.BuM = i + 1;
        break;
      }
      case Kw::lang: break;
      case Kw::logmode: cl.Pm = NumberOrDefault(value, 0); break;
      case Kw::logdir: cl.LDir = Expanded(value); break;
      case Kw::noaction: cl.AllowAction = false; break;
      case Kw::erractions: cl.NoActionOnError = NumberOrDefault(value, 0); break;
      case Kw::edit: cl.DoEdit = true; break;
      case Kw::prompt:
        if (value.empty()) {
          cl.Errors.push_back(Format(_("Missing value of option \"%s\""), {word}));
          break;
        }
        switch (MatchValueWord(value, {"wait", "quiet", "error", "silent"})) {
          case 0: cl.InterActiveMode = iaPrompt; break;
          case 1: cl.InterActiveMode = iaQuiet; break;
          case 2: cl.InterActiveMode = iaErrorPrompt; break;
          case 3: cl.InterActiveMode = iaQuietError; break;
          // Unlike the other value options, an unknown non-empty value is not warned about; it
          // selects iaDelay.
          default: cl.InterActiveMode = iaDelay; break;
        }
        break;
      case Kw::quiet: cl.InterActiveMode = iaQuiet; break;
      case Kw::hide: cl.NoSplash = true; break;
      case Kw::nosound: cl.SoundOn = false; break;
      case Kw::noupdate: cl.UpdateCheck = false; break;
      case Kw::dark: cl.UseDarkMode = true; break;
      case Kw::stay: cl.StayRun = true; break;
      case Kw::disable: cl.NoAutoMenu = true; break;
      case Kw::parallel: cl.BuParallel = true; break;
      case Kw::user: {
        // The split is at the first colon, so the password may itself contain colons. Without a
        // colon the password is empty.
        const size_t colon = value.find(':');
        cl.User = value.substr(0, colon);
        cl.Pwd = colon == std::string::npos ? std::string() : value.substr(colon + 1);
        break;
      }
      case Kw::tasks:
        // Each of these switches sets all six flags, so only the last one given stays. A ForceTask
        // set earlier by "/directory" is cleared by a later "/verify", which makes word order
        // matter.
        cl.StartTask = IsSwitch(text, "auto");
        cl.ProtTask = IsSwitch(text, "showlog");
        cl.ForceTask = IsSwitch(text, "force");
        cl.CleanTask = IsSwitch(text, "clean");
        cl.VerifyTask = IsSwitch(text, "verify");
        cl.RestTask = IsSwitch(text, "restore");
        break;
      case Kw::repldrive: cl.ReplSDrv = value; break;
      case Kw::retain: cl.DelTemp = false; break;
      case Kw::reset: cl.ResetForm = true; break;
      // "/elevate" is handled by the early scan; here it only must not fall into the unknown case.
      case Kw::elevate: break;
      case Kw::none:
        // Only unknown '-' words reach this case, because unknown '/' words were turned into tasks
        // above.
        cl.Warnings.push_back(Format(_("Unknown option \"%s\" ignored"), {word}));
        break;
    }
  }
  return cl;
}

std::string CommandLineHelpText() {
  // The whole help text is one string passed through _, so it is translated as a single unit.
  return _(
      "Usage: SvMain [options] [task ...]\n"
      "\n"
      "Runs Savrin backup tasks (.buj). Options begin with '-' or '/' and may be\n"
      "abbreviated (/f is /force); a value follows ':' (/mode:full). A word that\n"
      "begins with '@' names a file with one option or task per line (';' starts a\n"
      "comment). Absolute paths such as /home/me/task.buj are task files.\n"
      "\n"
      "Jobs:\n"
      "  /force              run the named backup tasks now (all active own schedules\n"
      "                      when none is named) and end\n"
      "  /parallel           with /force and several tasks: run them side by side\n"
      "  /auto               check the own schedules (catches up an interrupted backup)\n"
      "  /showlog            show a log (the default log without a name)\n"
      "  /clean /verify /restore   run clean-up, verify or restore tasks\n"
      "  /directory:DIR      back up DIR instead of the task's first source folder\n"
      "\n"
      "Run options:\n"
      "  /mode:full|differential|incremental   force a backup mode\n"
      "  /prompt:wait|quiet|error|silent       interaction (other values: close after a delay)\n"
      "  /quiet              no result window\n"
      "  /wait:N             seconds before messages close by themselves\n"
      "  /delay:N[M][R]      wait N seconds (M: minutes, R: a random part of it) first\n"
      "  /timeslot:P /gap:P  date selection: yyyymmdd[-yyyymmdd], +date, -date, Dn, On,\n"
      "                      Tdate, U; a leading C or B compares creation or both times\n"
      "  /zipname:NAME       zip archive name   /backupdir:DIR   destination sub-folder\n"
      "  /logmode:N /logdir:DIR /tempdir:DIR /taskdir:DIR        log and folders\n"
      "  /speed:fast|slow    priority of the copy workers\n"
      "  /user:NAME[:PASSWORD]   account for network paths\n"
      "  /repldrive:X        read the sources through another drive\n"
      "  /ini:FILE           settings file   /portable   settings beside the program\n"
      "  /lang:CODE          language of messages and logs (de, en, ...) for this start\n"
      "  /end:shutdown|lockdown|logoff|hybrid|restart|poweroff|idleoff|standby|hibernate\n"
      "                      end action after the backups\n"
      "  /suspend:standby|hibernate   /noaction   no end action\n"
      "  /erractions:BITS    no end action after exit state 1 (1), 2 (2), 3 (4), 6 (8), 4 (16)\n"
      "  /sched /startapp:NAME   who started the run (written to the log)\n"
      "  --help              this text\n"
      "\n"
      "Exit codes: 0 success, 1 task not found, 2 destination path not found,\n"
      "3 source directory not found, 4 errors during backup, 5 aborted by the user\n"
      "or due to an error, 6 invalid task configuration or command line.\n");
}

}  // namespace sv
