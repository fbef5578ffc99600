// The lines a real run writes into its log, case by case: each case sets up
// a task, runs it (twice where the second run is the one looked at) and
// names lines that must be there and texts that must not.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "backup/run/backup_run.h"
#include "backup/run/dest_folders.h"
#include "foundation/bu_consts.h"
#include "foundation/text_filter.h"
#include "tests/backup/run/run_test_support.h"
#include "tests/support/test_support.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::WriteFile;

// This bit is added to the log mode word of every case.
constexpr int kSummary = 0x80;

// cancel and dest_ends have defaults, so a case that gives only the first nine fields neither
// cancels nor checks the "Dest.:" line.
struct LogTextCase {
  const char* name;
  int log_mode;                                   // the task's log mode word
  std::function<void(TBackupTaskData&)> task;     // changes of the task
  std::function<void(TExtensionList&)> folder;    // changes of the source folder
  std::function<void(const std::string& dest)> before;  // work on the destination
  bool second_run;                                // the log of a second run is looked at
  std::vector<std::string> lines;                 // whole lines that must be there
  std::vector<std::string> parts;                 // texts that must be there
  std::vector<std::string> absent;                // texts that must not
  bool cancel = false;                            // the user stops at the first copy
  // When set, some line must start with "    Dest.: ", the destination and a slash, and end in
  // this text.
  const char* dest_ends = nullptr;                // how the "Dest.:" line ends
};

// Stops the run as the first file is being copied.
class CancellingUi : public THeadlessRunInterface {
 public:
  // The base class shows the prompt first. Each later "is being copied" prompt calls Stop again,
  // which does no harm once the run is stopping.
  void SetPrompt(const std::string& hint, const std::string& text) override {
    THeadlessRunInterface::SetPrompt(hint, text);
    if (cancel && hint == "is being copied") Stop();
  }
  bool cancel = false;
};

// DestMode 3 with no compression gives plain copies. Cases that need an archive set DestMode 4 or
// 5 afterwards.
void Plain(TBackupTaskData& t) {
  t.DestMode = 3;
  t.Compress = false;
  t.CompressAsZip = false;
  t.CreationTime = false;
}

// The '\r' of each CR LF line is dropped so lines compare equal to the plain strings of the cases.
// A text ending in a line break yields no empty last line.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// gtest then prints a failing case by its name instead of its raw bytes.
void PrintTo(const LogTextCase& c, std::ostream* os) { *os << c.name; }

class RunLogTextsTest : public test::BackupRunFixture,
                        public ::testing::WithParamInterface<LogTextCase> {
 protected:
  // Plain runs before the case's own changes, so a case can override any of its settings.
  void WriteTaskFor(const LogTextCase& c) {
    TBackupForm form;
    form.NewEmptyTask();
    form.Task.Destination = dest_;
    form.Task.TaskProtMode = c.log_mode;
    form.Task.TaskLogName = log_;
    test::AddSourceFolders(form, {src_});
    Plain(form.Task);
    if (c.task) c.task(form.Task);
    // Dir(0) is the only source folder, added just above.
    if (c.folder) c.folder(form.Dir(0));
    ASSERT_TRUE(form.WriteTaskFile(task_));
  }

  // Runs the task; the log text this run added.
  std::string Run(bool cancel) {
    // The log file grows across runs, so only the text after its earlier length belongs to this
    // run.
    const size_t offset = fs::exists(log_) ? Log().size() : 0;
    CancellingUi ui;
    ui.cancel = cancel;
    // The result code is ignored: the cases judge only the log.
    RunTask(ui);
    return Log().substr(offset);
  }
};

TEST_P(RunLogTextsTest, WritesTheLines) {
  const LogTextCase& c = GetParam();
  WriteSourceTree();
  for (const char* f : {"a.txt", "sub/b.txt", "sub/deep/c.dat"})
    fs::last_write_time(fs::path(src_) / f, fs::file_time_type::clock::now() - std::chrono::hours(30000));
  WriteTaskFor(c);
  // The first run cancels only if it is the run looked at. With a second run, the first one must
  // complete and fill the destination.
  std::string log = Run(c.cancel && !c.second_run);
  // The hook runs after the first run even when no second run follows, and then it changes nothing
  // that is looked at.
  if (c.before) c.before(dest_);
  if (c.second_run) log = Run(c.cancel);
  const std::vector<std::string> lines = LinesOf(log);
  // Entries of lines must equal a whole line, while parts and absent are matched anywhere in the
  // text, across line breaks too.
  for (const std::string& want : c.lines) {
    bool found = false;
    for (const std::string& line : lines) found = found || line == want;
    EXPECT_TRUE(found) << "line missing: [" << want << "]\n" << log;
  }
  if (c.dest_ends) {
    bool found = false;
    for (const std::string& line : lines)
      found = found || (line.rfind("    Dest.: " + dest_ + "/", 0) == 0 && line.ends_with(c.dest_ends));
    EXPECT_TRUE(found) << "no Dest.: line ending in " << c.dest_ends << "\n" << log;
  }
  for (const std::string& part : c.parts) EXPECT_TRUE(Has(log, part)) << "missing: [" << part << "]\n" << log;
  for (const std::string& part : c.absent) EXPECT_FALSE(Has(log, part)) << "unwanted: [" << part << "]\n" << log;
}

// Only *.txt files are selected, so sub/deep/c.dat becomes the "Not selected" file of the verbose
// walk.
void IncludeTextFiles(TExtensionList& folder) {
  folder.FFilter->SetFilter("*.txt");
  folder.FFilter->SetMode(fmInclude);
}

// A destination folder with one file and no source folder. Synchronising deletes it and reports
// "(1 file)".
void OrphanFolder(const std::string& dest) { WriteFile(fs::path(dest) / "Docs/gone/x.txt", "x"); }

