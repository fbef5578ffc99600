#include "backup/tasks/backup_wizard.h"

#include "backup/tasks/backup_form.h"
#include "backup/tasks/comma_text.h"
#include "backup/tasks/task_checks.h"
#include "foundation/auto_task.h"
#include "foundation/destinations.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/volumes.h"

namespace sv {

namespace {

// The destination as a folder to compare with the sources: a volume form
// resolved (without asking for the medium), placeholders cut off.
std::string DestFolder(const std::string& dest) {
  std::string d = ResolveVolumePathText(dest, false);
  const size_t pct = d.find('%');
  if (pct != std::string::npos) d = ExtractFilePath(d.substr(0, pct));
  return RemovePathDelimiter(d);
}

std::string Source(const std::string& dir) {
  return RemovePathDelimiter(ExpandPathPlaceholders(dir));
}

}  // namespace

TFileProcessing DefaultFileProcessing(int32_t CompMode) {
  if (CompMode == 0) return fpCopy;
  if (CompMode == 2) return fpGz;
  return fpZip;
}

TWizardDestCheck CheckWizardDestination(const std::string& Dest, bool Ftp,
                                        const TFtpParams& FtpPar) {
  if (Ftp) {
    if (Trim(FtpPar.Host).empty()) return wdEmpty;
    std::string dir = FtpPar.Directory;
    while (!dir.empty() && dir.front() == '/') dir.erase(0, 1);
    return Trim(dir).empty() ? wdRoot : wdOk;
  }
  if (Trim(Dest).empty()) return wdEmpty;
  const std::string d = RemovePathDelimiter(ResolveVolumePathText(Dest, false));
  return IsFileSystemRoot(d.empty() ? "/" : d) ? wdRoot : wdOk;
}

std::string CheckWizardFolders(const std::vector<std::string>& Dirs, const std::string& Dest,
                               bool Ftp) {
  if (Dirs.empty()) return _("You must select at least one directory for backup!");
  if (Ftp) return std::string();
  const std::string dest = DestFolder(Dest);
  for (const std::string& dir : Dirs) {
    const std::string src = Source(dir);
    // Either way round the run would copy its own copies.
    if (IsPathInDir(src, dest) || IsPathInDir(dest, src))
      return _("Overlapping of source and destination directories is not allowed!");
  }
  return std::string();
}

TWizardMethodCheck CheckWizardMethod(const std::vector<std::string>& Dirs,
                                     const std::string& Dest, bool Ftp, int32_t Mode,
                                     const std::string& ZipName) {
  TWizardMethodCheck r;
  const bool zip = Mode > 3;
  if (Dirs.size() > 1) {
    if (Mode == 3 || Mode == 5) {
      for (size_t i = 0; i < Dirs.size() && r.Error.empty(); ++i) {
        const std::string a = GetLastDirName(Source(Dirs[i]));
        for (size_t j = i + 1; j < Dirs.size(); ++j) {
          if (!a.empty() && SameText(a, GetLastDirName(Source(Dirs[j])))) {
            r.Error = Format(_("The selected method \"%s\" requires\r\n"
                               "unique names of the last subdirectory of each selected path!"),
                             {_("Separated by root directory")});
            break;
          }
        }
      }
    } else if (Mode != 0 && Mode != 6) {
      const std::string drive = GetPathDrive(Source(Dirs.front()));
      for (size_t i = 1; i < Dirs.size(); ++i) {
        if (GetPathDrive(Source(Dirs[i])) != drive) {
          r.Error = Format(_("If a task contains more than one source drive, you must use\r\n"
                             "either the method \"%s\" and \"%s\"\r\nor \"%s\" and \"%s\"!"),
                           {_("As separate files"), _("Separate directories for drives"),
                            _("Into zip archive(s)"), _("Separated by drive and subdirectory")});
          break;
        }
      }
    }
    if (!r.Error.empty()) {
      r.Fallback = zip ? 6 : 0;
      return r;
    }
  }
  if (!Ftp && Mode != 0 && Mode != 6 && Mode != 7) {
    std::string dest = DestFolder(Dest);
    if (dest.empty()) dest = "/";
    const std::string drive = GetPathDrive(dest);
    // The destination is the drive's root or a folder directly in it.
    const bool in_root = IsFileSystemRoot(dest) || GetParentDir(dest) == drive;
    if (in_root) {
      for (const std::string& dir : Dirs) {
        if (GetPathDrive(Source(dir)) == drive) {
          r.Error = Format(_("Your destination is the root directory of the source drive!\r\n"
                             "Select another destination path or the backup method \"%s\"!"),
                           {_("Separate directories for drives")});
          return r;
        }
      }
    }
  }
  if (zip && Mode != 5 && Trim(ZipName).empty()) r.Error = _("No name specified for zip archive!");
  return r;
}

std::vector<std::string> WizardDirs(const TBackupTask& Task) {
  return CommaTextToList(Task.DirList);
}

void SetWizardDirs(TBackupTask& Task, const std::vector<std::string>& Dirs) {
  Task.DirList = ListToCommaText(Dirs);
}

uint32_t WizardOptions(int32_t Mode, TFileProcessing Processing, bool Verify, bool Encrypt) {
  uint32_t o = 0;
  if (Mode < 4) {
    if (Processing == fpZip) o |= BackupOptionBit(boZipComp);
    if (Processing == fpGz) o |= BackupOptionBit(boGzComp);
  }
  if (Verify) o |= BackupOptionBit(boVerify);
  if (Encrypt) o |= BackupOptionBit(boEncrypt);
  return o;
}

int32_t FirstFreeAutoSlot(const std::vector<TAutoTask>& Slots) {
  for (size_t i = 0; i < Slots.size(); ++i)
    if (Slots[i].TaskPath.empty()) return static_cast<int32_t>(i);
  return -1;
}

void ApplyWizardTask(TBackupForm& Form, const TBackupTask& Task) {
  Form.NewEmptyTask();
  const TSvSettings& ps = TSuiteGlobals::Current().ProgramSettings;
  TBackupTaskData& t = Form.Task;
  t.BuFtp = Task.FtpTarget;
  if (Task.FtpTarget) {
    t.FtpPar = Task.FtpSettings;
    t.TaskBufferSize = ps.CopySettings.FTPBufferSize;
  } else {
    t.Destination = Task.TargetDir;
    t.TaskBufferSize = ps.CopySettings.BufferSize;
  }
  t.DestMode = Task.TargetMode;
  if (Task.TargetMode == 5) {
    t.ZipName = kRootDirZipText;
  } else if (!Task.ZipName.empty()) {
    t.ZipName = Task.ZipName;
    t.UserZipName = Task.ZipName;
  }
  const auto has = [&Task](TBackupOption o) { return (Task.Options & BackupOptionBit(o)) != 0; };
  t.Compress = has(boGzComp) || has(boZipComp);
  t.CompressAsZip = has(boZipComp);
  t.Verify = has(boVerify);
  t.Encrypt = has(boEncrypt);
  t.KeyLength = klAutomatic;
  if (!Task.EncPwd.empty()) {
    t.FixPassword = true;
    t.CryptPwd = Task.EncPwd;
  }
  for (const std::string& dir : WizardDirs(Task)) {
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string spath = ExpandPathPlaceholders(path);
    const int kind = GetPathKind(spath);
    auto entry = std::make_unique<TExtensionList>(Form.NewPeriod, sdmNormal);
    entry->VPath = path;
    entry->SPath = spath;
    if (kind == 3 && !ReadVolumeLabel(spath, entry->VName)) entry->VName.clear();
    entry->IsAvailable = kind != 0;
    Form.AddDir(std::move(entry));
  }
  Form.ApplyOptionRules();
}

}  // namespace sv
