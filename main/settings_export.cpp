/*
 * Writes the settings file and the task files into one zip archive, reads them back out, and turns
 * each outcome into report messages. The export writes to a ".tmp" file beside the archive, syncs
 * it to disk and only then renames it. The import reads the archive's directory and takes entry 0
 * as the settings file. It then filters each later entry whose stored name begins with "Tasks" and
 * extracts the ones it accepts into the task folder under their bare name. Both operations return
 * a result struct with counts, per-entry texts and the error that stopped the work, and the two
 * report functions read nothing but that struct.
 */
#include "main/settings_export.h"

#include <unistd.h>

#include <memory>

#include "engine/zip_member_path.h"
#include "engine/zip_reader.h"
#include "engine/zip_records.h"
#include "engine/zip_writer.h"
#include "foundation/error_texts.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"
#include "platform/file_system.h"

namespace sv {
namespace {

constexpr int kImportReadBuffer = 0x80000;
// These match kTaskFileMasks one for one; the import checks extracted names against them because
// it never uses the masks.
constexpr const char* kTaskExtensions[] = {".buj", ".rsj", ".vfj", ".cuj", ".dbj"};

std::string ZipErrorText(const EZipError& e) {
  return e.SysErrorMsg.empty() ? std::string(e.what()) : e.SysErrorMsg;
}

// A name must be longer than four characters, so ".buj" alone is refused while "a.buj" passes.
bool HasTaskExtension(const std::string& name) {
  for (const char* ext : kTaskExtensions)
    if (name.size() > 4 && EndsText(ext, name)) return true;
  return false;
}

// The file, once written, is on the disk before it takes the archive's
// name: the export goes to sticks that are pulled right afterwards.
int SyncFile(const std::string& path) {
  // The file is opened read-only only to flush it; the nonzero code of the open or the sync is
  // returned as it is.
  std::unique_ptr<FileHandle> f;
  OpenOptions o;
  o.access = OpenAccess::kRead;
  if (int rc = FileSystem::Current().Open(path, o, &f)) return rc;
  return f->SyncAndDropCache();
}

// Settings and tasks hold stored passwords and commands: whatever modes
// the archive claims, what the import writes is the user's alone.
void MakePrivate(const std::string& path) { FileSystem::Current().Chmod(path, 0600); }

}  // namespace

TExportResult ExportSettings(const std::string& archive, const std::string& settings_file,
                             const std::string& task_dir) {
  TExportResult result;
  result.ArchiveName = archive;
  // The archive name only ever appears through the rename further down, so a reader never sees a
  // half-written archive under it.
  const std::string temp = archive + ".tmp";
  FileSystem& fs = FileSystem::Current();
  bool complete = false;
  try {
    TZipWrite zip(temp, 0, 0, std::string(), std::string());
    // The settings file goes in first because the import looks for it only at entry 0.
    zip.AddFile(settings_file, ExtractFileName(settings_file), true);
    // AddFiles fills TaskCount and adds one text to Errors for each task file it could not add;
    // such a file does not end the export.
    zip.AddFiles(RemovePathDelimiters(task_dir), kTaskFileMasks, &result.Errors, result.TaskCount, "Tasks");
    // complete is set only after the directory is written, so any exception thrown before this
    // point leaves it false.
    zip.WriteDirectory();
    complete = true;
  } catch (const EZipError& e) {
    result.ErrorText = ZipErrorText(e);
  } catch (const std::exception& e) {
    result.ErrorText = e.what();
  }
  if (complete) {
    int rc = SyncFile(temp);
    if (rc == 0) rc = fs.Rename(temp, archive);
    if (rc != 0) {
      complete = false;
      result.ErrorText = SystemErrorMessage(static_cast<uint32_t>(rc));
    }
  }
  // On any failure TaskCount is reset, so the report does not claim tasks for an archive that was
  // removed.
  if (!complete) {
    fs.RemoveFile(temp);
    result.TaskCount = 0;
  }
  return result;
}

std::vector<TReportMessage> ExportReport(const TExportResult& result, const std::string& task_dir) {
  std::vector<TReportMessage> out;
  const std::string status = Format(_("%u tasks successfully exported to \"%s\""),
                                    {result.TaskCount, result.ArchiveName});
  // The cases exclude one another. For example, with Errors empty, TaskCount 0 and ErrorText set,
  // only the writing error below is reported, not "No tasks found".
  if (!result.Errors.empty()) {
    TReportMessage m;
    m.Kind = TReportMessage::kStringList;
    m.Text = status;
    m.Items = result.Errors;
    out.push_back(m);
  } else if (result.TaskCount > 0) {
    out.push_back({TReportMessage::kInfo, status, {}});
  } else if (result.ErrorText.empty()) {
    out.push_back({TReportMessage::kError, Format(_("No tasks found in \"%s\"!"), {task_dir}), {}});
  }
  if (!result.ErrorText.empty())
    out.push_back({TReportMessage::kError,
                   _("Error writing to zip archive") + Format(": %s", {result.ErrorText}),
                   {}});
  return out;
}

TImportResult ImportSettings(const std::string& archive, bool with_settings,
                             const std::string& settings_file, const std::string& task_dir,
                             const std::function<std::string()>& reload) {
  TImportResult result;
  result.TaskDir = task_dir;
  try {
    // ReadDirectory must run before Directory() is used; the buffer size is passed to the reader
    // unchanged.
    TZipRead zip(archive, kImportReadBuffer, 0, std::string());
    zip.ReadDirectory();
    const auto& entries = zip.Directory();
    if (with_settings) {
      // The file-type bits (mask 0170000) equal to 0120000 mark a symbolic link. If any test
      // fails, nothing is written at all, not even the tasks.
      const bool usable = !entries.empty() && !entries[0].Header->IsDir &&
                          (entries[0].Header->UnixMode & 0170000) != 0120000 &&
                          EndsText(".ini", entries[0].Name);
      if (!usable) {
        result.SettingsNotFound = true;
        return result;
      }
      zip.ExtractToFile(0, settings_file, false);
      MakePrivate(settings_file);
      result.SettingsImported = true;
      // reload may name a different task folder; an empty answer keeps task_dir. The folder is
      // created only on this path.
      if (reload) {
        const std::string dir = reload();
        if (!dir.empty()) result.TaskDir = dir;
      }
      ForceDirectories(RemovePathDelimiters(result.TaskDir));
    }
    // The loop starts at 1 because entry 0 is the settings slot and is never taken as a task, even
    // when with_settings is false.
    for (size_t i = 1; i < entries.size(); ++i) {
      const TPkHeader& h = *entries[i].Header;
      // The stored name, as the archive holds it: a task entry begins with
      // "Tasks" itself (no root, no drive in front).
      if (!StartsText("Tasks", h.FName)) continue;
      const std::string& shown = entries[i].Name;
      std::string reason;
      if (zip.IsRejected(static_cast<int>(i), &reason)) {
        result.Skipped.push_back(shown + ": " + reason);
        continue;
      }
      // Folder entries are passed over silently and do not appear in Skipped.
      if (h.IsDir) continue;
      if ((h.UnixMode & 0170000) == 0120000) {
        result.Skipped.push_back(shown + ": " + _("symbolic link"));
        continue;
      }
      const std::string name = ExtractFileName(shown);
      // Only the last component is used, so "Tasks/a/b.buj" lands as "b.buj" directly in the task
      // folder.
      if (name.empty() || name == "." || name == ".." || !HasTaskExtension(name)) {
        result.Skipped.push_back(shown + ": " + _("no task file"));
        continue;
      }
      // The bare file name below the task folder, checked as any extracted
      // path is: a link planted in place of the folder cannot lead out.
      std::string path, message;
      if (ZipMemberTarget(RemovePathDelimiters(result.TaskDir), name, false, path, message) != 0) {
        result.Skipped.push_back(shown + ": " + message);
        continue;
      }
      try {
        zip.ExtractToFile(static_cast<int>(i), path, false);
        MakePrivate(path);
      } catch (const EZipError& e) {
        // The tasks imported so far stay counted.
        result.ErrorText = ZipErrorText(e);
        // Only a zip error for this entry ends the loop here; any other exception reaches the
        // outer catch, and the count kept so far is still returned.
        break;
      }
      ++result.TaskCount;
    }
  } catch (const EZipError& e) {
    result.ErrorText = ZipErrorText(e);
  } catch (const std::exception& e) {
    result.ErrorText = e.what();
  }
  return result;
}

std::vector<TReportMessage> ImportReport(const TImportResult& result, const std::string& archive) {
  std::vector<TReportMessage> out;
  if (result.SettingsNotFound)
    out.push_back({TReportMessage::kError, _("Program preferences not found - Import canceled!"), {}});
  if (!result.ErrorText.empty())
    out.push_back({TReportMessage::kError,
                   Format(_("Error reading from zip archive: %s"), {result.ErrorText}),
                   {}});
  // "No tasks imported" is added whenever TaskCount is 0, so a cancelled settings import reports
  // two errors.
  if (result.TaskCount > 0)
    out.push_back({TReportMessage::kInfo,
                   Format(_("%u tasks successfully imported from \"%s\" to \"%s\""),
                          {result.TaskCount, archive, result.TaskDir}),
                   {}});
  else
    out.push_back(
        {TReportMessage::kError, Format(_("No tasks imported from \"%s\"!"), {archive}), {}});
  return out;
}

}  // namespace sv
