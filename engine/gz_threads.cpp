/*
 * Writes, verifies and restores the suite's gzip files. TGZipThread writes the header, optionally
 * wraps the destination in a TEncryptingStream over a TWriteWatch, deflates the source into that
 * chain, checks the source size, then writes the trailer and patches the 64-bit sizes into the
 * header. TGUnZipThread reads the header and checks any password before the target exists. It then
 * inflates one or more members, or decrypts into a staging stream and inflates from there. FCrc,
 * UTotal and CTotal are the running totals these steps share.
 */
#include "engine/gz_threads.h"

#include <limits>
#include <memory>

#include "engine/aes_encryption.h"
#include "engine/encrypting_stream.h"
#include "engine/restore_target.h"
#include "engine/staging_stream.h"
#include "engine/stream_read_all.h"
#include "foundation/date_time.h"
#include "foundation/file_data.h"
#include "foundation/translate.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// Only '/' separates folders here; a path without one is returned whole.
std::string NameWithoutFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Little-endian, as every gzip field is; Put64 writes the low word first.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, int64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Forwards to a destination and keeps the exception of a failed write, so
// that a full disk under the AES layer (which reports only failure) still
// reads as a full disk.
class TWriteWatch : public TStream {
 public:
  explicit TWriteWatch(TStream& target) : target_(target) {}
  int64_t Read(void* buffer, int64_t count) override { return target_.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override {
    try {
      return target_.Write(buffer, count);
    } catch (const EWriteFileStreamError& e) {
      // Each failed write replaces the kept copy, so Failure reports the last one; it stays null
      // while every write succeeds.
      failure_ = std::make_unique<EWriteFileStreamError>(e);
      throw;
    }
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return target_.Seek(offset, origin); }
  int64_t GetSize() override { return target_.GetSize(); }
  const EWriteFileStreamError* Failure() const { return failure_.get(); }

 private:
  TStream& target_;
  std::unique_ptr<EWriteFileStreamError> failure_;
};

}  // namespace

uint32_t GzUnixTime(FILETIME ft) {
  const int64_t t = FileTimeToUnixTime(ft);
  // Times at or before the Unix epoch give 0, which the restore treats as no time; times beyond
  // the 32-bit range are clamped to its largest value.
  if (t <= 0) return 0;
  if (t > static_cast<int64_t>(std::numeric_limits<uint32_t>::max()))
    return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(t);
}

// ---------------------------------------------------------------- writer

TGZipThread::TGZipThread(const std::string& ASourceName, const std::string& ADestName,
                         TEncryption* AEncryption, int ABufSize, TThreadPriority APriority)
    : TCopyThread(ASourceName, ADestName, ABufSize, APriority),
      FName(NameWithoutFolder(ASourceName)) {
  FCompress = true;
  AttachEncryption(AEncryption);
  FErrFlag = etGzip;
}

void TGZipThread::Execute() { FinishThread(GZipFile()); }

int TGZipThread::WriteGzHeader(TStream& stream, const std::string& name, int key_mode,
                               uint32_t unix_time) {
  const std::vector<uint8_t> bytes = BuildGzHeader(name, key_mode, unix_time);
  const auto size = static_cast<int64_t>(bytes.size());
  try {
    // A write that returns fewer bytes than asked counts as a full disk; an exception is mapped by
    // WriteErrorCode.
    if (stream.Write(bytes.data(), size) < size) return crDiskFull;
  } catch (const std::exception& e) {
    return WriteErrorCode(e);
  }
  return 0;
}

int TGZipThread::WriteGzTrailer(TStream& stream, uint32_t crc) {
  uint8_t trailer[8];
  Put32(trailer, crc);
  // ISIZE keeps the size mod 2^32: 5,000,000,000 bytes store 705,032,704, which is why the exact
  // 64-bit sizes are patched in as well.
  Put32(trailer + 4, static_cast<uint32_t>(UTotal));
  uint8_t sizes[16];
  Put64(sizes, CTotal);
  Put64(sizes + 8, UTotal);
  try {
    if (stream.Write(trailer, 8) < 8) return crDiskFull;
    const int64_t end = stream.GetPosition();
    // The size subfield's data lies at byte 16 (10 fixed bytes, XLEN, subfield id and length), so
    // the stream must be seekable with the header at position 0; it then returns behind the
    // trailer.
    stream.Seek(kGzSizesOffset, soBeginning);
    if (stream.Write(sizes, 16) < 16) return crDiskFull;
    stream.Seek(end, soBeginning);
  } catch (const std::exception& e) {
    return WriteErrorCode(e);
  }
  return 0;
}

