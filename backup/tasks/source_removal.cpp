#include "backup/tasks/source_removal.h"

#include <filesystem>
#include <system_error>

#include "foundation/destinations.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"

namespace sv {

namespace fs = std::filesystem;

std::string ResolvedTaskDestination(TBackupForm& Form) {
  const TBackupTaskData& t = Form.Task;
  std::string base =
      ExpandDestPlaceholders(t.Destination, Form.GetFirstSourceVolume(), t.BackupCount);
  if (!Form.BuDir.empty())
    base = IsAbsolutePath(Form.BuDir) ? Form.BuDir : AddPathDelimiter(base) + Form.BuDir;
  if (!ExtractVolumeLabel(base).empty()) base = ResolveVolumePathText(base, false);
  return base;
}

TRemovalPlan PlanSourceRemoval(TBackupForm& Form, int Index) {
  TRemovalPlan plan;
  if (Index < 0 || Index >= Form.DirCount()) return plan;
  const TBackupTaskData& t = Form.Task;
  // Zip methods and the clearing modes keep no copy per folder that could
  // be taken out alone; an FTP copy is left to the server.
  if (t.DestMode > 3 || t.ClearDest || t.BuFtp) return plan;
  const std::string base = ResolvedTaskDestination(Form);
  if (base.empty()) return plan;
  const TExtensionList& e = Form.Dir(Index);
  if (IsPathInDir(e.SPath, base)) return plan;
  plan.Base = AddPathDelimiter(base);
  plan.CopyDir = BuildDestDir(t.DestMode, t.DriveId, plan.Base, e.SPath);
  plan.OfferCopy = !plan.CopyDir.empty();
  return plan;
}

bool DeleteBackupCopy(const TRemovalPlan& Plan, int& Deleted) {
  Deleted = 0;
  if (!Plan.OfferCopy || !IsPathInDir(Plan.Base, Plan.CopyDir) ||
      IsSameDir(Plan.Base, Plan.CopyDir))
    return false;
  std::error_code ec;
  const fs::path dir(Plan.CopyDir);
  if (!fs::is_directory(fs::symlink_status(dir, ec))) return false;
  // Links are removed as links; nothing is followed out of the copy.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (!it->is_directory(e2) || it->is_symlink(e2)) ++Deleted;
  }
  const auto removed = fs::remove_all(dir, ec);
  return !ec && removed > 0 && !fs::exists(fs::symlink_status(dir, ec));
}

}  // namespace sv
