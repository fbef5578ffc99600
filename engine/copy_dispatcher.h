// TWinCopyThread: the worker the backup run starts for every file it writes
// to a folder destination. Driven by TCopyOptions it writes a plain copy, a
// one-entry zip file, a gzip file of the suite's variant or an encrypted
// single file, each optionally verified right after writing. The desktop
// "shell copy" of the original system is a plain copy here.
//
// Order of choice: shell copy (a plain copy, which beats every other option),
// coZipCompress, coCompress, an encryption object, the plain copy. A warning
// of the closing steps (severity 2) is the result and skips the verification.
#pragma once

#include <cstdint>
#include <string>

#include "engine/gz_threads.h"

namespace sv {

// Bit n of TCopyOptions is the member with ordinal n.
enum TCopyOption {
  coCompress,       // gzip file, or a deflated entry with coZipCompress
  coZipCompress,    // one-entry zip file
  coVerify,         // verify after writing (also write-through)
  coOverwrite,      // replace an existing destination
  coStorage,        // copy the document summary
  coAltStreams,     // copy alternate data streams (extended attributes)
  coPermissions,    // copy the permissions
  coAttributes,     // set the destination's attributes
  coTimeStamp,      // set the destination's time stamps
  coCreationTime,   // the creation time too
  coCheckTime,      // no write time later than now
  coNoCache,        // write-through
  coResetArchive,   // clear the archive bit in the attributes written
};
using TCopyOptions = uint32_t;
constexpr TCopyOptions CopyOptionBit(TCopyOption o) { return 1u << o; }
inline bool HasCopyOption(TCopyOptions set, TCopyOption o) { return (set & CopyOptionBit(o)) != 0; }
// Builds a set: CopyOptions({coCompress, coVerify}).
TCopyOptions CopyOptions(std::initializer_list<TCopyOption> options);

class TWinCopyThread : public TGZipThread {
 public:
  // The options overwrite the base defaults (without coTimeStamp no time
  // stamps are set, without coCheckTime future times are allowed). The
  // encryption object is borrowed. ErrorType $4000 with coZipCompress, $2000
  // with coCompress, $5000 with an encryption object, else $1000.
  TWinCopyThread(const std::string& ASourceName, const std::string& ADestName,
                 TEncryption* AEncryption, TCopyOptions AOptions, int ABufSize,
                 TThreadPriority APriority = tpNormal);

  TCopyOptions Options() const { return FOptions; }

 protected:
  void Execute() override;

  TCopyOptions FOptions;
  bool FZipCompress;
};

}  // namespace sv
