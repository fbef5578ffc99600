// Split archives: part layout, joining with zip -s 0, cutting back a failed
// entry across parts, renaming and deleting part sets, and a writer time-out.
#include "engine/zip_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "engine/copy_result.h"
#include "engine/zip_names.h"
#include "engine/zip_reader.h"
#include "foundation/long_path_files.h"
#include "tests/engine/zip_test_tools.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

int64_t Size(const std::string& f) { return static_cast<int64_t>(fs::file_size(f)); }

// zip -s 0 joins the set into one archive, which the tools then test.
void ExpectJoinedSetPasses(const std::string& zip_name, const std::string& names) {
  if (!test::HaveZipTools()) return;
  const std::string joined = zip_name + ".joined.zip";
  fs::remove(joined);
  ASSERT_EQ(test::Sh("zip -q -s 0 " + test::Quote(zip_name) + " --out " + test::Quote(joined) +
                     " >/dev/null 2>&1"),
            0);
  EXPECT_EQ(test::UnzipTest(joined), 0);
  EXPECT_EQ(test::SevenZipTest(joined), 0);
  EXPECT_EQ(test::BsdtarList(joined), 0);
  EXPECT_EQ(test::PythonZipTest(joined, names), 0);
}

// Joins a part set by its offsets alone: the parts one after the other
// without the spanning signature, the central headers' disk numbers and
// offsets made absolute. Unlike zip -s 0 this copies no entry by its sizes,
// so the tools then see exactly the bytes the writer put into the parts.
int JoinByOffsets(const std::string& zip_name, const std::string& joined) {
  static const char* const kScript =
      "import os,struct,sys\n"
      "z,out=sys.argv[1],sys.argv[2]\n"
      "parts=[];i=1\n"
      "while os.path.exists(z[:-4]+'.z%02d'%i):\n"
      "  parts.append(open(z[:-4]+'.z%02d'%i,'rb').read());i+=1\n"
      "parts.append(open(z,'rb').read())\n"
      "starts=[0]\n"
      "for p in parts: starts.append(starts[-1]+len(p))\n"
      "data=b''.join(parts)\n"
      "skip=4 if data[:4]==b'PK\\x07\\x08' else 0\n"
      "e=data.rfind(b'PK\\x05\\x06')\n"
      "_,_,cddisk,_,n,_,off,_=struct.unpack('<IHHHHIIH',data[e:e+22])\n"
      "if 0xFFFF in (cddisk,n) or off==0xFFFFFFFF: sys.exit(3)\n"
      "cd=starts[cddisk]+off;p=cd;out_cd=bytearray()\n"
      "for k in range(n):\n"
      "  h=bytearray(data[p:p+46])\n"
      "  if h[:4]!=b'PK\\x01\\x02': sys.exit(4)\n"
      "  nl,xl,cl,d=struct.unpack('<HHHH',h[28:36]);lo=struct.unpack('<I',h[42:46])[0]\n"
      "  if lo==0xFFFFFFFF or d==0xFFFF: sys.exit(3)\n"
      "  struct.pack_into('<H',h,34,0);struct.pack_into('<I',h,42,starts[d]+lo-skip)\n"
      "  out_cd+=h+data[p+46:p+46+nl+xl+cl];p+=46+nl+xl+cl\n"
      "body=data[skip:cd]\n"
      "eocd=struct.pack('<IHHHHIIH',0x06054b50,0,0,n,n,len(out_cd),len(body),0)\n"
      "open(out,'wb').write(body+out_cd+eocd)\n";
  const std::string script = joined + ".py";
  test::WriteFile(script, kScript);
  return test::Sh("/usr/bin/python3 " + test::Quote(script) + " " + test::Quote(zip_name) + " " +
                  test::Quote(joined));
}

std::string RandomBytes(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return s;
}

