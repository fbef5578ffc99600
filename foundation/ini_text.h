// The encodings of INI files at the file edge, shared by the INI classes:
// UTF-8 after a byte-order mark and UTF-16 in either byte order. Text
// without a mark decodes with DecodeTextBytes (foundation/unicode.h); keys
// fold with FoldCase; dates and times read and write through
// foundation/date_time.h. Internal to the foundation's INI code.
#pragma once

#include <string>
#include <string_view>

namespace sv::ini_text {

// UTF-8 bytes after a byte-order mark; invalid sequences become U+FFFD.
std::string DecodeUtf8(std::string_view bytes);
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian);
std::string Utf8ToUtf16(std::string_view text, bool big_endian);

}  // namespace sv::ini_text
