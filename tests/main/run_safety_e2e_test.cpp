// Runs that cannot hurt the backup, end to end through SvMain: two runs of
// one task, the destination inside its source, special files, links planted
// in the destination, unmounted media, hostile names and task values, and
// signals while the run waits.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>

#include "foundation/ini_file.h"
#include "tests/main/sv_main_fixture.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Every file below root, relative to it.
std::set<std::string> Files(const std::string& root) {
  std::set<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) out.insert(fs::relative(it->path(), root).string());
  return out;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RunSafetyTest : public test::SvMainFixture {
 protected:
  // A fuller source: 40 files in three folders.
  void WriteManyFiles() {
    for (int i = 0; i < 40; ++i)
      WriteFile(fs::path(src_) / ("d" + std::to_string(i % 3)) / ("f" + std::to_string(i) + ".txt"),
                std::string(1000 + i, char('a' + i % 26)));
  }

  // Waits at most `seconds` for the child; kills it (and fails) when it
  // does not end. The exit code, or -1.
  int FinishWithin(ChildProcess& child, int seconds) {
    if (!child.Wait(seconds * 1000)) {
      ADD_FAILURE() << "SvMain did not end within " << seconds << " s";
      child.Terminate();
      child.Wait(-1);
      return -1;
    }
    return Finish(child);
  }

  // Waits until `marker` exists (the run reached a point), at most 20 s.
  static bool WaitFor(ChildProcess& child, const std::string& marker) {
    for (int i = 0; i < 400 && !fs::exists(marker); ++i) child.Wait(50);
    return fs::exists(marker);
  }

  // Runs SvMain over the fault file system with the faults that `env`
  // (NAME=value) names; the exit code.
  int SvMainWithFaults(const std::vector<std::string>& env, const std::vector<std::string>& args) {
    ProcessSpec spec = Spec(args);
    spec.Args[0] = SV_MAIN_FAULTS_BINARY;
    spec.Args.insert(spec.Args.begin(), env.begin(), env.end());
    spec.Args.insert(spec.Args.begin(), "env");
    spec.Program = "/usr/bin/env";
    std::unique_ptr<ChildProcess> child;
    EXPECT_EQ(ProcessRunner::Current().Start(spec, &child), 0);
    return child ? Finish(*child) : -1;
  }

  // Sets one value of a written task file, as a hand-edited file would.
  static void SetTaskValue(const std::string& task, const std::string& section, const std::string& key,
                           const std::string& value) {
    TUnicodeIniFile ini(task, true, false);
    ini.WriteString(section, key, value);
    ini.Close();
  }
};

