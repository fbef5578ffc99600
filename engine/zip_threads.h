// The workers the zip writer starts for each entry: TZipWriteThread writes
// one entry's data into the archive (or into a staging stream, or only
// computes the CRC), TZipVerifyThread checks one written entry. They reuse
// the loops, CRC, progress, pause, cancel and result word of the copy-thread
// family; every non-zero result carries the zip operation bits $4000.
//
// Both hold shared references to the streams they work on and to the
// archive's encryption object, so a worker that the writer gives up after a
// time-out (TCopyThread::Abandon) never touches a freed object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/gz_threads.h"

namespace sv {

class TEncryption;

// Reason of a worker given neither a source name nor a source stream.
constexpr int crNoStream = 0x112;

class TZipThread : public TGZipThread {
 public:
  ~TZipThread() override;
  // Runs the work on the calling thread (the archive's runner thread, which
  // spares a thread start per entry) instead of Start(); ends like a started
  // worker, with ErrorCode final. Done() stays false: the caller keeps track.
  void RunHere();
  int64_t USize() const { return UTotal; }
  int64_t CSize() const { return CTotal; }

 protected:
  TZipThread(const std::string& ASourceName, std::shared_ptr<TEncryption> AEncryption,
             TFileProgressEvent AProgress, TThreadPriority APriority, int ABufSize,
             bool ASpeedLimit);

  bool FSpeedLimit;
  std::shared_ptr<TEncryption> FKeepEncryption;
};

class TZipWriteThread : public TZipThread {
 public:
  // The source file is opened by the worker (270 missing, 258 not opened).
  // Without destination the worker only computes the CRC (acPrepare).
  TZipWriteThread(const std::string& ASourceName, TFileProgressEvent AProgress,
                  TThreadPriority APriority, int ABufSize, bool ASpeedLimit, bool ACompress,
                  std::shared_ptr<TStream> ADest, std::shared_ptr<TEncryption> AEncryption);
  // A source stream, read from its position; the worker frees it when it
  // ends.
  TZipWriteThread(std::unique_ptr<TStream> ASource, TFileProgressEvent AProgress,
                  TThreadPriority APriority, int ABufSize, bool ASpeedLimit, bool ACompress,
                  std::shared_ptr<TStream> ADest, std::shared_ptr<TEncryption> AEncryption);

  // Size of the source when the worker opened it.
  int64_t SourceSize() const { return SrcSize; }

 protected:
  void Execute() override;
  int WriteEntry();

  std::unique_ptr<TStream> FSource;
  std::shared_ptr<TStream> FDest;
};

class TZipVerifyThread : public TZipThread {
 public:
  // Reads ACSize bytes of entry data from ASource's position: with an
  // encryption object the authentication is checked (268 when it fails);
  // without, the data is inflated (ACompressed) or read and its CRC and
  // size compared with AUSize and ACrc (268 when they differ).
  TZipVerifyThread(std::shared_ptr<TEncryption> AEncryption, TFileProgressEvent AProgress,
                   TThreadPriority APriority, int ABufSize, bool ASpeedLimit, bool ACompressed,
                   int64_t AUSize, int64_t ACSize, std::shared_ptr<TStream> ASource,
                   uint32_t ACrc);

 protected:
  void Execute() override;
  int VerifyEntry();

  bool FCompressed;
  int64_t FLength;
  int64_t FSize;
  uint32_t FExpected;
  std::shared_ptr<TStream> FEntrySource;
};

}  // namespace sv
