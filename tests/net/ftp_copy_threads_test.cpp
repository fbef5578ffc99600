// The FTP copy threads against pyftpdlib: every upload form lands on the
// server as a file the standard tools (gzip, unzip) read, comes back through
// the read thread, and compares equal (or not) through the compare thread.
#include <sys/stat.h>
#include <utime.h>

#include "engine/aes_encryption.h"
#include "engine/copy_result.h"
#include "net/ftp_copy_threads.h"
#include "tests/engine/single_file_test_util.h"
#include "tests/net/ftp_client_support.h"

namespace sv {
namespace {

using test::PatternBytes;
using test::Quote;
int RunWorker(TCopyThread& w) { return test::Run(w); }
using test::Sh;

// The 700000-byte source spans 700000 / 65536 ≈ 10.7 buffers, so every transfer crosses several
// block boundaries.
constexpr int kBuf = 65536;
// 2020-05-17 10:20:30 UTC, the source's last write.
constexpr time_t kOldTime = 1589710830;

class FtpCopyThreadsTest : public test::FtpServerFixture {
 protected:
  // Skips the test when pyftpdlib is absent, then serves root_ and connects one client; the source
  // gets mode 0600 and a known old modification time for later checks.
  void SetUp() override {
    SV_REQUIRE_PACKAGE(test::HavePyftpdlib(), "python3-pyftpdlib");
    FtpServerFixture::SetUp();
    ASSERT_TRUE(server_.StartPyftpd(tmp_.path(), root_, {})) << "pyftpdlib did not start";
    ftp_ = MakeClient(false);
    ASSERT_TRUE(ftp_->DoConnect(1, false)) << ftp_->IndyError();
    source_ = tmp_ / "src/Quarterly report.txt";
    data_ = PatternBytes(700000);
    test::WriteFile(source_, data_);
    ::chmod(source_.c_str(), 0600);
    // Access and modification time are both set to kOldTime.
    utimbuf times{kOldTime, kOldTime};
    ::utime(source_.c_str(), &times);
  }

  // Writes source_ to the server's "/" under the given name and keeps DestSize in size_, which the
  // later read and compare threads take as the expected size.
  int Upload(const std::string& remote, TCopyOptions options, TEncryption* enc = nullptr) {
    TWriteFtpThread w(*ftp_, source_, "/", remote, enc, options, kBuf);
    const int code = RunWorker(w);
    size_ = w.DestSize();
    return code;
  }

  std::unique_ptr<TExtFtp> ftp_;
  std::string source_;
  std::string data_;
  int64_t size_ = 0;
};

// For the gzip form DestSize equals the compressed file's size on the server, unlike the zip form
// below.
TEST_F(FtpCopyThreadsTest, GzipUploadIsVerifiedAndReadByGzip) {
  ASSERT_EQ(Upload("report.txt.gz", CopyOptions({coCompress, coVerify})), 0);
  const std::string remote = Root("report.txt.gz").string();
  EXPECT_EQ(size_, static_cast<int64_t>(std::filesystem::file_size(remote)));
  EXPECT_EQ(Sh("gzip -t " + Quote(remote)), 0);
  EXPECT_EQ(Sh("gzip -dc " + Quote(remote) + " | cmp -s - " + Quote(source_)), 0);
  // The staged form is gone.
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.path() / "temp"));

  const std::string restored = tmp_ / "restored.txt";
  TReadFtpThread r(*ftp_, "report.txt.gz", restored, size_, nullptr, true, false, kBuf);
  ASSERT_EQ(RunWorker(r), 0);
  EXPECT_EQ(test::ReadFile(restored), data_);
  // The restored file takes the source's original modification time back from the gzip form.
  EXPECT_EQ(r.ModTime(), static_cast<uint32_t>(kOldTime));
}

