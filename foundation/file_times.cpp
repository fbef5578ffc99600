/*
 * Reads and sets the times of files and folders through FileSystem::Current(), converting between
 * timespec, UTC FILETIME, local TDateTime and DOS time. Setters pass UTIME_OMIT for each time they
 * leave alone, so setting only the write time never touches the access time. Times can be clipped
 * against FileTimeNowUtc, which takes the clock from TimeSource::Current(). Getters signal failure
 * with 0, -1, false or a record whose Valid is false, rather than with a code.
 */
#include "foundation/file_times.h"

#include <sys/stat.h>

#include <chrono>

#include "foundation/path_utils.h"
#include "platform/file_system.h"
#include "platform/time_source.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

// UTIME_OMIT: leave that time as it is.
timespec Omit() { return timespec{0, UTIME_OMIT}; }

int StatEntry(const std::string& path, bool follow, FileStat& st) {
  return FileSystem::Current().Stat(path, follow, &st);
}

}  // namespace

// Splits nanoseconds since the Unix epoch into seconds and a nanosecond part for
// TimespecToFileTime.
FILETIME FileTimeNowUtc() {
  const auto now = TimeSource::Current().Now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  timespec t{};
  t.tv_sec = static_cast<time_t>(ns / 1000000000);
  t.tv_nsec = static_cast<long>(ns % 1000000000);
  // Before 1970 the C++ remainder is negative. For example, ns = -1500000000 gives sec -1 and nsec
  // -500000000, which this step turns into sec -2 and nsec 500000000 so that nsec stays in
  // 0..999999999.
  if (t.tv_nsec < 0) {
    t.tv_nsec += 1000000000;
    --t.tv_sec;
  }
  return TimespecToFileTime(t);
}

// Both sides are UTC: comparing a UTC stamp with local "now" would let a
// stamp up to the zone offset ahead slip through (or clip a good one).
FILETIME ClipFutureFileTime(FILETIME time) {
  const FILETIME now = FileTimeNowUtc();
  TDateTime dt = 0;
  // A stamp that TryFileTimeToDateTime rejects, or one more than a day ahead of now, becomes now.
  // A stamp up to one day ahead is kept as it is.
  if (!TryFileTimeToDateTime(time, dt) || time > now + FileTimePerDay) return now;
  return time;
}

void ClearTimestamps(TFileTimestamps& Timestamps) { Timestamps = TFileTimestamps{}; }

void SetTimestampsFromDates(TFileTimestamps& Timestamps, TDateTime Created, TDateTime Modified) {
  // Created and Modified are local values. Each one is converted with the UTC offset in force at
  // its own moment, so the two may get different offsets across a daylight-saving change.
  Timestamps.CreationTime = LocalDateTimeToFileTime(Created);
  Timestamps.LastWriteTime = LocalDateTimeToFileTime(Modified);
  Timestamps.LastAccessTime = Timestamps.LastWriteTime;
  Timestamps.Valid = true;
}

FILETIME GetFileWriteTime(const std::string& Path) {
  FileStat st;
  // A failed stat gives 0, which callers treat as "unavailable".
  if (StatEntry(Path, true, st) != 0) return 0;
  return TimespecToFileTime(st.mtime);
}

TDateTime GetFileWriteTimeUtc(const std::string& Path) {
  const FILETIME time = GetFileWriteTime(Path);
  TDateTime dt = 0;
  // A 0 from GetFileWriteTime means failure and is passed on as 0 without conversion.
  if (time == 0 || !TryFileTimeToDateTime(time, dt)) return 0;
  return dt;
}

TDateTime GetFileAge(const std::string& Path, bool FollowLink) {
  FileStat st;
  if (StatEntry(Path, FollowLink, st) != 0) return 0;
  TDateTime dt = 0;
  // The mtime is shifted by the local offset in force at that instant; a time beyond year 9999
  // gives 0.
  if (!TryFileTimeToLocalDateTime(TimespecToFileTime(st.mtime), dt)) return 0;
  return dt;
}

int SetFileWriteTime(const std::string& Path, FILETIME Time, bool Clip) {
  if (Clip) Time = ClipFutureFileTime(Time);
  // Only the write time is set; Omit() leaves the access time unchanged, and links are always
  // followed.
  return FileSystem::Current().SetTimes(Path, true, Omit(), FileTimeToTimespec(Time));
}