// Stored and deflated entries whose data runs over 0, 1 or 2 part ends,
// with and without a zip64 field in the local header, and a small entry on
// either side: 7z reads the set as it lies, and the set joined by offsets
// passes every tool; our verify and our reader (the restore) give back
// every byte. Sets whose part size is no multiple of 16 KiB are also joined
// with zip -s 0: Info-ZIP 3.0 copies an entry over a whole middle part of
// such a size short (its own split archives too), so there it cannot check.
void CheckEntriesOverPartEnds(int64_t part_size) {
  test::TempDir dir;
  const std::string before = test::Pattern(1000, 11);
  const std::string after = "after";
  test::WriteFile(dir / "src/before", before);
  test::WriteFile(dir / "src/after", after);
  int n = 0;
  for (bool compress : {false, true}) {
    for (int crossings : {0, 1, 2}) {
      for (bool zip64 : {false, true}) {
        SCOPED_TRACE("part " + std::to_string(part_size) + (compress ? " deflated" : " stored") +
                     " crossings " + std::to_string(crossings) + (zip64 ? " zip64" : ""));
        const std::string tag = std::to_string(++n);
        const std::string data =
            RandomBytes(static_cast<size_t>(300000 + crossings * 1000000), 100 + n);
        test::WriteFile(dir / "src/big file", data);
        const std::string zip_name = dir / ("t" + tag + ".zip");
        int64_t big_offset = 0;
        {
          TZipWrite zip(zip_name, 65536, 0, "", part_size, dir / "src");
          int ratio = 0;
          zip.AddFile(dir / "src/before", compress);
          TWin32FindData fd;
          ASSERT_TRUE(XlGetFindData(dir / "src/big file", fd));
          if (zip64) {
            // A size from the scan above the local limit: the local header
            // gets the zip64 field, filled in from what was written.
            fd.nFileSizeHigh = 1;
            fd.nFileSizeLow = 0;
          }
          zip.AddFile(dir / "src/big file", "big file", compress, ratio, fd);
          zip.AddFile(dir / "src/after", compress);
          const TPkHeader& big = *zip.Directory()[1].Header;
          EXPECT_EQ(big.CompMethod, compress ? kZipDeflated : kZipStored);
          EXPECT_EQ(big.Segment, 0);
          big_offset = big.Offset;
          zip.WriteDirectory();
          zip.Verify();
        }
        ASSERT_EQ(GetZipSegmentCount(zip_name), crossings);
        const std::string first =
            test::ReadFile(crossings == 0 ? zip_name : GetZipSegmentName(zip_name, 0));
        EXPECT_EQ(test::Le32(first, 0), kZipSpanSig);
        // The local header: no data descriptor, sizes in place or in the
        // zip64 field.
        EXPECT_EQ(test::Le16(first, big_offset + 6) & kZipFlagDescriptor, 0);
        EXPECT_EQ(test::Le32(first, big_offset + 22), zip64 ? 0xFFFFFFFFu : data.size());
        {
          TZipRead zip(zip_name, 0, 0, "");
          zip.ReadDirectory();
          ASSERT_EQ(zip.Directory().size(), 3u);
          for (int i = 0; i < 3; ++i) {
            const std::string out = dir / ("out" + tag + "-" + std::to_string(i));
            zip.ExtractToFile(i, out, false);
            EXPECT_EQ(test::ReadFile(out), i == 0 ? before : i == 1 ? data : after) << i;
          }
        }
        if (!test::HaveZipTools()) continue;
        EXPECT_EQ(test::SevenZipTest(zip_name), 0);
        const std::string joined = dir / ("j" + tag + ".zip");
        ASSERT_EQ(JoinByOffsets(zip_name, joined), 0);
        EXPECT_EQ(test::UnzipTest(joined), 0);
        EXPECT_EQ(test::SevenZipTest(joined), 0);
        EXPECT_EQ(test::BsdtarList(joined), 0);
        EXPECT_EQ(test::PythonZipTest(joined, "after|before|big file"), 0);
        if (part_size % 16384 != 0) ExpectJoinedSetPasses(zip_name, "after|before|big file");
      }
    }
  }
}

// Part sizes as users choose them (whole mebibytes), and one that zip -s 0
// joins; two tests, so that they run side by side.
TEST(ZipSplit, EntriesOverMebibyteParts) { CheckEntriesOverPartEnds(1048576); }
TEST(ZipSplit, EntriesOverMillionByteParts) { CheckEntriesOverPartEnds(1000000); }

TEST(ZipSplit, StoredDataFillsPartAfterPart) {
  test::TempDir dir;
  // 4 (spanning signature) + 31 (header of "a") + 299,932 + 33 (header of
  // "big"): the data of "big" begins at 300,000.
  test::WriteFile(dir / "a", test::Pattern(299932, 1));
  test::WriteFile(dir / "big", test::Pattern(2500000, 2));
  const std::string zip_name = dir / "s.zip";
  {
    TZipWrite zip(zip_name, 65536, 0, "", 1000000, dir.path().string());
    zip.AddFile(dir / "a", false);
    zip.AddFile(dir / "big", false);
    EXPECT_EQ(zip.NumberOfSegments(), 2);
    EXPECT_EQ(zip.Directory()[1].Header->Offset, 299967);
    zip.WriteDirectory();
    zip.Verify();
  }
  EXPECT_EQ(Size(dir / "s.z01"), 1000000);
  EXPECT_EQ(Size(dir / "s.z02"), 1000000);
  const std::string last = test::ReadFile(zip_name);
  EXPECT_EQ(last.substr(0, 100), test::Pattern(2500000, 2).substr(1700000, 100));
  EXPECT_EQ(test::Le32(last, 800000), kZipCentralSig);
  const std::string first = test::ReadFile(dir / "s.z01");
  EXPECT_EQ(test::Le32(first, 0), kZipSpanSig);
  EXPECT_EQ(test::Le32(first, 4), kZipLocalSig);
  EXPECT_EQ(GetZipSegmentCount(zip_name), 2);
  EXPECT_EQ(GetZipTotalSize(zip_name), 2000000 + Size(zip_name));
  ExpectJoinedSetPasses(zip_name, "a|big");
}