int TGZipThread::GZipFile() {
  if (int code = OpenFiles()) {
    ReleaseStreams();
    return code;
  }
  int result = 0;
  try {
    // -1 gives a header without the "ZK" subfield and without the encrypted flag.
    const int key_mode = FCrypting ? FCrypting->KeyMode() : -1;
    result = WriteGzHeader(*sDest, FName, key_mode,
                           GzUnixTime(SourceFileData.TimeStamps.LastWriteTime));
    const int64_t start = result == 0 ? sDest->GetPosition() : 0;
    TStream* target = sDest.get();
    // Encrypted data is deflated straight into the cipher: nothing of the
    // source is ever written anywhere in a readable form.
    TWriteWatch watch(*sDest);
    // When encrypting, data flows DeflateStream, cipher, watch, sDest; otherwise DeflateStream
    // writes into sDest directly.
    std::unique_ptr<TEncryptingStream> cipher;
    if (result == 0 && FCrypting) {
      cipher = std::make_unique<TEncryptingStream>(*FCrypting, watch);
      if (!cipher->Begin()) result = crEncrypt;
      target = cipher.get();
    }
    if (result == 0) {
      DoProgress(acCompress, false, -SrcSize);
      result = DeflateStream(nullptr, *target, true);
    }
    if (result == 0) {
      // Checked before End, so a source that changed its size gets neither authentication code nor
      // trailer.
      const int64_t now = FIStreamSource ? UTotal : sSource->GetSize();
      if (now != UTotal || UTotal != SrcSize) {
        FSysErrMsg = _("The source file changed its size while it was read");
        result = crRead;
      }
    }
    if (result == 0 && cipher && !cipher->End()) result = crEncrypt;
    // A failure whose recorded write error is a full disk becomes crDiskFull whatever code the
    // layers above gave; a user break keeps its own code.
    if (result != 0 && result != crUserBreak && watch.Failure() &&
        WriteErrorCode(*watch.Failure()) == crDiskFull)
      result = crDiskFull;
    if (result == 0) {
      // Everything between header and trailer: the deflate data, or for an encrypted file the
      // whole AES stream.
      CTotal = sDest->GetPosition() - start;
      result = WriteGzTrailer(*sDest, FCrypting ? 0 : FCrc);
    }
  } catch (const std::exception& e) {
    // An exception after a code was already set keeps that first code.
    if (result == 0) result = WriteErrorCode(e);
  }
  if (result != 0) {
    ReleaseStreams();
    return result;
  }
  return FinishFileCopy(CopyStorage, CopyAltStreams, CopyPermissions);
}

int TGZipThread::VerifyGzFile() {
  // Saved because verification reuses FCrc and UTotal as its own counters.
  const uint32_t written_crc = FCrc;
  const int64_t written_size = UTotal;
  if (int code = OpenDestForVerify(DestNameXL)) return code;
  TGzHeader h;
  int result = ReadGzHeaderEx(*sDest, h);
  if (result == 0) {
    FCrc = 0;
    UTotal = 0;
    if (h.KeyMode < 0) {
      DoProgress(acVerify, false, -h.USize);
      // No destination: the data is inflated only to recount CRC and size; a read failure then
      // counts as a failed verification.
      result = InflateGzData(*sDest, nullptr, true);
      if (result == crRead) result = crVerify;
      if (result == 0 && (FCrc != written_crc || UTotal != written_size)) {
        FSysErrMsg = _("The file read back differs from the data written");
        result = crVerify;
      }
    } else {
      DoProgress(acVerify, false, -h.CSize);
      // Encrypted data is checked over its CSize bytes, and the write's totals are then put back
      // so the reported counts stay those of writing.
      result = VerifyEncryptedDest(h.CSize);
      UTotal = written_size;
      FCrc = written_crc;
    }
  }
  ReleaseDest();
  return result;
}

// ---------------------------------------------------------------- restore

TGUnZipThread::TGUnZipThread(const std::string& ASourceName, const std::string& ADestName,
                             TEncryption* AEncryption, int ABufSize, TThreadPriority APriority)
    : TCopyThread(ASourceName, ADestName, ABufSize, APriority) {
  AttachEncryption(AEncryption);
  FErrFlag = etGunzip;
}

void TGUnZipThread::Execute() { FinishThread(GUnZipFile()); }

int TGUnZipThread::ReadGzSizes(TStream& stream, int& key_mode, int64_t& usize, int64_t& csize) {
  TGzHeader h;
  // The fields are copied whatever the code, so after a refusal they may hold defaults or partly
  // read values.
  int code = ReadGzHeaderEx(stream, h);
  key_mode = h.KeyMode;
  usize = h.USize;
  csize = h.CSize;
  return code;
}

