/*
 * Converts a TDesktopShortcut to and from a desktop entry file of "[Desktop Entry]" key=value
 * lines. The Exec value is encoded in two layers: BuildExecValue quotes the target, doubles
 * percent signs and may prefix pkexec, then EscapeDesktopString applies the string escapes.
 * Reading undoes the layers in reverse order, UnescapeDesktopString and then ParseExecValue.
 * Writing goes through a synced temporary file renamed over the target. Failures come back as
 * Windows-style error codes, 0 meaning success.
 */
#include "foundation/desktop_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win_errors.h"

namespace sv {
namespace {

constexpr const char* kGroup = "[Desktop Entry]";
// Characters that force a target into double quotes.
constexpr const char* kReserved = " \t\n\"'\\><~|&;$*?#()`";

// An empty argument is quoted too, so "" still stands as an argument.
bool NeedsQuotes(const std::string& arg) {
  return arg.empty() || arg.find_first_of(kReserved) != std::string::npos ||
         arg.find('=') != std::string::npos;
}

std::string QuoteArg(const std::string& arg) { return NeedsQuotes(arg) ? QuoteExecArg(arg) : arg; }

// Makes every percent literal rather than a field code, e.g. "50%" becomes "50%%".
std::string DoublePercent(const std::string& s) {
  std::string out;
  for (char c : s) {
    out.push_back(c);
    if (c == '%') out.push_back('%');
  }
  return out;
}

// Collapses each "%%" pair to one percent, e.g. "a%%b" becomes "a%b"; a single percent is kept.
std::string UndoublePercent(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    out.push_back(s[i]);
    if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%') ++i;
  }
  return out;
}

// Takes one argument of an Exec value from `pos`; false on an open quote.
bool TakeArg(const std::string& s, size_t* pos, std::string* arg) {
  arg->clear();
  size_t i = *pos;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i >= s.size()) {
    *pos = i;
    return false;
  }
  if (s[i] == '"') {
    for (++i; i < s.size(); ++i) {
      if (s[i] == '\\' && i + 1 < s.size()) {
        arg->push_back(s[++i]);
      } else if (s[i] == '"') {
        *pos = i + 1;
        return true;
      } else {
        arg->push_back(s[i]);
      }
    }
    return false;
  }
  while (i < s.size() && s[i] != ' ' && s[i] != '\t') arg->push_back(s[i++]);
  *pos = i;
  return true;
}

// Matches the bare name or a path ending in "/pkexec", such as "/usr/bin/pkexec".
bool IsPkexec(const std::string& program) {
  return program == "pkexec" || (program.size() > 7 &&
                                 program.compare(program.size() - 7, 7, "/pkexec") == 0);
}

}  // namespace

// Only a space at index 0 becomes "\s", e.g. " a b" gives "\sa b"; later spaces stay as they are.
std::string EscapeDesktopString(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case ' ':
        out += i == 0 ? "\\s" : " ";
        break;
      default: out.push_back(c);
    }
  }
  return out;
}

// A backslash as the last character is kept as it is.
std::string UnescapeDesktopString(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 >= value.size()) {
      out.push_back(value[i]);
      continue;
    }
    char c = value[++i];
    switch (c) {
      case 's': out.push_back(' '); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      default:
        // Not a string escape: keep it for the Exec quoting rules.
        out.push_back('\\');
        out.push_back(c);
    }
  }
  return out;
}

