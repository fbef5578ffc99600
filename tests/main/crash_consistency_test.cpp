// Crash consistency of the backup run: SvMain is killed (SIGKILL) at random
// moments while it backs up a tree with large files, in every per-file copy
// form and into the task's zip archive (encrypted, or split into parts).
// After each kill no name in the destination may stand for an incomplete
// copy (every copy there reads back whole and equal to its source, or in an
// update run to the source's previous version), and nothing on the disk
// holds plain text of a source that is backed up encrypted (destination and
// the program's temporary folder alike); a clean run afterwards leaves the
// destination equal to the source, without temporary or staging files. The
// seed is printed; SV_CRASH_SEED repeats a run and SV_CRASH_KILLS sets the
// number of kills per phase (scripts/crash-harness runs more).
//
// The FTP phases do the same against a loopback server whose folder is the
// destination: the upload is slowed down so that kills land in the middle
// of a transfer, and the clean run leaves no temporary name on the server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <regex>

#include "backup/run/copy_temp_names.h"
#include "engine/zip_reader.h"
#include "tests/main/restore_copy.h"
#include "tests/main/sv_main_fixture.h"
#include "tests/net/ftp_test_servers.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SetMtime;
using test::WriteFile;

constexpr char kPassword[] = "crash harness pass";
constexpr int64_t k2020 = 1592222400;

struct CrashCase {
  const char* name;
  const char* ext;  // of a per-file copy; nullptr: the task's one zip archive
  bool encrypted;
  std::function<void(TBackupTaskData&)> change;
  bool ftp = false;  // to a loopback FTP server (smaller files)
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

void Encrypt(TBackupTaskData& t) {
  t.Encrypt = true;
  t.FixPassword = true;
  t.CryptPwd = kPassword;
}

uint64_t Seed() {
  const char* s = std::getenv("SV_CRASH_SEED");
  return s && *s ? std::strtoull(s, nullptr, 10) : std::random_device{}();
}

int KillsPerPhase() {
  const char* s = std::getenv("SV_CRASH_KILLS");
  const int n = s && *s ? std::atoi(s) : 0;
  return n > 0 ? n : 3;
}

// A text every source file repeats: found in a file of an encrypted backup
// (or of its staging), it is plain text on the disk.
constexpr char kPlainMarker[] = " of repeated text\n";

// Data that is partly random and partly repetitive, so that deflate has work.
std::string MakeData(std::mt19937_64& rng, size_t size) {
  std::string s(size, '\0');
  const std::string text = "line " + std::to_string(rng() % 1000) + " of repeated text\n";
  for (size_t pos = 0; pos < size; pos += 4096) {
    const size_t run = std::min<size_t>(size - pos, 4096);
    if (rng() % 2) {
      for (size_t i = 0; i + 8 <= run; i += 8) {
        const uint64_t v = rng();
        std::memcpy(&s[pos + i], &v, 8);
      }
    } else {
      for (size_t i = 0; i < run; ++i) s[pos + i] = text[i % text.size()];
    }
  }
  return s;
}

class CrashConsistencyTest : public test::SvMainFixture, public ::testing::WithParamInterface<CrashCase> {
 protected:
  void SetUp() override {
    test::SvMainFixture::SetUp();
    seed_ = Seed();
    std::cout << "crash harness seed: " << seed_ << " (SV_CRASH_SEED)" << std::endl;
    RecordProperty("seed", std::to_string(seed_));
    rng_.seed(seed_);
    base_ = tmp_ / (std::string("backup/") + GetParam().name);
    dest_ = base_ + "/Docs";
    // The program's temporary folder (staging files) where the test sees it.
    temp_ = tmp_ / "temp";
    std::filesystem::create_directories(temp_);
    env_ = {"TMPDIR=" + temp_};
    if (GetParam().ftp) {
      SV_REQUIRE_PACKAGE(test::HavePyftpdlib(), "python3-pyftpdlib");
      // The server's folder is the destination; uploads at about 1 MiB/s
      // (each transfer bursts its first MiB), so that kills land in them.
      fs::create_directories(base_);
      ASSERT_TRUE(server_.StartPyftpd(tmp_.path(), base_, {"--throttle", "1048576"}))
          << "pyftpdlib did not start";
    }
  }

  // The task to the server's root folder.
  void ToServer(TBackupTaskData& t) {
    t.BuFtp = true;
    server_.TaskParams(t.FtpPar, "/");
  }

