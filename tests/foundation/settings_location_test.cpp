/*
 * Tests the single-instance lock file, the search for the settings file, settings migration,
 * default folders, the log folder and help pages. The lock tests fork children synchronised over
 * pipes, so two real processes compete for one SvMain.lock. A lock blocks others only while its
 * holder lives, and only the process that created the file removes it. LocateSettingsFile runs in
 * a fixture that fakes home, config folder, registry files and program folder, and is checked
 * against a table of ini and portable options.
 */
#include "foundation/settings_location.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/destinations.h"
#include "foundation/program_identity.h"
#include "foundation/registry.h"
#include "foundation/unicode.h"
#include "platform/desktop.h"
#include "platform/win_errors.h"
#include "platform/system_services.h"
#include "tests/foundation/fake_volumes.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// The lock file holds the task name as UTF-16LE text; this decodes it for comparison.
std::string LockText(const std::string& dir) {
  return Utf16LeToUtf8(test::ReadFile(dir + "/SvMain.lock"));
}

// Runs `body` in a forked child that first waits for the parent's go; the
// child's exit code is body's result. Returns the child's pid.
struct Child {
  pid_t pid = -1;
  // The parent writes to go[1] once to let the child start and once more to let it exit; the child
  // reads go[0].
  int go[2] = {-1, -1};
  // The child writes one byte to done[1] after body ran, so the parent can check state while the
  // child is still alive.
  int done[2] = {-1, -1};

  template <typename F>
  void Start(F body) {
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      char c;
      // Codes 100 to 102 mark a broken handshake and stay apart from body's small bit-mask
      // results.
      if (read(go[0], &c, 1) != 1) _exit(100);
      int rc = body();
      if (write(done[1], "x", 1) != 1) _exit(101);
      // Staying alive until Finish keeps whatever the child holds, such as a lock, in place while
      // the parent checks.
      if (read(go[0], &c, 1) != 1) _exit(102);  // wait until told to end
      // _exit skips atexit handlers and static destructors, so the forked copy does not run the
      // parent's test cleanup.
      _exit(rc);
    }
  }
  void Go() { ASSERT_EQ(write(go[1], "x", 1), 1); }
  void WaitDone() {
    char c;
    ASSERT_EQ(read(done[0], &c, 1), 1);
  }
  int Finish() {
    Go();
    int status = 0;
    waitpid(pid, &status, 0);
    for (int fd : {go[0], go[1], done[0], done[1]}) close(fd);
    // Finish sends the second go byte, reaps the child and returns -1 when it did not exit
    // normally, for example when killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(SettingsLocation, TwoProcessesContendForTheLockFile) {
  test::TempDir dir;
  const std::string d = dir.path().string();

  // The parent holds the lock; a second process may neither take it over,
  // nor read it as an interrupted run, nor delete it.
  Child child;
  // Each thing the child manages sets one bit, so 0 means it could not create, could not read and
  // did not delete; for example, 5 would mean it took the lock and then found no file.
  child.Start([&] {
    int bits = 0;
    if (CreateLockFile(d, "Task B")) bits |= 1;
    std::string text;
    TDateTime start;
    if (ReadLockFile(d, text, start)) bits |= 2;
    RemoveLockFile();  // holds nothing: must delete nothing
    if (!LockFileExists(d)) bits |= 4;
    return bits;
  });
  ASSERT_TRUE(CreateLockFile(d, "Task A"));
  child.Go();
  child.WaitDone();
  EXPECT_EQ(child.Finish(), 0);
  ASSERT_TRUE(LockFileExists(d));
  EXPECT_EQ(LockText(d), "Task A");
  // "Task A" is six characters at two bytes each, giving 12 bytes.
  EXPECT_EQ(fs::file_size(d + "/SvMain.lock"), 12u);  // UTF-16LE, no mark, no terminator
  // The folder holds only the lock, so no helper or temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 1);

  // A forked copy of the holder did not create the file: it deletes nothing.
  Child copy;
  copy.Start([&] {
    RemoveLockFile();
    return LockFileExists(d) ? 0 : 1;
  });
  copy.Go();
  copy.WaitDone();
  EXPECT_EQ(copy.Finish(), 0);
  EXPECT_TRUE(LockFileExists(d));

  EXPECT_EQ(RemoveLockFile(), 0);
  EXPECT_FALSE(LockFileExists(d));
  EXPECT_EQ(RemoveLockFile(), 0);  // nothing held any more

  // Now the child runs a backup: the parent cannot take or read the lock
  // while it runs, and finds it as an interrupted run once the child died
  // without removing it.
  Child runner;
  runner.Start([&] { return CreateLockFile(d, "Nightly") ? 0 : 1; });
  runner.Go();
  runner.WaitDone();
  EXPECT_FALSE(CreateLockFile(d, "Mine"));
  std::string text;
  TDateTime start = 0;
  // While the holder lives, the file is not taken as an interrupted run, and RemoveLockFile leaves
  // it because this process did not create it.
  EXPECT_FALSE(ReadLockFile(d, text, start));
  EXPECT_TRUE(LockFileExists(d));
  EXPECT_EQ(RemoveLockFile(), 0);
  EXPECT_TRUE(LockFileExists(d));
  EXPECT_EQ(runner.Finish(), 0);  // exits without RemoveLockFile
  // Once the holder has died, ReadLockFile returns its text and start time and deletes the file,
  // after which the lock can be taken again.
  ASSERT_TRUE(ReadLockFile(d, text, start));
  EXPECT_EQ(text, "Nightly");
  EXPECT_GT(start, 40000.0);
  EXPECT_FALSE(LockFileExists(d));
  EXPECT_TRUE(CreateLockFile(d, "Mine"));
  EXPECT_EQ(RemoveLockFile(), 0);
}

