/*
 * Tests how network shares are reached through gvfs mounts rather than direct SMB calls. UNC texts
 * are split and mapped to mount folders under XDG_RUNTIME_DIR, and gio messages become Windows
 * error codes. ConnectNetResource runs "gio mount" through a fake process runner and feeds the
 * account on standard input. Connect, GetConnectedUser, GetConnectedRemoteName and
 * DisconnectNetResource share a connection state that lasts between calls, so the fixture closes
 * it before and after each test. The last tests check that CanWriteToDirectory probes a folder
 * with its own file and removes whatever it made, even when a parallel run removes a folder in
 * between.
 */
#include "foundation/network_shares.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/fake_process_runner.h"
#include "platform/file_system.h"
#include "platform/mounts.h"
#include "platform/system_services.h"
#include "platform/win_errors.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// A user session with its own runtime folder (where gvfs mounts live), gio
// answered by a fake runner, and no connection state left from other tests.
class SharesTest : public ::testing::Test {
 protected:
  // The guards are declared after system_ and runner_, so they install fakes that already exist
  // and are removed before those fakes are destroyed.
  SharesTest() : system_scope_(system_), runner_scope_(runner_) {
    system_.Env["XDG_RUNTIME_DIR"] = runtime_.path().string();
    runner_.SetPrograms({"gio"});
    // The connection is closed after the fakes are in place, so any gio call it makes reaches the
    // fake. The recorded calls are then cleared so that each test counts only its own.
    CloseNetConnection();
    runner_.Calls.clear();
  }
  ~SharesTest() override {
    CloseNetConnection();
  }

  std::string GvfsFolder(const std::string& server, const std::string& share) {
    // The folder name follows the gvfs smb-share form that UncToLocalPath and GetNetResource look
    // for.
    return runtime_ / ("gvfs/smb-share:server=" + server + ",share=" + share + ",user=bob");
  }
  void Mount(const std::string& server, const std::string& share) {
    fs::create_directories(GvfsFolder(server, share));
  }
  // gio answers every call with the next outcome; the last one repeats.
  void Answer(std::vector<FakeOutcome> outcomes) {
    outcomes_ = std::move(outcomes);
    runner_.SetHandler([this](const ProcessSpec& spec) {
      // next_ is clamped to the last outcome, so Answer needs at least one outcome.
      FakeOutcome o = outcomes_[std::min(next_, outcomes_.size() - 1)];
      ++next_;
      // A successful mount shows up where gvfs puts it.
      if (o.ExitCode == 0 && spec.Args.size() == 3 && spec.Args[1] == "mount") Mount("srv", "data");
      return o;
    });
  }
  static FakeOutcome Fails(const std::string& text) {
    FakeOutcome o;
    o.ExitCode = 2;
    // Exit code 2 together with an error line in gio's own form is what the code maps back to an
    // error code.
    o.Output = "gio: smb://srv/data/: " + text + "\n";
    return o;
  }

  test::TempDir runtime_;
  FakeSystemServices system_;
  ScopedSystemServices system_scope_;
  FakeProcessRunner runner_;
  ScopedProcessRunner runner_scope_;
  std::vector<FakeOutcome> outcomes_;
  size_t next_ = 0;
};

// The message text alone decides the code, and anything unrecognised becomes ERROR_NOT_CONNECTED.
TEST(NetworkSharesTest, GioMessagesMapToCodes) {
  struct Case {
    const char* message;
    int code;
  } cases[] = {
      {"Failed to mount Windows share: Permission denied", ERROR_LOGON_FAILURE},
      {"Failed to mount Windows share: Connection timed out", ERROR_NETNAME_DELETED},
      {"Failed to mount Windows share: Software caused connection abort", ERROR_NETNAME_DELETED},
      {"Failed to mount Windows share: No such file or directory", ERROR_BAD_NETPATH},
      {"Failed to mount Windows share: Connection refused", ERROR_BAD_NETPATH},
      {"Failed to mount Windows share: Name or service not known", ERROR_BAD_NETPATH},
      {"Location is already mounted", kErrorAlreadyAssigned},
      {"The specified location is not mounted", ERROR_NOT_CONNECTED},
      {"Password dialog cancelled", ERROR_LOGON_FAILURE},
      {"Operation not supported", ERROR_NOT_SUPPORTED},
      {"Something nobody expected", ERROR_NOT_CONNECTED},
  };
  for (const auto& c : cases) EXPECT_EQ(GioErrorToWinError(c.message), c.code) << c.message;
}

