#include "backup/run/copy_decision.h"

#include <cstdlib>
#include <exception>

#include "engine/backup_probes.h"
#include "engine/zip_names.h"
#include "foundation/file_attributes.h"
#include "foundation/long_path_files.h"

namespace sv {

namespace {

int64_t ReadStoredSize(const TCopyFacts& facts, TCopyDecision& decision) {
  if (decision.StoredSize < 0) decision.StoredSize = facts.StoredSize ? facts.StoredSize() : facts.DestSize;
  return decision.StoredSize;
}

// The sizes of source and copy differ (both known): copy. An unreadable
// header of a packed copy does not prove it up to date.
bool SizesCallForCopy(const TCopyRules& rules, const TCopyFacts& facts, TCopyDecision& decision) {
  const int64_t stored = ReadStoredSize(facts, decision);
  if (facts.SourceSize > 0 && stored > 0 && facts.SourceSize != stored) return true;
  return rules.Packed && stored == 0 && facts.SourceSize > 0;
}

// A present copy whose size cannot be right for its source (cut short by a
// crash, grown or shrunk behind an unchanged time) is never up to date.
bool CopyIsDamaged(const TCopyRules& rules, const TCopyFacts& facts, TCopyDecision& decision) {
  if (!facts.DestExists || facts.SourceSize <= 0) return false;
  const int64_t stored = rules.Packed ? ReadStoredSize(facts, decision) : facts.DestSize;
  return stored != facts.SourceSize;
}

}  // namespace

bool TimesCallForCopy(const TCopyRules& rules, int64_t source_time, int64_t dest_time) {
  const int64_t d = source_time - dest_time;
  if (rules.CompareMode == cmNewer) {
    if (d <= rules.DeltaTime) return false;
    return !rules.HourTolerance || std::llabs(d - kDaylightHour) > rules.DeltaTime;
  }
  if (std::llabs(d) <= rules.DeltaTime) return false;
  return !rules.HourTolerance || std::llabs(std::llabs(d) - kDaylightHour) > rules.DeltaTime;
}

TCopyDecision DecideCopy(const TCopyRules& rules, const TCopyFacts& facts) {
  TCopyDecision decision;
  if (rules.ArchiveMode) {
    // The archive bit alone decides; the times are not looked at.
    decision.Reason = crArchiveBit;
    decision.Copy = (facts.SourceAttr & faArchive) != 0 || !facts.DestExists;
  } else if (!facts.DestExists) {
    decision.Reason = crMissing;
    decision.Copy = true;
  } else {
    decision.AttrUpdate =
        rules.CompareAttributes && ((facts.SourceAttr ^ facts.DestAttr) & kCompareAttributes) != 0;
    bool compare_sizes = rules.CompareMode == cmSize;
    if (!compare_sizes) {
      if (TimesCallForCopy(rules, facts.SourceTime, facts.DestTime)) {
        decision.Reason = crTime;
        decision.Copy = true;
      } else {
        compare_sizes = rules.CompareMode == cmTimeOrSize;
      }
    }
    if (!decision.Copy && compare_sizes && SizesCallForCopy(rules, facts, decision)) {
      decision.Reason = crSize;
      decision.Copy = true;
    }
    // A one-entry zip written with the other encryption than the task's.
    if (!decision.Copy && rules.CheckZipEncryption && facts.DestZipEncrypted &&
        facts.DestZipEncrypted() != rules.Encrypt) {
      decision.Reason = crTime;
      decision.Copy = true;
    }
  }
  if (!decision.Copy && CopyIsDamaged(rules, facts, decision)) {
    decision.Reason = crSize;
    decision.Copy = true;
  }
  if (decision.Copy) decision.AttrUpdate = false;
  return decision;
}

int64_t StoredSourceSize(const std::string& name, bool as_zip, bool compressed, bool encrypted) {
  TGzFileInfo info;
  try {
    if (as_zip) return GetZipFileInfo(name, info) == 0 ? info.USize : 0;
    if (compressed) return GetGzFileInfo(name, info) ? info.USize : 0;
    if (encrypted) return GetEncFileInfo(name, info) ? info.USize : 0;
  } catch (const std::exception&) {
    return 0;
  }
  return XlGetFileSize(name);
}

}  // namespace sv
