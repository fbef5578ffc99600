// The run log of the task being edited: shown in the text viewer, another
// log picked and shown, the log deleted, and "Show log", which first offers
// to switch logging on. The questions and windows go through TLogViewUi so
// the routines run the same under tests.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace sv {

class TBackupForm;

struct TLogViewUi {
  // Shows a log in the text viewer; false when it was not shown.
  std::function<bool(const std::string& file, bool allow_edit)> ShowText;
  // "Log file not found ... Show other log file?": 1 "Select", 2
  // "Default", 0 closed.
  std::function<int(const std::string& file)> AskOtherLog;
  // The open dialog in the log folder; '' when cancelled.
  std::function<std::string()> PickLogFile;
  std::function<void(const std::string&)> Info;
  std::function<void(const std::string&)> Error;
  std::function<bool(const std::string&)> Confirm;
  // The log dialog for a backup task; true on OK.
  std::function<bool(int32_t& mode, std::string& name)> EditLogSettings;
};

// The windows of the suite, placed over `parent`. The log dialog opens at
// the top-right corner of the widget `anchor` gives (kept on the screen),
// or over `parent` when there is none.
TLogViewUi DialogLogViewUi(QWidget* parent, std::function<QWidget*()> anchor = {});

// Shows one log ('' = the program's default log); false when the file does
// not exist.
bool ShowProt(const std::string& LogName, bool AllowEdit, const TLogViewUi& ui);
// Shows the task's last log, offering another one when it is gone. With
// `CheckMode` and no log written by the current run (`ActMode` 0) only says
// that there is none.
void ProtView(TBackupForm& form, bool CheckMode, bool AllowEdit, int ActMode,
              const TLogViewUi& ui);
// "Show log": with logging off, asks to switch it on and opens the log
// dialog (true when the task was changed), then shows the log.
bool ShowTaskLog(TBackupForm& form, const TLogViewUi& ui);
// "Show other ...": a log picked in the log folder.
void ShowOtherLog(const TLogViewUi& ui);
// "Delete ...": the task's last log, else the default log, after a question.
void DeleteTaskLog(TBackupForm& form, const TLogViewUi& ui);

}  // namespace sv
