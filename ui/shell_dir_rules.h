// The rules of the folder picker (TShellDirDialog) without its window:
// where a call starts (the fallbacks for an empty, missing or network
// folder), the free-space hint of a volume, the roots of the quick buttons,
// the history of chosen folders and the folder commands (create, delete
// definitely, delete to the Trash). Qt-free.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

class TMemIniFile;

// The roots of the tree: the quick buttons "Desktop", "Documents",
// "Computer" (the file system from "/", holding every mounted volume) and
// "Network" (the folder where the desktop mounts network shares).
enum class TDirRoot { drDesktop, drDocuments, drComputer, drNetwork };

inline constexpr int kShellDirHistoryMax = 15;

struct TStartFolder {
  TDirRoot Root = TDirRoot::drDesktop;
  std::string Folder;  // "" selects nothing
};
// Where a call opens: an empty folder means the default folder; still
// empty, the desktop with nothing selected. A network text ("\\srv\x" or
// "//srv/x") opens under the network root when it exists, any other
// existing folder under the computer; a folder that does not exist opens
// the documents folder (the current folder when that is empty) under the
// computer. `is_dir` tells whether a folder text exists.
TStartFolder ResolveStartFolder(std::string_view folder, std::string_view default_dir,
                                const std::function<bool(const std::string&)>& is_dir,
                                const std::string& documents, const std::string& current_dir);

// The local folder of a root.
std::string DirRootFolder(TDirRoot root);
// The local path of a folder text: a network text is mapped to the share's
// mount ("" when it is not mounted); others stay.
std::string LocalFolderPath(std::string_view folder);
// Whether a folder text names an existing folder (network texts through
// their mount).
bool FolderExists(std::string_view folder);

// "12.5 GB free of 500 GB" for the volume that holds `folder`; "" when its
// space cannot be read.
std::string VolumeHint(std::string_view folder);
std::string VolumeHintText(uint64_t free_bytes, uint64_t total_bytes);

// The settings the picker keeps in its INI section.
struct TShellDirSettings {
  std::vector<std::string> History;  // most recent first, at most 15
  int Top = 0;                       // 0: centred on the owner
  int Left = -1, DirWidth = -1, FileWidth = -1;  // -1: keep the form's own
  bool Fileview = false;
};
// Nothing is read for an empty file name or section, or a missing file.
bool LoadShellDirSettings(const std::string& ini_name, const std::string& section,
                          TShellDirSettings& settings);
// The section is erased and written anew (keys "History0".. for the current
// history); nothing for an empty file name or section. Errors are ignored
// (false).
bool SaveShellDirSettings(const std::string& ini_name, const std::string& section,
                          const TShellDirSettings& settings);

// Creates `parent`/`name` with all missing parents; the new path, "" on
// failure (or for an empty name).
std::string CreateSubFolder(const std::string& parent, std::string_view name);

// The outcome of deleting a folder.
struct TDeleteFolderResult {
  bool Ok = false;
  int Folders = 0, Files = 0;  // counted by a definite delete
};
// Deletes the folder and everything below it, counting what went.
TDeleteFolderResult DeleteFolderDefinitely(const std::string& folder);
// Moves the folder to the Trash (`home_trash` "" = the user's own).
TDeleteFolderResult DeleteFolderToTrash(const std::string& folder,
                                        const std::string& home_trash = {});

}  // namespace sv
