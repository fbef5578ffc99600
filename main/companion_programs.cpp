/*
 * Finds a companion program's file, builds the option texts for the external restore program, and
 * starts a program. StartProgram resolves the file with CompanionProgramFile, checks it exists and
 * is no folder, then either runs it through ProcessRunner with the words from SplitOptions as
 * arguments or, without an execute bit, opens it through Desktop. Both restore builders end in
 * PathOption.
 */
#include "main/companion_programs.h"

#include "foundation/error_texts.h"
#include "foundation/format.h"
#include "foundation/ini_values.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/shared_texts.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

std::string PathOption(const std::string& folder) {
  std::string text;
  AddOptionValue(text, "path", CutAtPlaceholder(folder));
  return text;
}

}  // namespace

std::string CompanionProgramFile(const std::string& prog_name, const std::string& program_dir) {
  std::string name = prog_name;
  // The size test leaves a name that is just ".exe" unchanged rather than emptying it.
  if (EndsText(".exe", name) && name.size() > 4) name.resize(name.size() - 4);
  // An absolute name is used as given; program_dir is ignored.
  if (!name.empty() && name[0] == '/') return name;
  return AddPathDelimiter(program_dir) + name;
}

std::string RestoreFilesOptions(const std::string& destination_field, bool ftp_task) {
  if (ftp_task) return {};
  return PathOption(destination_field);
}

std::string RestoreZipOptions(const std::string& task_file) {
  const int mode = IniReadInteger(task_file, "Global", "DestMode", 0);
  const std::string dest = IniReadString(task_file, "Global", "Destination", "");
  std::string zip;
  // Below DestMode 4 zip stays empty.
  if (mode >= 4) {
    zip = IniReadString(task_file, "Global", "ZipName", "");
    // A zip name holding '%' is dropped entirely rather than passed on.
    if (zip.find('%') != std::string::npos) zip.clear();
    else if (!zip.empty() && !EndsText(".zip", zip)) zip += ".zip";
  }
  return "/zip " + QuoteIfContains(zip, " ") + PathOption(dest);
}

std::vector<std::string> SplitOptions(const std::string& options) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, have = false;
  for (char c : options) {
    // A quote only toggles quoting and marks a word as present, so "" yields an empty word; a "b
    // c" gives the words a and b c.
    if (c == '"') {
      quoted = !quoted;
      have = true;
    } else if (c == ' ' && !quoted) {
      if (have) words.push_back(word);
      word.clear();
      have = false;
    } else {
      word += c;
      have = true;
    }
  }
  if (have) words.push_back(word);
  return words;
}

int StartProgram(const std::string& prog_name, const std::string& options,
                 const std::string& program_dir, std::string* error_text) {
  const std::string file = CompanionProgramFile(prog_name, program_dir);
  FileStat st;
  // A folder of that name is reported the same way as a missing file.
  if (FileSystem::Current().Stat(file, true, &st) != 0 || st.IsDirectory()) {
    if (error_text) *error_text = Format(_("Program \"%s\" not found!"), {prog_name});
    return ERROR_FILE_NOT_FOUND;
  }
  int rc = 0;
  // Any of the owner, group or other execute bits counts as runnable.
  if ((st.mode & 0111) != 0) {
    ProcessSpec spec;
    spec.Program = file;
    // The first argument is the program file itself, before the option words.
    spec.Args = {file};
    for (const std::string& w : SplitOptions(options)) spec.Args.push_back(w);
    spec.Input = ChildInput::Null;
    std::unique_ptr<ChildProcess> child;
    rc = ProcessRunner::Current().Start(spec, &child);
    // Nothing waits for the program; the process layer collects its end.
  } else {
    rc = Desktop::Current().OpenDocument(file);
  }
  if (rc != 0 && error_text) *error_text = SystemErrorMessage(static_cast<uint32_t>(rc));
  return rc;
}

}  // namespace sv
