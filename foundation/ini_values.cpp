/*
 * Each helper opens the named file as a TMemIniFile for one call and drops it on return, so
 * nothing is cached and every call reads the file afresh. Readers return the object's answer
 * directly; writers and IniDeleteKey change the in-memory copy and then call UpdateFile.
 */
#include "foundation/ini_values.h"

#include "foundation/mem_ini_file.h"

namespace sv {

std::string IniReadString(const std::string& file_name, std::string_view section,
                          std::string_view key, std::string_view default_value) {
  return TMemIniFile(file_name).ReadString(section, key, default_value);
}

int32_t IniReadInteger(const std::string& file_name, std::string_view section,
                       std::string_view key, int32_t default_value) {
  return TMemIniFile(file_name).ReadInteger(section, key, default_value);
}

bool IniReadBool(const std::string& file_name, std::string_view section, std::string_view key,
                 bool default_value) {
  return TMemIniFile(file_name).ReadBool(section, key, default_value);
}

void IniWriteString(const std::string& file_name, std::string_view section,
                    std::string_view key, std::string_view value) {
  TMemIniFile ini(file_name);
  ini.WriteString(section, key, value);
  // UpdateFile must follow the change, or the change is lost when ini goes out of scope; several
  // writes to one file therefore read and store it once each.
  ini.UpdateFile();
}

void IniWriteInteger(const std::string& file_name, std::string_view section,
                     std::string_view key, int32_t value) {
  TMemIniFile ini(file_name);
  ini.WriteInteger(section, key, value);
  ini.UpdateFile();
}

void IniWriteBool(const std::string& file_name, std::string_view section, std::string_view key,
                  bool value) {
  TMemIniFile ini(file_name);
  ini.WriteBool(section, key, value);
  ini.UpdateFile();
}

void IniDeleteKey(const std::string& file_name, std::string_view section, std::string_view key) {
  TMemIniFile ini(file_name);
  ini.DeleteKey(section, key);
  ini.UpdateFile();
}

}  // namespace sv
