// The zip reader over archives of other tools (Info-ZIP, also split; 7-Zip
// with AES-256 stored and deflated entries; Python's zipfile with hostile
// names) and of our own writer (AES, encrypted names, split, zip64), with
// the faults a reader must not have: names leading out of the target, empty
// files taken for folders, AES entries inflated regardless of their method,
// AE-1 CRCs not checked, data inflated beyond its declared size, and an
// existing file destroyed by a failed extraction.
#include "engine/zip_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/copy_result.h"
#include "engine/zip_names.h"
#include "engine/zip_read_threads.h"
#include "engine/zip_writer.h"
#include "tests/engine/zip_test_tools.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// python3 is looked for only at this fixed path, so the tests depending on it skip wherever it
// lives elsewhere.
bool HavePython() { return test::HaveTool("/usr/bin/python3"); }

// Runs a Python script with the given arguments; its exit status.
int Python(const test::TempDir& dir, const std::string& script, const std::string& args) {
  // Each call overwrites gen.py in the test folder; its output is discarded, so a failing script
  // shows only as a non-zero status.
  const fs::path file = dir.path() / "gen.py";
  test::WriteFile(file, script);
  return test::Sh("/usr/bin/python3 " + test::Quote(file.string()) + " " + args +
                  " >/dev/null 2>&1");
}

// Replaces every occurrence of `from` by `to` (same length) in a file.
void PatchBytes(const fs::path& file, const std::string& from, const std::string& to) {
  std::string s = test::ReadFile(file);
  size_t at = 0;
  int n = 0;
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    // Skipping past the replacement keeps it from being matched again; since both strings have the
    // same length, every other byte keeps its offset, which keeps the offsets inside the archive
    // valid.
    at += to.size();
    ++n;
  }
  // A pattern that is never found fails the test, but the assertion only leaves this helper; the
  // caller goes on.
  ASSERT_GT(n, 0);
  test::WriteFile(file, s);
}

// Folder entries are skipped; every other entry is extracted into memory and keyed by its display
// name from Filename, not by the raw header name.
std::map<std::string, std::string> ReadAllToStreams(TZipRead& zip) {
  std::map<std::string, std::string> out;
  for (size_t i = 0; i < zip.Directory().size(); ++i) {
    if (zip.Directory()[i].Header->IsDir) continue;
    TMemoryStream m;
    EXPECT_TRUE(zip.ExtractToStream(static_cast<int>(i), m));
    const auto& b = m.Bytes();
    out[zip.Filename(static_cast<int>(i))] = std::string(b.begin(), b.end());
  }
  return out;
}

// Runs f and returns 0 if it returns, or the low 12 bits of the zip error it throws: 384 stays
// 384, while 0x410E would become 0x10E. The printf leaves the code and messages in the test log;
// other exceptions pass through.
int ZipCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const EZipError& e) {
    std::printf("EZipError %d: %s (%s)\n", e.ZipError & 0x0FFF, e.what(), e.SysErrorMsg.c_str());
    return e.ZipError & 0x0FFF;
  }
  return 0;
}

// Every entry, as the tools made them, names and contents.
void FillSource(const fs::path& src) {
  // Four files, one of them empty, and the folders sub, sub/deeper and emptydir, the last with
  // nothing in it; the later tests count on these four files.
  fs::create_directories(src / "sub" / "deeper");
  fs::create_directories(src / "emptydir");
  test::WriteFile(src / "a.txt", "alpha alpha alpha alpha\n");
  test::WriteFile(src / "empty.txt", "");
  test::WriteFile(src / "sub" / "b.bin", test::Pattern(150000, 3));
  test::WriteFile(src / "sub" / "deeper" / "c.txt", test::Pattern(70000, 4));
}

// ---------------------------------------------------------------- Info-ZIP

