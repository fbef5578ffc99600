/*
 * Checks that TCompareThread matches a backup copy against its reference file across plain, gzip,
 * encrypted-gzip, encrypted and one-entry zip forms, and that it gives the expected result code in
 * each case. The fixture's SetUp writes every copy with TWinCopyThread from one reference. Cmp
 * then runs a comparison with the fixture folder as the staging folder. Each result code joins a
 * kind part, which ErrorType reports per form, with a low part for the outcome. The tests also
 * check that no staging file of the comparison stays in the folder afterwards.
 */
#include "engine/compare_threads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/aes_encryption.h"
#include "engine/copy_dispatcher.h"
#include "tests/engine/single_file_test_util.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// A staging file of that kind is in the folder ("<name>.<pid>-<random>").
bool HasStaging(const std::string& dir, const std::string& name) {
  // The prefix test uses rfind at position 0, so only names that begin with name plus a dot count;
  // the bare name without a dot does not match.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind(name + ".", 0) == 0) return true;
  return false;
}


namespace fs = std::filesystem;

// Every test gets a fresh temporary folder holding the reference, its equal and changed plain
// copies, and one copy of it in each packed form.
class Compare : public ::testing::Test {
 protected:
  void SetUp() override {
    ref = dir / "ref.txt";
    test::WriteFile(ref, test::Pattern(30000, 5));
    test::WriteFile(dir / "same.txt", test::ReadFile(ref));
    std::string last = test::ReadFile(ref);
    // Flipping the lowest bit of the last byte keeps the size equal, so only the content
    // comparison can catch the difference.
    last.back() ^= 1;
    test::WriteFile(dir / "last.txt", last);
    // Copies are written once here and read by all the cases below; the zip forms set
    // coZipCompress, with or without coCompress.
    Write(ref, dir / "ref.gz", CopyOptionBit(coCompress), nullptr);
    Write(ref, dir / "ref.gze", CopyOptionBit(coCompress), &enc);
    Write(ref, dir / "ref.enc", 0, &enc);
    Write(ref, dir / "ref.zip", CopyOptionBit(coZipCompress) | CopyOptionBit(coCompress), nullptr);
    Write(ref, dir / "refe.zip", CopyOptionBit(coZipCompress), &enc);
    // A gzip copy of a longer file: it would expand beyond the reference.
    test::WriteFile(dir / "longer.txt", test::ReadFile(ref) + std::string(100000, 'x'));
    // The packed copy is of a file 100000 bytes longer than the reference, so inflating it runs
    // past the end of the reference.
    Write(dir / "longer.txt", dir / "longer.gz", CopyOptionBit(coCompress), nullptr);
  }
  void Write(const std::string& src, const std::string& dest, TCopyOptions o, TEncryption* e) {
    TWinCopyThread w(src, dest, e, o, 4096);
    // ASSERT_EQ inside a void helper only leaves this helper, so SetUp goes on with the next copy
    // after a failed write.
    ASSERT_EQ(test::Run(w), 0) << dest;
  }
  int Cmp(const std::string& copy, TEncryption* e, bool gz, const std::string& reference = "",
          bool zip = false) {
    // An empty reference argument falls back to the fixture's reference file.
    TCompareThread w(copy, reference.empty() ? ref : reference, e, gz, zip, 4096);
    // Staging files go into the test folder, so HasStaging can see any that are left behind.
    w.SetTempDir(dir.path().string());
    return test::Run(w);
  }

  test::TempDir dir;
  std::string ref;
  // Copies are written with this object; the comparing objects below use the same password with a
  // different second argument, and the cases still expect a match.
  TEncryption enc{"compare", 2, 4096};
};