TEST_F(RunSafetyTest, TwoRunsOfOneTaskNeverWriteOneFolderTogether) {
  WriteManyFiles();
  // Synchronisation on, and a program after the backup: the first run to
  // reach it waits there until the test releases it (at most 60 s), so the
  // two runs overlap however slowly either starts; the other one's program
  // ends at once.
  const std::string release = tmp_ / "release";
  const std::string holder = tmp_ / "holder";
  WriteTask("docs", {src_}, [&](TBackupTaskData& t) {
    t.SyncMode = 1;
    t.BuPostCmd.Command = "/bin/sh -c 'if mkdir \"" + holder + "\" 2>/dev/null; then i=0; while [ ! -e \"" +
                          release + "\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done; fi'";
    t.BuPostCmd.Wait = epEnabled;
    t.BuPostCmd.ErrorLevel = 8;
  });
  std::unique_ptr<ChildProcess> a = Start({"/force", "/prompt:quiet", "docs"});
  // The other one as a scheduled run starts: with another runtime and
  // temporary folder in its environment.
  fs::create_directories(tmp_ / "other-runtime");
  fs::create_directories(tmp_ / "other-tmp");
  env_ = {"XDG_RUNTIME_DIR=" + (tmp_ / "other-runtime"), "TMPDIR=" + (tmp_ / "other-tmp"), "HOME=/nonexistent"};
  std::unique_ptr<ChildProcess> b = Start({"/force", "/prompt:quiet", "docs"});
  env_.clear();
  ASSERT_TRUE(a && b);
  // One run ends on its own while the other one waits.
  bool one_ended = false;
  for (int i = 0; i < 600 && !one_ended; ++i) one_ended = a->Wait(50) || b->Wait(50);
  EXPECT_TRUE(one_ended) << "neither run ended while the other held the folder";
  WriteFile(release, "");
  const int code_a = FinishWithin(*a, 60);
  const std::string out_a = output_;
  const int code_b = FinishWithin(*b, 60);
  // One run backed up, the other refused: it says so and fails.
  EXPECT_EQ(std::multiset<int>({code_a, code_b}), std::multiset<int>({0, 2})) << out_a << output_;
  // Each run wrote a log of its own: the later one did not delete or
  // interleave the log of the one still running.
  const std::string log = Log("docs"), other_log = Log("docs-1");
  EXPECT_NE(Has(log, "is in use by another backup run"), Has(other_log, "is in use by another backup run"))
      << log << other_log;
  for (const std::string& l : {log, other_log}) {
    const size_t first = l.find("==> Start: ");
    EXPECT_NE(first, std::string::npos) << l;
    EXPECT_EQ(l.find("==> Start: ", first + 1), std::string::npos) << "two runs in one log:\n" << l;
  }
  EXPECT_EQ(Files(tmp_ / "backup/docs/Docs"), Files(src_));
  // Afterwards the folder is free again.
  EXPECT_EQ(SvMain({"/force", "/prompt:quiet", "docs"}), 0) << output_;
}

TEST_F(RunSafetyTest, OwnPlacesInsideTheSourceAreLeftOut) {
  // The run's temporary folder (/tempdir:) lies in the source and holds a
  // file of an earlier run.
  const std::string temp = src_ + "/svtemp";
  WriteFile(fs::path(temp) / "SvTemp.zip", "left over");
  struct Case {
    int mode;
    const char* name;
    std::string dest;      // "" the fixture's
    std::string log_file;  // "" the fixture's
    std::string left_out;  // the run's own place that the log names
  };
  const Case cases[] = {
      {3, "plain", src_ + "/backup-plain", "", src_ + "/backup-plain/"},
      {4, "zip", src_ + "/backup-zip", "", src_ + "/backup-zip/"},
      {3, "log", "", src_ + "/run.log", src_ + "/run.log"},
      {3, "root", src_, "", src_ + "/Docs/"},  // the copies land in <source>/Docs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTask(c.name, {src_}, [&](TBackupTaskData& t) {
      if (!c.dest.empty()) t.Destination = c.dest;
      if (!c.log_file.empty()) t.TaskLogName = c.log_file;
      t.DestMode = c.mode;
      t.ZipName = "docs";
    });
    const std::string dest = c.dest.empty() ? tmp_ / ("backup/" + std::string(c.name)) : c.dest;
    const std::vector<std::string> args = {"/force", "/prompt:quiet", "/tempdir:" + temp, c.name};
    // Twice: the second run finds the first one's backup and log in its
    // source.
    EXPECT_EQ(SvMain(args), 0) << output_;
    EXPECT_EQ(SvMain(args), 0) << output_;
    const std::string log = c.log_file.empty() ? Log(c.name) : ReadFile(c.log_file);
    EXPECT_TRUE(Has(log, "Left out: \"" + temp + "/\"")) << log;
    EXPECT_TRUE(Has(log, "Left out: \"" + c.left_out + "\"")) << log;
    if (c.mode == 3) {
      // Only the source's own files, none of the run's.
      EXPECT_EQ(Files(dest + "/Docs"), std::set<std::string>({"a.txt", "sub/b.txt"})) << log;
    } else {
      const std::set<std::string> files = Files(dest);
      ASSERT_EQ(files, std::set<std::string>({"docs.zip"}));
      const std::string bytes = ReadFile(fs::path(dest) / "docs.zip");
      // Neither the archive nor anything of the backup folder went in.
      EXPECT_FALSE(Has(bytes, "backup-zip")) << "the archive holds the backup folder";
      EXPECT_FALSE(Has(bytes, "SvTemp.zip")) << "the archive holds the temporary folder";
      EXPECT_TRUE(Has(bytes, "sub/b.txt"));
    }
    // The next case's source is the plain one again.
    if (!c.dest.empty() && c.dest != src_) fs::remove_all(c.dest);
    if (!c.log_file.empty()) fs::remove(c.log_file);
  }
}

