// The restore run on backups made by our own backup run: every stored form
// and the main layouts restore byte-equal trees with their times (and, for
// separate files, their modes); a cancel in the middle of a large file
// keeps the file it would have replaced; hostile archives, gzip names and
// link descriptions write nothing outside the target folder;
// synchronisation and the old ClearDest key never empty a target.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "engine/backup_probes.h"
#include "foundation/date_time.h"
#include "foundation/file_security.h"
#include "foundation/long_path_files.h"
#include "foundation/unicode.h"
#include "tests/backup/run/run_test_support.h"
#include "tools/restore_dialog.h"
#include "tools/restore_engine.h"

namespace sv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

constexpr const char* kPassword = "correct horse battery";
constexpr int64_t kTime2020 = 1589000000;

struct TFormCase {
  const char* name;
  int dest_mode;
  bool compress, as_zip, encrypt;
  bool own_time;  // the stored form holds the file's time in its own header
};

std::ostream& operator<<(std::ostream& os, const TFormCase& c) { return os << c.name; }

// What a tree holds: per relative path, content, mode bits and mtime.
struct TEntryState {
  std::string content;
  unsigned mode = 0;
  int64_t mtime = 0;
  bool operator==(const TEntryState&) const = default;
};
using TTreeState = std::map<std::string, TEntryState>;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TTreeState ReadTree(const fs::path& root) {
  TTreeState tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    struct stat st{};
    stat(e.path().c_str(), &st);
    tree[fs::relative(e.path(), root).string()] = {ReadFile(e.path()), st.st_mode & 07777,
                                                   static_cast<int64_t>(st.st_mtime)};
  }
  return tree;
}

// The folder below `root` that holds the restored "a.txt" ("" when none).
fs::path FindRestoredRoot(const fs::path& root) {
  if (fs::exists(root / "a.txt")) return root;
  if (!fs::exists(root)) return {};
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().filename() == "a.txt" &&
        fs::exists(e.path().parent_path() / "Grüße und Spaß.txt"))
      return e.path().parent_path();
  return {};
}

// A user's data as a restore must bring it back.
class RestoreRunTest : public test::BackupRunFixture {
 protected:
  RestoreRunTest() {
    WriteSourceTree();
    WriteFile(fs::path(src_) / "Grüße und Spaß.txt", "umlauts and spaces");
    WriteFile(fs::path(src_) / "empty.txt", "");
    WriteFile(fs::path(src_) / "sub/deep/a/b/c/d/e/f/g/h/long folder name/deep file.txt", "deep");
    std::string noise(150000, '\0');
    unsigned x = 7;
    for (char& ch : noise) ch = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    WriteFile(fs::path(src_) / "sub/noise.bin", noise);
    SetUsersModesAndTimes(src_);
    rsj_ = tmp_ / "tasks/back.rsj";
    rlog_ = tmp_ / "logs/restore.log";
    restored_ = tmp_ / "restored";
  }

  static void SetUsersModesAndTimes(const std::string& root) {
    const FILETIME t2020 = UnixTimeToFileTime(kTime2020);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      chmod(e.path().c_str(), e.path().filename() == "a.txt" ? 0640 : 0600);
      XlSetFileTime(e.path().string(), FileTimeToLocalFileTime(t2020));
    }
  }

  void Backup(const TFormCase& c) {
    WriteTask({src_}, [&](TBackupTaskData& t) {
      t.DestMode = c.dest_mode;
      t.Compress = c.compress;
      t.CompressAsZip = c.as_zip;
      t.CreationTime = false;
      t.ZipName = "Docs-zip";
      if (c.encrypt) {
        t.Encrypt = true;
        t.FixPassword = true;
        t.CryptPwd = kPassword;
      }
    });
    THeadlessRunInterface ui;
    ASSERT_EQ(RunTask(ui), 0) << Log();
  }

  // A restore task preset from the backup task into `restored_`.
  void WriteRestoreTask(const std::string& password,
                        const std::function<void(TRestoreTask&)>& change = nullptr) {
    TRestoreDialog dialog;
    dialog.RestoreDir(task_);
    dialog.Task.Origin = false;
    dialog.Task.DestDir = restored_;
    dialog.Task.TaskLogName = rlog_;
    dialog.Task.ProtMode = 2 | 0x80;
    dialog.Task.DefPwd = password;
    dialog.Task.Overwrite = roAll;
    dialog.Task.CopyPermissions = true;
    if (change) change(dialog.Task);
    ASSERT_TRUE(dialog.SaveTask(rsj_)) << dialog.LastError;
  }

  // Runs the .rsj unattended in `ctx`; the exit state.
  int Restore(TToolRunContext& ctx) {
    fs::remove(rlog_);
    TRestoreDialog dialog;
    TRestoreEngine engine(dialog.Task, ctx);
    engine.StartRestore(rsj_, 2, 0, 0, iaQuiet);
    restored_count_ = engine.Restored;
    errors_ = engine.Errors;
    status_ = engine.StatusText;
    return ctx.ExitState();
  }
  int Restore() {
    THeadlessToolContext ctx;
    return Restore(ctx);
  }

  std::string RLog() { return ReadFile(rlog_); }

  std::string rsj_, rlog_, restored_;
  int restored_count_ = 0, errors_ = 0;
  std::string status_;
};

