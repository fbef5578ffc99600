// The external viewer and comparison program: started with an argument
// vector (a file name with blanks, quotes and ";" reaches the program as
// one argument and runs nothing), the WinMerge options rule, the settings.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/mem_ini_file.h"
#include "tests/support/test_support.h"
#include "tools/external_viewer.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// A program that writes its arguments, one a line, to `out`.
std::string ArgsRecorder(const test::TempDir& tmp, const std::string& out) {
  const std::string script = tmp / "record args.sh";
  test::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + ".tmp'\nmv '" +
                              out + ".tmp' '" + out + "'\n");
  chmod(script.c_str(), 0700);
  return script;
}

// The program runs on its own; it writes the file under another name and
// renames it when done. A loaded machine may take seconds to start it.
std::string WaitForFile(const std::string& file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return fs::exists(file) ? test::ReadFile(file) : std::string();
}

TEST(ExternalViewer, ProgramsGetTheirArgumentsUnchanged) {
  test::TempDir tmp;
  const std::string odd = tmp / "report \"Q4\"; touch pwned.txt $(id).doc";
  test::WriteFile(odd, "data");
  const std::string out = tmp / "args.txt";
  const std::string prog = ArgsRecorder(tmp, out);
  ASSERT_EQ(StartExternalViewer(prog, odd), 0);
  EXPECT_EQ(WaitForFile(out), odd + "\n");
  fs::remove(out);
  const TExternalPrograms p{"", prog, "/e \"two words\" /wl", };
  ASSERT_EQ(StartFileComparison(p, odd, tmp / "current file.doc"), 0);
  EXPECT_EQ(WaitForFile(out), "/e\ntwo words\n/wl\n" + odd + "\n" + (tmp / "current file.doc") + "\n");
  EXPECT_FALSE(fs::exists(tmp.path() / "pwned.txt"));
  EXPECT_EQ(StartFileComparison(TExternalPrograms{}, odd, odd), 2);
  EXPECT_EQ(StartExternalViewer(tmp / "no such viewer", odd), 2);
}

TEST(ExternalViewer, WinMergeOptionsAndSettings) {
  EXPECT_EQ(CompareOptionsForProgram("/opt/WinMerge/WinMergeU.exe"), "/e /x /s /u /wl /wr");
  EXPECT_EQ(CompareOptionsForProgram("/usr/bin/WINMERGE"), "/e /x /s /u /wl /wr");
  EXPECT_EQ(CompareOptionsForProgram("/usr/bin/meld"), "");
  TMemIniFile ini("");
  const TExternalPrograms p{"/usr/bin/less", "/usr/bin/meld", "--diff"};
  WriteExternalPrograms(ini, p);
  EXPECT_EQ(ini.ReadString("Utilities", "CompareProg", ""), "/usr/bin/meld");
  EXPECT_EQ(ReadExternalPrograms(ini), p);
}

}  // namespace
}  // namespace sv
