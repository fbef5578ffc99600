/*
 * Moves items into a freedesktop-style trash and back. MoveToTrash makes the path absolute and
 * asks TrashDirFor for a trash on the item's device: the home trash when it shares the device,
 * else one at the mount top built by TopDirTrash. It then reserves a name by creating the
 * .trashinfo exclusively and renames the item into files/. ListTrash reads info files back through
 * ParseTrashInfo, and RestoreFromTrash renames an entry home before removing its info file. The
 * int-returning functions give 0 or an error code.
 */
#include "foundation/trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/xdg_dirs.h"
#include "platform/time_source.h"
#include "platform/win_errors.h"

namespace fs = std::filesystem;

namespace sv {
namespace {

// Upper bound on numbered names per item (name, name.2 … name.10000); when all are taken
// MoveToTrash gives ERROR_FILE_EXISTS.
constexpr int kMaxNameTries = 10000;

// rename without replacing an existing target. Falls back to a check and a
// plain rename on file systems that do not know RENAME_NOREPLACE.
int RenameNoReplace(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE makes the existence check and the move one step, so a name taken meanwhile
  // fails instead of being overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only "flag not supported" reaches the fallback; any other failure, EEXIST included, is
  // reported through LastOsError.
  if (errno != EINVAL && errno != ENOSYS) return LastOsError();
  struct stat st {};
  // lstat, so even a dangling link at the target counts as taken.
  if (lstat(to.c_str(), &st) == 0) return ERROR_ALREADY_EXISTS;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : LastOsError();
}

// Creates `dir` with mode 0700 when missing; an existing one must be a real
// folder (not a link) owned by us, or ERROR_ACCESS_DENIED.
int EnsurePrivateDir(const std::string& dir) {
  // mkdir does not create parents, so callers create outer folders first; 0700 keeps other users
  // out.
  if (mkdir(dir.c_str(), 0700) == 0) return 0;
  if (errno != EEXIST) return LastOsError();
  struct stat st {};
  // lstat does not follow links, so a symlink standing in for the folder fails the S_ISDIR test.
  if (lstat(dir.c_str(), &st) != 0) return LastOsError();
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return ERROR_ACCESS_DENIED;
  return 0;
}

int EnsureTrashLayout(const std::string& trash) {
  // The trash folder must exist before files and info can be made inside it.
  for (const std::string& dir : {trash, trash + "/files", trash + "/info"}) {
    int rc = EnsurePrivateDir(dir);
    if (rc != 0) return rc;
  }
  return 0;
}

int CreateHomeTrash(const std::string& home_trash) {
  std::error_code ec;
  // Parents of the home trash get default modes; only the trash and its two subfolders are made
  // private.
  fs::create_directories(fs::path(home_trash).parent_path(), ec);
  if (ec) return ErrnoToWinError(ec.value());
  return EnsureTrashLayout(home_trash);
}

// The top folder of the mount that holds `path` (the last ancestor with the
// same device).
std::string MountTop(const std::string& path, dev_t dev) {
  // Example: /media/usb/docs/a.txt on a device mounted at /media/usb climbs through docs and stops
  // when /media reports another device, giving /media/usb.
  fs::path current = fs::path(path);
  while (current.has_parent_path() && current != current.root_path()) {
    fs::path parent = current.parent_path();
    struct stat st {};
    if (lstat(parent.c_str(), &st) != 0 || st.st_dev != dev) break;
    current = parent;
  }
  return current.string();
}

int TopDirTrash(const std::string& topdir, std::string* trash_dir) {
  const std::string uid = std::to_string(geteuid());
  // For the root mount the base stays empty so paths come out as /.Trash, not //.Trash.
  const std::string base = topdir == "/" ? std::string() : topdir;
  // An administrator's shared .Trash counts only as a sticky real folder.
  struct stat st {};
  std::string shared = base + "/.Trash";
  // The sticky bit keeps users from removing each other's subfolders; if the per-user folder
  // cannot be set up, .Trash-<uid> is used instead.
  if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    std::string mine = shared + "/" + uid;
    if (EnsureTrashLayout(mine) == 0) {
      *trash_dir = mine;
      return 0;
    }
  }
  std::string own = base + "/.Trash-" + uid;
  int rc = EnsureTrashLayout(own);
  if (rc == 0) *trash_dir = own;
  return rc;
}

// The folder relative paths of a trash's info files start from: the parent
// of ".Trash-<uid>", the grandparent of ".Trash/<uid>"; "" for the home trash.
std::string TrashTopDir(const std::string& trash_dir) {
  fs::path p(trash_dir);
  std::string name = p.filename().string();
  // rfind at 0 is a starts-with test: /media/usb/.Trash-1000 and /media/usb/.Trash/1000 both give
  // /media/usb.
  if (name.rfind(".Trash-", 0) == 0) return p.parent_path().string();
  if (p.parent_path().filename() == ".Trash") return p.parent_path().parent_path().string();
  return {};
}

std::string AbsoluteItemPath(const std::string& path) {
  // fs::absolute keeps a trailing slash, so "docs/" would have an empty filename(); stripping it
  // yields "docs", while a lone "/" is kept.
  std::string p = fs::absolute(fs::path(path)).lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string NowAsTrashDate() {
  // The time comes from TimeSource::Current() and is written in local time without zone.
  std::time_t t = std::chrono::system_clock::to_time_t(TimeSource::Current().Now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof(buf), "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

std::string CandidateName(const fs::path& base, int n) {
  // Later tries put the number before the last extension: report.txt with n = 3 gives
  // report.3.txt, archive.tar.gz gives archive.tar.3.gz, .bashrc gives .bashrc.3.
  if (n == 1) return base.string();
  return base.stem().string() + "." + std::to_string(n) + base.extension().string();
}

int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  // write may store fewer bytes than asked or be interrupted; the loop resumes after the bytes
  // written and retries on EINTR.
  while (done < bytes.size()) {
    ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return LastOsError();
    }
    done += static_cast<size_t>(w);
  }
  return 0;
}

// RFC 3986 unreserved characters plus '/', which stays readable as the separator.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
}

std::string PercentEncode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (IsUnreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // High nibble then low nibble: a space (0x20) becomes %20; each byte of a multibyte UTF-8
      // character is escaped separately.
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A '%' without two following hex digits, as in "%zz" or a trailing "%4", is copied literally.
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

}  // namespace

std::string FormatTrashInfo(const std::string& path, const std::string& deletion_date) {
  return "[Trash Info]\nPath=" + PercentEncode(path) + "\nDeletionDate=" + deletion_date + "\n";
}

bool ParseTrashInfo(const std::string& text, std::string* path, std::string* deletion_date) {
  std::istringstream in(text);
  std::string line;
  bool in_group = false, has_path = false;
  // Cleared first so a file without DeletionDate leaves it empty; *path is written only when a
  // Path key appears.
  deletion_date->clear();
  while (std::getline(in, line)) {
    // Drops the CR of CRLF line endings so keys still compare.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Keys count only inside [Trash Info]; any other group header switches them off until it
      // reappears.
      in_group = line == "[Trash Info]";
      continue;
    }
    if (!in_group) continue;
    // Only the first Path with a non-empty decoded value is kept; a later DeletionDate replaces an
    // earlier one.
    if (line.rfind("Path=", 0) == 0 && !has_path) {
      *path = PercentDecode(line.substr(5));
      has_path = !path->empty();
    } else if (line.rfind("DeletionDate=", 0) == 0) {
      *deletion_date = line.substr(13);
    }
  }
  return has_path;
}

