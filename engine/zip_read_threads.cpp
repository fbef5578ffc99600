/*
 * Extracts or compares a single zip entry on a worker thread. TZipReadThread::Execute runs
 * ReadEntry, which writes either into a caller's stream or into a TRestoreTarget temporary file
 * that is committed only after the data checked out. TZipCompareThread::Execute instead inflates
 * into a staging stream and compares that with a reference file or stream. Both paths call
 * ReadHeaderIfAsked first and then UnzipEntry. UnzipEntry resets the counters, copies or inflates
 * plain data, decrypts AES entries into a staging stream before inflating, and finally checks size
 * and CRC. Each Execute releases its streams before FinishThread reports the code.
 */
#include "engine/zip_read_threads.h"

#include "engine/aes_encryption.h"
#include "engine/restore_target.h"
#include "engine/staging_stream.h"
#include "engine/zip_records.h"
#include "foundation/file_stream.h"
#include "foundation/translate.h"
#include "platform/file_system.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// Reason of a worker given no stream to work on.
constexpr int kNoStream = 0x112;
// Reason of a reference file that does not exist.
constexpr int kRefMissing = 0x10E;

}  // namespace

// Every constructor ends up here. The base receives an empty source name and only the raw
// encryption pointer, while FKeepEncryption holds the shared reference for the worker's whole
// life.
TZipReadThread::TZipReadThread(std::shared_ptr<TStream> ASource, TFileProgressEvent AProgress,
                               TThreadPriority APriority, int ABufSize, bool ASpeedLimit,
                               const TZipFileInfo& AInfo,
                               std::shared_ptr<TEncryption> AEncryption,
                               const std::string& ADestName)
    : TUnZipThread(std::string(), ADestName, AEncryption.get(), ABufSize, APriority),
      FZipInfo(AInfo),
      FSpeedLimit(ASpeedLimit),
      FEntrySource(std::move(ASource)),
      FKeepEncryption(std::move(AEncryption)) {
  FErrFlag = etZip;
  Overwrite = true;
  SetOnProgress(std::move(AProgress));
}

// Delegates with an empty destination name, which ReadEntry takes as the sign to write into
// FDestStream instead of a file.
TZipReadThread::TZipReadThread(std::shared_ptr<TStream> ASource, TFileProgressEvent AProgress,
                               TThreadPriority APriority, int ABufSize, bool ASpeedLimit,
                               const TZipFileInfo& AInfo,
                               std::shared_ptr<TEncryption> AEncryption,
                               std::shared_ptr<TStream> ADest)
    : TZipReadThread(std::move(ASource), std::move(AProgress), APriority, ABufSize, ASpeedLimit,
                     AInfo, std::move(AEncryption), std::string()) {
  FDestStream = std::move(ADest);
}

// Passes a default TZipFileInfo and no encryption object; setting RdLocalHeader makes
// ReadHeaderIfAsked fill FZipInfo from the source before any data is read.
TZipReadThread::TZipReadThread(std::shared_ptr<TStream> ASource, TFileProgressEvent AProgress,
                               TThreadPriority APriority, int ABufSize, bool ASpeedLimit,
                               std::shared_ptr<TStream> ADest)
    : TZipReadThread(std::move(ASource), std::move(AProgress), APriority, ABufSize, ASpeedLimit,
                     TZipFileInfo(), nullptr, std::string()) {
  FDestStream = std::move(ADest);
  RdLocalHeader = true;
}

// The encryption object is shared with the reader, so callbacks leading back to this worker are
// removed here. FKeepEncryption is destroyed only after this body has run.
TZipReadThread::~TZipReadThread() {
  // Detach from the encryption object while this worker still holds it.
  if (FCrypting) {
    FCrypting->SetOnProgress(nullptr);
    FCrypting->SetEvent(nullptr);
    FCrypting = nullptr;
  }
}

// The result is computed first and the streams are released next, so FinishThread reports a code
// for a worker that no longer uses them.
void TZipReadThread::Execute() {
  const int code = ReadEntry();
  ReleaseStreams();
  FinishThread(code);
}

// A missing source is reported even when no header is to be read, so every path through the worker
// checks it here. When RdLocalHeader is off, nothing is read and the result is 0.
int TZipReadThread::ReadHeaderIfAsked() {
  if (!FEntrySource) {
    FSysErrMsg = _("No data stream was given");
    return kNoStream;
  }
  if (!RdLocalHeader) return 0;
  if (!ReadZipLocalHeader(*FEntrySource, FZipInfo)) {
    FSysErrMsg = _("The local header of the entry cannot be read");
    return crRead;
  }
  return 0;
}

