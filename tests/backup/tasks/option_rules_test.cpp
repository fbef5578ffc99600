/*
 * Checks the option rules without a window: ComputeOptionStates turns a TOptionRuleInput (method
 * number, source and target file systems, FTP, sync mode, source count and the current option
 * values) into a TOptionState per control, telling whether it is enabled and shown and which
 * value, if any, is forced. ApplyOptionStates writes the forced values back into task data,
 * MakeOptionRuleInput builds the input from a task, and TBackupForm::ApplyOptionRules runs that
 * whole path on the editor's task. The Input helper builds each table row from one-letter flags.
 */
#include <gtest/gtest.h>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/option_rules.h"

namespace sv {
namespace {

// Flags of a rule case, one letter each, so a table row reads at a glance:
// C compress, Z as zip, E encrypt, P fixed password, S copy summary,
// B security copies during backup, Y during synchronisation, J include
// junctions, V shadow copies, A use archive bit, R reset archive bit,
// D clear destination.
TOptionRuleInput Input(int mode, TFileSystem fs, bool ftp, const char* flags, int sync = 0,
                       int sources = 1) {
  // Defaults apart from the arguments: NTFS source, shadow copies available and an admin user;
  // letters the switch does not know are skipped.
  TOptionRuleInput in;
  in.DestMode = mode;
  in.TargetType = fs;
  in.SourceType = fsNtfs;
  in.IsFtp = ftp;
  in.SyncMode = sync;
  in.SourceCount = sources;
  in.VssAvailable = true;
  in.IsAdmin = true;
  for (const char* f = flags; *f; ++f) {
    switch (*f) {
      case 'C': in.Compress = true; break;
      case 'Z': in.CompressAsZip = true; break;
      case 'E': in.Encrypt = true; break;
      case 'P': in.FixPassword = true; break;
      case 'S': in.CopySummary = true; break;
      case 'B': in.KeepBak = true; break;
      case 'Y': in.KeepSync = true; break;
      case 'J': in.UseJunctions = true; break;
      case 'V': in.UseVss = true; break;
      case 'A': in.UseArch = true; break;
      case 'R': in.ArchBit = true; break;
      case 'D': in.ClearDest = true; break;
    }
  }
  return in;
}

// On leaves a control free; the other three disable it, and the last field says whether its value
// is forced off, forced on or kept.
constexpr TOptionState On{true, true, ofNone};
constexpr TOptionState Off{false, true, ofOff};   // disabled and unchecked
constexpr TOptionState Dis{false, true, ofNone};  // disabled, value kept
constexpr TOptionState Set{false, true, ofOn};    // disabled and checked

struct FileOptionCase {
  int mode;
  TFileSystem fs;
  bool ftp;
  const char* flags;
  TOptionState summary, streams, permissions, creation, compress;
};

// FAT and exFAT lose summary, streams and permissions; a remote target keeps permissions; FTP
// leaves only compress free; a zip with encryption ("CZE", or method 4 with "E") forces compress
// on.
TEST(OptionRulesTest, FileOptionsByMethodFileSystemAndFtp) {
  const FileOptionCase cases[] = {
      {0, fsNtfs, false, "", On, On, On, On, On},
      {0, fsExt4, false, "", On, On, On, On, On},
      {1, fsFat, false, "", Off, Off, Off, On, On},
      {1, fsExtFat, false, "", Off, Off, Off, On, On},
      {1, fsRemote, false, "", Off, Off, On, On, On},
      {0, fsNtfs, true, "", Off, Off, Off, Off, On},
      {0, fsNtfs, false, "C", Off, Off, On, On, On},
      {0, fsNtfs, false, "E", Off, On, On, On, On},
      {0, fsNtfs, false, "CZE", Off, Off, On, On, Set},
      {4, fsNtfs, false, "", Off, Off, Off, Off, On},
      {4, fsNtfs, false, "E", Off, Off, Off, Off, Set},
      {7, fsNtfs, false, "C", Off, Off, Off, Off, On},
  };
  for (const FileOptionCase& c : cases) {
    const TOptionStates s = ComputeOptionStates(Input(c.mode, c.fs, c.ftp, c.flags));
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " fs " << c.fs << " ftp " << c.ftp
                                    << " flags " << c.flags);
    EXPECT_EQ(s.CopySummary, c.summary);
    EXPECT_EQ(s.CopyAltStreams, c.streams);
    EXPECT_EQ(s.CopyPermissions, c.permissions);
    EXPECT_EQ(s.CreationTime, c.creation);
    EXPECT_EQ(s.Compress, c.compress);
  }
}

// zip_size goes into MaxZipSize; groups is the expected Enabled of both the sync and the security
// group; sync_after is SyncMode after the rules.
struct SecurityCase {
  int mode;
  bool ftp;
  const char* flags;
  int sync;
  int sources;
  int64_t zip_size;
  bool groups;
  TOptionState keep_bak, keep_sync, recycler;
  int sync_after;
};

TEST(OptionRulesTest, SynchronisationAndSecurityCopies) {
  // For method 2 with two sources both groups are disabled, the security copies are forced off and
  // SyncMode drops from 1 to 0.
  const SecurityCase cases[] = {
      {0, false, "BY", 1, 1, 0, true, On, On, Off, 1},
      {1, false, "B", 1, 1, 0, true, On, On, On, 1},        // recycle bin usable
      {1, false, "B", 0, 1, 0, true, On, Off, Off, 0},      // no sync: no sync copies
      {2, false, "BY", 1, 1, 0, true, On, On, Off, 1},
      {2, false, "BY", 1, 2, 0, false, Off, Off, Off, 0},   // several folders into one
      {3, false, "BY", 2, 1, 0, true, On, On, Off, 2},
      {4, false, "BY", 1, 1, 0, false, On, Off, Off, 0},    // the one zip keeps copies
      {4, false, "B", 0, 1, 1 << 20, false, Off, Off, Off, 0},  // unless split
      {4, true, "B", 0, 1, 0, false, Off, Off, Off, 0},
      {5, false, "BY", 1, 1, 0, false, Off, Off, Off, 0},
      {1, false, "BYDR", 1, 1, 0, false, Off, Off, Off, 0}, // full backup clears first
      {1, true, "", 1, 1, 0, true, On, On, Off, 1},
  };
  for (const SecurityCase& c : cases) {
    TOptionRuleInput in = Input(c.mode, fsNtfs, c.ftp, c.flags, c.sync, c.sources);
    in.MaxZipSize = c.zip_size;
    const TOptionStates s = ComputeOptionStates(in);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " ftp " << c.ftp << " flags "
                                    << c.flags << " sync " << c.sync);
    EXPECT_EQ(s.SyncGroup.Enabled, c.groups);
    EXPECT_EQ(s.SecureGroup.Enabled, c.groups);
    EXPECT_EQ(s.KeepBak, c.keep_bak);
    EXPECT_EQ(s.KeepSync, c.keep_sync);
    EXPECT_EQ(s.UseRecycler.Enabled, c.recycler.Enabled);
    EXPECT_EQ(s.UseRecycler.Force, c.recycler.Force);
    EXPECT_EQ(s.SyncMode, c.sync_after);
  }
}

