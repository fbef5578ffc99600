/*
 * Builds copy option masks and runs the worker that writes one file to a folder destination. The
 * constructor spreads the mask over the base class's flags and picks the operation bits. Execute
 * runs one write routine and, when the result is 0 and coVerify is set, the matching verification,
 * then hands the final code to FinishThread.
 */
#include "engine/copy_dispatcher.h"

namespace sv {

TCopyOptions CopyOptions(std::initializer_list<TCopyOption> options) {
  TCopyOptions set = 0;
  for (TCopyOption o : options) set |= CopyOptionBit(o);
  return set;
}

TWinCopyThread::TWinCopyThread(const std::string& ASourceName, const std::string& ADestName,
                               TEncryption* AEncryption, TCopyOptions AOptions, int ABufSize,
                               TThreadPriority APriority)
    : TGZipThread(ASourceName, ADestName, AEncryption, ABufSize, APriority),
      FOptions(AOptions),
      FZipCompress(HasCopyOption(AOptions, coZipCompress)) {
  FCompress = HasCopyOption(AOptions, coCompress);
  FVerify = HasCopyOption(AOptions, coVerify);
  Overwrite = HasCopyOption(AOptions, coOverwrite);
  CopyStorage = HasCopyOption(AOptions, coStorage);
  CopyAltStreams = HasCopyOption(AOptions, coAltStreams);
  CopyPermissions = HasCopyOption(AOptions, coPermissions);
  CopyAttr = HasCopyOption(AOptions, coAttributes);
  CopyTimeStamp = HasCopyOption(AOptions, coTimeStamp);
  CopyCreationTime = HasCopyOption(AOptions, coCreationTime);
  CheckTime = HasCopyOption(AOptions, coCheckTime);
  SetNoWriteCache(HasCopyOption(AOptions, coNoCache));
  ResetArchiveBit = HasCopyOption(AOptions, coResetArchive);
  // Uses the same precedence as Execute's dispatch.
  if (FZipCompress) FErrFlag = etZip;
  else if (FCompress) FErrFlag = etGzip;
  else if (AEncryption) FErrFlag = etEncrypt;
  else FErrFlag = etCopy;
}

void TWinCopyThread::Execute() {
  // Verification switches write-through on regardless of coNoCache.
  if (FVerify) SetNoWriteCache(true);
  // Only a clean result is verified: a warning is the result as it stands.
  const auto verify = [this](int code, int (TWinCopyThread::*check)()) {
    // Example: a warning such as 0x206 is returned unchanged; only 0 runs the check.
    return code == 0 && FVerify ? (this->*check)() : code;
  };
  int code = 0;
  // Nothing reads the CRC of an unverified plain copy.
  FInKernelCopy = !FVerify;
  if ((ShellCopy & ShellCopyBit(scmCopy)) != 0) {
    // No desktop copy engine on Linux: the shell copy is the plain copy,
    // uncompressed whatever the other options say.
    code = verify(CopyFileData(), &TWinCopyThread::VerifyCopy);
  } else if (FZipCompress) {
    code = OpenFiles();
    if (code == 0) code = WriteSingleZip(FCompress);
    // On failure only the streams are released. FinishFileCopy, which sets the file's properties,
    // runs only after a clean write.
    if (code != 0) {
      ReleaseStreams();
    } else {
      code = FinishFileCopy(false, CopyAltStreams, CopyPermissions);
    }
    code = verify(code, &TWinCopyThread::VerifySingleZip);
  } else if (FCompress) {
    code = verify(GZipFile(), &TWinCopyThread::VerifyGzFile);
  } else if (FCrypting) {
    code = verify(EncryptFile(), &TWinCopyThread::VerifyEncryptedFile);
  } else {
    code = verify(CopyFileData(), &TWinCopyThread::VerifyCopy);
  }
  FinishThread(code);
}

}  // namespace sv
