// The name of the system the suite runs on, for the about box, the log
// header and error reports: the distribution from os-release, the kernel and
// the machine from uname, as one line such as
// "Debian GNU/Linux (Version 12, Kernel 6.1.0-18-amd64, 64-bit Edition)".
#pragma once

#include <cstdint>
#include <string>

#include "platform/system_services.h"

namespace sv {

// The fields of an os-release file the suite shows ('' when absent).
struct TOsRelease {
  std::string Name;        // NAME ("Debian GNU/Linux")
  std::string Version;     // VERSION ("12 (bookworm)")
  std::string VersionId;   // VERSION_ID ("12")
  std::string PrettyName;  // PRETTY_NAME
  std::string Id;          // ID ("debian")
  std::string Variant;     // VARIANT ("Server Edition")
  std::string VariantId;   // VARIANT_ID ("server")
  std::string BuildId;     // BUILD_ID (rolling releases)
};

// Reads an os-release file (KEY=value lines, values optionally in single or
// double quotes with backslash escapes). False when it cannot be read.
bool ReadOsRelease(const std::string& file, TOsRelease& release);

struct TSysVersionInfo {
  std::string SystemName;  // NAME, else the kernel's name ("Linux")
  std::string SubVersion;  // VERSION_ID, else VERSION, else BUILD_ID
  int32_t MajorVersion = 0;  // kernel release "6.1.0-18": 6, 1, 0
  int32_t MinorVersion = 0;
  int32_t Build = 0;
  int32_t ServicePackMajor = 0;
  int32_t ServicePackMinor = 0;
  uint32_t ProductType = 0;  // no product types here: 0
  uint16_t SuiteMask = 0;
  bool IsX64 = false;        // the machine is x86_64
  bool Is64Bit = false;      // the machine is 64-bit (x86_64, aarch64 ...)
  std::string Edition;       // VARIANT
  std::string KernelRelease;
  bool IsServer = false;     // VARIANT_ID names a server
};

// Fills `info` from an os-release file ("" = /etc/os-release, else
// /usr/lib/os-release) and uname. False only when uname gave nothing; a
// missing os-release leaves the distribution fields empty and names the
// system after the kernel.
bool GetSysVersionInfoFrom(const std::string& os_release_file, const UnameInfo& uname,
                           TSysVersionInfo& info);
// The same for this machine (SystemServices::Current().Uname()).
bool GetSysVersionInfo(TSysVersionInfo& info);
// The one-line description of `info` (texts translated):
//   "%s%s (Version %s, Kernel %s, %s)" with a SubVersion,
//   "%s%s (Kernel %s, %s)" without;
// name, " " + edition (or ''), version, kernel release and "64-bit Edition"
// or "32-bit Edition".
std::string SysVersionText(const TSysVersionInfo& info);
// SysVersionText of this machine; '' when GetSysVersionInfo fails.
std::string GetWindowsVersionText();
// " " + the edition name of a Windows product type; '' for unknown types.
std::string GetEditionName(uint32_t product_type);
// Reads the distribution fields of os-release into `info` (the stand-in of
// the version values in the registry); false when no os-release opens.
bool ReadRegistryVersion(TSysVersionInfo& info);
// VERSION_ID (else VERSION) of this machine's os-release; ''.
std::string GetWindowsDisplayVersion();
// The distribution calls itself a server variant.
bool IsServerSystem();
// The machine is 64-bit.
bool Is64BitWindows();
// There are no registry views: Access unchanged.
uint32_t AddWow64KeyFlag(uint32_t access);
// No product types: false.
bool GetProductInfoSafe(uint32_t major, uint32_t minor, uint32_t sp_major, uint32_t sp_minor,
                        uint32_t& product_type);
// A screen reader (orca) runs: a process of that name in `proc_dir`.
bool IsScreenReaderActiveIn(const std::string& proc_dir);
bool IsScreenReaderActive();

}  // namespace sv
