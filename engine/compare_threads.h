// TCompareThread: compares a backup copy with the file it was made from. The
// copy may be plain, the suite's gzip variant, a one-entry zip or an
// encrypted single file; a compressed or encrypted copy is first restored
// into a staging stream (memory, or for references above 50 MiB a file in
// TempDir: "gzip.tmp", "unzip.tmp", "encrypt.tmp", removed afterwards) and
// that is compared with the reference.
//
// The kind of copy is decided by the constructor's flags and encryption
// object, not by the file. Failures on the reference carry severity 1, on
// the copy severity 3. A copy that expands beyond the reference's size is
// stopped there and reported as 277 (sizes differ), never staged in full.
#pragma once

#include <string>

#include "engine/gz_threads.h"

namespace sv {

class TCompareThread : public TGUnZipThread {
 public:
  // AVerifyName is the backup copy, ARefName the reference file. ErrorType
  // $4000 with AZipCompress, else $3000 with ACompress, else $6000 with an
  // encryption object, else 0 (a plain comparison has no operation bits).
  TCompareThread(const std::string& AVerifyName, const std::string& ARefName,
                 TEncryption* AEncryption, bool ACompress, bool AZipCompress, int ABufSize,
                 TThreadPriority APriority = tpNormal);

 protected:
  void Execute() override;
  // Each restores the copy into a staging stream and compares it with the
  // reference: 0 equal, 277 sizes, 286 contents, 267 wrong password or
  // damaged encryption, 128, 260 reference read error, 772 staging read error.
  int CompareZip(TStream& reference, TStream& copy);
  int CompareGz(TStream& reference, TStream& copy);
  int CompareEncrypted(TStream& reference, TStream& copy);

  bool FGzCompress;
  bool FZipCompress;
};

}  // namespace sv
