// Task templates: the Thunderbird profile backup written as a complete task
// file. The defaults of a new task are TBackupForm::SetTaskDefaults and
// TBackupForm::NewEmptyTask.
#pragma once

#include <string>

namespace sv {

// The folder that holds Thunderbird's profile lists ("profiles.ini"):
// "~/.thunderbird/", with a trailing '/'.
std::string TbProfileFolder();

// Writes the Thunderbird template task to FileName (a new file): the profile
// folder without its caches and lock files, its calendar data, and the
// profile list of TbFolder, backed up to Destination as zip-compressed
// single files. DriveId is the drive-folder template of the task. Raises
// EWriteError when the file cannot be stored (callers show "Error saving
// task").
void WriteTbTemplate(const std::string& FileName, const std::string& ProfileFolder,
                     const std::string& Destination, const std::string& TbFolder,
                     const std::string& DriveId);

}  // namespace sv