// The same buffer size and the argument 3 are used on both sides; only the password changes
// between the good and the bad read.
TEST_F(FtpCopyThreadsTest, EncryptedGzipNeedsTheRightPassword) {
  TEncryption enc("correct horse", 3, kBuf);
  ASSERT_EQ(Upload("report.txt.gze", CopyOptions({coCompress, coVerify}), &enc), 0);

  const std::string restored = tmp_ / "restored.txt";
  TEncryption right("correct horse", 3, kBuf);
  TReadFtpThread r(*ftp_, "report.txt.gze", restored, size_, &right, true, false, kBuf);
  ASSERT_EQ(RunWorker(r), 0);
  EXPECT_EQ(test::ReadFile(restored), data_);

  test::WriteFile(restored, "older version");
  TEncryption wrong("battery staple", 3, kBuf);
  TReadFtpThread bad(*ftp_, "report.txt.gze", restored, size_, &wrong, true, false, kBuf);
  // A wrong password ends with crDecrypt combined with etGunzip, and the local file that was
  // already there is not replaced.
  EXPECT_EQ(RunWorker(bad), crDecrypt | etGunzip);
  // The file that was there is left as it was.
  EXPECT_EQ(test::ReadFile(restored), "older version");
}

TEST_F(FtpCopyThreadsTest, EncryptedSingleFileRoundTrip) {
  TEncryption enc("pass phrase", 2, kBuf);
  ASSERT_EQ(Upload("report.txt.enc", CopyOptions({coVerify}), &enc), 0);
  // The encrypted single-file form starts with the three bytes "ZKE".
  EXPECT_EQ(test::ReadFile(Root("report.txt.enc")).substr(0, 3), "ZKE");
  const std::string restored = tmp_ / "restored.txt";
  TEncryption same("pass phrase", 2, kBuf);
  TReadFtpThread r(*ftp_, "report.txt.enc", restored, size_, &same, false, false, kBuf);
  ASSERT_EQ(RunWorker(r), 0);
  EXPECT_EQ(test::ReadFile(restored), data_);
  EXPECT_EQ(r.ModTime(), static_cast<uint32_t>(kOldTime));
}

TEST_F(FtpCopyThreadsTest, ZipUploadOpensInUnzipAndCompares) {
  ASSERT_EQ(Upload("report.txt.zip", CopyOptions({coZipCompress, coCompress})), 0);
  // For the zip form DestSize counts the source's 700000 bytes, not the archive's size.
  EXPECT_EQ(size_, static_cast<int64_t>(data_.size()));  // the zip form counts the source
  const std::string remote = Root("report.txt.zip").string();
  EXPECT_EQ(Sh("unzip -tqq " + Quote(remote)), 0);
  EXPECT_EQ(Sh("unzip -p " + Quote(remote) + " | cmp -s - " + Quote(source_)), 0);
  const int64_t listed = static_cast<int64_t>(std::filesystem::file_size(remote));
  // The compare thread gets the archive's size on disk as the listed size, and its result 0 means
  // the unpacked content matches the source.
  TCompareFtpThread c(*ftp_, "report.txt.zip", source_, listed, nullptr, true, true, kBuf);
  EXPECT_EQ(RunWorker(c), 0);
}

TEST_F(FtpCopyThreadsTest, PlainUploadAsTemporaryNameThenRenamed) {
  test::WriteFile(Root("report.txt"), "the previous backup");
  // A file that replaces one on the server goes up as "<name>.tmp" first.
  ASSERT_EQ(Upload("report.txt.tmp", CopyOptions({coVerify})), 0);
  // Until the rename, the previous backup under the final name is untouched.
  EXPECT_EQ(test::ReadFile(Root("report.txt")), "the previous backup");
  ASSERT_TRUE(ftp_->GetFileList());
  // The listing is fetched first, then deleting the old file is expected to return 1 before the
  // rename.
  ASSERT_EQ(ftp_->DeleteExistingFile("report.txt"), 1);
  ASSERT_TRUE(ftp_->RenameFile("report.txt.tmp", "report.txt", true)) << ftp_->IndyError();
  EXPECT_EQ(test::ReadFile(Root("report.txt")), data_);
  EXPECT_FALSE(Exists("report.txt.tmp"));
}

