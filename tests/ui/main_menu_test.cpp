// The main menu: every item calls its handler (or is disabled without
// one), the help topic follows the page, and the controller's own items:
// logs, old-log deletion in a shared folder, companion programs and the
// user's utilities.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/bu_consts.h"
#include "foundation/date_time.h"
#include "foundation/languages.h"
#include "foundation/unicode.h"
#include "main/program_settings.h"
#include "main/windows/main_menu.h"
#include "platform/fake_process_runner.h"
#include "platform/process.h"
#include "platform/system_services.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

// Searches the whole bar, sub-menus included, by object name. A missing item is logged as a
// non-fatal failure and null is returned, so each caller still needs its own ASSERT_NE before it
// uses the pointer.
QAction* Find(QMenuBar& bar, const char* name) {
  QAction* a = bar.findChild<QAction*>(name);
  if (!a) ADD_FAILURE() << "no item " << name;
  return a;
}

// Each handler appends one fixed label to calls. Triggering an item can then be checked against
// exactly one expected entry. Handlers that take an argument append it too, so the position and
// size items show up as "view 1" and "view 2".
TEST(MainMenuTest, ItemsCallTheirHandlers) {
  std::vector<std::string> calls;
  // rec builds a handler that holds calls by reference and the label pointer by value. The labels
  // are string literals, so those pointers stay valid for the whole test.
  auto rec = [&calls](const char* what) { return [&calls, what] { calls.push_back(what); }; };
  TMainMenuHandlers h;
  h.ManageBackups = rec("manage");
  h.StartSelected = rec("start");
  h.NewTask = rec("new");
  h.RestoreFiles = rec("restore");
  h.Close = rec("close");
  h.DeleteTaskFiles = rec("delete");
  h.ShowTaskLog = rec("task log");
  h.DeleteOldLogs = rec("old logs");
  h.ShowFtpLog = rec("ftp log");
  h.DeleteMailLog = rec("delete mail log");
  h.Export = rec("export");
  h.Import = rec("import");
  h.EditUtilities = rec("utilities");
  h.ShowChangelog = rec("changelog");
  h.SetDefaultView = [&calls](int flags) { calls.push_back("view " + std::to_string(flags)); };
  h.EditSettings = [&calls](int page) { calls.push_back("prefs " + std::to_string(page)); };
  h.ShowHelp = [&calls](const std::string& page) { calls.push_back("help " + page); };
  // The companion kind is recorded as its integer value, so the table's "companion 0" and
  // "companion 6" pin the values the planner and watchdog items pass.
  h.StartCompanion = [&calls](TCompanion k) { calls.push_back("companion " + std::to_string(int(k))); };
  QMainWindow window;
  // The returned TMainMenu gives direct access to the help-topic item and the language sub-menu,
  // which later steps use without looking them up by name.
  TMainMenu menu = BuildMainMenu(window.menuBar(), h);
  QMenuBar& bar = *window.menuBar();

  // Each case pairs an item's object name with the single record its handler must leave. "help "
  // with an empty page is what the overview item passes.
  const struct {
    const char* item;
    const char* call;
  } cases[] = {
      {"pmiManage", "manage"},          {"pmiStart", "start"},
      {"pmiNew", "new"},                {"pmiRestore", "restore"},
      {"pmiClose", "close"},            {"pmiDelete", "delete"},
      {"pmiShowLog", "task log"},       {"pmiDeleteOldLogs", "old logs"},
      {"pmiShowFtpLog", "ftp log"},     {"pmiDeleteMailLog", "delete mail log"},
      {"pmiDefaultPos", "view 1"},      {"pmiDefaultSize", "view 2"},
      {"pmiExport", "export"},          {"pmiImport", "import"},
      {"pmiPrefs0", "prefs 0"},         {"pmiPrefs5", "prefs 5"},
      {"pmiPrefs8", "prefs 8"},         {"pmiUtilities", "utilities"},
      {"pmiChangelog", "changelog"},    {"pmiOverview", "help "},
      {"pmiLicense", "help sv-info.html#license"},
      {"pmiCompanionSvPlaner", "companion 0"},
      {"pmiCompanionSvWatchdog", "companion 6"},
  };
  // calls is cleared for every case, so the equality check proves the item fired one handler
  // exactly once and nothing else.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    calls.clear();
    QAction* a = Find(bar, c.item);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isEnabled());
    a->trigger();
    EXPECT_EQ(calls, std::vector<std::string>{c.call});
  }
  // No handler: disabled.
  for (const char* item : {"pmiSchedules", "pmiVerify", "pmiEdit", "pmiVersion", "pmiHomepage"}) {
    // None of these items has a handler in h, so the menu must build them disabled rather than
    // clickable with no effect.
    SCOPED_TRACE(item);
    QAction* a = Find(bar, item);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isEnabled());
  }
  // Both restore entries sit in their own sub-menu.
  EXPECT_EQ(bar.findChildren<QAction*>("pmiCompanionSvRestore").size(), 2);

  // The help-topic item follows the page.
  calls.clear();
  // Before SetHelpTopic the item opens the default page "sv-panel.html". After the topic "Verify
  // files" with page 4 is set, the item takes that title as its text and opens
  // "sv-panel.html#verify", as the expected calls show.
  menu.HelpContext->trigger();
  SetHelpTopic(menu, "Verify files", 4);
  EXPECT_EQ(menu.HelpContext->text(), "Verify files");
  menu.HelpContext->trigger();
  EXPECT_EQ(calls, (std::vector<std::string>{"help sv-panel.html", "help sv-panel.html#verify"}));
}