TEST(ZipReader, ReadsInfoZipArchiveAndExtractsIntoFolder) {
  if (!test::HaveZipTools()) GTEST_SKIP() << "zip tools missing";
  test::TempDir dir;
  FillSource(dir.path() / "src");
  const std::string zip_name = (dir.path() / "z.zip").string();
  // The archive is made from inside src, so its names are relative, such as "sub/b.bin".
  ASSERT_EQ(test::Sh("cd " + test::Quote((dir.path() / "src").string()) + " && zip -qr " +
                     test::Quote(zip_name) + " ."),
            0);
  TZipRead zip(zip_name, 0, 0, "");
  std::vector<std::string> seen;
  // The callback runs once per entry, as the size check below requires.
  zip.ReadDirectory([&](int, const std::string& name) { seen.push_back(name); });
  ASSERT_EQ(seen.size(), zip.Directory().size());
  std::map<std::string, bool> dirs;
  for (const auto& e : zip.Directory()) dirs[e.Name] = e.Header->IsDir;
  EXPECT_TRUE(dirs.at("sub/"));
  EXPECT_TRUE(dirs.at("emptydir/"));
  // An empty stored file is a file, not a folder.
  ASSERT_TRUE(dirs.count("empty.txt"));
  EXPECT_FALSE(dirs.at("empty.txt"));

  const fs::path out = dir.path() / "out";
  for (size_t i = 0; i < zip.Directory().size(); ++i)
    zip.ExtractToFolder(static_cast<int>(i), out.string(), false);
  for (const char* f : {"a.txt", "empty.txt", "sub/b.bin", "sub/deeper/c.txt"}) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(fs::is_regular_file(out / f));
    EXPECT_EQ(test::ReadFile(out / f), test::ReadFile(dir.path() / "src" / f));
  }
  EXPECT_TRUE(fs::is_directory(out / "emptydir"));
  // DOS times have a resolution of two seconds.
  const auto skew = fs::last_write_time(out / "a.txt") - fs::last_write_time(dir.path() / "src" / "a.txt");
  EXPECT_LE(std::chrono::abs(skew), std::chrono::seconds(2));

  // Comparisons: equal, other size, same size other content, missing.
  for (size_t i = 0; i < zip.Directory().size(); ++i) {
    if (zip.Filename(static_cast<int>(i)) != "sub/b.bin") continue;
    const int idx = static_cast<int>(i);
    // The equal file must not throw; then a different size, the same size with one bit changed,
    // and a missing file each raise their own code, and the caught errors leave ErrorFlag false.
    zip.CompareToFile(idx, (dir.path() / "src" / "sub" / "b.bin").string());
    EXPECT_EQ(ZipCode([&] { zip.CompareToFile(idx, (dir.path() / "src" / "a.txt").string()); }), 277);
    std::string other = test::Pattern(150000, 3);
    // Flipping one bit in the middle keeps the size at 150000, so only the content check can catch
    // it.
    other[77777] ^= 1;
    test::WriteFile(dir.path() / "other", other);
    EXPECT_EQ(ZipCode([&] { zip.CompareToFile(idx, (dir.path() / "other").string()); }), 286);
    EXPECT_EQ(ZipCode([&] { zip.CompareToFile(idx, (dir.path() / "missing").string()); }), 526);
    EXPECT_FALSE(zip.ErrorFlag());
  }
}

TEST(ZipReader, ReadsInfoZipSplitArchiveAndMissingMiddlePart) {
  if (!test::HaveZipTools()) GTEST_SKIP() << "zip tools missing";
  test::TempDir dir;
  fs::create_directories(dir.path() / "src");
  // Data that does not compress: the set has several parts.
  std::string noise(300000, '\0');
  uint32_t x = 7;
  // A linear congruential generator whose top byte fills each position: the same noise on every
  // run, which deflate cannot shrink, so 300000 bytes in 64k parts spread over at least four
  // files.
  for (auto& c : noise) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  test::WriteFile(dir.path() / "src" / "noise.bin", noise);
  test::WriteFile(dir.path() / "src" / "small.txt", "small\n");
  const std::string zip_name = (dir.path() / "s.zip").string();
  ASSERT_EQ(test::Sh("cd " + test::Quote((dir.path() / "src").string()) + " && zip -qr -s 64k " +
                     test::Quote(zip_name) + " ."),
            0);
  ASSERT_TRUE(fs::exists(dir.path() / "s.z03"));
  {
    TZipRead zip(zip_name, 0, 0, "");
    zip.ReadDirectory();
    EXPECT_GE(zip.NumberOfSegments(), 3);
    auto files = ReadAllToStreams(zip);
    EXPECT_EQ(files.at("noise.bin"), noise);
    EXPECT_EQ(files.at("small.txt"), "small\n");
    const fs::path out = dir.path() / "out";
    for (size_t i = 0; i < zip.Directory().size(); ++i)
      zip.ExtractToFolder(static_cast<int>(i), out.string(), false);
    EXPECT_EQ(test::ReadFile(out / "noise.bin"), noise);
  }
  // Moving the second part aside leaves a gap in the set.
  fs::rename(dir.path() / "s.z02", dir.path() / "hidden");
  {
    TZipRead zip(zip_name, 0, 0, "");
    // Depending on where the directory lies, ReadDirectory may itself fail with 292, or it
    // succeeds and the failure comes when the spanning entry is read.
    int code = ZipCode([&] { zip.ReadDirectory(); });
    if (code == 0) {
      // The directory lies in later parts: the entry spanning the gap fails.
      int idx = -1;
      for (size_t i = 0; i < zip.Directory().size(); ++i)
        if (zip.Filename(static_cast<int>(i)) == "noise.bin") idx = static_cast<int>(i);
      ASSERT_GE(idx, 0);
      TMemoryStream m;
      code = ZipCode([&] { zip.ExtractToStream(idx, m); });
      EXPECT_EQ(code, 292);
      // The file extraction fails the same way and creates nothing.
      code = ZipCode([&] { zip.ExtractToFile(idx, (dir.path() / "x.bin").string(), false); });
      // The file extraction overwrites code, so the check below covers this call too.
      EXPECT_FALSE(fs::exists(dir.path() / "x.bin"));
    }
    EXPECT_EQ(code, 292);
  }
}

