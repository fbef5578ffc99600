// Zip names, probes and segment files: free routines that deal with zip files
// without opening an archive object. Entry names are stored in code page 437
// when every character has an equivalent there, else as UTF-8 with flag bit
// 11; the tables are the suite's own (they differ from iconv's CP437: '§' and
// '¶' and the characters without an equivalent are treated the suite's way).
//
// Segment files of a split archive: the last part carries the archive's own
// name (x.zip), the parts before it x.z01, x.z02, ... (x.z100 for the 100th).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/gz_format.h"  // TGzFileInfo
#include "foundation/stream.h"

namespace sv {

// ---- Name encodings ---------------------------------------------------------

// Every character of the UTF-8 name is below U+0100, and each from U+0080 up
// has a code page 437 byte above $20.
bool IsOemConvertible(std::string_view utf8_name);
// Single-byte (Windows-1252) name to code page 437: bytes from 128 up go
// through the table ($20 for characters without an equivalent).
std::string AnsiToOemName(std::string_view ansi_name);
// Code page 437 to single-byte Windows-1252: bytes from 128 up through the
// table ($D7 without an equivalent); byte 21 becomes $A7 ('§') and byte 20
// $B6 ('¶').
std::string OemToAnsiName(std::string_view oem_name);

// The stored bytes of a name: code page 437 when IsOemConvertible, else the
// UTF-8 bytes with `utf8` set (flag bit 11).
std::string ZipEncodeName(std::string_view utf8_name, bool& utf8);
// The name of stored bytes as UTF-8: by flag bit 11 UTF-8 (invalid sequences
// replaced), else code page 437. Separators stay as stored.
std::string ZipDecodeName(std::string_view stored, bool utf8);
// A stored name for display and extraction: decoded, '\' read as '/', and a
// leading drive, share or root removed, so that no entry names an absolute
// path.
std::string ZipDisplayName(std::string_view stored, bool utf8);

// ---- Probes --------------------------------------------------------------------

// What one local header says.
struct TZipFileInfo {
  std::string Filename;  // UTF-8, '/' as separator
  uint16_t Flag = 0;
  uint16_t Method = 0;
  uint32_t TimeStamp = 0;  // DOS date-time
  uint32_t Crc = 0;
  int64_t CSize = 0;
  int64_t USize = 0;
  int32_t KeyMode = 0;  // AES key strength 1..3, 0 without an AES field
  uint16_t AesVersion = 0;  // AE-1 or AE-2, 0 without an AES field
  uint16_t AesMethod = 0;   // method of the data inside the encryption
};

// Reads the local header at the stream's position and leaves the stream on
// the first data byte. False for another signature or a read error.
bool ReadZipLocalHeader(TStream& stream, TZipFileInfo& info);
// The number of entries from the end records; -1 when the stream is no zip
// archive (an archive comment is not supported). The stream is rewound.
int64_t ReadZipEntryCount(TStream& stream);
// Classifies a backup file: 0 a one-entry zip of the suite (flag bit 7), 1
// another zip archive, 2 missing or no zip. Fills `info` from the first entry
// (and Attr from the file for 0 and 1). A file that exists but cannot be
// opened raises the open error.
int GetZipFileInfo(const std::string& file_name, TGzFileInfo& info);
// GetZipFileInfo(name + ".zip") gives 0.
bool IsSingleZipFile(const std::string& name);
// The first entry with data (folder entries before it are passed over) of
// a (possibly split) archive is encrypted; key_mode gets its AES key
// strength (-1 when no header could be read).
bool IsEncryptedZip(const std::string& archive, int& key_mode);
// IsZipFile and UpdateCrc32 are in engine/backup_probes.h.

// ---- Segment files -------------------------------------------------------------

// Number of parts before the last one, from the end records of the archive.
int GetZipSegmentCount(const std::string& archive);
// Name of part `index` (0-based): extension replaced by "z" and index + 1 in
// at least two digits.
std::string GetZipSegmentName(const std::string& archive, int index);
// All parts and the last one; 0 when the archive does not exist.
int64_t GetZipTotalSize(const std::string& archive);
// Deletes the numbered parts (count -1: as the archive says), then the last
// part; stops at the first failure and returns its Windows code. 0 when the
// archive does not exist.
int DeleteZipSegments(const std::string& archive, int count = -1);
// Copies the numbered parts and the last part with their times and
// attributes; the first copy error's code, 2 when the source is missing.
int CopyZipSegments(const std::string& source, const std::string& dest);
// Renames every part of `old_name` to the part of the same number of
// `new_name`, then the last part. A failed rename is retried after a pause
// of wait x 1000 / 25 ms while fewer than 26 attempts were made for the
// whole archive. When one still fails, the parts renamed so far are renamed
// back, so that the set never ends up under two names; its code is
// returned (183 when a name of the new set exists already). 2 when the old
// archive does not exist.
int RenameZipSegments(const std::string& old_name, const std::string& new_name, int wait);
// The same for a set of `count` numbered parts known to the caller (the
// writer); `failed` gets the name whose rename failed.
int RenameZipPartSet(const std::string& old_name, const std::string& new_name, int count,
                     int wait, std::string* failed = nullptr);

}  // namespace sv
