// The external programs of the confirmation list: the viewer that opens a
// stored file and the program that compares it with the current version,
// with that program's options. The dialog that edits them (caption "Select
// external programs") is a form; what it decides and how the programs are
// started lives here. A program is always started with an argument vector,
// never through a shell, so names with blanks, quotes or ";" stay names.
#pragma once

#include <string>
#include <vector>

#include "foundation/mem_ini_file.h"

namespace sv {

struct TExternalPrograms {
  std::string ViewProg;  // empty: the desktop's program for the file type
  std::string CompProg;
  std::string CompOpt;
  bool operator==(const TExternalPrograms&) const = default;
};

// Section "Utilities" of the program settings: Viewer, CompareProg,
// CompareOptions.
TExternalPrograms ReadExternalPrograms(const TMemIniFile& ini);
void WriteExternalPrograms(TMemIniFile& ini, const TExternalPrograms& programs);

// The options field after a comparison program was chosen: the WinMerge
// options when its path names WinMerge (any case), else empty.
std::string CompareOptionsForProgram(const std::string& program_path);

// The argument vectors the programs are started with.
std::vector<std::string> ViewerArgs(const std::string& viewer, const std::string& file);
std::vector<std::string> CompareArgs(const std::string& program, const std::string& options,
                                     const std::string& stored_file, const std::string& current_file);

// Starts the viewer (or the desktop's program when none is set) for
// `file`, without waiting. 0 or a Windows error code (2 program not found).
int StartExternalViewer(const std::string& viewer, const std::string& file);
// Starts the comparison program for the two files, without waiting; 0 or a
// Windows error code. An empty program gives 2.
int StartFileComparison(const TExternalPrograms& programs, const std::string& stored_file,
                        const std::string& current_file);

}  // namespace sv