// ---------------------------------------------------------------- 7-Zip AES

TEST(ZipReader, Reads7ZipAes256StoredAndDeflated) {
  if (!test::HaveZipTools()) GTEST_SKIP() << "zip tools missing";
  test::TempDir dir;
  FillSource(dir.path() / "src");
  for (const char* level : {"-mx=0", "-mx=5"}) {
    SCOPED_TRACE(level);
    const std::string zip_name = (dir.path() / (std::string("aes") + level + ".zip")).string();
    // -mx=0 stores the data and -mx=5 deflates it; both are wrapped in AES-256 under the password
    // "secret".
    ASSERT_EQ(test::Sh("cd " + test::Quote((dir.path() / "src").string()) + " && 7z a -tzip -psecret " +
                       "-mem=AES256 " + level + " " + test::Quote(zip_name) +
                       " . >/dev/null 2>&1"),
              0);
    TZipRead zip(zip_name, 0, 0, "secret");
    zip.ReadDirectory();
    int checked = 0;
    for (size_t i = 0; i < zip.Directory().size(); ++i) {
      const auto& h = *zip.Directory()[i].Header;
      if (h.IsDir) continue;
      const std::string name = zip.Filename(static_cast<int>(i));
      EXPECT_TRUE(zip.IsEncrypted(static_cast<int>(i))) << name;
      // Each file entry must report encryption mode 3, and at the stored level the method beneath
      // the AES wrapper must be 0.
      EXPECT_EQ(h.EncMode, 3) << name;
      if (std::string(level) == "-mx=0") {
        EXPECT_EQ(h.EncMeth, 0) << name;
      }
      TMemoryStream m;
      ASSERT_TRUE(zip.ExtractToStream(static_cast<int>(i), m)) << name;
      const auto& b = m.Bytes();
      EXPECT_EQ(std::string(b.begin(), b.end()), test::ReadFile(dir.path() / "src" / name)) << name;
      // Comparing with the matching source file must not throw.
      zip.CompareToFile(static_cast<int>(i), (dir.path() / "src" / name).string());
      ++checked;
    }
    // All four files of FillSource, the empty one included, must have been read.
    EXPECT_EQ(checked, 4);
    // A wrong password fails the data, and an existing file stays.
    TZipRead wrong(zip_name, 0, 0, "wrong");
    wrong.ReadDirectory();
    for (size_t i = 0; i < wrong.Directory().size(); ++i) {
      if (wrong.Filename(static_cast<int>(i)) != "a.txt") continue;
      // keep.txt is rewritten for each archive, so each level checks its own failed extraction.
      test::WriteFile(dir.path() / "keep.txt", "old content");
      EXPECT_EQ(ZipCode([&] {
                  wrong.ExtractToFile(static_cast<int>(i), (dir.path() / "keep.txt").string(), false);
                }),
                267);
      EXPECT_EQ(test::ReadFile(dir.path() / "keep.txt"), "old content");
    }
    // Without password: 267 before anything is created.
    TZipRead none(zip_name, 0, 0, "");
    none.ReadDirectory();
    for (size_t i = 0; i < none.Directory().size(); ++i) {
      if (none.Filename(static_cast<int>(i)) != "a.txt") continue;
      EXPECT_EQ(ZipCode([&] {
                  none.ExtractToFile(static_cast<int>(i), (dir.path() / "new.txt").string(), false);
                }),
                267);
      EXPECT_FALSE(fs::exists(dir.path() / "new.txt"));
    }
  }
  // No failed extraction in either archive may leave a temporary file ending in .svtmp in the test
  // folder.
  EXPECT_EQ(test::CountFilesEnding(dir.path(), ".svtmp"), 0);
}

// ---------------------------------------------------------------- hostile names

