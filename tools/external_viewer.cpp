// Starting the external viewer and the comparison program.
#include "tools/external_viewer.h"

#include <memory>

#include "foundation/unicode.h"
#include "foundation/win_execute.h"
#include "platform/desktop.h"
#include "platform/process.h"

namespace sv {

namespace {

constexpr const char* kUtilities = "Utilities";

// The first argument is both the program to run and argv[0], and the child's input is the null
// device. Start's result is returned without waiting for the child.
int StartDetached(const std::vector<std::string>& args) {
  ProcessSpec spec;
  spec.Program = args.front();
  spec.Args = args;
  spec.Input = ChildInput::Null;
  std::unique_ptr<ChildProcess> child;
  return ProcessRunner::Current().Start(spec, &child);
}

}  // namespace

TExternalPrograms ReadExternalPrograms(const TMemIniFile& ini) {
  return {ini.ReadString(kUtilities, "Viewer", ""), ini.ReadString(kUtilities, "CompareProg", ""),
          ini.ReadString(kUtilities, "CompareOptions", "")};
}

void WriteExternalPrograms(TMemIniFile& ini, const TExternalPrograms& programs) {
  ini.WriteString(kUtilities, "Viewer", programs.ViewProg);
  ini.WriteString(kUtilities, "CompareProg", programs.CompProg);
  ini.WriteString(kUtilities, "CompareOptions", programs.CompOpt);
}

std::string CompareOptionsForProgram(const std::string& program_path) {
  // Only a path containing "winmerge" in any case gets these options. For example,
  // "D:\Tools\WinMergeU.exe" matches after LowerCase.
  return LowerCase(program_path).find("winmerge") != std::string::npos ? "/e /x /s /u /wl /wr"
                                                                        : std::string();
}

std::vector<std::string> ViewerArgs(const std::string& viewer, const std::string& file) {
  return {viewer, file};
}

std::vector<std::string> CompareArgs(const std::string& program, const std::string& options,
                                     const std::string& stored_file, const std::string& current_file) {
  std::vector<std::string> args{program};
  // The options are split like a command line, and each word becomes its own argument. The order
  // is program, options, stored file, then current file.
  for (std::string& word : SplitCommandLine(options)) args.push_back(std::move(word));
  args.push_back(stored_file);
  args.push_back(current_file);
  return args;
}

int StartExternalViewer(const std::string& viewer, const std::string& file) {
  // With no viewer set, the desktop opens the file with the program registered for its type.
  if (viewer.empty()) return Desktop::Current().OpenDocument(file);
  return StartDetached(ViewerArgs(viewer, file));
}

int StartFileComparison(const TExternalPrograms& programs, const std::string& stored_file,
                        const std::string& current_file) {
  // An empty program returns 2, the same code as "program not found".
  if (programs.CompProg.empty()) return 2;
  return StartDetached(CompareArgs(programs.CompProg, programs.CompOpt, stored_file, current_file));
}

}  // namespace sv