int TGUnZipThread::CheckGzTrailer(TStream& stream, int64_t expected_size) {
  uint8_t t[8];
  try {
    if (!ReadAll(stream, t, 8)) {
      FSysErrMsg = _("The gzip trailer cannot be read");
      return crRead;
    }
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crRead;
  }
  // ISIZE compares only the low 32 bits, so UTotal must also equal expected_size exactly.
  if (Get32(t) != FCrc || Get32(t + 4) != static_cast<uint32_t>(expected_size) ||
      UTotal != expected_size) {
    FSysErrMsg = _("The CRC or the size of the restored data does not match the file");
    return crGzTrailer;
  }
  return 0;
}

int TGUnZipThread::InflateBounded(TStream& source, TStream* dest, int64_t length, int64_t limit,
                                  int over_limit_code, uint32_t& member_crc,
                                  int64_t& member_size, bool& ended) {
  ended = false;
  // Zero data bytes return with ended false, which InflateGzMembers reports as an early end.
  if (length <= 0) return 0;
  // The speed limit applies only when writing to the real destination, not when counting or
  // staging.
  const bool speed_limit = dest != nullptr && dest == sDest.get();
  try {
    // -15 selects raw deflate without a zlib wrapper, as gzip stores it; the filter reads at most
    // length source bytes.
    TZDecompressionStream z(source, length, -15);
    for (;;) {
      WaitIfPaused();
      const auto want = static_cast<int64_t>(FBufSize);
      int64_t n = 0;
      try {
        n = z.Read(Buffer(), want);
      } catch (const std::exception& e) {
        FSysErrMsg = e.what();
        return crRead;
      }
      if (n > 0) {
        // Checked before writing, so no byte past the limit reaches dest: with limit 1000 and
        // UTotal 900, a block of 200 is refused.
        if (limit >= 0 && UTotal + n > limit) {
          FSysErrMsg = _("The data expands beyond the size recorded in the file");
          return over_limit_code != 0 ? over_limit_code : crGzTrailer;
        }
        // FCrc runs over the whole file; member_crc and member_size only over this member, for its
        // own trailer.
        FCrc = Crc32(FCrc, Buffer(), static_cast<size_t>(n));
        member_crc = Crc32(member_crc, Buffer(), static_cast<size_t>(n));
        member_size += n;
        if (dest) {
          try {
            if (dest->Write(Buffer(), n) < n) return crDiskFull;
          } catch (const std::exception& e) {
            return WriteErrorCode(e);
          }
        }
        UTotal += n;
        DoProgress(acUnCompress, speed_limit, UTotal);
      }
      if (FUserBreak) return crUserBreak;
      // The filter returns less than asked only at the end of its data.
      if (n < want) break;
    }
    // Tells whether the deflate data really ended, rather than the input running out.
    ended = z.AtStreamEnd();
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crRead;
  }
  return 0;
}

int TGUnZipThread::InflateGzMembers(TStream& source, TStream* dest, const TGzHeader& header,
                                    bool check_trailers, int64_t limit, int over_limit_code) {
  // A limit of -1 becomes the header's 64-bit size when the file carries the size subfield.
  if (limit < 0 && header.SizesKnown) limit = header.USize;
  TGzHeader member = header;
  try {
    const int64_t file_size = source.GetSize();
    for (;;) {
      source.Seek(member.DataStart, soBeginning);
      // Without known sizes a member may reach up to the file's last 8 bytes; the inflater stops
      // at the end of the deflate data.
      const int64_t length =
          member.SizesKnown ? member.CSize : file_size - member.DataStart - 8;
      uint32_t crc = 0;
      int64_t size = 0;
      bool ended = false;
      if (int code = InflateBounded(source, dest, length, limit, over_limit_code, crc, size, ended))
        return code;
      if (!ended) {
        FSysErrMsg = _("The compressed data ends early");
        return crGzTrailer;
      }
      uint8_t t[8];
      if (!ReadAll(source, t, 8)) {
        FSysErrMsg = _("The gzip trailer cannot be read");
        return crRead;
      }
      if (check_trailers && (Get32(t) != crc || Get32(t + 4) != static_cast<uint32_t>(size))) {
        FSysErrMsg = _("The CRC or the size of the restored data does not match the file");
        return crGzTrailer;
      }
      // Adds this member's compressed bytes: from DataStart to behind the trailer, less the 8
      // trailer bytes.
      CTotal += source.GetPosition() - member.DataStart - 8;
      if (header.SizesKnown) {
        // Our own single member: the 64-bit size must come out exactly.
        if (UTotal != header.USize) {
          FSysErrMsg = _("The CRC or the size of the restored data does not match the file");
          return crGzTrailer;
        }
        return 0;
      }
      // Files of other tools may hold several members; anything else after
      // the last one is ignored, as gzip ignores trailing bytes.
      const int64_t next = source.GetPosition();
      uint8_t magic[2];
      // Fewer than 18 bytes cannot hold a 10-byte header and an 8-byte trailer, so they are
      // ignored like any other trailing bytes.
      if (file_size - next < 18 || !ReadAll(source, magic, 2) || magic[0] != 0x1F ||
          magic[1] != 0x8B)
        return 0;
      source.Seek(next, soBeginning);
      if (int code = ReadGzHeaderEx(source, member)) return code;
      // Only the first member may be encrypted; a later encrypted member is refused.
      if (member.KeyMode >= 0) return crBadHeader;
    }
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crRead;
  }
}

