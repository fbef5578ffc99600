// Synchronisation of a backup on an FTP server with its source folder: the
// remote twin of dest_sync.h, deciding by the same rules (sync_rules.h).
// Remote files whose source file is gone, or that the selection mode no
// longer keeps, are deleted, or with "During synchronization" renamed into
// the task's synchronisation security folder (or beside themselves with the
// sync suffix); the copy of a source folder that is gone is deleted with
// its tree, or renamed aside once. Never touched: "$TimeStamp.svu",
// "VssBackupDoc.xml", "*.svlink", the security folders and uploads still
// under their temporary names; a source folder that cannot be read keeps
// its backup. A folder that cannot be entered is left alone (nothing is
// removed in another folder); a lost connection stops the run.
#pragma once

#include <string>

namespace sv {

class TBackupRun;
class TExtensionList;

// Synchronises the remote folder DestDir (absolute) with SourceDir: the
// lines, the walk, its status; failures are errors of the run and set
// SyncErrors. True when nothing failed.
bool RunFtpSync(TBackupRun& Run, TExtensionList& List, const std::string& SourceDir,
                const std::string& DestDir, bool Interactive);

}  // namespace sv
