// The checks before a task is saved or run.
#include "backup/tasks/task_checks.h"

#include "backup/tasks/backup_form.h"
#include "foundation/destinations.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"

namespace sv {

namespace {

// Splits at every '/' and keeps empty components, so "a//b/" gives "a", "", "b", "". An empty
// string gives one empty part, never an empty vector.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t p = path.find('/', start);
    if (p == std::string::npos) {
      parts.push_back(path.substr(start));
      return parts;
    }
    parts.push_back(path.substr(start, p - start));
    start = p + 1;
  }
}

// True for two characters with ':' second and no '/' first, such as "C:"; callers let such
// components through without the file-name check.
bool IsDriveComponent(const std::string& c) {
  return c.size() == 2 && c[1] == ':' && c[0] != '/';
}

// Method numbers 4 and above return true; ConfirmRiskyOptions asks no clear-destination question
// for them.
bool IsZipMode(int mode) { return mode > 3; }

}  // namespace

bool IsValidDestPath(const std::string& Path) {
  if (Path.empty()) return true;
  // Strips a "//?/" or "//" prefix and one trailing delimiter, checks a ":label:" volume prefix,
  // then checks every '/'-separated component. Example: "//?/C:/Data/" becomes "C:/Data"; "C:" is
  // skipped as a drive and "Data" must pass IsValidFileName.
  std::string path = Path;
  if (path.rfind("//?/", 0) == 0) {
    path.erase(0, 4);
  } else if (path.rfind("//", 0) == 0) {
    path.erase(0, 2);
  }
  // Only one trailing delimiter goes, and "/" alone is kept, so a doubled delimiter still leaves
  // an empty component for IsValidFileName to judge.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  // A ":label:" prefix fails without its closing ':'. The label between the colons must be a valid
  // file name, and it is removed together with both colons.
  if (!path.empty() && path[0] == ':') {
    const size_t end = path.find(':', 1);
    if (end == std::string::npos) return false;
    if (!IsValidFileName(path.substr(1, end - 1))) return false;
    path.erase(0, end + 1);
  }
  for (const std::string& c : SplitPath(path)) {
    if (IsDriveComponent(c)) continue;
    if (!IsValidFileName(c)) return false;
  }
  return true;
}

std::string NormalizeDestPath(const std::string& Path) {
  // The head, either "//" or the text before the first '/', is kept unchanged; only the rest is
  // rebuilt component by component.
  std::string result;
  std::string rest;
  if (Path.rfind("//", 0) == 0) {
    result = "//";
    rest = Path.substr(2);
  } else {
    const size_t p = Path.find('/');
    if (p == std::string::npos) {
      result = Path;
      rest.clear();
    } else {
      result = Path.substr(0, p);
      rest = Path.substr(p + 1);
    }
  }
  // A trailing delimiter ends the path: it names no further folder.
  bool trailing = false;
  if (!rest.empty() && rest.back() == '/') {
    trailing = true;
    rest.pop_back();
  }
  const std::vector<std::string> parts =
      rest.empty() ? std::vector<std::string>{} : SplitPath(rest);
  // Nothing after the head: "C:" and "C:/" both become "C:/", "//" stays "//", and a plain
  // relative name such as "name" comes back unchanged.
  if (parts.empty()) {
    if (result.empty() || result.back() != '/') result += '/';
    // This tests the original Path, not the head, and a bare drive is excluded so that "X:" still
    // gets its delimiter.
    if (!trailing && Path.find('/') == std::string::npos && !IsDriveComponent(Path)) {
      // A single relative name stays as it is.
      return Path;
    }
    return result;
  }
  // Example: "C:/a //b/" has rest "a //b" with trailing set, parts "a ", "", "b", and the result
  // is "C:/a/NewDir/b/".
  for (const std::string& part : parts) {
    std::string c = TrimRight(part);
    if (c.empty()) c = "NewDir";
    // A delimiter is added only when one is missing, so a "//" head is not doubled: "//srv/x"
    // stays "//srv/x".
    if (result.empty() || result.back() != '/') result += '/';
    result += c;
  }
  if (trailing) result += '/';
  return result;
}

