// The preferences of the running program: runs the preferences dialog on the
// program-wide settings and applies what was confirmed (the settings file
// saved, moved with its shared configuration file when the settings folder
// changed, the folders in use brought up to date, the icon style written
// for the next start).
#pragma once

#include <functional>
#include <string>

#include "main/program_settings.h"
#include "main/windows/preferences_dialog.h"

class QWidget;

namespace sv {

// The dialog's context for settings read from `ps.IniName`: the default
// folders of this user, the registry for the settings folder, and the
// file manager's folder entry where its functions are given.
TPrefsContext MakePrefsContext(const TProgramSettings& ps);

// What the application of edited settings did.
struct TSettingsApplied {
  bool IniMoved = false;          // the settings file is in a new folder now
  bool IconStyleChanged = false;  // takes effect at the next start
};

// Applies a confirmed record: `new_ini` is the settings file the dialog
// chose ('' or the old one: unchanged). Saves the settings and the printer
// section; the folders in use follow the configured ones. Raises
// EWriteError when the settings file cannot be written.
TSettingsApplied ApplyEditedSettings(TProgramSettings& ps, const std::string& new_ini,
                                     int old_view_style);

// EditSettings (AIndex): the dialog on page `index`; on OK the settings are
// applied and saved; a changed icon style offers a restart, which
// `restart` performs (by default the program starts itself again once this
// process has ended, and quits). True on OK.
bool EditSettings(QWidget* parent, int index, TProgramSettings& ps, TPrefsContext ctx,
                  const std::function<void()>& restart = {});

}  // namespace sv