  // The source tree: small files in folders and a few large ones.
  void WriteTree(int version) {
    for (int d = 0; d < 3; ++d)
      for (int f = 0; f < 8; ++f)
        Put("dir" + std::to_string(d) + "/small" + std::to_string(f) + ".dat",
            MakeData(rng_, 1000 + rng_() % 30000), version);
    // (A quarter of the size through the slowed-down server.)
    const size_t mib = GetParam().ftp ? 1 << 18 : 1 << 20;
    Put("large1.bin", MakeData(rng_, 5 * mib + rng_() % mib), version);
    Put("dir1/large2.bin", MakeData(rng_, 8 * mib + rng_() % mib), version);
    Put("large3.bin", MakeData(rng_, 15 * mib + rng_() % mib), version);
  }

  void Put(const std::string& rel, const std::string& data, int version) {
    WriteFile(src_ + "/" + rel, data);
    fs::permissions(src_ + "/" + rel, fs::perms::owner_read | fs::perms::owner_write);
    SetMtime(src_ + "/" + rel, k2020 + version * 86400);
    expected_[rel] = data;
  }

  // The copies that the completed run left carry the source's private mode
  // and its time.
  void CheckModesAndTimes(const char* ext, const std::string& when) {
    if (!ext || GetParam().ftp) return;
    for (const auto& [rel, data] : expected_) {
      const std::string copy = dest_ + "/" + rel + ext;
      const std::string source = src_ + "/" + rel;
      EXPECT_EQ(fs::status(copy).permissions(), fs::status(source).permissions()) << when << ": " << rel;
      EXPECT_EQ(fs::last_write_time(copy), fs::last_write_time(source)) << when << ": " << rel;
    }
  }

  // Every name in the destination reads back whole: equal to the source's
  // data, or to one of `allowed` (the previous version). No name is missing
  // that `must_exist` holds.
  void CheckDestination(const std::map<std::string, std::string>& allowed,
                        const std::map<std::string, std::string>& must_exist, bool clean,
                        const std::string& when) {
    CheckNoPlainText(when);
    if (clean) CheckNoStagingLeft(when);
    std::map<std::string, bool> seen;
    if (!GetParam().ext) {
      CheckArchive(allowed, clean, when, seen);
    } else {
      CheckCopies(allowed, clean, when, seen);
    }
    for (const auto& [rel, data] : must_exist) EXPECT_TRUE(seen[rel]) << when << ": lost " << rel;
    if (clean) {
      for (const auto& [rel, data] : expected_) EXPECT_TRUE(seen[rel]) << when << ": missing " << rel;
    }
  }

  void CheckData(const std::map<std::string, std::string>& allowed, const std::string& rel,
                 const std::string& data, const std::string& what, const std::string& when) {
    const auto old = allowed.find(rel);
    EXPECT_TRUE(data == expected_[rel] || (old != allowed.end() && data == old->second))
        << when << ": " << what << " is incomplete or wrong (" << data.size() << " bytes)";
  }

  // The per-file copies: each reads back whole.
  void CheckCopies(const std::map<std::string, std::string>& allowed, bool clean, const std::string& when,
                   std::map<std::string, bool>& seen) {
    const std::string ext = GetParam().ext;
    const std::string password = GetParam().encrypted ? kPassword : "";
    if (fs::exists(dest_)) {
      for (const auto& e : fs::recursive_directory_iterator(dest_)) {
        if (!e.is_regular_file()) continue;
        const std::string path = e.path().string();
        const std::string name = e.path().filename().string();
        if (IsReservedTempName(name)) {
          EXPECT_FALSE(clean) << when << ": temporary file left: " << path;
          ++caught_;
          continue;
        }
        std::string rel = path.substr(dest_.size() + 1);
        ASSERT_TRUE(test::EndsWith(rel, ext)) << when << ": " << path;
        rel.resize(rel.size() - ext.size());
        ASSERT_TRUE(expected_.count(rel)) << when << ": unknown file " << path;
        std::string data;
        int error = 0;
        ASSERT_TRUE(test::RestoreCopy(path, tmp_ / "scratch", password, &data, &error))
            << when << ": " << path << " does not read back (" << error << ")";
        CheckData(allowed, rel, data, path, when);
        seen[rel] = true;
      }
    }
  }

