/*
 * Builds each sample path by passing the sample folder under the fixed base "/dest" to the run's
 * own placing and naming routines, then cuts the base off with BelowBase so only the part below
 * the destination is shown. BakCopyExample joins the security folder with the sample file named
 * for history number 1. ZipCopyExample asks for version 1 of "/dest/Backup.zip". The two
 * synchronisation examples pass the folder name from SyncName. No file system is touched.
 */
#include "backup/run/security_copy_examples.h"

#include "backup/run/security_copies.h"
#include "backup/run/sync_copy_places.h"
#include "backup/tasks/security_copy_names.h"
#include "backup/tasks/sync_copy_names.h"

namespace sv {

namespace {

// A base that no example leaves: what follows it is shown.
constexpr const char* kBase = "/dest";
const std::string kDestRoot = std::string(kBase) + "/Documents";
const std::string kDir = std::string(kBase) + "/" + kSampleCopyFolder;

// A path under "/dest/" loses that prefix, so "/dest/Documents/Letters/x" gives
// "Documents/Letters/x". Any other path comes back unchanged.
std::string BelowBase(const std::string& path) {
  const std::string base = std::string(kBase) + "/";
  return path.compare(0, base.size(), base) == 0 ? path.substr(base.size()) : path;
}

// The program-wide sync suffix is added only when copies go into a folder of their own (DirMode
// not sdNone). With sdNone the name is the prefix alone.
std::string SyncName(const TSecSettings& Sec) {
  return Sec.DirPrefix +
         (Sec.DirMode != sdNone ? TSuiteGlobals::Current().ProgramSettings.SecCopySettings.SyncSuffix
                                : std::string());
}

}  // namespace

std::string BakCopyExample(const TSecSettings& BakSec, FILETIME FileTime) {
  const std::string S = SecurityFileSuffix(BakSec, FileTime);
  const std::string D = SecurityCopyDir(BakSec, kDir, kDestRoot, kBase, Today());
  // With MaxHist below 2 the digit count is fixed at 1. Otherwise HistoryDigits derives it from
  // MaxHist, so the example number has the width a real history would use.
  const int digits = BakSec.MaxHist < 2 ? 1 : HistoryDigits(BakSec.MaxHist);
  return BelowBase(D + "/" + BakCopyName(kSampleCopyFile, SetHistoryNumber(S, 1, digits)));
}

std::string ZipCopyExample(const TSecSettings& BakSec) {
  return BelowBase(ZipVersionName(BakSec, std::string(kBase) + "/Backup.zip", 1));
}

std::string SyncFileCopyExample(const TSecSettings& SyncSec, FILETIME FileTime) {
  const std::string folder =
      SyncFileCopyFolder(SyncSec, kDir, "Letters", kDestRoot, kBase, SyncName(SyncSec));
  return BelowBase(folder + "/" + MakeSyncCopyName(kSampleCopyFile, SyncSec.FileSuffix, FileTime));
}

std::string SyncDirCopyExample(const TSecSettings& SyncSec, FILETIME FileTime) {
  return BelowBase(SyncDirCopyPath(SyncSec, kDir, "Letters", kDestRoot, kBase, SyncName(SyncSec),
                                   kSampleCopyDir, ExpandSyncDirSuffix(SyncSec.DirSuffix, FileTime)));
}

}  // namespace sv
