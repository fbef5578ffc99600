// The restore run between its scan and its copies, the same for a backup in
// a local folder and one on an FTP server: the question whether to go on,
// and the end of a run that does not, or the target folder and the
// progress window of one that does.
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "tools/restore_engine.h"
#include "tools/tool_task_common.h"

namespace sv {

// Any Overwrite value other than roAll and roOlder reads as overwriting no files.
std::string TRestoreEngine::OverwriteText() const {
  return task_.Overwrite == roAll     ? _("overwrite all files")
         : task_.Overwrite == roOlder ? _("overwrite older files")
                                      : _("overwrite no files");
}

std::string TRestoreEngine::TargetText(size_t shorten_to) const {
  std::string targets;
  for (const std::string& t : Targets) targets += (targets.empty() ? "" : ", ") + t;
  // shorten_to 0 keeps the text whole. DoRestoreLocal passes 0 for the log line and shortens the
  // whole text to 80 for the confirmation.
  const auto shorten = [shorten_to](const std::string& text) {
    return shorten_to > 0 ? ShortenPath(text, static_cast<int>(shorten_to)) : text;
  };
  // With Origin the text lists all Targets joined by ", "; otherwise it names DestDir.
  return task_.Origin ? _("to source directory") + " (" + shorten(targets) + ")" : _("to: ") + shorten(task_.DestDir);
}

bool TRestoreEngine::DecideToRestore(bool interactive, TConfirmRequest req, bool go_without_files) {
  bool go = false;
  // The branches are tried in this order, so a missing target wins over a failed scan, and both
  // stop the run even when files were selected.
  if (Targets.empty()) {
    StatusText = _("No information found to which source the files are to be restored!");
    if (interactive) ctx_.ShowInfo(StatusText);
  } else if (ScanFailed) {
    StatusText = " - " + _("Error on restore!");
    if (interactive) ctx_.ShowInfo(StatusText);
  } else if (interactive && Selected > 0) {
    req.Title = RJobName;
    req.Notes = {Format(_("Mode: %s"), {OverwriteText()}), Format(_("Age: %s"), {age_.Text}),
                 Format(_("Filter: %s"), {task_.FilterText})};
    req.EmptyDirs = task_.EmptyDirs;
    req.Selected = Selected;
    go = ctx_.ConfirmFiles(req, List);
    // StartRestoring recognises a cancel by this exact text.
    StatusText = go ? std::string() : _("Canceled by user");
  } else if (Selected == 0) {
    StatusText = _("No matching files for Restore found!");
    if (Skipped > 0)
      StatusText += "\r\n" + FormatCount("", _("1 file is "), _("%u files are "), true, Skipped) +
                    (task_.Overwrite == roOlder ? _("up to date!") : _("already existing!"));
    if (interactive) ctx_.ShowInfo(StatusText);
    // A run with nothing to restore still goes on when the caller asks; DoRestoreLocal asks for
    // this when the task synchronises.
    go = go_without_files;
  } else {
    go = true;
    StatusText.clear();
  }
  return go;
}

bool TRestoreEngine::StartRestoring(bool go, bool interactive, const std::string& title, int wait,
                                    TBuResult& result) {
  // A run that does not go logs its reason. Missing targets or a failed scan end through FinishRun
  // with exit state 4. Nothing to restore returns brOK and sets exit state 5 only for a cancel.
  if (!go) {
    if (!StatusText.empty()) ctx_.Log.WriteToLog(1, "  ==> " + StatusText);
    if (Targets.empty() || ScanFailed) {
      ctx_.SetExitState(4);
      result = FinishRun(wait, false);
      return false;
    }
    if (StatusText == _("Canceled by user")) ctx_.SetExitState(5);
    result = brOK;
    return false;
  }
  // The target is created only for a restore to DestDir. A failure gives exit state 2 and brError
  // before the progress window opens.
  if (!task_.Origin && !XlDirectoryExists(task_.DestDir) && !XlForceDirectories(task_.DestDir)) {
    const std::string msg = Format(_("Could not create directory: \"%s\""), {task_.DestDir});
    if (interactive) ctx_.ShowError(Format(_("Could not create directory:\r\n\"%s\""), {task_.DestDir}));
    ctx_.Log.WriteToLog(1, "  *** " + msg);
    ctx_.SetExitState(2);
    result = brError;
    return false;
  }
  // The progress window opens only on the path that returns true.
  ctx_.Ui().ShowProgressWindow(title);
  ctx_.Ui().SetDestination(task_.Origin ? _("to source directory") : task_.DestDir);
  return true;
}

}  // namespace sv
