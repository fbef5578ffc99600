// The display texts and small non-visual helpers (FilterDescription is with
// TTextFilter in text_filter.h) that the run, the tools and
// the main window share: sizes, dates, counts, copy steps, modes and task
// summaries, command-line options and task names. Texts go through _() unless
// a comment says otherwise; settings (log mode, decimal sizes, display
// formats, user name) come from TSuiteGlobals::Current().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/bu_consts.h"

namespace sv {

class TMemIniFile;

// ---- Display texts ---------------------------------------------------------------

// A byte count in units of 1000 (kB, MB, GB) when the log settings ask for
// decimal sizes, else of 1024 (KiB, MiB, GiB): "1023 B", "1.50 KiB".
std::string FormatSizeText(int64_t bytes);
// "yyyy-mm-dd hh:nn:ss" (not translated); "Invalid timestamp" below 1 or
// from 2500-01-01 on.
std::string TimeStampToText(double dt);
// Empty before 2000-01-01; else the display date and time formats.
std::string DateTimeToShortText(double dt);
// The remark behind dates in INI files: " ; yyyy-mm-dd"; empty for dt <= 0.
std::string DateRemark(double dt);
// Short day names of the set bits 0 (Monday) .. 6, joined by ",".
std::string WeekdaysToText(uint32_t weekdays);
// "%u of %u files copied (%s of %s)"; counts above 9999 with thousands
// separators.
std::string GetCopyProgressText(int64_t files_done, int64_t files_total, int64_t bytes_done,
                                int64_t bytes_total);
// "no ", "1st ", "2nd ", "3rd ", else n + "th " (11, 12, 13, 21 ... too).
std::string OrdinalText(int n);
// "Copying", "Compressing and encrypting", "Decrypting" ... + " of \"%s\"
// (%s) to \"%s\"", to be filled with source, size text and destination.
std::string GetCopyActionText(bool restoring, bool compressed, bool encrypted);
// Format for a folder error: codes 2 and 3 "Directory \"%s\" not found!",
// others "Error accessing directory: \"%s\"".
std::string GetDirErrorFormat(int win32_code);
// Text of a run's exit state 1..6, "Unexpected error" otherwise, with "!".
std::string GetBackupErrorText(int exit_state);
// An extension without its leading "."; "<ohne>" for "" and ".".
std::string FormatExtension(std::string_view ext);
// "No files", "1 file", "%u files" (thousands separators); in " (...)" when
// parenthesised.
std::string GetFileCountText(int64_t n, bool parenthesised = false);
// "User name: " + the logged-on user.
std::string GetUserNameText();
// " - 64-bit" or " - 32-bit" (not translated).
std::string GetBitnessText();
// The program's title (the internal name InitProgramInfo recorded, else the
// program file's name).
std::string ProgramTitle();
// Title + " - " + text (when not empty) + " [" + file name without folder +
// "]" (when a file is given).
std::string MakeWindowCaption(std::string_view text, std::string_view file_name = {});
// Title + GetBitnessText(), then " (" + "Version" + the version cut to
// `version_parts` parts + ")" when version_parts > 0.
std::string GetProgramTitle(int version_parts);
// The maker's line and, below it, the postal address.
std::string GetOwnerLine();
std::string GetOwnerAddress();
// Indent of log lines: kind 3 five blanks + "-> ", otherwise six blanks.
std::string GetLogIndent(int kind);
// Destination layout 0..7 as text, with " (<= size)" for a size limit > 0.
std::string GetDestModeText(int layout, int64_t size_limit);
// The enabled source folders of a task file, one per line (two leading
// blanks, CR LF between lines), then the file count and total size;
// "No directory specified!" without folders.
std::string GetSourceDirsText(const TMemIniFile& task);
// "Backup mode: Full (new)" ... or the synchronisation mode of a task file.
std::string GetTaskModeText(const TMemIniFile& task);
// "Off", "Short", "Long", "Verbose", then " (" + S/W, E, P + ")" when any.
std::string GetLogModeText(int log_mode);
// The program's LogMode masked with 0x47 when `action_bit` (lmVerify,
// lmRestore, lmCleanup) is set in it, else 0.
int GetActionLogMode(int action_bit);
bool IsQuietInteraction(TInteraction ia);
bool IsErrorPromptInteraction(TInteraction ia);

// ---- Command lines and task names -----------------------------------------------

// Appends " /" + option.
void AddOption(std::string& command_line, std::string_view option);
// Appends " " + "/option:value", the whole option in double quotes when it
// holds a blank.
void AddOptionValue(std::string& command_line, std::string_view option, std::string_view value);
void AddOptionInt(std::string& command_line, std::string_view option, int64_t value);
// The item of a comma-separated text that holds the byte at `pos`
// (0-based); an item in double quotes is returned without them.
std::string ExtractCommaItemAt(std::string_view text, size_t pos);
// "Verify task", "Restore task", "Cleanup task" or "Backup task" by the
// extension of the first task file of a comma list.
std::string GetTaskTypeName(std::string_view task_files);
// '' for an empty name; else the path placeholders expanded, the name made
// absolute against CurrentTaskDir ("." and ".." resolved) and `ext` ("buj"
// or ".buj") appended unless the name ends with it already (ignoring case).
std::string ExpandTaskFileName(std::string_view name, std::string_view ext);
// "SV-Zip-%date%" (not translated).
std::string DefaultZipName();
// Both texts read as date-times (fixed form, then the locale's; 0 when
// unreadable): -1, 0, 1 as B is before, equal to or after A, so sorting by
// it puts the newest first.
int CompareDateTexts(std::string_view a, std::string_view b);

// ---- Window placement (the geometry; the forms apply it) ---------------------

// A rectangle in screen pixels; Right and Bottom are exclusive.
struct TScreenRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct TFormPlacement {
  int Left = 0;
  int Top = 0;
  bool UseStoredSize = false;  // pos.w x pos.h is the client size to set
};
// Where a window stored in `pos` goes on the monitor with `work_area`: left
// and top from xmult/ymult on a multi-monitor desktop, else xprim/yprim; a
// width above the area's width - 100 becomes width - 50, a height above
// height - 100 becomes height - 100 (both written back to pos); a window
// passing the right or bottom edge is moved 50 pixels inside it, one at or
// beyond the left or top edge is put 50 pixels inside. The stored size is
// used only when the monitor's pixels per inch equal pos.dpi (otherwise
// the form keeps its designed size and stores that in pos.w/pos.h).
TFormPlacement PlaceFormPos(TFormPos& pos, bool multi_monitor, const TScreenRect& work_area,
                            int monitor_dpi);

// ---- Waiting ---------------------------------------------------------------------

// Waits n seconds in steps of 100 ms, handling pending messages after each
// step (a headless run just sleeps); n <= 0 returns at once.
void WaitSeconds(int n);

}  // namespace sv
