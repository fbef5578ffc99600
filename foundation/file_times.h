// File time stamps: reading and setting the creation, last-access and
// last-write times of files and folders, and the clipping of times that lie
// in the future. FILETIME values are UTC (100 ns since 1601-01-01); TDateTime
// values named "local" are days since 1899-12-30 in local time.
//
// On Linux the creation time is the statx birth time (zero where the file
// system keeps none); it cannot be set, so setting it succeeds and does
// nothing. Routines return 0 or a Windows error code and never raise.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/date_time.h"

namespace sv {

// The three times of an entry, all UTC. Valid false: the times are unknown.
struct TFileTimestamps {
  bool Valid = false;
  FILETIME CreationTime = 0;
  FILETIME LastAccessTime = 0;
  FILETIME LastWriteTime = 0;
};

// The current time as a UTC FILETIME, from TimeSource::Current().
FILETIME FileTimeNowUtc();
// A time later than now plus one day (both UTC), or one that is no valid
// calendar value, becomes now; other times stay.
FILETIME ClipFutureFileTime(FILETIME ft);

// Valid false, three zero times.
void ClearTimestamps(TFileTimestamps& Timestamps);
// Local date-time values to UTC; last access = last write; Valid true.
void SetTimestampsFromDates(TFileTimestamps& Timestamps, TDateTime Created, TDateTime Modified);

// Last-write time following links; 0 when unavailable.
FILETIME GetFileWriteTime(const std::string& Path);
// The same as a calendar value without zone conversion; 0 when unavailable.
TDateTime GetFileWriteTimeUtc(const std::string& Path);
// Local last-write time; 0 when unavailable.
TDateTime GetFileAge(const std::string& Path, bool FollowLink = true);

// Sets only the last-write time (following links); with Clip a future time
// becomes now.
int SetFileWriteTime(const std::string& Path, FILETIME Time, bool Clip);
// Sets all three times (All) or only the last-write time. A record with
// Valid false sets every time to now; with Clip future times become now.
// Without FollowLink a symbolic link gets the times itself.
int SetFileTimestamps(const std::string& Path, const TFileTimestamps& Timestamps, bool Clip,
                      bool FollowLink, bool All);
// A local FILETIME converted to UTC sets the last-write time.
int SetFileLocalTime(const std::string& Path, FILETIME LocalTime, bool FollowLink);
// A local DOS date-time (date in the high word); 87 when it is no valid DOS time.
int SetFileDosTime(const std::string& Path, int32_t DosTime, bool FollowLink);
// SetFileLocalTime, except that a drive root (IsDriveRoot, or the root of a
// mounted file system) is left alone and yields 0.
int SetDirFileTime(const std::string& Path, FILETIME LocalTime, bool FollowLink);

// The three times of a folder (WantFolder) or a file (not WantFolder); when
// the entry is missing or of the other kind, Valid false and all zero.
void GetFileTimestamps(const std::string& Path, bool WantFolder, bool FollowLink,
                       TFileTimestamps& Timestamps);
void GetDirTimestamps(const std::string& Path, bool FollowLink, TFileTimestamps& Timestamps);

// Local last-write time of a folder; false when the path is no folder.
bool TryGetDirAge(const std::string& Path, bool FollowLink, TDateTime& Time);
// The same, 0 when unavailable.
TDateTime GetDirDateTime(const std::string& Path, bool FollowLink);
// The same as a local DOS date-time, -1 when unavailable.
int32_t GetDirAge(const std::string& Path, bool FollowLink);

// True when Path is the root of a mounted file system (a "drive root").
bool IsMountRoot(const std::string& Path);

}  // namespace sv
