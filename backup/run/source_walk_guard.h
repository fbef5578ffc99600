// TSourceWalkGuard: what keeps the walk over one source folder from hurting
// the backup or itself.
//
// - The run's own places (the destination folders, the temporary folder, the
//   log) may lie inside a source: they are left out of its scan, so a backup
//   never copies itself into itself.
// - Folders are entered at most kMaxDepth deep, and never when the same
//   folder (device and inode) is already open further up the walk: a link or
//   a bind mount that leads back into the tree ends there instead of
//   overflowing the stack.
// - FIFOs, sockets and device nodes are never opened: reading a FIFO waits
//   for a writer that may never come, and a device has no end.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sv {

struct DirEntry;
struct FileStat;

class TSourceWalkGuard {
 public:
  // Deeper folders are not entered, with an error line: no real tree comes
  // near this, a looped one gets there fast. Each level of the backup walk
  // takes some 10 KiB of stack in a debug build (more with the address
  // sanitizer), so this also keeps the walk far inside the 8 MiB stack.
  static constexpr int kMaxDepth = 128;

  // Why a folder is not entered.
  enum TRefusal { wrEnter, wrOwnFolder, wrLoop, wrTooDeep };

  // Folders and files of the run that a scan leaves out, compared by device
  // and inode; a folder that does not exist yet by its name.
  void AddOwnFolder(const std::string& path);
  void AddOwnFile(const std::string& path);

  // Whether the folder `path` may be entered; the first folder entered is
  // the source root. wrEnter pushes it on the walk's stack: the caller pops
  // it with Leave() (or a TScope) once its sub-folders are done.
  TRefusal Enter(const std::string& path);
  void Leave();

  // Leaves the folder when it goes out of scope (a null guard does nothing).
  class TScope {
   public:
    explicit TScope(TSourceWalkGuard* guard) : guard_(guard) {}
    ~TScope() {
      if (guard_) guard_->Leave();
    }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    TSourceWalkGuard* guard_;
  };

  // Whether following the folder link `link` (its path as walked) to
  // `target` (its resolved path) would lead the walk round: the target is
  // unknown, lies inside `holder` (the folder that holds the link, or the
  // target of the link followed above it) or holds the link itself. A link
  // to a sibling folder is none of these and is followed. Paths are compared
  // with their links resolved.
  static bool IsRecursiveLink(const std::string& link, const std::string& target,
                              const std::string& holder);

  // For the walks over a selection that keep no guard of their own (counting,
  // listing): whether the folder `folder` (with its delimiter), `depth`
  // levels below the source root, is walked. It must be a folder, no deeper
  // than kMaxDepth; a sub-folder that is a link only when the task follows
  // links (`follow_links`) and IsRecursiveLink finds no round trip from
  // `link_root`. `root_below` takes what the links below it are judged
  // against: the link's target, else the folder itself.
  static bool MayWalkSelectionFolder(const std::string& folder, bool is_root, bool follow_links,
                                     const std::string& link_root, int depth, std::string& root_below);
  // The entry `e` at `path` is a folder or a link to one.
  static bool IsFolderEntry(const std::string& path, const DirEntry& e);

  // The file is one of the run's own (its log, an archive being written).
  bool IsOwnFile(const std::string& path) const;

  // For a FIFO, socket or device node (or a link to one): the log text of its
  // kind ("FIFO", "socket", "device"); empty for files that may be read.
  static std::string SpecialFileKind(const std::string& path);
  // Both from what one look at the file (following links) found.
  bool IsOwnFile(const FileStat& st) const;
  static std::string SpecialFileKind(const FileStat& st);

  // The log line of a refusal (six blanks, as directory lines are).
  static std::string RefusalText(TRefusal why, const std::string& path);
  // The log line of a special file that is left out.
  static std::string SpecialFileText(const std::string& kind, const std::string& path);

 private:
  struct TId {
    uint64_t dev = 0, ino = 0;
    bool operator==(const TId& o) const { return dev == o.dev && ino == o.ino; }
  };
  static bool IdOf(const std::string& path, bool follow, TId& id);
  static std::string Canonical(const std::string& path);
  // `path` is `folder` or lies below it.
  static bool IsPathInside(const std::string& path, const std::string& folder);

  std::vector<TId> own_folders_, own_files_;
  std::vector<std::string> own_folder_names_;
  std::vector<TId> open_;  // the folders entered, root first
};

}  // namespace sv