TEST(MainMenuTest, LanguageItems) {
  std::vector<std::string> chosen;
  TMainMenuHandlers h;
  h.Languages = {{"", "System default"}, {"de", "Deutsch"}, {"en", "English"}};
  // The current code is upper-case "EN" while the list holds "en". The check mark on item 2 shows
  // that the comparison ignores case.
  h.CurrentLanguage = "EN";
  h.SetLanguage = [&chosen](const std::string& code) { chosen.push_back(code); };
  QMainWindow window;
  TMainMenu menu = BuildMainMenu(window.menuBar(), h);
  ASSERT_EQ(menu.Language->actions().size(), 3);
  EXPECT_TRUE(menu.Language->actions()[2]->isChecked());
  EXPECT_FALSE(menu.Language->actions()[1]->isChecked());
  // Triggering item 1 passes its code "de" to SetLanguage and leaves that item checked.
  menu.Language->actions()[1]->trigger();
  EXPECT_EQ(chosen, std::vector<std::string>{"de"});
  EXPECT_TRUE(menu.Language->actions()[1]->isChecked());
}

// Every path the controller touches lies under a fresh temporary folder: logs/ for logs, cfg/ for
// settings, bin/ for programs. The prompt hooks record their texts instead of showing dialogs.
// Confirm answers with the member yes, so a test can flip the answer between calls.
class MenuControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    globals.ProgramSettings.Directories.LogDir = dir / "logs/";
    globals.SettingsDir = dir / "cfg/";
    ps.IniName = dir / "cfg/SvMain.ini";
    ps.DefaultLogName = dir / "logs/SvMain.log";
    c.ProgramDir = dir / "bin/";
    c.Prompts.Confirm = [this](QPoint, const std::string& t) {
      asked.push_back(t);
      return yes;
    };
    c.Prompts.Error = [this](QPoint, const std::string& t) { errors.push_back(t); };
    c.Prompts.Info = [this](QPoint, const std::string& t) { infos.push_back(t); };
    // A shown file is recorded as its path, then " modal " or a single space, then the code page,
    // for example "…/SvFtp.log modal 65001".
    c.Prompts.ShowText = [this](const QString&, const std::string& f, bool modal, int cp, bool) {
      shown.push_back(f + (modal ? " modal " : " ") + std::to_string(cp));
    };
  }
  // Writes a short log file and moves its modification time back 366 days for each year before
  // 2026, counted from now. For 2020 that is 6 × 366 = 2196 days, which is far past any two-week
  // limit.
  static void Age(const std::string& file, int year) {
    test::WriteFile(file, "Savrin - log\r\n");
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() -
                  std::chrono::hours(24 * 366 * (2026 - year)));
  }

  // ps is declared before c because c is constructed from it, and members are built in declaration
  // order.
  test::TempDir dir;
  TSuiteGlobals globals;
  ScopedSuiteGlobals scope{globals};
  TProgramSettings ps;
  TMainMenuController c{nullptr, ps};
  std::vector<std::string> asked, errors, infos, shown;
  bool yes = true;
};

