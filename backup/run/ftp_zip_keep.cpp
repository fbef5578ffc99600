// TZipBackup::KeepFailedUpload: the task's archive that did not reach the
// server is the only complete copy of what this run read. A run that may
// ask lets the user keep it: copied to a folder of their choice, or put
// under its final name in the program's temporary folder.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backup/run/zip_backup.h"
#include "engine/zip_names.h"
#include "foundation/file_copy.h"
#include "foundation/format.h"
#include "foundation/long_path.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/settings_location.h"
#include "foundation/translate.h"
#include "platform/file_system.h"
#include "platform/folder_sync.h"

namespace sv {

namespace {

// The parts of `archive` (numbered ones first), `count` numbered parts.
std::vector<std::string> PartNames(const std::string& archive, int count) {
  std::vector<std::string> parts;
  for (int i = 0; i < count; ++i) parts.push_back(GetZipSegmentName(archive, i));
  parts.push_back(MakeXlPath(archive));
  return parts;
}

bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  return SamePath(a, b) || std::filesystem::equivalent(RemovePathDelimiters(a), RemovePathDelimiters(b), ec);
}

// Renames the set `from` over the set `to` (a set of that name is
// replaced part by part; numbered parts it had beyond the new set's go),
// then makes the names durable. 0 or the first error.
int PlaceArchive(const std::string& from, const std::string& to, int count) {
  const std::vector<std::string> old_parts = PartNames(from, count);
  const std::vector<std::string> new_parts = PartNames(to, count);
  for (size_t i = 0; i < old_parts.size(); ++i)
    if (const int error = FileSystem::Current().Rename(old_parts[i], new_parts[i])) return error;
  for (int i = count; i < 99; ++i) {
    const std::string stale = GetZipSegmentName(to, i);
    if (!XlFileExists(stale, false)) break;
    XlDeleteFile(stale, true);
  }
  return SyncFolder(ExtractFilePath(to));
}

// Copies the set `from` to `to` in another folder: every part under its
// temporary name first, each on the disk before any takes its name, so that
// a name never stands for a part a failure or crash cut off. 0 or the
// first error; nothing of the copy is left then.
int CopyArchive(const std::string& from, const std::string& to, int count) {
  const std::string temp = TZipBackup::TempArchiveName(to);
  const std::vector<std::string> sources = PartNames(from, count);
  const std::vector<std::string> copies = PartNames(temp, count);
  int error = 0;
  for (size_t i = 0; i < sources.size() && error == 0; ++i) {
    error = CopyFileData(sources[i], copies[i], 1 << 20);
    if (error != 0) break;
    std::unique_ptr<FileHandle> handle;
    error = FileSystem::Current().Open(copies[i], OpenOptions(), &handle);
    if (error == 0) error = handle->SyncAndDropCache();
  }
  if (error == 0) error = PlaceArchive(temp, to, count);
  if (error != 0)
    for (const std::string& copy : copies) XlDeleteFileIfExists(copy, true);
  return error;
}

}  // namespace

bool TZipBackup::KeepFailedUpload(const TOpenArchive& A) {
  TRunInterface& ui = run_.Ui();
  if (!ui.Confirm(_("Error copying zip archive to FTP server!\r\nSave temporary zip archive?"))) return false;
  const std::string temp_dir = AddPathDelimiter(GetWorkTempDir());
  std::string folder = temp_dir;
  if (!ui.SelectFolder(_("Copy temporary zip archive file to"), folder) || folder.empty()) return false;
  const std::string name = A.FinalName.substr(A.FinalName.find_last_of('/') + 1);
  const int count = GetZipSegmentCount(A.TempName);
  std::string saved;
  if (!SameFolder(folder, temp_dir)) {
    saved = AddPathDelimiter(folder) + name;
    if (const int error = CopyArchive(A.TempName, saved, count)) {
      run_.Log.WriteErrorToLog("B", Format(_("Error writing to \"%s\""), {saved}), error);
      saved.clear();
    }
  }
  if (saved.empty()) {
    // (Also where a failed copy leaves the archive: it is not given up.)
    saved = temp_dir + name;
    if (const int error = PlaceArchive(A.TempName, saved, count)) {
      run_.Log.WriteErrorToLog("B", Format(_("Error renaming %s: \"%s\" to \"%s\""),
                                           {_("File"), A.TempName, saved}), error);
      return false;
    }
  }
  std::string line = "      => " + Format(_("Temporary zip archive saved as \"%s\""), {saved});
  if (count > 0) line += " (" + std::to_string(count + 1) + " S)";
  run_.Log.WriteToLog(3, line);
  return true;
}

}  // namespace sv