const char* const kHostileScript = R"PY(
import sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for name in ["C:\\x\\y.txt", "../x", "..\\x", "/etc/x", "a/../../b", "ok.txt",
                 "nulXevil.txt", "dir/", "empty.txt"]:
        info = zipfile.ZipInfo(name)
        info.compress_type = zipfile.ZIP_STORED if name == "empty.txt" else zipfile.ZIP_DEFLATED
        if name == "ok.txt":
            info.comment = b"an entry comment the reader must skip"
        z.writestr(info, b"" if name in ("dir/", "empty.txt") else b"data of " + name.encode())
)PY";

TEST(ZipReader, HostileNamesNeverLeaveTheTarget) {
  if (!HavePython()) GTEST_SKIP() << "python3 missing";
  test::TempDir dir;
  const fs::path zip_name = dir.path() / "h.zip";
  ASSERT_EQ(Python(dir, kHostileScript, test::Quote(zip_name.string())), 0);
  // The same length keeps every offset; all copies of the name are patched, the headers and the
  // "data of" content alike, so the stored name holds a NUL.
  PatchBytes(zip_name, "nulXevil", std::string("nul\0evil", 8));
  fs::create_directories(dir.path() / "work" / "target");
  TZipRead zip(zip_name.string(), 0, 0, "");
  zip.ReadDirectory();
  ASSERT_EQ(zip.Directory().size(), 9u);
  // Display name and refusal per entry, in archive order: the NUL name is cut to "nul" and
  // refused, and "dir/" keeps its trailing slash.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"x/y.txt", false}, {"x", true},        {"x", true},       {"etc/x", false},
      {"a/b", true},      {"ok.txt", false},  {"nul", true},     {"dir/", false},
      {"empty.txt", false}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const int idx = static_cast<int>(i);
    SCOPED_TRACE(zip.Directory()[i].Header->FName);
    EXPECT_EQ(zip.Filename(idx), expected[i].first);
    EXPECT_EQ(zip.IsRejected(idx), expected[i].second);
    const std::string target = (dir.path() / "work" / "target").string();
    if (expected[i].second) {
      // A refused entry gives 296 from the folder extraction and also from a file extraction whose
      // path was built from the harmless display name, so the refusal comes from the entry, not
      // from the path handed in.
      EXPECT_EQ(ZipCode([&] { zip.ExtractToFolder(idx, target, false); }), 296);
      // Also through a file name the caller made from the display name.
      EXPECT_EQ(ZipCode([&] { zip.ExtractToFile(idx, target + "/" + zip.Filename(idx), false); }),
                296);
    } else {
      zip.ExtractToFolder(idx, target, false);
    }
  }
  const fs::path t = dir.path() / "work" / "target";
  // The content keeps the raw name while the file lands under the sanitised one.
  EXPECT_EQ(test::ReadFile(t / "x" / "y.txt"), "data of C:\\x\\y.txt");
  EXPECT_EQ(test::ReadFile(t / "etc" / "x"), "data of /etc/x");
  EXPECT_EQ(test::ReadFile(t / "ok.txt"), "data of ok.txt");
  EXPECT_TRUE(fs::is_directory(t / "dir"));
  EXPECT_TRUE(fs::is_regular_file(t / "empty.txt"));
  EXPECT_EQ(fs::file_size(t / "empty.txt"), 0u);
  // Nothing beside the target, nothing in the target but these.
  int beside = 0;
  // Counts the entries of work other than target; each comparison adds 0 or 1.
  for (const auto& e : fs::directory_iterator(dir.path() / "work")) beside += e.path() != t;
  EXPECT_EQ(beside, 0);
  // The refused entries left nothing under their display names or parts of them.
  EXPECT_FALSE(fs::exists(t / "x" / "x") || fs::exists(t / "b") || fs::exists(t / "a"));
  EXPECT_FALSE(fs::exists(t / "nul"));
}

// ---------------------------------------------------------------- damaged data

const char* const kPlainScript = R"PY(
import sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(out, "w") as z:
    z.writestr(zipfile.ZipInfo("bomb.txt"), b"\0" * 3000000, zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo("stored.txt"), b"stored data here", zipfile.ZIP_STORED)
)PY";

