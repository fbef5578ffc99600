/*
 * Writes, verifies and restores the encrypted single file. TGZipThread::EncryptFile writes the ten
 * header bytes, then salt and verifier, then the source block by block through FCrypting, then the
 * code; VerifyEncryptedFile checks the written AES stream behind its header. TDecryptThread checks
 * the verifier before anything is created, then decrypts or copies into a TRestoreTarget, commits
 * it and sets time and attributes. Each path releases its streams before it returns a cr code.
 */
#include "engine/enc_threads.h"

#include "engine/aes_encryption.h"
#include "engine/enc_format.h"
#include "engine/gz_threads.h"
#include "engine/restore_target.h"
#include "foundation/date_time.h"
#include "foundation/file_attributes.h"
#include "foundation/file_data.h"
#include "foundation/translate.h"
#include "platform/win_errors.h"

namespace sv {

// ---------------------------------------------------------------- writer

int TGZipThread::EncryptFile() {
  if (int code = OpenFiles()) {
    ReleaseStreams();
    return code;
  }
  int result = 0;
  // The streams are already open here, so a missing password goes through result and reaches
  // ReleaseStreams below instead of returning at once.
  if (!FCrypting) {
    FSysErrMsg = _("No password was given for the encryption");
    result = crEncrypt;
  }
  if (result == 0) {
    DoProgress(acEncrypt, false, -SrcSize);
    // The stored attributes are the source's, with the archive bit cleared when ResetArchiveBit is
    // set, cut to their low 16 bits for the header.
    uint32_t attr = SourceFileData.FileAttr;
    if (ResetArchiveBit) attr &= ~static_cast<uint32_t>(faArchive);
    const std::vector<uint8_t> header =
        BuildEncHeader(FCrypting->KeyMode(), GzUnixTime(SourceFileData.TimeStamps.LastWriteTime),
                       static_cast<uint16_t>(attr));
    try {
      sDest->Write(header.data(), static_cast<int64_t>(header.size()));
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      result = crWrite;
    }
  }
  // Salt and verifier follow the ten header bytes and precede all encrypted data.
  if (result == 0 && !FCrypting->WriteHeader(*sDest)) result = crEncrypt;
  while (result == 0) {
    WaitIfPaused();
    // Reads at most one buffer and never past SrcSize: with FBufSize 65536 and SrcSize 100000 the
    // reads ask for 65536, then 34464, and the loop stops once UTotal is 100000. An empty source
    // asks for 0 and leaves at once.
    const int64_t want = std::min<int64_t>(FBufSize, SrcSize - UTotal);
    int64_t n = 0;
    if (want > 0) {
      if ((result = ReadSource(Buffer(), want, n)) != 0) break;
    }
    UTotal += n;
    DoProgress(acEncrypt, true, UTotal);
    FCrypting->EncryptBlock(Buffer(), static_cast<size_t>(n));
    try {
      if (n > 0) sDest->Write(Buffer(), n);
    } catch (const std::exception& e) {
      // A full disk keeps its own code; other write failures are failures
      // of the encrypted file as a whole.
      result = WriteErrorCode(e) == crDiskFull ? crDiskFull : crEncrypt;
      break;
    }
    if (FUserBreak) {
      result = crUserBreak;
      break;
    }
    // A short read ends the loop with result 0; the size check after the trailer turns it into
    // crRead.
    if (n < want || UTotal >= SrcSize) break;
  }
  if (result == 0 && !FCrypting->WriteTrailer(*sDest)) result = crEncrypt;
  if (result == 0) {
    // With FIStreamSource there is no size to ask, so only UTotal against SrcSize counts; a
    // failing GetSize gives -1, which never matches.
    int64_t now = UTotal;
    try {
      if (!FIStreamSource) now = sSource->GetSize();
    } catch (const std::exception&) {
      now = -1;
    }
    if (now != UTotal || UTotal != SrcSize) {
      FSysErrMsg = _("The source file changed its size while it was read");
      result = crRead;
    }
  }
  if (result != 0) {
    ReleaseStreams();
    return result;
  }
  CTotal = UTotal;
  return FinishFileCopy(CopyStorage, CopyAltStreams, CopyPermissions);
}

int TGZipThread::VerifyEncryptedFile() {
  if (int code = OpenDestForVerify(DestNameXL)) return code;
  DoProgress(acVerify, false, -UTotal);
  int result = 0;
  try {
    // SkipCryptHeader leaves sDest behind the header, so the rest of the file is the AES stream to
    // check.
    if (SkipCryptHeader(*sDest, FCrypting) != 0) {
      result = crHeaderRead;
    } else {
      result = VerifyEncryptedDest(sDest->GetSize() - sDest->GetPosition());
    }
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    result = crVerify;
  }
  ReleaseDest();
  return result;
}

// ---------------------------------------------------------------- restore

TDecryptThread::TDecryptThread(const std::string& ASourceName, const std::string& ADestName,
                               TEncryption* AEncryption, int ABufSize, TThreadPriority APriority)
    : TCopyThread(ASourceName, ADestName, ABufSize, APriority) {
  AttachEncryption(AEncryption);
  FErrFlag = AEncryption ? etDecrypt : etCopy;
}

void TDecryptThread::Execute() { FinishThread(FCrypting ? DecryptFile() : RestoreCopy()); }

int TDecryptThread::DecryptFile() {
  if (!GetFileData(SourceNameXL, SourceFileData)) return crNotFound;
  if (DestName.empty()) return crCreate;
  if (int code = OpenSourceFile()) return code;
  DoProgress(acDecrypt, true, -SrcSize);
  TEncHeader header;
  int64_t start = 0;
  if (ReadCryptHeader(*sSource, header, FCrypting) != 0) {
    ReleaseStreams();
    return crHeaderRead;
  }
  int64_t length = 0;
  bool verified = false;
  try {
    // start is where the AES stream begins: 10 behind a full header, 4 behind an old one, 0 for a
    // bare stream.
    start = sSource->GetPosition();
    length = SrcSize - start;
    // The password is checked before anything is created.
    verified = length >= FCrypting->GetHeaderSize() + FCrypting->GetTrailerSize() &&
               FCrypting->ReadHeader(*sSource);
    // Rewinds to the salt so that DecryptStreamEx gets the whole AES stream of length bytes, salt
    // included.
    sSource->Seek(start, soBeginning);
  } catch (const std::exception&) {
    verified = false;
  }
  if (!verified) {
    // An exception on a long enough stream is reported as a wrong password too.
    FSysErrMsg = length < FCrypting->GetHeaderSize() + FCrypting->GetTrailerSize()
                     ? _("The encrypted file is too short")
                     : _("Wrong password");
    ReleaseStreams();
    return crDecrypt;
  }
  TRestoreTarget target;
  if (int code = target.Create(DestNameXL, Overwrite, FWriteMode, sDest, FSysErrMsg)) {
    ReleaseStreams();
    return code;
  }
  const TOpResult r = FCrypting->DecryptStreamEx(*sSource, sDest.get(), length, true,
                                                 [this] { return IsUserBreak(); });
  int result = 0;
  if (r == orUserBreak) {
    result = crUserBreak;
  } else if (r != orOk) {
    FSysErrMsg = _("The file is damaged or the password is wrong");
    result = crDecrypt;
  }
  if (result == 0) {
    // With a 1000-byte file and a 10-byte header, length is 990 and the plain size is 990 less the
    // salt-and-verifier size and the code size.
    UTotal = length - FCrypting->GetHeaderSize() - FCrypting->GetTrailerSize();
    CTotal = SrcSize;
    result = CommitRestoreTarget(target);
  }
  ReleaseStreams();
  if (result != 0) return result;
  TFileTimestamps times = SourceFileData.TimeStamps;
  // The header's time and attributes win; a header without them (time 0, attributes $FFFF) falls
  // back to the encrypted file's own.
  if (header.Time != 0) times.LastWriteTime = UnixTimeToFileTime(header.Time);
  const uint32_t attr = header.Attr == 0xFFFF ? SourceFileData.FileAttr : header.Attr;
  return CloseAndSetProperties(false, CopyAltStreams, attr, times, CopyPermissions);
}

// Copies the source unchanged through the same temporary target and commit as DecryptFile, then
// finishes like a plain copy.
int TDecryptThread::RestoreCopy() {
  if (int code = OpenSource()) {
    ReleaseStreams();
    return code;
  }
  if (DestName.empty()) {
    ReleaseStreams();
    return crCreate;
  }
  TRestoreTarget target;
  if (int code = target.Create(DestNameXL, Overwrite, FWriteMode, sDest, FSysErrMsg)) {
    ReleaseStreams();
    return code;
  }
  DoProgress(acCopy, false, -SrcSize);
  int result = CopyStreamData(nullptr, sDest.get(), true, SrcSize);
  if (result == 0) {
    result = CommitRestoreTarget(target);
  }
  ReleaseStreams();
  if (result != 0) return result;
  return FinishFileCopy(CopyStorage, CopyAltStreams, CopyPermissions);
}

}  // namespace sv
