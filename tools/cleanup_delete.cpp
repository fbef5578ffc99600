// The clean-up's deletion phase: files, root folders, empty folders.
#include <cmath>

#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/trash.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"
#include "tools/cleanup_engine.h"

namespace sv {

namespace {

// FormatCount chooses the zero, one or many text for n; 3, for example, gives "3 files".
std::string CountText(int n) {
  return FormatCount(_("No files"), _("1 file"), _("%u files"), true, n);
}

// The entries of a folder: sub-folders (not links) and everything else.
void ListEntries(const std::string& folder, std::vector<std::string>& files,
                 std::vector<std::string>& dirs, int& links_to_dirs) {
  TSearchRec rec;
  links_to_dirs = 0;
  // The folder must end in a delimiter for the "*" mask. Links to folders are only counted, never
  // listed, so no caller descends into them; links to files go with the files.
  for (int r = FindFirst(folder + "*", faAnyFile | faSymLink, rec); r == 0; r = FindNext(rec)) {
    if ((rec.Attr & faDirectory) && (rec.Attr & faSymLink)) ++links_to_dirs;
    else if (rec.Attr & faDirectory) dirs.push_back(rec.Name);
    else files.push_back(rec.Name);
  }
  FindClose(rec);
}

// An attribute of -1, when the entry cannot be read, counts as not a link.
bool IsLink(const std::string& path) {
  const int32_t attr = FileGetAttr(RemovePathDelimiter(path), false);
  return attr != -1 && (attr & static_cast<int32_t>(faSymLink));
}

// Counts the files of the whole tree without following folder links; used before a tree is moved
// to the trash, so the log can report how many files went with it.
int CountTreeFiles(const std::string& folder) {
  std::vector<std::string> files, dirs;
  int links = 0;
  ListEntries(folder, files, dirs, links);
  int n = static_cast<int>(files.size());
  for (const std::string& d : dirs) n += CountTreeFiles(folder + d + "/");
  return n;
}

}  // namespace

std::string TCleanupEngine::Relative(const std::string& path) const {
  // A path below folder_ loses that prefix for display; any other path is returned whole.
  return path.compare(0, folder_.size(), folder_) == 0 ? path.substr(folder_.size()) : path;
}

bool TCleanupEngine::InsideFolder(const std::string& path) const {
  // Checked when deleting, not only when scanning: a folder replaced by a
  // link in between must not lead the deletion elsewhere.
  const std::string entry = RemovePathDelimiter(path);
  const std::string name = ExtractFileName(entry);
  // Refuses empty, "." and ".." names and entries that are links themselves.
  if (name.empty() || name == "." || name == ".." || IsLink(entry)) return false;
  std::string parent;
  // The parent is resolved to its real path, which must start with real_folder_; a parent that
  // cannot be resolved refuses the entry.
  if (FileSystem::Current().RealPath(ExtractFilePath(entry), &parent) != 0) return false;
  parent = AddPathDelimiter(parent);
  return parent.compare(0, real_folder_.size(), real_folder_) == 0;
}

void TCleanupEngine::Progress(int index) {
  TRunInterface& ui = ctx_.Ui();
  ui.SetStatus(1, task_.Subject == csRootDirs
                      ? Format(_("%u directories deleted"), {DirsDeleted})
                      : Format(_("%u files deleted"), {FilesDeleted}));
  ui.SetStepProgress(0);
  // Share of the list done after entry index: with 8 entries, index 2 gives 100/8*3 = 37.5,
  // rounded to 38; an empty list gives 0.
  const int percent =
      List.Count() > 0 ? static_cast<int>(std::lround(100.0 / List.Count() * (index + 1))) : 0;
  ui.SetTotalProgress(percent);
  ctx_.SetProgressInfo(_("Cleanup"), RemoveExt(ExtractFileName(CJobName)), percent);
  ctx_.ProcessMessages();
}

void TCleanupEngine::DeleteSelected(const std::string& folder) {
  // The counters restart on each call; the subject chooses between whole root folders and single
  // files.
  FilesDeleted = DirsDeleted = Errors = 0;
  if (task_.Subject == csRootDirs) DeleteDirs(folder);
  else DeleteFiles(folder);
}

void TCleanupEngine::DeleteFiles(const std::string& folder) {
  for (int i = 0; i < List.Count() && !Stopped(); ++i) {
    const TFileTransferInfo& e = List.GetFileTransferInfo(i);
    // Only selected file entries are handled here; folders are left to the empty-folder pass.
    if (e.FType != ftFile || !e.IsSelected) continue;
    const std::string rel = Relative(e.FSource);
    ctx_.Ui().SetPrompt(_("is being deleted"), rel);
    // Starts as an access error, so an entry refused by InsideFolder is counted and logged as an
    // error without any deletion.
    int code = ERROR_ACCESS_DENIED;
    std::string text;
    // FTP entries are deleted on the server; a failure logs the full path and the server's error
    // text.
    if (ftp_) {
      std::string error;
      if (DeleteFtpFile(e.FSource, error) == 0) {
        ++FilesDeleted;
        ctx_.Log.WriteToLog(2, "      " + Format(_("File was deleted: \"%s\""), {rel}));
      } else {
        ++Errors;
        ctx_.Log.WriteErrorToLog(1, "C", Format(_("Error deleting file: \"%s\""), {e.FSource}), error,
                                 std::string());
      }
      Progress(i);
      continue;
    }
    if (InsideFolder(e.FSource)) {
      if (task_.UseRecycler) {
        code = MoveToTrash(e.FSource, HomeTrash);
        text = _("File was moved to Recycle Bin: \"%s\"");
      } else {
        code = XlDeleteFile(e.FSource, true);
        text = _("File was deleted: \"%s\"");
      }
    }
    // Only the low 16 bits of the code decide success.
    if ((code & 0xFFFF) == 0) {
      ++FilesDeleted;
      ctx_.Log.WriteToLog(2, "      " + Format(text, {rel}));
    } else {
      ++Errors;
      ctx_.Log.WriteErrorToLog(1, "C", Format(_("Error deleting file: \"%s\""), {rel}), code);
    }
    Progress(i);
  }
  // Empty folders are removed only after all files, and only if the run was not stopped.
  if (task_.EmptyDirs && !Stopped()) {
    ctx_.Log.WriteToLog(2, "   => " + _("Delete empty directories"));
    RemoveEmptyDirs(folder, task_.EmptyRoot);
  }
}

// Returns true when the folder is gone or was removed, so that its parent can treat it as not
// there.
bool TCleanupEngine::RemoveEmptyDirs(const std::string& path, bool remove_self) {
  if (ftp_) return RemoveFtpEmptyDirs(path, remove_self);
  const std::string folder = AddPathDelimiter(path);
  // A folder that does not exist counts as removed.
  if (!XlDirectoryExists(folder, false)) return true;
  std::vector<std::string> files, dirs;
  int links = 0;
  ListEntries(folder, files, dirs, links);
  // A link to a folder is an entry like any other: it stays, and keeps its
  // folder from being empty.
  int left = static_cast<int>(files.size()) + links;
  for (const std::string& d : dirs) {
    // Each subfolder that stays, and each one met after a stop, keeps this folder from being
    // empty.
    if (Stopped() || !RemoveEmptyDirs(folder + d, true)) ++left;
  }
  if (Stopped()) return false;
  const std::string shown = RemovePathDelimiter(folder);
  // The top folder_ itself may be removed when asked; any other folder must pass InsideFolder.
  // Example: a folder with one file and one empty subfolder loses the subfolder and stays with
  // left = 1.
  if (left == 0 && remove_self && (folder == folder_ || InsideFolder(folder))) {
    const int code = XlRemoveDirectoryEx(shown, true);
    if (code == 0) {
      ctx_.Log.WriteToLog(3, "      " + Format(_("Empty directory was deleted: \"%s\""), {shown}));
      return true;
    }
    ++Errors;
    ctx_.Log.WriteErrorToLog(1, "C", Format(_("Error deleting directory: \"%s\""), {shown}), code);
    return false;
  }
  ctx_.Log.WriteToLog(3, "      " + Format(_("Directory is not empty: \"%s\""), {shown}) + " (" +
                             CountText(left) + ")");
  // With remove_self false, an empty folder still answers true.
  return left == 0;
}

// Works only on the selected folder entries of the list, one root folder per entry.
void TCleanupEngine::DeleteDirs(const std::string& /*folder*/) {
  for (int i = 0; i < List.Count() && !Stopped(); ++i) {
    const TFileTransferInfo& e = List.GetFileTransferInfo(i);
    if (e.FType != ftDir || !e.IsSelected) continue;
    const std::string rel = Relative(e.FSource);
    ctx_.Ui().SetPrompt(_("is being deleted"), rel);
    ctx_.Log.WriteToLog(3, "   => " + _("Subdirectory") + ": " + rel);
    bool ok = false;
    int files = 0;
    std::string text;
    if (ftp_) {
      ok = DeleteFtpTree(e.FSource, task_.EmptyRoot, files);
      text = _("Directory was deleted: \"%s\"");
    } else if (InsideFolder(e.FSource)) {
      if (task_.UseRecycler) {
        // The files are counted before the move, while the tree is still in place.
        files = CountTreeFiles(AddPathDelimiter(e.FSource));
        ok = MoveToTrash(RemovePathDelimiter(e.FSource), HomeTrash) == 0;
        text = _("Directory was moved to Recycle Bin: \"%s\"");
      } else {
        // Marks the top, so DeleteTree does not log it as an empty folder; the summary line below
        // reports it.
        tree_top_ = AddPathDelimiter(e.FSource);
        ok = DeleteTree(e.FSource, task_.EmptyRoot, files);
        text = _("Directory was deleted: \"%s\"");
      }
    }
    if (ok) {
      FilesDeleted += files;
      ++DirsDeleted;
      ctx_.Log.WriteToLog(2, "      " + Format(text, {rel}) + " (" + CountText(files) + ")");
    } else {
      // Files removed before the failure still count as deleted, and the exit state is set to 4.
      FilesDeleted += files;
      ++Errors;
      ctx_.SetExitState(4);
      ctx_.Log.WriteErrorToLog(1, "C", Format(_("Error deleting directory: \"%s\""), {rel}));
    }
    Progress(i);
  }
}

// Removes the subfolders first, then the files, then the folder itself when remove_self is set;
// returns false when anything could not be deleted or the run was stopped.
bool TCleanupEngine::DeleteTree(const std::string& path, bool remove_self, int& files) {
  const std::string folder = AddPathDelimiter(path);
  if (!XlDirectoryExists(folder, false)) return true;  // gone, or a link: left alone
  std::vector<std::string> names, dirs;
  int links = 0;
  ListEntries(folder, names, dirs, links);
  bool ok = true;
  for (const std::string& d : dirs) {
    if (Stopped()) return false;
    // The recursive call comes before && so that every subtree is tried even after a failure.
    ok = DeleteTree(folder + d, true, files) && ok;
  }
  for (const std::string& n : names) {
    if (Stopped()) return false;
    const std::string file = folder + n;
    // A link to a file is removed as a link; its target stays.
    const int code = XlDeleteFile(file, true);
    if (code == 0) {
      ++files;
      ctx_.Log.WriteToLog(3, "      " + Format(_("File was deleted: \"%s\""), {Relative(file)}));
    } else {
      ++Errors;
      ctx_.Log.WriteErrorToLog(1, "C", Format(_("Error deleting file: \"%s\""), {Relative(file)}),
                               code);
      ok = false;
    }
    ctx_.ProcessMessages();
  }
  // With remove_self false, the top folder itself is kept.
  if (!remove_self) return ok;
  const std::string shown = RemovePathDelimiter(folder);
  // The read-only attribute is taken before the removal attempt.
  const int32_t attr = FileGetAttr(shown, false);
  const bool read_only = attr != -1 && (attr & static_cast<int32_t>(faReadOnly));
  const int code = XlRemoveDirectoryEx(shown, true);
  if (code == 0) {
    if (folder != tree_top_)
      ctx_.Log.WriteToLog(3, "      " + Format(_("Empty directory was deleted: \"%s\""), {shown}));
    return ok;
  }
  // A folder that is not empty, for example one still holding a link to a folder, which is never
  // deleted here, is logged but not counted as an error.
  if (code == ERROR_DIR_NOT_EMPTY) {
    ctx_.Log.WriteToLog(3, "      " + Format(_("Directory is not empty: \"%s\""), {shown}));
    if (read_only) XlChangeFileAttr(shown, faReadOnly, false, false);
    return ok;
  }
  // Any other failure to remove the folder counts as an error.
  ++Errors;
  ctx_.Log.WriteErrorToLog(1, "C", Format(_("Error deleting directory: \"%s\""), {shown}), code);
  return false;
}

}  // namespace sv