TEST(ZipReader, InflatingStopsAtTheDeclaredSize) {
  if (!HavePython()) GTEST_SKIP() << "python3 missing";
  test::TempDir dir;
  const fs::path zip_name = dir.path() / "b.zip";
  ASSERT_EQ(Python(dir, kPlainScript, test::Quote(zip_name.string())), 0);
  // Declare 1000 bytes where 3,000,000 inflate (local and central header).
  const uint8_t big[4] = {0xC0, 0xC6, 0x2D, 0x00};  // 3,000,000
  const uint8_t small[4] = {0xE8, 0x03, 0x00, 0x00};  // 1,000
  PatchBytes(zip_name, std::string(reinterpret_cast<const char*>(big), 4),
             std::string(reinterpret_cast<const char*>(small), 4));
  TZipRead zip(zip_name.string(), 0, 0, "");
  zip.ReadDirectory();
  // The reader takes the patched 1000 as the entry's size.
  ASSERT_EQ(zip.Directory()[0].Header->USize, 1000);
  TMemoryStream m;
  EXPECT_EQ(ZipCode([&] { zip.ExtractToStream(0, m); }), 260);
  EXPECT_LE(m.GetSize(), 1000) << "nothing beyond the declared size is written";
  // An existing file under the target name must survive the failed extraction.
  test::WriteFile(dir.path() / "bomb.txt", "previous");
  EXPECT_EQ(ZipCode([&] { zip.ExtractToFile(0, (dir.path() / "bomb.txt").string(), false); }), 260);
  EXPECT_EQ(test::ReadFile(dir.path() / "bomb.txt"), "previous");
  // Comparing stages by the inflated size: the reference has 1000 bytes, the
  // entry inflates beyond them and fails without filling the memory.
  test::WriteFile(dir.path() / "ref", std::string(1000, '\0'));
  // The reference has exactly the declared 1000 bytes, so the sizes alone do not decide; the entry
  // must fail once it inflates past them.
  EXPECT_EQ(ZipCode([&] { zip.CompareToFile(0, (dir.path() / "ref").string()); }), 260);
}

TEST(ZipReader, DamagedStoredDataKeepsTheExistingFile) {
  if (!HavePython()) GTEST_SKIP() << "python3 missing";
  test::TempDir dir;
  const fs::path zip_name = dir.path() / "d.zip";
  ASSERT_EQ(Python(dir, kPlainScript, test::Quote(zip_name.string())), 0);
  // The CRC is not patched, so the changed stored data no longer matches it.
  PatchBytes(zip_name, "stored data here", "stored DATA here");
  TZipRead zip(zip_name.string(), 0, 0, "");
  zip.ReadDirectory();
  test::WriteFile(dir.path() / "stored.txt", "the old file");
  // Entry 1 is stored.txt; its failure must leave the old file and no temporary file behind.
  EXPECT_EQ(ZipCode([&] { zip.ExtractToFile(1, (dir.path() / "stored.txt").string(), false); }), 260);
  EXPECT_EQ(test::ReadFile(dir.path() / "stored.txt"), "the old file");
  EXPECT_EQ(test::CountFilesEnding(dir.path(), ".svtmp"), 0);
  // An existing file is replaced when the extraction succeeds.
  zip.ExtractToFile(0, (dir.path() / "stored.txt").string(), false);
  // Entry 0, the unpatched bomb.txt, is extracted over stored.txt and replaces it in full.
  EXPECT_EQ(test::ReadFile(dir.path() / "stored.txt"), std::string(3000000, '\0'));
}

// ---------------------------------------------------------------- own archives

void AddTree(TZipWrite& zip, const fs::path& src) {
  // The folders go in before the files, so the directory lists them first.
  zip.AddDir((src / "sub").string());
  zip.AddDir((src / "sub" / "deeper").string());
  zip.AddDir((src / "emptydir").string());
  for (const char* f : {"a.txt", "empty.txt", "sub/b.bin", "sub/deeper/c.txt"})
    zip.AddFile((src / f).string(), true);
}

