// The shadow copy of a backup run: made before the destination is prepared,
// read through while the source folders are backed up, deleted at the end.
#include "backup/run/backup_run.h"
#include "foundation/destinations.h"
#include "foundation/format.h"
#include "foundation/process_messages.h"
#include "foundation/settings_location.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"

namespace sv {

void TBackupRun::CreateShadowCopy() {
  // The first entry of the list, whether it is ticked or not.
  const std::string folder = form_.DirCount() > 0 ? form_.Dir(0).SPath : std::string();
  const std::string drive = GetPathDrive(folder);
  const std::string creating = Format(_("Creating a Volume Shadow Copy for drive %s"), {drive});
  Mail1("  ### " + creating);
  ui_.SetDestination(BaseDest);
  ui_.SetPrompt(creating, std::string());
  ui_.SetStepRunning();
  VssThread = std::make_unique<TVssThread>(drive, folder);
  TVolumeShadowCopy& client = VssThread->Client();
  client.LogFileName = GetLogDir() + "SvVss.log";
  client.WriteLog = TSuiteGlobals::Current().ProgramSettings.OtherSettings.VssLog;
  client.WriteLineToLog("Savrin is creating a Volume Shadow Copy: " + TimeStampToText(Now()));
  VssThread->Start();
  while (!VssThread->WaitFor(1)) {
    ProcessMessages();
    const std::string status = VssThread->TakeStatus();
    if (!status.empty()) ui_.SetPrompt(status, creating);
  }
  if (VssThread->Success()) {
    const std::string device = VssThread->ShadowDeviceName();
    // There is no writer document on this platform: VssDocument stays empty.
    // The snapshot holds the tree of its origin (a subvolume or a mount):
    // that folder is what it replaces.
    ReplSourceDrv = client.ShadowOrigin() + "=" + device;
    Log.WriteToLog("  ### " + Format(_("Volume Shadow Copy was created: %s"), {device}));
  } else {
    client.WriteLineToLog("\nSnapshot creation failed");
    Mail1("  *** " + Format(_("Creating of Volume Shadow Copy for drive %s failed!"), {drive}));
    if (!VssThread->ErrorText().empty()) Log.WriteToLog("      -> " + VssThread->ErrorText());
    VssThread.reset();
    ReplSourceDrv.clear();
  }
}

void TBackupRun::DeleteShadowCopy() {
  if (!VssThread) return;
  ReplSourceDrv.clear();
  Log.WriteToLog("  ### " + Format(_("Deleting Volume Shadow Copy for drive %s"), {VssThread->Drive()}));
  try {
    VssThread->DeleteShadowCopy();
  } catch (const EVssError& e) {
    Log.WriteToLog("  *** " + std::string(e.what()));
  }
  VssThread.reset();
}

std::string TBackupRun::ReadPath(const std::string& path) const {
  if (VssThread) return VssThread->Client().ReadPath(path);
  if (ReplSourceDrv.empty()) return path;
  return ReplaceSourceDrive(path, ReplSourceDrv);
}

}  // namespace sv