// Only NTFS, ReFS and BTRFS targets enable the recycle bin; FAT and exFAT force it off, while
// fsNotAvail disables it but keeps the value.
TEST(OptionRulesTest, RecycleBinOnlyWhereTheDestinationHasOne) {
  struct Case {
    TFileSystem fs;
    bool enabled;
    TOptionForce force;
  } cases[] = {
      {fsNtfs, true, ofNone},  {fsReFS, true, ofNone},    {fsBTRFS, true, ofNone},
      {fsExtFat, false, ofOff}, {fsFat, false, ofOff},    {fsNotAvail, false, ofNone},
  };
  for (const Case& c : cases) {
    const TOptionStates s = ComputeOptionStates(Input(1, c.fs, false, "", 1));
    EXPECT_EQ(s.UseRecycler.Enabled, c.enabled) << c.fs;
    EXPECT_EQ(s.UseRecycler.Force, c.force) << c.fs;
  }
}

// The mode box index comes from the D, A and R letters: DR gives 1, DA 2, DAR 3, while D alone
// gives 0 and clears ClearDest; methods 4 and up always show 1 with the box disabled.
TEST(OptionRulesTest, BackupModeBoxAndArchiveSwitches) {
  struct Case {
    int mode;
    const char* flags;
    int index;
    bool clear;
    bool box_enabled;
    bool switches_enabled;
    bool only_arch_visible;
  } cases[] = {
      {1, "", 0, false, true, true, true},
      {1, "DR", 1, true, true, false, false},    // Full (new)
      {1, "DA", 2, true, true, false, false},    // Differential
      {1, "DAR", 3, true, true, false, false},   // Incremental
      {1, "D", 0, false, true, true, true},      // no switch: Update
      {4, "", 1, false, false, true, false},     // zip methods write anew
      {4, "DR", 1, false, false, true, false},
  };
  for (const Case& c : cases) {
    const TOptionStates s = ComputeOptionStates(Input(c.mode, fsNtfs, false, c.flags));
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.flags);
    EXPECT_EQ(s.BackupModeIndex, c.index);
    EXPECT_EQ(s.ClearDest, c.clear);
    EXPECT_EQ(s.BackupModeBox.Enabled, c.box_enabled);
    EXPECT_EQ(s.UseArch.Enabled, c.switches_enabled);
    EXPECT_EQ(s.ArchBit.Enabled, c.switches_enabled);
    EXPECT_EQ(s.OnlyArch.Visible, c.only_arch_visible);
  }
}

