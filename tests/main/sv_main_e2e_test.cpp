// SvMain end to end: the real program started as a child with real task
// files on real folders, checked by its exit code, the destination tree and
// the log.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <functional>

#include "backup/tasks/backup_form.h"
#include "foundation/mem_ini_file.h"
#include "foundation/unicode.h"
#include "main/program_settings.h"
#include "platform/process.h"
#include "tests/main/sv_main_fixture.h"
#include "tests/support/test_support.h"
#include "foundation/ini_file.h"
#include "tools/cleanup_task.h"
#include "tools/restore_dialog.h"
#include "tools/verify_dialog.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

using SvMainTest = test::SvMainFixture;

TEST_F(SvMainTest, ForceBacksUpATask) {
  WriteTask("docs", {src_});
  // Relative to the current folder first, then to the task folder; the
  // extension is added.
  EXPECT_EQ(SvMain({"/force", "docs"}), 0) << output_;
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/docs/Docs/a.txt"), "alpha");
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/docs/Docs/sub/b.txt"), "bravo");
  EXPECT_NE(Log("docs").find("  Status: OK"), std::string::npos) << Log("docs");
  // An absolute path is a task, never an option.
  WriteFile(fs::path(src_) / "c.txt", "charlie");
  EXPECT_EQ(SvMain({"-f", tmp_ / "tasks/docs.buj"}), 0) << output_;
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/docs/Docs/c.txt"), "charlie");
}

