/*
 * Keeps the task's list of ticked source folders with their sections, finds source folders whose
 * medium may now be mounted elsewhere, buffers log lines, and picks the encryption mode.
 * OptionStates gathers the destination file system, the source volume sharing, snapshot
 * availability for the first folder and admin rights, and ApplyOptionRules writes the resulting
 * states back into Task.
 */
#include "backup/tasks/backup_form.h"

#include <unistd.h>

#include "foundation/destinations.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "foundation/unicode.h"
#include "foundation/volumes.h"
#include "platform/snapshots.h"

namespace sv {

TBackupForm::TBackupForm() {
  NewPeriod = DefaultPeriod();
  CmdTmPeriod.Mode = tmOff;
  // Admin rights mean running with effective user id 0 (root).
  Environment.IsAdmin = ::geteuid() == 0;
}

TBackupForm::~TBackupForm() = default;

void TBackupForm::AddDir(std::unique_ptr<TExtensionList> entry, int section) {
  SelectedDirBox.push_back(TSourceDir{std::move(entry), section});
}

std::string TBackupForm::GetFirstSourceVolume() const {
  if (DirCount() == 0) return {};
  const TExtensionList& first = Dir(0);
  std::string label;
  if (!first.SPath.empty() && ReadVolumeLabel(first.SPath, label)) return label;
  return first.VName;
}

// Returns 0 with Drive and RelPath split from Resolved. Returns 15 when the labelled volume is
// absent and no prompt may be shown (or the task skips missing folders), and 1246 when the user
// declines to retry; the loop repeats until the label is found or one of these exits is taken.
int TBackupForm::ResolveSourceDir(const std::string& SourcePath, const std::string& Volume,
                                  std::string& RelPath, std::string& Drive,
                                  std::string& Resolved, bool Prompt) {
  Resolved = ResolveVolumePathText(SourcePath, false);
  if (!Volume.empty() && !Task.NoVolCheck) {
    // A removable medium may be mounted elsewhere than when the task was
    // saved: find it by its label and look for the folder below it.
    while (true) {
      const std::string root = FindDriveByLabel(Volume);
      if (!root.empty()) {
        // A path already below the found mount root is kept as it is; only a path outside it is
        // moved below the root.
        if (!IsPathInDir(root, Resolved)) {
          std::string rest = RemoveDrive(Resolved);
          // The part after the component that names the medium, when the
          // stored path holds one (a mount point named after the label).
          std::string probe = "/" + rest;
          const std::string key = "/" + Volume + "/";
          size_t p = probe.find(key);
          if (p == std::string::npos) {
            // The exact search failed, so scan with SameText: probe "/mnt/usb/docs" with key
            // "/USB/" matches at 4, giving rest "docs".
            for (size_t i = 0; i + key.size() <= probe.size(); ++i) {
              if (SameText(probe.substr(i, key.size()), key)) {
                p = i;
                break;
              }
            }
          }
          if (p != std::string::npos) rest = probe.substr(p + key.size());
          Resolved = CombinePath(RemovePathDelimiter(root), rest);
        }
        break;
      }
      if (!Prompt || Task.SkipDir) return 15;
      if (!Prompts().RetryMedium(
              Format(_("Volume %s not found!\r\nPlease insert medium!"), {Volume}))) {
        return 1246;
      }
    }
  }
  Drive = GetPathDrive(Resolved);
  RelPath = RemoveDrive(Resolved);
  return 0;
}

void TBackupForm::WriteToLog(const std::string& Line) { LogLines.push_back(Line); }

int TBackupForm::GetEncryptionMode(const std::string& ActPwd) const {
  switch (Task.KeyLength) {
    case kl128: return 1;
    case kl256: return 3;
    // Without a fixed key length, the password's Utf8Length decides: 10 characters give mode 1, 16
    // or more give mode 3.
    default: return Utf8Length(ActPwd) < 16 ? 1 : 3;
  }
}

TOptionStates TBackupForm::OptionStates() {
  // FTP tasks never probe a local file system; the rules see fsRemote instead.
  if (!Task.BuFtp) TargetType = GetDestFileSystem(ResolveVolumePathText(Task.Destination, false));
  const bool share = SourcesShareVolume();  // also sets SourceType
  // The run snapshots the volume of the first folder of the list.
  bool vss_available = false;
  if (DirCount() > 0) {
    SnapshotVolume volume;
    std::string why;
    vss_available = SnapshotService::Current().Probe(Dir(0).SPath, &volume, &why) == 0;
  }
  return ComputeOptionStates(MakeOptionRuleInput(Task, Task.BuFtp ? fsRemote : TargetType,
                                                 SourceType, DirCount(), share, vss_available,
                                                 Environment.IsAdmin));
}

void TBackupForm::ApplyOptionRules() { ApplyOptionStates(OptionStates(), Task); }

}  // namespace sv