TEST(OptionRulesTest, EncryptionControls) {
  struct Case {
    int mode;
    const char* flags;
    TOptionState names, fix_password;
    bool password_button, zip_panel, crypt_panel;
  } cases[] = {
      {0, "", Off, Off, false, false, true},
      {0, "E", Off, On, false, true, true},
      {4, "E", On, On, false, true, true},
      {4, "EP", On, On, true, true, true},
      {4, "P", TOptionState{true, true, ofOff}, Off, false, false, true},
      {0, "S", Off, Off, false, false, false},  // summary copies lock encryption
  };
  for (const Case& c : cases) {
    const TOptionStates s = ComputeOptionStates(Input(c.mode, fsNtfs, false, c.flags));
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.flags);
    EXPECT_EQ(s.EncryptFilenames, c.names);
    EXPECT_EQ(s.FixPassword, c.fix_password);
    EXPECT_EQ(s.PasswordButton.Enabled, c.password_button);
    EXPECT_EQ(s.ZipEncPanel.Visible, c.zip_panel);
    EXPECT_EQ(s.CryptPanel.Enabled, c.crypt_panel);
  }
}

TEST(OptionRulesTest, VisibilityByFtpAndMethod) {
  const TOptionStates ftp = ComputeOptionStates(Input(0, fsNtfs, true, "C"));
  EXPECT_FALSE(ftp.ReplModeGroup.Visible);
  EXPECT_FALSE(ftp.OtherGroup.Enabled);
  EXPECT_TRUE(ftp.Verify.Enabled);
  EXPECT_FALSE(ftp.WriteCache.Visible);
  EXPECT_FALSE(ftp.NoAttributes.Visible);
  const TOptionStates zip5 = ComputeOptionStates(Input(5, fsNtfs, false, ""));
  EXPECT_TRUE(zip5.ZipName.Visible);
  EXPECT_FALSE(zip5.ZipName.Enabled);
  EXPECT_FALSE(zip5.CompressAsZip.Visible);
  EXPECT_EQ(zip5.CompressAsZip.Force, ofOff);
  const TOptionStates sep = ComputeOptionStates(Input(1, fsNtfs, false, "CZ"));
  EXPECT_FALSE(sep.ZipName.Visible);
  EXPECT_TRUE(sep.CompressAsZip.Visible);
  EXPECT_TRUE(sep.NoCompList.Visible);
  // Junction controls appear only for methods 0 and 6, and following junctions also needs the J
  // flag.
  for (int mode = 0; mode < 8; ++mode) {
    const TOptionStates s = ComputeOptionStates(Input(mode, fsNtfs, false, "J"));
    EXPECT_EQ(s.DriveIdButton.Visible, mode == 0 || mode == 6) << mode;
    EXPECT_EQ(s.FollowJunctions.Enabled, mode == 0 || mode == 6) << mode;
  }
  EXPECT_FALSE(ComputeOptionStates(Input(0, fsNtfs, false, "")).FollowJunctions.Enabled);
}

