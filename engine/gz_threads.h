// The gzip workers: TGZipThread writes a source file as the suite's gzip
// variant (engine/gz_format.h), optionally AES-encrypted (".gze"), and can
// verify what it wrote; TGUnZipThread restores such a file, and any file of
// another gzip tool, into its target.
//
// A restore never harms the file it replaces: the data goes into a
// temporary file beside the target, which is renamed over the target only
// after the trailer (CRC and size) or the authentication code checked out;
// a wrong password is found before anything is created. Inflating stops at
// the size the file declares, so a file that expands beyond it is refused
// instead of filling the disk.
#pragma once

#include <cstdint>
#include <string>

#include "engine/copy_thread.h"
#include "engine/gz_format.h"

namespace sv {

class TEncryption;

class TGZipThread : public TCopyThread {
 public:
  // The encryption object (may be nullptr) is borrowed; from now on it waits
  // on this worker's pause gate. ErrorType $2000.
  TGZipThread(const std::string& ASourceName, const std::string& ADestName,
              TEncryption* AEncryption, int ABufSize, TThreadPriority APriority = tpNormal);

  // The name stored inside gzip and zip files: the source's name without
  // folder unless set otherwise before Start.
  const std::string& Filename() const { return FName; }
  void SetFilename(const std::string& name) { FName = name; }
  TZCompressionLevel CompressionLevel() const { return FCompLevel; }

 protected:
  // GZipFile, then FinishThread (no verification).
  void Execute() override;

  // Header of the variant; 0, 263 for a full disk or short write, else 261.
  int WriteGzHeader(TStream& stream, const std::string& name, int key_mode, uint32_t unix_time);
  // CRC and ISIZE at the end, then both 64-bit sizes patched at offset 16;
  // the stream is left at its end. 0, 263 short write, 261 other failures.
  int WriteGzTrailer(TStream& stream, uint32_t crc);
  // Writes the source into the destination as gzip (encrypted with an
  // encryption object). Result code; the destination is closed and given
  // the source's properties on success.
  int GZipFile();
  // Re-reads the written file: inflates and compares CRC and size, or (when
  // encrypted) checks verifier and authentication code. 0, 268, 128, 4, 8.
  int VerifyGzFile();

  // The encrypted single file (enc_threads.cpp).
  int EncryptFile();
  int VerifyEncryptedFile();

  // The one-entry zip file of the source; compress false stores the data.
  // Provided by the one-entry zip module (single_zip*.cpp).
  int WriteSingleZip(bool compress);
  int VerifySingleZip();
  // The data of one zip entry (source nullptr: the worker's own source);
  // sets CRC, UTotal and CTotal.
  int WriteZipData(TStream* source, TStream& dest, bool compress, bool speed_limit);

  std::string FName;
};

class TGUnZipThread : public TCopyThread {
 public:
  // The encryption object (may be nullptr) is borrowed. ErrorType $3000.
  TGUnZipThread(const std::string& ASourceName, const std::string& ADestName,
                TEncryption* AEncryption, int ABufSize, TThreadPriority APriority = tpNormal);

 protected:
  // GUnZipFile, then FinishThread.
  void Execute() override;
  int GUnZipFile();

  // Reads the stored CRC and ISIZE at the stream's position and compares
  // them, and UTotal, with what was inflated. 0, 265 mismatch, 260 unreadable.
  int CheckGzTrailer(TStream& stream, int64_t expected_size);
  // The header's key mode and sizes; 0, 4 or 8.
  int ReadGzSizes(TStream& stream, int& key_mode, int64_t& usize, int64_t& csize);

  // Inflates the gzip data that starts at header.DataStart into dest
  // (nullptr: check only), member after member for files of other tools,
  // checking every member's trailer when check_trailers. At most `limit`
  // plain bytes (-1: the header's size when it is known, else no limit);
  // more is 265, or over_limit_code when that is not 0. Truncated data is
  // 265; corrupt data 260 with zlib's message.
  int InflateGzMembers(TStream& source, TStream* dest, const TGzHeader& header,
                       bool check_trailers, int64_t limit, int over_limit_code);
  // Inflates `length` bytes of raw deflate data, refusing output beyond limit
  // (< 0: none). Sets ended when the deflate end block was read.
  int InflateBounded(TStream& source, TStream* dest, int64_t length, int64_t limit,
                     int over_limit_code, uint32_t& member_crc, int64_t& member_size,
                     bool& ended);

  // Extraction of a one-entry zip at the source's position into dest; the
  // time of the entry as Unix seconds. Provided by the one-entry zip module.
  int ExtractZipDataEx(TStream& source, TStream& dest, uint32_t& unix_time);
  int ExtractZipData(TStream& source, TStream& dest);
};

// Seconds since 1970 of a file time, clipped into the 32 bits the formats
// keep (0 for times before 1970).
uint32_t GzUnixTime(FILETIME ft);

}  // namespace sv