TEST_F(MenuControllerTest, DeletingOldLogsSparesForeignLogsAndTheSetting) {
  Age(dir / "logs/SvErrors.log", 2020);
  Age(dir / "logs/other-program.log", 2020);
  test::WriteFile(dir / "logs/SvFtp.log", "recent");
  // The stored automatic-deletion setting is mode 3, count 6. The assertions below show that these
  // are the values the date dialog is offered.
  ps.Settings.LogSettings.LogDelSettings = {3, 6, 2, 0};
  TDateSelection offered;
  c.Prompts.SelectDate = [&](QPoint, const QString& title, TDateSelection& sel) {
    EXPECT_EQ(title, "Delete Log files older than");
    offered = sel;
    // The dialog's answer replaces the offered values with mode 2 and count 2.
    sel.Mode = 2;  // two weeks
    sel.Count = 2;
    return true;
  };
  // The result 1 is the number of files removed. SvErrors.log, backdated to 2020, goes.
  // other-program.log is just as old but is kept, and the recent SvFtp.log is kept too.
  EXPECT_EQ(c.DeleteOldLogsClick(), 1);
  EXPECT_EQ(offered.Mode, 3);
  EXPECT_EQ(offered.Count, 6);
  EXPECT_FALSE(std::filesystem::exists(dir / "logs/SvErrors.log"));
  EXPECT_TRUE(std::filesystem::exists(dir / "logs/other-program.log"));
  EXPECT_TRUE(std::filesystem::exists(dir / "logs/SvFtp.log"));
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_NE(infos[0].find("1 file deleted"), std::string::npos);
  // The automatic setting stays as it was.
  EXPECT_EQ(ps.Settings.LogSettings.LogDelSettings.Mode, 3);
  EXPECT_EQ(ps.Settings.LogSettings.LogDelSettings.Count, 6);
  // Cancel deletes nothing.
  c.Prompts.SelectDate = [](QPoint, const QString&, TDateSelection&) { return false; };
  // A cancelled date dialog returns -1 and adds no info message.
  EXPECT_EQ(c.DeleteOldLogsClick(), -1);
  EXPECT_EQ(infos.size(), 1u);
}

TEST_F(MenuControllerTest, LogsShownAndDeleted) {
  // A missing task log offers another: "Default" opens the default log.
  c.Prompts.MissingLog = [](QPoint, const std::string&) { return 1; };
  c.ShowLog(dir / "logs/never ran.log", false);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], dir / "logs/SvMain.log 0");
  c.Prompts.MissingLog = [](QPoint, const std::string&) { return -1; };
  c.ShowLog(dir / "logs/never ran.log", false);
  EXPECT_EQ(shown.size(), 1u);

  // Deleting a log that does not exist reports "No log available!" without asking first.
  c.DeleteLog(dir / "logs/never ran.log");
  EXPECT_EQ(errors, std::vector<std::string>{"No log available!"});
  test::WriteFile(dir / "logs/Täglich.log", "x");
  // With yes false, Confirm declines. The question names only the file name, not the folder, and
  // the file stays.
  yes = false;
  c.DeleteLog(dir / "logs/Täglich.log");
  EXPECT_EQ(asked, std::vector<std::string>{"Delete log file \"Täglich.log\"?"});
  EXPECT_TRUE(std::filesystem::exists(dir / "logs/Täglich.log"));
  yes = true;
  c.DeleteLog(dir / "logs/Täglich.log");
  EXPECT_FALSE(std::filesystem::exists(dir / "logs/Täglich.log"));

  // The fixed logs of the log folder.
  errors.clear();
  // Fixed logs are looked up by name in the log folder. A missing one yields an error containing
  // "not found!".
  c.ShowFixedLog("SvSmtp.log", 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("not found!"), std::string::npos);
  test::WriteFile(dir / "logs/SvFtp.log", "x");
  // Fixed logs open modal, and the caller's code page is passed through unchanged.
  c.ShowFixedLog("SvFtp.log", 65001);
  EXPECT_EQ(shown.back(), dir / "logs/SvFtp.log modal 65001");
  // DeleteFixedLog asks with the caller's own question text before it removes the file.
  c.DeleteFixedLog("SvFtp.log", "Delete FTP communication log file?");
  EXPECT_EQ(asked.back(), "Delete FTP communication log file?");
  EXPECT_FALSE(std::filesystem::exists(dir / "logs/SvFtp.log"));
}

