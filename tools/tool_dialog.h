// TToolDialog: what the core objects of the tool windows (verify, restore,
// clean-up) share: the task being edited and its edit state, the task file
// it came from, loading and saving it, the interactive values parked while
// a task file is shown, the save-changes question, and the two history
// lists of the program settings. The tool's own class adds its presets, its
// control rules and its runs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/bu_consts.h"
#include "foundation/exceptions.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "tools/tool_task_common.h"

namespace sv {

template <class TTask>
class TToolDialog {
 public:
  using TReadTask = void (*)(const std::string&, TTask&);
  using TWriteTask = void (*)(const std::string&, const TTask&);

  // `unsaved_question` asks about a description without a file ("Save
  // verify task" and the like, without "?").
  TToolDialog(TTask task, TReadTask read, TWriteTask write, std::string unsaved_question)
      : Task(std::move(task)), read_(read), write_(write),
        unsaved_question_(std::move(unsaved_question)) {}
  virtual ~TToolDialog() = default;

  TTask Task;
  TEditStatus EditStatus = esNew;
  bool LoadedTask = false;
  std::string JobName;    // the task file; "" for an unsaved description
  std::string BuJobName;  // the backup task the dialog was opened for
  std::string LastError;  // the message of a failed load or save

  // Most recent first, at most kToolHistoryMax entries each.
  std::vector<std::string> SourceHistory, DestHistory;
  std::string LastSource;

  // Keeps the interactive values (RestoreOptions brings them back), reads
  // the file into Task; esSaved, LoadedTask. False with LastError when the
  // file cannot be read (the task is then as before).
  bool LoadTask(const std::string& file_name) {
    TTask loaded = Task;
    try {
      read_(file_name, loaded);
    } catch (const Exception& e) {
      LastError = e.what();
      return false;
    }
    if (!LoadedTask) snapshot_ = Task;
    Task = std::move(loaded);
    JobName = file_name;
    LoadedTask = true;
    EditStatus = esSaved;
    return true;
  }

  // Writes Task; esSaved and LoadedTask also after a failure ("Error saving
  // task ..." in LastError, false).
  bool SaveTask(const std::string& file_name) {
    bool ok = true;
    try {
      write_(file_name, Task);
      if (!LoadedTask) snapshot_ = Task;
      JobName = file_name;
    } catch (const Exception&) {
      LastError = Format(_("Error saving task \"%s\"!"), {file_name});
      ok = false;
    }
    EditStatus = esSaved;
    LoadedTask = true;
    return ok;
  }

  // When the window closes after a task was shown: the values from before,
  // without what belongs to that task only (ClearTaskOptions).
  void RestoreOptions() {
    if (!LoadedTask) return;
    Task = snapshot_;
    ClearTaskOptions(Task);
    LoadedTask = false;
    JobName.clear();
  }

  // Before the description is left (closing, loading another task): with
  // unsaved changes `ask` gets the question and answers 0 Yes, 1 No, 2
  // Cancel; Yes saves to JobName or, without one, to the name `save_as`
  // returns ("" when the user cancelled). Returns 2 to stay, 1 when the
  // unsaved description was dropped, 0 otherwise.
  int QuerySaveChanges(const std::function<int(const std::string&)>& ask,
                       const std::function<std::string()>& save_as) {
    if (EditStatus != esChanged) return 0;
    const std::string question =
        JobName.empty() ? _(unsaved_question_) + "?"
                        : Format(_("Save changed task to \"%s\"?"), {ExtractFileName(JobName)});
    switch (ask(question)) {
      case 0: {
        const std::string name = JobName.empty() ? save_as() : JobName;
        if (name.empty()) return 2;
        return SaveTask(name) ? 0 : 2;
      }
      case 1:
        if (JobName.empty()) return 1;
        EditStatus = esSaved;
        return 0;
      default:
        return 2;
    }
  }

  // The window caption: the program, the tool's `title` (translated) and
  // the loaded task's name.
  std::string ToolCaption(const char* title) const {
    std::string c = ProgramTitle() + " - " + _(title);
    if (LoadedTask && !JobName.empty()) c += " [" + RemoveExt(ExtractFileName(JobName)) + "]";
    return c;
  }

  // The Save button is enabled only for esChanged.
  void SetEditStatus(TEditStatus s) { EditStatus = s; }
  bool SaveEnabled() const { return EditStatus == esChanged; }
  // The settings file Init was given ("" before, or after it was saved for
  // the last time).
  const std::string& IniName() const { return ini_name_; }

 protected:
  // What a loaded task leaves behind when the window closes: its password,
  // its mail report and the tool's per-task options are cleared here.
  virtual void ClearTaskOptions(TTask& task) = 0;

  // The two history lists of the settings file; the last values `source`
  // and `dest` of the tool's section go on top and become the current
  // texts in `cur_source` and `cur_dest` (kept when both lists are empty).
  void ReadHistories(const TMemIniFile& ini, const char* source_list, const char* dest_list,
                     const std::string& source, const std::string& dest, std::string& cur_source,
                     std::string& cur_dest) {
    SourceHistory = ReadToolHistory(ini, source_list);
    DestHistory = ReadToolHistory(ini, dest_list);
    LastSource = source;
    AddToToolHistory(SourceHistory, source);
    if (!SourceHistory.empty()) cur_source = SourceHistory.front();
    AddToToolHistory(DestHistory, dest);
    if (!DestHistory.empty()) cur_dest = DestHistory.front();
  }
  // The current texts go on top of the lists, which are then written.
  void WriteHistories(TMemIniFile& ini, const char* source_list, const char* dest_list,
                      const std::string& cur_source, const std::string& cur_dest) {
    AddToToolHistory(SourceHistory, cur_source);
    AddToToolHistory(DestHistory, cur_dest);
    WriteToolHistory(ini, source_list, SourceHistory);
    WriteToolHistory(ini, dest_list, DestHistory);
  }

  std::string ini_name_;

 private:
  TTask snapshot_;
  TReadTask read_;
  TWriteTask write_;
  std::string unsaved_question_;
};

}  // namespace sv
