/*
 * Serialises and parses the zip records declared in the header. The put helpers append
 * little-endian bytes to a growing vector, and from them local headers, central headers with their
 * extra fields, and the end records are built. The parse functions read fixed records from a raw
 * pointer, check only the signature, and fill plain structs. ApplyZipCentralExtra then folds a
 * central header's extra fields into a TPkHeader and calls Update, which the constructor and
 * Assign also call to keep IsDir and Zip64 in step with the fields.
 */
#include "engine/zip_records.h"

#include "engine/compression_streams.h"
#include "engine/copy_result.h"
#include "engine/zip_names.h"
#include "platform/file_system.h"

namespace sv {

// Low byte first: 0x1234 appends 0x34, then 0x12.
void ZipPut16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void ZipPut32(std::vector<uint8_t>& out, uint32_t v) {
  // Byte i holds bits 8*i to 8*i+7, so 0x04034B50 appends 50 4B 03 04.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ZipPut64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ZipPutBytes(std::vector<uint8_t>& out, std::string_view bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Writes 2+2+2+2+1+2 = 11 bytes, matching kZipAesExtraSize; ESize counts only the 7 bytes after
// tag and size.
void TPKExtraEncField::AppendTo(std::vector<uint8_t>& out) const {
  ZipPut16(out, Tag);
  ZipPut16(out, ESize);
  ZipPut16(out, Version);
  ZipPut16(out, Vendor);
  out.push_back(Mode);
  ZipPut16(out, Method);
}

void AppendZip64LocalExtra(std::vector<uint8_t>& out, uint64_t usize, uint64_t csize) {
  ZipPut16(out, kZip64Tag);
  // 16 data bytes hold two 8-byte sizes, uncompressed first.
  ZipPut16(out, 16);
  ZipPut64(out, usize);
  ZipPut64(out, csize);
}

void AppendZipUnicodePath(std::vector<uint8_t>& out, std::string_view stored, bool utf8) {
  bool ascii = true;
  // Any byte at 0x80 or above clears ascii, so plain ASCII names get no field.
  for (char c : stored) ascii = ascii && static_cast<uint8_t>(c) < 0x80;
  if (ascii) return;
  const std::string name = ZipDecodeName(stored, utf8);
  ZipPut16(out, kZipUnicodePathTag);
  // The data size is the version byte plus the 4-byte CRC plus the decoded name, so a 2-byte name
  // gives 7.
  ZipPut16(out, static_cast<uint16_t>(5 + name.size()));
  out.push_back(1);
  // The CRC is taken over the stored bytes, not over the decoded name.
  ZipPut32(out, Crc32(0, stored.data(), stored.size()));
  ZipPutBytes(out, name);
}

bool WalkZipExtra(const uint8_t* extra, size_t length,
                  const std::function<void(uint16_t, const uint8_t*, size_t)>& field) {
  size_t pos = 0;
  // Each field needs at least its 4-byte tag and size; 1 to 3 trailing bytes end the walk and
  // still return true.
  while (pos + 4 <= length) {
    const uint16_t tag = ZipGet16(extra + pos);
    const uint16_t size = ZipGet16(extra + pos + 2);
    // Example: length 10 with a field at 0 of size 8 needs 12 bytes, so the walk returns false;
    // fields before it were already reported.
    if (pos + 4 + size > length) return false;
    field(tag, extra + pos + 4, size);
    pos += 4 + size;
  }
  return true;
}

TPkHeader::TPkHeader(std::string AName, std::vector<uint8_t> AEBuffer, uint32_t AErrCode,
                     uint32_t ATimeStamp, uint32_t ACrc, uint16_t APkVersion, uint16_t AGpFlag,
                     uint16_t AAttr, uint16_t ACompMethod, uint16_t ADirLength,
                     uint16_t ASegment, uint16_t AEncMode, uint16_t AEncVers,
                     uint16_t AEncMeth, int64_t AOffset, int64_t ACSize, int64_t AUSize)
    : FName(std::move(AName)),
      EBuffer(std::move(AEBuffer)),
      ErrCode(AErrCode),
      TimeStamp(ATimeStamp),
      CRC(ACrc),
      PkVersion(APkVersion),
      GpFlag(AGpFlag),
      Attr(AAttr),
      CompMethod(ACompMethod),
      DirLength(ADirLength),
      Segment(ASegment),
      EncMode(AEncMode),
      EncVers(AEncVers),
      EncMeth(AEncMeth),
      Offset(AOffset),
      CSize(ACSize),
      USize(AUSize) {
  // Derives IsDir and Zip64 from the fields just set.
  Update();
}

void TPkHeader::Assign(const TPkHeader& source, int64_t offset) {
  *this = source;
  // The copy drops the encrypted-name blob and takes the new offset before the flags are
  // recomputed.
  EBuffer.clear();
  Offset = offset;
  Update();
}

void TPkHeader::Update() {
  // A folder is what its attributes or its trailing separator say: an empty
  // stored file has both sizes 0 as well and must stay a file.
  IsDir = (Attr & 0x10) != 0 ||
          (!FName.empty() && (FName.back() == '/' || FName.back() == '\\'));
  // Only values strictly above 0xFFFFFFFF set Zip64.
  Zip64 = Offset > kZipMax32 || CSize > kZipMax32 || USize > kZipMax32;
}

void AppendZipLocalHeader(std::vector<uint8_t>& out, uint16_t version, uint16_t flags,
                          uint16_t method, uint32_t time, uint32_t crc, uint32_t csize,
                          uint32_t usize, std::string_view name,
                          const std::vector<uint8_t>& extra) {
  ZipPut32(out, kZipLocalSig);
  ZipPut16(out, version);
  ZipPut16(out, flags);
  ZipPut16(out, method);
  ZipPut32(out, time);
  ZipPut32(out, crc);
  ZipPut32(out, csize);
  ZipPut32(out, usize);
  ZipPut16(out, static_cast<uint16_t>(name.size()));
  ZipPut16(out, static_cast<uint16_t>(extra.size()));
  ZipPutBytes(out, name);
  out.insert(out.end(), extra.begin(), extra.end());
}

void AppendZipCentralHeader(std::vector<uint8_t>& out, const TPkHeader& entry,
                            const TPKExtraEncField& aes, uint16_t version_made_by) {
  std::vector<uint8_t> extra;
  // Each value over 32 bits gets 8 bytes in the zip64 field, in the order uncompressed,
  // compressed, offset, and the marker in its fixed slot; a big offset alone gives data size 8.
  const bool big_u = entry.USize > kZipMax32;
  const bool big_c = entry.CSize > kZipMax32;
  const bool big_o = entry.Offset > kZipMax32;
  if (big_u || big_c || big_o) {
    ZipPut16(extra, kZip64Tag);
    ZipPut16(extra, static_cast<uint16_t>(8 * (big_u + big_c + big_o)));
    if (big_u) ZipPut64(extra, static_cast<uint64_t>(entry.USize));
    if (big_c) ZipPut64(extra, static_cast<uint64_t>(entry.CSize));
    if (big_o) ZipPut64(extra, static_cast<uint64_t>(entry.Offset));
  }
  if (entry.EncMode != 0) {
    // Version and method come from the entry, while the key strength Mode stays as passed in
    // `aes`.
    TPKExtraEncField field = aes;
    field.Version = entry.EncVers;
    field.Method = entry.EncMeth;
    field.AppendTo(extra);
    // The name blob is written only for entries that also carry the AES field.
    if ((entry.GpFlag & kZipFlagEncName) && !entry.EBuffer.empty()) {
      ZipPut16(extra, kZipEncNameTag);
      ZipPut16(extra, static_cast<uint16_t>(entry.EBuffer.size()));
      extra.insert(extra.end(), entry.EBuffer.begin(), entry.EBuffer.end());
    }
  }
  // Encrypted names get no Unicode path field, so the plain name never appears beside its blob.
  if ((entry.GpFlag & kZipFlagEncName) == 0)
    AppendZipUnicodePath(extra, entry.FName, (entry.GpFlag & kZipFlagUtf8) != 0);
  // AE-2 entries store CRC 0, although TPkHeader keeps the real CRC.
  const uint32_t crc = entry.EncMode != 0 && entry.EncVers == 2 ? 0 : entry.CRC;
  ZipPut32(out, kZipCentralSig);
  const uint16_t made_by = version_made_by != 0 ? version_made_by : entry.PkVersion;
  // With a UnixMode, the high byte becomes host 3 and the low byte keeps the version: made_by 20
  // gives 0x0314.
  ZipPut16(out, entry.UnixMode != 0 ? static_cast<uint16_t>(kZipHostUnix << 8 | (made_by & 0xFF))
                                    : made_by);
  ZipPut16(out, entry.PkVersion);
  ZipPut16(out, entry.GpFlag);
  ZipPut16(out, entry.CompMethod);
  ZipPut32(out, entry.TimeStamp);
  ZipPut32(out, crc);
  ZipPut32(out, big_c ? 0xFFFFFFFFu : static_cast<uint32_t>(entry.CSize));
  ZipPut32(out, big_u ? 0xFFFFFFFFu : static_cast<uint32_t>(entry.USize));
  ZipPut16(out, static_cast<uint16_t>(entry.FName.size()));
  ZipPut16(out, static_cast<uint16_t>(extra.size()));
  ZipPut16(out, 0);  // comment
  ZipPut16(out, entry.Segment);
  ZipPut16(out, 0);  // internal attributes
  // The high half holds the st_mode bits and the low half holds Attr.
  ZipPut32(out, (entry.UnixMode & 0xFFFF) << 16 | entry.Attr);
  ZipPut32(out, big_o ? 0xFFFFFFFFu : static_cast<uint32_t>(entry.Offset));
  ZipPutBytes(out, entry.FName);
  out.insert(out.end(), extra.begin(), extra.end());
}

bool ZipNeedsZip64End(const TZipEndInfo& info, int64_t dir_end_position) {
  // 65,535 entries already need zip64, because 0xFFFF in the end record is the zip64 marker.
  return dir_end_position > kZipMax32 || info.TotalEntries >= kZip64EntryLimit ||
         info.EntriesThisDisk >= kZip64EntryLimit || info.DirSize > kZipMax32 ||
         info.DirOffset > kZipMax32 || info.ThisDisk >= 0xFFFF;
}

void AppendZipEndRecords(std::vector<uint8_t>& out, const TZipEndInfo& info, bool zip64,
                         int64_t zip64_position) {
  if (zip64) {
    ZipPut32(out, kZip64EndSig);
    // The size field excludes the 12 bytes of signature and size: 56 - 12 = 44.
    ZipPut64(out, kZip64EndSize - 12);
    ZipPut16(out, kZipVersionZip64);
    ZipPut16(out, kZipVersionZip64);
    ZipPut32(out, info.ThisDisk);
    ZipPut32(out, info.DirDisk);
    ZipPut64(out, info.EntriesThisDisk);
    ZipPut64(out, info.TotalEntries);
    ZipPut64(out, info.DirSize);
    ZipPut64(out, info.DirOffset);
    // The locator follows right after the record; it names ThisDisk as the disk holding the record
    // and ThisDisk + 1 as the part count.
    ZipPut32(out, kZip64LocatorSig);
    ZipPut32(out, info.ThisDisk);
    ZipPut64(out, static_cast<uint64_t>(zip64_position));
    ZipPut32(out, info.ThisDisk + 1);
  }
  // Under zip64, counts from 65,535 up are written as the marker, and smaller counts are written
  // as they are.
  auto count16 = [zip64](uint64_t v) -> uint16_t {
    return zip64 && v >= kZip64EntryLimit ? 0xFFFF : static_cast<uint16_t>(v);
  };
  ZipPut32(out, kZipEndSig);
  ZipPut16(out, zip64 ? 0xFFFF : static_cast<uint16_t>(info.ThisDisk));
  ZipPut16(out, zip64 ? 0xFFFF : static_cast<uint16_t>(info.DirDisk));
  ZipPut16(out, count16(info.EntriesThisDisk));
  ZipPut16(out, count16(info.TotalEntries));
  // DirSize gets the marker only when it is too large, whatever `zip64` says.
  ZipPut32(out, info.DirSize > kZipMax32 ? 0xFFFFFFFFu : static_cast<uint32_t>(info.DirSize));
  // With zip64 the offset is always the marker, so readers take it from the zip64 record.
  ZipPut32(out, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(info.DirOffset));
  ZipPut16(out, 0);
}

bool ParseZipEndRecord(const uint8_t* p, TZipEndRecord& rec) {
  // Only the signature is checked; the caller must provide 22 readable bytes.
  if (ZipGet32(p) != kZipEndSig) return false;
  rec.ThisDisk = ZipGet16(p + 4);
  rec.DirDisk = ZipGet16(p + 6);
  rec.EntriesThisDisk = ZipGet16(p + 8);
  rec.TotalEntries = ZipGet16(p + 10);
  rec.DirSize = ZipGet32(p + 12);
  rec.DirOffset = ZipGet32(p + 16);
  rec.CommentLength = ZipGet16(p + 20);
  return true;
}

bool ParseZip64Locator(const uint8_t* p, uint32_t& disk, uint64_t& offset, uint32_t& disks) {
  if (ZipGet32(p) != kZip64LocatorSig) return false;
  disk = ZipGet32(p + 4);
  offset = ZipGet64(p + 8);
  disks = ZipGet32(p + 16);
  return true;
}

bool ParseZip64End(const uint8_t* p, TZipEndInfo& info) {
  if (ZipGet32(p) != kZip64EndSig) return false;
  // Bytes 4 to 15 (record size and versions) are skipped.
  info.ThisDisk = ZipGet32(p + 16);
  info.DirDisk = ZipGet32(p + 20);
  info.EntriesThisDisk = ZipGet64(p + 24);
  info.TotalEntries = ZipGet64(p + 32);
  info.DirSize = ZipGet64(p + 40);
  info.DirOffset = ZipGet64(p + 48);
  return true;
}

// Reads 46 bytes; name, extra and comment follow and are left to the caller.
bool ParseZipCentralFixed(const uint8_t* p, TZipCentralFixed& rec) {
  if (ZipGet32(p) != kZipCentralSig) return false;
  rec.VersionMadeBy = ZipGet16(p + 4);
  rec.Version = ZipGet16(p + 6);
  rec.Flags = ZipGet16(p + 8);
  rec.Method = ZipGet16(p + 10);
  rec.Time = ZipGet32(p + 12);
  rec.Crc = ZipGet32(p + 16);
  rec.CSize = ZipGet32(p + 20);
  rec.USize = ZipGet32(p + 24);
  rec.NameLength = ZipGet16(p + 28);
  rec.ExtraLength = ZipGet16(p + 30);
  rec.CommentLength = ZipGet16(p + 32);
  rec.DiskStart = ZipGet16(p + 34);
  rec.InternalAttr = ZipGet16(p + 36);
  rec.ExternalAttr = ZipGet32(p + 38);
  rec.Offset = ZipGet32(p + 42);
  return true;
}

void ApplyZipCentralExtra(const uint8_t* extra, size_t length, const TZipCentralFixed& rec,
                          TPkHeader& entry,
                          const std::function<void(const uint8_t*, size_t)>& enc_name) {
  WalkZipExtra(extra, length, [&](uint16_t tag, const uint8_t* data, size_t size) {
    if (tag == kZip64Tag) {
      size_t pos = 0;
      // Only the values whose fixed slot holds the marker are present, so pos advances just for
      // those: when only CSize is marked, the first 8 bytes are CSize. A missing or short value
      // keeps the 32-bit one.
      if (rec.USize == 0xFFFFFFFF && pos + 8 <= size) {
        entry.USize = static_cast<int64_t>(ZipGet64(data + pos));
        pos += 8;
      }
      if (rec.CSize == 0xFFFFFFFF && pos + 8 <= size) {
        entry.CSize = static_cast<int64_t>(ZipGet64(data + pos));
        pos += 8;
      }
      if (rec.Offset == 0xFFFFFFFF && pos + 8 <= size) {
        entry.Offset = static_cast<int64_t>(ZipGet64(data + pos));
      }
    } else if (tag == kZipAesTag && size >= 7) {
      entry.EncVers = ZipGet16(data);
      entry.EncMode = data[4];
      entry.EncMeth = ZipGet16(data + 5);
    } else if (tag == kZipEncNameTag && enc_name) {
      enc_name(data, size);
    }
  });
  // Fields before a malformed one were still applied; Update refreshes Zip64 after sizes or offset
  // changed.
  entry.Update();
}

EZipError::EZipError(const std::string& ErrString, const std::string& SysErrMsg, int ErrCode)
    : EInOutError(ErrString, ErrCode | etZip), ZipError(ErrCode | etZip), SysErrorMsg(SysErrMsg) {}

uint32_t ZipUnixModeOf(const std::string& path) {
  FileStat st;
  // The true argument follows a link, and a failed stat gives 0, which means unknown.
  if (FileSystem::Current().Stat(path, true, &st) != 0) return 0;
  // Keeps the type and permission bits that fit in the low 16 bits.
  return st.mode & 0xFFFF;
}

}  // namespace sv
