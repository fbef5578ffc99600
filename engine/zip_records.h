// The records of the zip archives the suite writes and reads: local and
// central headers, the zip64, AES and encrypted-name extra fields, the end
// records, the in-memory directory entry TPkHeader and the exception of the
// zip classes. All integers are little-endian. The writer never writes an
// archive comment, file comments or data descriptors.
//
// Names inside archives use '/' as separator and folder entries end with
// '/'; readers accept '\' as well.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/exceptions.h"

namespace sv {

// Signatures.
constexpr uint32_t kZipLocalSig = 0x04034B50;
constexpr uint32_t kZipCentralSig = 0x02014B50;
constexpr uint32_t kZipEndSig = 0x06054B50;
constexpr uint32_t kZip64EndSig = 0x06064B50;
constexpr uint32_t kZip64LocatorSig = 0x07064B50;
constexpr uint32_t kZipSpanSig = 0x08074B50;

// Fixed record lengths.
constexpr int kZipLocalSize = 30;
constexpr int kZipCentralSize = 46;
constexpr int kZipEndSize = 22;
constexpr int kZip64EndSize = 56;
constexpr int kZip64LocatorSize = 20;

// Extra-field tags.
constexpr uint16_t kZip64Tag = 0x0001;
constexpr uint16_t kZipAesTag = 0x9901;
constexpr uint16_t kZipEncNameTag = 0x9909;
constexpr uint16_t kZipUnicodePathTag = 0x7075;
constexpr int kZipAesExtraSize = 11;
constexpr int kZip64LocalExtraSize = 20;

// General-purpose flags.
constexpr uint16_t kZipFlagEncrypted = 0x0001;
constexpr uint16_t kZipFlagDeflated = 0x0002;
constexpr uint16_t kZipFlagDescriptor = 0x0008;
constexpr uint16_t kZipFlagSingleFile = 0x0080;
constexpr uint16_t kZipFlagEncName = 0x0100;
constexpr uint16_t kZipFlagUtf8 = 0x0800;

// Methods and versions.
constexpr uint16_t kZipStored = 0;
constexpr uint16_t kZipDeflated = 8;
constexpr uint16_t kZipAesMethod = 99;
constexpr uint16_t kZipVersionDefault = 20;
constexpr uint16_t kZipVersionZip64 = 45;
constexpr uint16_t kZipVersionAes = 51;
// Host system in the high byte of "version made by": 0 MS-DOS (attributes
// in the low half of the external attributes only), 3 Unix (the st_mode
// bits in the high half as well, which unzip restores).
constexpr uint16_t kZipHostUnix = 3;
// The type and permission bits of `path` (a link followed: the entry holds
// what it points to), for unzip to restore; 0 when they cannot be read.
uint32_t ZipUnixModeOf(const std::string& path);

// A file larger than this gets the zip64 field in its local header, so that
// compressed data a little larger than the source still fits.
constexpr int64_t kZip64LocalLimit = 0xFF000000;
// Values above this need zip64 in the central directory and end records.
constexpr int64_t kZipMax32 = 0xFFFFFFFF;
// From this many entries on the end record cannot hold the count: zip64 end
// records are written (at 65,535 a reader could not tell the count from the
// zip64 marker $FFFF).
constexpr int64_t kZip64EntryLimit = 0xFFFF;
// Encrypted entries smaller than this are AE-2 (no CRC stored).
constexpr int64_t kZipAe2Limit = 20;

// ---- Little-endian bytes ---------------------------------------------------

void ZipPut16(std::vector<uint8_t>& out, uint16_t v);
void ZipPut32(std::vector<uint8_t>& out, uint32_t v);
void ZipPut64(std::vector<uint8_t>& out, uint64_t v);
void ZipPutBytes(std::vector<uint8_t>& out, std::string_view bytes);
inline uint16_t ZipGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ZipGet32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t ZipGet64(const uint8_t* p) {
  return static_cast<uint64_t>(ZipGet32(p)) | static_cast<uint64_t>(ZipGet32(p + 4)) << 32;
}

// ---- Extra fields ---------------------------------------------------------------

// The AES extra field (11 bytes as written): tag $9901, data size 7, vendor
// version (1 AE-1, 2 AE-2), vendor "AE", key strength (1..3 for AES-128,
// -192, -256) and the method of the data inside the encryption.
struct TPKExtraEncField {
  uint16_t Tag = kZipAesTag;
  uint16_t ESize = 7;
  uint16_t Version = 2;
  uint16_t Vendor = 0x4541;  // "AE"
  uint8_t Mode = 1;
  uint16_t Method = kZipDeflated;

