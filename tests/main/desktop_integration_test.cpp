/*
 * Checks the desktop entries the program keeps in a user's XDG folders. One is the hidden folder
 * context-menu entry that starts a backup of a folder, and the other is the autostart entry, whose
 * Exec line follows the schedules, the background mode and the need for root. Each test redirects
 * system services and the desktop to fakes whose environment puts the home, config and data
 * folders in a temporary folder, then reads back the written files.
 */
#include "main/desktop_integration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/desktop_entry.h"
#include "foundation/ini_file.h"
#include "platform/desktop.h"
#include "platform/system_services.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

// A user whose XDG folders all lie in a temporary folder.
struct XdgUser {
  test::TempDir dir;
  FakeSystemServices sys;
  FakeDesktop desktop;
  // The scopes are held as pointers so they are made after the fakes are filled in; declared last,
  // they are destroyed first, before the fakes they point to.
  std::unique_ptr<ScopedSystemServices> scoped_sys;
  std::unique_ptr<ScopedDesktop> scoped_desktop;
  XdgUser() {
    sys.Home = dir / "home";
    sys.Env["HOME"] = dir / "home";
    sys.Env["XDG_CONFIG_HOME"] = dir / "home/.config";
    sys.Env["XDG_DATA_HOME"] = dir / "home/.local/share";
    // Two machine-wide data folders; an entry in the second one counts as installed for the
    // machine.
    sys.Env["XDG_DATA_DIRS"] = dir / "usr/local/share" + ":" + dir / "usr/share";
    scoped_sys = std::make_unique<ScopedSystemServices>(sys);
    scoped_desktop = std::make_unique<ScopedDesktop>(desktop);
  }
};