// An empty copy of a source folder none of whose files is selected.
void EmptyDeepFolder(const std::string& dest) { fs::create_directories(fs::path(dest) / "Docs/sub/deep"); }

// These four settings produce the header lines expected by HeaderListsSettingsAndOptions.
void SettingsAndOptions(TBackupTaskData& t) {
  t.Verify = true;
  t.EmptyDirs = true;
  t.SyncMode = 2;
  t.KeepBak = true;
}

// Lines of a verbose log begin with the time, which takes the place of their
// first three blanks ("  hh:nn:ss.zzz:   Current directory: ...").
const LogTextCase kCases[] = {
    {"FilterLineOfEveryFile", 2 | kSummary, nullptr, nullptr, nullptr, false,
     {"    Filter: All files"}, {}, {}},
    {"FilterLineOfANameFilter", 2 | kSummary, nullptr, IncludeTextFiles, nullptr, false,
     {"    Filter: only *.txt"}, {}, {}},
    {"UpToDateInVerboseLog", 3 | kSummary, nullptr, nullptr, nullptr, true, {},
     {"File at destination is up to date: \"a.txt\" (", " <-> "}, {"* File at"}},
    {"UpToDateUnderTheDetailsBit", 2 | lmWarnings | kSummary, nullptr, nullptr, nullptr, true, {},
     {"      * File at destination is up to date: \"a.txt\" ("}, {" <-> "}},
    {"NoUpToDateLinesInALongLog", 2 | kSummary, nullptr, nullptr, nullptr, true, {}, {},
     {"File at destination is up to date"}},
    {"ArchiveOfTheTaskOnTheDestLine", 2 | kSummary, [](TBackupTaskData& t) { t.DestMode = 4; }, nullptr,
     nullptr, false, {}, {}, {}, false, ".zip"},
    {"ArchiveOfTheFolderOnTheDestLine", 2 | kSummary, [](TBackupTaskData& t) { t.DestMode = 5; }, nullptr,
     nullptr, false, {}, {}, {}, false, ".zip"},
    {"CancelledArchiveIsNamed", 2 | kSummary, [](TBackupTaskData& t) { t.DestMode = 4; }, nullptr, nullptr,
     false, {}, {}, {"Zip archive \"\" was not created!"}, true},
    {"CancelledFolderArchiveIsNamed", 2 | kSummary, [](TBackupTaskData& t) { t.DestMode = 5; }, nullptr,
     nullptr, false, {}, {}, {"Zip archive \"\" was not created!"}, true},
    {"DeletedOrphanFolderWithItsCount", 2 | kSummary, [](TBackupTaskData& t) { t.SyncMode = 1; }, nullptr,
     OrphanFolder, true, {}, {"Directory was deleted: \"", "\" (1 file)"}, {"\"  (1 file)"}},
    {"DeletedOrphanFolderInAVerboseLog", 3 | kSummary, [](TBackupTaskData& t) { t.SyncMode = 1; }, nullptr,
     OrphanFolder, true, {}, {":  -> Directory was deleted: \""}, {}},
    {"HeaderListsSettingsAndOptions", 2 | kSummary, SettingsAndOptions, nullptr, nullptr, false,
     {"  Settings: Verify copied files", "            Delete empty directories at destination",
      "  Options:  Synchronize - Selected files, retain other",
      "            Security backup of old file versions: During backup"},
     {"\n  Computer: ", "\n  Method: "}, {}},
    {"HeaderNamesTheTaskFileInAVerboseLog", 3 | kSummary, nullptr, nullptr, nullptr, false, {},
     {"\n  Filename: "}, {}},
    {"WalkLinesInAVerboseLog", 3 | kSummary, nullptr, IncludeTextFiles, nullptr, false, {},
     {":   Current directory: \"", ":   Scan for files in \"", ":   Not selected: \"sub/deep/c.dat\" (",
      " -> not present\r\n"},
     {}},
    {"EmptyDestinationFolderIsDeleted", 3 | kSummary, [](TBackupTaskData& t) { t.EmptyDirs = true; },
     IncludeTextFiles, EmptyDeepFolder, true, {}, {":   Empty directory was deleted: \""}, {"Error deleting directory"}},
};

// Each instance is named by the case's name field, which must therefore be a valid, unique test
// name.
INSTANTIATE_TEST_SUITE_P(Runs, RunLogTextsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LogTextCase>& info) { return std::string(info.param.name); });

// NTFS raises no warning, while FAT raises one per option in the order streams, summaries,
// permissions. BTRFS raises two, and a task with none of the options gets no warning even on FAT.
TEST(SourceFileSystemWarnings, NameTheOptionsTheSourceCannotServe) {
  TBackupTaskData task;
  task.CopyAltStreams = true;
  task.CopySummary = true;
  task.CopyPermissions = true;
  EXPECT_TRUE(SourceFileSystemWarnings(task, fsNtfs).empty());
  const std::vector<std::string> fat = SourceFileSystemWarnings(task, fsFat);
  ASSERT_EQ(fat.size(), 3u);
  EXPECT_EQ(fat[0], "The file system at the source does not support alternate data streams!");
  EXPECT_EQ(fat[1], "The file system at the source does not support document summaries!");
  EXPECT_EQ(fat[2], "The file system at the source does not support file permissions!");
  const std::vector<std::string> btrfs = SourceFileSystemWarnings(task, fsBTRFS);
  ASSERT_EQ(btrfs.size(), 2u);  // permissions are kept there
  task = TBackupTaskData();
  EXPECT_TRUE(SourceFileSystemWarnings(task, fsFat).empty());
}

}  // namespace
}  // namespace sv