TEST_F(RunSafetyTest, ZipArchiveInItsOwnSourceNeverTakesItselfIn) {
  // The destination is the source folder itself.
  WriteTask("self", {src_}, [&](TBackupTaskData& t) {
    t.Destination = src_;
    t.DestMode = 4;
    t.ZipName = "self";
  });
  EXPECT_EQ(SvMain({"/force", "/prompt:quiet", "self"}), 0) << output_;
  WriteFile(fs::path(src_) / "c.txt", "charlie");
  EXPECT_EQ(SvMain({"/force", "/prompt:quiet", "self"}), 0) << output_;
  const std::string bytes = ReadFile(fs::path(src_) / "self.zip");
  EXPECT_TRUE(Has(bytes, "c.txt"));
  EXPECT_FALSE(Has(bytes, "self.zip")) << "the archive holds itself or its predecessor";
  EXPECT_FALSE(Has(bytes, "self.tmp.zip"));
}

TEST_F(RunSafetyTest, SpecialFilesAreSkippedAndNeverOpened) {
  const std::string fifo = src_ + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string sock_path = src_ + "/sock";
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(sock_path.size(), sizeof(addr.sun_path));
  std::strncpy(addr.sun_path, sock_path.c_str(), sizeof(addr.sun_path) - 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  const bool root = geteuid() == 0;
  if (root) {
    // A copy of /dev/zero: reading it would never end.
    ASSERT_EQ(mknod((src_ + "/zero").c_str(), S_IFCHR | 0600, makedev(1, 5)), 0);
  }
  for (int mode : {3, 4}) {
    const std::string name = "special" + std::to_string(mode);
    WriteTask(name, {src_}, [&](TBackupTaskData& t) { t.DestMode = mode; });
    std::unique_ptr<ChildProcess> child = Start({"/force", "/prompt:quiet", name});
    ASSERT_TRUE(child);
    EXPECT_EQ(FinishWithin(*child, 20), 0) << output_;
    const std::string log = Log(name);
    EXPECT_TRUE(Has(log, "not a regular file (FIFO): \"" + fifo + "\"")) << log;
    EXPECT_TRUE(Has(log, "not a regular file (socket)")) << log;
    if (root) {
      EXPECT_TRUE(Has(log, "not a regular file (device)")) << log;
    }
  }
  EXPECT_EQ(Files(tmp_ / "backup/special3/Docs"), std::set<std::string>({"a.txt", "sub/b.txt"}));
  close(sock);
  if (!root) GTEST_SKIP() << "device nodes need root; FIFO and socket were checked";
}

TEST_F(RunSafetyTest, LinkPlantedInTheDestinationIsNotWrittenThrough) {
  WriteTask("docs", {src_}, [](TBackupTaskData& t) { t.SyncMode = 1; });
  ASSERT_EQ(SvMain({"/force", "/prompt:quiet", "docs"}), 0) << output_;
  // Someone replaces a folder of the backup by a link to their own place.
  const std::string victim = tmp_ / "victim";
  WriteFile(fs::path(victim) / "precious.txt", "keep me");
  const std::string planted = tmp_ / "backup/docs/Docs/sub";
  fs::remove_all(planted);
  fs::create_directory_symlink(victim, planted);
  WriteFile(fs::path(src_) / "sub/new.txt", "new");
  // Also one at the place of the whole folder of the source.
  EXPECT_EQ(SvMain({"/force", "/prompt:quiet", "docs"}), 4) << output_;
  EXPECT_TRUE(Has(Log("docs"), "is a link that this backup did not make")) << Log("docs");
  EXPECT_EQ(Files(victim), std::set<std::string>({"precious.txt"}));
  EXPECT_EQ(ReadFile(fs::path(victim) / "precious.txt"), "keep me");
  EXPECT_TRUE(fs::is_symlink(planted));

  // Links to a file and to a folder that the source does not have: the
  // copy of a.txt replaces the link, never the file it names, and
  // synchronisation removes the other link, never what it leads to.
  fs::remove(planted);
  const std::string victim_file = tmp_ / "victim.txt";
  WriteFile(victim_file, "keep me too");
  // Old, so that the changed source is newer than what the link leads to.
  fs::last_write_time(victim_file, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 5));
  fs::remove(tmp_ / "backup/docs/Docs/a.txt");
  fs::create_symlink(victim_file, tmp_ / "backup/docs/Docs/a.txt");
  fs::create_directory_symlink(victim, tmp_ / "backup/docs/Docs/gone");
  WriteFile(fs::path(src_) / "a.txt", "alpha, changed");
  EXPECT_EQ(SvMain({"/force", "/prompt:quiet", "docs"}), 0) << output_;
  EXPECT_EQ(ReadFile(victim_file), "keep me too");
  EXPECT_EQ(ReadFile(tmp_ / "backup/docs/Docs/a.txt"), "alpha, changed");
  EXPECT_FALSE(fs::is_symlink(tmp_ / "backup/docs/Docs/a.txt"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp_ / "backup/docs/Docs/gone")));
  EXPECT_EQ(Files(victim), std::set<std::string>({"precious.txt"}));

  const std::string top = tmp_ / "backup/docs/Docs";
  fs::remove_all(top);
  fs::create_directory_symlink(victim, top);
  EXPECT_EQ(SvMain({"/force", "/prompt:quiet", "docs"}), 4) << output_;
  EXPECT_EQ(Files(victim), std::set<std::string>({"precious.txt"}));
}

