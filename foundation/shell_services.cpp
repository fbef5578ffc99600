/*
 * Maps the suite's Windows-style shell calls onto a freedesktop system. Known folders and CSIDL
 * numbers resolve through the XDG environment, and shortcuts are read and written as desktop
 * entries. Copy and delete requests go through std::filesystem or the Trash. The list routines
 * split NUL-separated names, pass each one to CopyOneFile or DeleteOne, carry on after failures
 * and return the first error. CodeOf turns filesystem errors into Windows error codes.
 */
#include "foundation/shell_services.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>

#include "foundation/desktop_entry.h"
#include "foundation/exe_type.h"
#include "foundation/trash.h"
#include "platform/desktop.h"
#include "platform/system_services.h"
#include "platform/win_errors.h"

namespace fs = std::filesystem;

namespace sv {
namespace {

// Its one caller only tests the result for '', and falls back to a default folder then.
std::string EnvOrEmpty(const char* name) {
  std::string value;
  SystemServices::Current().GetEnv(name, &value);
  return value;
}

// Splits at NUL characters and drops empty items, so "a\0\0b\0" gives {"a", "b"} and a trailing
// NUL adds nothing.
std::vector<std::string> SplitNulList(const std::string& list) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) items.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// No error gives 0. Codes from the generic or system category are mapped with ErrnoToWinError, and
// any other category becomes ERROR_INVALID_FUNCTION.
int CodeOf(const std::error_code& ec) {
  return ec ? (ec.category() == std::generic_category() || ec.category() == std::system_category()
                   ? ErrnoToWinError(ec.value())
                   : ERROR_INVALID_FUNCTION)
            : 0;
}

// Copies one file, replacing the destination and keeping the modification
// time as a shell copy does; missing folders of the destination are made.
int CopyOneFile(const std::string& source, const std::string& dest) {
  std::error_code ec;
  // A missing source, or one that is not a regular file (such as a folder), reports
  // ERROR_FILE_NOT_FOUND; only a failed check reports its own code.
  if (!fs::is_regular_file(source, ec)) return ec ? CodeOf(ec) : ERROR_FILE_NOT_FOUND;
  fs::path target = dest;
  // An existing destination folder receives the file under the source's own name; any other
  // destination is the target file name itself.
  if (fs::is_directory(target, ec)) target /= fs::path(source).filename();
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) return CodeOf(ec);
  }
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  if (ec) return CodeOf(ec);
  // The copy already stands when setting the time fails, yet that failure is still returned.
  auto time = fs::last_write_time(source, ec);
  if (!ec) fs::last_write_time(target, time, ec);
  return CodeOf(ec);
}

int DeleteOne(const std::string& path, bool recycle, bool folder) {
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  struct stat st {};
  // lstat judges a symbolic link by itself, so a link to a folder counts as a file and only the
  // link is removed.
  if (lstat(path.c_str(), &st) != 0) return LastOsError();
  const bool is_dir = S_ISDIR(st.st_mode);
  if (!folder && is_dir) return ERROR_ACCESS_DENIED;  // files only
  if (folder && !is_dir) return ERROR_DIRECTORY;
  // The Trash takes files and folders alike, but only after the kind check above has passed.
  if (recycle) return MoveToTrash(path);
  std::error_code ec;
  if (is_dir)
    fs::remove_all(path, ec);
  else
    fs::remove(path, ec);
  return CodeOf(ec);
}

}  // namespace

