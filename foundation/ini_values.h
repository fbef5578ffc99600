// One-value helpers: each opens an INI file as a plain memory INI file (the
// encoding it was found in, no forced UTF-16), reads, writes or deletes one
// value and lets the file go. The writers store the file at once, atomically,
// in the encoding it was read in (a new or mark-less file without a
// byte-order mark), and raise EWriteError when that fails. A file that exists
// but cannot be read raises EInOutError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

std::string IniReadString(const std::string& file_name, std::string_view section,
                          std::string_view key, std::string_view default_value);
int32_t IniReadInteger(const std::string& file_name, std::string_view section,
                       std::string_view key, int32_t default_value);
bool IniReadBool(const std::string& file_name, std::string_view section, std::string_view key,
                 bool default_value);

void IniWriteString(const std::string& file_name, std::string_view section,
                    std::string_view key, std::string_view value);
void IniWriteInteger(const std::string& file_name, std::string_view section,
                     std::string_view key, int32_t value);
// Stores "1" or "0".
void IniWriteBool(const std::string& file_name, std::string_view section, std::string_view key,
                  bool value);
void IniDeleteKey(const std::string& file_name, std::string_view section, std::string_view key);

}  // namespace sv
