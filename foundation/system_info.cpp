/*
 * Describes the running system from two sources: uname's kernel name, release and machine, and the
 * distribution's os-release file. GetSysVersionInfoFrom resets the record, takes kernel numbers
 * and bitness from uname, then lays the distribution name, version, variant and server flag over
 * it through ReadOsRelease and ApplyOsRelease. SysVersionText turns that record into one
 * translated line. ReadOsRelease takes KEY=value pairs from ReadShellAssignments and unquotes each
 * value with UnquoteShellValue. The other functions reuse these pieces for single answers or
 * return fixed results, and the screen-reader check scans a proc-style directory.
 */
#include "foundation/system_info.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "foundation/format.h"
#include "foundation/shell_assignments.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"

namespace sv {
namespace {

// A shell-style value: quoted in " or ' (backslash escapes inside double
// quotes and bare words), or bare.
std::string UnquoteShellValue(const std::string& raw) {
  // `out` collects the unquoted characters and `quote` holds the open quote character, or 0
  // outside quotes. Example: "Debian \"x\"" # note gives Debian "x" because the escapes are taken,
  // the closing quote is dropped and the blank outside the quotes ends the value.
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (quote) {
      // Only the matching quote closes, so an apostrophe inside double quotes stays literal. A
      // quoted part that follows at once joins the same value: "a"'b' gives ab.
      if (c == quote) {
        quote = 0;
      } else if (c == '\\' && quote == '"' && i + 1 < raw.size()) {
        out.push_back(raw[++i]);
      } else {
        out.push_back(c);
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '\\' && i + 1 < raw.size()) {
      out.push_back(raw[++i]);
    } else if (c == '#' || c == ' ' || c == '\t') {
      break;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The leading numbers of a kernel release ("6.1.0-18-amd64" → 6, 1, 0).
void ParseKernelRelease(const std::string& release, TSysVersionInfo& info) {
  // The three fields are filled in order, one per run of digits.
  int32_t* parts[] = {&info.MajorVersion, &info.MinorVersion, &info.Build};
  size_t pos = 0;
  for (int32_t* part : parts) {
    // A part that does not start with a digit ends parsing, and the remaining fields keep their
    // values (0 after the reset in GetSysVersionInfoFrom).
    if (pos >= release.size() || !std::isdigit(static_cast<unsigned char>(release[pos]))) return;
    int64_t value = 0;
    while (pos < release.size() && std::isdigit(static_cast<unsigned char>(release[pos]))) {
      // Further digits are consumed but no longer added once the value reaches 10^8, so the value
      // stays below 10^9 and fits int32_t.
      if (value < 100000000) value = value * 10 + (release[pos] - '0');
      ++pos;
    }
    *part = static_cast<int32_t>(value);
    // Only a '.' lets the next part be read: "6.1.0-18-amd64" stops at the '-' after 0, and "5.15"
    // leaves Build unchanged.
    if (pos >= release.size() || release[pos] != '.') return;
    ++pos;
  }
}

bool IsMachine64(const std::string& machine) {
  // Any machine name containing "64" counts (x86_64, aarch64, riscv64, ppc64le), and s390x is
  // added because its name lacks those digits.
  return machine.find("64") != std::string::npos || machine == "s390x";
}

std::string DefaultOsReleaseFile() {
  std::error_code ec;
  // An error from exists counts as absence, so the fallback path is returned without being
  // checked, and a failed read surfaces later as false from ReadOsRelease.
  if (std::filesystem::exists("/etc/os-release", ec)) return "/etc/os-release";
  return "/usr/lib/os-release";
}

void ApplyOsRelease(const TOsRelease& r, TSysVersionInfo& info) {
  // NAME replaces the kernel-based system name only when present, while the other fields are
  // overwritten even with empty values.
  if (!r.Name.empty()) info.SystemName = r.Name;
  // Example: VERSION_ID "12" wins over VERSION "12 (bookworm)", and a file with only BUILD_ID
  // "rolling" yields "rolling".
  info.SubVersion = !r.VersionId.empty() ? r.VersionId : !r.Version.empty() ? r.Version : r.BuildId;
  info.Edition = r.Variant;
  std::string variant = r.VariantId;
  // Lower-casing plus a substring test lets both "Server" and "server-core" set IsServer.
  for (char& c : variant) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  info.IsServer = variant.find("server") != std::string::npos;
}

}  // namespace

bool ReadOsRelease(const std::string& file, TOsRelease& release) {
  std::vector<std::pair<std::string, std::string>> lines;
  // A failed read leaves `release` untouched. Only a readable file resets it, so keys missing from
  // that file end up empty rather than left over from before.
  if (!ReadShellAssignments(file, &lines)) return false;
  release = TOsRelease();
  for (const auto& [key, raw] : lines) {
    const std::string value = UnquoteShellValue(raw);
    // Unknown keys are ignored, and a repeated key keeps its last value.
    if (key == "NAME") release.Name = value;
    else if (key == "VERSION") release.Version = value;
    else if (key == "VERSION_ID") release.VersionId = value;
    else if (key == "PRETTY_NAME") release.PrettyName = value;
    else if (key == "ID") release.Id = value;
    else if (key == "VARIANT") release.Variant = value;
    else if (key == "VARIANT_ID") release.VariantId = value;
    else if (key == "BUILD_ID") release.BuildId = value;
  }
  return true;
}

bool GetSysVersionInfoFrom(const std::string& os_release_file, const UnameInfo& uname,
                           TSysVersionInfo& info) {
  // The reset comes first so that a false result still leaves an empty record.
  info = TSysVersionInfo();
  if (uname.SysName.empty() && uname.Release.empty()) return false;
  info.SystemName = uname.SysName.empty() ? "Linux" : uname.SysName;
  info.KernelRelease = uname.Release;
  ParseKernelRelease(uname.Release, info);
  info.IsX64 = uname.Machine == "x86_64";
  info.Is64Bit = IsMachine64(uname.Machine);
  TOsRelease release;
  // An unreadable os-release is no failure: the record keeps the kernel-based name and empty
  // distribution fields.
  if (ReadOsRelease(os_release_file.empty() ? DefaultOsReleaseFile() : os_release_file, release))
    ApplyOsRelease(release, info);
  return true;
}

bool GetSysVersionInfo(TSysVersionInfo& info) {
  // The empty file name makes GetSysVersionInfoFrom use DefaultOsReleaseFile.
  return GetSysVersionInfoFrom({}, SystemServices::Current().Uname(), info);
}

std::string SysVersionText(const TSysVersionInfo& info) {
  // A 64-bit ARM or RISC-V machine is no "32-bit Edition" just because it is
  // not x86_64: the bitness comes from the machine's word size.
  const std::string bitness = info.Is64Bit ? _("64-bit Edition") : _("32-bit Edition");
  // The edition carries its own leading blank, so the "%s%s" format needs no separator and leaves
  // no double blank when the edition is empty.
  const std::string edition = info.Edition.empty() ? std::string() : " " + info.Edition;
  if (!info.SubVersion.empty())
    return Format(_("%s%s (Version %s, Kernel %s, %s)"),
                  {info.SystemName, edition, info.SubVersion, info.KernelRelease, bitness});
  return Format(_("%s%s (Kernel %s, %s)"),
                {info.SystemName, edition, info.KernelRelease, bitness});
}

std::string GetWindowsVersionText() {
  TSysVersionInfo info;
  if (!GetSysVersionInfo(info)) return {};
  return SysVersionText(info);
}

// Maps numeric product types to edition names, several types sharing one name. Unknown types
// return '' without the blank, so callers can append the result unconditionally.
std::string GetEditionName(uint32_t product_type) {
  const char* name = nullptr;
  switch (product_type) {
    case 1: case 28: name = "Ultimate Edition"; break;
    case 2: case 5: name = "Home Basic"; break;
    case 3: case 26: name = "Home Premium"; break;
    case 4: case 27: name = "Enterprise"; break;
    case 6: case 16: name = "Business"; break;
    case 7: name = "Server Standard Edition (full)"; break;
    case 8: name = "Server Datacenter (full)"; break;
    case 9: name = "Small Business Server"; break;
    case 10: name = "Server Enterprise (full)"; break;
    case 11: name = "Starter Edition"; break;
    case 12: name = "Server Datacenter (core)"; break;
    case 13: name = "Server Standard Edition (core)"; break;
    case 14: name = "Server Enterprise (core)"; break;
    case 15: name = "Server Enterprise for Itanium-based Systems"; break;
    case 17: name = "Web Server Edition"; break;
    case 18: name = "Cluster Server"; break;
    case 19: name = "Home Server"; break;
    case 20: name = "Storage Server Express"; break;
    case 21: name = "Storage Server Standard"; break;
    case 22: name = "Storage Server Workgroup"; break;
    case 23: name = "Storage Server Enterprise"; break;
    case 24: name = "Essential Server"; break;
    case 25: name = "Small Business Server Premium"; break;
    case 29: name = "Web Server Edition (core)"; break;
    case 30: name = "Essential Business Management Server"; break;
    case 31: name = "Essential Business Security Server"; break;
    case 32: name = "Essential Business Messaging Server"; break;
    case 33: name = "Server Foundation"; break;
    case 34: name = "Home Premium Server"; break;
    case 35: name = "Essential Server without Hyper-V"; break;
    case 42: name = "Hyper-V Server"; break;
    case 48: case 49: name = "Professional"; break;
    case 103: name = "Professional with Media Center"; break;
    case 0xABCDABCD: name = "Unlicensed product"; break;
    default: return {};
  }
  // The name is translated before the blank is prepended, so translations never contain the
  // leading blank.
  return " " + _(name);
}

bool ReadRegistryVersion(TSysVersionInfo& info) {
  TOsRelease release;
  // Unlike GetSysVersionInfoFrom this does not reset `info`, so fields the file does not set keep
  // their earlier values.
  if (!ReadOsRelease(DefaultOsReleaseFile(), release)) return false;
  ApplyOsRelease(release, info);
  return true;
}

std::string GetWindowsDisplayVersion() {
  TOsRelease release;
  if (!ReadOsRelease(DefaultOsReleaseFile(), release)) return {};
  // BUILD_ID is not consulted here, unlike SubVersion in ApplyOsRelease.
  return !release.VersionId.empty() ? release.VersionId : release.Version;
}

bool IsServerSystem() {
  TSysVersionInfo info;
  // Gives false both when uname yields nothing and for non-server variants.
  return GetSysVersionInfo(info) && info.IsServer;
}

bool Is64BitWindows() { return IsMachine64(SystemServices::Current().Uname().Machine); }

uint32_t AddWow64KeyFlag(uint32_t access) { return access; }

bool GetProductInfoSafe(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t& product_type) {
  // product_type is set to 0 before returning false, so callers never read an unset value.
  product_type = 0;
  return false;
}

bool IsScreenReaderActiveIn(const std::string& proc_dir) {
  std::error_code ec;
  // Any error opening or advancing the directory ends the loop silently with false.
  for (std::filesystem::directory_iterator it(proc_dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    // Only entries whose names start with a digit are treated as process directories.
    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
    std::ifstream comm(it->path() / "comm");
    std::string name;
    // getline drops the newline and Trim removes other blanks, so the comparison is exact and
    // case-sensitive on the process name.
    if (std::getline(comm, name) && Trim(name) == "orca") return true;
  }
  return false;
}

bool IsScreenReaderActive() { return IsScreenReaderActiveIn("/proc"); }

}  // namespace sv
