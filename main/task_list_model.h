// The four task lists of the main window without their windows: what an
// entry stores, how a task file is placed, sorted, moved, removed and found,
// and which task files may be deleted from disk. The window only shows the
// entries and asks the questions.
//
// An entry stores a task file relative to the task folder when it lies there
// or below, else its absolute path (placeholders kept). In the backup list a
// marked entry is a comment line, a heading typed by the user; the tool
// lists hold task files only and keep at most 25 of them.
#pragma once

#include <string>
#include <vector>

#include "main/program_settings.h"

namespace sv {

enum class TTaskKind { Backup, Restore, Verify, Cleanup };

// "buj", "rsj", "vfj", "cuj".
const char* TaskKindExtension(TTaskKind kind);
// Most entries a list keeps: none for backups (0), 25 for the tool lists.
int TaskKindMaxEntries(TTaskKind kind);

class TTaskListModel {
 public:
  TTaskListModel(TTaskKind kind, std::string task_dir);

  TTaskKind Kind() const { return kind_; }
  const std::vector<TTaskListEntry>& Entries() const { return entries_; }
  void SetEntries(std::vector<TTaskListEntry> entries) { entries_ = std::move(entries); }
  int Count() const { return static_cast<int>(entries_.size()); }

  // The stored form of a task file.
  std::string StoredForm(const std::string& file) const;
  // The absolute task file of an entry's text: placeholders expanded, made
  // absolute against the task folder, the kind's extension added unless it
  // ends with it (ignoring case). '' for ''.
  std::string Resolve(const std::string& name) const;
  // -1 when the list holds no entry equal to the stored form of `file`
  // (comment lines never match).
  int IndexOfFile(const std::string& file) const;

  // Places `file`: inserted at `index` (below 0: the top) when the list does
  // not hold it; moved to the top when it does and `index` is below 0;
  // otherwise left where it is. Returns its index.
  int Place(const std::string& file, int index);
  // A comment line before `index` (the end when out of range).
  void InsertComment(const std::string& text, int index);

  // Tool lists: the first 25 entries stay, later ones and repeats (ignoring
  // case) go. Nothing for the backup list.
  void Normalise();

  // Alphabetical, ignoring case. The backup list sorts each run of tasks
  // between comment lines by itself: comments keep their places as group
  // headings. Returns the new index of the entry that stood at `keep`
  // (-1 for none).
  int Sort(int keep);

  // Moves the selected entries one place up or down, taking them from the
  // top for up and from the bottom for down; one at the edge, or directly
  // against a selected entry that stays, stays too. Returns the new
  // selection, the first handled entry first.
  std::vector<int> Move(const std::vector<int>& selected, bool up);

  // Removes the selected entries; returns the task that becomes current:
  // the entry now at the first removed index, else the last entry, resolved
  // ('' for an empty list or a comment line there).
  std::string Remove(const std::vector<int>& selected);

  // The first entry from `from` on whose text contains `text` ignoring case
  // (comment lines too); -1 when none.
  int Find(const std::string& text, int from) const;

 private:
  TTaskKind kind_;
  std::string task_dir_;
  std::vector<TTaskListEntry> entries_;
};

// The search of the backup list with its position: a hit moves the next
// search past it, a miss starts it again from the top.
struct TTaskSearch {
  int FindLast = 0;
  // The index found, or -1 with `message` set to the error to show.
  int Next(const TTaskListModel& list, const std::string& text, std::string& message);
};

// Writes the four task lists ([MyBackup] ... [MyCleanup]) and the current
// tasks ([Backup] and the three list sections' "LastFile") into `ini_name`,
// leaving the rest of the file as it is. Raises EWriteError when the file
// cannot be stored.
void SaveTaskLists(const std::string& ini_name, const TProgramSettings& settings);

// ---- Deleting task files from disk ----------------------------------------------

// "Backup task", "Restore task", "Cleanup task", "Verify task" by the
// extension, else "File".
std::string TaskFileKindName(const std::string& file);

struct TDeleteSelection {
  std::vector<std::string> Offered;  // to be asked about, in the chosen order
  std::vector<std::string> Refused;  // backup tasks an own schedule uses
  // The error to show for Refused; '' when none was refused.
  std::string RefusedMessage() const;
};
// Drops the backup tasks (".buj", ignoring case) whose full name equals,
// ignoring case, one of `schedule_tasks`.
TDeleteSelection SelectTasksForDeletion(const std::vector<std::string>& chosen,
                                        const std::vector<std::string>& schedule_tasks);
// The question before deleting `file`: the stronger one when it is the
// current task of its kind (`current_tasks`: the four current tasks).
std::string DeleteQuestion(const std::string& file, const std::vector<std::string>& current_tasks);
// The error when a run holds the lock file in the settings folder: deleting
// is refused as a whole.
std::string DeleteWhileRunningMessage();

}  // namespace sv