bool IsFileSystemRoot(const std::string& Path) {
  // An empty path is never a root. Otherwise the path is a root when it is a drive root, or when
  // it equals its own GetPathRoot by SamePath.
  if (Path.empty()) return false;
  if (IsDriveRoot(Path)) return true;
  const std::string root = GetPathRoot(Path);
  return !root.empty() && SamePath(root, Path);
}

bool FtpDestComplete(const TFtpParams& FtpPar) {
  // Only the host and the user name are required here.
  return !FtpPar.Host.empty() && !FtpPar.Username.empty();
}

std::string UniqueLastNamesMessage() {
  // The placeholder is filled with the translated method caption, so the message and the caption
  // shown in the window use the same translation.
  return Format(_("The selected method \"%s\" requires\r\n"
                  "unique names of the last subdirectory of each selected path!"),
                {_("Separated by root directory")});
}

std::string SeveralDrivesMessage(const std::string& SeparateCaption,
                                 const std::string& ZipCaption) {
  // The four placeholders pair each caller caption with a fixed translated method name.
  return Format(_("If a task contains more than one source drive, you must use\r\n"
                  "either the method \"%s\" and \"%s\"\r\nor \"%s\" and \"%s\"!"),
                {SeparateCaption, _("Separate directories for drives"), ZipCaption,
                 _("Separated by drive and subdirectory")});
}

std::string SourceDriveRootMessage() {
  return Format(_("Your destination is the root directory of the source drive!\r\n"
                  "Select another destination path or the backup method \"%s\"!"),
                {_("Separate directories for drives")});
}

std::string OverlapMessage() {
  return _("Overlapping of source and destination directories is not allowed!");
}

// ---- TBackupForm checks ---------------------------------------------------------

std::string TBackupForm::DestinationRuleError() const {
  // The rules run in order and the first one broken returns its message; an empty string means all
  // passed. FTP destinations skip the character and drive-root rules.
  if (!Task.BuFtp && !IsValidDestPath(Task.Destination))
    return _("Illegal character in destination directory!");
  // This runs before the general drive-root rule, so a root on a source's drive gets the more
  // specific message.
  if (DestIsSourceDriveRoot()) return SourceDriveRootMessage();
  // Methods 0 and 6 are exempt, as in DestIsSourceDriveRoot. The destination has its trailing
  // delimiter removed and its volume form resolved before the root test.
  if (!Task.BuFtp && Task.DestMode != 0 && Task.DestMode != 6 &&
      IsFileSystemRoot(ResolveVolumePathText(RemovePathDelimiter(Task.Destination), false))) {
    return Format(_("Your destination is the root directory of a drive!\r\n"
                    "Select another destination path or the backup method \"%s\"!"),
                  {_("Separate directories for drives")});
  }
  return std::string();
}

bool TBackupForm::ValidateTask(const std::string& Question) {
  // Order: static destination rules, then method against sources, then CheckDestination, which may
  // prompt and change Task.Destination, and last the risky-option questions. Any failure stops the
  // chain.
  const std::string error = DestinationRuleError();
  if (!error.empty()) {
    Prompts().ShowError(error);
    return false;
  }
  // An empty path with SkipIndex -1 checks the source list as it stands and skips no entry.
  if (CheckMethodAgainstSources("", "", -1) && CheckDestination()) {
    return ConfirmRiskyOptions(Question);
  }
  return false;
}