int TrashDirFor(const std::string& path, const std::string& home_trash, std::string* trash_dir) {
  struct stat item {};
  if (lstat(path.c_str(), &item) != 0) return LastOsError();
  std::string home = home_trash;
  if (home.empty()) {
    std::string data = TXdgEnvironment::FromSystem().DataHome();
    if (data.empty()) return ERROR_PATH_NOT_FOUND;
    home = data + "/Trash";
  }
  int rc = CreateHomeTrash(home);
  struct stat trash {};
  // The home trash is taken only on the item's own device, since rename cannot move across
  // devices; stat follows a link at the home path.
  if (rc == 0 && stat(home.c_str(), &trash) == 0 && trash.st_dev == item.st_dev) {
    *trash_dir = home;
    return 0;
  }
  return TopDirTrash(MountTop(AbsoluteItemPath(path), item.st_dev), trash_dir);
}

int MoveToTrash(const std::string& path, const std::string& home_trash, TTrashEntry* entry) {
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  const std::string item = AbsoluteItemPath(path);
  // The root folder itself is refused.
  if (item == "/") return ERROR_ACCESS_DENIED;
  struct stat st {};
  if (lstat(item.c_str(), &st) != 0) return LastOsError();
  std::string trash;
  int rc = TrashDirFor(item, home_trash, &trash);
  if (rc != 0) return rc;

  // Info files hold the path relative to the mount top for top-dir trashes.
  std::string stored = item;
  std::string top = TrashTopDir(trash);
  // Example: /media/usb/docs/a.txt with top /media/usb stores docs/a.txt; an empty result or one
  // starting with ".." keeps the absolute path.
  if (!top.empty()) {
    stored = fs::path(item).lexically_relative(top).string();
    if (stored.empty() || stored.rfind("..", 0) == 0) stored = item;
  }
  const std::string date = NowAsTrashDate();
  const std::string info_text = FormatTrashInfo(stored, date);
  const fs::path base = fs::path(item).filename();

  for (int n = 1; n <= kMaxNameTries; ++n) {
    const std::string name = CandidateName(base, n);
    const std::string target = trash + "/files/" + name;
    const std::string info = trash + "/info/" + name + ".trashinfo";
    struct stat taken {};
    if (lstat(target.c_str(), &taken) == 0) continue;
    // The info file is created first and exclusively: it reserves the name.
    int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // EEXIST means another info file, possibly from a concurrent call, holds this name; the next
      // number is tried.
      if (errno == EEXIST) continue;
      return LastOsError();
    }
    rc = WriteAll(fd, info_text);
    // The info file is flushed before the item moves, so it is on disk by the time the item
    // appears in files/.
    if (rc == 0 && fsync(fd) != 0) rc = LastOsError();
    if (close(fd) != 0 && rc == 0) rc = LastOsError();
    if (rc == 0) {
      rc = RenameNoReplace(item, target);
      // The target appeared between the lstat and the rename: the reservation is dropped and the
      // next name tried.
      if (rc == ERROR_ALREADY_EXISTS || rc == ERROR_FILE_EXISTS) {
        unlink(info.c_str());
        continue;
      }
    }
    if (rc != 0) {
      unlink(info.c_str());
      return rc;
    }
    // entry gets the absolute original path even when the info file stores a relative one.
    if (entry) *entry = {trash, name, item, date};
    return 0;
  }
  return ERROR_FILE_EXISTS;
}