TEST(ZipReader, ReadsOwnAesArchiveWithEncryptedNamesSplit) {
  test::TempDir dir;
  FillSource(dir.path() / "src");
  const std::string zip_name = (dir.path() / "own.zip").string();
  {
    // 65536 is small enough against the 150000-byte file that the set gets at least one numbered
    // part, checked below.
    TZipWrite zip(zip_name, 0, 3, "pass word", 65536, (dir.path() / "src").string());
    // Names are encrypted too, so the directory is readable only with the password.
    zip.SetEncryptNames(true);
    AddTree(zip, dir.path() / "src");
    zip.WriteDirectory();
  }
  ASSERT_TRUE(fs::exists(dir.path() / "own.z01"));
  {
    TZipRead zip(zip_name, 0, 0, "pass word");
    ASSERT_EQ(ZipCode([&] { zip.ReadDirectory(); }), 0);
    std::map<std::string, bool> names;
    for (const auto& e : zip.Directory()) names[e.Name] = e.Header->IsDir;
    const std::map<std::string, bool> expected = {
        {"sub/", true},      {"sub/deeper/", true}, {"emptydir/", true},
        {"a.txt", false},    {"empty.txt", false},  {"sub/b.bin", false},
        {"sub/deeper/c.txt", false}};
    EXPECT_EQ(names, expected);
    auto files = ReadAllToStreams(zip);
    for (const auto& [name, data] : files) EXPECT_EQ(data, test::ReadFile(dir.path() / "src" / name)) << name;
    // This extraction passes true where the others pass false.
    for (size_t i = 0; i < zip.Directory().size(); ++i)
      zip.ExtractToFolder(static_cast<int>(i), (dir.path() / "out").string(), true);
    EXPECT_EQ(test::ReadFile(dir.path() / "out" / "sub" / "b.bin"), test::ReadFile(dir.path() / "src/sub/b.bin"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "out" / "emptydir"));
    for (size_t i = 0; i < zip.Directory().size(); ++i) {
      if (!zip.Directory()[i].Header->IsDir)
        zip.CompareToFile(static_cast<int>(i), (dir.path() / "src" / zip.Filename(static_cast<int>(i))).string());
    }
  }
  {
    // Without password: the numbered names, and no extraction.
    TZipRead zip(zip_name, 0, 0, "");
    zip.ReadDirectory();
    // Without the password the names show as eight-digit numbers counting from one: entry 3 shows
    // as 00000004.
    EXPECT_EQ(zip.Filename(3), "00000004");
    TMemoryStream m;
    EXPECT_EQ(ZipCode([&] { zip.ExtractToStream(3, m); }), 267);
  }
  {
    // A wrong password: 267 once all entries were read.
    TZipRead zip(zip_name, 0, 0, "wrong");
    // The wrong password still leaves all seven entries loaded before 267 is raised.
    EXPECT_EQ(ZipCode([&] { zip.ReadDirectory(); }), 267);
    EXPECT_EQ(zip.Directory().size(), 7u);
  }
}

TEST(ZipReader, Ae1EntryChecksItsCrc) {
  test::TempDir dir;
  const std::string data = test::Pattern(5000, 9);
  test::WriteFile(dir.path() / "f.txt", data);
  const fs::path zip_name = dir.path() / "ae1.zip";
  uint32_t crc = 0;
  {
    TZipWrite zip(zip_name.string(), 0, 1, "pw", dir.path().string());
    zip.AddFile((dir.path() / "f.txt").string(), true);
    // The CRC is taken from the writer's directory, and EncVers must be 1 so the entry is of the
    // AE-1 kind the test is about.
    crc = zip.Directory()[0].Header->CRC;
    ASSERT_EQ(zip.Directory()[0].Header->EncVers, 1);
    zip.WriteDirectory();
  }
  {
    TZipRead zip(zip_name.string(), 0, 0, "pw");
    zip.ReadDirectory();
    TMemoryStream m;
    ASSERT_TRUE(zip.ExtractToStream(0, m));
  }
  // The data and its authentication code stay valid, only the CRC lies.
  std::string bytes(reinterpret_cast<const char*>(&crc), 4);
  // Every copy of the CRC bytes gets its first byte changed; PatchBytes fails the test if none is
  // found.
  std::string other = bytes;
  other[0] ^= 0x55;
  PatchBytes(zip_name, bytes, other);
  TZipRead zip(zip_name.string(), 0, 0, "pw");
  zip.ReadDirectory();
  TMemoryStream m;
  // The data and its authentication code still verify, so 260 can only come from the CRC check.
  EXPECT_EQ(ZipCode([&] { zip.ExtractToStream(0, m); }), 260);
}

// Archives our writer made once, kept in the tree: the format stays readable.
TEST(ZipReader, ReadsCommittedArchivesOfOurWriter) {
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "line " + std::to_string(i) + "\n";
  const std::map<std::string, std::string> expected = {
      {"a.txt", "alpha alpha alpha alpha alpha\n"},
      {"tiny.txt", "x"},
      {"empty.txt", ""},
      {"sub/b.txt", lines}};
  for (const char* name : {"own-plain.zip", "own-aes.zip", "own-aes-names.zip", "own-split.zip"}) {
    SCOPED_TRACE(name);
    const std::string file = test::DataPath(std::string("engine/zip/") + name).string();
    const bool encrypted = std::string(name).find("aes") != std::string::npos;
    // The encrypted archives use the password "password"; the others are opened without one.
    TZipRead zip(file, 0, 0, encrypted ? "password" : "");
    zip.ReadDirectory();
    ASSERT_EQ(zip.Directory().size(), 5u);
    EXPECT_EQ(zip.Filename(0), "sub/");
    EXPECT_TRUE(zip.Directory()[0].Header->IsDir);
    EXPECT_EQ(ReadAllToStreams(zip), expected);
    // Entry 0 is the folder, so the encryption flag is checked only on the four files.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(zip.IsEncrypted(i), encrypted);
  }
}

