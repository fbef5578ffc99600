// The shadow-copy client on snapshots, its thread and its log.
#include "backup/run/shadow_copy.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "foundation/date_time.h"
#include "foundation/file_utils.h"
#include "foundation/format.h"
#include "foundation/private_temp.h"
#include "foundation/shared_texts.h"
#include "foundation/translate.h"
#include "platform/system_services.h"

namespace sv {

namespace {

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives ".".
std::string Dirname(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Leaves *dev untouched and returns false when stat fails.
bool DeviceOf(const std::string& path, uint64_t* dev) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  *dev = static_cast<uint64_t>(st.st_dev);
  return true;
}

const char* ProviderName(SnapshotKind kind) {
  switch (kind) {
    case SnapshotKind::kBtrfs: return "btrfs";
    case SnapshotKind::kLvm: return "lvm";
    default: return "none";
  }
}

}  // namespace

// The texts are format strings. Step fills the "%s" of vsQuerySet and passes the translated form
// to the status callback. An unlisted value yields "".
const char* VssStepText(TVssStep step) {
  switch (step) {
    case vsNotAvailable: return kVssNotAvailableText;
    case vsAddVolumes: return "Add volumes to snapshot set ...";
    case vsQueryAll: return "Querying all shadow copies in the system ...";
    case vsCreating: return "Creating the shadow copy ...";
    case vsCreated: return "Shadow copy set successfully created";
    case vsQuerySet: return "Querying all shadow copies with the SnapshotSetID %s ...";
    case vsCompleting: return "Completing the backup ...";
  }
  return "";
}

// The folder counts as available when the probe returns 0. The probe's reason is handed back in
// both cases.
bool IsVssAvailable(const std::string& folder, std::string* why) {
  SnapshotVolume volume;
  std::string reason;
  const bool ok = SnapshotService::Current().Probe(folder, &volume, &reason) == 0;
  if (why) *why = reason;
  return ok;
}

// An empty log name turns logging off. An existing log gets a "\r\n" separator before a new
// session. A missing log is first created with CreateUtf8File, and nothing is written if that
// fails. Every '\n' in lines is preceded by '\r' when written.
void AppendVssLog(const std::string& log_file, const std::string& lines, bool new_session) {
  if (log_file.empty()) return;
  std::string text;
  if (std::FILE* existing = std::fopen(log_file.c_str(), "rb")) {
    std::fclose(existing);
    if (new_session) text = "\r\n";
  } else if (CreateUtf8File(log_file) != 0) {
    return;
  }
  std::FILE* f = std::fopen(log_file.c_str(), "ab");
  if (!f) return;
  for (char c : lines) {
    if (c == '\n') text += '\r';
    text += c;
  }
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The log gets a new session only when the stale-snapshot removal reported something.
void RemoveLeftoverShadowCopies(const std::string& log_file) {
  std::vector<std::string> report;
  SnapshotService::Current().RemoveStale(&report);
  std::string lines;
  for (const std::string& line : report) lines += line + "\n";
  if (!lines.empty()) AppendVssLog(log_file, lines, true);
}

// ---- TVolumeShadowCopy ------------------------------------------------------------

TVolumeShadowCopy::TVolumeShadowCopy(SnapshotService& service) : service_(service) {}

// A snapshot still held is removed here. A std::exception from the removal is swallowed so the
// destructor does not throw.
TVolumeShadowCopy::~TVolumeShadowCopy() {
  try {
    BackupComplete(false);
  } catch (const std::exception&) {
    // Logged; a snapshot that cannot go now is removed by the next run.
  }
}

// The first line this object writes starts a new session in the log. All later lines append to it.
void TVolumeShadowCopy::WriteLineToLog(const std::string& s) {
  if (!WriteLog) return;
  AppendVssLog(LogFileName, s + "\n", !log_started_);
  log_started_ = true;
}

// The log gets the untranslated text and the status callback the translated one. arg, when given,
// fills the format.
void TVolumeShadowCopy::Step(TVssStep step, const std::string& arg) {
  const std::string text = arg.empty() ? VssStepText(step) : Format(VssStepText(step), {arg});
  WriteLineToLog(text);
  if (OnStatusMessage) OnStatusMessage(arg.empty() ? _(VssStepText(step)) : Format(_(VssStepText(step)), {arg}));
}

// Only one snapshot can be held at a time. Stale snapshots are removed before probing. A probe
// failure sets error_text_ and throws with kVssNotAvailableText. LVM snapshots need a mount folder
// in the private temp folder; other kinds pass an empty one.
void TVolumeShadowCopy::CreateSnapshotSet(const std::string& folder) {
  if (snapshot_) throw EVssError("A snapshot is already held: " + snapshot_->Path);
  WriteLineToLog(std::string());
  // Leftovers of killed runs go first: they are found among all snapshots.
  Step(vsQueryAll);
  std::vector<std::string> report;
  service_.RemoveStale(&report);
  for (const std::string& line : report) WriteLineToLog(line);
  SnapshotVolume volume;
  std::string why;
  if (const int rc = service_.Probe(folder, &volume, &why)) {
    WriteLineToLog("- " + why);
    error_text_ = why;
    throw EVssError(kVssNotAvailableText, rc);
  }
  Step(vsAddVolumes);
  WriteLineToLog(Format("- Adding volume %s [%s] to the shadow set...",
                        {volume.Kind == SnapshotKind::kLvm ? volume.LvName : volume.Origin,
                         volume.MountPoint}));
  Step(vsCreating);
  std::string mount_dir;
  if (volume.Kind == SnapshotKind::kLvm) {
    if (const int rc = GetPrivateTempDir(&mount_dir)) {
      error_text_ = "the private temporary folder cannot be made";
      throw EVssError(error_text_, rc);
    }
  }
  auto snap = std::make_unique<Snapshot>();
  if (const int rc = service_.Create(folder, mount_dir, snap.get(), &why)) {
    error_text_ = why;
    throw EVssError(why, rc);
  }
  // snapshot_ is set only after Create succeeds, so a failure leaves nothing for BackupComplete or
  // the destructor to remove.
  snapshot_ = std::move(snap);
  // Clearing the cache makes ReadPath map folders against the new snapshot. An origin that cannot
  // be stat'ed gets device 0.
  cached_dir_.clear();
  if (!DeviceOf(snapshot_->Origin, &origin_dev_)) origin_dev_ = 0;
  Step(vsCreated);
  WriteLineToLog(std::string());
  QuerySnapshotSet();
}

// Needs snapshot_ to be set. The creation time is turned from Unix UTC into local time for the
// report.
void TVolumeShadowCopy::QuerySnapshotSet() {
  const Snapshot& s = *snapshot_;
  const std::string host = SystemServices::Current().ComputerName();
  WriteLineToLog("\nList of created shadow copies:");
  Step(vsQuerySet, s.Name);
  WriteLineToLog(std::string());
  WriteLineToLog(Format("* SNAPSHOT ID = %s ...", {s.Name}));
  WriteLineToLog(Format("   - Shadow copy Set: %s", {s.Name}));
  WriteLineToLog("   - Original count of shadow copies = 1");
  WriteLineToLog(Format("   - Original Volume name: %s [%s]", {s.Volume, s.Origin}));
  WriteLineToLog(Format("   - Creation Time: %s", {TimeStampToText(UtcToLocal(UnixTimeToDateTime(s.CreatedUnix)))}));
  WriteLineToLog(Format("   - Shadow copy device name: %s", {s.Path}));
  WriteLineToLog(Format("   - Originating machine: %s", {host}));
  WriteLineToLog(Format("   - Service machine: %s", {host}));
  WriteLineToLog(Format("   - Exposed locally as: %s", {s.Path}));
  WriteLineToLog(Format("   - Provider id: %s", {ProviderName(s.Kind)}));
  WriteLineToLog("   - Attributes:  Auto_Release");
  WriteLineToLog(std::string());
}

std::string TVolumeShadowCopy::GetLastShadowDeviceName() const {
  return snapshot_ ? snapshot_->Path : std::string();
}

std::string TVolumeShadowCopy::ShadowOrigin() const {
  return snapshot_ ? snapshot_->Origin : std::string();
}

// The snapshot is moved out before Remove, so a failed removal is logged and thrown once and not
// retried by the destructor. The succeeded flag is not used.
void TVolumeShadowCopy::BackupComplete(bool /*succeeded*/) {
  if (!snapshot_) return;
  WriteLineToLog("- There were no writer components in this backup");
  WriteLineToLog(std::string());
  Step(vsCompleting);
  std::unique_ptr<Snapshot> snap = std::move(snapshot_);
  std::string why;
  if (const int rc = service_.Remove(*snap, &why)) {
    error_text_ = why;
    WriteLineToLog("ERROR : " + why);
    throw EVssError(why, rc);
  }
  WriteLineToLog(Format("- Snapshot %s removed", {snap->Path}));
}

// Maps a live absolute path to its place in the snapshot; relative paths, or calls with no
// snapshot, return live. For example, with origin "/home", snapshot path "/mnt/snap" and live
// "/home/u/a.txt": dir "/home/u" gives rest "/u" and read dir "/mnt/snap/u", so the result is
// "/mnt/snap/u/a.txt". Results are cached for the last folder asked about.
std::string TVolumeShadowCopy::ReadPath(const std::string& live) const {
  if (!snapshot_ || live.empty() || live[0] != '/') return live;
  // Decided per folder: files share their folder's device and real path.
  const std::string dir = live == "/" ? live : Dirname(live);
  if (dir != cached_dir_) {
    cached_dir_ = dir;
    cached_read_dir_.clear();
    // The origin is a real path (no links in it); the path of a source may
    // reach the same folder through a link.
    std::error_code ec;
    std::string real = std::filesystem::canonical(dir, ec).string();
    if (ec) real = dir;
    const std::string& origin = snapshot_->Origin;
    std::string rest;
    bool inside = true;
    if (real == origin) {
      rest.clear();
    } else if (origin == "/") {
      rest = real;
    } else if (real.size() > origin.size() && real.compare(0, origin.size(), origin) == 0 &&
               real[origin.size()] == '/') {
      rest = real.substr(origin.size());
    } else {
      inside = false;
    }
    // A folder of another subvolume or mount below the origin is not in the
    // snapshot: it is read live.
    uint64_t dev = 0;
    // A folder whose device cannot be read is still mapped. One on another device is read live.
    if (inside && (!DeviceOf(dir, &dev) || dev == origin_dev_)) cached_read_dir_ = snapshot_->Path + rest;
  }
  if (cached_read_dir_.empty()) return live;
  return cached_read_dir_ + (live == dir ? std::string() : live.substr(dir == "/" ? 0 : dir.size()));
}

// ---- TVssThread -------------------------------------------------------------------

TVssThread::TVssThread(const std::string& drive, const std::string& folder, SnapshotService& service)
    : client_(service), drive_(drive), folder_(folder) {}

TVssThread::~TVssThread() {
  if (thread_.joinable()) thread_.join();
  // A snapshot still held (the run ended by an exception) is removed by the
  // client, which goes after this object's members: its steps must no
  // longer reach the status text, which is gone by then.
  client_.OnStatusMessage = nullptr;
}

// The callback is set before the thread starts, so every step reaches status_ under the mutex.
// Assigning to a joinable std::thread terminates, so Start is called once.
void TVssThread::Start() {
  client_.OnStatusMessage = [this](const std::string& text) {
    std::lock_guard<std::mutex> lock(m_);
    status_ = text;
  };
  thread_ = std::thread([this] { Execute(); });
}

// A std::exception is logged and leaves success_ false. done_ is set under the mutex before the
// notify, so WaitFor's predicate cannot miss it.
void TVssThread::Execute() {
  client_.WriteLineToLog(Format("Starting snapshot creation for \"%s\"", {drive_}));
  try {
    client_.CreateSnapshotSet(folder_);
    device_ = client_.GetLastShadowDeviceName();
    success_ = true;
  } catch (const std::exception& e) {
    client_.WriteLineToLog(std::string("ERROR : ") + e.what());
  }
  {
    std::lock_guard<std::mutex> lock(m_);
    done_ = true;
  }
  cv_.notify_all();
}

// Waits at most ms milliseconds and can be called repeatedly as a poll. Once done, the lock is
// released and the finished thread is joined. The result is whether creation has ended, not
// whether it succeeded.
bool TVssThread::WaitFor(int ms) {
  std::unique_lock<std::mutex> lock(m_);
  cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_.load(); });
  if (done_ && thread_.joinable()) {
    lock.unlock();
    thread_.join();
  }
  return done_;
}

// Hands out the latest status text and empties it, so each text is taken once and "" means nothing
// new.
std::string TVssThread::TakeStatus() {
  std::lock_guard<std::mutex> lock(m_);
  std::string s;
  s.swap(status_);
  return s;
}

}  // namespace sv
