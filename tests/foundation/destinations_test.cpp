/*
 * Tests how backup destinations are located and described. This covers volume-label paths of the
 * form :LABEL:/path resolved against mounted volumes, building and toggling such paths, drive
 * replacement, drive folder names and destination layouts, file-system detection from mount data,
 * state texts, and connecting with user prompts. FakeVolumes supplies a mount table and label
 * links under a temporary root. RecordingPrompts, installed through ScopedDestinationPrompts,
 * records each retry, error and password prompt the code raises.
 */
#include "foundation/destinations.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/languages.h"
#include "tests/foundation/fake_volumes.h"

namespace sv {
namespace {

class RecordingPrompts : public DestinationPrompts {
 public:
  std::vector<std::string> Retries, Errors, Passwords;
  int RetryAnswers = 0;  // how many times to answer Retry
  std::function<void()> OnRetry;
  bool ConfirmRetry(const std::string& message) override {
    Retries.push_back(message);
    if (OnRetry) OnRetry();
    // The post-decrement makes RetryAnswers = 1 answer Retry once and then Cancel, which yields
    // two prompts.
    return RetryAnswers-- > 0;
  }
  void ShowError(const std::string& message) override { Errors.push_back(message); }
  bool QueryPassword(const std::string& caption, const std::string& prompt, std::string&) override {
    Passwords.push_back(caption + "|" + prompt);
    // Every password query is cancelled.
    return false;
  }
};

TEST(Destinations, ResolveVolumePaths) {
  test::FakeVolumes fake;
  struct Case { std::string in; int result; std::string out; std::string label; };
  // Result 1 means the label was found and the path rewritten to its mount point. 0 means the
  // input is not a label path and is left as is. 2 means the label is unknown, hidden or
  // malformed, and the path is unchanged. Labels match without regard to case, the returned label
  // keeps the given spelling, backslashes become slashes, and system stands for the root file
  // system.
  const Case cases[] = {
      {":BACKUP:/Data/Mine", 1, fake / "media/me/BACKUP/Data/Mine", "BACKUP"},
      {":BACKUP:", 1, fake / "media/me/BACKUP/", "BACKUP"},
      {":backup two:\\Data\\x", 1, fake / "media/me/Backup Two/Data/x", "backup two"},
      {":system:/srv", 1, "/srv", "system"},  // the root file system
      {fake / "home/me", 0, fake / "home/me", ""},
      {"relative/dir", 0, "relative/dir", ""},
      {":missing:/x", 2, ":missing:/x", ""},
      {":HIDDEN:/x", 2, ":HIDDEN:/x", ""},  // over-mounted volume
      {":nocolon", 2, ":nocolon", ""},
      {"::/x", 2, "::/x", ""},
      {"", 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string path = c.in, label;
    EXPECT_EQ(ResolveVolumePath(path, label, false), c.result);
    EXPECT_EQ(path, c.out);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(ResolveVolumePathText(c.in, false), c.out);
    // CanResolveVolumePath is true for both result 0 and result 1.
    EXPECT_EQ(CanResolveVolumePath(c.in), c.result != 2);
  }
  EXPECT_EQ(ExtractVolumeLabel(":Backup:/Data"), "Backup");
  EXPECT_EQ(ExtractVolumeLabel("/Data"), "");
}

TEST(Destinations, MissingVolumePromptsUntilInsertedOrCancelled) {
  test::FakeVolumes fake;
  RecordingPrompts prompts;
  ScopedDestinationPrompts scope(prompts);
  std::string path = ":NEWSTICK:/Data", label;

  prompts.RetryAnswers = 1;  // Retry once, then Cancel
  EXPECT_EQ(ResolveVolumePath(path, label, true), 2);
  ASSERT_EQ(prompts.Retries.size(), 2u);
  EXPECT_EQ(prompts.Retries[0], "Volume \"NEWSTICK\" not found!\nPlease insert medium!");
  EXPECT_EQ(path, ":NEWSTICK:/Data");

  // The user plugs the stick in and chooses Retry.
  prompts.Retries.clear();
  prompts.RetryAnswers = 5;
  // OnRetry simulates plugging in the stick: it adds a mount line and a by-label link before
  // answering, so the retried lookup finds the volume after a single prompt.
  prompts.OnRetry = [&] {
    std::filesystem::create_directories(fake / "media/me/NEWSTICK");
    std::string table = test::ReadFile(fake.Dir() / "mountinfo");
    table += "60 22 8:97 / " + fake / "media/me/NEWSTICK" + " rw - vfat /dev/sdg1 rw\n";
    test::WriteFile(fake.Dir() / "mountinfo", table);
    std::filesystem::create_symlink("../../sdg1", fake.Dir() / "dev/disk/by-label/NEWSTICK");
  };
  EXPECT_EQ(ResolveVolumePath(path, label, true), 1);
  EXPECT_EQ(prompts.Retries.size(), 1u);
  EXPECT_EQ(path, fake / "media/me/NEWSTICK/Data");
  EXPECT_EQ(label, "NEWSTICK");
}

TEST(Destinations, MakeAndToggleVolumePaths) {
  test::FakeVolumes fake;
  RecordingPrompts prompts;
  ScopedDestinationPrompts scope(prompts);
  // A path is converted only when it lies on the labelled mount. An empty label, or a path on
  // another mount such as the share, comes back unchanged, and the mount root itself becomes
  // :BACKUP:/.
  EXPECT_EQ(MakeVolumePath(fake / "media/me/BACKUP/Data/x", "BACKUP"), ":BACKUP:/Data/x");
  EXPECT_EQ(MakeVolumePath(fake / "media/me/BACKUP", "BACKUP"), ":BACKUP:/");
  EXPECT_EQ(MakeVolumePath(fake / "media/me/BACKUP/Data", ""), fake / "media/me/BACKUP/Data");
  EXPECT_EQ(MakeVolumePath(fake / "net/share/x", "Share"), fake / "net/share/x");

  // ToggleVolumePath converts in both directions. For a path whose volume has no label it returns
  // an empty string and reports an error naming that volume's mount point.
  EXPECT_EQ(ToggleVolumePath(":BACKUP:/Data"), fake / "media/me/BACKUP/Data");
  EXPECT_EQ(ToggleVolumePath(fake / "media/me/Backup Two/Data"), ":Backup Two:/Data");
  EXPECT_TRUE(prompts.Errors.empty());
  EXPECT_EQ(ToggleVolumePath(fake / "home/me"), "");
  ASSERT_EQ(prompts.Errors.size(), 1u);
  EXPECT_EQ(prompts.Errors[0], "No volume name available for " + fake / "home");
}

TEST(Destinations, ReplaceSourceDrive) {
  struct Case { const char* path; const char* repl; const char* out; };
  // The replacement is written old=new. Drive letters match without regard to case, and every
  // occurrence is replaced, including a later C: in the path. An empty side leaves the path
  // unchanged. Path prefixes match only whole components, so /media/old does not match
  // /media/older, and trailing slashes on either side are evened out.
  const Case cases[] = {
      {"C:\\Data", "C=D:", "D:\\Data"},
      {"c:\\Data\\C:x", "C=D:", "D:\\Data\\D:x"},
      {"E:\\Data", "C=D:", "E:\\Data"},
      {"C:\\Data", "", "C:\\Data"},
      {"C:\\Data", "C=", "C:\\Data"},
      {"C:\\Data", "=D:", "C:\\Data"},
      {"/media/old/Data", "/media/old=/media/new/", "/media/new/Data"},
      {"/media/older/Data", "/media/old=/media/new", "/media/older/Data"},
      {"/media/old", "/media/old/=/mnt/x", "/mnt/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.repl);
    EXPECT_EQ(ReplaceSourceDrive(c.path, c.repl), c.out);
  }
}

TEST(Destinations, DriveFoldersAndLayouts) {
  test::FakeVolumes fake;
  struct FolderCase { const char* templ; std::string drive; std::string out; };
  // A ? in the template is replaced by the drive letter or volume name, and a template without one
  // gets the name appended. UNC paths use server/share and drop the template. The root becomes
  // root, labelled mounts use their label, unlabelled ones use the mount point's name, and each
  // result ends in /.
  const FolderCase folders[] = {
      {"Drv?", "c:", "DrvC/"},
      {"Drive", "c:", "DriveC/"},
      {"Drv?", "//srv/share", "srv/share/"},
      {"Drv?", "\\\\srv\\share", "srv/share/"},
      {"Drv?", "/", "Drvroot/"},
      {"Lw?", "/", "Lwroot/"},
      {"Drv?", fake / "media/me/BACKUP", "DrvBACKUP/"},
      {"?-disk", fake / "media/me/Backup Two", "Backup Two-disk/"},
      {"Drv?", fake / "home", "Drvhome/"},  // no label: the mount point's name
      {"Drv?", "relative", "relative/"},
  };
  for (const FolderCase& c : folders) {
    SCOPED_TRACE(c.drive);
    EXPECT_EQ(MakeDriveFolder(c.templ, c.drive), c.out);
  }
  // A letter is returned only if the template contains ? and the folder supplies a letter in its
  // place; otherwise the result is '\0'.
  EXPECT_EQ(DriveLetterFromFolder("DrvC", "Drv?"), 'C');
  EXPECT_EQ(DriveLetterFromFolder("Drv", "Drv?"), '\0');
  EXPECT_EQ(DriveLetterFromFolder("DrvC", "Drive"), '\0');
  // The name is what remains after the template text and the trailing slash are stripped. A folder
  // that does not match the template gives an empty name.
  EXPECT_EQ(DriveNameFromFolder("Drvroot/", "Drv?"), "root");
  EXPECT_EQ(DriveNameFromFolder("Backup Two-disk", "?-disk"), "Backup Two");
  EXPECT_EQ(DriveNameFromFolder("Lwroot", "Drv?"), "");

  // The drive is the mount point for local paths, / for paths on the root file system,
  // //server/share for UNC paths and the letter for drive paths. A relative path has no drive.
  EXPECT_EQ(GetPathDrive(fake / "home/me/x"), fake / "home");
  EXPECT_EQ(GetPathDrive("/etc"), "/");
  EXPECT_EQ(GetPathDrive("//srv/share/x"), "//srv/share");
  EXPECT_EQ(GetPathDrive("C:\\x"), "C:");
  EXPECT_EQ(GetPathDrive("x/y"), "");

  struct LayoutCase { int layout; std::string source; std::string out; };
  const std::string home = fake / "home/me";
  // Layouts 0, 4, 5 and 6 give destination/drive folder/path below the mount. Layouts 1 and 7
  // append the whole path, with any drive letter dropped, and layout 2 uses the destination alone.
  // Layout 3 keeps only the last component. Every result ends in /.
  const LayoutCase layouts[] = {
      {0, home, "/bak/Drvhome/me/"},
      {4, home, "/bak/Drvhome/me/"},
      {5, fake / "media/me/BACKUP/Data", "/bak/DrvBACKUP/Data/"},
      {6, "/etc/x", "/bak/Drvroot/etc/x/"},
      {0, fake / "home", "/bak/Drvhome/"},
      {0, "C:\\Users\\Me", "/bak/DrvC/Users/Me/"},
      {0, "//srv/share/dir", "/bak/srv/share/dir/"},
      {1, home, "/bak" + home + "/"},
      {7, "/etc/x/", "/bak/etc/x/"},
      {1, "C:\\Users\\Me", "/bak/Users/Me/"},
      {2, home, "/bak/"},
      {3, home, "/bak/me/"},
      {3, "C:\\Users\\Me", "/bak/Me/"},
      {1, "/", "/bak/"},
  };
  for (const LayoutCase& c : layouts) {
    SCOPED_TRACE(std::to_string(c.layout) + " " + c.source);
    EXPECT_EQ(BuildDestDir(c.layout, "Drv?", "/bak", c.source), c.out);
  }

  // GetPathRoot is the drive with a trailing separator. Backslash UNC roots keep their
  // backslashes, a bare //srv still gets a slash, and a drive letter gets / rather than \.
  EXPECT_EQ(GetPathRoot(fake / "home/me"), fake / "home/");
  EXPECT_EQ(GetPathRoot("/etc/x"), "/");
  EXPECT_EQ(GetPathRoot("//srv/share/dir"), "//srv/share/");
  EXPECT_EQ(GetPathRoot("\\\\srv\\share\\dir"), "\\\\srv\\share\\");
  EXPECT_EQ(GetPathRoot("//srv"), "//srv/");
  EXPECT_EQ(GetPathRoot("C:\\x"), "C:/");
  EXPECT_EQ(GetPathRoot("relative"), "");
}

TEST(Destinations, DefaultDriveIdFollowsTheLanguage) {
  ScopedLanguageState keep;
  struct Case { const char* code; const char* id; };
  // Only a primary subtag of de, in any case, selects Lw?; dex and the empty code fall back to
  // Drv?.
  const Case cases[] = {{"de", "Lw?"}, {"DE", "Lw?"}, {"de-AT", "Lw?"}, {"en", "Drv?"},
                        {"", "Drv?"}, {"dex", "Drv?"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    LanguageSettings().CurrentLangCode = c.code;
    EXPECT_EQ(GetDefaultDriveId(), c.id);
  }
}

// Linux file systems must never be taken for FAT: a FAT destination splits or
// refuses files over 4 GiB.
TEST(Destinations, FileSystemsOfLinuxMountsAreNeverFat) {
  struct Case { const char* name; TFileSystem fs; };
  // Only vfat, msdos and FAT32 map to fsFat. Unrecognised local types, including NTFS drivers
  // through FUSE, map to fsNtfs, network types map to fsRemote, and an empty name maps to fsLtfs.
  // Surrounding blanks are trimmed.
  const Case cases[] = {
      {"ext4", fsExt4},     {"btrfs", fsBTRFS},  {"xfs", fsNtfs},      {"zfs", fsNtfs},
      {"ext3", fsNtfs},     {"ext2", fsNtfs},    {"f2fs", fsNtfs},     {"tmpfs", fsNtfs},
      {"overlay", fsNtfs},  {"ntfs3", fsNtfs},   {"fuseblk", fsNtfs},  {"NTFS", fsNtfs},
      {"vfat", fsFat},      {"msdos", fsFat},    {"FAT32", fsFat},     {"exfat", fsExtFat},
      {"exFAT", fsExtFat},  {"cifs", fsRemote},  {"nfs4", fsRemote},   {"fuse.sshfs", fsRemote},
      {"ReFS", fsReFS},     {"CryptomatorFS", fsCryptomat},            {"LTFS", fsLtfs},
      {"", fsLtfs},         {" ext4 ", fsExt4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileSystemFromName(c.name), c.fs);
  }

  test::FakeVolumes fake;
  struct PathCase { std::string path; TFileSystem fs; };
  // A path is judged by the mount it lies under, and label paths are resolved first. A path whose
  // label or mount cannot be found gives fsNotAvail.
  const PathCase paths[] = {
      {fake / "home/me", fsExt4},
      {fake / "mnt/over/x", fsBTRFS},
      {fake / "ram", fsNtfs},
      {fake / "media/me/BACKUP/Data", fsFat},
      {":BACKUP:/Data", fsFat},
      {fake / "media/me/Backup Two", fsExtFat},
      {fake / "net/share/x", fsRemote},
      {fake / "net/nfs", fsRemote},
      {"//srv/share", fsRemote},
      {":missing:/x", fsNotAvail},
      {"/media/me/GONE/x", fsNotAvail},
      {"", fsNotAvail},
  };
  for (const PathCase& c : paths) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetDestFileSystem(c.path), c.fs);
  }

  const std::pair<TFileSystem, const char*> texts[] = {
      {fsNotAvail, "n/a"}, {fsNtfs, "NTFS"},   {fsExtFat, "exFAT"},
      {fsLtfs, "LTFS"},    {fsRemote, "Remote"}, {fsReFS, "ReFS"},
      {fsBTRFS, "BTRFS"},  {fsCryptomat, "CryptomatorFS"}, {fsExt4, "Ext4"},
      {fsFat, "FAT/FAT32"}};
  for (const auto& [fs, text] : texts) EXPECT_EQ(FileSystemText(fs), text);
}

TEST(Destinations, StateTexts) {
  test::FakeVolumes fake;
  struct Case { std::string dest; int state; std::string prefix; };
  // State 0 is local, 1 is server and 2 is not available. The local text names the mount point for
  // label paths, then the free space in parentheses.
  const Case cases[] = {
      {":missing:/x", 2, "Backup destination not available"},
      {":BACKUP:/Data", 0, "Backup destination on local drive " + fake / "media/me/BACKUP" + " ("},
      {fake / "home/me", 0, "Backup destination on local drive ("},
      {fake / "net/share", 1, "Backup destination on server"},
      {"/media/me/GONE/x", 2, "Backup destination not available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dest);
    int state = -1;
    std::string text = GetDestinationState(c.dest, state);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(text.substr(0, c.prefix.size()), c.prefix);
    // (free space moves while other tests write: compare the fixed part)
    EXPECT_EQ(GetDestinationStateText(c.dest).substr(0, c.prefix.size()), c.prefix);
    if (c.prefix.back() == '(') {
      EXPECT_NE(text.find(" free of "), std::string::npos) << text;
    }
  }
}

TEST(Destinations, ConnectDestination) {
  test::FakeVolumes fake;
  RecordingPrompts prompts;
  ScopedDestinationPrompts scope(prompts);
  std::string path = ":BACKUP:/Data";
  // The label path is resolved in place.
  EXPECT_TRUE(ConnectDestinationPath("Task", path, true));
  EXPECT_EQ(path, fake / "media/me/BACKUP/Data");
  path = fake / "home/me";
  EXPECT_TRUE(ConnectDestinationPath("Task", path, true));
  path = ":missing:/x";
  // With the third argument true the failure is silent; with false, one Retry prompt appears, and
  // RetryAnswers of 0 cancels it.
  EXPECT_FALSE(ConnectDestinationPath("Task", path, true));
  EXPECT_TRUE(prompts.Retries.empty());  // silent: no prompt
  EXPECT_FALSE(ConnectDestinationPath("Task", path, false));
  EXPECT_EQ(prompts.Retries.size(), 1u);
  path = "/media/me/GONE/x";
  EXPECT_FALSE(ConnectDestinationPath("Task", path, true));
  // A share with a user but no password: asks, and the user cancels.
  path = fake / "net/share/dir";
  // A user name with an empty password triggers a password query whose caption is the task name;
  // cancelling makes the connection fail.
  EXPECT_FALSE(ConnectDestination("Task", "me", "", false, path));
  ASSERT_EQ(prompts.Passwords.size(), 1u);
  EXPECT_EQ(prompts.Passwords[0], "Task|Network connection to \"" + fake / "net/share/dir" +
                                      "\" for user \"me\" requires a password!");
}

TEST(Destinations, SmallHelpers) {
  // Info files count only when the first argument is true, and the names match without regard to
  // case.
  EXPECT_TRUE(IsBackupInfoFile(true, "$timestamp.SVU"));
  EXPECT_TRUE(IsBackupInfoFile(true, "VssBackupDoc.xml"));
  EXPECT_FALSE(IsBackupInfoFile(false, "$TimeStamp.svu"));
  EXPECT_FALSE(IsBackupInfoFile(true, "other.svu"));
  EXPECT_TRUE(IsLinkFile("dir/x.SVLINK"));
  // Only a final .svlink extension counts, in any case; a bare svlink name is not a link file.
  EXPECT_FALSE(IsLinkFile("x.svlink.txt"));
  EXPECT_FALSE(IsLinkFile("svlink"));
  struct Case { std::string pwd; int mode; };
  // KeyModeOfPassword gives 0 for an empty password, 1 for up to 15 characters and 3 from 16 on.
  // It counts characters, not UTF-8 bytes.
  const Case cases[] = {{"", 0}, {"a", 1}, {std::string(15, 'x'), 1}, {std::string(16, 'x'), 3},
                        {"äöüäöüäöüäöüäöü", 1}};  // 15 characters, 30 bytes
  for (const Case& c : cases) EXPECT_EQ(KeyModeOfPassword(c.pwd), c.mode) << c.pwd;
}

TEST(Destinations, NetGetVolThreadReadsSpaceInTheBackground) {
  test::TempDir dir;
  std::atomic<int> calls{0};
  // Each callback runs once the thread's work is done, with Terminated() already true. The
  // callback also runs for a directory that does not exist, which then reports no success and zero
  // space.
  TNetGetVolThread ok(dir.path().string(), [&](TNetGetVolThread& t) {
    EXPECT_TRUE(t.Terminated());
    ++calls;
  });
  TNetGetVolThread missing(dir / "missing", [&](TNetGetVolThread&) { ++calls; });
  ok.Start();
  missing.Start();
  ok.Wait();
  missing.Wait();
  EXPECT_EQ(calls.load(), 2);
  EXPECT_TRUE(ok.Success());
  EXPECT_GT(ok.TotalSpace(), 0u);
  EXPECT_FALSE(missing.Success());
  EXPECT_EQ(missing.TotalSpace(), 0u);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// "fuseblk" says nothing about what is mounted: a FAT stick through FUSE
// keeps its 4 GiB limit. What udev found on the device decides; without
// that a probe file does.
TEST(Destinations, GenericFuseMountsAreJudgedByTheirDevice) {
  test::TempDir dir;
  // The canonical form makes the mount points written into the table match the resolved form of
  // the test paths.
  const std::string root = std::filesystem::canonical(dir.path()).string() + "/m";
  std::string table;
  int id = 60;
  struct Case { const char* name; const char* dev; const char* udev_type; TFileSystem fs; };
  const Case cases[] = {
      {"fat", "sdg1", "vfat", fsFat},
      {"ntfs", "sdh1", "ntfs", fsNtfs},
      {"exfat", "sdi1", "exfat", fsExtFat},
      {"unknown", "sdj1", nullptr, fsNtfs},  // probed: a 4 GiB file fits here
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories(root + "/" + c.name);
    // Each mountinfo line lists id, parent, major:minor, root, mount point, options, the separator
    // -, the type fuseblk and the device. Each mount gets major 8 and minor equal to its id.
    table += std::to_string(id) + " 1 8:" + std::to_string(id) + " / " + root + "/" + c.name +
             " rw - fuseblk /dev/" + c.dev + " rw\n";
    // sys/<dev>/dev holds the major:minor that names the udev record b8:<minor>, whose ID_FS_TYPE
    // gives the real file system.
    test::WriteFile(dir / (std::string("sys/") + c.dev + "/dev"), "8:" + std::to_string(id) + "\n");
    if (c.udev_type)
      test::WriteFile(dir / ("udev/b8:" + std::to_string(id)),
                      std::string("S:disk/by-uuid/x\nE:ID_FS_TYPE=") + c.udev_type + "\nE:ID_FS_USAGE=filesystem\n");
    ++id;
  }
  test::WriteFile(dir / "mountinfo", "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n" + table);
  MountPaths paths;
  paths.mountinfo = dir / "mountinfo";
  // Label and UUID links point at a directory that does not exist, so only the sys and udev data
  // can decide.
  paths.disk_by_label = dir / "none";
  paths.disk_by_uuid = dir / "none";
  paths.sys_class_block = dir / "sys";
  paths.udev_data = dir / "udev";
  ScopedMountPaths scope(paths);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A device without a udev record gives an empty type.
    EXPECT_EQ(BlockDeviceFsType(c.dev), c.udev_type ? c.udev_type : "");
    EXPECT_EQ(GetDestFileSystem(root + "/" + c.name + "/backup"), c.fs);
  }
  // The probe leaves nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(root + "/unknown"));
}

}  // namespace
}  // namespace sv
