// The task's zip archive that the FTP server did not take: a run that may
// ask offers to keep it (copied to a chosen folder, or under its name in the
// program's temporary folder); otherwise, and on No, it is deleted.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/zip_names.h"
#include "foundation/settings_location.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/net/ftp_test_servers.h"

namespace sv::test {
namespace {

namespace fs = std::filesystem;

// Answers the question with `yes` and the folder picker with `folder`
// (nullopt: cancelled); records what it was asked and, at the question,
// the bytes of the archive the run holds.
class KeepingInterface : public THeadlessRunInterface {
 public:
  bool Confirm(const std::string& text) override {
    questions.push_back(text);
    for (const auto& e : fs::recursive_directory_iterator(GetWorkTempDir()))
      if (e.is_regular_file()) held[e.path().filename().string()] = ReadFile(e.path());
    return yes;
  }
  bool SelectFolder(const std::string& title, std::string& chosen) override {
    titles.push_back(title);
    starts.push_back(chosen);
    if (!folder) return false;
    chosen = *folder;
    return true;
  }
  bool yes = false;
  std::optional<std::string> folder;
  std::vector<std::string> questions, titles, starts;
  std::map<std::string, std::string> held;  // name -> data, in the temporary folder
};

class FtpZipKeepTest : public BackupRunFixture {
 protected:
  void SetUp() override {
    SV_REQUIRE_PACKAGE(HavePyftpdlib(), "python3-pyftpdlib");
    // The program's temporary folder lies in this test's tree.
    const char* old = getenv("TMPDIR");
    if (old) old_tmpdir_ = old;
    fs::create_directories(tmp_ / "tmp");
    setenv("TMPDIR", (tmp_ / "tmp").c_str(), 1);
    root_ = fs::path(tmp_ / "ftproot");
    fs::create_directories(root_);
    fs::create_directories(tmp_ / "keep");
    WriteSourceTree();
    // Data deflate cannot shrink, enough for several 64 KiB parts.
    std::mt19937 rng(7);
    std::string noise(200000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    WriteFile(fs::path(src_) / "sub/noise.bin", noise);
    // Every upload is refused.
    ASSERT_TRUE(server_.StartPyftpd(tmp_.path(), root_, {"--reply-425", "1000"})) << "pyftpdlib did not start";
  }
  void TearDown() override {
    if (old_tmpdir_) setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    else unsetenv("TMPDIR");
  }

  void WriteZipTask(int64_t part_size) {
    WriteTask({src_}, [&](TBackupTaskData& t) {
      t.BuFtp = true;
      server_.TaskParams(t.FtpPar, "/bak");
      t.DestMode = 4;
      t.ZipName = "All";
      t.Compress = true;
      t.MaxZipSize = part_size;
      t.TaskProtMode = 3 | 0x80;  // verbose: the saved archive is named there
    });
  }

  // The files of the program's temporary folder (names below it).
  static std::vector<std::string> TempFiles() {
    std::vector<std::string> names;
    const std::string temp = GetWorkTempDir();
    for (const auto& e : fs::recursive_directory_iterator(temp))
      if (e.is_regular_file()) names.push_back(e.path().string().substr(temp.size()));
    return names;
  }

  static std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
      for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The archive held at the question arrived under `name` (parts "All.z01"
  // ... for "SvTemp.z01" ...) in `folder`, byte for byte.
  static void ExpectKept(const KeepingInterface& ui, const fs::path& folder) {
    ASSERT_FALSE(ui.held.empty());
    for (const auto& [held_name, data] : ui.held) {
      ASSERT_EQ(held_name.rfind("SvTemp.", 0), 0u) << held_name;
      const fs::path copy = folder / ("All" + held_name.substr(6));
      ASSERT_TRUE(fs::exists(copy)) << copy;
      EXPECT_TRUE(ReadFile(copy) == data) << copy << " differs from the archive the run held";
    }
  }

  std::optional<std::string> old_tmpdir_;
  fs::path root_;
  TTestFtpServer server_;
};

constexpr char kQuestion[] = "Error copying zip archive to FTP server!\r\nSave temporary zip archive?";

TEST_F(FtpZipKeepTest, KeptInAChosenFolderWithItsParts) {
  struct Case {
    const char* name;
    int64_t part_size;
    int parts;
  } cases[] = {{"one file", 0, 1}, {"split", 65536, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tmp_ / "keep");
    fs::create_directories(tmp_ / "keep");
    fs::remove(log_);
    WriteZipTask(c.part_size);
    KeepingInterface ui;
    ui.yes = true;
    ui.folder = tmp_ / "keep";
    EXPECT_EQ(RunTask(ui, iaPrompt), kExitErrors) << Log();
    ASSERT_EQ(ui.questions, std::vector<std::string>{kQuestion});
    ASSERT_EQ(ui.titles, std::vector<std::string>{"Copy temporary zip archive file to"});
    EXPECT_EQ(ui.starts, std::vector<std::string>{GetWorkTempDir()});
    EXPECT_TRUE(Has(Log(), "Error writing to FTP server: ")) << Log();
    ExpectKept(ui, tmp_ / "keep");
    const std::vector<std::string> kept = FilesIn(tmp_ / "keep");
    EXPECT_GE(static_cast<int>(kept.size()), c.parts) << "no temporary names left: " << kept.size();
    EXPECT_EQ(kept.size(), ui.held.size());
    const std::string saved = "=> Temporary zip archive saved as \"" + (tmp_ / "keep/All.zip") + "\"";
    if (kept.size() == 1) {
      EXPECT_TRUE(Has(Log(), saved + "\n") || Has(Log(), saved + "\r\n")) << Log();
      int rc = -1;
      const std::string out = CommandOutput("unzip -tq " + ShellQuote(tmp_ / "keep/All.zip") + " 2>&1", &rc);
      EXPECT_EQ(rc, 0) << out;
    } else {
      EXPECT_TRUE(Has(Log(), saved + " (" + std::to_string(kept.size()) + " S)")) << Log();
    }
    EXPECT_EQ(TempFiles(), std::vector<std::string>{}) << "temporary archive left";
    EXPECT_FALSE(fs::exists(root_ / "bak/All.zip"));
  }
}

TEST_F(FtpZipKeepTest, KeptInTheTemporaryFolderUnderItsName) {
  WriteZipTask(65536);
  KeepingInterface ui;
  ui.yes = true;
  ui.folder = GetWorkTempDir();
  EXPECT_EQ(RunTask(ui, iaPrompt), kExitErrors) << Log();
  ExpectKept(ui, GetWorkTempDir());
  // Only the archive's parts under their final names are there.
  std::vector<std::string> names = TempFiles();
  EXPECT_EQ(names.size(), ui.held.size());
  for (const std::string& n : names) EXPECT_EQ(n.rfind("All.", 0), 0u) << n;
  EXPECT_TRUE(Has(Log(), "Temporary zip archive saved as \"" + GetWorkTempDir() + "All.zip\" (")) << Log();
}

TEST_F(FtpZipKeepTest, AFailedCopyKeepsTheArchiveInTheTemporaryFolder) {
  WriteZipTask(0);
  KeepingInterface ui;
  ui.yes = true;
  ui.folder = tmp_ / "keep/not there";
  EXPECT_EQ(RunTask(ui, iaPrompt), kExitErrors) << Log();
  EXPECT_TRUE(Has(Log(), "Error writing to \"" + (tmp_ / "keep/not there/All.zip") + "\"")) << Log();
  EXPECT_TRUE(Has(Log(), "Temporary zip archive saved as \"" + GetWorkTempDir() + "All.zip\"")) << Log();
  ExpectKept(ui, GetWorkTempDir());
  EXPECT_EQ(FilesIn(tmp_ / "keep"), std::vector<std::string>{});
}

TEST_F(FtpZipKeepTest, DeletedOnNoOnCancelAndWithoutQuestions) {
  struct Case {
    const char* name;
    TInteraction ia;
    bool yes;
    bool asked;
  } cases[] = {
      {"no", iaPrompt, false, true},
      {"picker cancelled", iaErrorPrompt, true, true},
      {"unattended", iaQuiet, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteZipTask(65536);
    KeepingInterface ui;
    ui.yes = c.yes;
    EXPECT_EQ(RunTask(ui, c.ia), kExitErrors) << Log();
    EXPECT_EQ(ui.questions.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});
    EXPECT_EQ(FilesIn(tmp_ / "keep"), std::vector<std::string>{});
    EXPECT_FALSE(Has(Log(), "Temporary zip archive saved as")) << Log();
  }
}

}  // namespace
}  // namespace sv::test
