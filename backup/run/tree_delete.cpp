// Logged deletion, renaming, folder creation and attribute changes.
#include "backup/run/tree_delete.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "backup/run/run_interface.h"
#include "backup/run/run_log.h"
#include "foundation/error_texts.h"
#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/process_messages.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "foundation/string_utils.h"
#include "foundation/unicode.h"
#include "engine/copy_result.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// The path without the dir prefix, or the whole path when it does not lie below dir: dir "/b" and
// path "/b/x/y" give "x/y".
std::string Relative(const std::string& dir, const std::string& path) {
  const std::string d = AddPathDelimiter(dir);
  if (!d.empty() && path.compare(0, d.size(), d) == 0) return path.substr(d.size());
  return path;
}

}  // namespace

// Without an interface the operations never count as stopped.
bool TLoggedFileOps::Stopped() const { return ui_ && ui_->Stopped(); }

// A RetryWaitMs of zero or less means retries follow at once.
void TLoggedFileOps::Wait() const {
  if (RetryWaitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(RetryWaitMs));
}

// Offset and Total of 0 mean the status counts from 0 and no percentage is shown; the error count
// is dropped.
bool TLoggedFileOps::DeleteDirTree(const std::string& BaseDir, const std::string& RelDir,
                                   int& Deleted, bool LogLines, bool DeleteFiles, bool DeleteBase,
                                   const std::string& Letter) {
  int errors = 0;
  return DeleteDirTreeLogged(BaseDir, RelDir, Deleted, errors, 0, 0, LogLines, DeleteFiles,
                             DeleteBase, Letter);
}

bool TLoggedFileOps::DeleteDirTreeLogged(const std::string& BaseDir, const std::string& RelDir,
                                         int& Deleted, int& Errors, int Offset, int Total,
                                         bool LogLines, bool DeleteFiles, bool DeleteBase,
                                         const std::string& Letter) {
  // dir always ends in a delimiter, so both the "*" pattern and dir + name work.
  const std::string dir = RelDir.empty() ? AddPathDelimiter(BaseDir) : AddPathDelimiter(BaseDir) + AddPathDelimiter(RelDir);
  // A folder that is already gone counts as deleted.
  if (!XlDirectoryExists(dir, false)) return true;
  bool result = true;
  // Sub-folders first; links to folders are removed as entries, never followed.
  std::vector<std::string> subdirs;
  TSearchRec rec;
  // The first pass collects only real sub-folders; links to folders fall to the second pass and
  // are deleted as entries.
  int code = FindFirst(dir + "*", faAnyFile, rec);
  while (code == 0) {
    if ((rec.Attr & faDirectory) && !(rec.Attr & faSymLink)) subdirs.push_back(rec.Name);
    code = FindNext(rec);
  }
  FindClose(rec);
  for (const std::string& name : subdirs) {
    if (Stopped()) break;
    // Children get DeleteBase false, but their RelDir is never empty, so they are still removed
    // when emptied.
    if (!DeleteDirTreeLogged(BaseDir, AddPathDelimiter(RelDir) + name, Deleted, Errors, Offset, Total,
                             LogLines, DeleteFiles, false, Letter)) {
      result = false;
      break;
    }
  }
  // When the run was stopped or the listing failed, the files of this folder stay untouched.
  if (Stopped() || (code != 0 && code != ERROR_NO_MORE_FILES && code != ERROR_FILE_NOT_FOUND))
    return result;
  // When a sub-folder failed, the files of this folder stay.
  if (!result) return false;
  int counted = 0, deleted_here = 0;
  code = FindFirst(dir + "*", faAnyFile, rec);
  std::vector<std::string> files;
  while (code == 0) {
    if (!(rec.Attr & faDirectory) || (rec.Attr & faSymLink)) files.push_back(rec.Name);
    code = FindNext(rec);
  }
  FindClose(rec);
  for (const std::string& name : files) {
    ++counted;
    // Without DeleteFiles, files are only counted, so the folder itself stays unless it holds no
    // files.
    if (!DeleteFiles) continue;
    const std::string path = dir + name;
    const int error = XlDeleteFile(path, true);
    if (error == 0) {
      ++Deleted;
      ++deleted_here;
      // The status line shows Offset + Deleted, a total that runs across calls.
      if (ui_) ui_->SetStatus(2, FormatCount(_("No files deleted"), _("1 file deleted"), _("%u files deleted"), true, Offset + Deleted));
      // The step percentage is Deleted of Total, e.g. 50 of 200 gives 25.
      if (Total > 0 && ui_) ui_->SetStepProgress(static_cast<int>(std::lround(100.0 / Total * Deleted)));
      if (LogLines) log_.WriteToLog(3, "     -> " + Format(_("File was deleted: \"%s\""), {Relative(BaseDir, path)}));
    } else {
      ++Errors;
      if (LogLines) log_.WriteErrorToLog(Letter, Format(_("Error deleting file: \"%s\""), {path}), error);
      result = false;
    }
    // Messages are handled after each file, so a stop request takes effect between files.
    ProcessMessages();
    if (Stopped()) return result;
  }
  // Any file left behind keeps the folder.
  if (deleted_here < counted) return result;
  // The base folder itself is removed only with DeleteBase.
  if (DeleteBase || !RelDir.empty()) {
    const int error = XlRemoveDirectoryEx(dir, true);
    if (error != 0) {
      if (LogLines) log_.WriteErrorToLog(Letter, Format(_("Error deleting directory: \"%s\""), {dir}), error);
      return false;
    }
    if (LogLines) log_.WriteToLog(3, "     -> " + Format(_("Empty directory was deleted: \"%s\""), {dir}));
  }
  return result;
}

