// Synchronisation of a backup on an FTP server with its source folder: the
// remote twin of dest_sync.h. Remote files whose source file is gone are
// deleted, or with "During synchronization" renamed into the task's
// synchronisation security folder (or beside themselves with the sync
// suffix); remote folders whose source folder is gone go with their files.
// Never touched: "$TimeStamp.svu", "VssBackupDoc.xml", "*.svlink", the
// security folders and uploads still under their temporary names. A
// folder that cannot be entered is left alone (nothing is removed in
// another folder); a lost connection stops the run.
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