TEST(ZipSplit, MixedTreeWithEncryptionAndSmallParts) {
  test::TempDir dir;
  test::WriteFile(dir / "src/t.txt", test::Pattern(300000, 3));
  test::WriteFile(dir / "src/r.bin", test::Pattern(40000, 4));
  test::WriteFile(dir / "src/d/e.txt", "");
  for (const char* password : {"", "pw"}) {
    SCOPED_TRACE(password);
    const std::string zip_name = dir / (std::string("m") + password + ".zip");
    {
      TZipWrite zip(zip_name, 4096, 3, password, 30000, dir / "src");
      zip.AddDir(dir / "src/d");
      zip.AddFile(dir / "src/t.txt", true);
      zip.AddFile(dir / "src/r.bin", false);
      zip.AddFile(dir / "src/d/e.txt", true);
      zip.WriteDirectory();
      zip.Verify();
      EXPECT_GE(zip.NumberOfSegments(), 2);
    }
    for (int i = 0; i < GetZipSegmentCount(zip_name); ++i) {
      EXPECT_LE(Size(GetZipSegmentName(zip_name, i)), 30000);
    }
    int key_mode = 0;
    EXPECT_EQ(IsEncryptedZip(zip_name, key_mode), *password != 0);
    if (*password) {
      EXPECT_EQ(key_mode, 3);
      // 7z reads the joined set with the password.
      if (test::HaveZipTools()) {
        const std::string joined = dir / "joined.zip";
        fs::remove(joined);
        ASSERT_EQ(test::Sh("zip -q -s 0 " + test::Quote(zip_name) + " --out " +
                           test::Quote(joined) + " >/dev/null 2>&1"),
                  0);
        EXPECT_EQ(test::SevenZipTest(joined, "pw"), 0);
      }
    } else {
      ExpectJoinedSetPasses(zip_name, "d/|d/e.txt|r.bin|t.txt");
    }
  }
}

TEST(ZipSplit, FailedEntryIsCutBackInThePartThatHoldsIt) {
  test::TempDir dir;
  test::WriteFile(dir / "small", test::Pattern(150000, 5));
  test::WriteFile(dir / "big", test::Pattern(250000, 6));
  const std::string zip_name = dir / "c.zip";
  TZipWrite zip(zip_name, 8192, 0, "", 100000, dir.path().string());
  zip.AddFile(dir / "small", false);  // fills part 0, ends in part 1
  ASSERT_EQ(zip.NumberOfSegments(), 1);
  const int64_t offset = Size(zip_name);  // where the next header goes
  // Cancelled once the first part of its data is out and a new part begun.
  zip.SetOnProgress([&](TFileAction action, int64_t, bool) {
    if (action == acSegmentCopy) zip.Cancel();
  });
  try {
    zip.AddFile(dir / "big", false);
    FAIL() << "no exception";
  } catch (const EZipError& e) {
    EXPECT_EQ(e.ZipError, 0x4000 | 384);
    EXPECT_FALSE(zip.ErrorFlag());
  }
  // The part that holds the header is the archive file again, cut back to
  // the header; the part begun for the entry is gone.
  EXPECT_TRUE(fs::exists(dir / "c.z01"));
  EXPECT_FALSE(fs::exists(dir / "c.z02"));
  EXPECT_EQ(Size(zip_name), offset);
  EXPECT_EQ(zip.Directory().size(), 1u);
  zip.SetOnProgress(nullptr);
  zip.WriteDirectory();
  ExpectJoinedSetPasses(zip_name, "small");
}

