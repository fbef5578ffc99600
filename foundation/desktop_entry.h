// Shortcuts as freedesktop desktop entries (".desktop" files): what a
// Windows shell link holds (target, arguments, working folder, icon,
// description, "run as administrator") written to and read from the keys
// Exec, Path, Icon, Comment and Name of the group "[Desktop Entry]". Run as
// administrator is a launch through pkexec.
#pragma once

#include <string>

namespace sv {

// Windows code of a file that is no desktop entry (ERROR_INVALID_DATA).
inline constexpr int kErrorNotDesktopEntry = 13;

struct TDesktopShortcut {
  std::string Name;         // shown name; the file's base name when empty
  std::string Target;       // the program
  std::string Arguments;    // command-line text after the program, as given
                            // ('%' is kept literal: it is doubled in the file)
  std::string WorkDir;      // "" = none
  std::string IconFile;     // "" = none
  std::string Description;  // Comment
  bool RunAsAdmin = false;  // started through pkexec
  std::string MimeType;     // "inode/directory;" for a folder menu entry
  bool NoDisplay = false;   // kept out of the application menus
  std::string FieldCodes;   // launcher field codes after the arguments, as
                            // written ("%F", "%U"): the desktop fills them in
};

// Writes `shortcut` to `file` as a whole (temporary file, then renamed), with
// mode 0755 so that desktops trust it. Missing folders of `file` are made
// (~/.config/autostart does not exist on a fresh system). Returns 0 or a
// Windows error code; ERROR_INVALID_PARAMETER when Target is empty.
int WriteDesktopShortcut(const std::string& file, const TDesktopShortcut& shortcut);

// Reads a desktop entry. Returns 0, ERROR_FILE_NOT_FOUND when the file is
// missing, kErrorNotDesktopEntry when it has no "[Desktop Entry]" group with
// an Exec key, or another Windows error code. `shortcut` is cleared first.
int ReadDesktopShortcut(const std::string& file, TDesktopShortcut* shortcut);

// `arg` in double quotes, with '"', '`', '$' and '\' escaped by a backslash:
// one argument of an Exec value, whatever characters it holds.
std::string QuoteExecArg(const std::string& arg);

// The Exec value (before the string escapes of the file format) that starts
// `target` with `arguments` and then `field_codes`, through pkexec when
// `run_as_admin`. '%' of target and arguments is doubled, the target quoted
// when it holds a reserved character.
std::string BuildExecValue(const std::string& target, const std::string& arguments,
                           bool run_as_admin, const std::string& field_codes = {});
// The reverse of BuildExecValue: the standalone field codes at the end go to
// `field_codes`. False when the value has no program or an open quote.
bool ParseExecValue(const std::string& exec, std::string* target, std::string* arguments,
                    bool* run_as_admin, std::string* field_codes);

// The escapes of the desktop-entry "string" type: "\\", "\n", "\t", "\r" and a
// leading "\s".
std::string EscapeDesktopString(const std::string& value);
std::string UnescapeDesktopString(const std::string& value);

}  // namespace sv