TEST_F(RunSafetyTest, SourceOnAnUnmountedMediumIsNotAvailableAndItsBackupStays) {
  const std::string media = tmp_ / "media";
  const std::string stick = media + "/stick/Docs";
  WriteFile(fs::path(stick) / "a.txt", "alpha");
  WriteFile(fs::path(stick) / "sub/b.txt", "bravo");
  WriteTask("stick", {stick}, [](TBackupTaskData& t) { t.SyncMode = 1; });
  // Backed up while a stand-in for the medium is there.
  ASSERT_EQ(SvMain({"/force", "/prompt:quiet", "stick"}), 0) << output_;
  const std::set<std::string> backed_up = Files(tmp_ / "backup/stick/Docs");
  ASSERT_EQ(backed_up, std::set<std::string>({"a.txt", "sub/b.txt"}));
  // Unplugged: below the automount folder only the empty mount folder is
  // left, on another disk than any medium.
  fs::remove_all(stick);
  fs::create_directories(stick);
  setenv("SV_AUTOMOUNT_ROOTS", media.c_str(), 1);
  const int code = SvMain({"/force", "/prompt:quiet", "stick"});
  const std::string out = output_;
  // A destination there is not ready either, and receives nothing.
  fs::create_directories(media + "/usb");
  WriteTask("todisk", {src_}, [&](TBackupTaskData& t) { t.Destination = media + "/usb/bak"; });
  const int dest_code = SvMain({"/force", "/prompt:quiet", "todisk"});
  unsetenv("SV_AUTOMOUNT_ROOTS");
  EXPECT_EQ(code, 3) << out;
  EXPECT_EQ(Files(tmp_ / "backup/stick/Docs"), backed_up);
  EXPECT_EQ(dest_code, 2) << output_;
  EXPECT_TRUE(Has(Log("todisk"), "not ready")) << Log("todisk");
  EXPECT_TRUE(Has(Log("todisk"), "not available for backup")) << Log("todisk");
  EXPECT_TRUE(fs::is_empty(media + "/usb"));
}

