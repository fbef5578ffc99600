// The decisions of the synchronisation that do not depend on where the
// destination lies: what a destination file stands for, whether it goes,
// and what happens to a destination sub-folder. The local walk
// (dest_sync.cpp) and the walk over an FTP server (ftp_dest_sync.cpp) both
// ask them, so that one task removes the same things wherever its backup
// lies. The sources are always local folders.
#pragma once

#include <string>

namespace sv {

class TBackupRun;
class TExtensionList;

// What a source path is: present, gone, or not known (the question failed
// for another reason than "not there": no permission, a lost share).
// is_link (when given) tells whether the path itself is a link.
enum TPresence { prPresent, prMissing, prUnknown };
TPresence PathPresence(const std::string& path, bool follow_links, bool* is_link = nullptr);

// What a destination file name t stands for. Form: 0 plain, 1 one-entry
// zip, 2 compressed, 3 encrypted; Source the source file's name; Ext the
// form extension when Source differs from t.
struct TSyncName {
  std::string Source, Ext;
  int Form = 0;
};
TSyncName SyncSourceName(TBackupRun& Run, const std::string& t);

// The verdict on one destination file.
enum TSyncFileVerdict {
  sfRemove,         // goes
  sfKeepPresent,    // its source file is there and the selection takes it
  sfKeepExcluded,   // the selection does not take it and the mode keeps such files
  sfKeepUnknown,    // whether its source is there cannot be told: it stays
};
// The file t of the destination folder whose source folder is SourceDir
// (with a trailing '/'); AllOrphans: the source folder is gone; IsRoot:
// the folder is the source folder's own destination folder.
TSyncFileVerdict JudgeSyncFile(TBackupRun& Run, TExtensionList& List, const std::string& SourceDir,
                               const std::string& t, const TSyncName& Name, bool AllOrphans, bool IsRoot);

// What happens to a destination sub-folder whose source folder is S.
struct TSyncDirStep {
  bool Unknown = false;       // whether S is there cannot be told: the folder stays
  bool Walk = false;          // synchronised in turn ...
  bool WalkIncluded = false;  // ... as a selected folder
  bool Remove = false;        // removed as an orphan folder
  bool RemoveIfLeaf = false;  // removed after its walk when it has no sub-folders
};
TSyncDirStep JudgeSyncSubDir(TBackupRun& Run, const TExtensionList& List, const std::string& S,
                             bool AllOrphans, bool Included);

}  // namespace sv