TEST(DesktopIntegration, FolderContextMenuEntry) {
  XdgUser u;
  const std::string file = u.dir / "home/.local/share/applications/savrin-backup-folder.desktop";
  EXPECT_EQ(FolderMenuFile(), file);
  EXPECT_FALSE(FolderMenuPerUser());
  // With false the entry is written, and the program path with a space is quoted in the Exec line.
  ASSERT_EQ(SetFolderContextMenu(false, "/opt/Sav rin/SvMain"), 0);
  EXPECT_TRUE(FolderMenuPerUser());
  const std::string text = test::ReadFile(file);
  EXPECT_NE(text.find("Name=Backup this folder using Savrin ..\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=\"/opt/Sav rin/SvMain\" /hide /dir:%f\n"), std::string::npos) << text;
  EXPECT_NE(text.find("MimeType=inode/directory;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("NoDisplay=true\n"), std::string::npos) << text;
  // Writing the entry notifies the desktop once, of the applications folder only.
  EXPECT_EQ(u.desktop.Calls,
            (std::vector<std::string>{"notify " + u.dir / "home/.local/share/applications"}));

  // The check box: the entry and the default task file must both exist.
  EXPECT_FALSE(FolderMenuActive(u.dir / "tasks/default.buj"));
  test::WriteFile(u.dir / "tasks/default.buj", "x");
  EXPECT_TRUE(FolderMenuActive(u.dir / "tasks/default.buj"));

  // With true the entry is removed.
  ASSERT_EQ(SetFolderContextMenu(true, ""), 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(SetFolderContextMenu(true, ""), 0);  // already gone

  EXPECT_FALSE(FolderMenuMachineWide());
  test::WriteFile(u.dir / "usr/share/applications/savrin-backup-folder.desktop", "[Desktop Entry]\n");
  EXPECT_TRUE(FolderMenuMachineWide());
}

TEST(DesktopIntegration, AutostartEntryFollowsSchedulesAndBackgroundMode) {
  XdgUser u;
  const std::string file = u.dir / "home/.config/autostart/SvMain.desktop";
  EXPECT_EQ(AutostartFile(), file);
  const struct {
    bool auto_active, keep_running, admin;
    const char* program;
    const char* exec;  // "" = no entry
  } steps[] = {
      {false, false, false, "/opt/sv/SvMain", ""},
      {true, false, false, "/opt/sv/SvMain", "/opt/sv/SvMain /auto"},
      {false, true, false, "/opt/sv/SvMain", "/opt/sv/SvMain /auto /stay"},
      // The program moved: the entry follows it.
      {false, true, false, "/usr/local/sv/SvMain", "/usr/local/sv/SvMain /auto /stay"},
      {true, true, true, "/usr/local/sv/SvMain", "pkexec /usr/local/sv/SvMain /auto"},
      {false, false, false, "/usr/local/sv/SvMain", ""},
  };
  // The steps share one file in order, so each either rewrites the previous step's entry or
  // removes it. With root needed, the Exec line gets pkexec and loses /stay; with neither a
  // schedule nor the background mode, no entry remains.
  for (const auto& s : steps) {
    TAutostartState st;
    st.Program = s.program;
    st.AutoActive = s.auto_active;
    st.KeepRunning = s.keep_running;
    st.NeedsAdmin = s.admin;
    ASSERT_EQ(UpdateAutostartLink(st), 0) << s.exec;
    if (!*s.exec) {
      EXPECT_FALSE(fs::exists(file)) << s.program;
      continue;
    }
    const std::string text = test::ReadFile(file);
    EXPECT_NE(text.find(std::string("Exec=") + s.exec + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=" + u.dir / "home" + "\n"), std::string::npos) << text;
  }

  // An entry as wanted is left alone (its time does not change); one that
  // cannot be read is written again; "disable" leaves everything as it is.
  TAutostartState st;
  st.Program = "/opt/sv/SvMain";
  st.KeepRunning = true;
  ASSERT_EQ(UpdateAutostartLink(st), 0);
  const auto written = fs::last_write_time(file);
  // Backdating the file by a day shows whether the next call rewrites it.
  fs::last_write_time(file, written - std::chrono::hours(24));
  ASSERT_EQ(UpdateAutostartLink(st), 0);
  EXPECT_EQ(fs::last_write_time(file), written - std::chrono::hours(24));
  // An unreadable entry is replaced by one whose arguments match the state.
  test::WriteFile(file, "garbage");
  ASSERT_EQ(UpdateAutostartLink(st), 0);
  TDesktopShortcut read;
  ASSERT_EQ(ReadDesktopShortcut(file, &read), 0);
  EXPECT_EQ(read.Arguments, "/auto /stay");
  st.Disabled = true;
  st.KeepRunning = false;
  // A disabled state with no schedule or background mode, which would otherwise remove the entry,
  // leaves the file in place.
  ASSERT_EQ(UpdateAutostartLink(st), 0);
  EXPECT_TRUE(fs::exists(file));
}

// The autostart entry asks for root only for a user who may become root
// and an active own schedule whose task reads from a snapshot.
TEST(AutostartNeedsAdminTest, AnActiveScheduleWithASnapshotTaskAndAUserWhoMayBeRoot) {
  test::TempDir tmp;
  // Writes a task file that sets only the Global UseVss flag.
  const auto task = [&tmp](const std::string& name, bool vss) {
    const std::string file = tmp / name;
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
    ini.WriteBool("Global", "UseVss", vss);
    ini.Close();
    return file;
  };
  // A name with spaces, digits and a non-ASCII letter, so that finding the task file is tested
  // beyond plain names.
  const std::string snapshot = task("Photos 2020 ü.buj", true);
  const std::string plain = task("Docs.buj", false);
  const auto schedule = [](const std::string& file, TAutoStart mode) {
    TAutoTask a(file);
    a.TaskPath = file;
    a.BuProcess = mode;
    return a;
  };
  struct Case {
    std::vector<TAutoTask> autos;
    bool may_be_root;
    bool needs;
  };
  // Root is needed only when the user may become root and an active schedule's task file exists
  // with UseVss set; asNone counts as inactive.
  const Case cases[] = {
      {{schedule(plain, asByRequest), schedule(snapshot, asByRequest)}, true, true},
      {{schedule(plain, asByRequest), schedule(snapshot, asByRequest)}, false, false},
      {{schedule(plain, asByRequest)}, true, false},
      {{schedule(snapshot, asNone)}, true, false},                    // not active
      {{schedule(tmp / "gone.buj", asByRequest)}, true, false},       // no task file
      {{}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autos.size());
    EXPECT_EQ(AutostartNeedsAdmin(c.autos, c.may_be_root), c.needs);
  }
}

}  // namespace
}  // namespace sv