TEST_F(MenuControllerTest, CompanionsStartWhereTheyExist) {
  // The fake runner records launches in Calls instead of starting processes, and the scoped object
  // routes the controller's starts to it.
  FakeProcessRunner runner;
  ScopedProcessRunner scoped(runner);
  // The companion is looked up in ProgramDir. While bin/SvPlaner is absent, the controller reports
  // it by name and launches nothing.
  c.StartCompanion(TCompanion::Planer);
  EXPECT_EQ(errors, std::vector<std::string>{"Program \"SvPlaner\" not found!"});
  EXPECT_TRUE(runner.Calls.empty());
  test::WriteFile(dir / "bin/SvPlaner", "#!/bin/sh\n");
  // Once the file exists with owner permissions, StartProgram succeeds and the runner receives the
  // program's full path under ProgramDir.
  std::filesystem::permissions(dir / "bin/SvPlaner", std::filesystem::perms::owner_all);
  errors.clear();
  EXPECT_TRUE(c.StartProgram("SvPlaner", ""));
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(runner.Calls.size(), 1u);
  EXPECT_EQ(runner.Calls[0].Program, dir / "bin/SvPlaner");
}

TEST_F(MenuControllerTest, UtilitiesMenuShowsTheStoredList) {
  test::WriteFile(dir / "bin/tool", "#!/bin/sh\n");
  TAppList list;
  list.AddApp("Disk tool", dir / "bin/tool");
  test::WriteFile(ps.IniName, "");
  // The list is stored in the settings file under kUtilitiesSection. A controller constructed
  // afterwards loads it and compares equal to it.
  list.SaveToIni(ps.IniName, kUtilitiesSection);
  TMainMenuController loaded(nullptr, ps);
  EXPECT_EQ(loaded.AppList, list);
  QMenu menu;
  menu.addAction("fixed");
  // The count 1 keeps the first, fixed action, then adds a separator and the entries. One fixed
  // item, one separator and one program make 3 actions, with the program at index 2.
  loaded.AttachUtilitiesMenu(&menu, 1);
  ASSERT_EQ(menu.actions().size(), 3);
  EXPECT_EQ(menu.actions()[2]->text(), "Disk tool");
}

TEST_F(MenuControllerTest, ChoosingTheActiveLanguageChangesNothing) {
  ScopedLanguageState keep;
  LanguageSettings().SaveLangSetting = false;
  LanguageSettings().CurrentLangCode = "en";
  // "EN" matches the current "en" regardless of case, so the click returns false and shows
  // nothing. Choosing "de" returns true, shows one info message and makes the current code start
  // with "de".
  EXPECT_FALSE(c.SetLanguageClick("EN"));
  EXPECT_TRUE(infos.empty());
  EXPECT_TRUE(c.SetLanguageClick("de"));
  EXPECT_EQ(infos.size(), 1u);
  EXPECT_TRUE(SameText(LanguageSettings().CurrentLangCode.substr(0, 2), "de"));
}