TEST(SettingsLocation, LockFileEdgeCases) {
  test::TempDir dir;
  const std::string d = dir.path().string();
  std::string text = "x";
  TDateTime start = 0;
  EXPECT_FALSE(ReadLockFile(d, text, start));  // none there
  EXPECT_EQ(text, "");
  // Even without a file, text is cleared and start is set, so the caller never keeps stale values.
  EXPECT_GT(start, 40000.0);

  // 14 bytes of an interrupted run: 7 characters, then the file is gone.
  test::WriteFile(d + "/SvMain.lock", Utf8ToUtf16Le("Täglich"));
  // No live process holds this file, so it counts as an interrupted run and is deleted after
  // reading.
  ASSERT_TRUE(ReadLockFile(d, text, start));
  EXPECT_EQ(text, "Täglich");
  EXPECT_FALSE(LockFileExists(d));

  // An existing file is neither replaced nor touched.
  test::WriteFile(d + "/SvMain.lock", "foreign");
  EXPECT_FALSE(CreateLockFile(d, "Mine"));
  EXPECT_EQ(test::ReadFile(d + "/SvMain.lock"), "foreign");
  // RemoveLockFile reports success but leaves a file this process did not create.
  EXPECT_EQ(RemoveLockFile(), 0);
  EXPECT_EQ(test::ReadFile(d + "/SvMain.lock"), "foreign");

  // A folder that does not exist: no lock, nothing left behind.
  EXPECT_FALSE(CreateLockFile(d + "/missing", "Mine"));
  // A failed create must not make the missing folder.
  EXPECT_FALSE(fs::exists(d + "/missing"));

  // One lock at a time; a second request keeps the first intact.
  fs::remove(d + "/SvMain.lock");
  ASSERT_TRUE(fs::create_directory(d + "/other"));
  ASSERT_TRUE(CreateLockFile(d, "First"));
  // The second request fails even for another folder and creates no file there.
  EXPECT_FALSE(CreateLockFile(d + "/other", "Second"));
  EXPECT_FALSE(LockFileExists(d + "/other"));
  EXPECT_EQ(RemoveLockFile(), 0);
  EXPECT_FALSE(LockFileExists(d));
}

// A machine for LocateSettingsFile: environment, registry and program folder.
class LocateFixture {
 public:
  // Member order matters: the temporary folder exists before the registry location uses it, and
  // env_ is filled before the services are swapped in, which is why that scope is built in the
  // body through a unique_ptr.
  explicit LocateFixture(const std::string& program_dir)
      : registry_(dir_ / "registry.ini", dir_ / "machine.ini", false),
        reg_scope_(registry_),
        id_(program_dir, "SvMain") {
    env_.Home = dir_.path().string();
    env_.Env["HOME"] = env_.Home;
    env_.Env["XDG_CONFIG_HOME"] = dir_ / "config";
    env_scope_ = std::make_unique<ScopedSystemServices>(env_);
  }
  const test::TempDir& Dir() const { return dir_; }

 private:
  test::TempDir dir_;
  FixedRegistryLocation registry_;
  ScopedRegistryLocation reg_scope_;
  ScopedProgramIdentity id_;
  FakeSystemServices env_;
  std::unique_ptr<ScopedSystemServices> env_scope_;
};