// Both slash kinds are accepted, and rest is given with forward slashes. A server without a share
// still counts. Three leading slashes, a local path or a drive letter are rejected and leave all
// outputs empty.
TEST(NetworkSharesTest, SplitUncPath) {
  struct Case {
    const char* path;
    bool ok;
    const char* server;
    const char* share;
    const char* rest;
  } cases[] = {
      {"\\\\srv\\data\\backup\\2024", true, "srv", "data", "backup/2024"},
      {"//srv/data/", true, "srv", "data", ""},
      {"\\\\srv", true, "srv", "", ""},
      {"/home/me", false, "", "", ""},
      {"///x", false, "", "", ""},
      {"C:\\data", false, "", "", ""},
  };
  for (const auto& c : cases) {
    std::string server, share, rest;
    EXPECT_EQ(SplitUncPath(c.path, server, share, rest), c.ok) << c.path;
    EXPECT_EQ(server, c.server) << c.path;
    EXPECT_EQ(share, c.share) << c.path;
    EXPECT_EQ(rest, c.rest) << c.path;
  }
}

TEST_F(SharesTest, UncTextsReachTheShareThroughItsMount) {
  // Before a mount exists there is no local path. Server and share are matched regardless of case,
  // and the result uses the spelling of the mount folder.
  EXPECT_EQ(UncToLocalPath("\\\\srv\\data\\dir"), "");
  Mount("Srv", "DATA");
  EXPECT_EQ(UncToLocalPath("\\\\srv\\data\\dir\\file"), GvfsFolder("Srv", "DATA") + "/dir/file");
  EXPECT_EQ(UncToLocalPath("//SRV/data"), GvfsFolder("Srv", "DATA"));
  EXPECT_EQ(UncToLocalPath("/home/me"), "/home/me");
  EXPECT_TRUE(IsPathReachable("//srv/data"));
  EXPECT_FALSE(IsPathReachable("//srv/data/missing"));  // gio is asked once, in vain
}

// Even without a mount, the remote name is filled in as //server/share next to the not-connected
// code.
TEST_F(SharesTest, GetNetResource) {
  TNetResource res;
  EXPECT_EQ(GetNetResource("\\\\srv\\data\\x", res), ERROR_NOT_CONNECTED);
  EXPECT_EQ(res.LocalName, "");
  EXPECT_EQ(res.RemoteName, "//srv/data");

  test::TempDir dir;
  // One cifs mount whose source is a UNC text and one gvfs fuse mount, above the root file system.
  test::WriteFile(dir / "mountinfo",
                  "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                  "40 22 0:50 / /mnt/share rw - cifs \\\\srv\\data rw,vers=3.0\n"
                  "41 22 0:51 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n");
  MountPaths paths;
  paths.mountinfo = dir / "mountinfo";
  ScopedMountPaths scope(paths);
  EXPECT_EQ(GetNetResource("/mnt/share/backup", res), 0);
  EXPECT_EQ(res.LocalName, "/mnt/share");
  EXPECT_EQ(res.RemoteName, "//srv/data");
  // The share part of a gvfs folder name is decoded, so %20 becomes a space in the remote name.
  EXPECT_EQ(GetNetResource("/run/user/1000/gvfs/smb-share:server=nas,share=pub%20lic/x", res), 0);
  EXPECT_EQ(res.LocalName, "/run/user/1000/gvfs/smb-share:server=nas,share=pub%20lic");
  EXPECT_EQ(res.RemoteName, "//nas/pub lic");
  // A local path resolves to the root mount and has no remote name.
  EXPECT_EQ(GetNetResource("/srv/local", res), ERROR_NOT_CONNECTED);
  EXPECT_EQ(res.LocalName, "/");
  EXPECT_EQ(res.RemoteName, "");
}

