// One-entry zip files: with the zip-per-file option every source file is
// stored as a zip archive of its own holding exactly that file, marked with
// general-purpose flag bit 7 so that restore, verification and clean-up
// recognise it (GetZipFileInfo, engine/zip_names.h).
//
// The writing side is TGZipThread::WriteSingleZip / WriteZipData /
// VerifySingleZip (declared in engine/gz_threads.h, defined in
// one_entry_zip.cpp) and runs inside TWinCopyThread for coZipCompress. The
// restoring side is TGUnZipThread::ExtractZipDataEx and the worker below.
//
// Layout: local header (version 51 encrypted, else 45 with zip64, else 20;
// method 99, 8 or 0), name (code page 437 or UTF-8 with bit 11), zip64 extra
// when the source is larger than $FF000000 bytes, AES extra when encrypted,
// the data, one central header, the zip64 end records when the directory
// ends at 4 GiB or more, the end record. Encrypted sources below 20 bytes are
// AE-2 (no CRC), larger ones AE-1; encrypted entries are always deflated.
#pragma once

#include <string>

#include "engine/gz_threads.h"

namespace sv {

// Restores the entry of a one-entry zip file into its target, with the
// archive file's time stamps and attributes (which the writer gave the
// source's values). The data goes into a temporary file beside the target,
// renamed over it only after the CRC (or the authentication code) checked
// out; a wrong password is found before anything is created. ErrorType
// $3000; 270 archive missing, 257 no target name or not created, 258 not
// opened, 8 no local header, 267 wrong password or none, 260 damaged data.
class TUnZipThread : public TGUnZipThread {
 public:
  TUnZipThread(const std::string& ASourceName, const std::string& ADestName,
               TEncryption* AEncryption, int ABufSize, TThreadPriority APriority = tpNormal);

 protected:
  void Execute() override;
  int UnZipFile();
};

}  // namespace sv