// Backslash-escapes the four characters special inside Exec double quotes, e.g. a"b gives "a\"b".
std::string QuoteExecArg(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string BuildExecValue(const std::string& target, const std::string& arguments,
                           bool run_as_admin, const std::string& field_codes) {
  std::string exec;
  // No second pkexec is added when the target already is pkexec.
  if (run_as_admin && !IsPkexec(target)) exec = "pkexec ";
  // The arguments are taken as ready Exec text and only get their percents doubled; field codes
  // are appended undoubled so the launcher still expands them.
  exec += DoublePercent(QuoteArg(target));
  if (!arguments.empty()) exec += " " + DoublePercent(arguments);
  if (!field_codes.empty()) exec += " " + field_codes;
  return exec;
}

bool ParseExecValue(const std::string& exec, std::string* target, std::string* arguments,
                    bool* run_as_admin, std::string* field_codes) {
  size_t pos = 0;
  std::string program;
  // Fails on an empty value or an unclosed quote.
  if (!TakeArg(exec, &pos, &program)) return false;
  *run_as_admin = false;
  if (IsPkexec(program)) {
    size_t next = pos;
    std::string real;
    // A pkexec with nothing after it stays the target, with run_as_admin false.
    if (TakeArg(exec, &next, &real)) {
      *run_as_admin = true;
      program = real;
      pos = next;
    }
  }
  *target = UndoublePercent(program);
  while (pos < exec.size() && (exec[pos] == ' ' || exec[pos] == '\t')) ++pos;
  std::string rest = exec.substr(pos);
  // Standalone field codes at the end belong to the launcher; a doubled
  // "%%f" is a literal text and stays in the arguments.
  field_codes->clear();
  // Peels trailing two-character tokens such as %f off the end, e.g. rest "a.txt %f %U" leaves
  // field codes "%f %U" and arguments "a.txt".
  for (;;) {
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    size_t start = rest.find_last_of(" \t");
    start = start == std::string::npos ? 0 : start + 1;
    const std::string last = rest.substr(start);
    if (last.size() != 2 || last[0] != '%' ||
        std::string("fFuUdDnNickvm").find(last[1]) == std::string::npos ||
        (start > 0 && rest[start - 1] == '%'))
      break;
    *field_codes = field_codes->empty() ? last : last + " " + *field_codes;
    rest.erase(start);
  }
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  *arguments = UndoublePercent(rest);
  return true;
}

int WriteDesktopShortcut(const std::string& file, const TDesktopShortcut& shortcut) {
  // Both the target and the file path are required.
  if (shortcut.Target.empty() || file.empty()) return ERROR_INVALID_PARAMETER;
  std::string name = shortcut.Name;
  // With no name, the file's stem is used, e.g. "/x/Editor.desktop" gives "Editor".
  if (name.empty()) name = std::filesystem::path(file).stem().string();
  std::ostringstream text;
  text << kGroup << "\n"
       << "Type=Application\n"
       << "Version=1.0\n"
       << "Name=" << EscapeDesktopString(name) << "\n";
  if (!shortcut.Description.empty())
    text << "Comment=" << EscapeDesktopString(shortcut.Description) << "\n";
  // The quoting backslashes from BuildExecValue are doubled again here, so the reader must
  // unescape before parsing Exec.
  text << "Exec="
       << EscapeDesktopString(
              BuildExecValue(shortcut.Target, shortcut.Arguments, shortcut.RunAsAdmin,
                             shortcut.FieldCodes))
       << "\n";
  if (!shortcut.WorkDir.empty()) text << "Path=" << EscapeDesktopString(shortcut.WorkDir) << "\n";
  if (!shortcut.IconFile.empty())
    text << "Icon=" << EscapeDesktopString(shortcut.IconFile) << "\n";
  if (!shortcut.MimeType.empty())
    text << "MimeType=" << EscapeDesktopString(shortcut.MimeType) << "\n";
  if (shortcut.NoDisplay) text << "NoDisplay=true\n";
  text << "Terminal=false\n";
  const std::string bytes = text.str();

  std::error_code ec;
  const auto folder = std::filesystem::path(file).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) return ErrnoToWinError(ec.value());
  // The temporary file sits beside the target, so the rename replaces it in one step and readers
  // never see a partial file.
  std::string temp = file + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return LastOsError();
  int rc = 0;
  size_t done = 0;
  // Retries on EINTR and continues after short writes until every byte is written.
  while (rc == 0 && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno != EINTR) rc = LastOsError();
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (rc == 0 && fchmod(fd, 0755) != 0) rc = LastOsError();
  if (rc == 0 && fsync(fd) != 0) rc = LastOsError();
  // close runs even after an earlier failure; its own error is kept only if nothing failed before
  // it.
  if (close(fd) != 0 && rc == 0) rc = LastOsError();
  if (rc == 0 && rename(temp.c_str(), file.c_str()) != 0) rc = LastOsError();
  // On any failure the temporary file is removed and the target keeps its old content.
  if (rc != 0) unlink(temp.c_str());
  return rc;
}

int ReadDesktopShortcut(const std::string& file, TDesktopShortcut* shortcut) {
  *shortcut = TDesktopShortcut();
  std::ifstream in(file, std::ios::binary);
  if (!in) return LastOsError();
  bool in_group = false, seen_group = false, has_exec = false;
  TDesktopShortcut s;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Only the first group counts; actions and extensions follow it.
      if (seen_group) break;
      // A group other than [Desktop Entry] leaves seen_group false, so its keys are skipped and a
      // later [Desktop Entry] can still be read.
      in_group = line == kGroup;
      seen_group = in_group;
      continue;
    }
    if (!in_group) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    size_t vstart = eq + 1;
    while (vstart < line.size() && line[vstart] == ' ') ++vstart;
    // String escapes are removed before ParseExecValue sees the Exec quoting.
    std::string value = UnescapeDesktopString(line.substr(vstart));
    // A repeated key overwrites the earlier value; a later Exec that fails to parse sets has_exec
    // back to false.
    if (key == "Name") s.Name = value;
    else if (key == "Comment") s.Description = value;
    else if (key == "Path") s.WorkDir = value;
    else if (key == "Icon") s.IconFile = value;
    else if (key == "MimeType") s.MimeType = value;
    else if (key == "NoDisplay") s.NoDisplay = value == "true";
    else if (key == "Exec")
      has_exec = ParseExecValue(value, &s.Target, &s.Arguments, &s.RunAsAdmin, &s.FieldCodes);
  }
  if (in.bad()) return ERROR_READ_FAULT;
  // A file with no [Desktop Entry] group or no parsable Exec is rejected.
  if (!seen_group || !has_exec) return kErrorNotDesktopEntry;
  *shortcut = std::move(s);
  return 0;
}

}  // namespace sv
