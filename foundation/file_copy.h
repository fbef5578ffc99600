// Copies of one file. Both write the data to a temporary file beside the
// destination and rename it over the destination only when everything
// succeeded, so a failed read, a full disk or a cancelled copy never
// destroys the old destination. Paths are compared exactly (a.txt and A.txt
// are two files on Linux); a source and destination that are the same file
// (same name, or the same inode) are left alone.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

// Copies the data of Source to Dest in blocks of BufferSize; 0 or the
// Windows code (112 when the disk is full). Times and attributes are not
// carried over.
int CopyFileData(const std::string& Source, const std::string& Dest, uint32_t BufferSize);

// Copies the data, then the source's last-write time (future times clipped
// to now) and attributes (Attr, or the source's when negative). Raises
// ECopyError with the Windows code and the message of the failing step:
// "File not found: \"%s\"", "Error opening \"%s\"", "Error creating \"%s\"",
// "Error reading from \"%s\"", "Error writing to \"%s\"",
// "Error setting timestamps of \"%s\"", "Error setting attributes of \"%s\"".
void CopyFileWithTimestamp(const std::string& Source, const std::string& Dest, int32_t Attr,
                           uint32_t BufferSize);

}  // namespace sv