TEST_F(RunSafetyTest, UnlistableDestinationFolderIsAnErrorAndItsFilesStay) {
  WriteTask("unl", {src_}, [](TBackupTaskData& t) { t.SyncMode = 1; });
  ASSERT_EQ(SvMain({"/force", "/prompt:quiet", "unl"}), 0) << output_;
  // Files whose sources are gone: synchronisation would remove them.
  const std::string backup = tmp_ / "backup/unl/Docs";
  WriteFile(fs::path(backup) / "sub/old.txt", "old");
  WriteFile(fs::path(backup) / "sub/deeper/older.txt", "older");
  const std::set<std::string> before = Files(backup);
  // The destination's "sub" cannot be listed in the next run.
  const int code = SvMainWithFaults({"SV_FAULT_LISTDIR=backup/unl/Docs/sub"}, {"/force", "/prompt:quiet", "unl"});
  const std::string log = Log("unl");
  EXPECT_NE(code, 0) << output_ << log;
  EXPECT_TRUE(Has(log, "*** Error accessing directory: \"" + backup + "/sub\"")) << log;
  EXPECT_EQ(Files(backup), before);
}

TEST_F(RunSafetyTest, FullDiskIsListedInTheSummaryOfErrors) {
  WriteFile(fs::path(src_) / "big.bin", std::string(300000, 'x'));
  struct Case {
    int mode;
    const char* name;
    const char* error;  // the line the summary must hold
  };
  for (const Case& c : {Case{3, "fullplain", "Could not write to file: \"big.bin\""},
                        Case{4, "fullzip", "was not created!"}}) {
    SCOPED_TRACE(c.name);
    WriteTask(c.name, {src_}, [&](TBackupTaskData& t) {
      t.DestMode = c.mode;
      t.ZipName = "docs";
      t.Compress = false;
      t.TaskProtMode = 2 | 0x80;  // with the summary of errors
    });
    const int code = SvMainWithFaults({"SV_FAULT_FULL=100000"}, {"/force", "/prompt:quiet", c.name});
    EXPECT_NE(code, 0) << output_;
    const std::string log = Log(c.name);
    const size_t summary = log.find("Summary of errors:");
    ASSERT_NE(summary, std::string::npos) << log;
    EXPECT_NE(log.find(c.error, summary), std::string::npos) << log;
    if (c.mode == 4) {
      // The failure names the archive, and nothing counts as copied.
      EXPECT_TRUE(Has(log, "Zip archive \"" + (tmp_ / "backup/fullzip/docs.zip") + "\" was not created!")) << log;
      EXPECT_TRUE(Has(log, "Backup: 0 of ")) << log;
      EXPECT_FALSE(fs::exists(tmp_ / "backup/fullzip/docs.zip"));
    }
  }
}

TEST_F(RunSafetyTest, NamesCannotForgeLogLines) {
  WriteFile(fs::path(src_) / "x\n  Status: OK\r\nend.txt", "forged");
  // A second source that is missing: the run's real status is an error.
  WriteTask("names", {src_, tmp_ / "data/Nowhere"}, [](TBackupTaskData& t) { t.TaskProtMode = 3; });
  EXPECT_EQ(SvMain({"/force", "/prompt:quiet", "names"}), 3) << output_;
  const std::string log = Log("names");
  EXPECT_TRUE(Has(log, "x\\n  Status: OK\\r\\nend.txt")) << log;
  EXPECT_FALSE(Has(log, "\n  Status: OK")) << log;
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/names/Docs/x\n  Status: OK\r\nend.txt"), "forged");
}

