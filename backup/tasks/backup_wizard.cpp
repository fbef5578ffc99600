/*
 * Decides the new-task wizard's steps by the editor's own rules. Each check builds a throwaway
 * TBackupForm from the wizard's choices through ApplyWizardTask and asks it about duplicate last
 * names, one drive, destination rules and overlap. The wizard calls CheckWizardDestination,
 * CheckWizardFolders and CheckWizardMethod one step at a time. At the end ApplyWizardTask fills
 * the editor's real new task from the same record. Folder lists travel between the steps as comma
 * text in TBackupTask::DirList.
 */
#include "backup/tasks/backup_wizard.h"

#include <memory>

#include "backup/tasks/backup_form.h"
#include "backup/tasks/comma_text.h"
#include "backup/tasks/task_checks.h"
#include "foundation/auto_task.h"
#include "foundation/destinations.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "foundation/volumes.h"

namespace sv {

namespace {

// The destination as a folder to compare with the sources: a volume form
// resolved (without asking for the medium), placeholders cut off.
std::string DestFolder(const std::string& dest) {
  // No medium is asked for here; the text after the first '%' is unknown until run time, so only
  // the folder part of the text before it is compared.
  std::string d = ResolveVolumePathText(dest, false);
  const size_t pct = d.find('%');
  if (pct != std::string::npos) d = ExtractFilePath(d.substr(0, pct));
  return RemovePathDelimiter(d);
}

// The editor's task that the wizard's choices make (not stored): the
// wizard decides by the rules the editor and the run apply to it.
std::unique_ptr<TBackupForm> EditorTask(const std::vector<std::string>& Dirs,
                                        const std::string& Dest, bool Ftp, int32_t Mode,
                                        const std::string& ZipName) {
  TBackupTask t;
  t.TargetDir = Dest;
  t.FtpTarget = Ftp;
  SetWizardDirs(t, Dirs);
  t.TargetMode = Mode;
  t.ZipName = ZipName;
  auto form = std::make_unique<TBackupForm>();
  ApplyWizardTask(*form, t);
  return form;
}

// The destination lies in the root of a drive that holds a source folder
// (or is that root), so the run would write beside the drive's own folders.
bool DestInSourceDriveRoot(const TBackupForm& form, const std::string& Dest) {
  std::string dest = DestFolder(Dest);
  // An empty result counts as the file-system root.
  if (dest.empty()) dest = "/";
  const std::string drive = GetPathDrive(dest);
  // Only a root, or a folder whose parent is the drive itself, goes on to be compared with the
  // drives of the source folders.
  if (!IsFileSystemRoot(dest) && GetParentDir(dest) != drive) return false;
  for (int i = 0; i < form.DirCount(); ++i)
    if (GetPathDrive(form.Dir(i).SPath) == drive) return true;
  return false;
}

}  // namespace

TFileProcessing DefaultFileProcessing(int32_t CompMode) {
  // Values 1, 3 and any other value not 0 or 2 fall through to zip.
  if (CompMode == 0) return fpCopy;
  if (CompMode == 2) return fpGz;
  return fpZip;
}

TWizardDestCheck CheckWizardDestination(const std::string& Dest, bool Ftp,
                                        const TFtpParams& FtpPar) {
  if (Ftp) {
    // Without a user name the editor and the run ask for the server again.
    if (Trim(FtpPar.Host).empty() || !FtpDestComplete(FtpPar)) return wdEmpty;
    // Leading slashes are stripped, so "/backup" is a folder (wdOk) and "///" is the root
    // (wdRoot).
    std::string dir = FtpPar.Directory;
    while (!dir.empty() && dir.front() == '/') dir.erase(0, 1);
    return Trim(dir).empty() ? wdRoot : wdOk;
  }
  if (Trim(Dest).empty()) return wdEmpty;
  const std::string d = RemovePathDelimiter(ResolveVolumePathText(Dest, false));
  // A destination that is only delimiters comes back empty and is treated as "/".
  return IsFileSystemRoot(d.empty() ? "/" : d) ? wdRoot : wdOk;
}

std::string CheckWizardFolders(const std::vector<std::string>& Dirs, const std::string& Dest,
                               bool Ftp) {
  if (Dirs.empty()) return _("You must select at least one directory for backup!");
  // An FTP destination cannot overlap local source folders, so the overlap rule is skipped.
  if (Ftp) return std::string();
  // The method is chosen on the next step: every method's overlap counts.
  if (EditorTask(Dirs, Dest, Ftp, 0, "")->DestOverlapsSources(-1)) return OverlapMessage();
  return std::string();
}

TWizardMethodCheck CheckWizardMethod(const std::vector<std::string>& Dirs,
                                     const std::string& Dest, bool Ftp, int32_t Mode,
                                     const std::string& ZipName) {
  TWizardMethodCheck r;
  // Methods 4 to 7 write zip archives.
  const bool zip = Mode > 3;
  const std::unique_ptr<TBackupForm> form = EditorTask(Dirs, Dest, Ftp, Mode, ZipName);
  if (form->HasDuplicateLastDirNames()) {
    r.Error = UniqueLastNamesMessage();
  } else if (Mode != 0 && Mode != 6 && !form->SourcesOnOneDrive("", "", -1)) {
    r.Error = SeveralDrivesMessage(_("As separate files"), _("Into zip archive(s)"));
  }
  if (!r.Error.empty()) {
    // The fallback is 0 or 6, the two methods the one-drive rule exempts.
    r.Fallback = zip ? 6 : 0;
    return r;
  }
  // FTP and methods 0, 6 and 7 skip the source-drive-root rule.
  if (!Ftp && Mode != 0 && Mode != 6 && Mode != 7 && DestInSourceDriveRoot(*form, Dest)) {
    r.Error = SourceDriveRootMessage();
    return r;
  }
  // Mode 5 names each archive after its root folder, so it needs no typed name.
  if (zip && Mode != 5 && Trim(ZipName).empty()) {
    r.Error = _("No name specified for zip archive!");
    return r;
  }
  // What the editor refuses before it saves or runs the task.
  r.Error = form->DestinationRuleError();
  if (r.Error.empty() && !Ftp) {
    // DestOverlapsSources reads Task.Destination, so the normalized form must be in place before
    // the test.
    form->Task.Destination = NormalizeDestPath(form->Task.Destination);
    if (form->DestOverlapsSources(Mode)) r.Error = OverlapMessage();
  }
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
  // The compression bits count only for separate files (modes 0 to 3); a zip method ignores
  // Processing.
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
  // NewEmptyTask resets every option and empties the source list, so repeated calls never add
  // folders twice.
  Form.NewEmptyTask();
  const TSvSettings& ps = TSuiteGlobals::Current().ProgramSettings;
  TBackupTaskData& t = Form.Task;
  t.BuFtp = Task.FtpTarget;
  if (Task.FtpTarget) {
    t.FtpPar = Task.FtpSettings;
    // The buffer size comes from the program's FTP or local copy setting, matching the destination
    // kind.
    t.TaskBufferSize = ps.CopySettings.FTPBufferSize;
  } else {
    t.Destination = Task.TargetDir;
    t.TaskBufferSize = ps.CopySettings.BufferSize;
  }
  t.DestMode = Task.TargetMode;
  // Mode 5 shows the root-directory text and keeps the default UserZipName; an empty ZipName keeps
  // both defaults.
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
  // Only a non-empty password turns on the fixed password; otherwise the defaults stay.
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
    // For path kind 3 the volume label is read; a failed read leaves no label.
    if (kind == 3 && !ReadVolumeLabel(spath, entry->VName)) entry->VName.clear();
    // Path kind 0 marks the folder as not available.
    entry->IsAvailable = kind != 0;
    Form.AddDir(std::move(entry));
  }
  // The rules run last because they depend on the destination and the first source folder just
  // set.
  Form.ApplyOptionRules();
}

}  // namespace sv