constexpr int kSourceFiles = 7;

const TFormCase kForms[] = {
    {"plain_mode3", 3, false, false, false, false},
    {"gz_mode3", 3, true, false, false, true},
    {"gze_mode3", 3, true, false, true, true},
    {"enc_mode3", 3, false, false, true, true},
    {"onezip_mode3", 3, true, true, false, true},
    {"onezip_aes_mode3", 3, true, true, true, true},
    {"plain_mode0", 0, false, false, false, false},
    {"gz_mode1", 1, true, false, false, true},
    {"plain_mode2", 2, false, false, false, false},
    {"zip_mode4", 4, true, false, false, false},
    {"zip_aes_mode4", 4, true, false, true, false},
    {"zip_mode5", 5, true, false, false, false},
    {"zip_mode6", 6, true, false, false, false},
    {"zip_aes_mode7", 7, true, false, true, false},
};

class RestoreFormTest : public RestoreRunTest, public ::testing::WithParamInterface<TFormCase> {};

TEST_P(RestoreFormTest, BackupThenRestoreGivesTheSameTree) {
  const TFormCase& c = GetParam();
  Backup(c);
  WriteRestoreTask(c.encrypt ? kPassword : "");
  ASSERT_EQ(Restore(), 0) << RLog();
  EXPECT_EQ(restored_count_, kSourceFiles) << RLog();
  const fs::path root = FindRestoredRoot(restored_);
  ASSERT_FALSE(root.empty()) << RLog();
  TTreeState want = ReadTree(src_);
  TTreeState got = ReadTree(root);
  TTreeState stored = ReadTree(dest_);
  ASSERT_EQ(got.size(), want.size()) << RLog();
  for (auto& [path, state] : want) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(got.count(path));
    EXPECT_EQ(got[path].content, state.content);
    // Separate files: mode (and, for plain copies, time) as the run stored
    // them on the backup file; the time from the form's own header.
    const TEntryState* copy = nullptr;
    for (const auto& [spath, sstate] : stored) {
      for (const char* ext : {"", ".gz", ".gze", ".enc", ".zip"})
        if (spath == path + ext || EndsWith(spath, "/" + path + ext)) copy = &sstate;
    }
    if (c.dest_mode < 4) {
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(got[path].mode, copy->mode);
      EXPECT_EQ(got[path].mtime, c.own_time ? state.mtime : copy->mtime);
      // The run keeps the source's mode and time on its copies: 0600 and
      // 2020 come back.
      EXPECT_EQ(got[path].mode, state.mode);
      EXPECT_EQ(got[path].mtime, state.mtime);
    } else {
      EXPECT_EQ(got[path].mtime, state.mtime);
    }
  }
  EXPECT_NE(RLog().find("Status: OK (7 files restored)"), std::string::npos) << RLog();

  // Again with "no existing files": everything is skipped, nothing changes.
  WriteRestoreTask(c.encrypt ? kPassword : "", [](TRestoreTask& t) { t.Overwrite = roNone; });
  EXPECT_EQ(Restore(), 0) << RLog();
  EXPECT_EQ(restored_count_, 0);
  EXPECT_NE(RLog().find("No matching files for Restore found!"), std::string::npos) << RLog();
}

