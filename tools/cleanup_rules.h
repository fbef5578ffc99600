// The rules that decide what a clean-up deletes, as plain functions of the
// task and of a file's name, kind and time: the age and security-copy
// limits, the security-copy masks, the judged name of compressed and
// encrypted files, the type list, old security copies and old dated
// folders (by the date in their names), the drive folders that tie a backup
// to its source, and the free-space target.
//
// Times are Unix seconds (UTC) in 64 bits. Limits are local midnights
// converted to UTC, and dates read from names are local days converted the
// same way, so every comparison is between real instants, also before 1970
// and after 2038.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/text_filter.h"
#include "tools/cleanup_task.h"

namespace sv {

class TFileTransferList;

// Kinds of folder met by the scan.
enum TCleanupFolderKind {
  fkOrdinary = 0,
  fkBakCopies = 1,   // security copies made by backups (matches the backup prefix)
  fkSyncCopies = 2,  // security copies made by synchronisation
  fkOldDated = 3,    // a dated copy folder older than the security-copy limit
};

struct TCleanupLimits {
  int Kind = 0;          // 0 all, 1 older than Limit, 2 since Limit
  int64_t Limit = 0;
  int64_t SecLimit = 0;  // security copies dated before it are old
  std::string Text;      // "All files", "Only files older than 6 months", ...
};
// The limits of a run started on the local day `today`.
TCleanupLimits GetCleanupLimits(const TCleanupTask& task, TDateTime today);
// The age test: kind 1 strictly before the limit, kind 2 at or after it,
// kind 0 everything.
bool MatchesCleanupAge(int kind, int64_t time, int64_t limit);
// "all", "of type \"...\"", "except for types \"...\"".
std::string CleanupTypesText(const TCleanupTask& task);

// The items of a list separated by `sep`, empty ones dropped.
std::vector<std::string> SplitList(const std::string& text, char sep);
// The file masks of a security-copy naming ("*.bak*|*.v????-??-??*"): one
// per ";"-separated suffix; "" when its files are not selected.
std::string SecCopyFileMasks(const TSecSettings& sec);
// The folder mask of a naming ("~*"); "" when its folders are not selected.
std::string SecCopyDirMask(const TSecSettings& sec);

// The security-copy tests of one run.
class TSecCopyFilters {
 public:
  explicit TSecCopyFilters(const TCleanupTask& task);
  TSecCopyFilters(const TSecCopyFilters&) = delete;
  TSecCopyFilters& operator=(const TSecCopyFilters&) = delete;

  // The test on a file's own name in a folder of `kind`: for "Files" true
  // when the name carries no security-copy suffix, for security copies
  // true when it carries one (in their own folders: when it passes their
  // mask, or always when the mask is off).
  bool PassesFile(int kind, const std::string& name);
  // The kind of sub-folder `name` of a folder of `parent`.
  int SubFolderKind(int parent, const std::string& name) const;
  // Whether the scan enters a sub-folder of this kind.
  bool Enters(int kind) const;

  const std::string& BakDirMask() const { return bak_dir_mask_; }
  const std::string& SyncDirMask() const { return sync_dir_mask_; }

 private:
  int subject_;
  bool age_by_name_;
  int64_t sec_limit_;
  TTextFilter bak_, sync_;
  std::string bak_dir_mask_, sync_dir_mask_;
};

// A security copy whose name carries the backup date ("%bdate%") of a
// day before `limit`. The backup naming is asked first, then the
// synchronisation naming; only namings with their files selected count.
bool IsOldSecurityCopy(const std::string& name, const TSecSettings& bak, const TSecSettings& sync,
                       int64_t limit);
// A folder whose name holds a valid date yyyy-mm-dd of a day before `limit`.
bool IsOldDatedFolder(const std::string& name, int64_t limit);

// The name a stored file is judged by.
struct TJudgedName {
  std::string Name;
  bool Compressed = false;  // gzip form (.gz, .gze) or a one-entry zip
  bool Zip = false;         // the one-entry zip
};
// A ".gz"/".gze" file or a one-entry zip of the suite is judged by the name
// in its header (security copies: by its own name without the extension)
// when the task examines compressed files; an ".enc" file by its name
// without ".enc" when the task considers them; any other by its name.
TJudgedName JudgeFileName(const std::string& path, const std::string& name,
                          const TCleanupTask& task);

// The same judgement of a file on a server, by its name alone (no header
// is read): ".gz", ".gze" and ".zip" names when the task examines
// compressed files, then ".enc" names when it considers them.
TJudgedName JudgeFtpFileName(const std::string& name, const TCleanupTask& task);

// The type list in its compared form: upper case, without "*." or ".".
std::vector<std::string> ParseTypeList(const std::string& list);
// The types rule (0 all, 1 only the listed, 2 all but the listed) on the
// judged name's extension.
bool MatchesTypes(int mode, const std::vector<std::string>& types, const std::string& judged);

// Keeps of the file candidates only the oldest, up to and including the
// one with which their sizes together exceed `size`; folder entries stay.
void ApplyFreeSpaceRule(TFileTransferList& list, int64_t size);

// A part of the backup and the source folder it mirrors.
struct TSyncOrigin {
  std::string Backup;  // folder in the backup, with trailing '/'
  std::string Source;  // source folder with trailing '/'; "" when its drive is not mounted
  std::string Drive;   // the drive name of the drive folder
};
// The drive folders of the backup below or above `folder` (trailing '/'):
// a drive folder on the way to it gives one origin (the rest of the path
// below that drive's mount), otherwise each drive folder directly in it.
std::vector<TSyncOrigin> FindSyncOrigins(const std::string& folder, const std::string& ident);

}  // namespace sv
