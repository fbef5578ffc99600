// The freedesktop Trash as the suite's recycle bin. A trashed item moves to
// <trash>/files/<name> and gets <trash>/info/<name>.trashinfo with its
// original path and deletion time, so file managers can list and restore it.
// The home trash is $XDG_DATA_HOME/Trash; items on another file system go to
// the trash at the top of their mount ($topdir/.Trash/$uid when an
// administrator prepared a sticky .Trash, else $topdir/.Trash-$uid).
#pragma once

#include <string>
#include <vector>

namespace sv {

// One item of a trash folder.
struct TTrashEntry {
  std::string TrashDir;      // the trash folder that holds it
  std::string Name;          // its name below <TrashDir>/files
  std::string OriginalPath;  // absolute path it had before
  std::string DeletionDate;  // "YYYY-MM-DDThh:mm:ss", local time
};

// Moves the file, folder or link `path` into the trash. `home_trash` is the
// home trash folder ("" = $XDG_DATA_HOME/Trash of the current environment).
// `entry` (optional) receives where it went. Returns 0, ERROR_FILE_NOT_FOUND
// when `path` does not exist, or another Windows error code; on failure the
// item stays where it was and no info file is left behind.
int MoveToTrash(const std::string& path, const std::string& home_trash = {},
                TTrashEntry* entry = nullptr);

// The trash that takes items of `path` (the home trash on the same file
// system, else the one at the top of its mount, created when missing).
// Returns 0 or a Windows error code.
int TrashDirFor(const std::string& path, const std::string& home_trash, std::string* trash_dir);

// Lists the items of `trash_dir` that have an info file, ordered by name.
// A missing trash is empty. Returns 0 or a Windows error code.
int ListTrash(const std::string& trash_dir, std::vector<TTrashEntry>* entries);

// Moves an item back to its original path and removes its info file.
// Missing parent folders are created. Returns 0, ERROR_FILE_NOT_FOUND when
// the item or its info file is gone, ERROR_ALREADY_EXISTS when something
// now occupies the original path (nothing is overwritten).
int RestoreFromTrash(const TTrashEntry& entry);

// The text of a .trashinfo file, and its reverse (false when it lacks the
// group or the Path key). Paths are percent-encoded as the
// freedesktop Trash format asks ('/' and unreserved characters stay as they are).
std::string FormatTrashInfo(const std::string& path, const std::string& deletion_date);
bool ParseTrashInfo(const std::string& text, std::string* path, std::string* deletion_date);

}  // namespace sv