TEST_F(SharesTest, AccountConnectionsAreMadeAndCancelled) {
  Answer({FakeOutcome{}});
  TUserAccount account;
  SetUserAccount("WORK\\bob", "s3cret", account);
  EXPECT_EQ(ConnectNetResource("\\\\srv\\data\\backup", "", account, false, true), 0);
  ASSERT_EQ(runner_.Calls.size(), 1u);
  EXPECT_EQ(runner_.Calls[0].Args, (std::vector<std::string>{"gio", "mount", "smb://srv/data"}));
  EXPECT_EQ(runner_.Calls[0].Input, ChildInput::Data);
  // The account text with a domain is split, and gio reads user, domain and password each on its
  // own line.
  EXPECT_EQ(runner_.Calls[0].InputData, "bob\nWORK\ns3cret\n");
  std::string user;
  EXPECT_TRUE(GetConnectedUser(user));
  EXPECT_EQ(user, "WORK\\bob");
  EXPECT_EQ(GetConnectedRemoteName(), "//srv/data");

  std::string remote;
  // Disconnect returns what was connected and unmounts with -u. A second call holds nothing,
  // returns -1 and clears remote.
  EXPECT_EQ(DisconnectNetResource(remote, user), 0);
  EXPECT_EQ(remote, "//srv/data");
  EXPECT_EQ(user, "WORK\\bob");
  EXPECT_EQ(runner_.Calls.back().Args,
            (std::vector<std::string>{"gio", "mount", "-u", "smb://srv/data"}));
  EXPECT_EQ(DisconnectNetResource(remote, user), -1);
  EXPECT_EQ(remote, "");
}

// A share that is already mounted counts as connected without running gio. Since this run did not
// mount it, DisconnectNetResource returns -1 and runs nothing.
TEST_F(SharesTest, ReachableShareNeedsNoConnection) {
  Mount("srv", "data");
  EXPECT_EQ(ConnectNetResource("//srv/data", "", TUserAccount{}, false, true), 0);
  EXPECT_TRUE(runner_.Calls.empty());
  EXPECT_EQ(GetConnectedRemoteName(), "//srv/data");
  std::string remote, user;
  EXPECT_EQ(DisconnectNetResource(remote, user), -1);  // not ours to cancel
  EXPECT_TRUE(runner_.Calls.empty());

  // Also with an account: a mount that is there already stays.
  EXPECT_EQ(ConnectNetResource("//srv/data", "", TUserAccount{"bob", "pw"}, false, true), 0);
  // A mount that already exists records no user, even when an account is given.
  EXPECT_FALSE(GetConnectedUser(user));
  EXPECT_TRUE(runner_.Calls.empty());
}

