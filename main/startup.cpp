#include "main/startup.h"

#include <cstdio>

#include "backup/run/shadow_copy.h"
#include "engine/staging_stream.h"
#include "foundation/bu_consts.h"
#include "foundation/exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/languages.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_identity.h"
#include "foundation/settings_location.h"
#include "foundation/win_api_services.h"
#include "main/backup_job_runner.h"
#include "main/command_jobs.h"
#include "main/command_line.h"
#include "main/program_settings.h"

namespace sv {
namespace {

// A folder of the command line: placeholders expanded, relative to the
// current folder, with a trailing '/'; '' stays ''.
std::string CommandFolder(const std::string& value) {
  if (value.empty()) return value;
  const std::string expanded =
      ExpandPathPlaceholders(ReplaceWord(value, "%progpath%", RemovePathDelimiter(AppPath())));
  return AddPathDelimiter(ExpandRelativePath(CurrentDir(), expanded));
}

}  // namespace

bool SkipsInstanceCheck(int start_options) {
  return (start_options & (soBatch | soEdit | soEndAction | soIniGiven)) != 0;
}

std::string ApplicationTitle(int start_options) {
  return (start_options & (soBatch | soEndAction)) ? "Savrin-Batch" : "Savrin";
}

void StartLanguage(const std::vector<std::string>& args) {
  // The shared configuration file lies in the settings folder (the registry
  // value, else "SvMain6/" below the application-data folder); "lang:",
  // "ini:" and "portable" of the command line may override both.
  InitLanguage(GetRegistryIniPath(kSettingsSubDir), kLanguageCfgName, {}, args);
}

int RunSvMain(const std::vector<std::string>& args, TBackupJobRunner* runner,
              TJobPrompts* prompts, TTaskPrompts* task_prompts, TRunFrontEnd* front,
              int extra_start_options) {
  // Every text from here on, the help included, is in the user's language.
  StartLanguage(args);
  const TStartScan scan = ScanStartOptions(args);
  if (scan.Help) {
    std::fputs(CommandLineHelpText().c_str(), stdout);
    return 0;
  }
  TJobPrompts terminal;
  TJobPrompts& out = prompts ? *prompts : terminal;
  if (scan.StartOptions & soElevate)
    out.Message("Running with administrator rights is not available here; going on as the "
                "current user.");

  // Relative response files are looked for in the settings folder, which
  // the command line itself may still change.
  std::string app_data, documents, program_files;
  GetDefaultDirs(app_data, documents, program_files);
  TCommandLine cl = ParseCommandLine(args, GetRegistryIniPath(app_data));
  for (const std::string& w : cl.Warnings) out.Message(w);

  const TSettingsLocation loc = LocateSettingsFile(cl.IniName, cl.IsPortable);
  TSuiteGlobals globals;
  ScopedSuiteGlobals scoped_globals(globals);
  globals.SettingsDir = loc.SettingsDir;
  globals.SettingsFileName = loc.SettingsFileName;
  globals.DocumentsDir = loc.DocumentsDir;
  globals.WorkTempDir = GetWorkTempDir();
  // Staging files that a killed run, restore or verification left behind
  // (they may hold decrypted data) go before anything else is done.
  RemoveStaleStaging(globals.WorkTempDir);
  globals.StartSource = cl.StartSource;
  globals.LogonUserName = GetUserLoginName();

  TSettingsContext ctx;
  ctx.ProgramDir = AppPath();
  ctx.ProgramName = AppName();
  ctx.DocumentsDir = loc.DocumentsDir;
  ctx.DefaultTaskDir = AddPathDelimiter(loc.DocumentsDir + "SvMain");
  ctx.DefaultTempDir = globals.WorkTempDir;
  ctx.SettingsDir = loc.SettingsDir;
  ctx.IniLoc = loc.IniLoc;
  ctx.CmdTaskDir = CommandFolder(!cl.DirName.empty() ? cl.DirName : loc.TaskDir);
  ctx.CmdTempDir = CommandFolder(cl.TDir);
  ctx.CmdLogDir = CommandFolder(!cl.LDir.empty() ? cl.LDir : loc.LogDir);
  ctx.ResetForm = cl.ResetForm;

  TProgramSettings settings(ctx);
  try {
    settings.Read(loc.SettingsFileName, ctx);
  } catch (const Exception& e) {
    out.Message(e.what());
  }
  globals.ProgramSettings = settings.Settings;
  // The run reads the folders in use from the program settings.
  globals.ProgramSettings.Directories.TaskDir = settings.TaskDir;
  globals.ProgramSettings.Directories.LogDir = settings.LogDir;
  globals.ProgramSettings.Directories.TempDir = settings.TempDir;
  globals.CurrentTaskDir = settings.TaskDir;
  globals.DefaultLogName = settings.DefaultLogName;
  // Snapshots that a killed run left behind go first (nothing to do without
  // administrator rights).
  RemoveLeftoverShadowCopies(settings.Settings.OtherSettings.VssLog ? GetLogDir() + "SvVss.log" : "");

  TJobContext job;
  job.ProgramPath = AppPath() + AppName();
  job.IniName = loc.SettingsFileName;
  job.SettingsDir = loc.SettingsDir;
  job.CmdLogDir = ctx.CmdLogDir;
  job.BatchLogon = IsBatchLogon(globals.LogonUserName);
  job.StartOptions = scan.StartOptions | extra_start_options;

  std::unique_ptr<TRunBackupJobRunner> real;
  if (!runner) {
    real = std::make_unique<TRunBackupJobRunner>(settings.Settings.ViewSettings.AutoWaitTime, front);
    real->SetTaskPrompts(task_prompts);
    runner = real.get();
  }
  TCommandJobs jobs(cl, settings, job, *runner, out);
  return jobs.Run();
}

}  // namespace sv