  // The task's archive (with its parts when it is split): under its name
  // only whole (every entry reads back and passes its check); the archive
  // being written and the previous one set aside only while no clean run has
  // ended. A kill between the renames of a split archive may leave the
  // previous one aside: there it must be whole (the next run puts it back).
  void CheckArchive(const std::map<std::string, std::string>& allowed, bool clean, const std::string& when,
                    std::map<std::string, bool>& seen) {
    std::string archive = base_ + "/All.zip";
    static const std::regex part("All\\.(zip|z[0-9][0-9])");
    static const std::regex temporary("All\\.(tmp|~old)\\.(zip|z[0-9][0-9])");
    if (fs::exists(base_)) {
      for (const auto& e : fs::directory_iterator(base_)) {
        const std::string name = e.path().filename().string();
        if (std::regex_match(name, part)) continue;
        const bool left = std::regex_match(name, temporary);
        EXPECT_TRUE(left && !clean) << when << ": " << e.path();
        caught_ += left;
      }
    }
    if (!fs::exists(archive) && !clean && fs::exists(base_ + "/All.~old.zip")) archive = base_ + "/All.~old.zip";
    if (!fs::exists(archive)) return;
    const std::string out = tmp_ / "scratch-archive";
    fs::remove_all(out);
    try {
      TZipRead zip(archive, 0, 0, kPassword);
      zip.ReadDirectory();
      for (int i = 0; i < static_cast<int>(zip.Directory().size()); ++i) {
        const std::string file = zip.ExtractToFolder(i, out, false);
        const size_t docs = file.find("/data/Docs/");
        if (docs == std::string::npos || !fs::is_regular_file(file)) continue;
        const std::string rel = file.substr(docs + 11);
        ASSERT_TRUE(expected_.count(rel)) << when << ": unknown entry " << file;
        CheckData(allowed, rel, ReadFile(file), archive + ": " + rel, when);
        seen[rel] = true;
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << when << ": " << archive << " does not read back: " << e.what();
    }
    fs::remove_all(out);
  }

  // Every file below `folder` (it may change meanwhile).
  static std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) files.push_back(it->path().string());
    return files;
  }

  // Data backed up encrypted is nowhere on the disk in plain text: not in
  // a copy, a half-written copy, or a staging file.
  void CheckNoPlainText(const std::string& when) {
    if (!GetParam().encrypted) return;
    for (const std::string& root : {base_, temp_}) {
      for (const std::string& file : FilesBelow(root))
        EXPECT_EQ(ReadFile(file).find(kPlainMarker), std::string::npos) << when << ": plain text in " << file;
    }
  }

  // Staging files of killed runs are gone once a run has started again.
  void CheckNoStagingLeft(const std::string& when) {
    static const std::regex staging("(encrypt|gzip|zip|unzip)\\.tmp\\.[0-9]+-[a-z0-9]{8}");
    // The folder an archive for a server is built in.
    static const std::regex folder("SvTemp\\.[0-9]+-[a-z0-9]{8}");
    for (const std::string& file : FilesBelow(temp_)) {
      EXPECT_FALSE(std::regex_match(fs::path(file).filename().string(), staging)) << when << ": left " << file;
      EXPECT_FALSE(std::regex_match(fs::path(file).parent_path().filename().string(), folder))
          << when << ": left " << file;
    }
  }

  // Sizes of the files in the destination (a file may vanish meanwhile).
  std::map<std::string, uintmax_t> DestSizes() {
    std::map<std::string, uintmax_t> sizes;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(base_, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code size_ec;
      const uintmax_t size = fs::file_size(it->path(), size_ec);
      if (!size_ec) sizes[it->path().string()] = size;
    }
    return sizes;
  }

  // Runs SvMain and kills it: every other run after a random delay within
  // the time a run was last seen to take, the others at the moment a file
  // in the destination is seen growing (the window a kill must never leave
  // a partial copy in). A run may end by itself first.
  void RunAndKill(const std::string& task) {
    const bool while_writing = (rng_() % 2) == 0;
    const int delay = 20 + static_cast<int>(rng_() % static_cast<uint64_t>(run_ms_));
    const int skip = static_cast<int>(rng_() % 2);  // growing files seen before the kill
    std::unique_ptr<ChildProcess> child;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(ProcessRunner::Current().Start(Spec({"/force", "/prompt:quiet", task}), &child), 0);
    bool ended = false;
    if (while_writing) {
      auto before = DestSizes();
      int seen = 0;
      while (!(ended = child->Wait(1))) {
        auto now = DestSizes();
        bool growing = false;
        for (const auto& [path, size] : now) {
          const auto old = before.find(path);
          if (size > 0 && (old == before.end() || old->second != size)) growing = true;
        }
        before = std::move(now);
        if (growing && seen++ >= skip) break;
      }
    } else {
      ended = child->Wait(delay);
    }
    if (!ended) {
      child->Terminate();
      ++kills_;
    } else {
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      run_ms_ = std::max<int64_t>(40, took.count());
    }
  }

