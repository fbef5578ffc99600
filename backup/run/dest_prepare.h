// Destination preparation and source resolution of the backup run are
// methods of TBackupRun (backup/run/backup_run.h), implemented in
// dest_prepare.cpp: PrepareLocalDestination (volume paths, network shares,
// removable drives, the write test and the destination folder),
// CheckDestDirForSource and ResolveSourceDir. FTP destinations come with
// the network code.
#pragma once

#include "backup/run/backup_run.h"
