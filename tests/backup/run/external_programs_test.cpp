// External programs before and after a backup: placeholders, results and
// their log lines.
#include "backup/run/external_programs.h"

#include <gtest/gtest.h>

#include "backup/run/run_interface.h"
#include "backup/run/run_log.h"
#include "foundation/bu_consts.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

using test::ReadFile;
using test::TempDir;

// Each test opens ext.log in a log folder under the temporary one, and CloseAndRead must close it
// before its text is read. The command context names a task file and folder there and a fixed
// destination.
class ExternalProgramsTest : public ::testing::Test {
 protected:
  ExternalProgramsTest() : scoped_(globals_) {
    globals_.ProgramSettings.Directories.LogDir = tmp_ / "logs/";
    ctx_.TaskName = tmp_ / "task.buj";
    ctx_.TaskDir = tmp_.path().string();
    ctx_.Dest = "/backup/here";
    EXPECT_EQ(log_.OpenLogFile(3, "ext.log", false), 0);
  }
  std::string CloseAndRead() {
    log_.CloseLogFile(false, 0);
    return ReadFile(tmp_.path() / "logs/ext.log");
  }
  TExtProgResult RunProg(const std::string& command, int error_level, int status, int wait = epEnabled) {
    return RunExternalProgram(TExternalProg{command, error_level, wait}, iaQuiet, status, ctx_, log_, ui_);
  }

  TempDir tmp_;
  TSuiteGlobals globals_;
  ScopedSuiteGlobals scoped_;
  TCommandContext ctx_;
  TRunLog log_;
  THeadlessRunInterface ui_;
};

// %TaskName%, %dest% and %status% come from the context and the given status text, while
// %password% only becomes a marker. In display text, status -1 empties %status%, -2 leaves it as
// written, and HideCommands replaces the whole line.
TEST_F(ExternalProgramsTest, PlaceholdersAndDisplayText) {
  EXPECT_EQ(ExpandCommandPlaceholders("run %TaskName% %dest% [%status%] %password%", "4", ctx_),
            "run " + ctx_.TaskName + " /backup/here [4] <password prompt>");
  EXPECT_EQ(GetCommandDisplayText("x %status%", -1, ctx_), "x ");
  EXPECT_EQ(GetCommandDisplayText("x %status%", -2, ctx_), "x %status%");
  ctx_.HideCommands = true;
  EXPECT_EQ(GetCommandDisplayText("x %status%", 0, ctx_), "Hidden command line");
}

struct ResultCase {
  const char* command;
  int error_level;
  int status;  // -1 before the backup
  int wait;
  int result;
  const char* line;
};

// An exit code below error_level is accepted: exit 4 at level 5 gives 1, and exit 5 at level 5
// gives 3. A wait value without epEnabled gives result 0, and its empty line always matches. With
// epIgnoreTimeout, a time-out still logs but counts as success.
TEST_F(ExternalProgramsTest, ResultsAndLines) {
  const ResultCase cases[] = {
      {"/bin/true", 1, -1, epEnabled, 1, "  ### External program was successful: /bin/true"},
      {"/bin/sh -c 'exit 4'", 5, -1, epEnabled, 1, "returned accepted errorlevel: 4"},
      {"/bin/sh -c 'exit 5'", 5, -1, epEnabled, 3, "-> Returned errorlevel = 5"},
      {"/bin/sh -c 'exit 1'", 0, 0, epEnabled, 3, "-> Returned errorlevel = 1"},
      {"/bin/sh -c 'exit 1'", 8, 0, epEnabled, 1, "returned accepted errorlevel: 1"},
      {"/no/such/program --x", 1, -1, epEnabled, 4, "  ### External program not found: /no/such/program --x"},
      {"/bin/true", 1, -1, 0, 0, ""},
      {"/bin/sleep 5", 1, -1, epEnabled | 1, 2, "  ### Time out executing external program: /bin/sleep 5"},
      {"/bin/sleep 5", 1, -1, epEnabled | epIgnoreTimeout | 1, 1, "Time out executing"},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(RunProg(c.command, c.error_level, c.status, c.wait).Result, c.result);
  }
  // Lines are checked only after closing, since every case appends to the same log.
  const std::string text = CloseAndRead();
  for (const ResultCase& c : cases) EXPECT_NE(text.find(c.line), std::string::npos) << c.line << "\n" << text;
}

TEST_F(ExternalProgramsTest, PasswordPromptCancelledHeadless) {
  // Headless, the password prompt is cancelled, so the result is 2 and no log line names the
  // command.
  const TExtProgResult r = RunProg("/bin/echo %password%", 1, -1);
  EXPECT_EQ(r.Result, 2);
  EXPECT_EQ(CloseAndRead().find("echo"), std::string::npos) << "no line for a cancelled prompt";
}

TEST_F(ExternalProgramsTest, FindsProgramsOnPathAndScriptsInTaskFolder) {
  EXPECT_TRUE(FindExternalProgram("sh -c true", ctx_.TaskDir).Found);
  EXPECT_FALSE(FindExternalProgram("no-such-program-here", ctx_.TaskDir).Found);
  test::WriteFile(tmp_.path() / "my script.sh", "exit 0\n");
  // A quoted first word may name a script in the task folder. It is found there, reported with
  // Kind 1, and its remaining arguments come back in Rest.
  const TFoundProgram found = FindExternalProgram("\"my script.sh\" arg", ctx_.TaskDir);
  EXPECT_TRUE(found.Found);
  EXPECT_EQ(found.Kind, 1);
  EXPECT_EQ(found.Rest, "arg");
}

}  // namespace
}  // namespace sv
