// The workers the zip reader starts for each entry: TZipReadThread extracts
// one entry into a file or a stream, TZipCompareThread compares one entry
// with a file. Both read the entry's data from a source stream positioned at
// it (or at its local header), inflate or decrypt it, and check it: the
// inflated data may not grow beyond the size the entry declares, its size
// and CRC must match (the CRC also for AE-1 entries; AE-2 entries store
// none and rely on the authentication code), and encrypted entries honour
// the method inside the encryption (stored or deflated).
//
// A destination file is never harmed by a failed extraction: the data goes
// into a temporary file beside it, renamed over it only after every check
// passed. Every non-zero result carries the zip operation bits $4000.
//
// The workers hold shared references to their streams and to the archive's
// encryption object, so a worker the reader gives up after a time-out never
// touches a freed object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/one_entry_zip.h"
#include "engine/zip_names.h"

namespace sv {

class TEncryption;

class TZipReadThread : public TUnZipThread {
 public:
  // Extracts the entry described by AInfo from ASource (at its data) into
  // the file ADestName (temporary file, then rename; 257 when it cannot be
  // created or renamed).
  TZipReadThread(std::shared_ptr<TStream> ASource, TFileProgressEvent AProgress,
                 TThreadPriority APriority, int ABufSize, bool ASpeedLimit,
                 const TZipFileInfo& AInfo, std::shared_ptr<TEncryption> AEncryption,
                 const std::string& ADestName);
  // The same into a stream the caller keeps (274 when it is missing).
  TZipReadThread(std::shared_ptr<TStream> ASource, TFileProgressEvent AProgress,
                 TThreadPriority APriority, int ABufSize, bool ASpeedLimit,
                 const TZipFileInfo& AInfo, std::shared_ptr<TEncryption> AEncryption,
                 std::shared_ptr<TStream> ADest);
  // ASource stands at a local header, which the worker reads itself (260
  // when it cannot); no encryption.
  TZipReadThread(std::shared_ptr<TStream> ASource, TFileProgressEvent AProgress,
                 TThreadPriority APriority, int ABufSize, bool ASpeedLimit,
                 std::shared_ptr<TStream> ADest);
  ~TZipReadThread() override;

  const TZipFileInfo& ZipInfo() const { return FZipInfo; }
  int64_t USize() const { return UTotal; }
  int64_t CSize() const { return CTotal; }

 protected:
  void Execute() override;
  int ReadEntry();
  // Reads the local header when the worker is to do so; 0 or 260.
  int ReadHeaderIfAsked();
  // Unzips the entry from FEntrySource into dest (nullptr: check only): 0,
  // 128 cancelled, 257 staging file, 260 damaged data, size or CRC wrong,
  // 267 decryption failed or no password, or a write error of dest.
  int UnzipEntry(TStream* dest);

  TZipFileInfo FZipInfo;
  bool RdLocalHeader = false;
  bool FSpeedLimit;
  std::shared_ptr<TStream> FEntrySource;
  std::shared_ptr<TStream> FDestStream;
  std::shared_ptr<TEncryption> FKeepEncryption;
};

class TZipCompareThread : public TZipReadThread {
 public:
  // Compares the entry with the file ARefName (270 when it does not exist,
  // 258 when it cannot be opened), 277 sizes differ, 286 contents differ.
  TZipCompareThread(std::shared_ptr<TStream> ASource, TFileProgressEvent AProgress,
                    TThreadPriority APriority, int ABufSize, bool ASpeedLimit,
                    const TZipFileInfo& AInfo, std::shared_ptr<TEncryption> AEncryption,
                    const std::string& ARefName);
  // The same with a reference stream (274 when it is missing).
  TZipCompareThread(std::shared_ptr<TStream> ASource, TFileProgressEvent AProgress,
                    TThreadPriority APriority, int ABufSize, bool ASpeedLimit,
                    const TZipFileInfo& AInfo, std::shared_ptr<TEncryption> AEncryption,
                    std::shared_ptr<TStream> ARef);

 protected:
  void Execute() override;
  int CompareEntry();
};

}  // namespace sv
