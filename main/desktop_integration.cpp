/*
 * Manages two desktop entries: the per-user folder context-menu entry in the applications folder,
 * and the autostart entry that runs at login. SystemDataDirs supplies the folders that
 * FolderMenuMachineWide searches for an entry for all users. The per-user functions build their
 * file names from known folders and write or remove the entries through the desktop-entry helpers.
 * UpdateAutostartLink compares the existing entry with the wanted one before it writes anything,
 * and AutostartNeedsAdmin with UserMayBeRoot decides the entry's elevation flag.
 */
#include "main/desktop_integration.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "foundation/desktop_entry.h"
#include "foundation/exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/shell_services.h"
#include "foundation/translate.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/system_services.h"

namespace sv {
namespace {

// The system data folders of $XDG_DATA_DIRS (default /usr/local/share and
// /usr/share); relative entries are ignored as the XDG rules say.
std::vector<std::string> SystemDataDirs() {
  std::string value;
  // A variable that is set but empty counts as unset, so the two default folders apply.
  if (!SystemServices::Current().GetEnv("XDG_DATA_DIRS", &value) || value.empty())
    value = "/usr/local/share:/usr/share";
  std::vector<std::string> dirs;
  std::istringstream parts(value);
  std::string dir;
  // Empty pieces, as from "::" or a trailing colon, are dropped together with relative ones.
  while (std::getline(parts, dir, ':'))
    if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
  return dirs;
}

}  // namespace

std::string FolderMenuFile() {
  const std::string apps = GetKnownFolder(TKnownFolder::kfApplications);
  return apps.empty() ? std::string() : apps + "/" + kFolderMenuEntry;
}

bool FolderMenuMachineWide() {
  for (const std::string& dir : SystemDataDirs())
    if (IsRegularFile(dir + "/applications/" + kFolderMenuEntry)) return true;
  return false;
}

bool FolderMenuPerUser() { return IsRegularFile(FolderMenuFile()); }

int SetFolderContextMenu(bool remove, const std::string& program) {
  const std::string file = FolderMenuFile();
  if (file.empty()) return 3;  // ERROR_PATH_NOT_FOUND
  int rc = 0;
  if (remove) {
    // Only an entry that Stat finds is removed, so removing a missing entry returns 0.
    FileStat st;
    if (FileSystem::Current().Stat(file, false, &st) == 0) rc = FileSystem::Current().RemoveFile(file);
  } else {
    TDesktopShortcut s;
    s.Name = _("Backup this folder using Savrin ..");
    s.Target = program;
    s.Arguments = "/hide";
    // The launcher puts the folder into the same argument: "/dir:<folder>".
    s.FieldCodes = "/dir:%f";
    s.MimeType = "inode/directory;";
    s.NoDisplay = true;
    rc = WriteDesktopShortcut(file, s);
  }
  // Runs after any result of 0, including a removal that found nothing. It passes the entry's
  // folder, without a trailing delimiter, to the desktop so that the menu cache is refreshed.
  if (rc == 0) Desktop::Current().NotifyApplicationsChanged(RemovePathDelimiter(ExtractFilePath(file)));
  return rc;
}

bool FolderMenuActive(const std::string& default_task) {
  return FolderMenuPerUser() && IsRegularFile(default_task);
}

std::string AutostartFile(const std::string& program_name) {
  const std::string dir = GetStartupFolder();
  return dir.empty() ? std::string() : dir + "/" + program_name + ".desktop";
}

bool AutostartNeedsAdmin(const std::vector<TAutoTask>& auto_tasks, bool may_be_root) {
  if (!may_be_root) return false;
  for (const TAutoTask& a : auto_tasks) {
    if (!a.IsActive() || a.TaskPath.empty() || !IsRegularFile(a.TaskPath)) continue;
    try {
      if (TUnicodeIniFile::CreateForRead(a.TaskPath).ReadBool("Global", "UseVss", false)) return true;
    } catch (const Exception&) {
      // An unreadable task asks for nothing.
    }
  }
  return false;
}

bool UserMayBeRoot() {
  if (SystemServices::Current().IsAdmin()) return true;
  // A size of 0 makes getgroups return the number of supplementary groups, which sizes the buffer
  // for the second call.
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (::getgroups(count, groups.data()) < 0) return false;
  // A group counts only when it exists on this system and its gid is among the caller's groups.
  for (const char* name : {"sudo", "wheel", "admin"})
    if (const group* g = ::getgrnam(name); g && std::find(groups.begin(), groups.end(), g->gr_gid) != groups.end())
      return true;
  return false;
}

int UpdateAutostartLink(const TAutostartState& state, const std::string& program_name) {
  if (state.Disabled) return 0;
  const std::string file = AutostartFile(program_name);
  if (file.empty()) return 0;  // no autostart folder: left alone
  // KeepRunning alone still wants an entry; it then passes "/auto /stay" instead of "/auto".
  const bool wanted = state.AutoActive || state.KeepRunning;
  if (!wanted) {
    FileStat st;
    if (FileSystem::Current().Stat(file, false, &st) != 0) return 0;
    return FileSystem::Current().RemoveFile(file);
  }
  const std::string arguments = state.AutoActive ? "/auto" : "/auto /stay";
  // A failed read (nonzero) or any difference in target, arguments or elevation leads to a
  // rewrite. Name, work folder and description are not compared.
  TDesktopShortcut old;
  if (ReadDesktopShortcut(file, &old) == 0 && old.Target == state.Program &&
      old.Arguments == arguments && old.RunAsAdmin == state.NeedsAdmin)
    return 0;
  TDesktopShortcut s;
  s.Name = program_name;
  s.Target = state.Program;
  s.Arguments = arguments;
  s.WorkDir = SystemServices::Current().HomeDir();
  s.Description = _("Savrin");
  s.RunAsAdmin = state.NeedsAdmin;
  return WriteDesktopShortcut(file, s);
}

}  // namespace sv
