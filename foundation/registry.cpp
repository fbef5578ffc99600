/*
 * Maps registry-style calls onto INI files: the current RegistryLocation names one file per root
 * key, a normalised key path is a section name and a value name is an identifier, with "@" for the
 * default value. Reads go through WithFile, which loads the file on each call and turns any
 * failure into false. Writes go through Change, which checks the key and the rights, creates the
 * folder, takes an flock on a side ".lock" file, then loads, edits and stores the file. The
 * location is a process-wide atomic pointer that ScopedRegistryLocation swaps and restores. A key
 * exists through its own section or through any section whose name starts with its path and '\'.
 */
#include "foundation/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "foundation/exceptions.h"
#include "foundation/ini_file.h"
#include "foundation/unicode.h"
#include "foundation/xdg_dirs.h"
#include "platform/system_services.h"
#include "platform/win_errors.h"

namespace sv {
namespace {

constexpr const char* kDefaultValueKey = "@";
// Section of the suite INI format itself; WithFile and Change refuse it as a key, so it can be
// neither read nor overwritten through these calls.
constexpr const char* kMarkerSection = "Unicode";

class DefaultRegistryLocation : public RegistryLocation {
 public:
  std::string FileOf(TRootKey root) const override {
    if (root == TRootKey::HKEY_LOCAL_MACHINE) return "/etc/savrin6/registry.ini";
    std::string config = TXdgEnvironment::FromSystem().ConfigHome();
    // An empty config home yields an empty name, which WithFile answers with false and Change with
    // ERROR_PATH_NOT_FOUND.
    return config.empty() ? std::string() : config + "/Savrin6/registry.ini";
  }
  bool MayWrite(TRootKey root) const override {
    return root != TRootKey::HKEY_LOCAL_MACHINE || SystemServices::Current().IsAdmin();
  }
};

// Current hands out a reference to whatever g_current points at, so any location installed through
// ScopedRegistryLocation must outlive that scope.
const DefaultRegistryLocation g_default;
std::atomic<const RegistryLocation*> g_current{&g_default};

// "\Software\\Savrin6\" → "Software\Savrin6".
std::string NormalizeKey(const std::string& key) {
  std::string out;
  for (char c : key) {
    // Skips a leading backslash and each one that follows another; the loop below strips trailing
    // ones. A path of only backslashes ends up empty and is refused by both WithFile and Change.
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

std::string ValueKey(const std::string& name) { return name.empty() ? kDefaultValueKey : name; }

bool IsMarker(const std::string& section) { return SameText(section, kMarkerSection); }

bool IsBelow(const std::string& section, const std::string& key) {
  // Both sides are lowered and the key gets a trailing '\'. So for key "A\B" the section "a\b\c"
  // is below it, while "A\Bx" and "A\B" itself are not.
  const std::string s = LowerCase(section), k = LowerCase(key) + "\\";
  return s.size() > k.size() && s.compare(0, k.size(), k) == 0;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Runs `read` on the loaded file; false when the key path is empty or the
// file cannot be read.
bool WithFile(TRootKey root, const std::string& key,
              const std::function<bool(const TUnicodeIniFile&, const std::string&)>& read) {
  const std::string k = NormalizeKey(key);
  const std::string file = RegistryLocation::Current().FileOf(root);
  if (k.empty() || file.empty() || IsMarker(k)) return false;
  try {
    // A new INI object is built on each call, so no loaded copy is kept between calls; the
    // lambda's result becomes the answer.
    TUnicodeIniFile ini(file, false, false);
    return read(ini, k);
  } catch (const Exception&) {
    // A registry that cannot be read answers with the caller's default.
    return false;
  }
}

// Loads, changes and stores the file of `root` under an exclusive lock.
int Change(TRootKey root, const std::string& key,
           const std::function<void(TUnicodeIniFile&, const std::string&)>& change) {
  const std::string k = NormalizeKey(key);
  // The checks run in this order, so an invalid key gives ERROR_INVALID_PARAMETER even where
  // writing is not allowed, and nothing is created before the rights are known.
  if (k.empty() || IsMarker(k)) return ERROR_INVALID_PARAMETER;
  const auto& location = RegistryLocation::Current();
  if (!location.MayWrite(root)) return ERROR_ACCESS_DENIED;
  const std::string file = location.FileOf(root);
  if (file.empty()) return ERROR_PATH_NOT_FOUND;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  if (ec) return ErrnoToWinError(ec.value());
  const std::string lock_name = file + ".lock";
  // Every writer of the same file locks this side file, which is created on first use and left in
  // place; readers take no lock.
  int lock_fd = open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd < 0) return LastOsError();
  int rc = 0;
  // flock is retried when a signal interrupts it; any other failure sets rc and skips the change
  // entirely.
  while (flock(lock_fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      rc = LastOsError();
      break;
    }
  }
  if (rc == 0) {
    try {
      TUnicodeIniFile ini(file, true, false);
      change(ini, k);
      ini.Close();
    } catch (const Exception& e) {
      // An exception without a code still yields a non-zero result, so a failed write never
      // returns 0.
      rc = e.ErrorCode != 0 ? e.ErrorCode : ERROR_WRITE_FAULT;
    }
  }
  close(lock_fd);  // releases the lock
  return rc;
}

}  // namespace

const RegistryLocation& RegistryLocation::Current() { return *g_current.load(); }

ScopedRegistryLocation::ScopedRegistryLocation(const RegistryLocation& location)
    : previous_(g_current.exchange(&location)) {}
ScopedRegistryLocation::~ScopedRegistryLocation() { g_current.store(previous_); }

std::string FixedRegistryLocation::FileOf(TRootKey root) const {
  return root == TRootKey::HKEY_LOCAL_MACHINE ? machine_ : user_;
}

bool FixedRegistryLocation::MayWrite(TRootKey root) const {
  return root != TRootKey::HKEY_LOCAL_MACHINE || may_write_machine_;
}

bool RegKeyExists(TRootKey root, const std::string& key) {
  // True also when only deeper sections exist: with just "[A\B\C]" in the file, both "A" and "A\B"
  // exist.
  return WithFile(root, key, [](const TUnicodeIniFile& ini, const std::string& k) {
    for (const auto& section : ini.ReadSections())
      if (SameText(section, k) || IsBelow(section, k)) return true;
    return false;
  });
}

bool RegValueExists(TRootKey root, const std::string& key, const std::string& name) {
  return WithFile(root, key, [&](const TUnicodeIniFile& ini, const std::string& k) {
    return ini.ValueExists(k, ValueKey(name));
  });
}

bool RegReadString(TRootKey root, const std::string& key, const std::string& name,
                   std::string& value) {
  return WithFile(root, key, [&](const TUnicodeIniFile& ini, const std::string& k) {
    // Tested first, so a missing value leaves `value` untouched while an existing empty value
    // reads as "" with true.
    if (!ini.ValueExists(k, ValueKey(name))) return false;
    value = ini.ReadString(k, ValueKey(name), "");
    return true;
  });
}

bool RegReadInteger(TRootKey root, const std::string& key, const std::string& name,
                    int32_t& value) {
  return WithFile(root, key, [&](const TUnicodeIniFile& ini, const std::string& k) {
    if (!ini.ValueExists(k, ValueKey(name))) return false;
    // Two different defaults tell a number from a text that is none.
    const int32_t a = ini.ReadInteger(k, ValueKey(name), 0);
    // For example, "42" gives 42 twice and succeeds, while "abc" gives 0 and then 1, so the call
    // fails and `value` stays unchanged.
    const int32_t b = ini.ReadInteger(k, ValueKey(name), 1);
    if (a != b) return false;
    value = a;
    return true;
  });
}

bool RegGetValueNames(TRootKey root, const std::string& key, std::vector<std::string>& names) {
  return WithFile(root, key, [&](const TUnicodeIniFile& ini, const std::string& k) {
    // Needs the key's own section, so a key known only through sub-key sections gives false here
    // although RegKeyExists says true. `names` is cleared only on success.
    if (!ini.SectionExists(k)) return false;
    names.clear();
    for (const auto& ident : ini.ReadSection(k))
      names.push_back(ident == kDefaultValueKey ? std::string() : ident);
    return true;
  });
}

bool RegGetKeyNames(TRootKey root, const std::string& key, std::vector<std::string>& names) {
  return WithFile(root, key, [&](const TUnicodeIniFile& ini, const std::string& k) {
    bool exists = false;
    std::vector<std::string> found;
    for (const auto& section : ini.ReadSections()) {
      if (SameText(section, k)) exists = true;
      if (!IsBelow(section, k)) continue;
      exists = true;
      // Takes the first path element after the key and its '\'. For key "A", the sections "A\B\C",
      // "a\b" and "A\D" give "B" (once, in the spelling met first) and "D".
      std::string child = section.substr(k.size() + 1);
      child = child.substr(0, child.find('\\'));
      bool seen = false;
      for (const auto& f : found) seen = seen || SameText(f, child);
      if (!seen) found.push_back(child);
    }
    // `names` is replaced only when the key exists, so a missing key leaves the caller's list as
    // it was.
    if (exists) names = std::move(found);
    return exists;
  });
}

int RegWriteString(TRootKey root, const std::string& key, const std::string& name,
                   const std::string& value) {
  // Rejected before Change, so invalid input takes no lock. '=' is refused only in the name, since
  // the value may contain it.
  if (HasLineBreak(name) || HasLineBreak(value) || name.find('=') != std::string::npos)
    return ERROR_INVALID_PARAMETER;
  return Change(root, key, [&](TUnicodeIniFile& ini, const std::string& k) {
    ini.WriteString(k, ValueKey(name), value);
  });
}

int RegWriteInteger(TRootKey root, const std::string& key, const std::string& name,
                    int32_t value) {
  return RegWriteString(root, key, name, std::to_string(value));
}

int RegCreateKey(TRootKey root, const std::string& key) {
  return Change(root, key, [](TUnicodeIniFile& ini, const std::string& k) {
    if (ini.SectionExists(k)) return;
    // The INI class makes sections only by writing a value into them.
    ini.WriteString(k, kDefaultValueKey, "");
    // Writing and at once deleting the default value leaves an empty section behind; an existing
    // key is left as it is.
    ini.DeleteKey(k, kDefaultValueKey);
  });
}

int RegDeleteKey(TRootKey root, const std::string& key) {
  return Change(root, key, [](TUnicodeIniFile& ini, const std::string& k) {
    for (const auto& section : ini.ReadSections())
      if (SameText(section, k) || IsBelow(section, k)) ini.EraseSection(section);
  });
}

int RegDeleteValue(TRootKey root, const std::string& key, const std::string& name) {
  return Change(root, key, [&](TUnicodeIniFile& ini, const std::string& k) {
    ini.DeleteKey(k, ValueKey(name));
  });
}

}  // namespace sv