int SetFileTimestamps(const std::string& Path, const TFileTimestamps& Timestamps, bool Clip,
                      bool FollowLink, bool All) {
  FILETIME access = Timestamps.LastAccessTime;
  FILETIME write = Timestamps.LastWriteTime;
  if (!Timestamps.Valid) {
    // An invalid record stamps both times with now. Clipping is skipped there, since now is never
    // in the future.
    access = write = FileTimeNowUtc();
  } else if (Clip) {
    access = ClipFutureFileTime(access);
    write = ClipFutureFileTime(write);
  }
  // The creation (birth) time cannot be set on Linux; All sets what can be.
  return FileSystem::Current().SetTimes(Path, FollowLink,
                                        All ? FileTimeToTimespec(access) : Omit(),
                                        FileTimeToTimespec(write));
}

int SetFileLocalTime(const std::string& Path, FILETIME LocalTime, bool FollowLink) {
  TDateTime local = 0;
  // LocalTime is read as a calendar value without a zone shift, then converted from local time to
  // UTC at that moment's offset. A value beyond year 9999 gives ERROR_INVALID_PARAMETER.
  if (!TryFileTimeToDateTime(LocalTime, local)) return ERROR_INVALID_PARAMETER;
  const FILETIME utc = LocalDateTimeToFileTime(local);
  return FileSystem::Current().SetTimes(Path, FollowLink, Omit(), FileTimeToTimespec(utc));
}

int SetFileDosTime(const std::string& Path, int32_t DosTime, bool FollowLink) {
  FILETIME utc = 0;
  // A DOS word that is no valid time gives ERROR_INVALID_PARAMETER (87) before anything is
  // touched.
  if (!TryLocalDosTimeToFileTime(DosTime, utc)) return ERROR_INVALID_PARAMETER;
  return FileSystem::Current().SetTimes(Path, FollowLink, Omit(), FileTimeToTimespec(utc));
}

// Trailing slashes are stripped so that "/mnt/x/" and "/mnt/x" agree, but "/" itself stays. A
// folder is a mount root when its ".." lies on another device, or when ".." is the folder itself
// (same inode), as at the top of a file system.
bool IsMountRoot(const std::string& Path) {
  if (Path.empty()) return false;
  std::string dir = Path;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir == "/") return true;
  FileStat self, parent;
  // A failed stat or a path that is no folder means false.
  if (StatEntry(dir, true, self) != 0 || !self.IsDirectory()) return false;
  if (StatEntry(dir + "/..", true, parent) != 0) return false;
  return self.dev != parent.dev || self.ino == parent.ino;
}

int SetDirFileTime(const std::string& Path, FILETIME LocalTime, bool FollowLink) {
  // Both kinds of root are left alone and reported as success.
  if (IsDriveRoot(Path) || IsMountRoot(Path)) return 0;
  return SetFileLocalTime(Path, LocalTime, FollowLink);
}

void GetFileTimestamps(const std::string& Path, bool WantFolder, bool FollowLink,
                       TFileTimestamps& Timestamps) {
  // The record is cleared first, so every early return leaves Valid false and all times zero.
  ClearTimestamps(Timestamps);
  FileStat st;
  if (StatEntry(Path, FollowLink, st) != 0) return;
  // An entry of the wrong kind is treated like a missing one.
  if (st.IsDirectory() != WantFolder) return;
  // Without a birth time from the file system, the creation time stays 0.
  Timestamps.CreationTime = st.has_btime ? TimespecToFileTime(st.btime) : 0;
  Timestamps.LastAccessTime = TimespecToFileTime(st.atime);
  Timestamps.LastWriteTime = TimespecToFileTime(st.mtime);
  Timestamps.Valid = true;
}

void GetDirTimestamps(const std::string& Path, bool FollowLink, TFileTimestamps& Timestamps) {
  GetFileTimestamps(Path, true, FollowLink, Timestamps);
}

bool TryGetDirAge(const std::string& Path, bool FollowLink, TDateTime& Time) {
  FileStat st;
  if (StatEntry(Path, FollowLink, st) != 0 || !st.IsDirectory()) return false;
  return TryFileTimeToLocalDateTime(TimespecToFileTime(st.mtime), Time);
}

TDateTime GetDirDateTime(const std::string& Path, bool FollowLink) {
  TDateTime t = 0;
  return TryGetDirAge(Path, FollowLink, t) ? t : 0;
}

int32_t GetDirAge(const std::string& Path, bool FollowLink) {
  FileStat st;
  // -1 when the stat fails or the path is no folder.
  if (StatEntry(Path, FollowLink, st) != 0 || !st.IsDirectory()) return -1;
  return FileTimeToLocalDosTime(TimespecToFileTime(st.mtime));
}

}  // namespace sv