TEST_F(SvMainTest, ExitCodes) {
  WriteFile(tmp_.path() / "blocker", "a file where a folder should be");
  WriteTask("nodest", {src_}, [&](TBackupTaskData& t) { t.Destination = tmp_ / "blocker/in"; });
  WriteTask("nosource", {tmp_ / "data/Nowhere"});
  WriteTask("precmd", {src_}, [](TBackupTaskData& t) {
    t.BuPreCmd.Command = "/bin/sh -c 'exit 7'";
    t.BuPreCmd.ErrorLevel = 1;
    t.BuPreCmd.Wait = epEnabled;
  });
  WriteTask("encrypt", {src_}, [](TBackupTaskData& t) { t.Encrypt = true; });
  WriteTask("empty", {});
  struct Case {
    const char* task;
    int code;
  };
  const Case cases[] = {{"missing", 1}, {"nodest", 2},  {"nosource", 3},
                        {"precmd", 4},  {"encrypt", 5}, {"empty", 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(SvMain({"/force", "/prompt:quiet", c.task}), c.code) << c.task << "\n" << output_;
  }
  EXPECT_FALSE(fs::exists(tmp_.path() / "backup/precmd/Docs/a.txt"));
  // A command line that cannot be used runs nothing.
  EXPECT_EQ(SvMain({"/force", "/end:", "nosource"}), 6);
  EXPECT_NE(output_.find("/end:"), std::string::npos) << output_;
}

TEST_F(SvMainTest, ParallelRunGivesTheFailingCode) {
  WriteTask("good", {src_});
  WriteTask("bad", {tmp_ / "data/Nowhere"});
  EXPECT_EQ(SvMain({"/force", "/parallel", "/prompt:quiet", "good", "bad"}), 3) << output_;
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/good/Docs/a.txt"), "alpha");
  EXPECT_EQ(SvMain({"/force", "/parallel", "/prompt:quiet", "good", "good2"}), 1) << output_;
  WriteTask("good2", {src_});
  EXPECT_EQ(SvMain({"/force", "/parallel", "/prompt:quiet", "good", "good2"}), 0) << output_;
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/good2/Docs/sub/b.txt"), "bravo");
}

TEST_F(SvMainTest, CatchUpOfAnInterruptedRun) {
  const std::string task = WriteTask("docs", {src_});
  // What a backup that a power loss ended leaves behind.
  WriteFile(tmp_.path() / "settings/SvMain.lock", Utf8ToUtf16Le(task));
  EXPECT_EQ(SvMain({"/auto"}), 0) << output_;
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/docs/Docs/a.txt"), "alpha");
  EXPECT_FALSE(fs::exists(tmp_.path() / "settings/SvMain.lock"));
  EXPECT_NE(output_.find("could not be completed"), std::string::npos) << output_;
}

TEST_F(SvMainTest, HelpAndNothingToDo) {
  EXPECT_EQ(SvMain({"--help"}), 0);
  EXPECT_NE(output_.find("/force"), std::string::npos);
  EXPECT_NE(output_.find("Exit codes"), std::string::npos);
  EXPECT_EQ(SvMain({}), 6);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST_F(SvMainTest, CommandLineValuesReachTheRun) {
  WriteTask("docs", {tmp_ / "data/Elsewhere"});
  WriteFile(tmp_.path() / "data/Other/o.txt", "other");
  // /directory: replaces the source folder, /backupdir: (absolute) the
  // destination; the task file keeps its counters.
  const std::string before = ReadFile(tmp_.path() / "tasks/docs.buj");
  EXPECT_EQ(SvMain({"/force", "/directory:" + (tmp_ / "data/Other"),
                    "/backupdir:" + (tmp_ / "alt"), "docs"}),
            0)
      << output_;
  EXPECT_EQ(ReadFile(tmp_.path() / "alt/Other/o.txt"), "other");
  EXPECT_EQ(ReadFile(tmp_.path() / "tasks/docs.buj"), before);
}

TEST_F(SvMainTest, MistypedTaskPathIsAMissingTask) {
  const std::string task = WriteTask("docs", {src_});
  // An active own schedule: what a run of every schedule would back up.
  fs::create_directories(tmp_.path() / "settings");
  TSettingsContext ctx;
  ctx.SettingsDir = tmp_ / "settings/";
  ctx.DocumentsDir = tmp_ / "documents/";
  ctx.DefaultTaskDir = tmp_ / "tasks/";
  ctx.DefaultTempDir = tmp_ / "temp/";
  TProgramSettings settings;
  settings.Read(tmp_ / "settings/SvMain.ini", ctx);
  settings.AutoTasks[0].TaskPath = task;
  settings.AutoTasks[0].BuProcess = asDaily;
  settings.Save(ctx);

  // A path in the root folder has the form of an option, yet names a task.
  EXPECT_EQ(SvMain({"/force", "/prompt:quiet", "/typo.buj"}), 1) << output_;
  EXPECT_NE(output_.find("/typo.buj: Task not found!"), std::string::npos) << output_;
  EXPECT_FALSE(fs::exists(tmp_.path() / "backup/docs")) << output_;
  // Without a task the schedules run: the schedule above is real.
  EXPECT_EQ(SvMain({"/force", "/prompt:quiet"}), 0) << output_;
  EXPECT_EQ(ReadFile(tmp_.path() / "backup/docs/Docs/a.txt"), "alpha");
}

TEST_F(SvMainTest, LanguageFromTheCommandLineOrTheSettings) {
  WriteTask("docs", {src_});
  const fs::path log = tmp_.path() / "logs/docs.log";
  ASSERT_EQ(SvMain({"/lang:de", "/force", "docs"}), 0) << output_;
  std::string text = Log("docs");
  EXPECT_NE(text.find(" - Datensicherung\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  ==> Beginn: "), std::string::npos) << text;
  EXPECT_NE(text.find("  Status: OK - Benötigte Zeit: "), std::string::npos) << text;
  EXPECT_EQ(text.find("Elapsed time"), std::string::npos) << text;
  // Messages speak it too.
  EXPECT_EQ(SvMain({"/lang:de", "/force", "/prompt:quiet", "missing"}), 1);
  EXPECT_NE(output_.find("Aufgabe nicht gefunden!"), std::string::npos) << output_;

  // The language stored in the shared configuration file serves when the
  // command line names none; a /lang: option wins for one run and leaves
  // the stored choice alone.
  const std::string cfg = tmp_ / "settings/SvMain.cfg";
  fs::create_directories(tmp_.path() / "settings");
  {
    TMemIniFile file(cfg);
    file.WriteString("Language", "LangID", "de");
    file.UpdateFile();
  }
  fs::remove(log);
  ASSERT_EQ(SvMain({"/force", "docs"}), 0) << output_;
  EXPECT_NE(Log("docs").find(" - Datensicherung\r\n"), std::string::npos) << Log("docs");
  fs::remove(log);
  ASSERT_EQ(SvMain({"/lang:en", "/force", "docs"}), 0) << output_;
  text = Log("docs");
  EXPECT_NE(text.find(" - Data backup\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Datensicherung"), std::string::npos) << text;
  EXPECT_EQ(TMemIniFile(cfg).ReadString("Language", "LangID", ""), "de");
}

TEST_F(SvMainTest, SignalCancelsTheRunAndTheRestOfTheList) {
  // The program before the backup marks that the run is under way and
  // waits; then SvMain gets SIGTERM, as from a service manager stopping it.
  const std::string marker = tmp_ / "started";
  WriteTask("stopper", {src_}, [&](TBackupTaskData& t) {
    t.BuPreCmd.Command = "/bin/sh -c 'touch " + marker + "; sleep 2'";
    t.BuPreCmd.ErrorLevel = 1;
    t.BuPreCmd.Wait = epEnabled;
  });
  WriteTask("docs", {src_});
  std::unique_ptr<ChildProcess> child = Start({"/force", "/prompt:quiet", "stopper", "docs"});
  ASSERT_TRUE(child);
  for (int i = 0; i < 600 && !fs::exists(marker); ++i) child->Wait(50);
  ASSERT_TRUE(fs::exists(marker)) << child->TakeOutput();
  ASSERT_EQ(::kill(child->Pid(), SIGTERM), 0);
  child->Wait(-1);
  uint32_t code = 0;
  ASSERT_EQ(child->GetExitCode(&code), 0);
  EXPECT_EQ(code, 5u) << child->TakeOutput();
  EXPECT_FALSE(fs::exists(tmp_.path() / "backup/docs/Docs/a.txt"));
  EXPECT_FALSE(fs::exists(tmp_.path() / "backup/stopper/Docs/a.txt"));
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// "/verify": a backup made by SvMain itself, then verified by SvMain in
// each stored form; the exit code says whether the backup still matches.
class SvMainVerifyTest : public SvMainTest {
 protected:
  struct Form {
    const char* name;
    int dest_mode;
    bool compress, as_zip, encrypt;
  };

  // Backs up with SvMain, writes tasks/v-<name>.vfj and verifies it.
  void BackUpAndVerify(const Form& f) {
    SCOPED_TRACE(f.name);
    const std::string task = WriteTask(f.name, {src_}, [&](TBackupTaskData& t) {
      t.DestMode = f.dest_mode;
      t.Compress = f.compress;
      t.CompressAsZip = f.as_zip;
      t.ZipName = "Docs";
      if (f.encrypt) {
        t.Encrypt = true;
        t.FixPassword = true;
        t.CryptPwd = "e2e password";
      }
    });
    ASSERT_EQ(SvMain({"/force", "/prompt:quiet", f.name}), 0) << output_;
    TVerifyDialog dialog;
    dialog.VerifyNew(task);
    dialog.Task.TaskLogName = tmp_ / ("logs/v-" + std::string(f.name) + ".log");
    dialog.Task.ProtMode = 2;
    dialog.Task.DefPwd = f.encrypt ? "e2e password" : "";
    ASSERT_TRUE(dialog.SaveTask(tmp_ / ("tasks/v-" + std::string(f.name) + ".vfj")));
    // Named relative to the task folder, without extension.
    EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", "v-" + std::string(f.name)}), 0) << output_;
    EXPECT_NE(Log("v-" + std::string(f.name)).find("Status: OK (2 files verified)"), std::string::npos)
        << Log("v-" + std::string(f.name));
  }
};

TEST_F(SvMainVerifyTest, SeparateFilesThenAChangedByte) {
  const Form forms[] = {{"plain", 3, false, false, false}, {"gz", 3, true, false, false},
                        {"enc", 3, false, false, true}};
  for (const Form& f : forms) BackUpAndVerify(f);
  WriteFile(fs::path(src_) / "sub/b.txt", "brav0");
  for (const Form& f : forms)
    EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", "v-" + std::string(f.name)}), 4) << f.name << output_;
  EXPECT_NE(Log("v-gz").find("1 error during verification"), std::string::npos) << Log("v-gz");
  // A location that is gone.
  fs::remove_all(tmp_.path() / "backup/plain");
  EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", "v-plain"}), 3) << output_;
}

TEST_F(SvMainVerifyTest, ZipArchivesAndTaskLists) {
  const Form forms[] = {{"zip", 4, true, false, true}, {"perdir", 7, true, false, false}};
  for (const Form& f : forms) BackUpAndVerify(f);
  fs::remove(fs::path(src_) / "a.txt");
  EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", "v-zip"}), 4) << output_;
  // A task file that does not exist; a list: the worst state wins.
  EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", "v-none"}), 1) << output_;
  EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", "v-none", "v-perdir"}), 1) << output_;
  EXPECT_EQ(SvMain({"/verify", "/prompt:quiet", "v-perdir", "v-none"}), 4) << output_;
}

// "/clean": a backup made by SvMain, then cleaned up by SvMain; the exit
// code of each way a clean-up ends.
class SvMainCleanTest : public SvMainTest {
 protected:
  // Writes tasks/<name>.cuj cleaning backup/plain/Docs.
  void WriteCleanTask(const std::string& name, const std::function<void(TCleanupTask&)>& change) {
    TCleanupTask t = DefaultCleanupTask();
    t.Directory = tmp_ / "backup/plain/Docs";
    t.AgeMode = 0;
    t.ProtMode = 2;
    t.TaskLogName = tmp_ / ("logs/" + name + ".log");
    t.EmptyRoot = false;
    if (change) change(t);
    WriteCleanupTask(tmp_ / ("tasks/" + name + ".cuj"), t);
  }
};

TEST_F(SvMainCleanTest, ExitStates) {
  WriteTask("plain", {src_});
  ASSERT_EQ(SvMain({"/force", "/prompt:quiet", "plain"}), 0) << output_;
  const fs::path docs = tmp_.path() / "backup/plain/Docs";
  ASSERT_TRUE(fs::exists(docs / "sub/b.txt"));
  // Synchronised with a source that is not there: nothing is deleted.
  WriteCleanTask("unplugged", [&](TCleanupTask& t) {
    t.SyncMode = sySelect;
    t.SyncDir = tmp_ / "data/Unplugged";
  });
  EXPECT_EQ(SvMain({"/clean", "/prompt:quiet", "unplugged"}), 3) << output_;
  EXPECT_TRUE(fs::exists(docs / "a.txt"));
  // Synchronised with the source: what is gone from it goes.
  fs::remove(fs::path(src_) / "sub/b.txt");
  WriteCleanTask("sync", [&](TCleanupTask& t) {
    t.SyncMode = sySelect;
    t.SyncDir = src_;
  });
  EXPECT_EQ(SvMain({"/clean", "/prompt:quiet", "sync"}), 0) << output_;
  EXPECT_FALSE(fs::exists(docs / "sub/b.txt"));
  EXPECT_TRUE(fs::exists(docs / "a.txt"));
  EXPECT_NE(Log("sync").find("File was deleted: \"sub/b.txt\""), std::string::npos) << Log("sync");
  // A size that cannot be read; a task file and a folder that do not exist.
  WriteCleanTask("badsize", [](TCleanupTask& t) { t.FreeSpace = true; });
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(tmp_ / "tasks/badsize.cuj", false);
    ini.WriteString("Cleanup", "SpaceSize", "a lot");
    ini.Close();
  }
  EXPECT_EQ(SvMain({"/clean", "/prompt:quiet", "badsize"}), 6) << output_;
  EXPECT_EQ(SvMain({"/clean", "/prompt:quiet", "none"}), 1) << output_;
  WriteCleanTask("gone", [&](TCleanupTask& t) { t.Directory = tmp_ / "backup/gone"; });
  EXPECT_EQ(SvMain({"/clean", "/prompt:quiet", "gone"}), 3) << output_;
  // Asked to prompt, with nobody to answer: nothing is deleted.
  WriteCleanTask("all", nullptr);
  EXPECT_EQ(SvMain({"/clean", "/prompt:wait", "all"}), 5) << output_;
  EXPECT_TRUE(fs::exists(docs / "a.txt"));
  EXPECT_EQ(SvMain({"/clean", "/prompt:quiet", "all"}), 0) << output_;
  EXPECT_FALSE(fs::exists(docs / "a.txt"));
  EXPECT_TRUE(fs::exists(docs));
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// "/restore": a backup made by SvMain itself, restored by SvMain into a
// folder of its own; the exit code tells how the restore went.
class SvMainRestoreTest : public SvMainTest {
 protected:
  // Backs up with SvMain and writes tasks/r-<name>.rsj restoring into
  // restored/<name>.
  std::string BackUpAndWriteRestoreTask(const std::string& name, bool encrypt,
                                        const std::string& password) {
    const std::string task = WriteTask(name, {src_}, [&](TBackupTaskData& t) {
      if (encrypt) {
        t.Encrypt = true;
        t.FixPassword = true;
        t.CryptPwd = "e2e password";
      }
    });
    EXPECT_EQ(SvMain({"/force", "/prompt:quiet", name}), 0) << output_;
    TRestoreDialog dialog;
    dialog.RestoreDir(task);
    dialog.Task.DestDir = tmp_ / ("restored/" + name);
    dialog.Task.TaskLogName = tmp_ / ("logs/r-" + name + ".log");
    dialog.Task.ProtMode = 2;
    dialog.Task.DefPwd = password;
    const std::string rsj = tmp_ / ("tasks/r-" + name + ".rsj");
    EXPECT_TRUE(dialog.SaveTask(rsj));
    return rsj;
  }
};

TEST_F(SvMainRestoreTest, ExitStatesOfRestoreRuns) {
  BackUpAndWriteRestoreTask("plain", false, "");
  EXPECT_EQ(SvMain({"/restore", "/prompt:quiet", "r-plain"}), 0) << output_;
  EXPECT_EQ(ReadFile(tmp_.path() / "restored/plain/Docs/a.txt"), "alpha");
  EXPECT_EQ(ReadFile(tmp_.path() / "restored/plain/Docs/sub/b.txt"), "bravo");
  EXPECT_NE(Log("r-plain").find("Status: OK (2 files restored)"), std::string::npos) << Log("r-plain");

  // A wrong fixed password: one error per file.
  BackUpAndWriteRestoreTask("enc", true, "wrong password");
  EXPECT_EQ(SvMain({"/restore", "/prompt:quiet", "r-enc"}), 4) << output_;
  EXPECT_FALSE(fs::exists(tmp_.path() / "restored/enc/Docs/a.txt"));

  // A task file that does not exist; a list: the worst state wins.
  EXPECT_EQ(SvMain({"/restore", "/prompt:quiet", "r-none"}), 1) << output_;
  EXPECT_EQ(SvMain({"/restore", "/prompt:quiet", "r-plain", "r-enc"}), 4) << output_;

  // A target folder that cannot be created (a file stands in its way).
  BackUpAndWriteRestoreTask("blocked", false, "");
  WriteFile(tmp_.path() / "restored/blocked", "a file, not a folder");
  EXPECT_EQ(SvMain({"/restore", "/prompt:quiet", "r-blocked"}), 2) << output_;

  // A backup that is gone.
  fs::remove_all(tmp_.path() / "backup/plain");
  EXPECT_EQ(SvMain({"/restore", "/prompt:quiet", "r-plain"}), 3) << output_;
  EXPECT_NE(Log("r-plain").find("Could not find directory"), std::string::npos) << Log("r-plain");
}

}  // namespace
}  // namespace sv