// User folders come from user-dirs keys through XdgUserDir; the others are XDG base folders or
// fixed paths.
std::string GetKnownFolderFor(const TXdgEnvironment& env, TKnownFolder folder) {
  switch (folder) {
    case TKnownFolder::kfDocuments: return XdgUserDir(env, "DOCUMENTS");
    case TKnownFolder::kfPictures: return XdgUserDir(env, "PICTURES");
    case TKnownFolder::kfVideos: return XdgUserDir(env, "VIDEOS");
    case TKnownFolder::kfMusic: return XdgUserDir(env, "MUSIC");
    case TKnownFolder::kfDownloads: return XdgUserDir(env, "DOWNLOAD");
    case TKnownFolder::kfTemplates: return XdgUserDir(env, "TEMPLATES");
    case TKnownFolder::kfPublic: return XdgUserDir(env, "PUBLICSHARE");
    case TKnownFolder::kfDesktop: return XdgUserDir(env, "DESKTOP");
    case TKnownFolder::kfRoamingAppData: return env.ConfigHome();
    case TKnownFolder::kfLocalAppData: return env.DataHome();
    case TKnownFolder::kfStartup: {
      std::string config = env.ConfigHome();
      // An unknown base stays '' instead of becoming the root-level "/autostart"; the same holds
      // for "/applications" below.
      return config.empty() ? config : config + "/autostart";
    }
    case TKnownFolder::kfApplications: {
      std::string data = env.DataHome();
      return data.empty() ? data : data + "/applications";
    }
    case TKnownFolder::kfFavorites: return {};
    case TKnownFolder::kfProgramData: return "/var/lib";
    case TKnownFolder::kfProgramFiles: return "/opt";
    case TKnownFolder::kfProgramFilesCommon: return "/usr/share";
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

std::string GetKnownFolder(TKnownFolder folder) {
  return GetKnownFolderFor(TXdgEnvironment::FromSystem(), folder);
}

// Both 38 and 42 give the program files folder, and both 43 and 44 give the common one; numbers
// not listed give ''.
std::string GetSpecialFolder(int csidl) {
  switch (csidl) {
    case 0: return GetKnownFolder(TKnownFolder::kfDesktop);
    case 5: return GetKnownFolder(TKnownFolder::kfDocuments);
    case 6: return GetKnownFolder(TKnownFolder::kfFavorites);
    case 7: return GetKnownFolder(TKnownFolder::kfStartup);
    case 13: return GetKnownFolder(TKnownFolder::kfMusic);
    case 14: return GetKnownFolder(TKnownFolder::kfVideos);
    case 26: return GetKnownFolder(TKnownFolder::kfRoamingAppData);
    case 28: return GetKnownFolder(TKnownFolder::kfLocalAppData);
    case 35: return GetKnownFolder(TKnownFolder::kfProgramData);
    case 38:
    case 42: return GetKnownFolder(TKnownFolder::kfProgramFiles);
    case 39: return GetKnownFolder(TKnownFolder::kfPictures);
    case 43:
    case 44: return GetKnownFolder(TKnownFolder::kfProgramFilesCommon);
    default: return {};
  }
}

std::string GetDocumentsFolder() { return GetKnownFolder(TKnownFolder::kfDocuments); }
std::string GetAppDataFolder() { return GetKnownFolder(TKnownFolder::kfRoamingAppData); }
std::string GetPicturesFolder() { return GetKnownFolder(TKnownFolder::kfPictures); }
std::string GetVideosFolder() { return GetKnownFolder(TKnownFolder::kfVideos); }
std::string GetMusicFolder() { return GetKnownFolder(TKnownFolder::kfMusic); }
std::string GetDesktopFolder() { return GetKnownFolder(TKnownFolder::kfDesktop); }
std::string GetStartupFolder() { return GetKnownFolder(TKnownFolder::kfStartup); }
std::string GetFavoritesFolder() { return GetKnownFolder(TKnownFolder::kfFavorites); }
std::string GetProgramDataFolder() { return GetKnownFolder(TKnownFolder::kfProgramData); }

std::string GetProgramFilesFolder(int kind) {
  static const char* const kVariables[] = {nullptr, nullptr, "ProgramFiles(x86)",
                                           "CommonProgramFiles(x86)", "ProgramW6432",
                                           "CommonProgramW6432"};
  // Out-of-range kinds are treated as 0. Kinds 0 and 1 have no variable and go straight to the
  // fallback; for example, kind 3 with its variable unset gives /usr/share.
  if (kind < 0 || kind > 5) kind = 0;
  if (kVariables[kind]) {
    std::string value = EnvOrEmpty(kVariables[kind]);
    if (!value.empty()) return value;
  }
  const bool common = kind == 1 || kind == 3 || kind == 5;
  return GetKnownFolder(common ? TKnownFolder::kfProgramFilesCommon : TKnownFolder::kfProgramFiles);
}

void NotifyShellChange() {
  Desktop::Current().NotifyApplicationsChanged(GetKnownFolder(TKnownFolder::kfApplications));
}

std::string ShortcutFileName(const std::string& link_file) {
  const std::string lnk = ".lnk";
  // The name must be longer than ".lnk", so ".lnk" alone stays. The ending is compared in lower
  // case, so "Tool.LNK" becomes "Tool.desktop".
  if (link_file.size() > lnk.size()) {
    std::string tail = link_file.substr(link_file.size() - lnk.size());
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == lnk) return link_file.substr(0, link_file.size() - lnk.size()) + ".desktop";
  }
  return link_file;
}

int CreateShortcutEx(const std::string& link_file, const std::string& target,
                     const std::string& icon_file, bool run_as_admin, int /*icon_index*/,
                     const std::string& description, const std::string& work_dir,
                     const std::string& arguments) {
  TDesktopShortcut s;
  s.Target = target;
  s.Arguments = arguments;
  // An icon equal to the target stays unset; CreateShortcut always passes the target as the icon.
  if (icon_file != target) s.IconFile = icon_file;
  s.RunAsAdmin = run_as_admin;
  s.Description = description;
  s.WorkDir = work_dir;
  return WriteDesktopShortcut(ShortcutFileName(link_file), s);
}

int CreateShortcut(const std::string& link_file, const std::string& target,
                   const std::string& arguments, bool run_as_admin,
                   const std::string& description, const std::string& work_dir) {
  return CreateShortcutEx(link_file, target, target, run_as_admin, 0, description, work_dir,
                          arguments);
}

int ReadShortcutEx(const std::string& link_file, std::string& target, std::string& arguments,
                   bool& run_as_admin, std::string& description, std::string& work_dir) {
  // Outputs are cleared first, so a failed read leaves them empty and the flag false.
  target.clear();
  arguments.clear();
  description.clear();
  work_dir.clear();
  run_as_admin = false;
  TDesktopShortcut s;
  int rc = ReadDesktopShortcut(ShortcutFileName(link_file), &s);
  if (rc != 0) return rc;
  target = s.Target;
  arguments = s.Arguments;
  run_as_admin = s.RunAsAdmin;
  description = s.Description;
  work_dir = s.WorkDir;
  return 0;
}

bool ReadShortcut(const std::string& link_file, std::string& target, std::string& arguments,
                  std::string& description, std::string& work_dir) {
  bool run_as_admin = false;
  return ReadShortcutEx(link_file, target, arguments, run_as_admin, description, work_dir) == 0;
}

int ShellItemCopy(TWindowHandle, const std::string& source, const std::string& dest, bool) {
  return CopyOneFile(source, dest);
}

int ShellItemDeleteFile(TWindowHandle, const std::string& file, bool recycle, bool) {
  return DeleteOne(file, recycle, false);
}

int ShellItemDeleteDir(TWindowHandle, const std::string& dir, bool recycle, bool) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return DeleteOne(d, recycle, true);
}

