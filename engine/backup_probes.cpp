/*
 * Probes backup single files without restoring them: the gzip and encrypted readers fill a
 * TGzFileInfo from the file's header, and the kind tests compare the last extension without case.
 */
#include "engine/backup_probes.h"

#include "engine/compression_streams.h"
#include "engine/enc_format.h"
#include "foundation/file_attributes.h"
#include "foundation/file_stream.h"

namespace sv {

namespace {

// Takes the text from the last dot unless a slash follows it, lowercases ASCII letters and
// compares it whole: "a.tar.GZ" matches ".gz", "dir.gz/file" matches nothing.
bool HasExtension(const std::string& name, const char* ext) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string found = name.substr(dot);
  for (char& c : found) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return found == ext;
}

}  // namespace

bool GetGzFileInfo(const std::string& file_name, TGzFileInfo& info) {
  TExtFileStream stream(file_name, fmOpenRead | fmShareDenyNone);
  if (!ReadGzFileInfo(stream, info)) return false;
  const int32_t attr = FileGetAttr(file_name);
  // A negative FileGetAttr result leaves Attr untouched.
  if (attr >= 0) info.Attr = static_cast<uint16_t>(attr);
  return true;
}

bool GetEncFileInfo(const std::string& file_name, TGzFileInfo& info) {
  TExtFileStream stream(file_name, fmOpenRead | fmShareDenyNone);
  int key_mode = 0;
  TEncHeader header;
  // Key mode 0 is refused as well as an unreadable header.
  if (!ReadEncHeader(stream, key_mode, header) || key_mode == 0) return false;
  const int64_t plain = EncPlainSize(stream.GetSize(), EncHeaderLength(header), key_mode);
  // Negative when the file is too short for its own header.
  if (plain < 0) return false;
  info.UnixTime = header.Time;
  info.Attr = header.Attr;
  info.USize = plain;
  return true;
}

bool IsGzFile(const std::string& name) { return HasExtension(name, ".gz"); }
bool IsGzeFile(const std::string& name) { return HasExtension(name, ".gze"); }
bool IsEncFile(const std::string& name) { return HasExtension(name, ".enc"); }
bool IsZipFile(const std::string& name) { return HasExtension(name, ".zip"); }

uint32_t UpdateCrc32(uint32_t crc, const void* buffer, size_t length) {
  return Crc32(crc, buffer, length);
}

}  // namespace sv