TEST(SettingsLocation, IniAndPortableOptions) {
  test::TempDir prog_dir;
  const std::string prog = prog_dir.path().string() + "/";
  LocateFixture m(prog);
  const std::string t = m.Dir().path().string();
  // The default settings folder is SvMain6 under XDG_CONFIG_HOME.
  const std::string normal = t + "/config/SvMain6/";
  const std::string cwd = fs::current_path().string() + "/";
  struct Case {
    std::string ini;
    bool portable;
    std::string file;
    TIniLoc loc;
    std::string task_dir;
  };
  // The rows trace these rules. An ini value ending in / names a folder that gets SvMain.ini. A
  // bare name goes into the default folder with .ini added. A path without an extension gets .ini,
  // while .ini in any case is kept. A relative path with a folder part resolves against the
  // working folder. /portable without ini uses the program folder and sets the task folder to
  // %progpath%/tasks. %progpath% expands to the program folder.
  const std::vector<Case> cases = {
      {"", false, normal + "SvMain.ini", ilNormal, ""},
      {t + "/cfg/", false, t + "/cfg/SvMain.ini", ilCommand, ""},
      {"myset", false, normal + "myset.ini", ilCommand, ""},
      {t + "/cfg/x.ini", false, t + "/cfg/x.ini", ilCommand, ""},
      {t + "/cfg/x.INI", false, t + "/cfg/x.INI", ilCommand, ""},
      {t + "/cfg/x", false, t + "/cfg/x.ini", ilCommand, ""},
      {"sub/x.ini", false, cwd + "sub/x.ini", ilCommand, ""},
      {"", true, prog + "SvMain.ini", ilCommand, "%progpath%/tasks"},
      {"mine.ini", true, normal + "mine.ini", ilCommand, "%progpath%/tasks"},
      {"%progpath%/p/", false, prog + "p/SvMain.ini", ilCommand, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini + (c.portable ? " /portable" : ""));
    TSettingsLocation loc = LocateSettingsFile(c.ini, c.portable);
    EXPECT_EQ(loc.SettingsFileName, c.file);
    EXPECT_EQ(loc.SettingsDir, c.file.substr(0, c.file.rfind('/') + 1));
    EXPECT_EQ(loc.IniLoc, c.loc);
    EXPECT_EQ(loc.TaskDir, c.task_dir);
    // LocateSettingsFile creates the settings folder it returns.
    EXPECT_TRUE(fs::is_directory(loc.SettingsDir));
  }

  // The registry value moves the default folder; "ini:" still wins.
  ASSERT_EQ(RegWriteString(TRootKey::HKEY_CURRENT_USER, "Software\\Savrin6", "IniPath", t + "/reg"), 0);
  // The stored value is returned instead of the default argument.
  EXPECT_EQ(GetRegistryIniPath("def"), t + "/reg");
  // With the registry value set, the default case reports ilRegistry and bare names follow the
  // registry folder, while an explicit folder still overrides it.
  TSettingsLocation loc = LocateSettingsFile("", false);
  EXPECT_EQ(loc.SettingsFileName, t + "/reg/SvMain.ini");
  EXPECT_EQ(loc.IniLoc, ilRegistry);
  EXPECT_EQ(LocateSettingsFile("myset", false).SettingsFileName, t + "/reg/myset.ini");
  EXPECT_EQ(LocateSettingsFile(t + "/c/", false).SettingsFileName, t + "/c/SvMain.ini");
}

TEST(SettingsLocation, ProgramOnAUsbStickKeepsItsSettingsBesideIt) {
  test::FakeVolumes fake;
  const std::string prog = fake / "media/me/BACKUP/Savrin/";
  fs::create_directories(prog);
  LocateFixture m(prog);
  ASSERT_EQ(RegWriteString(TRootKey::HKEY_CURRENT_USER, "Software\\Savrin6", "IniPath",
                           m.Dir() / "reg"), 0);
  // The program folder lies under the media path of the faked volumes, so the settings file is
  // placed beside the program ahead of the registry IniPath, and IniLoc stays ilNormal.
  TSettingsLocation loc = LocateSettingsFile("", false);
  EXPECT_EQ(loc.SettingsFileName, prog + "SvMain.ini");
  EXPECT_EQ(loc.IniLoc, ilNormal);
}

TEST(SettingsLocation, OldSettingsAreCopiedOnce) {
  test::TempDir prog_dir;
  LocateFixture m(prog_dir.path().string());
  const std::string config = m.Dir() / "config";
  // A file in the SvMain5 folder is copied to the new location when none exists there, and
  // MigrateResult 0 reports that.
  test::WriteFile(config + "/SvMain5/SvMain.ini", "old settings");
  TSettingsLocation loc = LocateSettingsFile("", false);
  EXPECT_EQ(loc.MigrateResult, 0);
  EXPECT_EQ(test::ReadFile(loc.SettingsFileName), "old settings");
  test::WriteFile(loc.SettingsFileName, "new settings");
  // A second locate does not copy again over the changed file.
  LocateSettingsFile("", false);
  EXPECT_EQ(test::ReadFile(loc.SettingsFileName), "new settings");
  // Nothing to take over: no file made.
  EXPECT_EQ(MigrateSettingsFile(config, config + "/SvMain6/Other.ini"), 0);
  EXPECT_FALSE(fs::exists(config + "/SvMain6/Other.ini"));
}

