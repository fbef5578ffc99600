// Probes that tell what a backup single file is and what it holds without
// restoring it, and the tests of backup file kinds by extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/gz_format.h"

namespace sv {

// Reads the gzip header of `file_name` into info (Count 1, name, time,
// sizes, key mode) and sets Attr to the file's attributes. False when the
// header is refused; a file that cannot be opened raises EExtFileStreamError.
bool GetGzFileInfo(const std::string& file_name, TGzFileInfo& info);

// For an encrypted single file with a recognised header and key mode:
// UnixTime and Attr of the header and USize, the plain size; true. Other
// fields stay as the caller set them. False for anything else, and for a
// file too short for its own header. Open failures raise.
bool GetEncFileInfo(const std::string& file_name, TGzFileInfo& info);

// The extension, compared without case, is ".gz", ".gze", ".enc", ".zip".
bool IsGzFile(const std::string& name);
bool IsGzeFile(const std::string& name);
bool IsEncFile(const std::string& name);
bool IsZipFile(const std::string& name);

// Continues a CRC-32 (zlib's crc32; start with 0).
uint32_t UpdateCrc32(uint32_t crc, const void* buffer, size_t length);

}  // namespace sv
