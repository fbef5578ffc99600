/*
 * Pure rules behind the folder picker, kept apart from any widget: where a call opens, which local
 * folder each quick-button root maps to, how a network text reaches its local mount, the
 * free-space hint, the INI settings and the folder commands. LocalFolderPath is the shared step
 * that lets FolderExists and VolumeHint treat network texts like local folders. The other
 * functions stand alone and keep no state between calls.
 */
#include "ui/shell_dir_rules.h"

#include <memory>

#include "foundation/file_utils.h"
#include "foundation/languages.h"
#include "foundation/long_path_files.h"
#include "foundation/mem_ini_file.h"
#include "foundation/network_shares.h"
#include "foundation/number_format.h"
#include "foundation/path_utils.h"
#include "foundation/shell_services.h"
#include "foundation/trash.h"
#include "foundation/volumes.h"
#include "foundation/xdg_dirs.h"
#include "ui/history_list.h"

namespace sv {

TStartFolder ResolveStartFolder(std::string_view folder, std::string_view default_dir,
                                const std::function<bool(const std::string&)>& is_dir,
                                const std::string& documents, const std::string& current_dir) {
  // An empty folder falls back to default_dir; if that is empty too, the desktop opens with
  // nothing selected.
  std::string dir(folder.empty() ? default_dir : folder);
  if (dir.empty()) return {TDirRoot::drDesktop, {}};
  // is_dir sees the text unmapped; a network text that passes it opens under the network root, any
  // other under the computer.
  if (is_dir(dir)) return {IsUncPath(dir) ? TDirRoot::drNetwork : TDirRoot::drComputer, dir};
  // A folder that fails the check is not selected; documents is used instead, or current_dir when
  // documents is empty.
  return {TDirRoot::drComputer, documents.empty() ? current_dir : documents};
}

std::string DirRootFolder(TDirRoot root) {
  switch (root) {
    case TDirRoot::drDesktop: return GetDesktopFolder();
    case TDirRoot::drDocuments: return GetDocumentsFolder();
    case TDirRoot::drComputer: return "/";
    case TDirRoot::drNetwork: {
      const TXdgEnvironment env = TXdgEnvironment::FromSystem();
      // The network root is the gvfs folder under the XDG runtime directory; with no runtime
      // directory, or no such folder, it falls back to "/".
      const std::string gvfs = env.XdgRuntimeDir.empty() ? std::string() : env.XdgRuntimeDir + "/gvfs";
      return !gvfs.empty() && XlDirectoryExists(gvfs) ? gvfs : "/";
    }
  }
  // Reached only for a value outside the enumerators, as every case above returns.
  return "/";
}

std::string LocalFolderPath(std::string_view folder) {
  return IsUncPath(folder) ? UncToLocalPath(folder) : std::string(folder);
}

bool FolderExists(std::string_view folder) {
  const std::string local = LocalFolderPath(folder);
  // An empty mapping, such as a network text with no mount, yields false without asking the file
  // system.
  return !local.empty() && XlDirectoryExists(local);
}

std::string VolumeHintText(uint64_t free_bytes, uint64_t total_bytes) {
  const auto size = [](uint64_t n) {
    return SizeToUnitStr(true, true, U'.', static_cast<int64_t>(n));
  };
  return size(free_bytes) + dgettext("dialogs-svg", " free of ") + size(total_bytes);
}

std::string VolumeHint(std::string_view folder) {
  const std::string local = LocalFolderPath(folder);
  if (local.empty()) return {};
  uint64_t free_bytes = 0, total_bytes = 0;
  uint32_t name_max = 0;
  // The path gets a trailing delimiter before the query; a nonzero status means the space could
  // not be read, and the hint is then empty.
  if (QueryVolumeSpace(AddPathDelimiter(local), free_bytes, total_bytes, name_max) != 0) return {};
  return VolumeHintText(free_bytes, total_bytes);
}

bool LoadShellDirSettings(const std::string& ini_name, const std::string& section,
                          TShellDirSettings& settings) {
  if (ini_name.empty() || section.empty() || !XlFileExists(ini_name)) return false;
  try {
    TMemIniFile ini(ini_name);
    // History is cleared first so entries read from the file never mix with those already held.
    settings.History.clear();
    ReadHistoryList(ini, section, "History", settings.History, kShellDirHistoryMax);
    // Top falls back to 0 when its key is missing, while Left and the widths keep the caller's
    // values; a missing Fileview gives false.
    settings.Top = ini.ReadInteger(section, "Top", 0);
    settings.Left = ini.ReadInteger(section, "Left", settings.Left);
    settings.DirWidth = ini.ReadInteger(section, "DirWidth", settings.DirWidth);
    settings.FileWidth = ini.ReadInteger(section, "FileWidth", settings.FileWidth);
    settings.Fileview = ini.ReadBool(section, "Fileview", false);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SaveShellDirSettings(const std::string& ini_name, const std::string& section,
                          const TShellDirSettings& settings) {
  // Unlike loading, the file need not exist yet.
  if (ini_name.empty() || section.empty()) return false;
  try {
    auto ini = std::make_unique<TMemIniFile>(ini_name);
    WriteHistoryList(*ini, section, "History", true, settings.History, kShellDirHistoryMax);
    ini->WriteInteger(section, "Top", settings.Top);
    ini->WriteInteger(section, "Left", settings.Left);
    ini->WriteInteger(section, "DirWidth", settings.DirWidth);
    ini->WriteInteger(section, "FileWidth", settings.FileWidth);
    ini->WriteBool(section, "Fileview", settings.Fileview);
    // The collected keys are written out here, after every one is set.
    ini->UpdateFile();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string CreateSubFolder(const std::string& parent, std::string_view name) {
  if (name.empty()) return {};
  const std::string path = AddPathDelimiter(parent) + std::string(name);
  // For example, parent "/tmp" and name "a" give "/tmp/a"; when ForceDirectories fails the result
  // is empty.
  return ForceDirectories(path) ? path : std::string();
}

TDeleteFolderResult DeleteFolderDefinitely(const std::string& folder) {
  TDeleteFolderResult result;
  // A zero status from DeleteDirectoryCounted means success; it fills the result's folder and file
  // counts directly.
  result.Ok = DeleteDirectoryCounted(folder, true, result.Folders, result.Files) == 0;
  return result;
}

TDeleteFolderResult DeleteFolderToTrash(const std::string& folder, const std::string& home_trash) {
  TDeleteFolderResult result;
  // Trailing delimiters are stripped before the move; the counts stay 0 here, as only a definite
  // delete fills them.
  result.Ok = MoveToTrash(RemovePathDelimiters(folder), home_trash) == 0;
  return result;
}

}  // namespace sv