  void AppendTo(std::vector<uint8_t>& out) const;
};

// Local zip64 field: tag 1, 16 data bytes, uncompressed then compressed size.
void AppendZip64LocalExtra(std::vector<uint8_t>& out, uint64_t usize, uint64_t csize);

// The Info-ZIP Unicode path field (version 1, CRC-32 of the stored name
// bytes, the UTF-8 name), written after the other fields for names that are
// not plain ASCII and not encrypted: without it Info-ZIP's unzip on Linux
// shows the names of archives made on "MS-DOS" hosts in the wrong character
// set. Readers that do not know it skip it. Nothing for ASCII names.
void AppendZipUnicodePath(std::vector<uint8_t>& out, std::string_view stored, bool utf8);

// Calls `field` for each extra field of `extra` (tag, data, data length) in
// order. A field that runs past the area ends the walk; false then.
bool WalkZipExtra(const uint8_t* extra, size_t length,
                  const std::function<void(uint16_t tag, const uint8_t* data, size_t size)>& field);

// ---- Directory entry ----------------------------------------------------------

// One entry of an archive's directory list, written or read; owned by the
// list of the archive object.
class TPkHeader {
 public:
  TPkHeader() = default;
  // Every field but Tag (0), IsDir, IsAE2 and Zip64 (computed).
  TPkHeader(std::string AName, std::vector<uint8_t> AEBuffer, uint32_t AErrCode,
            uint32_t ATimeStamp, uint32_t ACrc, uint16_t APkVersion, uint16_t AGpFlag,
            uint16_t AAttr, uint16_t ACompMethod, uint16_t ADirLength, uint16_t ASegment,
            uint16_t AEncMode, uint16_t AEncVers, uint16_t AEncMeth, int64_t AOffset,
            int64_t ACSize, int64_t AUSize);
  // This entry becomes a copy of `source` at `offset`, without the name blob.
  void Assign(const TPkHeader& source, int64_t offset);
  // Recomputes IsDir and Zip64 after a field changed.
  void Update();