TEST_F(FtpCopyThreadsTest, CompareFindsDifferencesAndMissingFiles) {
  // Options 0 give a plain upload with no compression or encryption.
  ASSERT_EQ(Upload("report.txt", 0), 0);
  const int64_t size = static_cast<int64_t>(data_.size());
  TCompareFtpThread same(*ftp_, "report.txt", source_, size, nullptr, false, false, kBuf);
  EXPECT_EQ(RunWorker(same), 0);
  EXPECT_EQ(same.DestSize(), size);

  std::string changed = data_;
  // Flipping one bit at offset 500000 puts the difference in block 7 (500000 / 65536 ≈ 7.6), past
  // several equal blocks.
  changed[500000] ^= 1;
  test::WriteFile(source_, changed);
  TCompareFtpThread differs(*ftp_, "report.txt", source_, size, nullptr, false, false, kBuf);
  EXPECT_EQ(RunWorker(differs), crDiffers | etCopy);

  // The RETR count before the compare of a missing source must not change, so the missing local
  // file is reported before any download.
  const int asked = test::CountOf(Log(), "Sent: RETR");
  TCompareFtpThread missing(*ftp_, "report.txt", tmp_ / "none.txt", size, nullptr, false, false,
                            kBuf);
  EXPECT_EQ(RunWorker(missing), crNotFound | etCopy);
  EXPECT_EQ(test::CountOf(Log(), "Sent: RETR"), asked);  // the server was not asked
}

TEST_F(FtpCopyThreadsTest, StagedFormsOfRunsSideBySideNeverMeet) {
  // Runs share the program's temporary folder. A name that was left there
  // (or planted as a link) is not written through, and two uploads at the
  // same time each send their own data.
  const std::string victim = tmp_ / "victim.txt";
  test::WriteFile(victim, "precious");
  // Links under the names staged forms could use point at the victim; the upload must not write
  // through them.
  for (const char* name : {"gzip.tmp", "zip.tmp", "encrypt.tmp"})
    std::filesystem::create_symlink(victim, tmp_.path() / "temp" / name);
  ASSERT_EQ(Upload("linked.txt.gz", CopyOptions({coCompress})), 0);
  EXPECT_EQ(test::ReadFile(victim), "precious");
  EXPECT_EQ(Sh("gzip -dc " + Quote(Root("linked.txt.gz").string()) + " | cmp -s - " + Quote(source_)), 0);
  for (const char* name : {"gzip.tmp", "zip.tmp", "encrypt.tmp"})
    std::filesystem::remove(tmp_.path() / "temp" / name);

  const std::string other_source = tmp_ / "src/other.txt";
  // Dropping the first 1000 bytes of the pattern gives 899000 bytes whose content differs from
  // source_ at equal offsets, so any mix-up of the two staged forms shows in cmp.
  const std::string other_data = PatternBytes(900000).substr(1000);
  test::WriteFile(other_source, other_data);
  auto other_ftp = MakeClient(false);
  ASSERT_TRUE(other_ftp->DoConnect(1, false)) << other_ftp->IndyError();
  // Three rounds of two uploads on two connections at once; each archive must unpack to its own
  // source.
  for (int round = 0; round < 3; ++round) {
    TWriteFtpThread a(*ftp_, source_, "/", "a.gz", nullptr, CopyOptions({coCompress}), kBuf);
    TWriteFtpThread b(*other_ftp, other_source, "/", "b.gz", nullptr, CopyOptions({coCompress}), kBuf);
    a.Start();
    b.Start();
    a.WaitFor();
    b.WaitFor();
    ASSERT_EQ(a.ErrorCode(), 0);
    ASSERT_EQ(b.ErrorCode(), 0);
    EXPECT_EQ(Sh("gzip -dc " + Quote(Root("a.gz").string()) + " | cmp -s - " + Quote(source_)), 0);
    EXPECT_EQ(Sh("gzip -dc " + Quote(Root("b.gz").string()) + " | cmp -s - " + Quote(other_source)), 0);
  }
  // After all rounds no staged form is left in the shared temporary folder.
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.path() / "temp"));
}

}  // namespace
}  // namespace sv
