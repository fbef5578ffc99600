// The workers of the encrypted single file (engine/enc_format.h). Writing and
// its verification are TGZipThread::EncryptFile and VerifyEncryptedFile
// (engine/gz_threads.h, defined in enc_threads.cpp), which the copy
// dispatcher runs; TDecryptThread restores such a file.
//
// A restore checks the password verifier before it creates anything, writes
// into a temporary file beside the target and renames it over the target
// only after the authentication code checked out: a wrong password or a
// damaged file leaves the existing target untouched.
#pragma once

#include <string>

#include "engine/copy_thread.h"

namespace sv {

class TEncryption;

class TDecryptThread : public TCopyThread {
 public:
  // With an encryption object (borrowed) the worker decrypts, ErrorType
  // $6000; without one it copies the file as it is, ErrorType $1000.
  TDecryptThread(const std::string& ASourceName, const std::string& ADestName,
                 TEncryption* AEncryption, int ABufSize, TThreadPriority APriority = tpNormal);

 protected:
  void Execute() override;
  // Restores the plain content with the header's time and attributes (the
  // encrypted file's own where the header has none). 0, 267 wrong password
  // or damaged data, 4 unreadable header, 128, or the open/write codes.
  int DecryptFile();
  // The copy without decryption, through a temporary file as well.
  int RestoreCopy();
};

}  // namespace sv