TEST_F(MenuControllerTest, ExportAndImportRoundTrip) {
  // Reading the imported settings again takes the user's folders: here.
  FakeSystemServices sys;
  sys.Home = dir / "home";
  sys.Env["HOME"] = dir / "home";
  sys.Env["XDG_CONFIG_HOME"] = dir / "home/.config";
  sys.Env["XDG_DATA_HOME"] = dir / "home/.local/share";
  ScopedSystemServices scoped_sys(sys);
  ps.TaskDir = dir / "tasks/";
  ps.Settings.Directories.TaskDir = dir / "tasks/";
  // The last export folder is the default handed to the folder prompt. The prompt answers without
  // the trailing slash, and the archive still lands at stick/SvSave.zip.
  ps.LastExport = dir / "stick/";
  test::WriteFile(dir / "tasks/Täglich.buj", "daily");
  test::WriteFile(dir / "tasks/Fotos an Oma.rsj", "restore");
  // notes.txt is not a task file. Only the .buj and .rsj files count, which gives "2 tasks" in the
  // message below.
  test::WriteFile(dir / "tasks/notes.txt", "not a task");
  ps.Settings.OtherSettings.DefDriveId = "Usb?";
  std::filesystem::create_directories(dir / "cfg");
  std::filesystem::create_directories(dir / "stick");
  int stored = 0;
  // BeforeExport runs once per export; the check below expects exactly one call.
  c.BeforeExport = [&stored] { ++stored; };
  c.Prompts.AskExport = [] { return true; };
  c.Prompts.ChooseExportFolder = [this](std::string& d) {
    EXPECT_EQ(d, dir / "stick/");
    d = dir / "stick";
    return true;
  };
  ASSERT_TRUE(c.ExportClick());
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(stored, 1);
  const std::string zip = dir / "stick/SvSave.zip";
  ASSERT_TRUE(std::filesystem::exists(zip));
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0], "2 tasks successfully exported to \"" + zip + "\"");
  // The archive opens in a standard tool: the settings first, then the tasks.
  const std::string listing =
      test::CommandOutput("/usr/bin/python3 -c 'import sys,zipfile; print(\"\\n\".join("
                          "zipfile.ZipFile(sys.argv[1]).namelist()))' " + test::ShellQuote(zip));
  // Python's zipfile lists the entries. The settings file must be the very first name, the tasks
  // sit under "Tasks/", and the text file is left out.
  EXPECT_EQ(listing.find("SvMain.ini"), 0u) << listing;
  EXPECT_NE(listing.find("Tasks/Täglich.buj"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("notes.txt"), std::string::npos) << listing;

  // A second export into the same folder asks before replacing.
  yes = false;
  // The archive now exists, so Confirm is asked about replacing it. The answer is no, so the
  // export returns false.
  EXPECT_FALSE(c.ExportClick());
  ASSERT_FALSE(asked.empty());
  EXPECT_NE(asked.back().find("already exists"), std::string::npos);

  // Import without the settings: the task files come back, the settings stay.
  std::filesystem::remove(dir / "tasks/Täglich.buj");
  std::filesystem::remove(dir / "tasks/Fotos an Oma.rsj");
  ps.Settings.OtherSettings.DefDriveId = "Changed?";
  int reloaded = 0;
  c.AfterImport = [&reloaded] { ++reloaded; };
  // Answer 0 imports only the tasks. Both task files come back, DefDriveId keeps its changed value
  // and AfterImport is not called.
  c.Prompts.AskImport = [] { return 0; };
  c.Prompts.ChooseImportArchive = [&zip](std::string& a) {
    EXPECT_EQ(a, zip);
    return true;
  };
  infos.clear();
  ASSERT_TRUE(c.ImportClick());
  EXPECT_EQ(test::ReadFile(dir / "tasks/Täglich.buj"), "daily");
  EXPECT_EQ(test::ReadFile(dir / "tasks/Fotos an Oma.rsj"), "restore");
  EXPECT_EQ(ps.Settings.OtherSettings.DefDriveId, "Changed?");
  EXPECT_EQ(reloaded, 0);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_NE(infos[0].find("2 tasks successfully imported"), std::string::npos);

  // With the settings: they are read again and the window shows them.
  c.Prompts.AskImport = [] { return 256; };
  ASSERT_TRUE(c.ImportClick());
  EXPECT_EQ(ps.IniName, dir / "cfg/SvMain.ini");
  EXPECT_EQ(ps.Settings.OtherSettings.DefDriveId, "Usb?");
  EXPECT_EQ(reloaded, 1);
  // Cancelled at the question: nothing.
  c.Prompts.AskImport = [] { return -1; };
  // Answer -1 cancels at the question, and ImportClick returns false.
  EXPECT_FALSE(c.ImportClick());
}

}  // namespace
}  // namespace sv