TEST(ZipSplit, RenamingNeverLeavesPartsUnderTwoNames) {
  test::TempDir dir;
  test::WriteFile(dir / "f", test::Pattern(100000, 7));
  const std::string zip_name = dir / "old.zip";
  {
    TZipWrite zip(zip_name, 8192, 0, "", 40000, dir.path().string());
    zip.AddFile(dir / "f", false);
    zip.WriteDirectory();
  }
  ASSERT_EQ(GetZipSegmentCount(zip_name), 2);
  // A name of the new set is taken: nothing may stay renamed.
  fs::create_directories(dir / "new.z02/x");
  EXPECT_NE(RenameZipSegments(zip_name, dir / "new.zip", 0), 0);
  EXPECT_TRUE(fs::exists(dir / "old.z01"));
  EXPECT_TRUE(fs::exists(dir / "old.z02"));
  EXPECT_TRUE(fs::exists(zip_name));
  EXPECT_FALSE(fs::exists(dir / "new.z01"));
  EXPECT_FALSE(fs::exists(dir / "new.zip"));
  fs::remove_all(dir / "new.z02");
  EXPECT_EQ(RenameZipSegments(zip_name, dir / "new.zip", 0), 0);
  EXPECT_TRUE(fs::exists(dir / "new.z01"));
  EXPECT_TRUE(fs::exists(dir / "new.z02"));
  EXPECT_FALSE(fs::exists(zip_name));
  EXPECT_EQ(RenameZipSegments(zip_name, dir / "x.zip", 0), 2);
  // Copies and deletes of the set.
  EXPECT_EQ(CopyZipSegments(dir / "new.zip", dir / "copy.zip"), 0);
  EXPECT_EQ(test::ReadFile(dir / "copy.z02"), test::ReadFile(dir / "new.z02"));
  EXPECT_EQ(DeleteZipSegments(dir / "copy.zip"), 0);
  EXPECT_FALSE(fs::exists(dir / "copy.z01"));
  EXPECT_FALSE(fs::exists(dir / "copy.zip"));
  EXPECT_EQ(DeleteZipSegments(dir / "copy.zip"), 0);
  EXPECT_EQ(CopyZipSegments(dir / "missing.zip", dir / "c2.zip"), 2);
}

TEST(ZipSplit, WriterRenamesAndDeletesItsSet) {
  test::TempDir dir;
  test::WriteFile(dir / "f", test::Pattern(100000, 8));
  {
    TZipWrite zip(dir / "tmp.zip", 8192, 0, "", 40000, dir.path().string());
    zip.AddFile(dir / "f", false);
    zip.WriteDirectory();
    fs::create_directories(dir / "final.zip/x");
    try {
      zip.RenameZipFile(dir / "final.zip");
      FAIL() << "no exception";
    } catch (const EZipError& e) {
      EXPECT_EQ(e.ZipError, 0x4000 | 295);
    }
    EXPECT_TRUE(fs::exists(dir / "tmp.z01"));
    EXPECT_TRUE(fs::exists(dir / "tmp.zip"));
    EXPECT_FALSE(fs::exists(dir / "final.z01"));
    fs::remove_all(dir / "final.zip");
    zip.RenameZipFile(dir / "final.zip");
  }
  EXPECT_TRUE(fs::exists(dir / "final.z01"));
  EXPECT_TRUE(fs::exists(dir / "final.z02"));
  ExpectJoinedSetPasses(dir / "final.zip", "f");
  {
    TZipWrite zip(dir / "gone.zip", 8192, 0, "", 40000, dir.path().string());
    zip.AddFile(dir / "f", false);
    zip.DeleteZipFile();
  }
  EXPECT_FALSE(fs::exists(dir / "gone.zip"));
  EXPECT_FALSE(fs::exists(dir / "gone.z01"));
}

TEST(ZipSplit, TimeOutMarksTheEntryAndTheArchiveFailed) {
  test::TempDir dir;
  test::WriteFile(dir / "f", test::Pattern(200000, 9));
  test::WriteFile(dir / "g", "more");
  for (int64_t max_size : {0, 50000}) {
    SCOPED_TRACE(max_size);
    const std::string zip_name = dir / "t.zip";
    fs::remove(zip_name);
    TZipWrite zip(zip_name, 4096, 0, "", max_size, dir.path().string());
    zip.AddFile(dir / "g", true);
    // The worker hangs (held paused) until the time-out query gives up.
    zip.SetOnProgress([&](TFileAction, int64_t, bool) { zip.Suspend(); });
    int asked = 0;
    zip.SetOnTimeout([&] { return ++asked >= 3; });
    try {
      zip.AddFile(dir / "f", true);
      FAIL() << "no exception";
    } catch (const EZipError& e) {
      EXPECT_EQ(e.ZipError, 0x4000 | 256 | (crTimeout & 0xFF));
    }
    EXPECT_TRUE(zip.ErrorFlag());
    EXPECT_EQ(zip.Directory().size(), 1u);
    zip.SetOnTimeout(nullptr);
    EXPECT_THROW(zip.AddFile(dir / "g", true), EZipError);
    EXPECT_THROW(zip.WriteDirectory(), EZipError);
  }
}

}  // namespace
}  // namespace sv
