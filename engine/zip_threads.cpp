/*
 * Implements the per-entry zip workers on top of the gzip copy thread. TZipThread passes the base
 * a raw encryption pointer and keeps its own shared reference, so the object lives as long as the
 * worker. TZipWriteThread::Execute runs WriteEntry, which finds how many source bytes to read. It
 * then either writes them through WriteZipData into FDest or, with no destination, only reads
 * them. Afterwards it releases the streams and hands the result code to FinishThread.
 * TZipVerifyThread reads an entry's stored bytes back and checks them, by decryption
 * authentication when it has an encryption object or by CRC and size otherwise.
 */
#include "engine/zip_threads.h"

#include "engine/aes_encryption.h"
#include "foundation/translate.h"

namespace sv {

// The base gets an empty destination name and the raw encryption pointer. FKeepEncryption holds
// the shared reference that keeps that pointer valid for the worker's whole life.
TZipThread::TZipThread(const std::string& ASourceName, std::shared_ptr<TEncryption> AEncryption,
                       TFileProgressEvent AProgress, TThreadPriority APriority, int ABufSize,
                       bool ASpeedLimit)
    : TGZipThread(ASourceName, std::string(), AEncryption.get(), ABufSize, APriority),
      FSpeedLimit(ASpeedLimit),
      FKeepEncryption(std::move(AEncryption)) {
  // Sets the error family of this worker's result word to the zip one, for all three worker kinds.
  FErrFlag = etZip;
  SetOnProgress(std::move(AProgress));
}

TZipThread::~TZipThread() {
  // Detach from the encryption object while this worker still holds it:
  // the base destructor runs after the reference is gone.
  if (FCrypting) {
    // The shared encryption object can outlive this worker, so its callbacks are cleared before
    // this worker's members go.
    FCrypting->SetOnProgress(nullptr);
    FCrypting->SetEvent(nullptr);
    FCrypting = nullptr;
  }
}

void TZipThread::RunHere() { ExecuteGuarded(); }

TZipWriteThread::TZipWriteThread(const std::string& ASourceName, TFileProgressEvent AProgress,
                                 TThreadPriority APriority, int ABufSize, bool ASpeedLimit,
                                 bool ACompress, std::shared_ptr<TStream> ADest,
                                 std::shared_ptr<TEncryption> AEncryption)
    : TZipThread(ASourceName, std::move(AEncryption), std::move(AProgress), APriority, ABufSize,
                 ASpeedLimit),
      FDest(std::move(ADest)) {
  // FCompress is the base's field; WriteEntry passes it to WriteZipData to choose between
  // deflating and copying the data.
  FCompress = ACompress;
}

// No source name is given to the base, so WriteEntry always takes the FSource branch and never
// opens a file for this worker.
TZipWriteThread::TZipWriteThread(std::unique_ptr<TStream> ASource, TFileProgressEvent AProgress,
                                 TThreadPriority APriority, int ABufSize, bool ASpeedLimit,
                                 bool ACompress, std::shared_ptr<TStream> ADest,
                                 std::shared_ptr<TEncryption> AEncryption)
    : TZipThread(std::string(), std::move(AEncryption), std::move(AProgress), APriority,
                 ABufSize, ASpeedLimit),
      FSource(std::move(ASource)),
      FDest(std::move(ADest)) {
  FCompress = ACompress;
}

void TZipWriteThread::Execute() {
  const int code = WriteEntry();
  // The base streams and the owned source are released before FinishThread reports the code, in
  // both the success and the failure case.
  ReleaseStreams();
  FSource.reset();
  FinishThread(code);
}

int TZipWriteThread::WriteEntry() {
  TStream* source = FSource.get();
  if (!source) {
    // With neither a stream nor a name there is nothing to read, and crNoStream is returned with a
    // message.
    if (SourceName.empty()) {
      FSysErrMsg = _("No data stream was given");
      return crNoStream;
    }
    // The worker's own source: read up to the size found when opening it.
    if (int code = OpenSource()) return code;
  } else {
    try {
      // Only the bytes from the current position on are counted: a 400-byte stream at position 100
      // gives SrcSize 300. A stream that cannot report its size or position yields crRead.
      SrcSize = source->GetSize() - source->GetPosition();
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      return crRead;
    }
  }
  // With a destination, the data is deflated or copied into it. With none, the copy below reads
  // SrcSize bytes into no stream, which only accumulates the CRC and UTotal.
  if (FDest) return WriteZipData(source, *FDest, FCompress, FSpeedLimit);
  // The checksum pass of a stored entry of a split archive.
  DoProgress(acPrepare, false, -SrcSize);
  if (int code = CopyStreamData(source, nullptr, FSpeedLimit, SrcSize)) return code;
  // Nothing was compressed, so the compressed size equals the bytes read and CSize() reports the
  // same value as USize().
  CTotal = UTotal;
  return 0;
}

TZipVerifyThread::TZipVerifyThread(std::shared_ptr<TEncryption> AEncryption,
                                   TFileProgressEvent AProgress, TThreadPriority APriority,
                                   int ABufSize, bool ASpeedLimit, bool ACompressed,
                                   int64_t AUSize, int64_t ACSize,
                                   std::shared_ptr<TStream> ASource, uint32_t ACrc)
    : TZipThread(std::string(), std::move(AEncryption), std::move(AProgress), APriority,
                 ABufSize, ASpeedLimit),
      FCompressed(ACompressed),
      FLength(ACSize),
      FSize(AUSize),
      FExpected(ACrc),
      FEntrySource(std::move(ASource)) {
  // Verification only reads, so the base's compression flag is cleared.
  FCompress = false;
}

void TZipVerifyThread::Execute() {
  const int code = VerifyEntry();
  FinishThread(code);
}

int TZipVerifyThread::VerifyEntry() {
  // Both are reset so that the values compared below come only from this read pass.
  FCrc = 0;
  UTotal = 0;
  if (!FEntrySource) {
    FSysErrMsg = _("No data stream was given");
    return crNoStream;
  }
  // An encrypted entry is checked by decrypting its FLength stored bytes into no stream. The
  // result of the encryption object alone decides, and neither the CRC nor the size is compared.
  if (FCrypting) {
    DoProgress(acVerify, false, -FLength);
    // The callback lets decryption stop on a user break, which maps to crUserBreak and not to a
    // verify failure.
    const TOpResult r = FCrypting->DecryptStreamEx(*FEntrySource, nullptr, FLength, FSpeedLimit,
                                                   [this] { return IsUserBreak(); });
    if (r == orUserBreak) return crUserBreak;
    if (r != orOk) {
      FSysErrMsg = _("The authentication code of the entry does not match its data");
      return crVerify;
    }
    return 0;
  }
  DoProgress(acVerify, false, -FSize);
  // A deflated entry is inflated from FLength compressed bytes; a stored one is copied, so its
  // FLength is also its uncompressed size. Either pass updates FCrc and UTotal.
  int code = FCompressed ? InflateStream(*FEntrySource, nullptr, FSpeedLimit, FLength)
                         : CopyStreamData(FEntrySource.get(), nullptr, FSpeedLimit, FLength);
  if (code != 0) return code;
  // Both must agree: a matching CRC with only 99 of 100 bytes read still fails with crVerify.
  if (FCrc != FExpected || UTotal != FSize) {
    FSysErrMsg = _("The entry read back differs from the data written");
    return crVerify;
  }
  return 0;
}

}  // namespace sv