int TZipReadThread::ReadEntry() {
  // An empty DestName means stream mode, and the caller's stream must exist before any header is
  // read from the source.
  if (DestName.empty()) {
    if (!FDestStream) {
      FSysErrMsg = _("No data stream was given");
      return kNoStream;
    }
    if (int code = ReadHeaderIfAsked()) return code;
    return UnzipEntry(FDestStream.get());
  }
  if (int code = ReadHeaderIfAsked()) return code;
  // The data goes into a temporary file beside the target; the target is
  // replaced only once everything checked out.
  TRestoreTarget target;
  // Create opens the temporary file into sDest; on failure its code and FSysErrMsg are returned as
  // they are.
  if (int code = target.Create(DestNameXL, true, FWriteMode, sDest, FSysErrMsg)) return code;
  int result = UnzipEntry(sDest.get());
  // Flushing happens only after a successful unzip; Replaces() tells the flush whether an existing
  // file is going to be replaced.
  if (result == 0) result = FlushAndCloseDest(target.Replaces());
  // The destination is released on every path, and before Commit puts the temporary file in place
  // of the target.
  ReleaseDest();
  if (result == 0) {
    // Commit runs only when everything before it returned 0; a failure of Commit becomes crCreate
    // carrying the system error text.
    if (int code = target.Commit()) {
      SetSysError(code);
      result = crCreate;
    }
  }
  return result;
}

// Resets FCrc, UTotal and CTotal on entry, so USize() and CSize() only describe this run. The copy
// and inflate helpers update UTotal and FCrc as data passes, and the final checks read them from
// there.
int TZipReadThread::UnzipEntry(TStream* dest) {
  TStream& source = *FEntrySource;
  const TZipFileInfo& info = FZipInfo;
  FCrc = 0;
  UTotal = 0;
  CTotal = 0;
  // Negative sizes are refused before any byte is read.
  if (info.CSize < 0 || info.USize < 0) {
    FSysErrMsg = _("The sizes of the entry are invalid");
    return crRead;
  }
  // A more specific message already set by a helper is kept; only an empty message gets the
  // generic text.
  const auto size_or_crc_wrong = [this]() {
    if (FSysErrMsg.empty())
      FSysErrMsg = _("The CRC or the size of the extracted data does not match the archive");
    return crRead;
  };
  uint32_t member_crc = 0;
  int64_t member_size = 0;
  bool ended = false;
  int result = 0;
  if ((info.Flag & kZipFlagEncrypted) == 0) {
    DoProgress(acUnCompress, false, -info.USize);
    if (info.Method == kZipDeflated) {
      result = InflateBounded(source, dest, info.CSize, info.USize, crRead, member_crc,
                              member_size, ended);
    } else if (info.Method == kZipStored) {
      // A stored entry must have equal sizes: CSize 100 with USize 120 is refused without reading
      // a single byte.
      if (info.CSize != info.USize) return size_or_crc_wrong();
      result = CopyStreamData(&source, dest, FSpeedLimit, info.USize);
    } else {
      FSysErrMsg = _("The compression method of the entry is not supported");
      return crRead;
    }
    // Size and CRC are checked only after a successful copy, so an earlier error code is never
    // replaced.
    if (result == 0 && (UTotal != info.USize || FCrc != info.Crc)) result = size_or_crc_wrong();
    // CTotal reports the declared compressed size whatever the outcome.
    CTotal = info.CSize;
    return result;
  }

  if (!FCrypting) {
    FSysErrMsg = _("The entry is encrypted, but no password was given");
    return crDecrypt;
  }
  // Only the AES method with key modes 1 to 3 is accepted; the real compression method sits in
  // AesMethod.
  if (info.Method != kZipAesMethod || info.KeyMode < 1 || info.KeyMode > 3) {
    FSysErrMsg = _("The encryption method of the entry is not supported");
    return crDecrypt;
  }
  if (info.AesMethod != kZipStored && info.AesMethod != kZipDeflated) {
    FSysErrMsg = _("The compression method of the entry is not supported");
    return crRead;
  }
  // The shared encryption object takes this entry's key mode right before decrypting, because the
  // reader also changes that mode while it reads names.
  FCrypting->SetKeyMode(info.KeyMode);
  DoProgress(acDecrypt, false, -info.CSize);
  // The decrypted data is about as large as the encrypted data.
  TStagingStream staging;
  // The first argument compares the encrypted size with kDecryptStagingLimit; an entry exactly at
  // the limit gives false.
  if (int code = staging.Create(info.CSize > kDecryptStagingLimit, fTmpDir, "encrypt.tmp",
                                FSysErrMsg))
    return code;
  TOpResult r = orError;
  try {
    // The lambda lets the decryptor poll for cancellation. An exception is turned into orError,
    // and its text is kept as the message.
    r = FCrypting->DecryptStreamEx(source, &staging.Stream(), info.CSize, FSpeedLimit,
                                   [this] { return IsUserBreak(); });
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    r = orError;
  }
  // Cancellation is reported as such before the generic decryption failure.
  if (r == orUserBreak) return crUserBreak;
  if (r != orOk) {
    // A failed decryption cannot tell a wrong password from damaged data, so the fallback text
    // names both.
    if (FSysErrMsg.empty()) FSysErrMsg = _("The entry is damaged or the password is wrong");
    return crDecrypt;
  }
  try {
    // The decrypted length is both the size that a stored entry must match and the input bound for
    // inflating.
    const int64_t length = staging.Stream().GetSize();
    DoProgress(acUnCompress, false, -length);
    // Writing left the staging stream at its end, so it is rewound before being read.
    staging.Stream().Seek(0, soBeginning);
    if (info.AesMethod == kZipStored) {
      if (length != info.USize) return size_or_crc_wrong();
      result = CopyStreamData(&staging.Stream(), dest, FSpeedLimit, length);
    } else {
      result = InflateBounded(staging.Stream(), dest, length, info.USize, crRead, member_crc,
                              member_size, ended);
    }
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    result = crRead;
  }
  // The authentication code covers the data; AE-1 entries keep the CRC too,
  // and it must match as well.
  if (result == 0 && (UTotal != info.USize || (info.AesVersion != 2 && FCrc != info.Crc)))
    result = size_or_crc_wrong();
  CTotal = info.CSize;
  return result;
}

