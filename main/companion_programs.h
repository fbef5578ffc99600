// Starting the suite's companion programs and the user's utilities from the
// main menu, the utilities button and the tray: where the program file is,
// the options of the external restore program, and the start itself
// (through ProcessRunner::Current(), not waited for). A program that is not
// there is reported with "Program \"%s\" not found!" and nothing starts;
// companions that are not part of this installation are reported the same
// way.
#pragma once

#include <string>
#include <vector>

namespace sv {

// The companions, as their files are named beside SvMain.
inline constexpr const char* kSvPlaner = "SvPlaner";
inline constexpr const char* kSvRestore = "SvRestore";
inline constexpr const char* kSvStarter = "SvStarter";
inline constexpr const char* kSvDevice = "SvDevice";
inline constexpr const char* kSvWatchdog = "SvWatchdog";
inline constexpr const char* kVeltmail = "Veltmail";

// The program file of `prog_name`: itself when it is an absolute path,
// else `program_dir` + the name. A Windows name ending in ".exe" is looked
// for without it (the suite's programs have no extension here).
std::string CompanionProgramFile(const std::string& prog_name, const std::string& program_dir);

// The options of "External Restore program" > "Restore files": none for an
// FTP task, else "/path:" with the destination field cut before its first
// component holding "%" (in double quotes as a whole when it holds a blank).
std::string RestoreFilesOptions(const std::string& destination_field, bool ftp_task);
// The options of "Restore from zip archive" for the backup task file:
// "/zip " + the zip name + the "/path:" option of [Global] Destination cut
// as above. The zip name is [Global] ZipName with ".zip" added unless
// present, for DestMode 4 or more, in double quotes when it holds a blank;
// empty when ZipName holds "%" or for other modes. A task file that exists
// but cannot be read raises EInOutError.
std::string RestoreZipOptions(const std::string& task_file);
// The words of an options text: split at blanks outside double quotes, the
// quotes removed.
std::vector<std::string> SplitOptions(const std::string& options);

// Starts `prog_name` (see CompanionProgramFile) with the options text. A
// program file that may be run is started with the options as its
// arguments; another existing file (a user's utility that is a document or
// a script without the execute bit) is opened with its default program.
// Returns 0; when the file is missing, ERROR_FILE_NOT_FOUND and
// `error_text` = "Program \"%s\" not found!" with `prog_name`; another
// Windows code when the start failed (its text in `error_text`).
int StartProgram(const std::string& prog_name, const std::string& options,
                 const std::string& program_dir, std::string* error_text);

}  // namespace sv