int TGUnZipThread::GUnZipFile() {
  if (!GetFileData(SourceNameXL, SourceFileData)) return crNotFound;
  if (DestName.empty()) return crCreate;
  if (int code = OpenSourceFile()) return code;
  TGzHeader h;
  if (int code = ReadGzHeaderEx(*sSource, h)) {
    ReleaseStreams();
    return code;
  }
  const auto cancel = [this] { return IsUserBreak(); };
  // Everything that can be known before writing is checked before the
  // target is touched: the encryption object and the password.
  if (h.KeyMode >= 0) {
    if (!FCrypting) {
      FSysErrMsg = _("The file is encrypted, but no password was given");
      ReleaseStreams();
      return crDecrypt;
    }
    // The header's key mode (0 when the "ZK" subfield is missing) is set before ReadHeader reads
    // salt and verifier.
    FCrypting->SetKeyMode(h.KeyMode);
    bool verified = false;
    try {
      verified = h.CSize >= FCrypting->GetHeaderSize() + FCrypting->GetTrailerSize() &&
                 FCrypting->ReadHeader(*sSource);
      // Rewinds to the salt so that DecryptStreamEx later reads the whole AES stream of CSize
      // bytes.
      sSource->Seek(h.DataStart, soBeginning);
    } catch (const std::exception&) {
      verified = false;
    }
    if (!verified) {
      FSysErrMsg = _("Wrong password");
      ReleaseStreams();
      return crDecrypt;
    }
  }
  TRestoreTarget target;
  if (int code = target.Create(DestNameXL, Overwrite, FWriteMode, sDest, FSysErrMsg)) {
    ReleaseStreams();
    return code;
  }
  int result = 0;
  if (h.KeyMode < 0) {
    DoProgress(acUnCompress, false, -h.USize);
    // Every member's CRC and size are checked, and a file with the size subfield is bounded by its
    // 64-bit size.
    result = InflateGzMembers(*sSource, sDest.get(), h, true, -1, 0);
  } else {
    DoProgress(acDecrypt, false, -SrcSize);
    TStagingStream staging;
    result = staging.Create(SrcSize > kDecryptStagingLimit, fTmpDir, "encrypt.tmp", FSysErrMsg);
    if (result == 0) {
      // Decryption into staging finishes, and its result is checked, before any inflated byte
      // reaches the target.
      const TOpResult r =
          FCrypting->DecryptStreamEx(*sSource, &staging.Stream(), h.CSize, true, cancel);
      if (r == orUserBreak) result = crUserBreak;
      else if (r != orOk) {
        FSysErrMsg = _("The file is damaged or the password is wrong");
        result = crDecrypt;
      }
    }
    if (result == 0) {
      try {
        const int64_t length = staging.Stream().GetSize();
        DoProgress(acUnCompress, false, -length);
        staging.Stream().Seek(0, soBeginning);
        uint32_t crc = 0;
        int64_t size = 0;
        bool ended = false;
        // No CRC is compared, since an encrypted file stores CRC 0; the end of the deflate data
        // and the exact 64-bit size, when known, are the checks.
        result = InflateBounded(staging.Stream(), sDest.get(), length,
                                h.SizesKnown ? h.USize : -1, 0, crc, size, ended);
        if (result == 0 && (!ended || (h.SizesKnown && UTotal != h.USize))) {
          FSysErrMsg = _("The CRC or the size of the restored data does not match the file");
          result = crGzTrailer;
        }
        CTotal = h.CSize;
      } catch (const std::exception& e) {
        FSysErrMsg = e.what();
        result = crRead;
      }
    }
  }
  if (result == 0) result = CommitRestoreTarget(target);
  ReleaseStreams();
  if (result != 0) return result;
  TFileTimestamps times = SourceFileData.TimeStamps;
  if (h.UnixTime != 0) times.LastWriteTime = UnixTimeToFileTime(h.UnixTime);
  // The header's time when it is not 0; the attributes are the gzip file's own, since the gzip
  // header stores none.
  return CloseAndSetProperties(false, false, SourceFileData.FileAttr, times, CopyPermissions);
}

}  // namespace sv