// Each case starts with no mount and a fresh answer list. Without an account or a default user,
// nothing is run and logon fails. A default user is sent with an empty domain and password, and
// "already mounted" counts as success. A timeout followed by success takes two calls.
TEST_F(SharesTest, FailuresGiveTheirCodes) {
  const TUserAccount none;
  const TUserAccount bob{"bob", "wrong"};
  struct Case {
    const char* name;
    TUserAccount account;
    const char* default_user;
    std::vector<FakeOutcome> gio;
    int code;
    size_t calls;
  } cases[] = {
      {"no account, no default user", none, "", {FakeOutcome{}}, ERROR_LOGON_FAILURE, 0},
      {"bad password", bob, "", {Fails("Failed to mount Windows share: Permission denied")},
       ERROR_LOGON_FAILURE, 1},
      {"no such server", bob, "", {Fails("Failed to mount Windows share: No such file or directory")},
       ERROR_BAD_NETPATH, 1},
      {"default user, already mounted", none, "guest", {Fails("Location is already mounted")}, 0, 1},
      {"default user, refused", none, "guest", {Fails("Permission denied")}, ERROR_LOGON_FAILURE, 1},
      {"second try works", bob, "", {Fails("Connection timed out"), FakeOutcome{}}, 0, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    runner_.Calls.clear();
    next_ = 0;
    fs::remove_all(runtime_ / "gvfs");
    Answer(c.gio);
    EXPECT_EQ(ConnectNetResource("//srv/data", c.default_user, c.account, false, true), c.code);
    EXPECT_EQ(runner_.Calls.size(), c.calls);
    if (c.default_user[0] != '\0' && !runner_.Calls.empty()) {
      EXPECT_EQ(runner_.Calls[0].InputData, "guest\n\n\n");
    }
  }
  fs::remove_all(runtime_ / "gvfs");
  // With gio unavailable, connecting gives ERROR_NOT_SUPPORTED.
  runner_.SetPrograms({});
  EXPECT_EQ(ConnectNetResource("//srv/data", "", bob, false, true), ERROR_NOT_SUPPORTED);
}

TEST_F(SharesTest, AShareThatStaysGoneIsTriedThreeTimes) {
  // Every answer is a timeout, and ConnectNetResource stops after three attempts.
  Answer({Fails("Failed to mount Windows share: Connection timed out")});
  EXPECT_EQ(ConnectNetResource("//srv/data", "", TUserAccount{"bob", "pw"}, false, true),
            ERROR_NETNAME_DELETED);
  EXPECT_EQ(runner_.Calls.size(), 3u);
}

// Counts how often it is asked and for which remote, fills in fixed credentials and returns
// answer.
class ScriptedPrompt : public CredentialPrompt {
 public:
  bool AskCredentials(const std::string& remote, std::string& user,
                      std::string& password) override {
    ++asked;
    last_remote = remote;
    user = "alice";
    password = "right";
    return answer;
  }
  bool answer = true;
  int asked = 0;
  std::string last_remote;
};

TEST_F(SharesTest, PromptAfterAFailure) {
  // The headless prompt cancels.
  Answer({Fails("Permission denied")});
  // With the fourth argument true, a logon failure turns to the installed prompt. Without a
  // scripted prompt, the call ends in ERROR_CANCELLED.
  EXPECT_EQ(ConnectNetResource("//srv/data", "", TUserAccount{"bob", "x"}, true, true),
            ERROR_CANCELLED);

  ScriptedPrompt prompt;
  ScopedCredentialPrompt scope(prompt);
  runner_.Calls.clear();
  next_ = 0;
  Answer({Fails("Permission denied"), FakeOutcome{}});
  EXPECT_EQ(ConnectNetResource("//srv/data", "", TUserAccount{"bob", "x"}, true, false), 0);
  EXPECT_EQ(prompt.asked, 1);
  EXPECT_EQ(prompt.last_remote, "//srv/data");
  ASSERT_EQ(runner_.Calls.size(), 2u);
  // The prompted account has no domain, so the middle line is empty.
  EXPECT_EQ(runner_.Calls[1].InputData, "alice\n\nright\n");
  EXPECT_EQ(GetConnectedRemoteName(), "//srv/data");
  std::string user;
  EXPECT_FALSE(GetConnectedUser(user));  // interactive connections stay

  // A bad path is not worth asking for an account.
  fs::remove_all(runtime_ / "gvfs");
  next_ = 0;
  Answer({Fails("No such file or directory")});
  EXPECT_EQ(ConnectNetResource("//srv/data", "", TUserAccount{"bob", "x"}, true, true),
            ERROR_BAD_NETPATH);
  // A path error is returned directly, without a second prompt.
  EXPECT_EQ(prompt.asked, 1);

  // The user gives up.
  prompt.answer = false;
  next_ = 0;
  Answer({Fails("Permission denied")});
  EXPECT_EQ(ConnectNetResource("//srv/data", "", TUserAccount{"bob", "x"}, true, true),
            ERROR_CANCELLED);
}

TEST_F(SharesTest, LocalPathsNeedNoConnection) {
  test::TempDir dir;
  // A local folder is neither mounted nor checked through gio.
  EXPECT_EQ(ConnectNetResource(dir.path().string(), "", TUserAccount{"bob", "pw"}, true, false), 0);
  EXPECT_TRUE(runner_.Calls.empty());
  EXPECT_TRUE(IsPathReachable(dir.path().string()));
  EXPECT_TRUE(IsDiskAccessible(dir.path().string()));
  // A share that is not mounted is not accessible.
  EXPECT_FALSE(IsDiskAccessible("//srv/none"));
}

// Files whose names resemble probes stay untouched, and the count of four entries afterwards shows
// that the probe file is gone.
TEST(CanWriteToDirectoryTest, NeverTouchesFilesOfTheUserNorLeavesItsProbe) {
  test::TempDir dir;
  // Files of the user that look like probes of other programs stay as they
  // are, and the probe itself is gone afterwards.
  for (const char* name : {"test-000.tmp", "test-537.tmp", ".test.svtmp", "test.tmp"})
    test::WriteFile(dir / name, std::string("keep ") + name);
  EXPECT_TRUE(CanWriteToDirectory(dir.path().string()));
  for (const char* name : {"test-000.tmp", "test-537.tmp", ".test.svtmp", "test.tmp"})
    EXPECT_EQ(test::ReadFile(dir / name), std::string("keep ") + name);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);
}

