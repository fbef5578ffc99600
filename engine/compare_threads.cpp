/*
 * Runs the comparison of a backup copy with its reference on a worker thread. Execute checks that
 * both files exist, opens each read-only with sharing, then picks CompareZip, CompareGz,
 * CompareEncrypted or a direct CompareStreams from the constructor's flags. Each Compare routine
 * first restores the copy into a TStagingStream, in memory or in a temporary file when the
 * reference is larger than kMemoryStagingLimit, and then compares the reference with that staged
 * data. The streams are released before FinishThread receives the result code, on success and on
 * every failure after opening.
 */
#include "engine/compare_threads.h"

#include "engine/aes_encryption.h"
#include "engine/enc_format.h"
#include "engine/staging_stream.h"
#include "foundation/translate.h"
#include "platform/file_system.h"

namespace sv {

namespace {
// Any non-zero Stat result counts as missing, not only a file that is absent.
bool Exists(const std::string& path) {
  FileStat st;
  return FileSystem::Current().Stat(path, true, &st) == 0;
}
}  // namespace

TCompareThread::TCompareThread(const std::string& AVerifyName, const std::string& ARefName,
                               TEncryption* AEncryption, bool ACompress, bool AZipCompress,
                               int ABufSize, TThreadPriority APriority)
    : TGUnZipThread(AVerifyName, ARefName, AEncryption, ABufSize, APriority),
      FGzCompress(ACompress),
      FZipCompress(AZipCompress) {
  // The order of the tests sets precedence: zip over gzip over encryption. With both compress
  // flags set the result is etZip, and an encrypted gzip copy still gets etGunzip.
  FErrFlag = AZipCompress ? etZip : ACompress ? etGunzip : AEncryption ? etDecrypt : etNone;
}

void TCompareThread::Execute() {
  // The copy is the worker's source name, the reference its destination.
  if (!Exists(DestNameXL)) return FinishThread(crNotFound);
  if (!Exists(SourceNameXL)) return FinishThread(crSecondNotFound);
  try {
    sDest = std::make_unique<TExtFileStream>(DestNameXL, fmOpenRead | fmShareDenyNone);
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    // The release comes before FinishThread so that no handle is still open when the worker
    // reports its result.
    ReleaseStreams();
    return FinishThread(crOpen);
  }
  try {
    sSource = std::make_unique<TExtFileStream>(SourceNameXL, fmOpenRead | fmShareDenyNone);
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    ReleaseStreams();
    return FinishThread(crSecondOpen);
  }
  int code = 0;
  // Uses the same precedence as the error flag chosen in the constructor.
  if (FZipCompress) code = CompareZip(*sDest, *sSource);
  else if (FGzCompress) code = CompareGz(*sDest, *sSource);
  else if (FCrypting) code = CompareEncrypted(*sDest, *sSource);
  else code = CompareStreams(*sDest, *sSource, true);
  ReleaseStreams();
  FinishThread(code);
}

int TCompareThread::CompareZip(TStream& reference, TStream& copy) {
  TStagingStream staging;
  try {
    const int64_t ref_size = reference.GetSize();
    // The staging medium is chosen by the reference's size, because the extracted entry is
    // expected to match the reference.
    if (int code = staging.Create(ref_size > kMemoryStagingLimit, fTmpDir, "unzip.tmp",
                                  FSysErrMsg))
      return code;
    // Rewinds the copy so the zip structure is read from its start.
    copy.Seek(0, soBeginning);
    if (int code = ExtractZipData(copy, staging.Stream())) return code;
    DoProgress(acVerify, false, -staging.Stream().GetSize());
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    // Exceptions raised while staging belong to the copy's side, so they are reported with
    // severity 3.
    return crSecondRead;
  }
  return CompareStreams(reference, staging.Stream(), false);
}

int TCompareThread::CompareGz(TStream& reference, TStream& copy) {
  TGzHeader h;
  // The header is read before anything is staged, so a bad header returns its own code. It
  // supplies the KeyMode, CSize and USize used below.
  if (int code = ReadGzHeaderEx(copy, h)) return code;
  TStagingStream plain;
  try {
    const int64_t ref_size = reference.GetSize();
    // The reference bounds what is staged: more plain data is a difference.
    const int64_t limit = ref_size;
    if (int code = plain.Create(ref_size > kMemoryStagingLimit, fTmpDir, "gzip.tmp", FSysErrMsg))
      return code;
    if (FCrypting) {
      DoProgress(acDecrypt, false, -copy.GetSize());
      // A negative KeyMode in the header is taken as mode 0.
      FCrypting->SetKeyMode(h.KeyMode < 0 ? 0 : h.KeyMode);
      TStagingStream decrypted;
      if (int code = decrypted.Create(h.CSize > kMemoryStagingLimit, fTmpDir, "encrypt.tmp",
                                      FSysErrMsg))
        return code;
      // The CSize encrypted bytes are decrypted into their own staging stream first and then
      // inflated from there. The callback lets a user break stop the decryption.
      const TOpResult r = FCrypting->DecryptStreamEx(copy, &decrypted.Stream(), h.CSize, true,
                                                     [this] { return IsUserBreak(); });
      if (r == orUserBreak) return crUserBreak;
      if (r != orOk) {
        FSysErrMsg = _("The file is damaged or the password is wrong");
        return crDecrypt;
      }
      const int64_t length = decrypted.Stream().GetSize();
      DoProgress(acUnCompress, false, -length);
      decrypted.Stream().Seek(0, soBeginning);
      uint32_t crc = 0;
      int64_t size = 0;
      bool ended = false;
      // Inflation stops past limit with crSizeDiffers. The crc, size and ended outputs are not
      // checked here; any difference is found by CompareStreams.
      if (int code = InflateBounded(decrypted.Stream(), &plain.Stream(), length, limit,
                                    crSizeDiffers, crc, size, ended))
        return code;
    } else {
      DoProgress(acUnCompress, false, -h.USize);
      // An unencrypted copy is inflated straight from the file, with the same limit and the same
      // size-differs code.
      if (int code = InflateGzMembers(copy, &plain.Stream(), h, false, limit, crSizeDiffers))
        return code;
    }
    DoProgress(acVerify, false, -plain.Stream().GetSize());
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crSecondRead;
  }
  return CompareStreams(reference, plain.Stream(), false);
}

int TCompareThread::CompareEncrypted(TStream& reference, TStream& copy) {
  TStagingStream staging;
  try {
    const int64_t ref_size = reference.GetSize();
    if (int code = staging.Create(ref_size > kMemoryStagingLimit, fTmpDir, "encrypt.tmp",
                                  FSysErrMsg))
      return code;
    const int64_t copy_size = copy.GetSize();
    DoProgress(acDecrypt, false, -copy_size);
    if (SkipCryptHeader(copy, FCrypting) != 0) return crHeaderRead;
    const int64_t length = copy_size - copy.GetPosition();
    // The plain size follows from the file's size; a copy larger than the
    // reference differs without being decrypted into memory.
    const int64_t plain = length - FCrypting->GetHeaderSize() - FCrypting->GetTrailerSize();
    if (plain > ref_size) return crSizeDiffers;
    const TOpResult r = FCrypting->DecryptStreamEx(copy, &staging.Stream(), length, true,
                                                   [this] { return IsUserBreak(); });
    if (r == orUserBreak) return crUserBreak;
    if (r != orOk) {
      FSysErrMsg = _("The file is damaged or the password is wrong");
      return crDecrypt;
    }
    DoProgress(acVerify, false, -staging.Stream().GetSize());
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crSecondRead;
  }
  return CompareStreams(reference, staging.Stream(), false);
}

}  // namespace sv