  std::string FName;              // stored name bytes (decrypted when read)
  std::vector<uint8_t> EBuffer;   // encrypted-name blob of a written entry
  uint32_t ErrCode = 0;
  uint32_t TimeStamp = 0;         // DOS date-time, local
  uint32_t CRC = 0;               // the real CRC-32, also for AE-2
  uint16_t PkVersion = kZipVersionDefault;
  uint16_t GpFlag = 0;
  uint16_t Attr = 0;              // attributes of the source
  uint16_t CompMethod = 0;        // 0, 8 or 99
  uint16_t Tag = 0;
  uint16_t DirLength = 0;         // 46 + name + extra when read; 0 when written
  uint16_t Segment = 0;           // part that holds the local header
  uint16_t EncMode = 0;           // AES key strength, 0 without AES
  uint16_t EncVers = 0;           // AE-1 or AE-2
  uint16_t EncMeth = 0;           // method inside the AES data
  uint32_t UnixMode = 0;          // st_mode type and permission bits; 0 unknown
  int64_t Offset = 0;             // of the local header within its part
  int64_t CSize = 0;
  int64_t USize = 0;
  bool IsDir = false;             // folder attribute or trailing separator
  bool IsAE2 = false;
  bool Zip64 = false;             // Offset, CSize or USize above $FFFFFFFF
};

// ---- Records ----------------------------------------------------------------------

// The 30 bytes of a local header, then name and extra.
void AppendZipLocalHeader(std::vector<uint8_t>& out, uint16_t version, uint16_t flags,
                          uint16_t method, uint32_t time, uint32_t crc, uint32_t csize,
                          uint32_t usize, std::string_view name,
                          const std::vector<uint8_t>& extra);

// The central header of `entry` with its extra fields: zip64 (only the
// values above $FFFFFFFF), the AES field (`aes` with the entry's version and
// method) for entries with a key mode, the name blob for those with one.
// `version_made_by` 0 uses the entry's version. An entry with a UnixMode is
// marked as made on Unix, with the mode in the high half of the external
// attributes; its low half always holds the attributes of the source.
void AppendZipCentralHeader(std::vector<uint8_t>& out, const TPkHeader& entry,
                            const TPKExtraEncField& aes, uint16_t version_made_by = 0);

// What the end records describe.
struct TZipEndInfo {
  uint32_t ThisDisk = 0;          // number of the last part
  uint32_t DirDisk = 0;           // part where the directory starts
  uint64_t EntriesThisDisk = 0;   // central headers in the last part
  uint64_t TotalEntries = 0;
  uint64_t DirSize = 0;
  uint64_t DirOffset = 0;         // within the part where it starts
};

// Zip64 end records are needed when the directory ends at 4 GiB or more,
// there are 65,535 entries or more, or a value does not fit.
bool ZipNeedsZip64End(const TZipEndInfo& info, int64_t dir_end_position);

// The zip64 end record and locator (when `zip64`, with the zip64 record at
// `zip64_position` of the last part), then the end record.
void AppendZipEndRecords(std::vector<uint8_t>& out, const TZipEndInfo& info, bool zip64,
                         int64_t zip64_position);

// The end record as read (22 bytes at the file's end).
struct TZipEndRecord {
  uint16_t ThisDisk = 0;
  uint16_t DirDisk = 0;
  uint16_t EntriesThisDisk = 0;
  uint16_t TotalEntries = 0;
  uint32_t DirSize = 0;
  uint32_t DirOffset = 0;
  uint16_t CommentLength = 0;
  // One of the fields holds the zip64 marker: read the zip64 records.
  bool NeedsZip64() const {
    return TotalEntries == 0xFFFF || DirSize == 0xFFFFFFFF || DirOffset == 0xFFFFFFFF ||
           ThisDisk == 0xFFFF;
  }
};
// False when the signature does not match.
bool ParseZipEndRecord(const uint8_t* p, TZipEndRecord& rec);
// The locator: disk of the zip64 end record, its offset, total disks.
bool ParseZip64Locator(const uint8_t* p, uint32_t& disk, uint64_t& offset, uint32_t& disks);
// The zip64 end record into `info`.
bool ParseZip64End(const uint8_t* p, TZipEndInfo& info);

// The fixed part of a central header as read; sizes and offset zero-extended.
struct TZipCentralFixed {
  uint16_t VersionMadeBy = 0, Version = 0, Flags = 0, Method = 0;
  uint32_t Time = 0, Crc = 0;
  uint32_t CSize = 0, USize = 0;
  uint16_t NameLength = 0, ExtraLength = 0, CommentLength = 0;
  uint16_t DiskStart = 0, InternalAttr = 0;
  uint32_t ExternalAttr = 0, Offset = 0;
};
bool ParseZipCentralFixed(const uint8_t* p, TZipCentralFixed& rec);

// Applies the extra fields of a central header to `entry`: zip64 values for
// the fields that hold $FFFFFFFF (in the order uncompressed, compressed,
// offset), the AES field. The name blob is handed to `enc_name` when given.
void ApplyZipCentralExtra(const uint8_t* extra, size_t length, const TZipCentralFixed& rec,
                          TPkHeader& entry,
                          const std::function<void(const uint8_t*, size_t)>& enc_name = nullptr);

// ---- Exception ----------------------------------------------------------------------

// The exception of the zip writer and reader. ZipError is the engine's
// result word: ErrCode ($100 error or $200 warning plus a reason) with the
// zip operation bits $4000. SysErrorMsg holds the system or inner message.
class EZipError : public EInOutError {
 public:
  EZipError(const std::string& ErrString, const std::string& SysErrMsg, int ErrCode);
  int ZipError;
  int SysError = 0;
  std::string SysErrorMsg;
};

}  // namespace sv