INSTANTIATE_TEST_SUITE_P(Forms, RestoreFormTest, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// A run interface that asks to stop once a file is partly written.
class StopMidFileUi : public THeadlessRunInterface {
 public:
  void SetStepProgress(int percent) override {
    if (percent > 0 && percent < 100) Stop();
  }
};

class TestContext : public TToolRunContext {
 public:
  explicit TestContext(TRunInterface& ui) : TToolRunContext(ui) {}
  TPasswordAnswer AskPassword(const std::string&, const std::string&, bool, std::string&) override {
    return paCancel;
  }
};

TEST_F(RestoreRunTest, CancelInTheMiddleOfALargeFileKeepsTheOldTarget) {
  globals_.ProgramSettings.CopySettings.BufferSize = 0x10000;
  std::string large(6 << 20, '\0');
  unsigned x = 3;
  for (char& ch : large) ch = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  WriteFile(fs::path(src_) / "large.bin", large);
  for (const TFormCase& c : {TFormCase{"plain", 3, false, false, false, false},
                             TFormCase{"gz", 3, true, false, false, true},
                             TFormCase{"zip", 7, true, false, false, true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest_);
    fs::remove_all(restored_);
    Backup(c);
    WriteRestoreTask("", [](TRestoreTask& t) { t.FilterMode = fmInclude; t.FilterText = "large.bin"; });
    // The old file at the place the restore goes to.
    const std::string target_dir = c.dest_mode == 3 ? restored_ + "/Docs" : restored_;
    WriteFile(fs::path(target_dir) / "large.bin", "the user's old file");
    StopMidFileUi ui;
    TestContext ctx(ui);
    EXPECT_EQ(Restore(ctx), 5) << RLog();
    EXPECT_EQ(ReadFile(fs::path(target_dir) / "large.bin"), "the user's old file");
    for (const auto& e : fs::directory_iterator(target_dir))
      EXPECT_EQ(e.path().filename(), "large.bin") << "no temporary file is left";
  }
}

TEST_F(RestoreRunTest, ModesTimesAndExtendedAttributesOfTheBackupComeBack) {
  // Separate files as a run that keeps permissions stores them.
  const fs::path backup = tmp_.path() / "kept";
  WriteFile(backup / "private key.txt", "secret");
  WriteFile(backup / "Ordner ä/shared.txt", "shared");
  WriteFile(backup / "back\\slash.txt", "a Linux name");  // not a folder separator here
  chmod((backup / "private key.txt").c_str(), 0600);
  chmod((backup / "Ordner ä/shared.txt").c_str(), 0644);
  const bool xattrs = WriteAltStream((backup / "private key.txt").string(), "note", "kept") == 0;
  SetUsersModesAndTimes(backup.string());
  chmod((backup / "private key.txt").c_str(), 0600);
  chmod((backup / "Ordner ä/shared.txt").c_str(), 0640);
  TRestoreTask t = DefaultRestoreTask();
  t.Source = backup;
  t.DestDir = restored_;
  t.CopyPermissions = true;
  t.CopyAltStreams = true;
  t.Overwrite = roAll;
  t.TaskLogName = rlog_;
  t.ProtMode = 2 | 0x80;
  ::sv::WriteRestoreTask(rsj_, t);
  // An old file in the way is replaced.
  WriteFile(fs::path(restored_) / "private key.txt", "old");
  chmod((fs::path(restored_) / "private key.txt").c_str(), 0666);
  ASSERT_EQ(Restore(), 0) << RLog();
  TTreeState got = ReadTree(restored_);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got["back\\slash.txt"].content, "a Linux name");
  EXPECT_EQ(got["private key.txt"], (TEntryState{"secret", 0600, kTime2020}));
  EXPECT_EQ(got["Ordner ä/shared.txt"], (TEntryState{"shared", 0640, kTime2020}));
  if (xattrs) {
    std::string note;
    EXPECT_EQ(ReadAltStream(restored_ + "/private key.txt", "note", note), 0);
    EXPECT_EQ(note, "kept");
  }
}

TEST_F(RestoreRunTest, RestoreToTheSourceFoldersThroughTheDriveFolders) {
  Backup({"plain_mode0", 0, false, false, false, false});
  const TTreeState before = ReadTree(src_);
  struct stat tmp_before{};
  stat(tmp_.path().c_str(), &tmp_before);
  fs::remove_all(tmp_.path() / "data");
  WriteRestoreTask("", [](TRestoreTask& t) { t.Origin = true; });
  TRestoreTask t = DefaultRestoreTask();
  ReadRestoreTask(rsj_, t);
  ASSERT_TRUE(t.Origin);
  ASSERT_EQ(Restore(), 0) << RLog();
  const TTreeState after = ReadTree(src_);
  ASSERT_EQ(after.size(), before.size()) << RLog();
  for (const auto& [path, state] : before) EXPECT_EQ(after.at(path).content, state.content) << path;
  // A folder that was there keeps its own permissions.
  struct stat tmp_after{};
  stat(tmp_.path().c_str(), &tmp_after);
  EXPECT_EQ(tmp_after.st_mode, tmp_before.st_mode);
  EXPECT_NE(RLog().find("to source directory (/)"), std::string::npos) << RLog();
}

// ---- Hostile input ----------------------------------------------------------------

// A stored zip archive with the given member names and contents.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
  auto put16 = [](std::string& s, unsigned v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); };
  auto put32 = [&](std::string& s, uint32_t v) { put16(s, v & 0xFFFF); put16(s, v >> 16); };
  std::string data, central;
  for (const auto& [name, content] : members) {
    const uint32_t crc = UpdateCrc32(0, content.data(), content.size());
    const uint32_t offset = static_cast<uint32_t>(data.size());
    std::string local;
    put32(local, 0x04034b50); put16(local, 20); put16(local, 0); put16(local, 0);
    put16(local, 0); put16(local, 0x5021);  // time, date (2020-01-01)
    put32(local, crc); put32(local, content.size()); put32(local, content.size());
    put16(local, name.size()); put16(local, 0);
    data += local + name + content;
    std::string c;
    put32(c, 0x02014b50); put16(c, 20); put16(c, 20); put16(c, 0); put16(c, 0);
    put16(c, 0); put16(c, 0x5021); put32(c, crc); put32(c, content.size()); put32(c, content.size());
    put16(c, name.size()); put16(c, 0); put16(c, 0); put16(c, 0); put16(c, 0); put32(c, 0x20);
    put32(c, offset);
    central += c + name;
  }
  std::string end;
  put32(end, 0x06054b50); put16(end, 0); put16(end, 0); put16(end, members.size());
  put16(end, members.size()); put32(end, central.size()); put32(end, data.size()); put16(end, 0);
  return data + central + end;
}