bool TBackupForm::CheckDestination() {
  if (DirCount() == 0) {
    Prompts().ShowError(_("You must select at least one directory for backup!"));
    return false;
  }
  // With an incomplete FTP target, the user edits a copy of the parameters. They are stored, and
  // the task marked changed, only when the dialog is accepted.
  if (Task.BuFtp) {
    if (FtpDestComplete(Task.FtpPar)) return true;
    if (!Prompts().Confirm(_("Please specify FTP server and username"))) return false;
    TFtpParams params = Task.FtpPar;
    if (!Prompts().EditFtpParams(params)) return false;
    Task.FtpPar = params;
    SetEditStatus(esChanged);
    return true;
  }
  if (!Task.Destination.empty()) {
    // An existing destination is normalized in place before the overlap test, e.g. "C:/a//b"
    // becomes "C:/a/NewDir/b".
    Task.Destination = NormalizeDestPath(Task.Destination);
  } else {
    // A destination picked here, starting in the task folder, is stored as chosen and returns true
    // at once, without normalizing or overlap test.
    if (!Prompts().ConfirmError(_("Please select a destination directory for your backup!"))) {
      return false;
    }
    std::string folder;
    const std::string start =
        TSuiteGlobals::Current().ProgramSettings.Directories.TaskDir;  // nearest known folder
    if (!Prompts().SelectFolder(_("Select destination directory"), start, folder)) return false;
    Task.Destination = folder;
    SetEditStatus(esChanged);
    return true;
  }
  if (DestOverlapsSources(Task.DestMode)) {
    Prompts().ShowError(OverlapMessage());
    return false;
  }
  return true;
}

bool TBackupForm::DestOverlapsSources(int Mode) const {
  // Containment is tested both ways. The test at 207 is skipped for methods 0 and 4, and the test
  // at 208 is skipped for sources whose SubDirMode is sdmFiles.
  const std::string dest = ResolveVolumePathText(Task.Destination, false);
  // Methods 0 and 4 keep their own copies apart from a source folder that
  // holds the destination.
  const bool dest_in_source_counts = Mode != 0 && Mode != 4;
  for (int i = 0; i < DirCount(); ++i) {
    const TExtensionList& e = Dir(i);
    if (dest_in_source_counts && IsPathInDir(e.SPath, dest)) return true;
    if (e.SubDirMode != sdmFiles && IsPathInDir(dest, e.SPath)) return true;
  }
  return false;
}

bool TBackupForm::CheckMethodAgainstSources(const std::string& NewPath,
                                            const std::string& NewVolume, int SkipIndex) {
  // With NewPath empty the current list is checked. Otherwise the candidate NewPath is checked
  // against every entry except SkipIndex. Methods 3 and 5 need unique last folder names, 0 and 6
  // accept anything, and all others need one drive.
  if (DirCount() == 0) return true;
  const int mode = Task.DestMode;
  if (mode == 3 || mode == 5) {
    bool ok;
    if (NewPath.empty()) {
      ok = !HasDuplicateLastDirNames();
    } else {
      ok = true;
      // The candidate's last folder name is compared case-insensitively with each other entry. An
      // empty name never clashes.
      const std::string last = GetLastDirName(NewPath);
      if (!last.empty()) {
        for (int i = 0; i < DirCount() && ok; ++i) {
          if (i != SkipIndex && SameText(GetLastDirName(Dir(i).SPath), last)) ok = false;
        }
      }
    }
    if (!ok) Prompts().ShowError(UniqueLastNamesMessage());
    return ok;
  }
  if (mode == 0 || mode == 6) return true;

  if (SourcesOnOneDrive(NewPath, NewVolume, SkipIndex)) return true;
  Prompts().ShowError(SeveralDrivesMessage(_("Separate files"), _("Zip archive(s)")));
  return false;
}

bool TBackupForm::SourcesOnOneDrive(const std::string& NewPath, const std::string& NewVolume,
                                    int SkipIndex) const {
  // The reference is the candidate, or entry 0 when there is none. Every other entry must match
  // its drive or its non-empty volume name. Example: "C:/a" and "D:/b", both on volume "USB1",
  // pass.
  if (DirCount() == 0) return true;
  std::string ref_drive;
  std::string ref_volume;
  int first = 0;
  if (NewPath.empty()) {
    ref_drive = GetPathDrive(Dir(0).SPath);
    ref_volume = Dir(0).VName;
    // Entry 0 is the reference itself and is not compared.
    first = 1;
  } else {
    ref_drive = GetPathDrive(NewPath);
    ref_volume = NewVolume;
  }
  for (int i = first; i < DirCount(); ++i) {
    if (i == SkipIndex) continue;
    const TExtensionList& e = Dir(i);
    if (GetPathDrive(e.SPath) == ref_drive) continue;
    if (!ref_volume.empty() && SameText(ref_volume, e.VName)) continue;
    return false;
  }
  return true;
}