TEST_F(RunSafetyTest, LogThatCannotBeWrittenIsAnError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteTask("nolog", {src_}, [](TBackupTaskData& t) { t.TaskLogName = "/dev/full"; });
  EXPECT_EQ(SvMain({"/force", "/prompt:quiet", "nolog"}), 4) << output_;
  EXPECT_TRUE(Has(output_, "Log file \"/dev/full\" cannot be written")) << output_;
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/nolog/Docs/a.txt"), "alpha");
}

TEST_F(RunSafetyTest, HostileTaskValuesAreBounded) {
  // Values that would allocate gigabytes, wait for an hour per file, loop
  // over two billion sections or split an archive into single bytes.
  struct Value {
    const char* section;
    const char* key;
    const char* value;
  };
  const Value values[] = {
      {"Global", "BufferSize", "2147483647"}, {"Global", "Timeout", "2147483647"},
      {"Global", "TimeoutMax", "-2147483647"}, {"Global", "DirCount", "2147483647"},
      {"Global", "Timespan", "-5"},           {"DirFilter", "Count", "2147483647"},
      {"Dir000", "SubCount", "2147483647"},    {"Global", "ZipSize", "1"},
      // Characters not allowed in names replaced by '/': a name would
      // become a path out of the destination.
      {"Global", "ReplMode", "1"},             {"Global", "ReplChar", "47"},
  };
  WriteFile(fs::path(src_) / "..\\..\\escaped.txt", "out?");
  for (int mode : {3, 4}) {
    SCOPED_TRACE(mode);
    const std::string name = "hostile" + std::to_string(mode);
    const std::string task = WriteTask(name, {src_}, [&](TBackupTaskData& t) {
      t.DestMode = mode;
      t.ZipName = "docs";
    });
    for (const Value& v : values) SetTaskValue(task, v.section, v.key, v.value);
    std::unique_ptr<ChildProcess> child = Start({"/force", "/prompt:quiet", name});
    ASSERT_TRUE(child);
    EXPECT_EQ(FinishWithin(*child, 20), 0) << output_;
  }
  EXPECT_EQ(Files(tmp_ / "backup/hostile3/Docs"), std::set<std::string>({"a.txt", "sub/b.txt", "..~..~escaped.txt"}));
  EXPECT_EQ(Files(tmp_ / "backup/hostile4"), std::set<std::string>({"docs.zip"}));
  for (const std::string& f : Files(tmp_.path())) EXPECT_FALSE(Has(f, "/escaped.txt")) << f;
}

TEST_F(RunSafetyTest, SignalEndsWaitsForProgramsPromptly) {
  // A program that waits for a FIFO nobody writes, before the backup with a
  // time-out of ten minutes and after the backup without one.
  const std::string fifo = tmp_ / "never";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    bool before;
  };
  for (const Case& c : {Case{"before", true}, Case{"after", false}}) {
    SCOPED_TRACE(c.name);
    const std::string marker = tmp_ / (std::string("started-") + c.name);
    WriteTask(c.name, {src_}, [&](TBackupTaskData& t) {
      TExternalProg& p = c.before ? t.BuPreCmd : t.BuPostCmd;
      p.Command = "/bin/sh -c 'touch " + marker + "; cat " + fifo + "'";
      p.Wait = epEnabled | (c.before ? 600 : 0);
      p.ErrorLevel = c.before ? 1 : 0;
      t.CopyTimeout = 0;  // no time-out of its own ends any wait
    });
    std::unique_ptr<ChildProcess> child = Start({"/force", "/prompt:quiet", c.name});
    ASSERT_TRUE(child);
    ASSERT_TRUE(WaitFor(*child, marker)) << child->TakeOutput();
    ASSERT_EQ(::kill(child->Pid(), SIGTERM), 0);
    // A second signal must not be needed, nor the program's end.
    const int code = FinishWithin(*child, 10);
    if (c.before) {
      EXPECT_EQ(code, 4) << output_;  // cancelled before copying
    }
  }
  // Release the programs still waiting for the FIFO.
  const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) close(fd);
}

}  // namespace
}  // namespace sv
