// One-entry zip files: the writer and its verification (TGZipThread), the
// extraction (TGUnZipThread) and the restoring worker TUnZipThread.
#include "engine/one_entry_zip.h"

#include "engine/aes_encryption.h"
#include "engine/encrypting_stream.h"
#include "engine/restore_target.h"
#include "engine/staging_stream.h"
#include "engine/zip_names.h"
#include "engine/zip_records.h"
#include "foundation/date_time.h"
#include "foundation/file_attributes.h"
#include "foundation/translate.h"
#include "platform/win_errors.h"

namespace sv {


// ---------------------------------------------------------------- writer

int TGZipThread::WriteZipData(TStream* source, TStream& dest, bool compress, bool speed_limit) {
  // Writes one entry's data by one of four paths. On success it sets CTotal to the bytes the entry
  // takes up in dest; for encrypted data this includes the encryption header and trailer, so it
  // matches the compressed size the zip headers need. After reading, each path checks that the
  // plain bytes counted in UTotal equal the size measured here, and turns any difference into
  // crRead.
  int result = 0;
  int64_t size = 0;
  int64_t written = 0;  // bytes of entry data, counted per path
  const auto cancel = [this] { return IsUserBreak(); };
  try {
    // Measured from the current position, so a stream that has already been partly read can be
    // passed in. Without a stream, the worker's own source size SrcSize is used.
    size = source ? source->GetSize() - source->GetPosition() : SrcSize;
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crRead;
  }
  // A source that changed its size while it was read: the entry would not
  // match what the header and the scan said.
  const auto size_changed = [&]() {
    if (UTotal == size) return false;
    FSysErrMsg = _("The source file changed its size while it was read");
    return true;
  };
  // How the path is chosen: encrypted and non-empty data is deflated into the cipher; other
  // encrypted data goes through EncryptStreamEx; plain non-empty data that is compressed is
  // deflated; everything else, empty sources included, is copied as stored.
  if (FCrypting && size > 0 && compress) {
    // Deflated straight into the cipher: no readable form of the data is
    // parked anywhere.
    DoProgress(acCompress, false, -size);
    try {
      TEncryptingStream cipher(*FCrypting, dest);
      // Begin and End frame the encrypted stream. If either fails the result is crEncrypt, and the
      // deflate step is skipped.
      if (!cipher.Begin()) result = crEncrypt;
      if (result == 0) result = DeflateStream(source, cipher, speed_limit);
      if (result == 0 && size_changed()) result = crRead;
      if (result == 0 && !cipher.End()) result = crEncrypt;
      // The entry size is header plus ciphertext plus trailer; it is only used when result stays
      // 0.
      written = FCrypting->GetHeaderSize() + cipher.GetSize() + FCrypting->GetTrailerSize();
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      // An earlier code, such as crRead from a size change, is kept; the exception only supplies
      // the message.
      if (result == 0) result = crEncrypt;
    }
  } else if (FCrypting) {
    // An empty source (the callers always compress encrypted data): the
    // stream holds salt, verifier and code only.
    UTotal = size;
    DoProgress(acEncrypt, false, -size);
    TMemoryStream empty;
    // Without a source stream the empty memory stream is encrypted, so only the framing is
    // written.
    const TOpResult r =
        FCrypting->EncryptStreamEx(source ? *source : static_cast<TStream&>(empty), dest, true,
                                   cancel);
    if (r == orUserBreak) result = crUserBreak;
    else if (r != orOk) result = crEncrypt;
    // Only the framing is counted. WriteSingleZip passes compress true for encrypted entries, so
    // from there this path is reached only with size 0.
    written = FCrypting->GetHeaderSize() + FCrypting->GetTrailerSize();
  } else if (size > 0 && compress) {
    DoProgress(acCompress, false, -size);
    const int64_t before = CTotal;
    result = DeflateStream(source, dest, speed_limit);
    if (result == 0 && size_changed()) result = crRead;
    // The deflated size is taken as how far CTotal moved during DeflateStream.
    written = CTotal - before;
  } else {
    DoProgress(acCopy, false, -size);
    result = CopyStreamData(source, &dest, speed_limit, size);
    if (result == 0 && size_changed()) result = crRead;
    // Stored data takes up as many bytes as were read.
    written = UTotal;
  }
  // On failure CTotal is left unchanged.
  if (result != 0) return result;
  CTotal = written;
  return 0;
}

// Writes the whole one-entry archive in one pass. It first writes a local header with the CRC and
// sizes left blank, then the data through WriteZipData. It then seeks back to patch the CRC and
// sizes, and appends the central header and the end records. sDest must start the local header at
// offset 0, because the patches seek to absolute offsets and the central header records a local
// header offset of 0.
int TGZipThread::WriteSingleZip(bool compress) {
  const bool encrypted = FCrypting != nullptr;
  const int64_t size = SrcSize;
  // Decided from the size before writing, because the local header's layout cannot change
  // afterwards. Example: a source one byte above kZip64LocalLimit gets the zip64 extra and
  // 0xFFFFFFFF in both size fields.
  const bool zip64 = size > kZip64LocalLimit;
  // Below kZipAe2Limit an encrypted entry is AE-2 and keeps no CRC; otherwise it is AE-1.
  const bool ae2 = size < kZipAe2Limit;
  uint32_t attr = SourceFileData.FileAttr;
  // Only the attributes stored in the archive lose the archive bit here.
  if (ResetArchiveBit) attr &= ~static_cast<uint32_t>(faArchive);
  // Made on Unix with the source's mode, so that unzip restores it.
  const uint32_t unix_mode = ZipUnixModeOf(SourceNameXL);
  // The local DOS time of the last write, used in both the local and the central header.
  const uint32_t time =
      static_cast<uint32_t>(FileTimeToLocalDosTime(SourceFileData.TimeStamps.LastWriteTime));
  bool utf8 = false;
  const std::string name = ZipEncodeName(FName, utf8);

  const uint16_t version = encrypted ? kZipVersionAes : zip64 ? kZipVersionZip64 : kZipVersionDefault;
  // An encrypted entry carries the AES method in its header; the real method goes into the AES
  // extra.
  const uint16_t method =
      encrypted ? kZipAesMethod : size > 0 && compress ? kZipDeflated : kZipStored;
  uint16_t flags = kZipFlagSingleFile;
  if (utf8) flags |= kZipFlagUtf8;
  if (encrypted) flags |= kZipFlagEncrypted;
  if (!encrypted && method == kZipDeflated) flags |= kZipFlagDeflated;

  std::vector<uint8_t> extra;
  // The zip64 extra must stay first in extra, because the size patch below writes 4 bytes past the
  // name, right after this field's tag and length.
  if (zip64) AppendZip64LocalExtra(extra, 0, 0);
  TPKExtraEncField aes;
  if (encrypted) {
    aes.Version = ae2 ? 2 : 1;
    aes.Mode = static_cast<uint8_t>(FCrypting->KeyMode());
    // Empty sources are marked as stored, matching WriteZipData, which writes no deflate stream
    // for them.
    aes.Method = size > 0 ? kZipDeflated : kZipStored;
    aes.AppendTo(extra);
  }
  AppendZipUnicodePath(extra, name, utf8);
  // In zip64 entries the 32-bit sizes are 0xFFFFFFFF, which sends readers to the extra field;
  // otherwise they stay 0 until they are patched.
  const uint32_t size32 = zip64 ? 0xFFFFFFFFu : 0;
  std::vector<uint8_t> local;
  AppendZipLocalHeader(local, version, flags, method, time, 0, size32, size32, name, extra);
  try {
    sDest->WriteBuffer(local.data(), static_cast<int64_t>(local.size()));
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crZipWrite;
  }

  // Encrypted data is always passed as compressed, so WriteZipData takes its plain encryption path
  // only for empty files.
  if (int code = WriteZipData(nullptr, *sDest, compress || encrypted, true)) return code;

  // AE-2 entries keep CRC 0 in both headers, and the authentication code covers the data instead.
  const bool store_crc = !(encrypted && ae2);
  const uint32_t crc = store_crc ? FCrc : 0;
  try {
    std::vector<uint8_t> patch;
    if (store_crc) {
      ZipPut32(patch, crc);
      // Offset 14 is the CRC field of the local header.
      sDest->Seek(14, soBeginning);
      sDest->WriteBuffer(patch.data(), 4);
    }
    patch.clear();
    if (zip64) {
      ZipPut64(patch, static_cast<uint64_t>(UTotal));
      ZipPut64(patch, static_cast<uint64_t>(CTotal));
      // Writes the uncompressed size, then the compressed size, into the extra's data, which
      // follows the name and the extra's 4-byte tag and length.
      sDest->Seek(kZipLocalSize + static_cast<int64_t>(name.size()) + 4, soBeginning);
    } else {
      ZipPut32(patch, static_cast<uint32_t>(CTotal));
      ZipPut32(patch, static_cast<uint32_t>(UTotal));
      // Offset 18 holds the compressed size and then the uncompressed size, 32 bits each.
      sDest->Seek(18, soBeginning);
    }
    sDest->WriteBuffer(patch.data(), static_cast<int64_t>(patch.size()));
    // The central directory starts where the data ended.
    const int64_t dir_offset = sDest->Seek(0, soEnd);

    // Central header: the zip64 field (when the local header has one) holds
    // only the sizes of 4 GiB or more, and is written even when empty.
    const bool big_u = UTotal > kZipMax32;
    // Example: if only UTotal exceeds kZipMax32, the field is 8 bytes long and holds just the
    // uncompressed size, while the compressed size stays in its 32-bit field.
    const bool big_c = CTotal > kZipMax32;
    std::vector<uint8_t> cextra;
    if (zip64) {
      ZipPut16(cextra, kZip64Tag);
      ZipPut16(cextra, static_cast<uint16_t>(8 * (big_u + big_c)));
      if (big_u) ZipPut64(cextra, static_cast<uint64_t>(UTotal));
      if (big_c) ZipPut64(cextra, static_cast<uint64_t>(CTotal));
    }
    if (encrypted) aes.AppendTo(cextra);
    AppendZipUnicodePath(cextra, name, utf8);
    std::vector<uint8_t> dir;
    ZipPut32(dir, kZipCentralSig);
    // With a Unix mode, the high byte of "version made by" names the Unix host, so unzip reads the
    // mode from the upper external attribute bits.
    ZipPut16(dir, unix_mode != 0 ? static_cast<uint16_t>(kZipHostUnix << 8 | version) : version);
    ZipPut16(dir, version);
    ZipPut16(dir, flags);
    ZipPut16(dir, method);
    ZipPut32(dir, time);
    ZipPut32(dir, crc);
    ZipPut32(dir, big_c ? 0xFFFFFFFFu : static_cast<uint32_t>(CTotal));
    ZipPut32(dir, big_u ? 0xFFFFFFFFu : static_cast<uint32_t>(UTotal));
    ZipPut16(dir, static_cast<uint16_t>(name.size()));
    ZipPut16(dir, static_cast<uint16_t>(cextra.size()));
    ZipPut16(dir, 0);  // comment
    ZipPut16(dir, 0);  // disk
    ZipPut16(dir, 0);  // internal attributes
    // The upper 16 bits hold the Unix mode and the lower 16 bits the DOS attributes.
    ZipPut32(dir, (unix_mode & 0xFFFF) << 16 | (attr & 0xFFFF));
    // The entry's local header is the first thing in the file.
    ZipPut32(dir, 0);  // local header offset
    ZipPutBytes(dir, name);
    dir.insert(dir.end(), cextra.begin(), cextra.end());

    TZipEndInfo info;
    info.EntriesThisDisk = 1;
    info.TotalEntries = 1;
    info.DirSize = dir.size();
    info.DirOffset = static_cast<uint64_t>(dir_offset);
    const int64_t dir_end = dir_offset + static_cast<int64_t>(dir.size());
    // The zip64 end records are added only when the directory ends beyond kZipMax32.
    AppendZipEndRecords(dir, info, dir_end > kZipMax32, dir_end);
    sDest->WriteBuffer(dir.data(), static_cast<int64_t>(dir.size()));
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    return crZipWrite;
  }
  return 0;
}

// Reopens the written file and checks it against the values recorded while writing. FCrc, UTotal
// and CTotal are saved first and restored at the end, because the check recomputes FCrc and UTotal
// and the caller still needs the written values.
int TGZipThread::VerifySingleZip() {
  const uint32_t written_crc = FCrc;
  const int64_t written_u = UTotal;
  const int64_t written_c = CTotal;
  if (int code = OpenDestForVerify(DestNameXL)) return code;
  int result = 0;
  TZipFileInfo info;
  if (!ReadZipLocalHeader(*sDest, info)) {
    FSysErrMsg = _("The file has no valid zip header");
    result = crBadHeader;
  } else if ((info.Flag & kZipFlagEncrypted) != 0) {
    DoProgress(acVerify, false, -info.CSize);
    // The key mode is taken from the file's header before the encrypted data is checked.
    if (FCrypting) FCrypting->SetKeyMode(info.KeyMode);
    result = VerifyEncryptedDest(info.CSize);
  } else {
    // Reset so that the read-back computes the CRC and the size from zero.
    FCrc = 0;
    UTotal = 0;
    DoProgress(acVerify, false, -info.USize);
    if (info.Method == kZipDeflated) {
      // With nullptr as the destination the data is only read, and its CRC and size are counted.
      result = InflateStream(*sDest, nullptr, true, info.CSize);
    } else {
      result = CopyStreamData(sDest.get(), nullptr, true, info.CSize);
    }
    // A read failure of the written file counts as a failed verification.
    if (result == crRead) result = crVerify;
    // The header's values and what was computed while writing must both
    // match what is read back.
    if (result == 0 && (FCrc != info.Crc || FCrc != written_crc || UTotal != info.USize ||
                        UTotal != written_u)) {
      result = crVerify;
    }
  }
  // A message set by an earlier step is kept.
  if (result == crVerify && FSysErrMsg.empty())
    FSysErrMsg = _("The file read back differs from the data written");
  FCrc = written_crc;
  UTotal = written_u;
  CTotal = written_c;
  ReleaseDest();
  return result;
}

// ---------------------------------------------------------------- extraction

int TGUnZipThread::ExtractZipDataEx(TStream& source, TStream& dest, uint32_t& unix_time) {
  // Reads a local header at the source's position, extracts the entry into dest and checks the
  // result against the header. unix_time is 0 until the header has been read, and is then set from
  // its DOS time.
  TZipFileInfo info;
  unix_time = 0;
  if (!ReadZipLocalHeader(source, info)) {
    FSysErrMsg = _("The file has no valid zip header");
    return crBadHeader;
  }
  unix_time = static_cast<uint32_t>(DosTimeToUnixTime(static_cast<int32_t>(info.TimeStamp)));
  FCrc = 0;
  UTotal = 0;
  uint32_t crc = 0;
  int64_t size = 0;
  bool ended = false;
  // Encrypted entries are first decrypted in full into staging, so dest receives plain data only
  // after DecryptStreamEx has succeeded.
  if ((info.Flag & kZipFlagEncrypted) != 0) {
    if (!FCrypting) {
      FSysErrMsg = _("The file is encrypted, but no password was given");
      return crDecrypt;
    }
    FCrypting->SetKeyMode(info.KeyMode);
    DoProgress(acDecrypt, false, -info.CSize);
    TStagingStream staging;
    // The first argument tells staging whether CSize exceeds kDecryptStagingLimit; FSysErrMsg is
    // passed in for its message.
    if (int code = staging.Create(info.CSize > kDecryptStagingLimit, fTmpDir, "encrypt.tmp",
                                  FSysErrMsg))
      return code;
    const TOpResult r = FCrypting->DecryptStreamEx(source, &staging.Stream(), info.CSize, true,
                                                   [this] { return IsUserBreak(); });
    if (r == orUserBreak) return crUserBreak;
    if (r != orOk) {
      FSysErrMsg = _("The file is damaged or the password is wrong");
      return crDecrypt;
    }
    int result = 0;
    try {
      const int64_t length = staging.Stream().GetSize();
      DoProgress(acUnCompress, false, -length);
      staging.Stream().Seek(0, soBeginning);
      // AesMethod is the real method taken from the AES extra; the header's method field only
      // marks AES.
      if (info.AesMethod == kZipStored) {
        result = CopyStreamData(&staging.Stream(), &dest, false, length);
      } else {
        // Bounded by the header's plain size, so data that inflates beyond info.USize fails with
        // crRead instead of filling dest.
        result = InflateBounded(staging.Stream(), &dest, length, info.USize, crRead, crc, size,
                                ended);
        // Non-empty deflate data that ends without its end block is treated as truncated.
        if (result == 0 && length > 0 && !ended) result = crRead;
      }
    } catch (const std::exception& e) {
      FSysErrMsg = e.what();
      result = crRead;
    }
    // The authentication code stands for the data; AE-1 keeps the CRC too.
    if (result == 0 && (UTotal != info.USize || (info.AesVersion == 1 && FCrc != info.Crc)))
      result = crRead;
    if (result == crRead && FSysErrMsg.empty())
      FSysErrMsg = _("The CRC or the size of the restored data does not match the file");
    // CTotal is the entry's size as stored in the archive.
    CTotal = info.CSize;
    return result;
  }
  DoProgress(acUnCompress, false, -info.USize);
  int result = 0;
  if (info.Method == kZipDeflated) {
    // Example: an entry that declares USize 1000 but whose deflate data yields 1001 bytes stops
    // with crRead at the limit.
    result = InflateBounded(source, &dest, info.CSize, info.USize, crRead, crc, size, ended);
  } else if (info.Method == kZipStored) {
    // Stored data is copied for exactly USize bytes.
    result = CopyStreamData(&source, &dest, true, info.USize);
  } else {
    FSysErrMsg = _("The compression method of the file is not supported");
    return crBadHeader;
  }
  // Both the CRC and the size must match the header. dest already holds the data at this point, so
  // a failed result must not be committed, as UnZipFile does not.
  if (result == 0 && (FCrc != info.Crc || UTotal != info.USize)) {
    FSysErrMsg = _("The CRC or the size of the restored data does not match the file");
    result = crRead;
  }
  CTotal = info.CSize;
  return result;
}

// Same as ExtractZipDataEx, with the entry time thrown away.
int TGUnZipThread::ExtractZipData(TStream& source, TStream& dest) {
  uint32_t unix_time = 0;
  return ExtractZipDataEx(source, dest, unix_time);
}

// ---------------------------------------------------------------- restore

TUnZipThread::TUnZipThread(const std::string& ASourceName, const std::string& ADestName,
                           TEncryption* AEncryption, int ABufSize, TThreadPriority APriority)
    : TGUnZipThread(ASourceName, ADestName, AEncryption, ABufSize, APriority) {}

// The result code of UnZipFile is handed to FinishThread.
void TUnZipThread::Execute() { FinishThread(UnZipFile()); }

// Works in a fixed order. It first opens the source data and streams and checks the header and the
// password, and only then creates the temporary target, extracts, and commits over the target.
// Each failing step releases the streams before returning, and the commit is reached only when
// every earlier step returned 0.
int TUnZipThread::UnZipFile() {
  if (!GetFileData(SourceNameXL, SourceFileData)) return crNotFound;
  // An empty target name is refused before anything is opened.
  if (DestName.empty()) return crCreate;
  if (int code = OpenSourceFile()) return code;
  // What can be known before the target is touched is checked first: the
  // header, and for an encrypted entry the password.
  TZipFileInfo info;
  bool ok = ReadZipLocalHeader(*sSource, info);
  if (ok && (info.Flag & kZipFlagEncrypted) != 0) {
    bool verified = false;
    if (FCrypting) {
      FCrypting->SetKeyMode(info.KeyMode);
      try {
        // Reading the encryption header is what checks the password. An entry smaller than header
        // plus trailer cannot hold valid data, so it is refused without reading.
        verified = info.CSize >= FCrypting->GetHeaderSize() + FCrypting->GetTrailerSize() &&
                   FCrypting->ReadHeader(*sSource);
      } catch (const std::exception&) {
        verified = false;
      }
    }
    // A missing password and a wrong one both return crDecrypt, with different messages.
    if (!verified) {
      FSysErrMsg = FCrypting ? _("Wrong password")
                             : _("The file is encrypted, but no password was given");
      ReleaseStreams();
      return crDecrypt;
    }
  }
  // A header that did not read is reported here; the encryption block above is skipped for it.
  if (!ok) {
    FSysErrMsg = _("The file has no valid zip header");
    ReleaseStreams();
    return crBadHeader;
  }
  TRestoreTarget target;
  // Passes Overwrite and FWriteMode on and opens sDest on the temporary output.
  if (int code = target.Create(DestNameXL, Overwrite, FWriteMode, sDest, FSysErrMsg)) {
    ReleaseStreams();
    return code;
  }
  int result = 0;
  try {
    // The header and password reads moved the source, and ExtractZipData reads the local header
    // again from offset 0.
    sSource->Seek(0, soBeginning);
  } catch (const std::exception& e) {
    FSysErrMsg = e.what();
    result = crRead;
  }
  if (result == 0) result = ExtractZipData(*sSource, *sDest);
  // Reached only after a clean extraction; here the temporary output replaces the target.
  if (result == 0) result = CommitRestoreTarget(target);
  ReleaseStreams();
  if (result != 0) return result;
  // The restored file gets the archive file's attributes and time stamps, which the writer had
  // copied from the original source.
  return CloseAndSetProperties(false, false, SourceFileData.FileAttr, SourceFileData.TimeStamps,
                               CopyPermissions);
}

}  // namespace sv