TEST_F(Compare, EveryKindOfCopy) {
  // Only the password differs from the right object, so a mismatch in the cases comes from the
  // password alone.
  TEncryption wrong("nope", 0, 4096);
  TEncryption right("compare", 0, 4096);
  const struct {
    const char* what;
    std::string copy;
    TEncryption* enc;
    bool gz;
    int code;
  } cases[] = {
      {"plain, equal", dir / "same.txt", nullptr, false, 0},
      {"plain, last byte differs", dir / "last.txt", nullptr, false, 0x11E},
      {"plain copy missing", dir / "none.txt", nullptr, false, 0x30E},
      {"gzip, equal", dir / "ref.gz", nullptr, true, 0},
      {"gzip of a longer file", dir / "longer.gz", nullptr, true, 0x3115},
      {"encrypted gzip, equal", dir / "ref.gze", &right, true, 0},
      {"encrypted gzip, wrong password", dir / "ref.gze", &wrong, true, 0x310B},
      {"encrypted file, equal", dir / "ref.enc", &right, false, 0},
      {"encrypted file, wrong password", dir / "ref.enc", &wrong, false, 0x610B},
      {"plain gzip given an encryption object", dir / "ref.gz", &right, true, 0x310B},
      {"not a gzip file", dir / "same.txt", nullptr, true, 0x3008},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs a fresh TCompareThread, so earlier cases leave no state except files in the
    // folder.
    EXPECT_EQ(Cmp(c.copy, c.enc, c.gz), c.code);
    // Staging files never stay behind.
    EXPECT_FALSE(HasStaging(dir.path().string(), "gzip.tmp"));
    // The staging checks run after every case, failing ones included.
    EXPECT_FALSE(HasStaging(dir.path().string(), "encrypt.tmp"));
  }
  EXPECT_EQ(Cmp(dir / "same.txt", nullptr, false, dir / "missing.txt"), 0x10E);
  // One-entry zip copies, deflated and encrypted.
  EXPECT_EQ(Cmp(dir / "ref.zip", nullptr, false, "", true), 0);
  EXPECT_EQ(Cmp(dir / "refe.zip", &right, false, "", true), 0);
  // The zip kind 0x4000 joins the same 0x10B low part as the other password failures.
  EXPECT_EQ(Cmp(dir / "refe.zip", &wrong, false, "", true), 0x410B);
  EXPECT_FALSE(HasStaging(dir.path().string(), "unzip.tmp"));
  // The reference changed after the backup: a difference, not damage.
  test::WriteFile(ref, test::ReadFile(dir / "last.txt"));
  // With the reference changed, intact copies report the plain difference code 0x11E under their
  // kind bits, not a decoding failure.
  EXPECT_EQ(Cmp(dir / "ref.gz", nullptr, true), 0x311E);
  EXPECT_EQ(Cmp(dir / "ref.enc", &right, false), 0x611E);
}

// ErrorType depends only on the constructor flags: zip wins over gzip and encryption, and a plain
// compare has no kind bits at all.
TEST_F(Compare, ErrorTypesByKind) {
  TCompareThread zip("a", "b", nullptr, true, true, 4096);
  TCompareThread gz("a", "b", &enc, true, false, 4096);
  TCompareThread en("a", "b", &enc, false, false, 4096);
  TCompareThread plain("a", "b", nullptr, false, false, 4096);
  EXPECT_EQ(zip.ErrorType(), 0x4000);
  EXPECT_EQ(gz.ErrorType(), 0x3000);
  EXPECT_EQ(en.ErrorType(), 0x6000);
  EXPECT_EQ(plain.ErrorType(), 0);
}

TEST_F(Compare, LargeReferencesAreStagedInAFile) {
  const struct {
    int64_t size;
    bool in_file;
  } cases[] = {{52428800, false}, {52428801, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string big = dir / "big.bin";
    test::WriteFile(big, "");
    // Resizing an empty file gives a reference of the exact size without writing its bytes.
    fs::resize_file(big, static_cast<uintmax_t>(c.size));
    // The old copy is removed first because a copy onto an existing destination fails.
    fs::remove(dir / "big.gz");
    Write(big, dir / "big.gz", CopyOptionBit(coCompress), nullptr);
    TCompareThread w(dir / "big.gz", big, nullptr, true, false, 1 << 20);
    w.SetTempDir(dir.path().string());
    bool staged_in_file = false;
    w.SetOnProgress([&](TFileAction a, int64_t count, bool) {
      // A verify report with a negative count opens the verify phase, and the check is made at
      // that point while the staging stream is in use.
      if (a == acVerify && count < 0) staged_in_file = HasStaging(dir.path().string(), "gzip.tmp");
    });
    EXPECT_EQ(test::Run(w), 0);
    EXPECT_EQ(staged_in_file, c.in_file);
    // Whatever the size, the staging file is gone once the run ends.
    EXPECT_FALSE(HasStaging(dir.path().string(), "gzip.tmp"));
  }
}

TEST_F(Compare, CancelWhileDecrypting) {
  // 3 << 20 bytes gives enough decrypt reports for the count to pass 100000 well before the end.
  test::WriteFile(dir / "big.txt", test::Pattern(3 << 20, 8));
  Write(dir / "big.txt", dir / "big.enc", 0, &enc);
  TEncryption right("compare", 0, 4096);
  TCompareThread w(dir / "big.enc", dir / "big.txt", &right, false, false, 4096);
  w.SetOnProgress([&w](TFileAction a, int64_t count, bool) {
    // CancelThread is called from the progress handler on the worker's own thread.
    if (a == acDecrypt && count > 100000) w.CancelThread();
  });
  // The encrypted kind 0x6000 joins 0x80, the low part that copy_thread_test reads as user
  // termination (reason 128).
  EXPECT_EQ(test::Run(w), 0x6080);
}

}  // namespace
}  // namespace sv
