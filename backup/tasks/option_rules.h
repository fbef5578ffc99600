// The one rule set that decides, for a task's destination, method, file
// systems and option choices, which options are enabled, shown, or forced
// on or off. The task reader applies the forced values (so a run sees the
// same task as the editor); the editor's view mirrors the states.
//
// ComputeOptionStates is a pure function of its input: no file system or
// clock is asked.
#pragma once

#include <cstdint>

#include "backup/tasks/backup_task_data.h"
#include "foundation/bu_consts.h"

namespace sv {

// A value the rules force on a checked option.
enum TOptionForce : uint8_t { ofNone, ofOff, ofOn };

struct TOptionState {
  bool Enabled = true;
  bool Visible = true;
  TOptionForce Force = ofNone;
  bool operator==(const TOptionState&) const = default;
};

// What the rules look at.
struct TOptionRuleInput {
  int32_t DestMode = 0;
  bool IsFtp = false;
  TFileSystem TargetType = fsNotAvail;  // file system of the destination
  TFileSystem SourceType = fsNotAvail;  // file system of the first source folder
  int SourceCount = 0;
  bool SourcesShareVolume = true;       // every source folder on one drive
  bool VssAvailable = false;            // the shadow-copy service can be used
  bool IsAdmin = false;
  int32_t SyncMode = 0;
  int64_t MaxZipSize = 0;
  // Backup mode and archive switches.
  bool ClearDest = false;
  bool UseArch = false;
  bool ArchBit = false;
  // Option boxes as the task holds them.
  bool Compress = false;
  bool CompressAsZip = false;
  bool Encrypt = false;
  bool FixPassword = false;
  bool CopySummary = false;
  bool UseVss = false;
  bool KeepBak = false;
  bool KeepSync = false;
  bool UseJunctions = false;
};

struct TOptionStates {
  // Backup-mode box: index 0 "Update", 1 "Full (new)", 2 "Differential",
  // 3 "Incremental", and the values the box stands for.
  int BackupModeIndex = 0;
  TOptionState BackupModeBox;
  bool ClearDest = false;
  int32_t SyncMode = 0;             // synchronisation mode after the rules
  TOptionState SyncGroup;           // "Synchronize backup directory"
  TOptionState SecureGroup;         // "Security backup of old file versions"
  TOptionState SyncWhen;            // "Before backup" / "After backup"
  TOptionState KeepBak;             // "During backup"
  TOptionState KeepSync;            // "During synchronization"
  TOptionState BakSettings;         // their "Settings" buttons
  TOptionState SyncSettings;
  TOptionState UseRecycler;
  TOptionState ReplModeGroup;       // "Illegal characters in filenames"
  TOptionState OtherGroup;          // "Miscellaneous"
  TOptionState Verify;
  TOptionState DriveIdButton;
  TOptionState CopySummary;
  TOptionState CopyAltStreams;
  TOptionState CopyPermissions;
  TOptionState CreationTime;
  TOptionState NoAttributes;        // "Do not copy file attributes"
  TOptionState DeleteSource;
  TOptionState UseVss;
  TOptionState Compress;
  TOptionState CompressAsZip;       // "as zip"
  TOptionState NoCompList;          // "No compression for these types"
  TOptionState CryptPanel;          // encryption controls
  TOptionState ZipEncPanel;         // key length and "Encrypt filenames"
  TOptionState EncryptFilenames;
  TOptionState FixPassword;
  TOptionState PasswordButton;
  TOptionState ZipName;             // zip-name field (and its placeholder button)
  TOptionState UseArch;             // "Use"
  TOptionState ArchBit;             // "Reset"
  TOptionState OnlyArch;            // "Only files with archive bit set"
  TOptionState CompareButton;       // "Comparison settings"
  TOptionState FollowJunctions;     // "Use junction paths"
  TOptionState WriteCache;          // "Use Windows write cache"
};

// Destination file systems that keep what NTFS keeps (streams, permissions,
// summaries, a recycle bin): NTFS and the native Linux file systems, which
// the destination layer reports as NTFS, Ext4 or BTRFS.
bool IsNtfsLike(TFileSystem fs);

TOptionStates ComputeOptionStates(const TOptionRuleInput& in);

// The rule input of a task (file systems, source facts and environment
// given by the caller).
TOptionRuleInput MakeOptionRuleInput(const TBackupTaskData& task, TFileSystem target,
                                     TFileSystem source, int source_count, bool share_volume,
                                     bool vss_available, bool is_admin);

// Puts the forced values into the task: options the rules switch off are
// cleared, "Compress files" is set where the rules force it, ClearDest and
// SyncMode take the rules' values. The shadow-copy choice itself is kept
// (the box is only unchecked while the service is unusable).
void ApplyOptionStates(const TOptionStates& states, TBackupTaskData& task);

}  // namespace sv
