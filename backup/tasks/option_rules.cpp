/*
 * Works out from one snapshot of a task's settings and its source and destination file systems
 * which option controls are enabled or visible, and which values are forced on or off.
 * MakeOptionRuleInput builds the snapshot from the task and facts about the environment.
 * ComputeOptionStates derives every state from it in one pass. ApplyOptionStates then writes the
 * forced values, plus the derived ClearDest and SyncMode, back into the task.
 */
#include "backup/tasks/option_rules.h"

namespace sv {

namespace {

// By default a disabled option is also forced off, so ApplyOptionStates clears it in the task.
TOptionState State(bool enabled, bool force_off_when_disabled = true) {
  TOptionState s;
  s.Enabled = enabled;
  if (!enabled && force_off_when_disabled) s.Force = ofOff;
  return s;
}

bool IsRefs(TFileSystem fs) { return fs == fsReFS; }

}  // namespace

bool IsNtfsLike(TFileSystem fs) { return fs == fsNtfs || fs == fsExt4 || fs == fsBTRFS; }

TOptionStates ComputeOptionStates(const TOptionRuleInput& in) {
  TOptionStates s;
  // Destination modes above 3 count as zip methods throughout.
  const bool zip = in.DestMode > 3;
  const bool ftp = in.IsFtp;
  const bool ntfs = IsNtfsLike(in.TargetType);
  const bool many_into_one = in.DestMode == 2 && in.SourceCount > 1;

  // Backup-mode box: separate-file methods show the mode of the archive
  // switches; zip methods always write anew.
  // One folder that receives several source folders is only updated.
  bool clear = in.ClearDest && !many_into_one;
  int index;
  if (clear && !zip) {
    // For example, UseArch with ArchBit gives index 3 and UseArch alone gives 2. With both
    // switches off the index is 0, and clearing is dropped, so clearing the destination needs an
    // archive switch.
    index = (in.UseArch ? 2 : 0) | (in.ArchBit ? 1 : 0);
    clear = index != 0;
  } else {
    index = zip ? 1 : 0;
    clear = false;
  }
  s.BackupModeIndex = index;
  s.ClearDest = clear;
  s.BackupModeBox.Enabled = !(zip || many_into_one);

  // Synchronising a cleared destination, a zip archive, or one folder that
  // receives several source folders would delete what the run just wrote.
  int32_t sync = in.SyncMode;
  if (clear || zip || many_into_one) sync = 0;
  s.SyncMode = sync;

  // The sync and security groups need a layout of modes 0, 1 or 3, or mode 2 with at most one
  // source, and update mode (index 0).
  const bool layout_ok = in.DestMode == 0 || in.DestMode == 1 || in.DestMode == 3 ||
                         (in.DestMode == 2 && in.SourceCount <= 1);
  const bool groups_on = layout_ok && index == 0;
  s.SyncGroup.Enabled = groups_on;
  s.SecureGroup.Enabled = groups_on;
  s.SyncWhen.Enabled = sync != 0;

  s.ReplModeGroup.Visible = !ftp;
  s.OtherGroup.Enabled = !ftp;
  s.Verify.Enabled = true;
  s.DriveIdButton.Visible = in.DestMode == 0 || in.DestMode == 6;
  s.WriteCache.Visible = !ftp;

  // Compression: zip methods compress by themselves; encryption of a zip
  // (method or single file) needs compression on.
  const bool compress_enabled = zip ? !in.Encrypt : !(in.CompressAsZip && in.Encrypt);
  s.Compress.Enabled = compress_enabled;
  if (!compress_enabled) s.Compress.Force = ofOn;
  const bool compress = in.Compress || !compress_enabled;
  s.CompressAsZip.Visible = !zip && compress;
  if (zip || !compress) s.CompressAsZip.Force = ofOff;
  s.NoCompList.Visible = compress && compress_enabled;

  s.CopySummary = State(!zip && !ftp && ntfs && !in.Encrypt && !compress);
  const bool summary = in.CopySummary && s.CopySummary.Enabled;
  s.CopyAltStreams = State(!zip && !ftp && ntfs && !compress);
  s.CopyPermissions = State(!zip && !ftp &&
                            (ntfs || in.TargetType == fsLtfs || in.TargetType == fsRemote ||
                             IsRefs(in.TargetType)));
  s.CreationTime = State(!zip && !ftp);
  s.NoAttributes.Visible = !zip && !ftp;

  // Shadow copies need every source on one volume the service supports.
  s.UseVss = State(in.SourcesShareVolume &&
                   (IsNtfsLike(in.SourceType) || IsRefs(in.SourceType)) && in.VssAvailable &&
                   in.IsAdmin);
  const bool vss = in.UseVss && s.UseVss.Enabled;
  s.DeleteSource = State(!vss);

  // Security copies: the separate-file layouts in update mode, and the one
  // zip archive when it is not split (and not on a server).
  s.KeepBak = State(groups_on || (in.DestMode == 4 && in.MaxZipSize == 0 && !ftp));
  const bool keep_bak = in.KeepBak && s.KeepBak.Enabled;
  s.KeepSync = State(groups_on && sync != 0);
  const bool keep_sync = in.KeepSync && s.KeepSync.Enabled;
  s.BakSettings.Enabled = keep_bak;
  s.SyncSettings.Enabled = keep_sync;
  // The recycle bin is offered only for synchronising a local NTFS-like or ReFS target without
  // security copies of synced files. It is forced off when there is no sync, or when it cannot be
  // offered on a known file system. With fsNotAvail the control is disabled but the stored value
  // stays.
  const bool recycler = !ftp && sync != 0 && !keep_sync && (ntfs || IsRefs(in.TargetType));
  s.UseRecycler.Enabled = recycler;
  if (sync == 0 || (!recycler && in.TargetType != fsNotAvail)) {
    s.UseRecycler.Force = ofOff;
  }

  s.CryptPanel.Enabled = !summary;
  s.ZipEncPanel.Visible = in.Encrypt;
  s.EncryptFilenames.Enabled = zip;
  if (!zip || !in.Encrypt) s.EncryptFilenames.Force = ofOff;
  s.FixPassword = State(in.Encrypt);
  s.PasswordButton.Enabled = in.Encrypt && in.FixPassword;

  s.ZipName.Visible = zip;
  s.ZipName.Enabled = zip && in.DestMode != 5;

  if (index != 0 && !zip) {
    s.UseArch.Enabled = false;
    s.ArchBit.Enabled = false;
    s.OnlyArch.Visible = false;
    s.CompareButton.Visible = false;
  } else {
    s.OnlyArch.Visible = !zip;
    s.ArchBit.Visible = in.UseArch || zip;
    s.CompareButton.Visible = !in.UseArch && !zip;
  }

  s.FollowJunctions =
      State(in.UseJunctions && (in.DestMode == 0 || in.DestMode == 6) && !ftp);
  return s;
}

TOptionRuleInput MakeOptionRuleInput(const TBackupTaskData& task, TFileSystem target,
                                     TFileSystem source, int source_count, bool share_volume,
                                     bool vss_available, bool is_admin) {
  TOptionRuleInput in;
  in.DestMode = task.DestMode;
  in.IsFtp = task.BuFtp;
  in.TargetType = target;
  in.SourceType = source;
  in.SourceCount = source_count;
  in.SourcesShareVolume = share_volume;
  in.VssAvailable = vss_available;
  in.IsAdmin = is_admin;
  in.SyncMode = task.SyncMode;
  in.MaxZipSize = task.MaxZipSize;
  in.ClearDest = task.ClearDest;
  in.UseArch = task.UseArch;
  in.ArchBit = task.ArchBit;
  in.Compress = task.Compress;
  in.CompressAsZip = task.CompressAsZip;
  in.Encrypt = task.Encrypt;
  in.FixPassword = task.FixPassword;
  in.CopySummary = task.CopySummary;
  in.UseVss = task.UseVss;
  in.KeepBak = task.KeepBak;
  in.KeepSync = task.KeepSync;
  in.UseJunctions = task.UseJunctions;
  return in;
}

namespace {

// Only ofOff and ofOn overwrite the value; any other Force leaves it unchanged.
void Apply(const TOptionState& state, bool& value) {
  if (state.Force == ofOff) value = false;
  if (state.Force == ofOn) value = true;
}

}  // namespace

void ApplyOptionStates(const TOptionStates& states, TBackupTaskData& task) {
  task.ClearDest = states.ClearDest;
  task.SyncMode = states.SyncMode;
  Apply(states.Compress, task.Compress);
  Apply(states.CompressAsZip, task.CompressAsZip);
  Apply(states.CopySummary, task.CopySummary);
  Apply(states.CopyAltStreams, task.CopyAltStreams);
  Apply(states.CopyPermissions, task.CopyPermissions);
  Apply(states.CreationTime, task.CreationTime);
  Apply(states.DeleteSource, task.DeleteSource);
  Apply(states.KeepBak, task.KeepBak);
  Apply(states.KeepSync, task.KeepSync);
  Apply(states.UseRecycler, task.UseRecycler);
  Apply(states.EncryptFilenames, task.EncryptFilenames);
  Apply(states.FixPassword, task.FixPassword);
  Apply(states.FollowJunctions, task.FollowJunctions);
  // This runs after FixPassword may have been forced off, so turning off encryption also clears
  // the stored password.
  if (!task.FixPassword) task.CryptPwd.clear();
}

}  // namespace sv