// A zip64 archive of our records whose entry lies beyond 4 GiB (a sparse
// file): zip64 end records, the offset in the central zip64 field.
TEST(ZipReader, ReadsZip64OffsetsAndEndRecords) {
  test::TempDir dir;
  const fs::path zip_name = dir.path() / "z64.zip";
  // An offset beyond 32 bits, so it fits only in the zip64 field of the central header.
  const int64_t offset = 0x100000000LL + 1234;
  const std::string data = "zip64 entry data";
  const uint32_t crc = Crc32(0, data.data(), data.size());
  std::vector<uint8_t> local;
  // Version 45 is the zip64 level of the format; the sizes fit in 32 bits, so only the offset
  // needs zip64.
  AppendZipLocalHeader(local, 45, 0, kZipStored, 0x5A8C6000, crc,
                       static_cast<uint32_t>(data.size()), static_cast<uint32_t>(data.size()),
                       "far.txt", {});
  TPkHeader h("far.txt", {}, 0, 0x5A8C6000, crc, 45, 0, 0x20, kZipStored, 0, 0, 0, 0, 0, offset,
              static_cast<int64_t>(data.size()), static_cast<int64_t>(data.size()));
  std::vector<uint8_t> tail;
  AppendZipCentralHeader(tail, h, TPKExtraEncField());
  TZipEndInfo info;
  info.EntriesThisDisk = info.TotalEntries = 1;
  info.DirSize = tail.size();
  // The central directory starts right after the local header and the data.
  info.DirOffset = static_cast<uint64_t>(offset) + local.size() + data.size();
  const int64_t dir_end = static_cast<int64_t>(info.DirOffset + info.DirSize);
  // dir_end tells the end records where they begin, right after the directory.
  AppendZipEndRecords(tail, info, true, dir_end);
  {
    std::ofstream f(zip_name, std::ios::binary);
    // Seeking past the end of a new file before writing leaves a hole, so the file stays small on
    // file systems that keep holes sparse.
    f.seekp(offset);
    f.write(reinterpret_cast<const char*>(local.data()), static_cast<std::streamsize>(local.size()));
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    f.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
  }
  TZipRead zip(zip_name.string(), 0, 0, "");
  zip.ReadDirectory();
  ASSERT_EQ(zip.Directory().size(), 1u);
  EXPECT_EQ(zip.Directory()[0].Header->Offset, offset);
  EXPECT_TRUE(zip.Directory()[0].Header->Zip64);
  EXPECT_EQ(zip.DirectoryOffset(), static_cast<int64_t>(info.DirOffset));
  TMemoryStream m;
  // The name lookup with "FAR.TXT" must find the entry stored as far.txt.
  ASSERT_TRUE(zip.ExtractToStream("FAR.TXT", m));
  EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), data);
}

TEST(ZipReader, ProgressAndCancelDuringExtraction) {
  if (!HavePython()) GTEST_SKIP() << "python3 missing";
  test::TempDir dir;
  const fs::path zip_name = dir.path() / "p.zip";
  ASSERT_EQ(Python(dir, kPlainScript, test::Quote(zip_name.string())), 0);
  TZipRead zip(zip_name.string(), 65536, 0, "");
  zip.ReadDirectory();
  int64_t phase = 0, last = 0;
  // A negative count announces the total and a positive one the progress so far; both must reach
  // 3000000 for the inflated entry.
  zip.SetOnProgress([&](TFileAction action, int64_t count, bool) {
    if (action != acUnCompress) return;
    if (count < 0) phase = -count;
    else last = count;
  });
  zip.ExtractToFile(0, (dir.path() / "all.bin").string(), false);
  EXPECT_EQ(phase, 3000000);
  EXPECT_EQ(last, 3000000);
  // Cancelled from the progress handler (as a window's button would):
  // 256 + 128, and neither the target nor a temporary file remains.
  zip.SetOnProgress([&](TFileAction, int64_t count, bool) {
    // Cancelling at the first positive count stops the extraction from inside the progress
    // handler.
    if (count > 0) zip.Cancel();
  });
  EXPECT_EQ(ZipCode([&] { zip.ExtractToFile(0, (dir.path() / "cut.bin").string(), false); }), 384);
  EXPECT_FALSE(fs::exists(dir.path() / "cut.bin"));
  EXPECT_EQ(test::CountFilesEnding(dir.path(), ".svtmp"), 0);
}

// ---------------------------------------------------------------- structure

