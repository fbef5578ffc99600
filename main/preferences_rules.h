// The rules of the preferences dialog that need no window: how the log mode
// word, the down mode, the compression preference, the security-copy names,
// the drive identifier and the custom colours map to the dialog's controls
// and back, and the settings-folder entry of the registry stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/bu_consts.h"

namespace sv {

// Log mode bits that only the program's log mode knows.
inline constexpr int lmDeletePrevious = 0x100;
inline constexpr int lmTaskLog = 0x200;

// The log page's controls.
struct TLogPageState {
  int Level = lmShort;          // 0 off .. 3 verbose
  bool Extra = false;           // warnings (short) or skipped files (long)
  bool Print = false;           // print automatically after the backup
  bool TaskSpecific = false;    // task-specific log file (else the default one)
  bool DeletePrevious = false;  // only with a task-specific log
  bool Verify = false, Restore = false, Cleanup = false;
  bool operator==(const TLogPageState&) const = default;
};
TLogPageState DecodeLogMode(int log_mode);
// The word as stored: the level, the three run kinds, the task-specific log
// (and deleting previous entries) and printing only with a level other
// than off, the extra bit only while its box is shown (short and long).
int EncodeLogMode(const TLogPageState& state);
// What the extra box of a level says: hidden (off, verbose), "Show warnings
// and detailed error messages" (short), "Show skipped files in log" (long).
enum class TLogExtraBox { Hidden, Warnings, Skipped };
TLogExtraBox LogExtraBox(int level);

// Down mode radio of the shutdown page: 0 power off, 1 restart, 2 hybrid
// sleep (only when offered; else power off).
int DownModeChoice(TDownMode mode, bool hybrid_offered);
TDownMode DownModeFromChoice(int choice);

// Compression preference radio: 0 none, 1 zip, 2 gz (any other stored value
// shows zip).
int CompPrefChoice(int comp_mode);
int CompPrefFromChoice(int choice);

// The stored security-copy text: `value`, or `def` when empty.
std::string SecCopyText(const std::string& value, const char* def);
// The drive identifier: "?" appended when it holds none.
std::string DriveIdText(const std::string& value);
// The list of file types not to compress: one per entry, no leading dot,
// no empty ones, comma-joined.
std::string NoCompressText(const std::vector<std::string>& types);
std::vector<std::string> NoCompressTypes(const std::string& comma_text);

// The colour dialog's custom colours ("ColorA=a0ffff", ...): adds a colour
// (0x00BBGGRR, six lower-case hex digits): an equal entry is kept, an
// empty "FFFFFFFF" entry is reused, a new entry added while there are fewer
// than 16, otherwise entry `overwrite` (0 or 1) takes it.
void AddCustomColor(std::vector<std::string>& entries, uint32_t color, int overwrite);
std::vector<std::string> CustomColorEntries(const std::string& comma_text);
std::string CustomColorsText(const std::vector<std::string>& entries);
// The colour of entry "ColorX=hhhhhh"; false when it holds none.
bool CustomColorValue(const std::string& entry, uint32_t& color);

// One folder row of the directories page.
struct TDirRowState {
  bool FromCommandLine = false;  // read-only with a note; nothing changes it
  bool Selected = false;         // "Selected" (else "Default")
  std::string Text;              // the edit: the chosen or the default folder
};
// A row as it opens: an empty stored folder, the default folder itself, or
// one that does not exist for the settings row (`must_exist`), selects
// "Default" with the default folder shown.
TDirRowState OpenDirRow(const std::string& stored, const std::string& default_dir,
                        bool from_command_line, bool must_exist);
// What a changeable row stores: the edit's text for "Selected", else "".
std::string StoredDirOf(const TDirRowState& row);

// After the settings folder changed: the old shared configuration file and
// settings file are copied to the new folder (errors ignored). Returns the
// new shared configuration file (the new settings file with "cfg").
std::string MoveSettingsFiles(const std::string& old_ini, const std::string& new_ini,
                              const std::string& old_cfg);

}  // namespace sv
