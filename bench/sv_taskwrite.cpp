// Writes a .buj task for the backup benchmark: one source folder backed up
// into a destination folder in one of the formats the comparison measures.
// Usage: sv_taskwrite TASK SOURCE DESTINATION MODE [PASSWORD]
//   MODE: plain | gz | enc | gze | zip | zipaes | archive
//   (zip and zipaes: a zip file per file; archive: all files in one zip
//   archive named "bench"; enc, gze and zipaes use AES-256 with PASSWORD).
// The environment variable TASK_SPEED sets the task's speed limit (kByte/s).
// Exit status 0 on success; the error on standard error otherwise.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "backup/tasks/backup_form.h"

namespace {

struct ModeSettings {
  bool compress, as_zip, encrypt;
  int dest_mode;
};

const std::map<std::string, ModeSettings> kModes = {
    {"plain", {false, false, false, 3}}, {"gz", {true, false, false, 3}},
    {"enc", {false, false, true, 3}},    {"gze", {true, false, true, 3}},
    {"zip", {true, true, false, 3}},     {"zipaes", {true, true, true, 3}},
    {"archive", {true, false, false, 4}},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || !kModes.count(argv[4])) {
    std::fprintf(stderr, "usage: sv_taskwrite TASK SOURCE DESTINATION "
                         "plain|gz|enc|gze|zip|zipaes|archive [PASSWORD]\n");
    return 2;
  }
  const ModeSettings& m = kModes.at(argv[4]);
  const std::string password = argc > 5 ? argv[5] : "benchmark password";
  sv::TBackupForm form;
  form.NewEmptyTask();
  sv::TBackupTaskData& t = form.Task;
  t.Destination = argv[3];
  t.DestMode = m.dest_mode;
  t.ZipName = "bench";
  t.Compress = m.compress;
  t.CompressAsZip = m.as_zip;
  t.AktNoComp.clear();  // compress every type, as gzip and zip do
  t.Encrypt = m.encrypt;
  if (m.encrypt) {
    t.KeyLength = sv::kl256;
    t.FixPassword = true;
    t.CryptPwd = password;
  }
  t.TaskProtMode = 2;
  t.CreationTime = false;
  if (const char* speed = std::getenv("TASK_SPEED")) t.MaxRate = std::atoi(speed);
  auto entry = std::make_unique<sv::TExtensionList>(form.NewPeriod, sv::sdmNormal);
  entry->VPath = argv[2];
  entry->SPath = argv[2];
  form.AddDir(std::move(entry));
  if (!form.WriteTaskFile(argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