// Every regular file and link below `root`, except below `inside`.
std::vector<std::string> FilesOutside(const fs::path& root, const fs::path& inside) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path() == inside) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->path().filename().string().find("evil") != std::string::npos) out.push_back(it->path());
  }
  return out;
}

TEST_F(RestoreRunTest, HostileArchiveWritesNothingOutsideTheTarget) {
  const std::string zip = tmp_ / "hostile/Bad.zip";
  WriteFile(zip, StoredZip({{"../evil1.txt", "x"},
                            {"ok/../../evil2.txt", "x"},
                            {"/tmp-abs-evil3.txt", "abs"},
                            {"..\\evil4.txt", "x"},
                            {"fine.txt", "fine"}}));
  TRestoreTask t = DefaultRestoreTask();
  t.Source = zip;
  t.RestMode = 2;
  t.DestDir = restored_;
  t.Overwrite = roAll;
  t.TaskLogName = rlog_;
  t.ProtMode = 2 | 0x80;
  ::sv::WriteRestoreTask(rsj_, t);
  EXPECT_EQ(Restore(), 4) << RLog();
  EXPECT_EQ(ReadFile(fs::path(restored_) / "fine.txt"), "fine");
  // An absolute name lands inside, as the zip format has always done.
  EXPECT_EQ(ReadFile(fs::path(restored_) / "tmp-abs-evil3.txt"), "abs");
  EXPECT_TRUE(FilesOutside(tmp_.path(), restored_).empty());
  EXPECT_FALSE(fs::exists("/tmp-abs-evil3.txt"));
}

TEST_F(RestoreRunTest, GzipNameWithDotDotIsRefused) {
  Backup({"gz", 3, true, false, false, true});
  const std::string gz = dest_ + "/Docs/a.txt.gz";
  std::string bytes = ReadFile(gz);
  const size_t at = bytes.find("a.txt");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 5, "../ev");  // same length: the header now names "../ev"
  WriteFile(gz, bytes);
  WriteRestoreTask("");
  EXPECT_EQ(Restore(), 4) << RLog();
  EXPECT_EQ(errors_, 1) << RLog();
  EXPECT_FALSE(fs::exists(fs::path(restored_) / "ev"));
  EXPECT_FALSE(fs::exists(tmp_.path() / "ev"));
  EXPECT_TRUE(fs::exists(fs::path(restored_) / "Docs/sub/b.txt"));
}