// A parallel run made the folder for its own probe and removes it again just
// before this run writes its probe into it.
class VanishingFolderFileSystem : public FileSystemWrapper {
 public:
  explicit VanishingFolderFileSystem(const fs::path& folder)
      : FileSystemWrapper(FileSystem::Posix()), folder_(folder) {}
  int Open(const std::string& path, const OpenOptions& options,
           std::unique_ptr<FileHandle>* out) override {
    if (path.find("/.test.svtmp-") != std::string::npos) RemoveOnce();
    return FileSystemWrapper::Open(path, options, out);
  }
  int MakeDir(const std::string& path, uint32_t mode) override {
    if (path.starts_with(folder_.string() + "/")) RemoveOnce();
    return FileSystemWrapper::MakeDir(path, mode);
  }

 private:
  void RemoveOnce() {
    if (!removed_) fs::remove(folder_);
    removed_ = true;
  }
  fs::path folder_;
  // Removing only once lets the retry in CanWriteToDirectory succeed.
  bool removed_ = false;
};

TEST(CanWriteToDirectoryTest, AFolderRemovedByAParallelProbeIsTriedAgain) {
  test::TempDir dir;
  fs::create_directory(dir / "shared");
  VanishingFolderFileSystem vanishing(dir / "shared");
  {
    ScopedFileSystem use(vanishing);
    // The probe open removes the folder, yet the call still succeeds, and afterwards no folder is
    // left behind.
    EXPECT_TRUE(CanWriteToDirectory(dir / "shared"));
  }
  EXPECT_FALSE(fs::exists(dir / "shared"));
  // The parent goes while this run makes the folder below it.
  fs::create_directory(dir / "shared");
  VanishingFolderFileSystem parent_goes(dir / "shared");
  {
    ScopedFileSystem use(parent_goes);
    // Here the MakeDir for shared/run removes shared itself, and after the call neither folder
    // exists.
    EXPECT_TRUE(CanWriteToDirectory(dir / "shared/run"));
  }
  EXPECT_FALSE(fs::exists(dir / "shared"));
}

TEST(CanWriteToDirectoryTest, MissingFoldersAreMadeAndRemoved) {
  test::TempDir dir;
  // The missing folders a/b/c are made for the probe and removed again, a included.
  EXPECT_TRUE(CanWriteToDirectory(dir / "a/b/c"));
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_TRUE(CanWriteToDirectory(dir.path().string() + "/"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
  test::WriteFile(dir / "file", "x");
  // A file path or an empty path is not a writable folder.
  EXPECT_FALSE(CanWriteToDirectory(dir / "file"));
  EXPECT_FALSE(CanWriteToDirectory(""));
  // root ignores mode bits, so the read-only checks only hold for other users.
  if (::geteuid() != 0) {
    fs::create_directory(dir / "ro");
    ::chmod((dir / "ro").c_str(), 0555);
    EXPECT_FALSE(CanWriteToDirectory(dir / "ro"));
    EXPECT_FALSE(CanWriteToDirectory(dir / "ro/sub"));
    // A refused probe leaves nothing behind in the read-only folder, not even the sub folder.
    EXPECT_TRUE(fs::is_empty(dir / "ro"));
  }
}

}  // namespace
}  // namespace sv