  void CleanRun(const std::string& task) { ASSERT_EQ(SvMain({"/force", "/prompt:quiet", task}), 0) << output_ << Log(task); }

  int64_t run_ms_ = 1500;  // how long a run may take
  int kills_ = 0;  // runs that were still going when the kill came
  int caught_ = 0;  // kills that left a half-written temporary file
  uint64_t seed_ = 0;
  std::mt19937_64 rng_;
  std::string base_;  // the task's destination folder
  std::string dest_;  // the copies of the source folder in it
  std::string temp_;
  std::map<std::string, std::string> expected_;
  test::TTestFtpServer server_;
};

TEST_P(CrashConsistencyTest, KilledRunsNeverLeaveIncompleteCopies) {
  const CrashCase& c = GetParam();
  const std::string task = c.name;
  WriteTask(task, {src_}, [&](TBackupTaskData& t) {
    t.CompareMode = 0;
    if (c.change) c.change(t);
    if (c.ftp) ToServer(t);
  });
  fs::remove(src_ + "/a.txt");
  fs::remove_all(src_ + "/sub");
  WriteTree(0);
  const int rounds = KillsPerPhase();
  // A first backup, killed again and again.
  for (int i = 0; i < rounds; ++i) {
    RunAndKill(task);
    CheckDestination({}, {}, false, "full run, kill " + std::to_string(i + 1));
  }
  CleanRun(task);
  CheckDestination({}, {}, true, "full run completed");
  CheckModesAndTimes(c.ext, "full run completed");
  // An update over that backup: every old copy survives each kill.
  const std::map<std::string, std::string> previous = expected_;
  WriteTree(1);
  for (int i = 0; i < rounds; ++i) {
    RunAndKill(task);
    CheckDestination(previous, previous, false, "update run, kill " + std::to_string(i + 1));
  }
  CleanRun(task);
  CheckDestination({}, previous, true, "update run completed");
  CheckModesAndTimes(c.ext, "update run completed");
  std::cout << "crash harness " << task << ": " << kills_ << " of " << 2 * rounds
            << " runs killed while running, " << caught_ << " half-written temporary files seen"
            << std::endl;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CrashConsistencyTest,
    ::testing::Values(CrashCase{"plain", "", false, nullptr},
                      CrashCase{"gz", ".gz", false, [](TBackupTaskData& t) { t.Compress = true; }},
                      CrashCase{"gze", ".gze", true, [](TBackupTaskData& t) { t.Compress = true; Encrypt(t); }},
                      CrashCase{"enc", ".enc", true, [](TBackupTaskData& t) { Encrypt(t); }},
                      CrashCase{"zip", ".zip", false,
                                [](TBackupTaskData& t) { t.Compress = true; t.CompressAsZip = true; }},
                      CrashCase{"zipe", ".zip", true,
                                [](TBackupTaskData& t) {
                                  t.Compress = true;
                                  t.CompressAsZip = true;
                                  Encrypt(t);
                                }},
                      CrashCase{"archive", nullptr, true,
                                [](TBackupTaskData& t) {
                                  t.DestMode = 4;
                                  t.ZipName = "All";
                                  t.Compress = true;
                                  Encrypt(t);
                                }},
                      CrashCase{"split", nullptr, false,
                                [](TBackupTaskData& t) {
                                  t.DestMode = 4;
                                  t.ZipName = "All";
                                  t.Compress = true;
                                  t.MaxZipSize = 4 << 20;
                                }},
                      CrashCase{"ftp_plain", "", false, nullptr, true},
                      CrashCase{"ftp_archive", nullptr, false,
                                [](TBackupTaskData& t) {
                                  t.DestMode = 4;
                                  t.ZipName = "All";
                                  t.Compress = true;
                                },
                                true}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sv
