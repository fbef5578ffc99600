// The FTP copy threads: workers of the transfer engine's family whose far
// side is a file on an FTP server, reached through a connected TExtFtp that
// the run owns and lends to one worker at a time.
//
//   TWriteFtpThread    uploads a local file as a plain copy, as the suite's
//                      gzip variant (optionally AES-encrypted), as an
//                      encrypted single file or as a one-entry zip file, and
//                      can verify the upload by downloading it again.
//   TReadFtpThread     downloads one remote file and restores the local file
//                      (through a temporary file beside it, renamed only once
//                      the data checked out).
//   TCompareFtpThread  downloads one remote file and compares its content
//                      with a local file.
//
// The upload goes to the name the caller gives: the backup run uploads a
// file that replaces an existing one as "<name>.tmp" and renames it on the
// server once the upload (and its verification) succeeded.
//
// Intermediate forms (the gzip, encrypted or zip form of an upload, a
// downloaded compressed file) are kept in the client's TempDir as
// "gzip.tmp", "encrypt.tmp", "zip.tmp", "compare.tmp" and removed after the
// step; small downloads stay in memory. The result word is the engine's:
// 0, the client's FTP codes 280 to 285, the engine's reasons, or 128 when
// cancelled, with the thread's operation bits.
#pragma once

#include <cstdint>
#include <string>

#include "engine/compare_threads.h"
#include "engine/copy_dispatcher.h"
#include "engine/gz_threads.h"
#include "net/ext_ftp.h"

namespace sv {

class TWriteFtpThread : public TGZipThread {
 public:
  // Of AOptions only coCompress, coZipCompress and coVerify are used. The
  // thread sets itself as the client's OnWork handler until it is freed.
  TWriteFtpThread(TExtFtp& AFtp, const std::string& ASourceName, const std::string& ADestDir,
                  const std::string& ADestName, TEncryption* AEncryption, TCopyOptions AOptions,
                  int ABufSize, TThreadPriority APriority = tpNormal);
  ~TWriteFtpThread() override;
  // Sets the user-break flag and stops the client's retry loops; a running
  // transfer ends first.
  void CancelThread() override;
  // Bytes transferred (the zip form: the size of the local source).
  int64_t DestSize() const { return FFileSize; }

 protected:
  void Execute() override;

 private:
  int UploadFile();
  int UploadStaged(const std::string& staged, int64_t announce);
  int VerifyUpload(TStream& sent);
  TExtFtp& FFtp;
  bool FZipCompress;
  bool FVerifyUpload;
  std::string FDestDir;
  std::string FRemoteName;
  int64_t FFileSize = 0;
};

class TReadFtpThread : public TGUnZipThread {
 public:
  // ASourceName is the remote file in the client's current folder,
  // ADestName the local file; AFileSize the remote size as listed.
  TReadFtpThread(TExtFtp& AFtp, const std::string& ASourceName, const std::string& ADestName,
                 int64_t AFileSize, TEncryption* AEncryption, bool ACompress, bool AZipCompress,
                 int ABufSize, TThreadPriority APriority = tpNormal);
  ~TReadFtpThread() override;
  void CancelThread() override;
  // The time stored in the downloaded file's own header (Unix seconds);
  // 0 when it had none. The thread sets no time on the local file.
  uint32_t ModTime() const { return FModTime; }

 protected:
  void Execute() override;

 private:
  int DownloadFile();
  TExtFtp& FFtp;
  uint32_t FModTime = 0;
  bool FZipCompress;
  bool FGzCompress;
  int64_t FFileSize;
};

class TCompareFtpThread : public TCompareThread {
 public:
  // ASourceName is the remote copy, ADestName the local file it is compared
  // with; AFileSize the remote size as listed.
  TCompareFtpThread(TExtFtp& AFtp, const std::string& ASourceName, const std::string& ADestName,
                    int64_t AFileSize, TEncryption* AEncryption, bool ACompress,
                    bool AZipCompress, int ABufSize, TThreadPriority APriority = tpNormal);
  ~TCompareFtpThread() override;
  void CancelThread() override;
  int64_t DestSize() const { return FFileSize; }

 protected:
  void Execute() override;

 private:
  int CompareFile();
  TExtFtp& FFtp;
  int64_t FFileSize;
};

}  // namespace sv
