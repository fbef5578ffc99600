#include "foundation/settings_location.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "foundation/destinations.h"
#include "foundation/exceptions.h"
#include "foundation/file_copy.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/private_temp.h"
#include "foundation/program_identity.h"
#include "foundation/registry.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/volumes.h"
#include "platform/desktop.h"
#include "platform/win_errors.h"

namespace fs = std::filesystem;

namespace sv {

namespace {

constexpr off_t kLockedBytes = 10;

std::string WithSlash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return false;
  std::error_code ec;
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec);
}

// "ini" as the extension of a file name, unless it has it already.
std::string WithIniExt(const std::string& name) {
  return SameText(GetExt(name), "ini") ? name : ReplaceExt(name, "ini");
}

// Sets or tests an OFD byte-range lock on the first bytes; type F_WRLCK,
// F_RDLCK or F_UNLCK. Returns 0 or errno.
int LockRange(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = kLockedBytes;
  int rc;
  do {
    rc = fcntl(fd, F_OFD_SETLK, &fl);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SameFile(int fd, const std::string& name) {
  struct stat a, b;
  return fstat(fd, &a) == 0 && stat(name.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// The lock file this process holds: one at a time, for the whole process.
struct LockState {
  std::mutex mu;
  std::string name;  // the last lock file name asked for
  int fd = -1;       // open and locked while held
  pid_t owner = 0;   // the process that created it
};

LockState& TheLock() {
  static LockState state;
  return state;
}

// A child made by fork() inherits the holder's descriptor but did not create
// the file: it forgets its copy (the parent's lock stays) and holds nothing.
void ForgetInheritedLock(LockState& s) {
  if (s.fd >= 0 && s.owner != getpid()) {
    close(s.fd);
    s.fd = -1;
  }
}

std::string PercentEncodePath(const std::string& path) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

void GetDefaultDirs(std::string& app_data_dir, std::string& documents_dir,
                    std::string& program_files_dir) {
  app_data_dir = WithSlash(GetAppDataSubDir(kSettingsSubDir, false));
  documents_dir = WithSlash(GetUserDocumentsDir());
  program_files_dir = WithSlash(GetProgramFilesDir());
}

std::string GetRegistryIniPath(const std::string& def) {
  std::string value;
  if (!RegReadString(TRootKey::HKEY_CURRENT_USER, kSettingsRegKey, kIniPathValue, value) ||
      value.empty())
    return def;
  return value;
}

int MigrateSettingsFile(const std::string& app_data_root, const std::string& file_name) {
  std::error_code ec;
  if (fs::exists(file_name, ec)) return 0;
  std::string old = WithSlash(app_data_root) + kOldSettingsSubDir + ExtractFileName(file_name);
  if (!fs::is_regular_file(old, ec)) return 0;
  try {
    CopyFileWithTimestamp(old, file_name, -1, 262144);
  } catch (const Exception& e) {
    return e.ErrorCode ? e.ErrorCode : ERROR_WRITE_FAULT;
  }
  return 0;
}

std::string ForceDirOrDefault(const std::string& dir, const std::string& def) {
  std::string result = dir.empty() ? def : dir;
  return MakeDirs(result) ? result : def;
}

std::string GetWorkTempDir() {
  std::string base;
  if (GetPrivateTempDir(&base) == 0) {
    std::string work = WithSlash(base) + kWorkSubDir;
    if (MakeDirs(work)) return work;
  }
  return WithSlash(GetTempDir());
}

std::string GetLogDir() {
  const TSuiteGlobals& g = TSuiteGlobals::Current();
  if (!g.ProgramSettings.Directories.LogDir.empty())
    return WithSlash(g.ProgramSettings.Directories.LogDir);
  if (!g.SettingsDir.empty()) return WithSlash(g.SettingsDir);
  return WithSlash(GetUserAppDataDir());
}

TSettingsLocation LocateSettingsFile(const std::string& ini_option, bool portable) {
  TSettingsLocation loc;
  std::string app_data, documents, program_files;
  GetDefaultDirs(app_data, documents, program_files);
  loc.DocumentsDir = documents.empty() ? AppPath() : documents;
  const std::string app_data_root = GetUserAppDataDir();

  std::string settings_dir;
  if (app_data_root.empty() || IsUsbDrive(AppPath())) {
    settings_dir = AppPath();
  } else {
    settings_dir = WithSlash(GetRegistryIniPath(""));
    if (!settings_dir.empty()) loc.IniLoc = ilRegistry;
    else settings_dir = app_data;
  }

  std::string name = ini_option;
  if (portable) {
    if (name.empty()) name = "%progpath%/" + AppName() + ".ini";
    loc.TaskDir = "%progpath%/tasks";
    loc.LogDir = "%progpath%/logs";
  }

  std::string file;
  if (!name.empty()) {
    // The program folder is this program's own (AppPath), also where a test
    // or a wrapper set it; the other words go to the placeholder routines.
    name = ExpandPathPlaceholders(ReplaceText(name, "%progpath%", RemovePathDelimiter(AppPath())));
    if (!name.empty() && name[0] == '/') {
      file = name.back() == '/' ? name + AppName() + ".ini" : WithIniExt(name);
    } else if (name.find('/') == std::string::npos) {
      file = settings_dir + WithIniExt(name);
    } else {
      std::error_code ec;
      file = (fs::current_path(ec) / WithIniExt(name)).lexically_normal().string();
    }
    loc.IniLoc = ilCommand;
  } else {
    file = settings_dir + AppName() + ".ini";
    if (MakeDirs(settings_dir))
      loc.MigrateResult = MigrateSettingsFile(app_data_root, file);
    else
      file = app_data + AppName() + ".ini";
  }

  std::error_code ec;
  if (!fs::exists(file, ec) && !MakeDirs(ExtractFilePath(file)))
    file = settings_dir + AppName() + ".ini";
  loc.SettingsFileName = file;
  loc.SettingsDir = WithSlash(ExtractFilePath(file));
  return loc;
}

// ---- Run lock file ----------------------------------------------------------------------

bool CreateLockFile(const std::string& dir, const std::string& text) {
  LockState& s = TheLock();
  std::lock_guard<std::mutex> guard(s.mu);
  ForgetInheritedLock(s);
  if (s.fd >= 0) return false;  // one lock file at a time; keep its name
  s.name = WithSlash(dir) + kLockFileName;

  // The file is made complete (text written, range locked) under a private
  // name and then linked to its real name, so no other program ever sees it
  // unlocked; link() fails when the lock file exists, as O_EXCL would.
  std::string temp = s.name + "." + std::to_string(getpid()) + ".tmp";
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::string bytes = Utf8ToUtf16Le(text);
  bool ok = LockRange(fd, F_WRLCK) == 0 && WriteAll(fd, bytes);
  if (ok) {
    if (link(temp.c_str(), s.name.c_str()) != 0) {
      int err = errno;
      ok = false;
      // File systems without hard links (FAT, some FUSE mounts): create the
      // real name exclusively instead and lock it before writing.
      if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS) {
        unlink(temp.c_str());
        close(fd);
        fd = open(s.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        ok = LockRange(fd, F_WRLCK) == 0 && WriteAll(fd, bytes);
        if (!ok) unlink(s.name.c_str());
        temp.clear();
      }
    }
  }
  if (!temp.empty()) unlink(temp.c_str());
  if (!ok) {
    close(fd);
    return false;
  }
  s.fd = fd;
  s.owner = getpid();
  return true;
}

int RemoveLockFile() {
  LockState& s = TheLock();
  std::lock_guard<std::mutex> guard(s.mu);
  ForgetInheritedLock(s);
  if (s.fd < 0) return 0;
  int rc = 0;
  // Deleted while still locked, and only when the name still leads to our
  // file: another program may not yet see it unlocked and take it over.
  if (SameFile(s.fd, s.name) && unlink(s.name.c_str()) != 0) rc = LastOsError();
  close(s.fd);
  s.fd = -1;
  return rc;
}

bool ReadLockFile(const std::string& dir, std::string& text, TDateTime& start_time) {
  text.clear();
  start_time = Now();
  std::string name = WithSlash(dir) + kLockFileName;
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A running backup holds a write lock: then the file is neither read nor
  // deleted. A file we cannot test for the lock is left alone as well.
  if (LockRange(fd, F_RDLCK) != 0) {
    close(fd);
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok) {
    start_time = UtcToLocal(UnixTimeToDateTime(st.st_mtime));
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (ok && done < bytes.size()) {
      ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ok = false;
      else done += static_cast<size_t>(n);
    }
    if (ok) text = Utf16LeToUtf8(bytes);
  }
  // The interrupted run is reported once: the stale file goes, unless the
  // name meanwhile leads to another file.
  if (SameFile(fd, name)) unlink(name.c_str());
  close(fd);
  return ok;
}

bool LockFileExists(const std::string& dir) {
  std::error_code ec;
  return fs::exists(WithSlash(dir) + kLockFileName, ec);
}

// ---- Help -------------------------------------------------------------------------------

std::string GetHelpFileName() {
  std::error_code ec;
  std::string translated = AppPath() + _(kHelpSubDir) + "/";
  if (fs::is_directory(translated, ec)) return translated;
  return AppPath() + kHelpSubDir + "/";
}

int ShowHelpTopic(const std::string& topic) {
  std::string page = topic.empty() ? "index.html" : topic;
  size_t hash = page.find('#');
  std::string file = GetHelpFileName() + page.substr(0, hash);
  std::error_code ec;
  int rc = fs::is_regular_file(file, ec) ? 0 : ERROR_FILE_NOT_FOUND;
  if (rc == 0) {
    std::string url = "file://" + PercentEncodePath(file);
    if (hash != std::string::npos) url += page.substr(hash);
    rc = Desktop::Current().OpenDocument(url);
  }
  if (rc != 0) DestinationPrompts::Current().ShowError(_("Help is not available on this system!"));
  return rc;
}

}  // namespace sv