int TLoggedFileOps::RenameFileLogged(const std::string& Dir, const std::string& OldName, int32_t Attr,
                                     int Level, std::string& ErrMsg, const std::string& NewName) {
  int error = 0;
  int tries = 0;
  bool attr_failed = false;
  // A move is tried up to 5 times, 200 ms apart, with Wait() between tries.
  for (tries = 1; tries <= 5; ++tries) {
    error = Attr == -1 ? XlMoveFile(OldName, NewName)
                       : XlMoveFileSetAttr(OldName, NewName, static_cast<uint32_t>(Attr));
    if (error == 0) break;
    // A negative result means the file was moved but its attributes did not take; one retry of the
    // attributes follows, and a failure keeps the error negative.
    if (error < 0) {
      // Moved; the attributes did not take. One more attempt, then give up.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const int second = XlFileSetAttr(NewName, static_cast<uint32_t>(Attr));
      error = second == 0 ? 0 : -second;
      attr_failed = error != 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A move that reported an error but happened anyway (old gone, new present) counts as success.
    if (!XlFileExists(OldName, false) && XlFileExists(NewName, false)) {
      error = 0;
      break;
    }
    if (tries < 5) Wait();
  }
  // When every try fails the loop ends with tries at 6; it is clamped so the message shows 5.
  if (tries > 5) tries = 5;
  ErrMsg.clear();
  if (error != 0)
    ErrMsg = Format(_("System error: %s"), {SystemErrorMessage(std::abs(error))}) + " (" +
             std::to_string(tries) + ")";
  // A positive error logs a rename error, a failed attribute set logs at Level + 4, and anything
  // else logs the rename as done, with paths relative to Dir.
  if (error > 0) {
    log_.WriteErrorToLog(Level, "B",
                         Format(_("Error renaming %s: \"%s\" to \"%s\""), {_("File"), OldName, NewName}),
                         ErrMsg, std::string());
  } else if (attr_failed) {
    log_.WriteErrorToLog(Level + 4, "B",
                         GetCopyErrorText(int(etCopy) | int(cwAttributes), NewName, AttrToLetters(Attr)),
                         ErrMsg, std::string());
  } else {
    log_.WriteToLog(3, "      " + Format(_("%s was renamed: \"%s\" to \"%s\""),
                                         {_("File"), Relative(Dir, OldName), Relative(Dir, NewName)}));
  }
  return error;
}

bool TLoggedFileOps::ForceDirLogged(const std::string& Dir, const std::string& Letter, bool IsSub) {
  // An existing folder returns true with nothing logged.
  if (XlDirectoryExists(Dir)) return true;
  // On a remote target the folder is checked once more after 100 ms before any attempt to create
  // it.
  if (TargetType == fsRemote) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (XlDirectoryExists(Dir)) return true;
  }
  const std::string path = Dir;  // the case rule applies to names the run makes, not to the base
  int error = 0;
  for (int tries = 1; tries <= 6; ++tries) {
    if (XlForceDirectories(path)) {
      error = 0;
      break;
    }
    error = LastOsError();
    // When creation fails without an OS error, ERROR_PATH_NOT_FOUND stands in, so the failure is
    // still logged.
    if (error == 0) error = ERROR_PATH_NOT_FOUND;
    if (tries < 6) Wait();
  }
  if (error != 0) {
    log_.WriteErrorToLog(Letter, Format(_("Could not create directory: \"%s\""), {Dir}), error);
    return false;
  }
  // IsSub picks a level 3 line for a sub-folder and a level 2 line otherwise.
  if (IsSub)
    log_.WriteToLog(3, "      " + Format(_("Creating subdirectory: \"%s\""), {Dir}));
  else
    log_.WriteToLog(2, "  " + Format(_("Creating directory: \"%s\""), {Dir}));
  return true;
}

int TLoggedFileOps::SetAttributesLogged(const std::string& Path, uint32_t Attr,
                                        const std::string& Letter, bool Quiet, bool LogSuccess) {
  if (!Quiet) {
    const int32_t current = XlFileGetAttr(Path);
    // When the current attributes cannot be read, the result is 2 and nothing is logged.
    if (current < 0) return 2;
    // A folder that is already read-only keeps that flag.
    if ((current & faDirectory) && (current & faReadOnly)) Attr |= faReadOnly;
    // When the settable bits already match, 0 is returned with no log line.
    if ((static_cast<uint32_t>(current) & kSettableAttributes) == (Attr & kSettableAttributes)) return 0;
  }
  int error = 0;
  int tries = 0;
  for (tries = 1; tries <= 6; ++tries) {
    error = XlFileSetAttr(Path, Attr & kSettableAttributes);
    // Access denied is not retried; other errors get up to 6 tries.
    if (error == 0 || error == ERROR_ACCESS_DENIED) break;
    if (tries < 6) Wait();
  }
  if (tries > 6) tries = 6;
  const std::string text = Format(_("Attributes of \"%s\" were changed to %s"), {Path, AttrToLetters(Attr)});
  if (error != 0) {
    log_.WriteErrorToLog(6, Letter, GetCopyErrorText(int(etCopy) | int(cwAttributes), Path, AttrToLetters(Attr)),
                         Format(_("System error: %s"), {SystemErrorMessage(error)}) + " (" +
                             std::to_string(tries) + ")",
                         std::string());
    return error;
  }
  if (!LogSuccess) return 0;
  // At log mode 3 or above a level 3 line is written; below that, a level 2 line only when not
  // Quiet.
  if (log_.CurrentLogMode() >= 3)
    log_.WriteToLog(3, "     -> " + text);
  else if (!Quiet)
    log_.WriteToLog(2, "      " + text);
  return 0;
}

}  // namespace sv
