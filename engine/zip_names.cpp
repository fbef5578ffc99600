/*
 * Converts entry names between UTF-8 and their stored code page 437 form, probes files through
 * their local header and end records, and names, sizes, deletes, copies and renames the numbered
 * parts of split archives. ZipEncodeName uses IsOemConvertible to choose between the table
 * conversion and plain UTF-8, and ZipDecodeName reverses that choice by the flag bit. The probes
 * read either the end record at the very end of a stream (with the Zip64 locator and Zip64 end
 * record when needed) or the local header at the current position. ReadZipEntryCount rewinds, so
 * GetZipFileInfo can read the first local header right after counting. The segment routines get
 * the number of numbered parts from GetZipSegmentCount, and each handles the last part, the one
 * carrying the archive's own name, after them.
 */
#include "engine/zip_names.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/compression_streams.h"
#include "engine/zip_records.h"
#include "foundation/date_time.h"
#include "foundation/file_attributes.h"
#include "foundation/file_copy.h"
#include "foundation/file_stream.h"
#include "foundation/format.h"
#include "foundation/long_path.h"
#include "foundation/long_path_files.h"
#include "foundation/path_utils.h"
#include "foundation/unicode.h"
#include "platform/win_errors.h"

namespace sv {

namespace {

// Windows-1252 bytes 128..255 to code page 437; $20 where there is none.
constexpr uint8_t kAnsiToOem[128] = {
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0xad, 0x9b, 0x9c, 0x20, 0x9d, 0x20, 0x15, 0x20, 0x20, 0x20, 0xae, 0xaa, 0x20, 0x20, 0x20,
    0xf8, 0xf1, 0xfd, 0x20, 0x20, 0xe6, 0x14, 0x20, 0x20, 0x20, 0x20, 0xaf, 0xac, 0xab, 0x20, 0xa8,
    0x20, 0x20, 0x20, 0x20, 0x8e, 0x8f, 0x92, 0x80, 0x20, 0x90, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0xa5, 0x20, 0x20, 0x20, 0x20, 0x99, 0x20, 0x20, 0x20, 0x20, 0x20, 0x9a, 0x20, 0x20, 0xe1,
    0x85, 0x20, 0x83, 0x20, 0x84, 0x86, 0x91, 0x87, 0x8a, 0x82, 0x88, 0x89, 0x8d, 0xa1, 0x8c, 0x8b,
    0x20, 0xa4, 0x95, 0xa2, 0x93, 0x20, 0x94, 0xf6, 0x20, 0x97, 0xa3, 0x96, 0x81, 0x20, 0x20, 0x98,
};

// Code page 437 bytes 128..255 to Windows-1252; $D7 where there is none.
constexpr uint8_t kOemToAnsi[128] = {
    0xc7, 0xfc, 0xe9, 0xe2, 0xe4, 0xe0, 0xe5, 0xe7, 0xea, 0xeb, 0xe8, 0xef, 0xee, 0xec, 0xc4, 0xc5,
    0xc9, 0xe6, 0xc6, 0xf4, 0xf6, 0xf2, 0xfb, 0xf9, 0xff, 0xd6, 0xdc, 0xa2, 0xa3, 0xa5, 0xd7, 0xd7,
    0xe1, 0xed, 0xf3, 0xfa, 0xf1, 0xd1, 0xd7, 0xd7, 0xbf, 0xd7, 0xac, 0xbd, 0xbc, 0xa1, 0xab, 0xbb,
    0xd7, 0xd7, 0xd7, 0xa6, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7,
    0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7,
    0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7,
    0xd7, 0xdf, 0xd7, 0xd7, 0xd7, 0xd7, 0xb5, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7, 0xd7,
    0xd7, 0xb1, 0xd7, 0xd7, 0xb6, 0xa7, 0xf7, 0xd7, 0xb0, 0xd7, 0xb7, 0xd7, 0xd7, 0xb2, 0xd7, 0xa0,
};

// Reads exactly `count` bytes at `pos`; false on a short read or failure.
bool ReadAt(TStream& s, int64_t pos, uint8_t* buf, int64_t count) {
  try {
    // A computed position before the start, as with a stream shorter than the records it should
    // hold, fails without seeking. Exceptions from Seek or Read also become false, so a damaged
    // file never raises out of a probe.
    if (pos < 0) return false;
    s.Seek(pos, soBeginning);
    return s.Read(buf, count) == count;
  } catch (const std::exception&) {
    return false;
  }
}

// The end record of a stream; false when there is none at the very end.
bool ReadEndRecord(TStream& s, int64_t& size, TZipEndRecord& rec) {
  uint8_t buf[kZipEndSize];
  try {
    size = s.GetSize();
  } catch (const std::exception&) {
    return false;
  }
  // No backward search is made: the record must fill the last kZipEndSize bytes exactly.
  return size >= kZipEndSize && ReadAt(s, size - kZipEndSize, buf, kZipEndSize) &&
         ParseZipEndRecord(buf, rec);
}

}  // namespace

bool IsOemConvertible(std::string_view utf8_name) {
  size_t pos = 0;
  while (pos < utf8_name.size()) {
    const char32_t c = NextCodePoint(utf8_name, pos);
    // ASCII always passes, and an empty name counts as convertible. A character from U+0080 to
    // U+00FF fails when its table entry is $20 or lower, the marker for "no equivalent".
    if (c >= 256) return false;
    if (c >= 128 && kAnsiToOem[c - 128] <= 0x20) return false;
  }
  return true;
}

std::string AnsiToOemName(std::string_view ansi_name) {
  // Works byte by byte, so the input must already be single-byte; bytes below 128 pass unchanged.
  std::string out(ansi_name);
  for (char& ch : out) {
    const auto b = static_cast<uint8_t>(ch);
    if (b >= 128) ch = static_cast<char>(kAnsiToOem[b - 128]);
  }
  return out;
}

std::string OemToAnsiName(std::string_view oem_name) {
  std::string out(oem_name);
  for (char& ch : out) {
    const auto b = static_cast<uint8_t>(ch);
    if (b >= 128) {
      ch = static_cast<char>(kOemToAnsi[b - 128]);
    } else if (b == 21) {
      ch = static_cast<char>(0xA7);
    } else if (b == 20) {
      ch = static_cast<char>(0xB6);
    }
  }
  return out;
}

std::string ZipEncodeName(std::string_view utf8_name, bool& utf8) {
  // An empty name is convertible, so `utf8` is false and the result is empty.
  utf8 = !IsOemConvertible(utf8_name);
  if (utf8) return std::string(utf8_name);
  // Every character is below U+0100 here: its Latin-1 byte is its
  // Windows-1252 byte (U+0080..U+009F have no table entry and never get here).
  std::string ansi;
  size_t pos = 0;
  while (pos < utf8_name.size()) ansi.push_back(static_cast<char>(NextCodePoint(utf8_name, pos)));
  return AnsiToOemName(ansi);
}

std::string ZipDecodeName(std::string_view stored, bool utf8) {
  if (utf8) {
    // A valid name is returned as it is; otherwise the name is rebuilt from the code points
    // NextCodePoint yields at each position.
    if (IsValidUtf8(stored)) return std::string(stored);
    std::string out;
    size_t pos = 0;
    while (pos < stored.size()) AppendUtf8(out, NextCodePoint(stored, pos));
    return out;
  }
  // Two steps: the table takes code page 437 to Windows-1252, then Windows-1252 is decoded to
  // UTF-8.
  return Windows1252ToUtf8(OemToAnsiName(stored));
}

std::string ZipDisplayName(std::string_view stored, bool utf8) {
  std::string name = ZipDecodeName(stored, utf8);
  // Separators are unified before RemoveDrive and the slash strip, so a name stored with '\' loses
  // its leading part too; for example "\a" and "/a" both become "a".
  std::replace(name.begin(), name.end(), '\\', '/');
  name = RemoveDrive(name);
  // "/a" and "//a" are absolute even without a drive part.
  size_t lead = 0;
  while (lead < name.size() && name[lead] == '/') ++lead;
  return name.substr(lead);
}

bool ReadZipLocalHeader(TStream& stream, TZipFileInfo& info) {
  uint8_t h[kZipLocalSize];
  try {
    if (stream.Read(h, kZipLocalSize) != kZipLocalSize) return false;
    if (ZipGet32(h) != kZipLocalSig) return false;
    // Offsets are those of the zip local header: flag 6, method 8, time 10, CRC 14, compressed
    // size 18, uncompressed size 22, name length 26, extra length 28.
    info.Flag = ZipGet16(h + 6);
    info.Method = ZipGet16(h + 8);
    info.TimeStamp = ZipGet32(h + 10);
    info.Crc = ZipGet32(h + 14);
    const uint32_t csize = ZipGet32(h + 18);
    const uint32_t usize = ZipGet32(h + 22);
    info.CSize = csize;
    info.USize = usize;
    // Only an AES extra field sets these three, so they start at 0 for headers without one.
    info.KeyMode = 0;
    info.AesVersion = 0;
    info.AesMethod = 0;
    const uint16_t name_len = ZipGet16(h + 26);
    const uint16_t extra_len = ZipGet16(h + 28);
    std::string name(name_len, '\0');
    if (name_len > 0 && stream.Read(name.data(), name_len) != name_len) return false;
    std::vector<uint8_t> extra(extra_len);
    if (extra_len > 0 && stream.Read(extra.data(), extra_len) != extra_len) return false;
    info.Filename = ZipDecodeName(name, (info.Flag & kZipFlagUtf8) != 0);
    std::replace(info.Filename.begin(), info.Filename.end(), '\\', '/');
    WalkZipExtra(extra.data(), extra.size(), [&](uint16_t tag, const uint8_t* data, size_t size) {
      // The Zip64 field holds only the sizes whose 32-bit value is 0xFFFFFFFF, uncompressed first.
      // pos tracks this, so when only the compressed size overflows, it is read at offset 0.
      if (tag == kZip64Tag) {
        size_t pos = 0;
        if (usize == 0xFFFFFFFF && pos + 8 <= size) {
          info.USize = static_cast<int64_t>(ZipGet64(data));
          pos += 8;
        }
        if (csize == 0xFFFFFFFF && pos + 8 <= size) {
          info.CSize = static_cast<int64_t>(ZipGet64(data + pos));
        }
      } else if (tag == kZipAesTag && size >= 7) {
        info.AesVersion = ZipGet16(data);
        info.KeyMode = data[4];
        info.AesMethod = ZipGet16(data + 5);
      }
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int64_t ReadZipEntryCount(TStream& stream) {
  int64_t size = 0;
  TZipEndRecord rec;
  if (!ReadEndRecord(stream, size, rec)) return -1;
  int64_t count = -1;
  // In the Zip64 case the locator must sit directly before the end record, and it gives the offset
  // of the Zip64 end record that holds the 64-bit count.
  if (!rec.NeedsZip64()) {
    count = rec.TotalEntries;
  } else {
    uint8_t loc[kZip64LocatorSize];
    uint8_t end[kZip64EndSize];
    uint32_t disk = 0, disks = 0;
    uint64_t offset = 0;
    TZipEndInfo info;
    if (!ReadAt(stream, size - kZipEndSize - kZip64LocatorSize, loc, kZip64LocatorSize) ||
        !ParseZip64Locator(loc, disk, offset, disks) ||
        !ReadAt(stream, static_cast<int64_t>(offset), end, kZip64EndSize) ||
        !ParseZip64End(end, info)) {
      return -1;
    }
    count = static_cast<int64_t>(info.TotalEntries);
  }
  try {
    // Rewinding lets the caller read the first local header next; GetZipFileInfo relies on this.
    stream.Seek(0, soBeginning);
  } catch (const std::exception&) {
    return -1;
  }
  return count;
}

int GetZipFileInfo(const std::string& file_name, TGzFileInfo& info) {
  const std::string xl = MakeXlPath(file_name);
  if (!XlFileExists(xl)) return 2;
  TExtFileStream s(xl, fmOpenRead | fmShareDenyNone);  // raises the open error
  // The result stays 2, with the time left at now, for a file whose count is 0 or -1 or whose
  // first header cannot be read.
  int result = 2;
  info.UnixTime = static_cast<uint32_t>(DateTimeToUnixTime(Now()));
  info.Count = ReadZipEntryCount(s);
  TZipFileInfo zi;
  if (info.Count > 0 && ReadZipLocalHeader(s, zi)) {
    info.Filename = zi.Filename;
    info.UnixTime = static_cast<uint32_t>(DosTimeToUnixTime(static_cast<int32_t>(zi.TimeStamp)));
    info.Encrypted = (zi.Flag & kZipFlagEncrypted) != 0;
    info.CSize = zi.CSize;
    info.USize = zi.USize;
    info.EncMode = zi.KeyMode;
    // 0 needs exactly one entry and the single-file flag on that entry's header; every other
    // readable zip gives 1.
    result = info.Count == 1 && (zi.Flag & kZipFlagSingleFile) ? 0 : 1;
  }
  if (result != 2) info.Attr = static_cast<uint16_t>(XlFileGetAttr(xl));
  return result;
}

bool IsSingleZipFile(const std::string& name) {
  TGzFileInfo info;
  try {
    // Any exception, the open error of GetZipFileInfo included, gives false.
    return GetZipFileInfo(name + ".zip", info) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool IsEncryptedZip(const std::string& archive, int& key_mode) {
  key_mode = -1;
  std::string first = archive;
  // In a split archive the first header lies in part 0. A span signature at its start is passed
  // over; any other first four bytes are read again as the header.
  if (GetZipSegmentCount(archive) > 0) first = GetZipSegmentName(archive, 0);
  try {
    TExtFileStream s(MakeXlPath(first), fmOpenRead | fmShareDenyNone);
    uint8_t sig[4];
    if (s.Read(sig, 4) != 4) return false;
    if (ZipGet32(sig) != kZipSpanSig) s.Seek(0, soBeginning);
    // Folder entries come first in most archives and are never encrypted:
    // the first entry with data decides.
    const int64_t size = s.GetSize();
    for (;;) {
      TZipFileInfo zi;
      if (!ReadZipLocalHeader(s, zi)) return false;
      key_mode = zi.KeyMode;
      if ((zi.Flag & kZipFlagEncrypted) != 0) return true;
      // An empty entry has no data, so the stream already sits on the next header. Any header with
      // a size, or reaching the end of the file, ends the search with false. key_mode keeps the
      // strength of the last header read.
      if (zi.CSize != 0 || zi.USize != 0 || s.GetPosition() >= size) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
}

int GetZipSegmentCount(const std::string& archive) {
  try {
    TExtFileStream s(MakeXlPath(archive), fmOpenRead | fmShareDenyNone);
    int64_t size = 0;
    TZipEndRecord rec;
    if (!ReadEndRecord(s, size, rec)) return 0;
    // Disks are numbered from 0, so the last part's number equals the count of parts before it:
    // with x.z01, x.z02 and x.zip it is 2. The Zip64 locator gives the total disk count instead,
    // hence the minus one.
    if (!rec.NeedsZip64()) return rec.ThisDisk;
    uint8_t loc[kZip64LocatorSize];
    uint32_t disk = 0, disks = 0;
    uint64_t offset = 0;
    if (!ReadAt(s, size - kZipEndSize - kZip64LocatorSize, loc, kZip64LocatorSize) ||
        !ParseZip64Locator(loc, disk, offset, disks)) {
      return 0;
    }
    return disks > 0 ? static_cast<int>(disks - 1) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

std::string GetZipSegmentName(const std::string& archive, int index) {
  // Index 0 gives ".z01" and index 99 gives ".z100", since precision 2 means at least two digits.
  return MakeXlPath(ReplaceExt(archive, Format("z%.2d", {index + 1})));
}

int64_t GetZipTotalSize(const std::string& archive) {
  const std::string xl = MakeXlPath(archive);
  if (!XlFileExists(xl)) return 0;
  // A negative size counts as 0, and parts whose size is not positive add nothing.
  int64_t total = std::max<int64_t>(0, XlGetFileSize(xl));
  const int count = GetZipSegmentCount(archive);
  for (int i = 0; i < count; ++i) {
    const int64_t n = XlGetFileSize(GetZipSegmentName(archive, i));
    if (n > 0) total += n;
  }
  return total;
}

int DeleteZipSegments(const std::string& archive, int count) {
  const std::string xl = MakeXlPath(archive);
  if (!XlFileExists(xl)) return 0;
  if (count < 0) count = GetZipSegmentCount(archive);
  for (int i = 0; i < count; ++i) {
    // Missing numbered parts are accepted. The last part goes last because its end records are
    // what the count -1 reads, so after a failure a new call can still count the set.
    if (int code = XlDeleteFileIfExists(GetZipSegmentName(archive, i), false)) return code;
  }
  return XlDeleteFile(xl, false);
}

int CopyZipSegments(const std::string& source, const std::string& dest) {
  if (!XlFileExists(MakeXlPath(source))) return ERROR_FILE_NOT_FOUND;
  const int count = GetZipSegmentCount(source);
  try {
    for (int i = 0; i < count; ++i) {
      CopyFileWithTimestamp(GetZipSegmentName(source, i), GetZipSegmentName(dest, i), -1, 262144);
    }
    CopyFileWithTimestamp(MakeXlPath(source), MakeXlPath(dest), -1, 262144);
  } catch (const EExtFileStreamError& e) {
    // A copy error without a code is reported as access denied.
    return e.ErrorCode != 0 ? e.ErrorCode : ERROR_ACCESS_DENIED;
  }
  return 0;
}

int RenameZipSegments(const std::string& old_name, const std::string& new_name, int wait) {
  if (!XlFileExists(MakeXlPath(old_name))) return ERROR_FILE_NOT_FOUND;
  return RenameZipPartSet(old_name, new_name, GetZipSegmentCount(old_name), wait);
}

int RenameZipPartSet(const std::string& old_name, const std::string& new_name, int count,
                     int wait, std::string* failed) {
  // For wait 5 the pause is 200 ms; 26 attempts allow 25 pauses, about `wait` seconds in all. The
  // attempt count is shared by every move in the set, not kept per part.
  const int pause_ms = wait != 0 ? wait * 1000 / 25 : 0;
  std::vector<std::pair<std::string, std::string>> moves;
  for (int i = 0; i < count; ++i) {
    moves.emplace_back(GetZipSegmentName(old_name, i), GetZipSegmentName(new_name, i));
  }
  // The last part is moved after all numbered parts.
  moves.emplace_back(MakeXlPath(old_name), MakeXlPath(new_name));
  int attempts = 0;
  size_t done = 0;
  int code = 0;
  for (; done < moves.size(); ++done) {
    for (;;) {
      ++attempts;
      code = XlMoveFile(moves[done].first, moves[done].second);
      if (code == 0 || pause_ms == 0 || attempts >= 26) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
    if (code != 0) break;
  }
  if (code == 0) return 0;
  // The loop left before ++done, so done is the index of the failed move.
  if (failed) *failed = moves[done].first;
  // Put back what was renamed: a set under two names can be neither
  // restored nor cleaned up as one archive.
  while (done > 0) {
    --done;
    for (int retry = 0; retry < 26; ++retry) {
      if (XlMoveFile(moves[done].second, moves[done].first) == 0) break;
      if (pause_ms == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
  }
  return code;
}

}  // namespace sv