bool TBackupForm::HasDuplicateLastDirNames() const {
  // Duplicates count only for method 3, or method 5 with two or more sources. Each pair i<j is
  // compared case-insensitively, so "C:/x/Docs" and "D:/docs" clash.
  if (!(Task.DestMode == 3 || (Task.DestMode == 5 && DirCount() >= 2))) return false;
  for (int i = 0; i < DirCount(); ++i) {
    const std::string a = GetLastDirName(Dir(i).SPath);
    if (a.empty()) continue;
    for (int j = i + 1; j < DirCount(); ++j) {
      if (SameText(a, GetLastDirName(Dir(j).SPath))) return true;
    }
  }
  return false;
}

bool TBackupForm::DestIsSourceDriveRoot() const {
  if (Task.BuFtp || Task.DestMode == 0 || Task.DestMode == 6) return false;
  // The destination is resolved before its delimiter is removed. It must be a file-system root on
  // the same drive as at least one source.
  const std::string dest =
      RemovePathDelimiter(ResolveVolumePathText(Task.Destination, false));
  if (!IsFileSystemRoot(dest)) return false;
  const std::string drive = GetPathDrive(dest);
  for (int i = 0; i < DirCount(); ++i) {
    if (GetPathDrive(Dir(i).SPath) == drive) return true;
  }
  return false;
}

bool TBackupForm::ConfirmRiskyOptions(const std::string& Question) {
  // Question is appended after each warning, and declining the first warning stops. The
  // clear-destination warning appears only for methods 0 to 3.
  if (Task.DeleteSource &&
      !Prompts().Confirm(_("You selected the option \"Delete source files after backup\"!\r\n"
                           "After a successful backup, the files will be deleted at source!\r\n") +
                         Question)) {
    return false;
  }
  if (Task.ClearDest && !IsZipMode(Task.DestMode)) {
    return Prompts().Confirm(
        _("You selected one of the backup modes \"Full\", \"Differential\" or \"Incremental\"!\r\n"
          "This will delete the destination directory before backup!\r\n") +
        Question);
  }
  return true;
}

bool TBackupForm::SourcesShareVolume() {
  // Same drive-or-volume rule as SourcesOnOneDrive with entry 0 as reference. SourceType is set
  // from entry 0, so an empty list leaves it unchanged.
  if (DirCount() == 0) return true;
  SourceType = GetDestFileSystem(Dir(0).SPath);
  const std::string drive = GetPathDrive(Dir(0).SPath);
  for (int i = 1; i < DirCount(); ++i) {
    const TExtensionList& e = Dir(i);
    if (GetPathDrive(e.SPath) == drive) continue;
    if (!Dir(0).VName.empty() && SameText(Dir(0).VName, e.VName)) continue;
    return false;
  }
  return true;
}

int TBackupForm::FindOverlappingDir(const std::string& Path, bool Both, int SkipIndex) const {
  // Returns the index of the first conflicting entry, or -1. The first pass looks only at
  // sdmNormal entries and tests one direction. With Both set, a second pass tests the other
  // direction over all entries. SkipIndex is excluded from both passes.
  for (int i = 0; i < DirCount(); ++i) {
    if (i == SkipIndex) continue;
    const TExtensionList& e = Dir(i);
    if (e.SubDirMode == sdmNormal && IsPathInDir(e.SPath, Path)) return i;
  }
  if (Both) {
    for (int i = 0; i < DirCount(); ++i) {
      if (i != SkipIndex && IsPathInDir(Path, Dir(i).SPath)) return i;
    }
  }
  return -1;
}

}  // namespace sv