int ListTrash(const std::string& trash_dir, std::vector<TTrashEntry>* entries) {
  entries->clear();
  const std::string info_dir = trash_dir + "/info";
  std::error_code ec;
  if (!fs::exists(info_dir, ec)) return 0;
  const std::string top = TrashTopDir(trash_dir);
  fs::directory_iterator it(info_dir, ec), end;
  if (ec) return ErrnoToWinError(ec.value());
  // increment with an error_code reports failures through ec, checked at the top of each pass.
  for (; it != end; it.increment(ec)) {
    if (ec) return ErrnoToWinError(ec.value());
    const fs::path& p = it->path();
    if (p.extension() != ".trashinfo") continue;
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    TTrashEntry e;
    // An unreadable or foreign info file is not an item of ours to list.
    if (!ParseTrashInfo(text.str(), &e.OriginalPath, &e.DeletionDate)) continue;
    // ParseTrashInfo guarantees a non-empty path, so [0] is in range; relative paths are joined to
    // the mount top, and in the home trash, which has none, the entry is skipped.
    if (e.OriginalPath[0] != '/') {
      if (top.empty()) continue;
      e.OriginalPath = (fs::path(top) / e.OriginalPath).lexically_normal().string();
    }
    e.TrashDir = trash_dir;
    // stem drops ".trashinfo", giving the name under files/.
    e.Name = p.stem().string();
    entries->push_back(std::move(e));
  }
  // Byte order, so report.10.txt comes before report.2.txt.
  std::sort(entries->begin(), entries->end(),
            [](const TTrashEntry& a, const TTrashEntry& b) { return a.Name < b.Name; });
  return 0;
}

int RestoreFromTrash(const TTrashEntry& entry) {
  // Name must be one path component so the built paths stay inside files/ and info/.
  if (entry.Name.empty() || entry.OriginalPath.empty() ||
      entry.Name.find('/') != std::string::npos || entry.Name == "." || entry.Name == "..")
    return ERROR_INVALID_PARAMETER;
  const std::string item = entry.TrashDir + "/files/" + entry.Name;
  const std::string info = entry.TrashDir + "/info/" + entry.Name + ".trashinfo";
  struct stat st {};
  if (lstat(item.c_str(), &st) != 0 || lstat(info.c_str(), &st) != 0) return LastOsError();
  // Nothing is overwritten: an occupied original path refuses the restore before anything moves.
  if (lstat(entry.OriginalPath.c_str(), &st) == 0) return ERROR_ALREADY_EXISTS;
  std::error_code ec;
  fs::create_directories(fs::path(entry.OriginalPath).parent_path(), ec);
  if (ec) return ErrnoToWinError(ec.value());
  int rc = RenameNoReplace(item, entry.OriginalPath);
  // A target created between the check and the rename gets the same code as the check above.
  if (rc == ERROR_FILE_EXISTS) rc = ERROR_ALREADY_EXISTS;
  if (rc != 0) return rc;
  // The item is already back, so an info file that is already gone still counts as success.
  if (unlink(info.c_str()) != 0 && errno != ENOENT) return LastOsError();
  return 0;
}

}  // namespace sv
