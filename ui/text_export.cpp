/*
 * Writes one text file into a new zip archive and proposes that archive's file name.
 */
#include "ui/text_export.h"

#include "engine/zip_writer.h"
#include "foundation/path_utils.h"
#include "platform/file_system.h"

namespace sv {

namespace {
constexpr int kExportBufferSize = 512 * 1024;
}  // namespace

void ExportTextFileToZip(const std::string& text_name, const std::string& zip_name) {
  // The user agreed to replace an existing archive in the save dialog.
  FileSystem::Current().RemoveFile(zip_name);
  // The text's own folder is handed to the writer, so the entry goes in relative to it, as the
  // header states.
  TZipWrite zip(zip_name, kExportBufferSize, 0, "", ExtractFilePath(text_name));
  zip.AddFile(text_name, true);
  zip.WriteDirectory();
}

std::string ExportZipName(const std::string& text_name, const std::string& export_dir) {
  std::string name = ExtractFileName(text_name);
  const size_t dot = name.rfind('.');
  // dot > 0 keeps a leading-dot name whole: "run.log" gives "run.zip", ".log" gives ".log.zip".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  const std::string dir = export_dir.empty() ? ExtractFilePath(text_name) : export_dir;
  return AddPathDelimiter(dir) + name + ".zip";
}

}  // namespace sv
