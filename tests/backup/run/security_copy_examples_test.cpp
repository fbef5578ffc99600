// The example names of the security-copy dialogs are the names the run
// gives its copies: a table of masks (dates, counters, odd characters) and
// places, at a fixed clock, for an old file.
#include "backup/run/security_copy_examples.h"

#include <gtest/gtest.h>

#include "backup/tasks/security_copy_names.h"
#include "platform/time_source.h"
#include "tests/backup/tasks/name_time_support.h"

namespace sv {
namespace {

using test::At;
using test::FileAt;

// Starts from the backup defaults of InitBakSecSettings and sets the suffix, the place and
// MaxHist; MaxHist decides the counter's digits, as in the cases 5 giving "bak-1" and 12 giving
// "bak-01".
TSecSettings Bak(const char* suffix, TSecDirMode mode, int32_t max_hist = 1) {
  TSecSettings s;
  InitBakSecSettings(s);
  s.FileSuffix = suffix;
  s.DirMode = mode;
  s.MaxHist = max_hist;
  return s;
}

// Starts from the synchronisation defaults and sets the file suffix, the folder suffix, the folder
// prefix (default "_") and the place.
TSecSettings Sync(const char* suffix, TSecDirMode mode, const char* dir_suffix = "",
                  const char* prefix = "_") {
  TSecSettings s;
  InitSyncSecSettings(s);
  s.FileSuffix = suffix;
  s.DirSuffix = dir_suffix;
  s.DirPrefix = prefix;
  s.DirMode = mode;
  return s;
}

class SecurityCopyExamples : public ::testing::Test {
 protected:
  // The fixed clock supplies %bdate% and %btime% (2024-03-01, 08-05-09), and file_ supplies
  // %fdate% (2020-05-17-14-30); scope_ is declared after clock_ so that the clock exists while it
  // is installed.
  FixedTimeSource clock_{At(2024, 3, 1, 8, 5, 9)};
  ScopedTimeSource scope_{clock_};
  FILETIME file_ = FileAt(2020, 5, 17, 14, 30);
};

// Masks are matched regardless of case (%BDATE%), an empty suffix falls back to "bak", and spaces,
// umlauts and brackets pass into the name unchanged.
TEST_F(SecurityCopyExamples, BackupCopies) {
  struct Case { TSecSettings sec; const char* example; };
  const Case cases[] = {
      {Bak("bak", sdNone), "Documents/Letters/report 2020.bak.docx"},
      {Bak("bak-#", sdNone, 5), "Documents/Letters/report 2020.bak-1.docx"},
      {Bak("bak-#", sdNone, 12), "Documents/Letters/report 2020.bak-01.docx"},
      {Bak("#", sdNone, 3), "Documents/Letters/report 2020.1.docx"},
      {Bak("%fdate%", sdSubDir), "Documents/Letters/~bak/report 2020.2020-05-17-14-30.docx"},
      {Bak("v%bdate%_%btime%", sdSepDir),
       "Documents/~bak/Letters/report 2020.v2024-03-01_08-05-09.docx"},
      {Bak("%BDATE%", sdNone), "Documents/Letters/report 2020.2024-03-01.docx"},
      {Bak("", sdRootDir), "~bak/Documents/Letters/report 2020.docx"},
      {Bak("", sdRootDate), "Documents/~bak-2024-03-01/Letters/report 2020.docx"},
      {Bak("bak", sdRootDrive), "Documents/~bak/Letters/report 2020.bak.docx"},
      {Bak("", sdNone), "Documents/Letters/report 2020.bak.docx"},  // the program's suffix
      {Bak("alt ü [1]", sdNone), "Documents/Letters/report 2020.alt ü [1].docx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BakCopyExample(c.sec, file_), c.example) << c.sec.FileSuffix << " " << c.sec.DirMode;
}

// For the archive, MaxHist 5 with "bak#" already gives two digits ("bak01"), unlike the file
// examples, and MaxHist 1 drops the counter together with its "-", giving "old".
TEST_F(SecurityCopyExamples, VersionsOfTheOneArchive) {
  struct Case { TSecSettings sec; const char* example; };
  const Case cases[] = {
      {Bak("bak#", sdNone, 5), "Backup.bak01.zip"},
      {Bak("bak-#", sdNone, 12), "Backup.bak-01.zip"},
      {Bak("bak", sdNone), "Backup.bak.zip"},
      {Bak("", sdSubDir), "~bak/Backup.bak.zip"},
      {Bak("old-#", sdNone, 1), "Backup.old.zip"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZipCopyExample(c.sec), c.example) << c.sec.FileSuffix;
}

// Each case checks both the name of a replaced file and that of a removed folder; a leading "+"
// puts the suffix after the extension, giving "report 2020.docx.sync".
TEST_F(SecurityCopyExamples, SynchronisationCopies) {
  struct Case { TSecSettings sec; const char* file; const char* dir; };
  const Case cases[] = {
      {Sync("sync", sdNone), "Documents/Letters/report 2020.sync.docx",
       "Documents/Letters/_Old letters"},
      {Sync("+sync", sdSubDir, "%bdate%"), "Documents/Letters/_sync/report 2020.docx.sync",
       "Documents/Letters/_sync/Old letters-2024-03-01"},
      {Sync("%fdate%", sdSepDir, "%fdate%"),
       "Documents/_sync/Letters/report 2020.2020-05-17-14-30.docx",
       "Documents/_sync/Letters/Old letters-2020-05-17-14-30"},
      {Sync("del", sdRootDir, "", "old "), "old sync/Documents/Letters/report 2020.del.docx",
       "old sync/Documents/Letters/Old letters"},
      {Sync("del", sdRootDrive), "Documents/_sync/Letters/report 2020.del.docx",
       "_sync/Documents/Letters/Old letters"},
      {Sync("gelöscht %btime%", sdNone, "x", "ß-"),
       "Documents/Letters/report 2020.gelöscht 08-05-09.docx", "Documents/Letters/ß-Old letters-x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SyncFileCopyExample(c.sec, file_), c.file) << c.sec.FileSuffix;
    EXPECT_EQ(SyncDirCopyExample(c.sec, file_), c.dir) << c.sec.DirSuffix;
  }
}

}  // namespace
}  // namespace sv
