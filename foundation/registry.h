// The registry stand-in: one INI file per root key, one section per key path
// ("[Software\Savrin6]"), one line per value ("IniPath=/home/me/sv"); the
// default value of a key is the line "@". HKEY_CURRENT_USER lives in
// $XDG_CONFIG_HOME/Savrin6/registry.ini, HKEY_LOCAL_MACHINE in
// /etc/savrin6/registry.ini and is written only by root. The files are suite
// INI files (TUnicodeIniFile, UTF-16LE), so their [Unicode] marker section
// is no key.
//
// Key paths use '\' and compare without regard to case, as value names do.
// Reads answer false (the caller's default) on any failure; writes return 0
// or a Windows error code and change nothing when they fail. A write loads,
// changes and stores the file under an exclusive lock, so two programs that
// write at once do not lose each other's values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

enum class TRootKey : uint32_t {
  HKEY_CURRENT_USER = 0x80000001,
  HKEY_LOCAL_MACHINE = 0x80000002,
};

// Where the file of a root key is. Tests install their own for one scope.
class RegistryLocation {
 public:
  virtual ~RegistryLocation() = default;
  // The INI file that holds `root`; '' when it cannot be named (no home).
  virtual std::string FileOf(TRootKey root) const = 0;
  // Whether this process may write `root` (HKLM: only as root).
  virtual bool MayWrite(TRootKey root) const = 0;

  static const RegistryLocation& Current();
};

// Installs `location` as RegistryLocation::Current() for this object's life.
class ScopedRegistryLocation {
 public:
  explicit ScopedRegistryLocation(const RegistryLocation& location);
  ~ScopedRegistryLocation();
  ScopedRegistryLocation(const ScopedRegistryLocation&) = delete;
  ScopedRegistryLocation& operator=(const ScopedRegistryLocation&) = delete;

 private:
  const RegistryLocation* previous_;
};

// A location with fixed files, for tests. `MayWriteMachine` stands for the
// administrator test.
class FixedRegistryLocation : public RegistryLocation {
 public:
  FixedRegistryLocation(std::string user_file, std::string machine_file,
                        bool may_write_machine)
      : user_(std::move(user_file)),
        machine_(std::move(machine_file)),
        may_write_machine_(may_write_machine) {}
  std::string FileOf(TRootKey root) const override;
  bool MayWrite(TRootKey root) const override;

 private:
  std::string user_, machine_;
  bool may_write_machine_;
};

// The key exists: its section, or a section of a sub-key.
bool RegKeyExists(TRootKey root, const std::string& key);
bool RegValueExists(TRootKey root, const std::string& key, const std::string& name);
// The value as text; false (value unchanged) when the key or value is missing
// or the file cannot be read. `name` "" is the key's default value.
bool RegReadString(TRootKey root, const std::string& key, const std::string& name,
                   std::string& value);
// The value as a number (decimal, or hexadecimal with "$" or "0x"); false
// when missing or not a number.
bool RegReadInteger(TRootKey root, const std::string& key, const std::string& name,
                    int32_t& value);
// The names of the values of a key ("" for the default value), in file order.
bool RegGetValueNames(TRootKey root, const std::string& key, std::vector<std::string>& names);
// The names of the direct sub-keys of a key, in file order, each once.
bool RegGetKeyNames(TRootKey root, const std::string& key, std::vector<std::string>& names);

// Writes a value, creating the key. ERROR_ACCESS_DENIED for HKLM without
// root rights, ERROR_INVALID_PARAMETER for an empty key or a text that an
// INI line cannot hold (line breaks).
int RegWriteString(TRootKey root, const std::string& key, const std::string& name,
                   const std::string& value);
int RegWriteInteger(TRootKey root, const std::string& key, const std::string& name,
                    int32_t value);
// Creates an empty key (kept as an empty section).
int RegCreateKey(TRootKey root, const std::string& key);
// Deletes a key with all its sub-keys; 0 also when it did not exist.
int RegDeleteKey(TRootKey root, const std::string& key);
// Deletes one value; 0 also when it did not exist.
int RegDeleteValue(TRootKey root, const std::string& key, const std::string& name);

}  // namespace sv