int ShellFileCopy(TWindowHandle, const std::string& from, const std::string& to, bool,
                  const std::string&) {
  const auto sources = SplitNulList(from);
  const auto dests = SplitNulList(to);
  // Empty lists, or a destination count that is neither one nor the source count, are rejected
  // before anything is copied.
  if (sources.empty() || dests.empty()) return ERROR_INVALID_PARAMETER;
  if (dests.size() != 1 && dests.size() != sources.size()) return ERROR_INVALID_PARAMETER;
  // When several sources go to one destination, the folder is made first, so CopyOneFile sees a
  // directory and puts each file inside it. With a single source, the destination may be a file
  // name.
  if (dests.size() == 1 && sources.size() > 1) {
    std::error_code ec;
    fs::create_directories(dests[0], ec);
    if (ec) return CodeOf(ec);
  }
  int first = 0;
  // Copying goes on after a failure; only the first error code is returned and later ones are
  // lost.
  for (size_t i = 0; i < sources.size(); ++i) {
    int rc = CopyOneFile(sources[i], dests.size() == 1 ? dests[0] : dests[i]);
    if (rc != 0 && first == 0) first = rc;
  }
  return first;
}

int ShellFileDelete(TWindowHandle, const std::string& from, const std::string&, bool,
                    bool recycle) {
  int first = 0;
  // Entries naming folders fail with ERROR_ACCESS_DENIED here, but they do not stop the remaining
  // deletions.
  for (const auto& file : SplitNulList(from)) {
    int rc = DeleteOne(file, recycle, false);
    if (rc != 0 && first == 0) first = rc;
  }
  return first;
}

int ShellDirDelete(TWindowHandle owner, const std::string& from, const std::string&, bool silent,
                   bool recycle) {
  int first = 0;
  for (const auto& dir : SplitNulList(from)) {
    // Goes through ShellItemDeleteDir so that trailing slashes are removed from each name first.
    int rc = ShellItemDeleteDir(owner, dir, recycle, silent);
    if (rc != 0 && first == 0) first = rc;
  }
  return first;
}

int GetExeType(const std::string& file_name) { return GetExeTypeOf(file_name); }

bool IsConsoleApp(const std::string& file_name) { return GetExeType(file_name) == etConsole; }

bool GetLibraryFolders(const std::string&, std::vector<std::string>&) { return false; }

}  // namespace sv
