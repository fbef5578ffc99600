// The record of the directory walk (TBackupRun::BackupDirectory): the
// folder the walk is at and what it found there. Shared by the walk and
// its destination steps (directory_backup.cpp, ftp_dest_files.cpp).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "backup/run/backup_run.h"

namespace sv {

// The folder BackupDirectory is at, and what the walk found in it.
struct TBackupRun::TDirWalk {
  TDirWalk(const std::string& source_root, const std::string& dest_root, TExtensionList& list,
           const std::string& rel_dir, bool interactive, uint32_t dir_attr, const TFileTimestamps& dir_timestamps)
      : SourceRoot(source_root),
        DestRoot(dest_root),
        List(list),
        RelDir(rel_dir),
        Interactive(interactive),
        DirAttr(dir_attr),
        DirTimestamps(dir_timestamps) {}

  const std::string& SourceRoot;
  const std::string& DestRoot;
  TExtensionList& List;
  const std::string& RelDir;
  bool Interactive = false;
  uint32_t DirAttr = 0;
  const TFileTimestamps& DirTimestamps;
  bool IsRoot = false;
  std::string SrcDir;    // with a trailing '/'
  std::string DestDir;   // without one
  bool Included = false;
  // What this folder passes to its sub-folders as the place a link must not
  // lead into: its own path, or for a followed link the link's target.
  std::string LinkRoot;
  std::vector<TDirEntry> Dirs, Files;
  // Target names taken by the folder's files so far (folded when the
  // destination folds case) -> the source name that took each.
  std::map<std::string, std::string> Taken;
};

}  // namespace sv
