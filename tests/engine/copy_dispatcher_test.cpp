/*
 * Tests how TWinCopyThread picks the written form from its copy options and encryption object, and
 * checks the form by the first four bytes of each result. Further tests check that times are kept,
 * and that failures and full disks add the form's kind bits to the result code. They also show
 * that plain copies keep sparse holes and that stale staging files and folders of dead processes
 * are removed. The last tests check that encrypted forms park nothing in the temporary folder and
 * that staging files and folders are owner-only and go away with their object. Faults come from
 * FaultFileSystem, which ScopedFileSystem installs for the enclosing scope.
 */
#include "engine/copy_dispatcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/aes_encryption.h"
#include "engine/staging_stream.h"
#include "foundation/date_time.h"
#include "foundation/file_times.h"
#include "platform/fault_file_system.h"
#include "platform/file_system.h"
#include "tests/engine/single_file_test_util.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

TEST(CopyDispatcher, OptionsChooseTheFormat) {
  test::TempDir dir;
  const std::string src = dir / "src.dat";
  test::WriteFile(src, test::Pattern(40000, 4));
  // A fixed write time on the source shows below whether each form carries it over to the copy.
  ASSERT_EQ(SetFileWriteTime(src, UnixTimeToFileTime(1234567890), false), 0);
  TEncryption enc("pw", 1, 4096);
  // coTimeStamp in the base options is what keeps the source's write time on every copy below.
  const TCopyOptions base = CopyOptions({coAttributes, coTimeStamp, coCheckTime});
  const TCopyOptions gz = CopyOptionBit(coCompress);
  const TCopyOptions verify = CopyOptionBit(coVerify);
  const struct {
    const char* what;
    TCopyOptions options;
    bool encrypt;
    TShellCopyModes shell;
    int type;
    std::string magic;
  } cases[] = {
      {"plain", base, false, 0, 0x1000, test::Pattern(40000, 4).substr(0, 4)},
      {"plain, verified", base | verify, false, 0, 0x1000, test::Pattern(40000, 4).substr(0, 4)},
      {"gzip", base | gz, false, 0, 0x2000, "\x1f\x8b\x08\x0c"},
      {"gzip, verified", base | gz | verify, false, 0, 0x2000, "\x1f\x8b\x08\x0c"},
      {"encrypted gzip", base | gz | verify, true, 0, 0x2000, "\x1f\x8b\x08\x2c"},
      {"encrypted file", base | verify, true, 0, 0x5000, "ZKE\x4b"},
      {"one-entry zip, verified", base | gz | verify | CopyOptionBit(coZipCompress), false, 0,
       0x4000, "PK\x03\x04"},
      {"encrypted one-entry zip, verified", base | verify | CopyOptionBit(coZipCompress), true,
       0, 0x4000, "PK\x03\x04"},
      {"shell copy beats compression", base | gz | verify, false, ShellCopyBit(scmCopy), 0x2000,
       test::Pattern(40000, 4).substr(0, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dest = dir / "out";
    // The output is removed between cases because writing onto an existing destination fails.
    fs::remove(dest);
    TWinCopyThread w(src, dest, c.encrypt ? &enc : nullptr, c.options, 4096);
    w.ShellCopy = c.shell;
    EXPECT_EQ(w.ErrorType(), c.type);
    ASSERT_EQ(test::Run(w), 0) << w.SysErrorMsg();
    EXPECT_EQ(test::ReadFile(dest).substr(0, 4), c.magic);
    EXPECT_EQ(FileTimeToUnixTime(GetFileWriteTime(dest)), 1234567890);
  }
  // With coCompress set as well, the zip option still wins.
  TWinCopyThread zip(src, dir / "z", nullptr, CopyOptionBit(coZipCompress) | gz, 4096);
  EXPECT_EQ(zip.ErrorType(), 0x4000);
}

TEST(CopyDispatcher, WithoutTimeStampOptionTheTimeOfWritingStays) {
  test::TempDir dir;
  const std::string src = dir / "s";
  test::WriteFile(src, "abc");
  ASSERT_EQ(SetFileWriteTime(src, UnixTimeToFileTime(1000000000), false), 0);
  // Without coTimeStamp the copy keeps the time it was written, not the source's time.
  TWinCopyThread w(src, dir / "d", nullptr, CopyOptionBit(coCompress), 4096);
  ASSERT_EQ(test::Run(w), 0);
  EXPECT_NE(FileTimeToUnixTime(GetFileWriteTime(dir / "d")), 1000000000);
  // A gzip copy reports a positive ratio.
  EXPECT_EQ(w.Ratio() > 0, true);
}

TEST(CopyDispatcher, FailuresCarryTheOperationBits) {
  test::TempDir dir;
  test::WriteFile(dir / "exists", "x");
  test::WriteFile(dir / "s", "data");
  TEncryption enc("pw", 1, 4096);
  const struct {
    const char* what;
    std::string src;
    TCopyOptions options;
    bool encrypt;
    int code;
  } cases[] = {
      {"missing source, gzip", dir / "none", CopyOptionBit(coCompress), false, 0x210E},
      {"existing destination, encrypt", dir / "s", 0, true, 0x5101},
      {"existing destination, plain", dir / "s", 0, false, 0x1101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TWinCopyThread w(c.src, dir / "exists", c.encrypt ? &enc : nullptr, c.options, 4096);
    EXPECT_EQ(test::Run(w), c.code);
    // Each failure leaves the existing destination as it was.
    EXPECT_EQ(test::ReadFile(dir / "exists"), "x");
  }
}

TEST(CopyDispatcher, FullDiskWhileWriting) {
  test::TempDir dir;
  const std::string src = dir / "s";
  test::WriteFile(src, test::Pattern(600000, 2));
  TEncryption enc("pw", 1, 4096);
  const struct {
    const char* what;
    TCopyOptions options;
    bool encrypt;
    int code;
  } cases[] = {
      {"gzip", CopyOptionBit(coCompress), false, 0x2107},
      {"encrypted gzip", CopyOptionBit(coCompress), true, 0x2107},
      {"encrypted file", 0, true, 0x5107},
      {"plain copy", 0, false, 0x1107},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaultFileSystem faults;
    // Writes fail with ENOSPC after 5000 bytes; a 600000-byte source always gets that far.
    faults.FailWritesAfter(5000, ENOSPC, "full");
    ScopedFileSystem use(faults);
    TWinCopyThread w(src, dir / "full.out", c.encrypt ? &enc : nullptr, c.options, 4096);
    EXPECT_EQ(test::Run(w), c.code) << w.SysErrorMsg();
    // The partial output is removed so the next case does not fail on an existing destination.
    fs::remove(dir / "full.out");
  }
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Allocated bytes of a file.
uint64_t Allocated(const std::string& path) {
  FileStat st;
  // Stat's block count is multiplied by 512; on failure all bits are set, which makes the later
  // size checks fail.
  return FileSystem::Current().Stat(path, true, &st) == 0 ? st.blocks * 512 : ~0ull;
}

TEST(CopyDispatcher, PlainCopyOfASparseFileKeepsItsHoles) {
  test::TempDir dir;
  const std::string src = dir / "sparse.img";
  {
    // 64 MiB with data only at 1 MiB and in the last 100 bytes.
    std::unique_ptr<FileHandle> h;
    OpenOptions o;
    o.access = OpenAccess::kWrite;
    o.disposition = OpenDisposition::kCreateAlways;
    ASSERT_EQ(FileSystem::Current().Open(src, o, &h), 0);
    int64_t pos = 0;
    size_t done = 0;
    const std::string data(70000, 'd');
    // Seeking past the end before writing leaves a hole of 1 MiB before the first data.
    ASSERT_EQ(h->Seek(1 << 20, SEEK_SET, &pos), 0);
    ASSERT_EQ(h->Write(data.data(), data.size(), &done), 0);
    // The second write ends exactly at 64 MiB, so the file size is 64 MiB, most of it holes.
    ASSERT_EQ(h->Seek((64 << 20) - 100, SEEK_SET, &pos), 0);
    ASSERT_EQ(h->Write(data.data(), 100, &done), 0);
    ASSERT_EQ(h->Close(), 0);
  }
  // A source that already takes 8 MiB or more means the file system filled the holes, and the test
  // cannot prove anything.
  if (Allocated(src) >= (8u << 20)) GTEST_SKIP() << "no sparse files on this file system";
  // The copy is run once plain and once with verification, which must also keep the holes.
  for (const uint32_t extra : {0u, static_cast<uint32_t>(CopyOptionBit(coVerify))}) {
    const std::string dest = dir / ("copy" + std::to_string(extra));
    TWinCopyThread w(src, dest, nullptr, extra, 1 << 20);
    ASSERT_EQ(test::Run(w), 0);
    EXPECT_EQ(test::ReadFile(dest), test::ReadFile(src));
    // The copy must take far less space than its 64 MiB length, so the holes were kept and not
    // written as zeros.
    EXPECT_LT(Allocated(dest), 8u << 20);
  }
  // A file of zeros that is not sparse is copied as it is.
  test::WriteFile(dir / "zeros", std::string(1 << 20, '\0'));
  TWinCopyThread z(dir / "zeros", dir / "zeros.copy", nullptr, 0, 1 << 16);
  ASSERT_EQ(test::Run(z), 0);
  // Written zeros stay allocated in the copy, so it keeps holes only where the source has them.
  EXPECT_GE(Allocated(dir / "zeros.copy"), 1u << 20);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST(CopyDispatcher, StaleStagingFilesOfDeadRunsAreRemoved) {
  test::TempDir dir;
  // A pid that is not running: a child that has ended and been reaped.
  const pid_t child = fork();
  // The child ends at once; after waitpid its pid belongs to no running process.
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  const std::string dead = "zip.tmp." + std::to_string(child) + "-abcd1234";
  const std::string alive = "zip.tmp." + std::to_string(getpid()) + "-abcd1234";
  // Besides the dead and the living run, a bare prefix name and a name of a different pattern show
  // what is left alone.
  for (const std::string& name : {dead, alive, std::string("zip.tmp"), std::string("notes.1-abcd1234x")})
    test::WriteFile(dir / name, "x");
  // Only the file of the dead process is removed, and the count returned is 1.
  EXPECT_EQ(RemoveStaleStaging(dir.path().string()), 1);
  EXPECT_FALSE(fs::exists(dir / dead));
  EXPECT_TRUE(fs::exists(dir / alive));
  EXPECT_TRUE(fs::exists(dir / "zip.tmp"));
  const std::string fresh = UniqueStagingName("encrypt.tmp");
  // A fresh name is the prefix, a dot, this process's pid and a dash, followed by a part that
  // differs between calls.
  EXPECT_EQ(fresh.rfind("encrypt.tmp." + std::to_string(getpid()) + "-", 0), 0u) << fresh;
  EXPECT_NE(fresh, UniqueStagingName("encrypt.tmp"));
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Data for an encrypted form is deflated straight into the cipher: nothing
// readable (not even deflated data) is parked in the temporary folder, also
// for sources above the size that used to be staged in a file.
TEST(CopyDispatcher, EncryptedFormsWriteNothingToTheTemporaryFolder) {
  test::TempDir dir;
  const std::string temp = dir / "temp";
  fs::create_directories(temp);
  const std::string src = dir / "big.dat";
  // The source is 4096 bytes larger than the 52428800-byte staging boundary of compare_test.
  test::WriteFile(src, test::Pattern(52428800 + 4096, 3));
  TEncryption enc("temp folder stays empty", 3, 1 << 20);
  // Both the gzip and the one-entry zip form are checked, each with verification.
  for (const TCopyOptions options : {CopyOptionBit(coCompress), CopyOptions({coCompress, coZipCompress})}) {
    const std::string dest = dir / ("out" + std::to_string(options));
    TWinCopyThread w(src, dest, &enc, options | CopyOptionBit(coVerify), 1 << 20);
    w.SetTempDir(temp);
    bool staged = false;
    // The folder is checked at every progress report, so even a short-lived file in it is caught.
    w.SetOnProgress([&](TFileAction, int64_t, bool) { staged = staged || !fs::is_empty(temp); });
    ASSERT_EQ(test::Run(w), 0) << w.SysErrorMsg();
    EXPECT_FALSE(staged);
    // Nothing of the source's text appears in the written file.
    EXPECT_EQ(test::ReadFile(dest).find(test::Pattern(64, 3)), std::string::npos);
  }
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// What a worker has to park in a file (restored data before a comparison,
// decrypted data before it is inflated) is readable by its owner alone,
// whatever the umask, lies in the worker's folder and goes with its stream.
TEST(CopyDispatcher, StagingFilesArePrivateAndShortLived) {
  test::TempDir dir;
  const std::string temp = dir / "temp";
  fs::create_directories(temp);
  // With a umask of 0, the permissions checked below come from the staging code alone.
  const mode_t old_mask = ::umask(0);
  {
    TStagingStream in_memory;
    std::string message;
    // Asking for memory creates no file in the folder.
    ASSERT_EQ(in_memory.Create(false, temp, "encrypt.tmp", message), 0);
    EXPECT_FALSE(in_memory.InFile());
    EXPECT_TRUE(fs::is_empty(temp));
    TStagingStream staging;
    // Asking for a file creates it at once in the given folder.
    ASSERT_EQ(staging.Create(true, temp, "encrypt.tmp", message), 0) << message;
    staging.Stream().Write("secret", 6);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(temp)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("encrypt.tmp." + std::to_string(::getpid()) + "-", 0), 0u)
        << files[0];
    // The permission bits must be exactly owner read and write.
    EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
  ::umask(old_mask);
  // The umask is put back first; then the folder is empty because both staging objects went out of
  // scope.
  EXPECT_TRUE(fs::is_empty(temp));
}

TEST(CopyDispatcher, StagingFoldersArePrivateAndGoWithTheirContentNeverThroughALink) {
  test::TempDir dir;
  const fs::path outside = dir / "outside";
  test::WriteFile(outside / "keep.txt", "not ours");
  std::string made;
  {
    TStagingFolder folder;
    // The folder is created inside the given parent under the given prefix.
    ASSERT_EQ(folder.Create(dir.path().string(), "SvTemp"), 0);
    made = folder.Path();
    ASSERT_FALSE(made.empty());
    // The folder itself is owner-only, read, write and search.
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    test::WriteFile(fs::path(made) / "SvTemp.zip", "archive");
    test::WriteFile(fs::path(made) / "deeper/SvTemp.z01", "part");
    // A link inside the folder points to a folder outside it.
    fs::create_directory_symlink(outside, fs::path(made) / "link");
  }
  // Destroying the object removes the folder with nested content, and the outside file behind the
  // link stays.
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(test::ReadFile(outside / "keep.txt"), "not ours");

  // A killed run's folder goes at the next run; a running one's stays.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  const fs::path dead = dir / ("SvTemp." + std::to_string(child) + "-abcd1234");
  const fs::path alive = dir / ("SvTemp." + std::to_string(getpid()) + "-abcd1234");
  test::WriteFile(dead / "SvTemp.zip", "left by a kill");
  // The dead run's folder also holds a link to the outside folder.
  fs::create_directory_symlink(outside, dead / "link");
  test::WriteFile(alive / "SvTemp.zip", "being written");
  // Stale folders are removed like stale files, and here only the dead run's folder goes.
  EXPECT_EQ(RemoveStaleStaging(dir.path().string()), 1);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive / "SvTemp.zip"));
  EXPECT_EQ(test::ReadFile(outside / "keep.txt"), "not ours");
}

}  // namespace
}  // namespace sv
