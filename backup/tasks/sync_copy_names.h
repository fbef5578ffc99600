// How synchronisation keeps what it removes from a destination: a kept file
// gets a suffix ("report.sync.docx", or "report.docx.sync" for a mask that
// begins with '+'), a kept folder a "-" suffix. The masks take the
// placeholders of backup copies ("%fdate%", "%bdate%", "%btime%",
// security_copy_names.h); MakeSyncCopyName builds the names that
// IsNotSyncCopy recognises.
#pragma once

#include <string>
#include <string_view>

#include "foundation/date_time.h"

namespace sv {

// "" for an empty mask; otherwise "-" + the mask with "%fdate%" (from
// FileTime, as stored, in SecCopyDateFormat), "%bdate%" (today,
// "yyyy-mm-dd") and "%btime%" (now, "hh-nn-ss") filled. For folders kept by
// a local synchronisation.
std::string ExpandSyncDirSuffix(std::string_view Mask, FILETIME FileTime);
// As ExpandSyncDirSuffix, "%fdate%" left as it is (folders on FTP servers).
std::string ExpandSyncDirDateSuffix(std::string_view Mask);
// "" for an empty mask; otherwise "." + the mask with the three
// placeholders filled.
std::string ExpandSyncFileSuffix(std::string_view Mask, FILETIME FileTime);
// The wildcard form of a mask: the program's SyncSuffix as it stands for an
// empty mask; otherwise "%fdate%" as SecCopyDateMask, "%bdate%" as
// "????-??-??", "%btime%" as "??-??-??".
std::string SyncSuffixToMask(std::string_view Mask);
// A mask with a leading '+': FileName + the expanded suffix; otherwise the
// expanded suffix goes between name and extension. An empty mask leaves
// FileName as it is.
std::string MakeSyncCopyName(std::string_view FileName, std::string_view Mask,
                             FILETIME FileTime);
// True when FileName does not look like a synchronisation copy made with
// Mask. For a '+' mask the name must match "*." + mask, followed by ".zip"
// (IsZip), ".gz*" (IsGz) or ".enc" (IsEnc) for a compressed or encrypted
// destination; for other masks its extension must match "." + mask or the
// name "*." + mask + ".*". Matching ignores case.
bool IsNotSyncCopy(std::string_view FileName, std::string_view Mask, bool IsZip, bool IsGz,
                   bool IsEnc);

}  // namespace sv