TEST_F(RestoreRunTest, NoFileIsWrittenThroughALinkRestoredEarlier) {
  // A backup of separate files whose link description leads out of the
  // target, followed by a folder of the same name with a file in it.
  const fs::path backup = tmp_.path() / "linkbackup";
  const fs::path outside = tmp_.path() / "outside";
  fs::create_directories(outside);
  WriteFile(backup / "escape.svlink", "\xEF\xBB\xBF# Junction\r\n" + outside.string() + "\r\n1\r\n");
  WriteFile(backup / "escape/evil.txt", "through the link");
  WriteFile(backup / "plain.txt", "plain");
  TRestoreTask t = DefaultRestoreTask();
  t.Source = backup;
  t.DestDir = restored_;
  t.AllowJunctions = true;
  t.Overwrite = roAll;
  t.TaskLogName = rlog_;
  t.ProtMode = 2 | 0x80;
  ::sv::WriteRestoreTask(rsj_, t);
  EXPECT_EQ(Restore(), 4) << RLog();
  EXPECT_TRUE(fs::is_symlink(fs::path(restored_) / "escape")) << RLog();
  EXPECT_FALSE(fs::exists(outside / "evil.txt")) << RLog();
  EXPECT_EQ(ReadFile(fs::path(restored_) / "plain.txt"), "plain");
}

TEST_F(RestoreRunTest, LinkDescriptionsWithoutThirdLineAndWithDotDotNames) {
  const fs::path backup = tmp_.path() / "linkbackup";
  fs::create_directories(tmp_.path() / "linked");
  WriteFile(backup / "docs.svlink", "\xEF\xBB\xBF# Junction\r\n" + (tmp_ / "linked") + "\r\n");
  TRestoreTask t = DefaultRestoreTask();
  t.Source = backup;
  t.DestDir = restored_;
  t.AllowJunctions = true;
  t.TaskLogName = rlog_;
  t.ProtMode = 2 | 0x80;
  ::sv::WriteRestoreTask(rsj_, t);
  EXPECT_EQ(Restore(), 0) << RLog();
  EXPECT_EQ(fs::read_symlink(fs::path(restored_) / "docs"), tmp_.path() / "linked");
  // Without "Junctions" a description is not restored at all.
  fs::remove_all(restored_);
  t.AllowJunctions = false;
  ::sv::WriteRestoreTask(rsj_, t);
  EXPECT_EQ(Restore(), 0) << RLog();
  EXPECT_FALSE(fs::exists(fs::path(restored_) / "docs"));
}

// ---- Synchronisation and ClearDest --------------------------------------------------

TEST_F(RestoreRunTest, ClearDestNeverEmptiesTheTarget) {
  Backup({"plain", 3, false, false, false, true});
  WriteRestoreTask("");
  WriteFile(fs::path(restored_) / "keep me.txt", "user data");
  // The old key, as an old task file may hold it.
  std::string text = Utf16LeToUtf8(std::string_view(ReadFile(rsj_)).substr(2));
  text.replace(text.find("[Restore]\r\n"), 11, "[Restore]\r\nClearDest=1\r\n");
  WriteFile(rsj_, "\xEF\xBB\xBF" + text);
  EXPECT_EQ(Restore(), 0) << RLog();
  EXPECT_EQ(ReadFile(fs::path(restored_) / "keep me.txt"), "user data");
}

TEST_F(RestoreRunTest, SynchronizeOnlyWithTheOptionAndNeverAgainstARoot) {
  Backup({"plain", 3, false, false, false, true});
  WriteRestoreTask("");
  WriteFile(fs::path(restored_) / "Docs/not in backup.txt", "extra");
  EXPECT_EQ(Restore(), 0) << RLog();
  EXPECT_TRUE(fs::exists(fs::path(restored_) / "Docs/not in backup.txt")) << "no option, no deletion";

  // With the option the extra file goes, restored files stay.
  TRestoreTask t = DefaultRestoreTask();
  ReadRestoreTask(rsj_, t);
  t.Source = dest_ + "/Docs";
  t.DestDir = restored_ + "/Docs";
  t.SyncMode = true;
  ::sv::WriteRestoreTask(rsj_, t);
  EXPECT_EQ(Restore(), 0) << RLog();
  EXPECT_FALSE(fs::exists(fs::path(restored_) / "Docs/not in backup.txt")) << RLog();
  EXPECT_TRUE(fs::exists(fs::path(restored_) / "Docs/a.txt"));
  EXPECT_NE(RLog().find("File was deleted: \"not in backup.txt\""), std::string::npos) << RLog();

  // Against the root of the file system: refused before anything is looked
  // at (the filter matches nothing, so even a scan would list nothing).
  t.DestDir = "/";
  t.FilterMode = fmInclude;
  t.FilterText = "no-such-name-4711.none";
  ::sv::WriteRestoreTask(rsj_, t);
  EXPECT_EQ(Restore(), 4) << RLog();
  EXPECT_NE(RLog().find("The root of a drive is never synchronized"), std::string::npos) << RLog();
}

}  // namespace
}  // namespace sv
