// Volume shadow copies. A run that asks for one takes a read-only snapshot
// of the volume that holds its first source folder (platform/snapshots.h:
// a btrfs snapshot of the subvolume, or an LVM snapshot mounted read-only)
// and reads its source files through the snapshot while it exists, so files
// that change during the run are copied as they were at one moment. The
// snapshot goes away at the end of the run, after a cancel or an error too
// (the objects below remove it when they are destroyed); one left by a
// process that was killed is removed by the next run.
//
// TVolumeShadowCopy drives one snapshot and writes the shadow-copy log;
// TVssThread makes the snapshot on a thread of its own while the run keeps
// its window alive.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/exceptions.h"
#include "platform/snapshots.h"

namespace sv {

// A snapshot could not be made or removed.
class EVssError : public Exception {
 public:
  using Exception::Exception;
};

// The step texts of the shadow-copy client by their index; the log gets
// them as they stand, the status handler their translation. Only the steps
// that have a counterpart on snapshots are here: there are no writers and
// no components, and a snapshot set holds one snapshot.
enum TVssStep {
  vsNotAvailable = 0,
  vsAddVolumes = 12,
  vsQueryAll = 16,  // the search for snapshots left by killed runs
  vsCreating = 14,
  vsCreated = 15,
  vsQuerySet = 17,
  vsCompleting = 19,
};
const char* VssStepText(TVssStep step);

// The text a shadow-copy client without service gives (vsNotAvailable).
inline constexpr const char* kVssNotAvailableText =
    "Volume Shadow Copy could not be initialized on this system!";

// True when this process can snapshot the volume holding `folder` (the file
// system has snapshots: btrfs, or an LVM logical volume with the LVM tools;
// and the rights suffice: administrator, a writable btrfs mount); `why` says
// why not. A run snapshots the volume of the first folder of its list, so
// that is the folder to ask about. The task editor's "Use Volume Shadow Copy
// service" box follows it through TBackupForm::OptionStates() (UseVss), which
// asks the same service; without it the run takes the failure path (a log
// line, then the live files).
bool IsVssAvailable(const std::string& folder, std::string* why = nullptr);

// Appends `lines` (UTF-8, '\n' written as CR LF) to the shadow-copy log,
// creating it with a byte-order mark when it is missing. `new_session`: the
// first lines of a client or of a program start, which follow an empty line
// in a log that exists. Errors are ignored: the log is a diagnosis aid.
void AppendVssLog(const std::string& log_file, const std::string& lines, bool new_session = false);

// Removes the snapshots left by processes that no longer run and notes each
// in the shadow-copy log `log_file` (empty: no log). Safe to call at any
// time; does nothing without administrator rights.
void RemoveLeftoverShadowCopies(const std::string& log_file);

// One snapshot and its log. Destroying the object removes a snapshot that
// is still held.
class TVolumeShadowCopy {
 public:
  // The service is borrowed; the default is the platform's.
  explicit TVolumeShadowCopy(SnapshotService& service = SnapshotService::Current());
  ~TVolumeShadowCopy();
  TVolumeShadowCopy(const TVolumeShadowCopy&) = delete;
  TVolumeShadowCopy& operator=(const TVolumeShadowCopy&) = delete;

  std::string LogFileName;  // the shadow-copy log; written only with WriteLog
  bool WriteLog = false;
  // Receives the translated text of each step (on the creating thread).
  std::function<void(const std::string&)> OnStatusMessage;

  // Snapshots the volume that holds `folder`: removes leftovers of killed
  // runs, then makes the snapshot, logging each step. Throws EVssError with
  // the reason when no snapshot can be made.
  void CreateSnapshotSet(const std::string& folder);
  // The folder the snapshot is read at; empty while there is none.
  std::string GetLastShadowDeviceName() const;
  // The folder whose state the snapshot holds (it corresponds to
  // GetLastShadowDeviceName); empty while there is none.
  std::string ShadowOrigin() const;
  // Removes the snapshot (nothing when there is none). Throws EVssError
  // when it cannot be removed.
  void BackupComplete(bool succeeded);
  // Where a file or folder of the live volume is read: below the snapshot
  // when it lies on the snapshotted subvolume or logical volume, also when
  // its path reaches there through a symbolic link; else the path itself
  // (folders of other volumes mounted below the origin are not in the
  // snapshot).
  std::string ReadPath(const std::string& live) const;

  void WriteLineToLog(const std::string& s);
  // Why the last creation or removal failed, in plain English.
  const std::string& ErrorText() const { return error_text_; }

 private:
  void Step(TVssStep step, const std::string& arg = std::string());
  void QuerySnapshotSet();

  SnapshotService& service_;
  std::unique_ptr<Snapshot> snapshot_;
  std::string error_text_;
  bool log_started_ = false;
  uint64_t origin_dev_ = 0;
  // ReadPath's last folder and where it is read (empty: live).
  mutable std::string cached_dir_;
  mutable std::string cached_read_dir_;
};

// Makes the snapshot on a thread of its own. The caller starts it, waits
// for Done while it keeps its window alive, and reads the results only then.
class TVssThread {
 public:
  // `drive` is shown in the log, `folder` is the source folder whose volume
  // is snapshotted.
  TVssThread(const std::string& drive, const std::string& folder,
             SnapshotService& service = SnapshotService::Current());
  // Waits for the thread; removes the snapshot if it is still held.
  ~TVssThread();
  TVssThread(const TVssThread&) = delete;
  TVssThread& operator=(const TVssThread&) = delete;

  TVolumeShadowCopy& Client() { return client_; }
  void Start();
  // Waits up to `ms` milliseconds for the end of the thread; true when done.
  bool WaitFor(int ms);
  bool Done() const { return done_; }
  bool Success() const { return success_; }
  std::string ShadowDeviceName() const { return device_; }
  const std::string& Drive() const { return drive_; }
  // Why the snapshot could not be made (after Done without Success).
  const std::string& ErrorText() const { return client_.ErrorText(); }
  // The newest status text since the last call; empty when there is none.
  std::string TakeStatus();
  // Removes the snapshot (after Done).
  void DeleteShadowCopy() { client_.BackupComplete(true); }

 private:
  void Execute();

  TVolumeShadowCopy client_;
  std::string drive_, folder_, device_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  bool success_ = false;
  std::mutex m_;
  std::condition_variable cv_;
  std::string status_;
};

}  // namespace sv
