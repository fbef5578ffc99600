/*
 * Runs three FTP workers on top of the engine's gzip, gunzip and compare threads, each borrowing
 * the run's connected TExtFtp. Each constructor points the client's OnWork callback at its own
 * progress reporting, and each destructor clears it again. Execute passes the result of
 * UploadFile, DownloadFile or CompareFile to FinishThread. An upload either sends the source as it
 * is or first builds a staged file with the base class writers and sends that. Downloads and
 * compares fetch into a TStagingStream, which stays in memory or goes to a temp file depending on
 * the listed size, and then decode or compare from there.
 */
#include "net/ftp_copy_threads.h"

#include <unistd.h>

#include "engine/aes_encryption.h"
#include "engine/enc_format.h"
#include "engine/restore_target.h"
#include "engine/staging_stream.h"
#include "foundation/file_data.h"
#include "foundation/file_stream.h"
#include "foundation/translate.h"

namespace sv {

namespace {

// Downloads above this size are staged in a file instead of memory.
constexpr int64_t kDownloadStagingLimit = 1048576;

// Each failure path uses this to copy the client's stored error text into FSysErrMsg in the same
// way.
std::string FtpErrorText(TExtFtp& ftp) { return ftp.IndyError(); }

}  // namespace

// ---------------------------------------------------------------- upload

TWriteFtpThread::TWriteFtpThread(TExtFtp& AFtp, const std::string& ASourceName,
                                 const std::string& ADestDir, const std::string& ADestName,
                                 TEncryption* AEncryption, TCopyOptions AOptions, int ABufSize,
                                 TThreadPriority APriority)
    : TGZipThread(ASourceName, std::string(), AEncryption, ABufSize, APriority),
      FFtp(AFtp),
      FZipCompress(HasCopyOption(AOptions, coZipCompress)),
      FVerifyUpload(HasCopyOption(AOptions, coVerify)),
      FDestDir(ADestDir),
      FRemoteName(ADestName) {
  // FCompress belongs to the base class and is assigned after the base is constructed; UploadFile
  // reads it to choose the staged form.
  FCompress = HasCopyOption(AOptions, coCompress);
  // The error flag follows the same order as the staged form: zip, then gzip, then encryption,
  // else a plain copy. For example, coZipCompress together with coCompress gives etZip.
  FErrFlag = FZipCompress ? etZip : FCompress ? etGzip : AEncryption ? etEncrypt : etCopy;
  if (!AFtp.TempDir().empty()) SetTempDir(AFtp.TempDir());
  // Staged forms are temporary files of ours: no properties to carry over.
  CopyAttr = false;
  CopyTimeStamp = false;
  // Client progress is forwarded as running counts (second argument true). It is tagged as a write
  // or a read by the direction the client reports, so the read-back of a verify shows as reading.
  FFtp.OnWork = [this](bool writing, int64_t count) {
    DoProgress(writing ? acFtpWrite : acFtpRead, true, count);
  };
}

// The lambda captures this, so the handler must be cleared before the thread is freed or the
// client would call into a dead object.
TWriteFtpThread::~TWriteFtpThread() { FFtp.OnWork = nullptr; }

// The transfers check FUserBreak after Flush returns, so a transfer that ends with 0 after a
// cancel is still reported as crUserBreak.
void TWriteFtpThread::CancelThread() {
  TGZipThread::CancelThread();
  FFtp.AbortTransfer();
}

void TWriteFtpThread::Execute() { FinishThread(UploadFile()); }

// Sends an already built staged file: opens it for reading, announces `announce` (the caller
// passes the source size) as the write total, reconnects into FDestDir, flushes under FRemoteName
// and optionally verifies. It returns crOpen when the file can't be opened, feConnect when the
// reconnect fails, and otherwise the client's Flush code or the verify result.
int TWriteFtpThread::UploadStaged(const std::string& staged, int64_t announce) {
  std::unique_ptr<TExtFileStream> stream;
  try {
    stream = std::make_unique<TExtFileStream>(staged, fmOpenRead | fmShareDenyNone);
    FFileSize = stream->GetSize();
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crOpen;
  }
  DoProgress(acFtpWrite, false, -announce);
  // Into the destination folder again when the connection was lost.
  if (!FFtp.ReConnect(FDestDir, true, true)) {
    FSysErrMsg = FtpErrorText(FFtp);
    return feConnect;
  }
  int code = FFtp.Flush(*stream, FRemoteName, false);
  if (code != 0) {
    FSysErrMsg = FtpErrorText(FFtp);
    return code;
  }
  if (FUserBreak) return crUserBreak;
  // Zip uploads are not verified. The other staged forms are compared against the staged stream
  // that was just sent.
  if (FVerifyUpload && !FZipCompress) code = VerifyUpload(*stream);
  return code;
}

int TWriteFtpThread::UploadFile() {
  // A missing source fails with crNotFound, and an empty remote name fails with crCreate, before
  // anything is staged or sent.
  if (!GetFileData(SourceNameXL, SourceFileData)) return crNotFound;
  if (FRemoteName.empty()) return crCreate;
  // The order chooses a single staged name: zip beats gzip, and gzip beats encryption. A nullptr
  // means there is no transformation, and the source is uploaded directly.
  const char* staged_name = FZipCompress ? "zip.tmp" : FCompress ? "gzip.tmp" : FCrypting ? "encrypt.tmp" : nullptr;
  if (!staged_name) {
    // The plain form goes straight from the source.
    if (int code = OpenSource()) {
      ReleaseStreams();
      return code;
    }
    // In the direct path the bytes sent are the source itself, so both the reported size and the
    // progress total are SrcSize.
    FFileSize = SrcSize;
    DoProgress(acFtpWrite, false, -SrcSize);
    int code = FFtp.Flush(*sSource, FRemoteName, false);
    if (code != 0) {
      FSysErrMsg = FtpErrorText(FFtp);
    } else if (FUserBreak) {
      code = crUserBreak;
    } else if (FVerifyUpload) {
      // The read-back is compared with the source stream that was sent, before ReleaseStreams
      // closes it.
      code = VerifyUpload(*sSource);
    }
    ReleaseStreams();
    return code;
  }
  // The form to upload is written by the engine's own writers into a
  // temporary file of the client's TempDir, under a name of this process
  // and step: runs side by side share the folder, and a file a killed run
  // left there must not stop every later upload.
  const std::string staged = fTmpDir + UniqueStagingName(staged_name);
  // Both of the base class's destination names are pointed at the staged path, so OpenFiles,
  // GZipFile and EncryptFile write there and not to any remote name.
  DestName = DestNameXL = staged;
  int code = 0;
  if (FZipCompress) {
    code = OpenFiles();
    // FCompress is passed on to the zip writer, so coCompress still matters when the form is a
    // zip.
    if (code == 0) code = WriteSingleZip(FCompress);
    if (code == 0) code = FlushAndCloseDest(false);
    ReleaseStreams();
  } else if (FCompress) {
    code = GZipFile();
  } else {
    code = EncryptFile();
  }
  ReleaseStreams();
  // A warning from the staging writers does not stop the upload; the code is cleared and the
  // staged file is sent.
  if (IsCopyWarning(code)) code = 0;
  // UploadStaged runs only when staging succeeded. The staged file is unlinked afterwards
  // whichever step failed.
  if (code == 0) code = UploadStaged(staged, SrcSize);
  // UploadStaged set FFileSize to the staged file's size; for a zip it is set back to the source
  // size.
  if (FZipCompress) FFileSize = SrcSize;
  ::unlink(staged.c_str());
  return code;
}

// Downloads FRemoteName again and compares it with the stream that was sent, using CompareStreams.
// Up to kDownloadStagingLimit (1048576 bytes) the copy stays in memory; above that it goes to
// "compare.tmp". For example, a size of 2000000 is staged in a file. It returns crRead when the
// sent stream's size can't be read, the staging or client code on failure, and otherwise the
// comparison's result.
int TWriteFtpThread::VerifyUpload(TStream& sent) {
  int64_t size = 0;
  try {
    size = sent.GetSize();
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crRead;
  }
  // The same size is announced as the total for both the verify bar and the read bar.
  DoProgress(acVerify, false, -size);
  DoProgress(acFtpRead, false, -size);
  TStagingStream copy;
  if (int code = copy.Create(size > kDownloadStagingLimit, fTmpDir, "compare.tmp", FSysErrMsg))
    return code;
  if (int code = FFtp.Fill(FRemoteName, copy.Stream())) {
    FSysErrMsg = FtpErrorText(FFtp);
    return code;
  }
  return CompareStreams(sent, copy.Stream(), false);
}

// ---------------------------------------------------------------- download

TReadFtpThread::TReadFtpThread(TExtFtp& AFtp, const std::string& ASourceName,
                               const std::string& ADestName, int64_t AFileSize,
                               TEncryption* AEncryption, bool ACompress, bool AZipCompress,
                               int ABufSize, TThreadPriority APriority)
    : TGUnZipThread(ASourceName, ADestName, AEncryption, ABufSize, APriority),
      FFtp(AFtp),
      FZipCompress(AZipCompress),
      FGzCompress(ACompress),
      FFileSize(AFileSize) {
  // Gzip downloads are flagged etGunzip. An encrypted file that is not compressed keeps etCopy,
  // because AEncryption plays no part here.
  FErrFlag = AZipCompress ? etZip : ACompress ? etGunzip : etCopy;
  if (!AFtp.TempDir().empty()) SetTempDir(AFtp.TempDir());
  // Overwrite is passed to TRestoreTarget::Create in DownloadFile, so an existing local file does
  // not stop the restore.
  Overwrite = true;
  // Only reads are reported; the direction flag from the client is ignored.
  FFtp.OnWork = [this](bool, int64_t count) { DoProgress(acFtpRead, true, count); };
}

TReadFtpThread::~TReadFtpThread() { FFtp.OnWork = nullptr; }

void TReadFtpThread::CancelThread() {
  TGUnZipThread::CancelThread();
  FFtp.AbortTransfer();
}

void TReadFtpThread::Execute() { FinishThread(DownloadFile()); }

// Creates the restore target first, so a local file that can't be created fails before any
// transfer. It then fetches the file in one of four forms: zip, gzip (plain or encrypted),
// encrypted only, or plain. The target is committed only when every step returned 0.
int TReadFtpThread::DownloadFile() {
  if (DestName.empty()) return crCreate;
  TRestoreTarget target;
  if (int code = target.Create(DestNameXL, Overwrite, FWriteMode, sDest, FSysErrMsg)) return code;
  int result = 0;
  // Announces the listed remote size as the read total, fills the given stream, and records the
  // client's error text when the fetch fails.
  const auto fetch = [&](TStream& into) {
    DoProgress(acFtpRead, false, -FFileSize);
    const int code = FFtp.Fill(SourceName, into);
    if (code != 0) FSysErrMsg = FtpErrorText(FFtp);
    return code;
  };
  if (FZipCompress || FGzCompress) {
    TStagingStream download;
    // Compressed downloads stay in memory up to kDownloadStagingLimit. For example, a listed size
    // of 5000000 is staged in "gzip.tmp" under fTmpDir.
    result = download.Create(FFileSize > kDownloadStagingLimit, fTmpDir, "gzip.tmp", FSysErrMsg);
    if (result == 0) result = fetch(download.Stream());
    if (result == 0 && FZipCompress) {
      result = ExtractZipDataEx(download.Stream(), *sDest, FModTime);
    } else if (result == 0) {
      TGzHeader h;
      result = ReadGzHeaderEx(download.Stream(), h);
      if (result == 0) FModTime = h.UnixTime;
      // A negative KeyMode in the gzip header marks unencrypted data. That data is inflated
      // straight into sDest, and the header's uncompressed size is the progress total.
      if (result == 0 && h.KeyMode < 0) {
        DoProgress(acUnCompress, false, -h.USize);
        result = InflateGzMembers(download.Stream(), sDest.get(), h, true, -1, 0);
      } else if (result == 0) {
        // An encrypted gzip with no password given fails with crDecrypt before anything is
        // decrypted.
        if (!FCrypting) {
          FSysErrMsg = _("The file is encrypted, but no password was given");
          result = crDecrypt;
        } else {
          // The key mode stored in the header is applied first. Then h.CSize bytes are decrypted
          // into a second staging stream, and the inflate reads its plaintext from there.
          FCrypting->SetKeyMode(h.KeyMode);
          DoProgress(acDecrypt, false, -FFileSize);
          TStagingStream plain;
          result = plain.Create(FFileSize > kDownloadStagingLimit, fTmpDir, "encrypt.tmp", FSysErrMsg);
          if (result == 0) {
            // The callback lets the decrypter stop on a user break, which becomes crUserBreak. Any
            // other failure is reported as a damaged file or a wrong password.
            const TOpResult r = FCrypting->DecryptStreamEx(download.Stream(), &plain.Stream(), h.CSize,
                                                           true, [this] { return IsUserBreak(); });
            if (r == orUserBreak) result = crUserBreak;
            else if (r != orOk) {
              FSysErrMsg = _("The file is damaged or the password is wrong");
              result = crDecrypt;
            }
          }
          if (result == 0) {
            try {
              const int64_t length = plain.Stream().GetSize();
              DoProgress(acUnCompress, false, -length);
              // The plaintext was just written, so it is rewound for the inflate to start at its
              // first byte.
              plain.Stream().Seek(0, soBeginning);
              uint32_t crc = 0;
              int64_t size = 0;
              bool ended = false;
              // The inflate is limited by the plaintext length. When the header knows the sizes it
              // is also given the uncompressed size; otherwise it gets -1.
              result = InflateBounded(plain.Stream(), sDest.get(), length, h.SizesKnown ? h.USize : -1,
                                      0, crc, size, ended);
              // Data that did not reach its end, or a known size that differs from the restored
              // total, is reported as crGzTrailer.
              if (result == 0 && (!ended || (h.SizesKnown && UTotal != h.USize))) {
                FSysErrMsg = _("The CRC or the size of the restored data does not match the file");
                result = crGzTrailer;
              }
            } catch (const std::exception& e) {
              FSysErrMsg = e.what();
              result = crRead;
            }
          }
        }
      }
    }
  } else if (FCrypting) {
    // Encrypted but not compressed: the download is staged and the crypt header read. Everything
    // from the stream's position to the end is then decrypted straight into sDest, and on success
    // the header's time becomes ModTime.
    TStagingStream download;
    result = download.Create(FFileSize > kMemoryStagingLimit, fTmpDir, "encrypt.tmp", FSysErrMsg);
    if (result == 0) result = fetch(download.Stream());
    if (result == 0) {
      DoProgress(acDecrypt, false, -FFileSize);
      TEncHeader header;
      if (ReadCryptHeader(download.Stream(), header, FCrypting) != 0) {
        result = crHeaderRead;
      } else {
        const int64_t length = download.Stream().GetSize() - download.Stream().GetPosition();
        const TOpResult r = FCrypting->DecryptStreamEx(download.Stream(), sDest.get(), length, true,
                                                       [this] { return IsUserBreak(); });
        if (r == orUserBreak) result = crUserBreak;
        else if (r != orOk) {
          FSysErrMsg = _("The file is damaged or the password is wrong");
          result = crDecrypt;
        } else {
          FModTime = header.Time;
        }
      }
    }
  } else {
    // A plain download is written straight into the restore target's stream, with no staging.
    result = fetch(*sDest);
  }
  // A user break is caught here even when the transfer returned 0, so the target is not committed.
  if (result == 0 && FUserBreak) result = crUserBreak;
  if (result == 0) result = CommitRestoreTarget(target);
  ReleaseStreams();
  return result;
}

// ---------------------------------------------------------------- compare

TCompareFtpThread::TCompareFtpThread(TExtFtp& AFtp, const std::string& ASourceName,
                                     const std::string& ADestName, int64_t AFileSize,
                                     TEncryption* AEncryption, bool ACompress, bool AZipCompress,
                                     int ABufSize, TThreadPriority APriority)
    : TCompareThread(ASourceName, ADestName, AEncryption, ACompress, AZipCompress, ABufSize,
                     APriority),
      FFtp(AFtp),
      FFileSize(AFileSize) {
  // As for downloads, the flag depends only on the compression options, not on encryption.
  FErrFlag = AZipCompress ? etZip : ACompress ? etGunzip : etCopy;
  if (!AFtp.TempDir().empty()) SetTempDir(AFtp.TempDir());
  FFtp.OnWork = [this](bool, int64_t count) { DoProgress(acFtpRead, true, count); };
}

TCompareFtpThread::~TCompareFtpThread() { FFtp.OnWork = nullptr; }

void TCompareFtpThread::CancelThread() {
  TCompareThread::CancelThread();
  FFtp.AbortTransfer();
}

void TCompareFtpThread::Execute() { FinishThread(CompareFile()); }

// Opens the local file and fetches the remote copy into a staging stream. It rewinds that copy and
// chooses the comparison by form: zip, gzip, encrypted, else a plain stream compare. A missing
// local file gives crNotFound, and one that can't be opened gives crCreate.
int TCompareFtpThread::CompareFile() {
  // The local file is checked before the server is asked anything.
  TFileData local;
  if (!GetFileData(DestNameXL, local)) return crNotFound;
  try {
    sDest = std::make_unique<TExtFileStream>(DestNameXL, fmOpenRead | fmShareDenyNone);
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crCreate;
  }
  const bool packed = FZipCompress || FGzCompress;
  // Packed files are measured against kDownloadStagingLimit and other forms against
  // kMemoryStagingLimit. The temp name follows the form: "gzip.tmp", "encrypt.tmp" or
  // "compare.tmp".
  const int64_t limit = packed ? kDownloadStagingLimit : kMemoryStagingLimit;
  TStagingStream download;
  int result = download.Create(FFileSize > limit, fTmpDir, packed ? "gzip.tmp" : FCrypting ? "encrypt.tmp" : "compare.tmp",
                               FSysErrMsg);
  if (result == 0) {
    DoProgress(acFtpRead, false, -FFileSize);
    const int code = FFtp.Fill(SourceName, download.Stream());
    if (code != 0) {
      FSysErrMsg = FFtp.IndyError();
      result = code;
    }
  }
  if (result == 0 && FUserBreak) result = crUserBreak;
  if (result == 0) {
    // The staged copy is rewound so that the comparison reads it from its first byte.
    download.Stream().Seek(0, soBeginning);
    if (FZipCompress) result = CompareZip(*sDest, download.Stream());
    else if (FGzCompress) result = CompareGz(*sDest, download.Stream());
    else if (FCrypting) result = CompareEncrypted(*sDest, download.Stream());
    else result = CompareStreams(*sDest, download.Stream(), false);
  }
  ReleaseStreams();
  return result;
}

}  // namespace sv
