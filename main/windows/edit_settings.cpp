/*
 * Applies the preferences dialog to the running program. MakePrefsContext gives the dialog the
 * default folders and callbacks that store the settings folder in the registry and the suite's
 * globals. EditSettings runs the dialog on a copy of the settings, and on OK ApplyEditedSettings
 * moves the settings and cfg files when the settings file changed, creates the folders in use,
 * saves, writes the icon style to the cfg file and copies the result into TSuiteGlobals. A changed
 * icon style can end in a restart through RestartProgram or the caller's function.
 */
#include "main/windows/edit_settings.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <unistd.h>

#include "foundation/bu_consts.h"
#include "foundation/exceptions.h"
#include "foundation/ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/program_identity.h"
#include "foundation/registry.h"
#include "foundation/settings_location.h"
#include "foundation/translate.h"
#include "main/desktop_integration.h"
#include "main/preferences_rules.h"
#include "ui/printer_settings.h"
#include "ui/show_msg_dialog.h"

namespace sv {
namespace fs = std::filesystem;

namespace {

// The settings folder chosen in the preferences: HKCU "Software\Savrin6"
// "IniPath", read at the next start; "Default" deletes the key. Returns the
// settings file of that folder.
std::string StoreIniPath(const std::string& path, const std::string& app_data_dir,
                         const std::string& program_name) {
  std::string dir = app_data_dir;
  if (!path.empty()) {
    // A chosen folder is written to the registry and used for the file name; an empty path deletes
    // the key and falls back to app_data_dir.
    RegWriteString(TRootKey::HKEY_CURRENT_USER, kSettingsRegKey, kIniPathValue, path);
    dir = path;
  } else {
    RegDeleteKey(TRootKey::HKEY_CURRENT_USER, kSettingsRegKey);
  }
  // For example, the path "/home/u/cfg" with the program "prog" gives "/home/u/cfg/prog.ini".
  return AddPathDelimiter(dir) + program_name + ".ini";
}

std::string CfgOf(const std::string& ini) { return ReplaceExt(ini, "cfg"); }

void MakeDirs(const std::string& dir) {
  std::error_code ec;
  // Errors are ignored through the error_code, and an empty name creates nothing.
  if (!dir.empty()) fs::create_directories(dir, ec);
}

// Waits until this process is gone, then starts the program again (with
// the settings file when it was named on the command line).
void RestartProgram(const TProgramSettings& ps) {
  QStringList args;
  // The shell polls with kill -0 every 0.2 s while this process's pid exists. shift then drops the
  // pid, and exec starts the program path with any /ini: argument; the word after the script
  // becomes $0.
  args << "-c" << "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; shift; exec \"$@\""
       << "savrin-restart" << QString::number(getpid())
       << QString::fromStdString(AppPath() + AppName());
  if (ps.Settings.Directories.IniLoc == ilCommand)
    args << QString::fromStdString("/ini:" + ps.IniName);
  QProcess::startDetached("/bin/sh", args);
  // Quitting ends this process, which lets the waiting shell go on to start the new one.
  QApplication::quit();
}

}  // namespace

TPrefsContext MakePrefsContext(const TProgramSettings& ps) {
  TPrefsContext ctx;
  std::string app_data, documents, program_files;
  GetDefaultDirs(app_data, documents, program_files);
  ctx.DefaultTaskDir = AddPathDelimiter(documents + "SvMain");
  ctx.SettingsDir = AddPathDelimiter(ExtractFilePath(ps.IniName));
  ctx.DefaultIniDir = AddPathDelimiter(app_data);
  ctx.DefaultTempDir = GetWorkTempDir();
  const std::string program = RemoveExt(ExtractFileName(ps.IniName));
  // app_data and program are captured by value, so the callback stays usable after this function
  // has returned.
  ctx.SetIniPath = [app_data, program](const std::string& path) {
    // The new file name is taken up by ApplyEditedSettings through
    // SettingsFileName of the suite's globals.
    TSuiteGlobals::Current().SettingsFileName = StoreIniPath(path, app_data, program);
  };
  // The file manager's "back up this folder" entry.
  ctx.FolderMenuPerUser = [] { return FolderMenuPerUser(); };
  ctx.FolderMenuMachineWide = [] { return FolderMenuMachineWide(); };
  ctx.SetFolderContextMenu = [](bool remove) {
    return SetFolderContextMenu(remove, AppPath() + AppName());
  };
  return ctx;
}

TSettingsApplied ApplyEditedSettings(TProgramSettings& ps, const std::string& new_ini,
                                     int old_view_style) {
  TSettingsApplied done;
  const std::string old_ini = ps.IniName;
  TSettingsContext sctx;
  sctx.CfgFileName = CfgOf(old_ini);
  // The cfg file name starts beside the old settings file; only when the dialog chose another file
  // are both moved, and the cfg name becomes the one MoveSettingsFiles returns.
  if (!new_ini.empty() && new_ini != old_ini) {
    sctx.CfgFileName = MoveSettingsFiles(old_ini, new_ini, CfgOf(old_ini));
    ps.IniName = new_ini;
    done.IniMoved = true;
  }
  ps.UseDarkMode = ps.Settings.ViewSettings.DarkMode;
  // The folders in use.
  const TSvDirectories& d = ps.Settings.Directories;
  // A temporary folder is taken only when it is both enabled and named; otherwise ps.TempDir stays
  // as it was.
  if (d.UseTempDir && !d.TempDir.empty()) {
    MakeDirs(d.TempDir);
    ps.TempDir = AddPathDelimiter(d.TempDir);
  }
  if (d.UseTaskDir) {
    std::string dir = d.TaskDir.empty() ? MakePrefsContext(ps).DefaultTaskDir : d.TaskDir;
    MakeDirs(dir);
    ps.TaskDir = AddPathDelimiter(dir);
  }
  if (d.UseLogDir) {
    const std::string log_dir = d.LogDir.empty() ? std::string() : AddPathDelimiter(d.LogDir);
    if (!log_dir.empty()) MakeDirs(log_dir);
    ps.LogDir = log_dir;
    const std::string log_name = ExtractFileName(ReplaceExt(ps.IniName, "log"));
    // Without a log folder the default log lies beside the settings file: "/a/prog.ini" gives
    // "/a/prog.log".
    ps.DefaultLogName = (log_dir.empty() ? ExtractFilePath(ps.IniName) : log_dir) + log_name;
  }
  ps.Save(sctx);
  SavePrinterSettings(ps.IniName, "Printer", ps.Settings.PrinterSettings);

  const int style = ps.Settings.ViewSettings.ViewStyle;
  // The low four bits of the view style hold the icon style. It is written only when those bits
  // changed and bit 0x10 is clear: old 0x02 and new 0x03 writes IconStyle 3, while new 0x13 writes
  // nothing.
  if ((style & 0x0F) != (old_view_style & 0x0F) && !(style & 0x10)) {
    TUnicodeIniFile cfg = TUnicodeIniFile::CreateForWrite(sctx.CfgFileName, false);
    cfg.DeleteKey("Config", "ImageStyle");
    cfg.WriteInteger("Config", "IconStyle", style & 0x0F);
    cfg.Close();
    done.IconStyleChanged = true;
  }
  // What runs started from now on read.
  TSuiteGlobals& g = TSuiteGlobals::Current();
  // The globals are set only after every write above succeeded, since an exception leaves this
  // function first. The directories are taken from ps, so they hold the resolved folders with
  // their delimiters.
  g.ProgramSettings = ps.Settings;
  g.ProgramSettings.Directories.TaskDir = ps.TaskDir;
  g.ProgramSettings.Directories.LogDir = ps.LogDir;
  g.ProgramSettings.Directories.TempDir = ps.TempDir;
  g.SettingsFileName = ps.IniName;
  g.SettingsDir = AddPathDelimiter(ExtractFilePath(ps.IniName));
  g.CurrentTaskDir = ps.TaskDir;
  g.DefaultLogName = ps.DefaultLogName;
  return done;
}

bool EditSettings(QWidget* parent, int index, TProgramSettings& ps, TPrefsContext ctx,
                  const std::function<void()>& restart) {
  const int old_style = ps.Settings.ViewSettings.ViewStyle;
  TSuiteGlobals& g = TSuiteGlobals::Current();
  // Set before the dialog so SetIniPath only changes it when a folder is chosen; otherwise the old
  // name comes back and ApplyEditedSettings moves nothing.
  g.SettingsFileName = ps.IniName;
  TSvSettings edited = ps.Settings;
  if (!EditPreferences(index, edited, ctx, parent)) return false;
  ps.Settings = edited;
  TSettingsApplied done;
  try {
    done = ApplyEditedSettings(ps, g.SettingsFileName, old_style);
  } catch (const EWriteError& e) {
    ErrorDialog(e.what());
    // True even on a failed write: the dialog was confirmed and ps.Settings already holds the
    // edited record.
    return true;
  }
  if (done.IconStyleChanged &&
      ConfirmDialog(_("The program must be restarted for the change to the view style to take "
                      "effect!\r\n\r\nRestart immediately?"))) {
    // The caller's function takes precedence over the built-in restart, which ends this process.
    if (restart)
      restart();
    else
      RestartProgram(ps);
  }
  return true;
}

}  // namespace sv
