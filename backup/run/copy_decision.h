// Whether a selected file needs a new copy at a local destination, and why:
// the archive bit, the last-write times with their tolerance and the
// daylight-saving hour, the sizes, and the encryption of a one-entry zip.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sv {

// Why a file is copied (the detail line of a copy names it), or crUpToDate.
enum TCopyReason : int {
  crUpToDate = -1,
  crMissing = 0,     // no copy at the destination yet
  crTime = 1,        // the last-write times differ (or the zip's encryption)
  crSize = 3,        // the sizes differ
  crArchiveBit = 4,  // archive mode: the source's archive bit decides
};

// The task's compare modes: which differences of a present copy count.
enum TCompareMode : int {
  cmNewer = 0,        // only a newer source
  cmTime = 1,         // any difference of the times
  cmTimeOrSize = 2,   // the times, and the sizes when the times agree
  cmSize = 3,         // only the sizes
};

// The read-only, hidden and system bits: a copy whose bits differ from its
// source's gets them set even when its content is up to date.
constexpr uint32_t kCompareAttributes = 0x07;
// One hour of a daylight-saving shift between two file systems.
constexpr int64_t kDaylightHour = 3600;

// What the task says about the comparison.
struct TCopyRules {
  bool ArchiveMode = false;       // "Use archive bit": the bit picks the files
  int CompareMode = cmNewer;
  int64_t DeltaTime = 2;          // seconds of tolerance
  bool HourTolerance = false;     // a difference of one hour counts as none
  bool CompareAttributes = true;  // not "Do not copy file attributes"
  bool Packed = false;            // the copy is a zip, gzip or encrypted file
  bool Encrypt = false;           // the task encrypts this file
  bool CheckZipEncryption = false;  // "as zip", and the encryption changed
};

// What is known of the source and of its copy. The two readers open the copy
// only when the decision needs them.
struct TCopyFacts {
  uint32_t SourceAttr = 0;
  int64_t SourceSize = 0;
  int64_t SourceTime = 0;   // last write, Unix seconds
  bool DestExists = false;
  uint32_t DestAttr = 0;
  int64_t DestSize = 0;     // the size of the copy's file
  int64_t DestTime = 0;     // last write, Unix seconds
  // The size the copy says its source had (0 when it cannot be read).
  std::function<int64_t()> StoredSize;
  // The copy is an encrypted one-entry zip.
  std::function<bool()> DestZipEncrypted;
};

struct TCopyDecision {
  bool Copy = false;
  TCopyReason Reason = crUpToDate;  // crArchiveBit also for a file left as it is
  bool AttrUpdate = false;          // a copy left as it is needs the source's bits
  int64_t StoredSize = -1;          // the stored size when it was read, else -1
};

// The decision for one file.
TCopyDecision DecideCopy(const TCopyRules& rules, const TCopyFacts& facts);

// Whether two last-write times (Unix seconds) differ enough for a copy.
bool TimesCallForCopy(const TCopyRules& rules, int64_t source_time, int64_t dest_time);

// The size a backup file says its source had: the entry of a one-entry zip,
// the gzip header, the encrypted-file header, or the file's own size for a
// plain copy; 0 when it cannot be read.
int64_t StoredSourceSize(const std::string& name, bool as_zip, bool compressed, bool encrypted);

}  // namespace sv
