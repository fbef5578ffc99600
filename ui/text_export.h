// Saving a shown text file (above all a run log) as a zip archive to send
// it on: the file goes into the archive compressed, under its own name.
// Qt-free.
#pragma once

#include <string>

namespace sv {

// Writes `zip_name` (replacing a file of that name) with the one entry
// `text_name` stored relative to its folder. Throws EZipError (engine) when
// the archive cannot be written or the file not read.
void ExportTextFileToZip(const std::string& text_name, const std::string& zip_name);

// The archive name the save dialog proposes: `text_name`'s name with the
// extension "zip", in `export_dir` (the text's folder when empty).
std::string ExportZipName(const std::string& text_name, const std::string& export_dir);

}  // namespace sv