TEST(ZipReader, BrokenStructuresRaiseTheirCodes) {
  test::TempDir dir;
  // 21 bytes, shorter than the 22-byte end record.
  test::WriteFile(dir.path() / "tiny.zip", std::string(21, 'x'));
  TZipRead tiny((dir.path() / "tiny.zip").string(), 0, 0, "");
  EXPECT_EQ(ZipCode([&] { tiny.ReadDirectory(); }), 288);

  // A missing archive raises 258 from the constructor itself.
  EXPECT_EQ(ZipCode([&] { TZipRead missing((dir.path() / "none.zip").string(), 0, 0, ""); }), 258);

  // The remaining checks need the generated archive, so without Python the test just ends.
  if (!HavePython()) return;
  const fs::path zip_name = dir.path() / "c.zip";
  ASSERT_EQ(Python(dir, kPlainScript, test::Quote(zip_name.string())), 0);
  const std::string good = test::ReadFile(zip_name);
  // An archive comment: the end record is not at the end.
  test::WriteFile(zip_name, good.substr(0, good.size() - 2) + std::string("\x05\x00hello", 7));
  {
    // A five-byte comment moves the end record away from the file's end, and the reader answers
    // 288.
    TZipRead zip(zip_name.string(), 0, 0, "");
    EXPECT_EQ(ZipCode([&] { zip.ReadDirectory(); }), 288);
  }
  // A directory offset that does not fit the directory's size.
  std::string bad = good;
  // size - 6 is the lowest byte of the directory offset in an end record without comment; flipping
  // its lowest bit moves the offset by one.
  bad[bad.size() - 6] ^= 1;
  test::WriteFile(zip_name, bad);
  {
    TZipRead zip(zip_name.string(), 0, 0, "");
    EXPECT_EQ(ZipCode([&] { zip.ReadDirectory(); }), 296);
  }
  // A method other than stored, deflated or AES.
  bad = good;
  const size_t central = bad.find("PK\x01\x02");
  // Offset 10 of a central header is its compression method; 12 is none the reader supports.
  bad[central + 10] = 12;
  test::WriteFile(zip_name, bad);
  {
    TZipRead zip(zip_name.string(), 0, 0, "");
    EXPECT_EQ(ZipCode([&] { zip.ReadDirectory(); }), 290);
  }
}

// ---------------------------------------------------------------- workers

TEST(ZipReadThreads, WorkerReadsLocalHeaderAndCompareFindsMissingFile) {
  if (!HavePython()) GTEST_SKIP() << "python3 missing";
  test::TempDir dir;
  const fs::path zip_name = dir.path() / "w.zip";
  ASSERT_EQ(Python(dir, kPlainScript, test::Quote(zip_name.string())), 0);
  // The whole archive sits in a memory stream, which the worker reads from its start.
  auto source = std::make_shared<TMemoryStream>();
  const std::string bytes = test::ReadFile(zip_name);
  source->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  source->Seek(0, soBeginning);
  auto dest = std::make_shared<TMemoryStream>();
  // The worker reads the first local header and inflates that entry into dest: all 3000000 bytes
  // of bomb.txt.
  TZipReadThread reader(source, nullptr, tpNormal, 65536, false, dest);
  EXPECT_EQ(test::Run(reader), 0);
  EXPECT_EQ(dest->GetSize(), 3000000);
  EXPECT_EQ(reader.ZipInfo().Filename, "bomb.txt");

  source->Seek(0, soBeginning);
  TZipFileInfo info;
  // The source is rewound first, so the local header read is that of the first entry.
  ASSERT_TRUE(ReadZipLocalHeader(*source, info));
  TZipCompareThread compare(source, nullptr, tpNormal, 65536, false, info, nullptr,
                            (dir.path() / "missing").string());
  // The worker's result is compared unmasked, high bits included, unlike the codes ZipCode
  // returns.
  EXPECT_EQ(test::Run(compare), 0x410E);

  // Comparing a large entry stages in a file of the temporary folder, which
  // is gone afterwards.
  fs::create_directories(dir.path() / "tmp");
  test::WriteFile(dir.path() / "ref", std::string(3000000, '\0'));
  source->Seek(0, soBeginning);
  ASSERT_TRUE(ReadZipLocalHeader(*source, info));
  TZipCompareThread big(source, nullptr, tpNormal, 65536, false, info, nullptr,
                        (dir.path() / "ref").string());
  // The temporary folder is passed with a trailing slash.
  big.SetTempDir((dir.path() / "tmp").string() + "/");
  EXPECT_EQ(test::Run(big), 0);
  // The staging file of the large comparison is removed once it is done.
  EXPECT_TRUE(fs::is_empty(dir.path() / "tmp"));
}

}  // namespace
}  // namespace sv