// While shadow copies are chosen and available, source deletion is forced off; without them the
// shadow box is forced off and deletion is free again.
TEST(OptionRulesTest, ShadowCopiesAndSourceDeletion) {
  TOptionRuleInput in = Input(0, fsNtfs, false, "V");
  TOptionStates s = ComputeOptionStates(in);
  EXPECT_TRUE(s.UseVss.Enabled);
  EXPECT_EQ(s.DeleteSource, Off);
  in.VssAvailable = false;  // as on this platform
  s = ComputeOptionStates(in);
  EXPECT_EQ(s.UseVss, Off);
  EXPECT_EQ(s.DeleteSource, On);
  in.VssAvailable = true;
  // Sources on different volumes disable shadow copies even where they are available.
  in.SourcesShareVolume = false;
  EXPECT_FALSE(ComputeOptionStates(in).UseVss.Enabled);
}

// Method 4 with encryption forces compress on and zip-style compression off, among the other
// forced values checked below.
TEST(OptionRulesTest, ReadingAppliesTheForcedValues) {
  TBackupTaskData task;
  task.DestMode = 4;
  task.Encrypt = true;
  task.Compress = false;
  task.CompressAsZip = true;
  task.CopySummary = true;
  task.CreationTime = true;
  task.SyncMode = 2;
  task.KeepSync = true;
  task.UseRecycler = true;
  task.FollowJunctions = true;
  task.UseVss = true;
  const TOptionStates s = ComputeOptionStates(
      MakeOptionRuleInput(task, fsNtfs, fsNtfs, 1, true, false, false));
  ApplyOptionStates(s, task);
  EXPECT_TRUE(task.Compress);
  EXPECT_FALSE(task.CompressAsZip);
  EXPECT_FALSE(task.CopySummary);
  EXPECT_FALSE(task.CreationTime);
  EXPECT_EQ(task.SyncMode, 0);
  EXPECT_FALSE(task.KeepSync);
  EXPECT_FALSE(task.UseRecycler);
  EXPECT_FALSE(task.FollowJunctions);
  EXPECT_TRUE(task.UseVss);  // the choice is kept; the box is only disabled
}

TEST(OptionRulesTest, ReadTaskFileAppliesTheRules) {
  TBackupForm form;
  form.NewEmptyTask();
  form.Task.DestMode = 2;
  form.Task.SyncMode = 1;
  form.Task.ClearDest = true;
  form.Task.ArchBit = true;
  // Two sources going into one folder under method 2 are the case that disables clearing and
  // synchronising.
  for (int i = 0; i < 2; ++i) {
    form.AddDir(std::make_unique<TExtensionList>(form.NewPeriod, sdmNormal));
    form.Dir(i).VPath = form.Dir(i).SPath = "/nonexistent/" + std::to_string(i);
  }
  form.ApplyOptionRules();
  // One folder receiving two sources is never cleared nor synchronised.
  EXPECT_FALSE(form.Task.ClearDest);
  EXPECT_EQ(form.Task.SyncMode, 0);
}

}  // namespace
}  // namespace sv