// ---------------------------------------------------------------- compare

TZipCompareThread::TZipCompareThread(std::shared_ptr<TStream> ASource,
                                     TFileProgressEvent AProgress, TThreadPriority APriority,
                                     int ABufSize, bool ASpeedLimit, const TZipFileInfo& AInfo,
                                     std::shared_ptr<TEncryption> AEncryption,
                                     const std::string& ARefName)
    : TZipReadThread(std::move(ASource), std::move(AProgress), APriority, ABufSize, ASpeedLimit,
                     AInfo, std::move(AEncryption), std::shared_ptr<TStream>()) {
  // The reference stream is left empty and SourceName is set, so CompareEntry opens the file
  // itself, on the worker thread.
  SourceName = ARefName;
  SourceNameXL = ARefName;
}

TZipCompareThread::TZipCompareThread(std::shared_ptr<TStream> ASource,
                                     TFileProgressEvent AProgress, TThreadPriority APriority,
                                     int ABufSize, bool ASpeedLimit, const TZipFileInfo& AInfo,
                                     std::shared_ptr<TEncryption> AEncryption,
                                     std::shared_ptr<TStream> ARef)
    : TZipReadThread(std::move(ASource), std::move(AProgress), APriority, ABufSize, ASpeedLimit,
                     AInfo, std::move(AEncryption), std::move(ARef)) {}

// FDestStream is reset before ReleaseStreams, so a reference file opened by the worker is closed
// before the code is reported.
void TZipCompareThread::Execute() {
  const int code = CompareEntry();
  FDestStream.reset();
  ReleaseStreams();
  FinishThread(code);
}

int TZipCompareThread::CompareEntry() {
  // The reference: a file named by the caller, or the caller's stream.
  if (!SourceName.empty()) {
    FileStat st;
    // A reference that cannot be stat'ed gives kRefMissing before any open is tried.
    if (FileSystem::Current().Stat(SourceNameXL, false, &st) != 0) {
      FSysErrMsg = _("The file to compare with does not exist");
      return kRefMissing;
    }
    try {
      // Opened with fmShareDenyNone, so other programs may keep the file open during the
      // comparison.
      FDestStream = std::make_shared<TExtFileStream>(SourceNameXL, fmOpenRead | fmShareDenyNone);
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      return crOpen;
    }
  } else if (!FDestStream) {
    FSysErrMsg = _("No data stream was given");
    return kNoStream;
  }
  // The header is read only after the reference exists, so a missing reference is reported first.
  if (int code = ReadHeaderIfAsked()) return code;
  int64_t ref_size = 0;
  try {
    // A failure to size the reference is reported as crSecondRead, separate from errors of the
    // archive side.
    ref_size = FDestStream->GetSize();
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crSecondRead;
  }
  // Different sizes need no unzipping.
  if (ref_size != FZipInfo.USize) {
    FSysErrMsg = _("The file and the archive entry differ in size");
    return crSizeDiffers;
  }
  // Staged by the size it inflates to, so that a small compressed entry of
  // great size never fills the memory.
  TStagingStream staging;
  // An entry whose USize is exactly kDecryptStagingLimit passes false here, just as in UnzipEntry.
  if (int code = staging.Create(FZipInfo.USize > kDecryptStagingLimit, fTmpDir, "gzip.tmp",
                                FSysErrMsg))
    return code;
  // Any unzip error, including a wrong size or CRC, is returned as is, so the comparison only runs
  // against complete, checked data.
  if (int code = UnzipEntry(&staging.Stream())) return code;
  // Only crDiffers gets a default message, and only when the comparison left none.
  const int result = CompareStreams(*FDestStream, staging.Stream(), FSpeedLimit);
  if (result == crDiffers && FSysErrMsg.empty())
    FSysErrMsg = _("The file and the archive entry differ in content");
  return result;
}

}  // namespace sv
