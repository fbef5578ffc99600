// Streams, summary and permissions of a copy.
#include "backup/run/copy_extras.h"

#include <vector>

#include "engine/copy_result.h"
#include "foundation/error_texts.h"
#include "foundation/file_properties.h"
#include "foundation/file_security.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"

namespace sv {

namespace {
// Only FAT and exFAT are ruled out, so every other file system, unknown ones included, counts as
// able to hold streams and permissions.
bool CanHoldPermissions(TFileSystem fs) { return fs != fsFat && fs != fsExtFat; }
}  // namespace

bool CopyFileExtras(const TBackupTaskData& task, TFileSystem source_type, const std::string& source,
                    const std::string& copy, TRunLog& log) {
  const bool rich_source = CanHoldPermissions(source_type);
  struct Step {
    bool wanted;
    int warning;
    const char* text;
    // Returns 0 on success, otherwise an error code that goes into the warning line.
    int (*copy_it)(const std::string&, const std::string&);
  };
  // The summary lambda captures nothing, so it converts to the plain function pointer; its int
  // cast makes the result fit that signature.
  const Step steps[] = {
      {task.CopyAltStreams && rich_source, cwAltStreams, "Copy alternate data streams", CopyAltStreams},
      {task.CopySummary, cwSummary, "Copy document summary",
       [](const std::string& s, const std::string& d) { return int(CopyFileSummary(s, d)); }},
      {task.CopyPermissions && rich_source, cwPermissions, "Copy file permissions", CopyFileAcl},
  };
  bool ok = true;
  std::vector<std::string> done;
  // A failing step does not stop the later ones: each logs its own warning and clears ok.
  for (const Step& step : steps) {
    if (!step.wanted) continue;
    if (const int error = step.copy_it(source, copy)) {
      log.WriteErrorToLog(6, "B", GetCopyErrorText(int(etCopy) | step.warning, copy), error);
      ok = false;
    } else {
      done.push_back(_(step.text));
    }
  }
  if (!done.empty()) {
    std::string text;
    // With streams and permissions done the line reads "Copy alternate data streams, Copy file
    // permissions", in the translated texts.
    for (const std::string& d : done) text += (text.empty() ? "" : ", ") + d;
    log.WriteToLog(3, "      " + _("Options:  ") + text);
  }
  return ok;
}

bool CopyFolderPermissions(const TBackupTaskData& task, TFileSystem source_type, const std::string& source,
                           const std::string& dest, TRunLog& log) {
  if (!task.CopyPermissions || !CanHoldPermissions(source_type)) return true;
  // Both folder paths lose their trailing delimiters before the ACL copy.
  const int error = CopyFileAcl(RemovePathDelimiters(source), RemovePathDelimiters(dest));
  if (error == 0) return true;
  log.WriteErrorToLog(6, "B", GetCopyErrorText(int(etCopy) | cwPermissions, dest), error);
  return false;
}

}  // namespace sv
