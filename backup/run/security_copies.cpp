// Security copies of replaced files and versions of the single archive.
#include "backup/run/security_copies.h"

#include <filesystem>

#include "backup/run/backup_run.h"
#include "backup/run/run_files.h"
#include "backup/tasks/security_copy_names.h"
#include "engine/zip_names.h"
#include "foundation/file_attributes.h"
#include "foundation/file_search.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/settings_location.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/wildcards.h"
#include "platform/file_system.h"

namespace sv {

namespace fs = std::filesystem;

namespace {

// Strips trailing slashes but keeps a lone root: "/a/b//" becomes "/a/b", and "/" stays "/".
std::string NoDelimiter(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// Path of `path` below `root` ("" when equal, the path itself when outside).
std::string Below(const std::string& root, const std::string& path) {
  const std::string r = NoDelimiter(root), p = NoDelimiter(path);
  if (p == r) return std::string();
  // The prefix must end at a '/': with root "/d", "/d/x/y" gives "x/y", but "/dx" is not below it
  // and comes back unchanged.
  if (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/')
    return p.substr(r.size() + 1);
  return p;
}

std::string Join(const std::string& a, const std::string& b) {
  // An empty b yields a without trailing slashes, and an empty a yields b as it is, so joining
  // with "" never adds a stray '/'.
  if (b.empty()) return NoDelimiter(a);
  if (a.empty()) return b;
  return NoDelimiter(a) + "/" + b;
}

// The first component of `dir` below `base_dir` ("" for base_dir itself):
// the folder below the base that holds the dated and per-drive security
// folders.
std::string FirstBelow(const std::string& base_dir, const std::string& dir) {
  const std::string rel = Below(base_dir, dir);
  // With no '/' in rel, find gives npos and the whole of rel is taken: base "/B" and dir
  // "/B/src/sub" give "src", dir "/B/src" gives "src" too.
  return rel.substr(0, rel.find('/'));
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Deletes one file, clearing its read-only attribute; missing is fine.
bool FileDelete(TBackupRun& Run, const std::string& Path, int& Errors) {
  // Success is logged only in a verbose log. A failure becomes a long-log error line tagged "B"
  // with the system error text, and is counted in Errors.
  const int error = XlDeleteFileIfExists(Path, true);
  if (error == 0) {
    Run.Log.WriteToLog(3, "      " + Format(_("File was deleted: \"%s\""), {Path}));
    return true;
  }
  Run.Log.WriteErrorToLog(2, "B", Format(_("Error deleting file: \"%s\""), {Path}), error);
  ++Errors;
  return false;
}

// Moves OldName to NewName with the run's logged rename; counts failures.
bool FileRename(TBackupRun& Run, const std::string& OldName, const std::string& NewName,
                int& Warnings, int& Errors) {
  // -1 passes no attributes, which is used when the task copies none or the source attributes
  // cannot be read. Otherwise only the settable bits go along.
  int32_t attr = -1;
  if (!Run.Form().Task.CopyNoAttributes) {
    const int32_t a = XlFileGetAttr(OldName);
    if (a >= 0) attr = a & kSettableAttributes;
  }
  std::string err;
  const int code =
      Run.FileOps().RenameFileLogged(ExtractFilePath(OldName), OldName, attr, 2, err, NewName);
  // A positive code is an error and a negative one a warning. Both 0 and a warning count as moved.
  if (code > 0) ++Errors;
  if (code < 0) ++Warnings;
  return code <= 0;
}

// Number k of a history copy: the path in the given width when it exists.
std::string HistoryCopy(const std::string& Dir, const std::string& N, const std::string& S,
                        const std::string& X, int k, int digits) {
  return Join(Dir, BakCopyName(N, SetHistoryNumber(S, k, digits)) + X);
}

// The older copy number k-1, found in either width for numbers below 9.
std::string FindOlderCopy(const std::string& Dir, const std::string& N, const std::string& S,
                          const std::string& X, int k, int digits) {
  // Numbers up to 8 are looked for in one and then two digits, so an older copy named in the other
  // width is still found and shifted. Higher numbers are looked for only in the given width.
  const int n = k - 1;
  if (k > 9) {
    const std::string p = HistoryCopy(Dir, N, S, X, n, digits);
    return XlFileExists(p, false) ? p : std::string();
  }
  for (int width : {1, 2}) {
    const std::string p = HistoryCopy(Dir, N, S, X, n, width);
    if (XlFileExists(p, false)) return p;
  }
  return std::string();
}

// The limit is whole days back from today: AgeInWeeks 4 puts it 28 days before today.
TDateTime AgeLimit(const TSecSettings& Sec) { return Today() - 7.0 * Sec.AgeInWeeks; }

// Shifts the numbered copies one up; returns the name of copy number 1.
std::string ShiftHistory(TBackupRun& Run, const TSecSettings& Sec, const std::string& Dir,
                         const std::string& N, const std::string& S, const std::string& X,
                         int& Warnings, int& Errors) {
  const int digits = HistoryDigits(Sec.MaxHist);
  const TDateTime limit = AgeLimit(Sec);
  // The loop runs from the top down, so each target name is free before the next copy moves into
  // it. With MaxHist 3, copy 2 goes to 3, then copy 1 goes to 2, and name 1 is left free.
  for (int k = Sec.MaxHist; k >= 2; --k) {
    const std::string older = FindOlderCopy(Dir, N, S, X, k, digits);
    if (older.empty()) continue;
    // A copy as old as the limit or older is deleted instead of moved, but only when its number is
    // at least MinHist. Lower numbers are always kept.
    if (Sec.AgeInWeeks > 0 && XlFileAge(older, false) <= limit && k - 1 >= Sec.MinHist) {
      FileDelete(Run, older, Errors);
      continue;
    }
    const std::string target = HistoryCopy(Dir, N, S, X, k, digits);
    // A leftover file under the target name is removed first. If that fails, this copy stays where
    // it is, so nothing is overwritten.
    if (target != older && XlFileExists(target, false) && !FileDelete(Run, target, Errors)) continue;
    if (target != older) FileRename(Run, older, target, Warnings, Errors);
  }
  // Copies past a lowered maximum.
  for (int n = std::max(Sec.MaxHist + 1, 2); n <= 99; ++n) {
    for (int width : {1, 2}) {
      if (width == 1 && n > 9) continue;
      const std::string p = HistoryCopy(Dir, N, S, X, n, width);
      if (XlFileExists(p, false)) FileDelete(Run, p, Errors);
    }
  }
  // Name 1 is free unless a move above failed. The caller deletes whatever still holds it before
  // renaming.
  return HistoryCopy(Dir, N, S, X, 1, digits);
}

}  // namespace

std::string SecurityCopyDir(const TSecSettings& Sec, const std::string& DDir,
                            const std::string& DestRoot, const std::string& BaseDir,
                            TDateTime Today) {
  const std::string name = Sec.DirPrefix + Sec.DirSuffix;
  const std::string dir = NoDelimiter(DDir);
  // Worked sdRootDate example: BaseDir "/B", DDir "/B/src/a" and name "old" give rel "src/a",
  // first "src" and rest "a", so the result is "/B/src/old-yyyy-mm-dd/a". sdRootDrive is the same
  // without the date.
  switch (Sec.DirMode) {
    case sdNone: return dir;
    case sdSubDir: return Join(dir, name);
    case sdSepDir: return Join(Join(DestRoot, name), Below(DestRoot, dir));
    case sdRootDir: return Join(Join(BaseDir, name), Below(BaseDir, dir));
    case sdRootDate:
    case sdRootDrive: {
      const std::string rel = Below(BaseDir, dir);
      const size_t slash = rel.find('/');
      const std::string first = FirstBelow(BaseDir, dir);
      // rest is empty when DDir is the first folder below the base itself, and Join then drops it.
      const std::string rest = slash == std::string::npos ? std::string() : rel.substr(slash + 1);
      const std::string folder =
          Sec.DirMode == sdRootDate ? name + "-" + FormatDateTime("yyyy-mm-dd", Today) : name;
      return Join(Join(Join(BaseDir, first), folder), rest);
    }
  }
  return dir;
}

std::string SecurityFileSuffix(const TSecSettings& Sec, FILETIME FileTime) {
  // Copies that go to a folder of their own need no suffix to tell them apart. With sdNone the
  // suffix is always expanded.
  if (Sec.FileSuffix.empty() && Sec.DirMode != sdNone) return std::string();
  return ExpandBakFileSuffix(Sec.FileSuffix, FileTime);
}

bool KeepReplacedVersion(TBackupRun& Run, const std::string& DestRoot, const std::string& DName,
                         const std::string& EName, int& Warnings, int& Errors) {
  // With no existing file there is nothing to keep, and this counts as success.
  if (!XlFileExists(EName, false)) return true;
  const TSecSettings& sec = Run.Form().Task.BakSec;
  const std::string N = BaseName(DName);
  // X is what EName has beyond DName's length. "/d/a.txt" against "/d/a.txt.gz" gives ".gz", so
  // the copy keeps that tail after its suffix.
  const std::string X = EName.substr(std::min(DName.size(), EName.size()));
  const std::string S = SecurityFileSuffix(sec, XlGetFileTime(EName));
  const std::string D = SecurityCopyDir(sec, ExtractFilePath(EName), DestRoot, Run.BaseDir, Run.Heute);
  if (!Run.FileOps().ForceDirLogged(D, "B", true)) {
    ++Errors;
    return false;
  }
  std::string copy;
  if (sec.MaxHist < 2) {
    // With a single copy, dated copies older than the limit are pruned by mask. This happens only
    // when a suffix exists, since without one every copy has the same name.
    if (sec.AgeInWeeks > 0 && !S.empty()) {
      const std::string W = sec.FileSuffix.empty() ? S : BakSuffixToMask(sec.FileSuffix);
      Errors += DeleteOldFiles(Run, D, BakCopyName(N, W) + X, AgeLimit(sec));
    }
    copy = Join(D, BakCopyName(N, SetHistoryNumber(S, 1, 1)) + X);
  } else {
    copy = ShiftHistory(Run, sec, D, N, S, X, Warnings, Errors);
  }
  // When the computed copy name equals the file itself, renaming would do nothing and the file
  // cannot be kept.
  if (copy == EName) return false;  // no name of its own: it cannot be kept
  if (XlFileExists(copy, false) && !FileDelete(Run, copy, Errors)) return false;
  const int errors_before = Errors;
  // Errors is compared as well, because the logged rename can count an error while still returning
  // a non-positive code.
  if (!FileRename(Run, EName, copy, Warnings, Errors) || Errors != errors_before) return false;
  if (sec.DirMode != sdNone) {
    // Copies in a sub or separate folder are shown relative to the destination root. Base-folder
    // modes are shown from the base folder with a leading '/'.
    const std::string shown = (sec.DirMode == sdSubDir || sec.DirMode == sdSepDir)
                                  ? Below(DestRoot, copy)
                                  : "/" + Below(Run.BaseDir, copy);
    Run.Log.WriteToLog(2, "      " + Format(_("File \"%s\" was moved to: \"%s\""), {BaseName(EName), shown}));
  } else {
    Run.Log.WriteToLog(2, "      " + Format(_("%s was renamed: \"%s\" to \"%s\""),
                                           {_("File"), BaseName(EName), BaseName(copy)}));
  }
  return true;
}

void PruneSecurityCopies(TBackupRun& Run, const std::string& DestRoot, const std::string& DName,
                         const std::string& EName) {
  const TSecSettings& sec = Run.Form().Task.BakSec;
  // Dated folders (sdRootDate) are aged out whole by DeleteAgedSecurityDirs, so there is nothing
  // to prune per file.
  if (sec.AgeInWeeks <= 0 || sec.DirMode == sdRootDate) return;
  const std::string D = SecurityCopyDir(sec, ExtractFilePath(EName), DestRoot, Run.BaseDir, Run.Heute);
  if (!XlDirectoryExists(D)) return;
  const std::string N = BaseName(DName);
  const std::string X = EName.substr(std::min(DName.size(), EName.size()));
  const TDateTime limit = AgeLimit(sec);
  int errors = 0;
  if (sec.MaxHist < 2) {
    // Time 0 is used only to build a mask. An empty suffix means every copy shares one name, so
    // nothing can be told apart by age.
    const std::string S = SecurityFileSuffix(sec, 0);
    if (S.empty()) return;
    const std::string W = sec.FileSuffix.empty() ? S : BakSuffixToMask(sec.FileSuffix);
    errors = DeleteOldFiles(Run, D, BakCopyName(N, W) + X, limit);
  } else {
    const std::string W = BakSuffixToMask(SecurityFileSuffix(sec, 0));
    const int digits = HistoryDigits(sec.MaxHist);
    // Only numbers from MaxHist down to MinHist (at least 1) are pruned, so copies below MinHist
    // survive however old they are.
    for (int k = sec.MaxHist; k >= std::max(sec.MinHist, 1); --k) {
      for (int width : {digits, 1}) {
        // Two-digit widths also get a one-digit pass for numbers below 10, matching the names
        // FindOlderCopy accepts.
        if (width == 1 && (digits == 1 || k > 9)) continue;  // one-digit names below 10 only
        const std::string mask = BakCopyName(N, SetHistoryNumber(W, k, width)) + X;
        errors += DeleteOldFiles(Run, D, mask, limit);
      }
    }
  }
  (void)errors;  // logged; pruning failures leave old copies, nothing is lost
}

int DeleteOldFiles(TBackupRun& Run, const std::string& Dir, const std::string& Mask,
                   TDateTime Date) {
  int failures = 0;
  std::vector<std::string> doomed;
  // Here the limit is strict: a file exactly at Date stays, while ShiftHistory deletes at the
  // limit.
  if (Mask.find_first_of("*?") == std::string::npos) {
    // One name: no need to read the whole folder (this runs for every file
    // that is up to date).
    const std::string path = Join(Dir, Mask);
    if (XlFileExists(path, false) && XlFileAge(path, false) < Date) FileDelete(Run, path, failures);
    return failures;
  }
  std::vector<std::string> files;
  ListFolder(Dir, DirEntry::kFile, files);
  for (const std::string& name : files) {
    const std::string path = Join(Dir, name);
    if (MatchesMask(name, Mask) && XlFileAge(path, false) < Date) doomed.push_back(path);
  }
  // Matches are collected first and then deleted. The returned count holds only failed deletions.
  for (const std::string& path : doomed) FileDelete(Run, path, failures);
  return failures;
}

std::string DatedSecurityDirsFolder(const std::string& DestRoot, const std::string& BaseDir) {
  // Dated security folders sit in the first folder below the base that leads to the destination
  // root: base "/B" and root "/B/dst/x" give "/B/dst".
  return Join(BaseDir, FirstBelow(BaseDir, NoDelimiter(DestRoot)));
}

int DeleteAgedSecurityDirs(TBackupRun& Run, const std::string& Folder) {
  const TSecSettings& sec = Run.Form().Task.BakSec;
  // Only dated folders with an age limit are handled here. Any other setting returns 0 failures.
  if (sec.DirMode != sdRootDate || sec.AgeInWeeks <= 0) return 0;
  Run.Log.WriteToLog(1, "    " + Format(_("Delete directories with security backups older than %u weeks"),
                                        {sec.AgeInWeeks}));
  const TDateTime limit = AgeLimit(sec);
  // The mask is the folder name, a '-', then four, two and two wildcard characters. This matches
  // what SecurityCopyDir builds for sdRootDate.
  const std::string mask = sec.DirPrefix + sec.DirSuffix + "-????" "-??" "-??";
  std::vector<DirEntry> entries;
  FileSystem::Current().ListDir(NoDelimiter(Folder), &entries);
  int deleted = 0, failures = 0;
  auto matches = [&mask](const std::string& name) {
    try {
      return MatchesMask(name, mask);
    } catch (const EMaskError&) {
      return false;  // a prefix that makes no mask names no folder of ours
    }
  };
  for (const DirEntry& e : entries) {
    // A link or a file of such a name is never one of ours.
    if (e.kind != DirEntry::kDirectory || !matches(e.name)) continue;
    // The date stands right after the first '-': a prefix or suffix that
    // holds a '-' itself hides it, and such folders stay.
    TDateTime date = 0;
    // Folders whose date cannot be read, or is on or after the limit, are left alone.
    if (!ExtractDateFromName(e.name, e.name.find('-') + 2, date) || date >= limit) continue;
    const std::string path = Join(Folder, e.name);
    if (DeleteDirectory(path, true)) {
      Run.Log.WriteToLog(2, "  ->  " + Format(_("Directory was deleted: \"%s\""), {path}));
      ++deleted;
    } else {
      Run.Log.WriteErrorToLog("B", Format(_("Error deleting directory: \"%s\""), {path}));
      ++failures;
    }
  }
  // A long log already has one line per deleted folder, so the count line is added only to a short
  // log.
  if (deleted == 0)
    Run.Log.WriteToLog(1, "  ->  " + _("No matching directories found"));
  else if (Run.Log.CurrentLogMode() == 1)
    Run.Log.WriteToLog(1, "  ->  " + FormatCount(_("No directory deleted"), _("1 directory deleted"),
                                                 _("%u directories deleted"), true, deleted));
  return failures;
}

std::string ZipVersionName(const TSecSettings& Sec, const std::string& ZipFile, int n) {
  std::string dir = NoDelimiter(ExtractFilePath(ZipFile));
  if (Sec.DirMode != sdNone) dir = Join(dir, Sec.DirPrefix + Sec.DirSuffix);
  const std::string N = BaseName(ZipFile);
  std::string S = SecurityFileSuffix(Sec, 0);
  if (S.empty()) S = "bak#";
  // With a history the number is always two digits: n 3 gives the suffix with "03".
  if (Sec.MaxHist > 1) return Join(dir, BakCopyName(N, SetHistoryNumber(S, n, 2)));
  // One kept version: the suffix without a number.
  const size_t hash = S.find('#');
  // One kept version drops the '#' and any trailing '-' or '.'. A suffix "bak#" becomes "bak", and
  // an empty result falls back to "bak".
  if (hash != std::string::npos) S.erase(hash, 1);
  while (!S.empty() && (S.back() == '-' || S.back() == '.')) S.pop_back();
  return Join(dir, BakCopyName(N, S.empty() ? std::string("bak") : S));
}

bool RotateZipHistory(TBackupRun& Run, const std::string& ZipFile) {
  const TSecSettings& sec = Run.Form().Task.BakSec;
  const std::string folder = ExtractFilePath(ZipFile);
  // If the security folder cannot be made, the result is true only when there is no archive to
  // move aside.
  if (sec.DirMode != sdNone &&
      !Run.FileOps().ForceDirLogged(Join(NoDelimiter(folder), sec.DirPrefix + sec.DirSuffix), "B", true))
    return !XlFileExists(ZipFile, false);
  int warnings = 0, errors = 0;
  auto version = [&](int n) { return ZipVersionName(sec, ZipFile, n); };
  std::string first;
  if (sec.MaxHist > 1) {
    const TDateTime limit = AgeLimit(sec);
    for (int n = sec.MaxHist; n >= 2; --n) {
      const std::string older = version(n - 1);
      if (!XlFileExists(older, false)) continue;
      // A version is kept when there is no age limit, when it is newer than the limit, or when its
      // new number is at most MinHist. Otherwise its segments are deleted instead of moved.
      const bool keep = sec.AgeInWeeks <= 0 || XlFileAge(older, false) > limit || n <= sec.MinHist;
      if (keep) {
        // Segments already under the target name go first. A failure skips this version and leaves
        // it in place.
        if (DeleteZipSegments(version(n)) != 0) {
          ++errors;
          continue;
        }
        if (RenameZipSegments(older, version(n), 0) != 0) {
          Run.Log.WriteErrorToLog(2, "B", Format(_("Error renaming %s: \"%s\" to \"%s\""),
                                                 {_("File"), older, version(n)}));
          ++errors;
        }
      } else if (DeleteZipSegments(older) != 0) {
        Run.Log.WriteErrorToLog(2, "B", Format(_("Error deleting file: \"%s\""), {older}));
        ++errors;
      }
    }
    // Versions above a lowered maximum are removed. Failures here are neither logged nor counted.
    for (int n = sec.MaxHist + 1; n <= 99; ++n)
      if (XlFileExists(version(n), false)) DeleteZipSegments(version(n));
    first = version(1);
  } else {
    first = version(1);
  }
  // Without a current archive nothing needs moving, and the rotation succeeds.
  if (!XlFileExists(ZipFile, false)) return true;
  if (DeleteZipSegments(first) != 0) {
    Run.Log.WriteErrorToLog(2, "B", Format(_("Error deleting file: \"%s\""), {first}));
    return false;
  }
  // All segments of the archive are renamed together to version 1. A failure keeps the archive in
  // place and returns false.
  const int code = RenameZipSegments(ZipFile, first, 0);
  if (code != 0) {
    Run.Log.WriteErrorToLog(2, "B", Format(_("Error renaming %s: \"%s\" to \"%s\""),
                                           {_("File"), ZipFile, first}), code);
    return false;
  }
  Run.Log.WriteToLog(2, "      " + Format(_("%s was renamed: \"%s\" to \"%s\""),
                                         {_("File"), BaseName(ZipFile), Below(folder, first)}));
  (void)warnings;
  return true;
}

}  // namespace sv
