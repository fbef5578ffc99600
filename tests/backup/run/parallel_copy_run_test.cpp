// Copies of several files on their way at once: the run's log, results and
// destination are those of a run that copies one file at a time.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "platform/fault_file_system.h"
#include "tests/backup/run/run_test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

std::string Bytes(size_t size, unsigned seed) {
  std::string s(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    // Text-like data, so that compression has something to do.
    s[i] = static_cast<char>('a' + (x >> 16) % 20);
  }
  return s;
}

void SetTime(const fs::path& p, int64_t unix_seconds) {
  const auto t = fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(unix_seconds)));
  fs::last_write_time(p, t);
}

constexpr int64_t kMarch2020 = 1583064000;
constexpr int64_t kJune2020 = 1590984000;

class ParallelCopyRunTest : public test::BackupRunFixture {
 protected:
  // Odd names, 2020 times, 0600 modes and one file larger than the buffer.
  void WriteTree() {
    fs::remove_all(src_);
    const char* folders[] = {"", "sub dir/", "ünï cödé/", "deep/a/b/"};
    const char* names[] = {"a.txt", " lead", "quo\"te", "-minus", "Ünïcode ✓.txt", "per%s cent",
                           "[br]", "x", "y.gz", "dot.", "long name with many words in it.doc"};
    unsigned seed = 1;
    for (const char* folder : folders) {
      for (int round = 0; round < 2; ++round) {
        for (const char* name : names) {
          const fs::path p = fs::path(src_) / folder / (std::to_string(round) + name);
          WriteFile(p, Bytes(seed * 397 % 20000, seed));
          fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
          SetTime(p, kMarch2020 + seed);
          ++seed;
        }
      }
    }
    const fs::path large = fs::path(src_) / "sub dir/large.bin";
    WriteFile(large, Bytes(1536 * 1024 + 123, 77));
    fs::permissions(large, fs::perms::owner_read | fs::perms::owner_write);
    SetTime(large, kMarch2020);
  }
  // Some files change: newer and of another size.
  void ChangeTree() {
    for (const char* rel : {"0a.txt", "sub dir/1x", "ünï cödé/2[br]", "sub dir/large.bin"}) {
      const fs::path p = fs::path(src_) / rel;
      WriteFile(p, Bytes(rel[0] == 's' ? 1024 * 1024 + 5 : 7777, 99));
      fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
      SetTime(p, kJune2020);
    }
  }

  // The log without what differs from run to run: times, dates, durations,
  // speeds, the free space of the destination and the random part of
  // reserved names.
  std::string MaskedLog() {
    std::string log = Log();
    fs::remove(log_);
    static const std::regex kTimes(R"(\d+[:./]\d+([:./]\d+)*(\s*(ms|s|sec|KB/s|MB/s|kB/s))?)");
    // The reserved names of the copies end in a random part.
    static const std::regex kReserved(R"(\.svtmp-[0-9a-z]+)");
    // Other programs write to the same disk between the two runs.
    static const std::regex kFreeSpace(R"(Destination volume: [^\n]*)");
    log = std::regex_replace(log, kFreeSpace, "Destination volume: #");
    return std::regex_replace(std::regex_replace(log, kTimes, "#"), kReserved, ".svtmp-*");
  }

  // Name, size, mode and time of every file at the destination.
  std::string DestListing(bool contents) {
    std::ostringstream out;
    std::map<std::string, std::string> entries;
    if (!fs::exists(dest_)) return {};
    for (const auto& e : fs::recursive_directory_iterator(dest_)) {
      if (!e.is_regular_file()) continue;
      struct stat st {};
      ::stat(e.path().c_str(), &st);
      std::ostringstream line;
      line << e.file_size() << " " << std::oct << (st.st_mode & 07777) << std::dec << " " << st.st_mtime;
      if (contents) line << " " << std::hash<std::string>{}(ReadFile(e.path()));
      entries[fs::relative(e.path(), dest_).string()] = line.str();
    }
    for (const auto& [name, line] : entries) out << name << ": " << line << "\n";
    return out.str();
  }

  struct Outcome {
    std::vector<std::string> logs;
    std::vector<int> states;
    std::string listing;
  };

  // The first backup and a rerun after some changes, with `workers`.
  Outcome Backup(int workers, bool contents, bool full_disk) {
    Outcome o;
    fs::remove_all(dest_);
    WriteTree();
    {
      std::unique_ptr<FaultFileSystem> faults;
      std::unique_ptr<ScopedFileSystem> use;
      if (full_disk) {
        faults = std::make_unique<FaultFileSystem>();
        faults->FailWritesAfter(3000, ENOSPC, "/sub dir/.");
        use = std::make_unique<ScopedFileSystem>(*faults);
      }
      o.states.push_back(RunWithWorkers(workers));
    }
    o.logs.push_back(MaskedLog());
    ChangeTree();
    o.states.push_back(RunWithWorkers(workers));
    o.logs.push_back(MaskedLog());
    o.listing = DestListing(contents);
    return o;
  }
};

struct RunCase {
  const char* name;
  std::function<void(TBackupTaskData&)> change;
  bool contents;  // encrypted files differ by their salt
  bool full_disk;
};

const RunCase kRunCases[] = {
    {"plain", nullptr, true, false},
    {"verified", [](TBackupTaskData& t) { t.Verify = true; }, true, false},
    {"gzip", [](TBackupTaskData& t) { t.Compress = true; }, true, false},
    {"zip", [](TBackupTaskData& t) { t.CompressAsZip = true; t.Compress = true; }, false, false},
    {"encrypted",
     [](TBackupTaskData& t) {
       t.Compress = true;
       t.Encrypt = true;
       t.FixPassword = true;
       t.CryptPwd = "secret-password";
     },
     false, false},
    {"full_disk", nullptr, true, true},
};

class ParallelCopyRunCases : public ParallelCopyRunTest,
                             public ::testing::WithParamInterface<RunCase> {};

TEST_P(ParallelCopyRunCases, LogAndDestinationAsWithOneCopyAtATime) {
  const RunCase& c = GetParam();
  WritePlainTask({src_}, [&](TBackupTaskData& t) {
    t.TaskProtMode = 3 | 0x80;  // verbose: every line of every file
    t.TaskBufferSize = 256 * 1024;  // the large file takes several rounds
    if (c.change) c.change(t);
  });
  const Outcome one = Backup(1, c.contents, c.full_disk);
  const Outcome many = Backup(4, c.contents, c.full_disk);
  EXPECT_EQ(one.states, many.states);
  EXPECT_EQ(one.states[1], 0);
  EXPECT_EQ(one.states[0], c.full_disk ? 4 : 0);
  ASSERT_EQ(one.logs.size(), many.logs.size());
  for (size_t i = 0; i < one.logs.size(); ++i) {
    // Line by line, so that a difference shows where it is.
    std::istringstream a(one.logs[i]), b(many.logs[i]);
    std::string la, lb;
    int n = 0;
    while (true) {
      const bool ga = static_cast<bool>(std::getline(a, la));
      const bool gb = static_cast<bool>(std::getline(b, lb));
      ++n;
      ASSERT_EQ(ga, gb) << "run " << i << " line " << n;
      if (!ga) break;
      ASSERT_EQ(la, lb) << "run " << i << " line " << n;
    }
    EXPECT_NE(one.logs[i].find("Copied"), std::string::npos) << one.logs[i];
  }
  EXPECT_EQ(one.listing, many.listing);
  if (c.full_disk) {
    EXPECT_NE(one.logs[0].find("Low disk space"), std::string::npos) << one.logs[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, ParallelCopyRunCases, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sv