TEST(SettingsLocation, FoldersAndLogDir) {
  test::TempDir prog_dir;
  LocateFixture m(prog_dir.path().string());
  std::string app, docs, pf;
  // The application folder is SvMain6 under XDG_CONFIG_HOME, with a trailing slash.
  GetDefaultDirs(app, docs, pf);
  EXPECT_EQ(app, m.Dir() / "config/SvMain6/");
  EXPECT_FALSE(fs::exists(app));  // not created here
  EXPECT_EQ(docs.back(), '/');

  // ForceDirOrDefault creates the given folder and returns it. An empty path, or one that cannot
  // be made because a parent is a file, yields the default instead.
  EXPECT_EQ(ForceDirOrDefault(m.Dir() / "a/b", "/def"), m.Dir() / "a/b");
  EXPECT_TRUE(fs::is_directory(m.Dir() / "a/b"));
  EXPECT_EQ(ForceDirOrDefault("", m.Dir() / "d"), m.Dir() / "d");
  test::WriteFile(m.Dir() / "file", "x");
  EXPECT_EQ(ForceDirOrDefault(m.Dir() / "file/sub", m.Dir() / "d"), m.Dir() / "d");

  // The work folder ends in Sv/ and exists after the call.
  std::string work = GetWorkTempDir();
  EXPECT_EQ(work.substr(work.size() - 3), "Sv/");
  EXPECT_TRUE(fs::is_directory(work));

  TSuiteGlobals globals;
  ScopedSuiteGlobals scope(globals);
  // GetLogDir falls back to the config root, prefers SettingsDir when set and the configured
  // LogDir above both, each returned with a trailing slash.
  EXPECT_EQ(GetLogDir(), m.Dir() / "config/");  // the root, not "SvMain6/"
  globals.SettingsDir = "/set";
  EXPECT_EQ(GetLogDir(), "/set/");
  globals.ProgramSettings.Directories.LogDir = "/logs";
  EXPECT_EQ(GetLogDir(), "/logs/");
}

// Collects error messages instead of showing them, so the test can count them.
class ErrorPrompts : public DestinationPrompts {
 public:
  std::vector<std::string> Errors;
  void ShowError(const std::string& message) override { Errors.push_back(message); }
};

TEST(SettingsLocation, HelpPagesOpenInTheBrowser) {
  test::TempDir prog;
  ScopedProgramIdentity id(prog.path().string(), "SvMain");
  FakeDesktop desktop;
  ScopedDesktop desktop_scope(desktop);
  ErrorPrompts prompts;
  ScopedDestinationPrompts prompt_scope(prompts);

  EXPECT_EQ(GetHelpFileName(), prog / "help/");
  // A missing topic file returns ERROR_FILE_NOT_FOUND, shows one error and asks the desktop to
  // open nothing.
  EXPECT_EQ(ShowHelpTopic("sv-auto.html"), ERROR_FILE_NOT_FOUND);  // no help installed
  ASSERT_EQ(prompts.Errors.size(), 1u);
  EXPECT_EQ(prompts.Errors[0], "Help is not available on this system!");
  EXPECT_TRUE(desktop.Calls.empty());

  test::WriteFile(prog / "help/index.html", "<html/>");
  test::WriteFile(prog / "help/sv-options.html", "<html/>");
  // An empty topic opens index.html. The file check looks at the name before #, and the fragment
  // is kept in the file URL.
  EXPECT_EQ(ShowHelpTopic(""), 0);
  EXPECT_EQ(ShowHelpTopic("sv-options.html#mail"), 0);
  ASSERT_EQ(desktop.Calls.size(), 2u);
  EXPECT_EQ(desktop.Calls[0], "open file://" + prog / "help/index.html");
  EXPECT_EQ(desktop.Calls[1], "open file://" + prog / "help/sv-options.html#mail");

  // A failing desktop open is returned unchanged and also shown as a second error.
  desktop.Result = ERROR_NOT_SUPPORTED;  // no browser
  EXPECT_EQ(ShowHelpTopic("sv-options.html"), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(prompts.Errors.size(), 2u);
}

}  // namespace
}  // namespace sv
